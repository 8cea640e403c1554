/*
 * Feeds the report engine with table data from views. A root finds a table by comparing the asked
 * name with the name derived from each view, and returns a node holding its own snapshot or a
 * share of the root's copy. The node then answers the engine's row calls by defining one engine
 * field per keyed column, always as text plus a field type. The job number passes from root to
 * node at opening, so SetJob must come before OpenTable.
 */
#include "Libraries/Printing/PrintViewConnection.h"

#include <cstring>

#include "Libraries/Printing/RaveloPrintViewObserver.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// Removes each occurrence, resuming at the point of the cut, so text that only forms a match
// across a cut stays: "lglgView_View_" gives "lgView_". The part must not be empty, since an empty
// one is found again at the same place and the loop would not end.
std::string WithoutEvery(std::string text, const std::string& part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

// View names are ASCII; each byte becomes one unit.
std::u16string Widened(const std::string& text)
{
    std::u16string wide;
    // The casts extend the sign, so a byte above 0x7F does not keep its value: 0xE9 becomes
    // 0xFFE9.
    for (char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))));
    return wide;
}

}  // namespace

PrintViewConnection::PrintViewConnection(CReportEngine* engine, RaveloPrintViewObserver* observer)
    : m_engine(engine), m_observer(observer)
{
}

// Leaves m_observer null; OpenTable looks at the copy first and never reaches the observer when
// there is one.
PrintViewConnection::PrintViewConnection(CReportEngine* engine, std::shared_ptr<const SPrintDataCopy> copy)
    : m_engine(engine), m_copy(std::move(copy))
{
}

PrintViewConnection::~PrintViewConnection() = default;

std::u16string PrintViewConnection::TableNameOf(const std::string& viewName)
{
    return Widened(WithoutEvery(viewName, "lgView_"));
}

// Expects a table name already stripped by TableNameOf: "Result" and "lgHeader_Name" give
// "Result.Name". VariableNameOf joins the same parts without the dot, "ResultName".
std::u16string PrintViewConnection::FieldNameOf(const std::u16string& table, const std::string& columnKey)
{
    return table + u"." + Utf8StringToWide(WithoutEvery(columnKey, "lgHeader_"));
}

std::u16string PrintViewConnection::VariableNameOf(const std::string& viewName, const std::string& columnKey)
{
    return TableNameOf(viewName) + Utf8StringToWide(WithoutEvery(columnKey, "lgHeader_"));
}

int32_t PrintViewConnection::FieldTypeOf(const CTTColumn& column) { return FieldTypeOf(column.GetType()); }

int32_t PrintViewConnection::FieldTypeOf(int columnType)
{
    switch (columnType) {
    case 0:
    case 1:
        return LL_NUMERIC_INTEGER;
    case 2:
        return LL_NUMERIC;
    default:
        return LL_TEXT;
    }
}

