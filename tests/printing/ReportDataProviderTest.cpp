// The advanced-printing data provider on views of a result-manager client: the names and types it
// offers the report engine, a table node's cursor and row rules, the interface answers and the
// reference counts; an id that names neither run nor merge opens nothing and never fires.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/Printing/PrintViewConnection.h"
#include "Libraries/Printing/RaveloPrintViewObserver.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "tests/support/BoundModule.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

// Records the engine calls as "field Results.Pos=1 type".
class RecordingEngine : public CReportEngine {
public:
    // The second string, the job and the parameters are dropped; only the table name and options
    // reach the record, as in "table LLStaticTable 0".
    int32_t LlDbAddTableExW(int32_t job, const std::u16string& table, const std::u16string&, int32_t options) override
    {
        calls.push_back("table " + Utf8(table) + " " + std::to_string(options));
        return 0;
    }
    // Name, contents and type are joined as "variable name=contents type", so empty contents leave
    // the type's space straight after the equals sign.
    int32_t LlDefineVariableExtW(int32_t job, const std::u16string& name, const std::u16string& contents, int32_t type,
                                 const void*) override
    {
        calls.push_back("variable " + Utf8(name) + "=" + Utf8(contents) + " " + std::to_string(type));
        return 0;
    }
    int32_t LlDefineFieldExtW(int32_t job, const std::u16string& name, const std::u16string& contents, int32_t type,
                              const void*) override
    {
        calls.push_back("field " + Utf8(name) + "=" + Utf8(contents) + " " + std::to_string(type));
        return 0;
    }
    // Turns the engine's UTF-16 strings into UTF-8, so that a test can compare whole calls with
    // plain literals.
    static std::string Utf8(const std::u16string& text) { return WideStringToUtf8(text); }
    std::vector<std::string> calls;
};

// The client reads a view's rows only while someone observes it.
class Watcher : public CTTViewObserver {
public:
    // Nothing to do on an update: being attached is what counts, not the notice.
    void OnViewUpdate(int, CTTView&) override {}
};

class Views {
public:
    // The client is made in the body, not in an initialiser: comm is declared before m_module, and
    // it needs the module already constructed and bound to the sent messages.
    Views()
    {
        m_sent.Bind(m_module, 0x38, 77, 0x0000123456789ABCll);
        comm = std::make_unique<CRMComm>(&m_module, 1);
    }
    // Gets the named view from the client and fills it as a writer would. The watcher is attached
    // before anything is written, or the rows would not be read. The layout goes first because the
    // cells of each row follow the order of the columns. The tests use the returned pointer
    // without deleting it.
    CTTView* Filled(const std::string& name, const std::vector<SColumnDef>& columns, const std::vector<SRowDef>& rows)
    {
        CTTView* view = comm->GetView(name, false, CParameters(), 0);
        m_watcher.AttachView(view);
        const CViewWriter writer(columns);
        writer.ApplyLayout(*view);
        writer.ApplyWhole(*view, {}, rows);
        return view;
    }
    std::unique_ptr<CRMComm> comm;

private:
    OwnerModule m_module;
    SentMessages m_sent;
    Watcher m_watcher;
};

// One column for each case of naming and typing. "Custom" has no lgHeader_ prefix and keeps its
// name, while "lgHeader_AlgHeader_B" holds the prefix twice and becomes "AB", so the prefix is
// removed wherever it stands and not just at the start.
const std::vector<SColumnDef> kColumns = {{"lgHeader_Pos", kCellDWord},       {"lgHeader_Laps", kCellInteger},
                                          {"lgHeader_BestSpd", kCellMDouble}, {"lgHeader_Name", kCellString},
                                          {"Custom", kCellZTLTime},           {"lgHeader_AlgHeader_B", kCellString}};

TEST(ReportDataProviderTest, NamesAndTypesOfferedToTheEngine)
{
    EXPECT_EQ(PrintViewConnection::TableNameOf("lgView_Results"), u"Results");
    EXPECT_EQ(PrintViewConnection::TableNameOf("lgView_MergeResults"), u"MergeResults");
    // A variable joins view and column without a separator, "RunInfo" + "Laps", whereas a field
    // puts a dot between them, "Results.Laps".
    EXPECT_EQ(PrintViewConnection::VariableNameOf("lgView_RunInfo", "lgHeader_Laps"), u"RunInfoLaps");
    Views views;
    CTTView* view = views.Filled("lgView_Results", kColumns, {});
    // Both integer cell kinds map to LL_NUMERIC_INTEGER and the double to LL_NUMERIC. The time
    // column is offered as text, like the strings.
    const struct {
        const char16_t* field;
        int32_t type;
    } expected[] = {{u"Results.Pos", LL_NUMERIC_INTEGER}, {u"Results.Laps", LL_NUMERIC_INTEGER},
                    {u"Results.BestSpd", LL_NUMERIC},     {u"Results.Name", LL_TEXT},
                    {u"Results.Custom", LL_TEXT},         {u"Results.AB", LL_TEXT}};
    // Stops the test on a wrong count, since the loop dereferences GetColumn(i) for six indexes.
    ASSERT_EQ(view->GetColumnCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PrintViewConnection::FieldNameOf(u"Results", view->GetColumn(i)->GetKey()), expected[i].field);
        EXPECT_EQ(PrintViewConnection::FieldTypeOf(*view->GetColumn(i)), expected[i].type);
    }
}

