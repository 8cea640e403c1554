#pragma once
// The report engine's data provider: the root of one engine job (PrintViewConnection) opens a
// node (PrintViewConnectionNode) for a table the engine asks for by name, which gives its row
// count, moves its row cursor and defines the fields of the current row. Names: a view's table
// is its name without "lgView_", a field "<table>.<column key without lgHeader_>".
//
// Reference counted as the engine expects: both start at 1, Release deletes at 0.
// Threads: the thread that drives the engine job. A root made on the observer reads its views
// when a table opens (the window thread's design job); a root made on a copy reads only the
// copy (the print thread's preview jobs).

#include <cstdint>
#include <memory>
#include <string>

#include "Libraries/Printing/PrintDataCopy.h"
#include "Libraries/Printing/ReportEngine.h"

namespace ravelo {

class CTTColumn;
class CTTView;
class RaveloPrintViewObserver;

struct SInterfaceId {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
    bool operator==(const SInterfaceId&) const = default;
};
constexpr SInterfaceId kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr SInterfaceId kIidDataProvider = {
    0x3CBAE450, 0x8880, 0x11D2, {0x96, 0xA3, 0x00, 0x60, 0x08, 0x6F, 0xEF, 0xFF}};

class PrintViewConnection {
public:
    PrintViewConnection(CReportEngine* engine, RaveloPrintViewObserver* observer);
    PrintViewConnection(CReportEngine* engine, std::shared_ptr<const SPrintDataCopy> copy);
    virtual ~PrintViewConnection();
    PrintViewConnection(const PrintViewConnection&) = delete;
    PrintViewConnection& operator=(const PrintViewConnection&) = delete;

    // The table name of a view, a field name of a column, a variable name, and a column's type.
    static std::u16string TableNameOf(const std::string& viewName);
    static std::u16string FieldNameOf(const std::u16string& table, const std::string& columnKey);
    static std::u16string VariableNameOf(const std::string& viewName, const std::string& columnKey);
    static int32_t FieldTypeOf(const CTTColumn& column);
    static int32_t FieldTypeOf(int columnType);

    virtual HRESULT QueryInterface(const SInterfaceId& iid, void** object);
    virtual uint32_t AddRef();
    virtual uint32_t Release();
    // A new node of the first table view of the name (E_FAIL when none).
    virtual HRESULT OpenTable(const std::u16string& tableName, PrintViewConnection** table);
    virtual HRESULT OpenChildTable(const std::u16string& relation, PrintViewConnection** table);
    virtual HRESULT GetRowCount(int32_t* count);
    virtual HRESULT DefineDelayedInfo(int32_t info);
    virtual HRESULT MoveNext();
    virtual HRESULT DefineRow(int32_t rowMode, const void* relations);
    virtual HRESULT Dispose();
    virtual HRESULT SetUsedIdentifiers(const void* identifiers);
    virtual HRESULT ApplySortOrder(const std::u16string& sortOrder);
    virtual HRESULT ApplyFilter(const void* keys, const void* values);
    virtual HRESULT ApplyAdvancedFilter(const std::u16string& filter, const void* parameters);
    virtual HRESULT SetOption(int32_t option, const void* value);
    virtual HRESULT GetOption(int32_t option, void* value);

    void SetJob(int32_t job) { m_job = job; }
    int32_t GetJob() const { return m_job; }
    uint32_t GetReferenceCount() const { return m_references; }

protected:
    CReportEngine* m_engine;
    int32_t m_job = 0;

private:
    uint32_t m_references = 1;
    RaveloPrintViewObserver* m_observer = nullptr;
    std::shared_ptr<const SPrintDataCopy> m_copy;
};

class PrintViewConnectionNode : public PrintViewConnection {
public:
    // The node reads a copy of the view's texts taken here.
    PrintViewConnectionNode(CReportEngine* engine, int32_t job, const CTTView* view, std::u16string tableName);
    PrintViewConnectionNode(CReportEngine* engine, int32_t job, std::shared_ptr<const SPrintViewCopy> view,
                            std::u16string tableName);

    HRESULT QueryInterface(const SInterfaceId& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT OpenTable(const std::u16string& tableName, PrintViewConnection** table) override { return E_NOTIMPL; }
    HRESULT OpenChildTable(const std::u16string& relation, PrintViewConnection** table) override { return E_NOTIMPL; }
    HRESULT GetRowCount(int32_t* count) override;
    HRESULT DefineDelayedInfo(int32_t info) override;
    HRESULT MoveNext() override;
    HRESULT DefineRow(int32_t rowMode, const void* relations) override;
    HRESULT Dispose() override { return S_OK; }
    HRESULT SetUsedIdentifiers(const void*) override { return S_OK; }
    HRESULT ApplySortOrder(const std::u16string&) override { return S_OK; }
    HRESULT ApplyFilter(const void*, const void*) override { return S_OK; }
    HRESULT ApplyAdvancedFilter(const std::u16string&, const void*) override { return S_OK; }
    HRESULT SetOption(int32_t, const void*) override { return S_OK; }
    // The 8-byte value part of the variant is zeroed.
    HRESULT GetOption(int32_t option, void* value) override;

    int32_t GetCursor() const { return m_cursor; }
    const std::u16string& GetTableName() const { return m_tableName; }

private:
    // Every column from the row (the empty template row for a view without rows).
    void DefineColumns(const std::vector<std::string>& texts);

    std::shared_ptr<const SPrintViewCopy> m_view;
    std::u16string m_tableName;
    uint32_t m_nodeReferences = 1;
    int32_t m_cursor = -1;
};

}  // namespace ravelo