HRESULT PrintViewConnection::QueryInterface(const SInterfaceId& iid, void** object)
{
    // The pointer handed out carries its own reference, which the caller must give back with
    // Release.
    if (iid == kIidUnknown || iid == kIidDataProvider) {
        AddRef();
        *object = this;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t PrintViewConnection::AddRef() { return ++m_references; }

uint32_t PrintViewConnection::Release()
{
    const uint32_t left = --m_references;
    if (left == 0)
        delete this;
    // The count is returned from the local, because the member is gone once the object has deleted
    // itself.
    return left;
}

HRESULT PrintViewConnection::OpenTable(const std::u16string& tableName, PrintViewConnection** table)
{
    *table = nullptr;
    // The engine owns the node's first reference.
    if (m_copy != nullptr) {
        // The first view with a matching name wins. The node's pointer addresses one table but
        // shares ownership of the whole copy, so the table stays valid even if the root is
        // released before the node.
        for (const SPrintViewCopy& view : m_copy->tables)
            if (TableNameOf(view.name) == tableName) {
                *table = new PrintViewConnectionNode(m_engine, m_job,
                                                     std::shared_ptr<const SPrintViewCopy>(m_copy, &view), tableName);
                return S_OK;
            }
        return E_FAIL;
    }
    if (m_observer == nullptr)
        return E_FAIL;
    for (CTTView* view : m_observer->GetTableViews())
        if (TableNameOf(view->GetName()) == tableName) {
            *table = new PrintViewConnectionNode(m_engine, m_job, view, tableName);
            return S_OK;
        }
    return E_FAIL;
}

HRESULT PrintViewConnection::OpenChildTable(const std::u16string&, PrintViewConnection** table)
{
    *table = nullptr;
    return E_NOTIMPL;
}

// The root has no rows of its own; the calls from here on are answered by the node's overrides.
HRESULT PrintViewConnection::GetRowCount(int32_t*) { return E_NOTIMPL; }
HRESULT PrintViewConnection::DefineDelayedInfo(int32_t) { return E_NOTIMPL; }
HRESULT PrintViewConnection::MoveNext() { return E_NOTIMPL; }
HRESULT PrintViewConnection::DefineRow(int32_t, const void*) { return E_NOTIMPL; }
HRESULT PrintViewConnection::Dispose() { return E_NOTIMPL; }
HRESULT PrintViewConnection::SetUsedIdentifiers(const void*) { return E_NOTIMPL; }
HRESULT PrintViewConnection::ApplySortOrder(const std::u16string&) { return E_NOTIMPL; }
HRESULT PrintViewConnection::ApplyFilter(const void*, const void*) { return E_NOTIMPL; }
HRESULT PrintViewConnection::ApplyAdvancedFilter(const std::u16string&, const void*) { return E_NOTIMPL; }
HRESULT PrintViewConnection::SetOption(int32_t, const void*) { return E_NOTIMPL; }
HRESULT PrintViewConnection::GetOption(int32_t, void*) { return E_NOTIMPL; }

// Takes the snapshot and delegates, so the view is read only during construction and must not be
// null.
PrintViewConnectionNode::PrintViewConnectionNode(CReportEngine* engine, int32_t job, const CTTView* view,
                                                 std::u16string tableName)
    : PrintViewConnectionNode(engine, job, std::make_shared<const SPrintViewCopy>(SPrintViewCopy::Of(*view)),
                              std::move(tableName))
{
}

PrintViewConnectionNode::PrintViewConnectionNode(CReportEngine* engine, int32_t job,
                                                 std::shared_ptr<const SPrintViewCopy> view, std::u16string tableName)
    : PrintViewConnection(engine, static_cast<RaveloPrintViewObserver*>(nullptr)),
      m_view(std::move(view)),
      m_tableName(std::move(tableName))
{
    // Set in the body because m_job belongs to the base class, whose constructors do not take a
    // job.
    m_job = job;
}

HRESULT PrintViewConnectionNode::QueryInterface(const SInterfaceId& iid, void** object)
{
    if (iid == kIidUnknown || iid == kIidDataProvider) {
        AddRef();
        *object = this;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Nodes count in m_nodeReferences; the base's private m_references stays at 1 and plays no part in
// their lifetime.
uint32_t PrintViewConnectionNode::AddRef() { return ++m_nodeReferences; }

uint32_t PrintViewConnectionNode::Release()
{
    const uint32_t left = --m_nodeReferences;
    if (left == 0)
        delete this;
    return left;
}

HRESULT PrintViewConnectionNode::GetRowCount(int32_t* count)
{
    *count = static_cast<int32_t>(m_view->rows.size());
    return S_OK;
}

// The columns decide which fields exist, not the texts: with four columns and three texts the
// fourth field is defined empty, and surplus texts are ignored. Clearing missing cells this way
// keeps a value of the previous row from showing in the current one.
void PrintViewConnectionNode::DefineColumns(const std::vector<std::string>& texts)
{
    if (m_engine == nullptr)
        return;
    for (size_t i = 0; i < m_view->columns.size(); ++i) {
        // A column without a key would give a field name ending in the dot, so it is left out.
        if (m_view->columns[i].key.empty())
            continue;
        m_engine->LlDefineFieldExtW(m_job, FieldNameOf(m_tableName, m_view->columns[i].key),
                                    i < texts.size() ? Utf8StringToWide(texts[i]) : std::u16string(),
                                    FieldTypeOf(m_view->columns[i].type), nullptr);
    }
}

HRESULT PrintViewConnectionNode::DefineDelayedInfo(int32_t info)
{
    if (info != 0 && info != 1)
        return E_FAIL;
    // Makes the fields known to the engine before any row is fetched, using the first row as
    // sample values. The cursor does not move.
    DefineColumns(m_view->rows.empty() ? m_view->templateRow : m_view->rows.front());
    return S_OK;
}

HRESULT PrintViewConnectionNode::MoveNext()
{
    // The cursor starts at -1, so the first call lands on row 0. With three rows, calls one to
    // three return S_OK and the fourth S_FALSE; with none, the first call already does. S_FALSE is
    // a success code, so the end must be tested by comparing, not with FAILED.
    ++m_cursor;
    return m_cursor >= static_cast<int32_t>(m_view->rows.size()) ? S_FALSE : S_OK;
}

HRESULT PrintViewConnectionNode::DefineRow(int32_t rowMode, const void*)
{
    // Only bit 0 asks for the row's fields: mode 3 defines them, mode 2 succeeds without doing
    // anything.
    if ((rowMode & 1) == 0)
        return S_OK;
    // An empty view gets its template row wherever the cursor stands. Otherwise a cursor before
    // the first MoveNext or past the last row defines nothing and still succeeds.
    if (m_view->rows.empty())
        DefineColumns(m_view->templateRow);
    else if (m_cursor >= 0 && m_cursor < static_cast<int32_t>(m_view->rows.size()))
        DefineColumns(m_view->rows[static_cast<size_t>(m_cursor)]);
    return S_OK;
}

HRESULT PrintViewConnectionNode::GetOption(int32_t, void* value)
{
    // A variant: 8 bytes of type and padding, then the 8-byte value.
    if (value != nullptr)
        std::memset(static_cast<char*>(value) + 8, 0, 8);
    // Every option gets the same answer; the type part stays as the caller set it, and a null
    // value is accepted.
    return S_OK;
}

}  // namespace ravelo