TEST(ReportDataProviderTest, ANodeMovesItsCursorAndDefinesTheRowAtIt)
{
    Views views;
    RecordingEngine engine;
    // Pos is a string column here, so it is defined as LL_TEXT and not as an integer as in
    // kColumns.
    const std::vector<SColumnDef> columns = {{"lgHeader_Pos", kCellString}, {"lgHeader_Name", kCellString}};
    CTTView* filled = views.Filled("lgView_Results", columns, {{1, 0, {"1", "Ann"}}, {2, 0, {"2", "Bo"}}});
    CTTView* empty = views.Filled("lgView_Competitors", columns, {});

    // The node lives by its reference count and starts with one reference, so it is given up with
    // Release and never deleted directly.
    auto* node = new PrintViewConnectionNode(&engine, 7, filled, u"Results");
    // Starts at -1 so that the 2 below can only come from the call.
    int32_t count = -1;
    EXPECT_EQ(node->GetRowCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    // Before the first row: nothing to define.
    EXPECT_EQ(node->DefineRow(1, nullptr), S_OK);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(node->MoveNext(), S_OK);
    // The cursor is on row 1 now, but a first argument of 0 still defines nothing and reports
    // S_OK.
    EXPECT_EQ(node->DefineRow(0, nullptr), S_OK);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(node->DefineRow(1, nullptr), S_OK);
    EXPECT_EQ(node->MoveNext(), S_OK);
    EXPECT_EQ(node->DefineRow(1, nullptr), S_OK);
    // S_FALSE marks the end of the rows and is not an error. DefineRow past the end still answers
    // S_OK.
    EXPECT_EQ(node->MoveNext(), S_FALSE);
    EXPECT_EQ(node->DefineRow(1, nullptr), S_OK);
    const std::string text = std::to_string(LL_TEXT);
    // Two rows of two fields give four calls. The DefineRow calls before the first row, with
    // argument 0 and after the end must have added none, or the list would be longer.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"field Results.Pos=1 " + text, "field Results.Name=Ann " + text,
                                                      "field Results.Pos=2 " + text, "field Results.Name=Bo " + text}));
    engine.calls.clear();
    EXPECT_EQ(node->DefineDelayedInfo(2), E_FAIL);
    // The cursor is past the end by now, yet the fields defined begin with those of row 1.
    EXPECT_EQ(node->DefineDelayedInfo(1), S_OK);
    EXPECT_EQ(engine.calls.front(), "field Results.Pos=1 " + text);

    // Interfaces: the provider's and IUnknown, each adding a reference.
    void* object = nullptr;
    EXPECT_EQ(node->QueryInterface(kIidDataProvider, &object), S_OK);
    EXPECT_EQ(object, node);
    const SInterfaceId other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // An unknown interface clears the pointer, which still held the node from the query before,
    // and adds no reference.
    EXPECT_EQ(node->QueryInterface(other, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(node->OpenTable(u"Results", nullptr), E_NOTIMPL);
    // The second word is preset to all ones so that its clearing shows. GetOption must leave the
    // first word as the caller set it.
    uint64_t variant[2] = {0x0003, ~0ull};
    EXPECT_EQ(node->GetOption(1, variant), S_OK);
    EXPECT_EQ(variant[0], 0x0003u);
    EXPECT_EQ(variant[1], 0u);
    // One reference from the creation and one from the successful QueryInterface: the first
    // Release leaves 1, the second 0. The node must not be touched after that.
    EXPECT_EQ(node->Release(), 1u);
    EXPECT_EQ(node->Release(), 0u);

    // A view without rows: the first move ends, and a row is defined from the empty template row.
    engine.calls.clear();
    auto* none = new PrintViewConnectionNode(&engine, 7, empty, u"Competitors");
    EXPECT_EQ(none->MoveNext(), S_FALSE);
    // Unlike the filled node after its last row, this one does define its fields: two calls for
    // two columns, each with empty contents.
    EXPECT_EQ(none->DefineRow(1, nullptr), S_OK);
    EXPECT_EQ(engine.calls.size(), 2u);
    EXPECT_EQ(engine.calls.front(), "field Competitors.Pos= " + text);
    EXPECT_EQ(none->Release(), 0u);
}

TEST(ReportDataProviderTest, AnIdOfNeitherRunNorMergeOpensNothingAndTheRootFindsNoTable)
{
    Views views;
    RecordingEngine engine;
    // The observer still knows its four view names, but with this id none of the views is opened.
    RaveloPrintViewObserver observer(views.comm.get(), 0x40000000 | 12345);
    EXPECT_TRUE(observer.GetAllViews().empty());
    EXPECT_EQ(observer.GetViewNames().size(), 4u);
    int fired = 0;
    // Counts the calls of the ready callback, which must stay at 0 even after DefineData.
    observer.SetReadyCallback([&fired](RaveloPrintViewObserver&) { ++fired; });
    observer.DefineData(engine, 3, true);
    // Only the static table is announced; without views there are no variables or fields to
    // define.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"table LLStaticTable 0"}));
    EXPECT_EQ(fired, 0);

    auto* root = new PrintViewConnection(&engine, &observer);
    PrintViewConnection* table = nullptr;
    // The root looks for the table among the observer's views. There are none, so it fails and
    // leaves the caller's pointer null.
    EXPECT_EQ(root->OpenTable(u"Results", &table), E_FAIL);
    EXPECT_EQ(table, nullptr);
    // The root has no rows of its own, so moving a cursor is not implemented here, just as
    // OpenTable is not on a node.
    EXPECT_EQ(root->MoveNext(), E_NOTIMPL);
    EXPECT_EQ(root->Dispose(), E_NOTIMPL);
    void* object = nullptr;
    EXPECT_EQ(root->QueryInterface(kIidUnknown, &object), S_OK);
    // The creation and the query for IUnknown hold one reference each, so two releases bring the
    // count to 0.
    EXPECT_EQ(root->GetReferenceCount(), 2u);
    EXPECT_EQ(root->Release(), 1u);
    EXPECT_EQ(root->Release(), 0u);
}

}  // namespace
}  // namespace ravelo::test
