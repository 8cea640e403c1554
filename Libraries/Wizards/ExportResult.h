#pragma once
// The result export: writes the list an operator sees for a run or a merge (or any list bound to
// a result-manager view) as CSV, tab-separated text, XML or an HTML page, either with the columns
// shown or with the fixed set of the run's type or the merge's kind. Also the pieces the other
// list exports share: the writer by the file's extension and the HTML page's headings.
// GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

class CBaseModule;
class CRMComm;
class CRMListCtrl;
class CZTLListCtrl;

enum class EExportWriter { kCsv, kText, kXml, kHtml };

// The writer by the final extension of the file's name, case aside: ".csv", ".txt", ".xml" (when
// offered); anything else, a name without one or a folder named like one, is HTML.
EExportWriter ExportWriterOf(const std::string& path, bool xmlOffered);
// The path with the extension appended unless its file's final extension is that one, case aside.
std::string WithExportExtension(const std::string& path, const std::string& extension);

// The three heading lines of an HTML export: the page title ("<title key> <event> <name>"), the
// big header ("<parent event> <track>") and the small header ("Results of <event> - <name>"),
// from the run or merge of the id; any other id gives empty names.
struct SExportHeadings {
    std::string title;
    std::string big;
    std::string small;
};
SExportHeadings ExportHeadings(CRMComm* comm, uint32_t ownerId, const std::string& titleKey);

// The list written by the writer to the path; false when the file cannot be written.
bool WriteListAs(CZTLListCtrl& list, EExportWriter writer, const std::string& path, const std::string& footer,
                 const SExportHeadings& headings);

class CExportResult {
public:
    static constexpr uint32_t kRunBit = 0x40000000;
    static constexpr uint32_t kMergeBit = 0x20000000;
    // The profile entries of the list's own columns while the fixed set is shown.
    static constexpr const char* kTempColumns = "TempColumns";

    void SetComms(CBaseModule* module, CRMComm* comm)
    {
        m_pModule = module;
        m_pComm = comm;
    }
    void SetList(CRMListCtrl* list) { m_pList = list; }
    void SetId(uint32_t id) { m_id = id; }
    void SetFileName(const std::string& path) { m_fileName = path; }
    void SetCurrentColumns(bool current) { m_currentColumns = current; }
    void SetShowPoints(bool show) { m_showPoints = show; }
    void SetShowClass(bool show) { m_showClass = show; }
    uint32_t GetId() const { return m_id; }
    CRMComm* GetComm() const { return m_pComm; }
    CBaseModule* GetModule() const { return m_pModule; }
    const std::string& GetFileName() const { return m_fileName; }

    // Writes the file; nonzero on success, 0 when the writer fails or there is no list. The list
    // shows its own columns again afterwards.
    int Export();
    // The view-column keys of the fixed set for the run's type or the merge's kind, per-run
    // columns numbered from 1; empty for any other id, a merge of another kind or a missing owner.
    std::vector<std::string> FixedColumns() const;

private:
    CBaseModule* m_pModule = nullptr;  // not owned
    CRMComm* m_pComm = nullptr;        // not owned
    CRMListCtrl* m_pList = nullptr;    // not owned
    std::string m_fileName;
    bool m_currentColumns = true;
    uint32_t m_id = 0;
    bool m_showPoints = false;
    bool m_showClass = false;
};

}  // namespace ravelo
