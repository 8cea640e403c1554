// The base view: its layout and row messages against the bytes of the golden script, read back
// by the console's view; the copies per client; rows, clients and field columns.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/views/TTViewCell.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/support/BoundModule.h"

namespace ravelo::test {
namespace {

// Reads the whole file in binary mode, so no byte is translated on the way in. A file that can't
// be opened gives an empty vector rather than an error, and then shows up as a mismatch in the
// comparison that asked for it.
std::vector<uint8_t> Golden(const std::string& name)
{
    std::ifstream in(std::string(RAVELO_SOURCE_DIR) + "/tests/resultviews/golden/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Its cells are written by the tests before use, so FillCells has nothing to add.
class CTestRow : public CBaseViewRow {
public:
    using CBaseViewRow::CBaseViewRow;
    void FillCells(CBaseDataCommInterface&) override {}
};

// The layout of the golden script: a column before any group, then groups A and B with one
// column of every kind.
class CEveryKindView : public CBaseView {
public:
    using CBaseView::CBaseView;
    // The order here is what the tests index by: column 0 has no group because no group exists
    // yet, columns 1 to 5 fall in group 0 and columns 6 to 10 in group 1. Adding, moving or
    // retyping a column also changes the golden layout and the cell order EveryKindRow must keep.
    bool Build() override
    {
        AddColumn(kCellString, "lgHeader_Before", 40, 2, false, false);
        AddColumnGroup("lgGroup_A");
        AddColumn(kCellDWord, "lgHeader_DWord", 50, 1, true, false);
        AddColumn(kCellInteger, "lgHeader_Integer", 50, 1, false, false);
        AddColumn(kCellMDouble, "lgHeader_Double", 50, 1, false, true);
        // The only column with both flags set, which the console reads back as options 3, and the
        // only one with a caption of its own.
        AddColumn(kCellString, "lgHeader_String", 120, 0, true, true, "Own caption");
        AddColumn(kCellZTLTime, "lgHeader_Time", 60, 1, false, false);
        AddColumnGroup("lgGroup_B");
        AddColumn(kCellRunningTime, "lgHeader_Running", 60, 1, false, false);
        AddColumn(kCellZTLDiff, "lgHeader_Diff", 60, 1, false, false);
        AddColumn(kCellDate, "lgHeader_Date", 80, 0, false, false);
        AddColumn(kCellDateTime, "lgHeader_DateTime", 140, 0, false, false);
        AddColumn(kCellTransponder, "lgHeader_Transponders", 60, 1, false, false);
        return true;
    }
};

// The row of the golden row message: one cell of every kind, in column order.
std::unique_ptr<CTestRow> EveryKindRow(CStubStore& store)
{
    // The id is 9, which FindRow looks for later. The console's row returns the value 2 as its
    // group and the position 4 as its flags.
    auto row = std::make_unique<CTestRow>(9);
    row->SetValue(2);
    row->SetPosition(4);
    row->WriteStringCell("before", 0);
    // The largest 32-bit value is shown as "-" on the console instead of as a number.
    row->WriteDWordCell(0xFFFFFFFF, 3);
    row->WriteIntegerCell(-17, 11);
    row->WriteDoubleCell(2.5, 4);
    row->WriteStringCell("M\xC3\xBCller", 14);
    // In microseconds: 83456000 is 83.456 s, or 1:23.456.
    row->WriteTimeCell(83456000, 16, CBaseViewRow::kDefaultDecimals);
    row->WriteRunningTimeCell(600000000, 1000000, 1, 18, CBaseViewRow::kDefaultDecimals);
    row->WriteDiffCell(0x7FFFFFFFFFFFFFFF, 0, 2);
    row->WriteDateCell(1709284830, 0, "01-03-2024");
    row->WriteDateTimeCell(1709284830, 0, "01-03-2024 10:20:30");
    CBaseCompetitor competitor;
    // Two transponders on one competitor end up in a single cell, "4711, 4712".
    competitor.SetTransponder(0, 4711);
    competitor.SetTransponder(1, 4712);
    row->WriteTransponderListCell(store, competitor);
    return row;
}

// The address of a client is all three parts together. kA and kB differ in the module alone, while
// kC shares kA's module but has another kernel and computer, so sending or removing by only part
// of the address would hit the wrong client.
struct SClient {
    uint16_t module;
    uint32_t kernel;
    int64_t computer;
};
constexpr SClient kA{0x38, 7001, 0x1111};
constexpr SClient kB{0x39, 7001, 0x1111};
constexpr SClient kC{0x38, 7002, 0x2222};

class BaseViewTest : public ::testing::Test {
protected:
    // The same three numbers are the destination of the requests built in Subscribe.
    BaseViewTest() { m_sent.Bind(m_module, 5, 4100, 0x5555); }

    // Files a client as if its layout request had arrived: the request's source becomes the
    // address the view sends to. Nothing is sent by this, so a test that wants the layout calls
    // SendLayout with the returned client.
    CClient& Subscribe(CBaseView& view, const SClient& client, uint32_t key)
    {
        CMessage request(kViewLayout, 5, 4100, 0x5555);
        request.SetSource(client.module, client.kernel, client.computer);
        return view.AddClient(request, key);
    }

    // Views are locals of the test bodies and are passed the module and the store, which outlive
    // them here.
    OwnerModule m_module;
    SentMessages m_sent;
    CStubStore m_store;
};

TEST_F(BaseViewTest, LayoutAndRowMessagesAreTheGoldenBytesAndTheConsoleReadsThemWhole)
{
    CEveryKindView view(m_module, m_store);
    view.Initialize(CParameters(), "lgView_Test");
    EXPECT_EQ(view.GetName(), "lgView_Test");
    // Set out of order and with index 1 left out, so the texts must travel with their index.
    view.SetInfoText(2, "Class B");
    view.SetInfoText(0, "Overall");
    view.AddRow(EveryKindRow(m_store));
    const CClient& client = Subscribe(view, kA, 5);
    view.SendLayout(client);
    ASSERT_EQ(m_sent.Messages().size(), 1u);
    CMessage& layout = *m_sent.Messages()[0];
    EXPECT_EQ(layout.GetType(), kViewLayout);
    EXPECT_EQ(layout.GetDestModule(), kA.module);
    EXPECT_EQ(BodyOf(layout), Golden("result_view_layout.bin"));

    const std::unique_ptr<CMessage> added = view.CreateRowsMessage(kRowsAdded, view.AllRows(), nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetType(), kViewRowsAdded);
    EXPECT_EQ(BodyOf(*added), Golden("result_view_rows.bin"));
    // Reads the cells by the column types of the layout, which proves the two messages fit each
    // other; the byte comparisons check each one only by itself.
    EXPECT_EQ(ExpectRowsWalkLayout(*added, LayoutTypes(layout)), 1u);

    // A row outside any view, so its bytes are compared without a message around them.
    CTestRow row(7);
    row.SetValue(1);
    row.SetPosition(3);
    row.WriteStringCell("abcdefghijklmno", 0);
    CTTBuffer form(64);
    row.WriteToBuffer(form);
    EXPECT_EQ(BodyOf(form), Golden("result_view_row.bin"));

    // The console's view: the layout, an empty row set, then the added row.
    CClientViewCopy copy;
    ASSERT_TRUE(copy.Apply(layout));
    ASSERT_EQ(copy.view.GetColumnCount(), 11);
    EXPECT_EQ(copy.view.GetColumn(0)->GetGroup(), CBaseView::kNoGroup);
    EXPECT_EQ(copy.view.GetColumn(0)->GetAlignment(), 2);
    EXPECT_EQ(copy.view.GetColumn(1)->GetGroup(), 0);
    EXPECT_EQ(copy.view.GetColumn(6)->GetGroup(), 1);
    EXPECT_EQ(copy.view.GetColumn(4)->GetCaption(), "Own caption");
    EXPECT_EQ(copy.view.GetColumn(4)->GetOptions(), 3);
    CMessage empty(kViewAllRows, 0, 0, 0);
    // The first number is the key the client subscribed with.
    empty.Write(uint32_t{5}).Write(uint32_t{0}).Write(uint32_t{0});
    ASSERT_TRUE(copy.Apply(empty));
    ASSERT_TRUE(copy.Apply(*added));
    EXPECT_EQ(copy.view.GetInfoText(0), "Overall");
    EXPECT_EQ(copy.view.GetInfoText(2), "Class B");
    const CTTViewRow* read = copy.view.FindRow(9);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetGroup(), 2u);
    EXPECT_EQ(read->GetFlags(), 4);
    EXPECT_EQ(copy.Text(9, "lgHeader_DWord"), "-");
    EXPECT_EQ(copy.Text(9, "lgHeader_String"), "M\xC3\xBCller");
    EXPECT_EQ(copy.Text(9, "lgHeader_Transponders"), "4711, 4712");
    EXPECT_EQ(copy.Cell(9, "lgHeader_Time")->GetInt64(), 83456000);
    // 2.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(copy.Cell(9, "lgHeader_Double")->GetDouble(), 2.5);
}

TEST_F(BaseViewTest, EveryClientGetsTheSameUpdateWithOnlyItsKeyInFront)
{
    CEveryKindView view(m_module, m_store);
    view.Initialize(CParameters(), "lgView_Test");
    view.SetInfoText(0, "Title");
    view.AddRow(EveryKindRow(m_store));
    // Nobody to send to: nothing goes out.
    view.SendRowsToClients(kRowsChanged, view.AllRows());
    EXPECT_TRUE(m_sent.Messages().empty());

    Subscribe(view, kA, 11);
    Subscribe(view, kB, 12);
    // The largest key has the same bits as the -1 that RemoveClient takes for every entry of an
    // address, yet here it is sent like any other key.
    Subscribe(view, kC, 0xFFFFFFFF);
    view.SendRowsToClients(kRowsChanged, view.AllRows());
    const std::vector<CMessage*> sent = m_sent.Messages();
    ASSERT_EQ(sent.size(), 3u);
    const uint32_t keys[] = {11, 12, 0xFFFFFFFF};
    const SClient clients[] = {kA, kB, kC};
    const std::vector<uint8_t> first = BodyOf(*sent[0]);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i]->GetType(), kViewRowsChanged);
        EXPECT_EQ(sent[i]->GetDestModule(), clients[i].module);
        EXPECT_EQ(sent[i]->GetDestKernel(), clients[i].kernel);
        EXPECT_EQ(sent[i]->GetDestComputer(), clients[i].computer);
        const std::vector<uint8_t> body = BodyOf(*sent[i]);
        uint32_t key = 0;
        sent[i]->Read(key);
        EXPECT_EQ(key, keys[i]);
        // Must stop the test on a mismatch: std::equal below runs over the length of body and
        // would read past the end of a shorter first.
        ASSERT_EQ(body.size(), first.size());
        // The key fills the first four bytes, so the comparison starts behind it.
        EXPECT_TRUE(std::equal(body.begin() + 4, body.end(), first.begin() + 4)) << i;
    }
    // 4 and -1 are no row action, and such a value gives no message.
    EXPECT_EQ(view.CreateRowsMessage(4, view.AllRows(), nullptr), nullptr);
    EXPECT_EQ(view.CreateRowsMessage(-1, view.AllRows(), nullptr), nullptr);
}

TEST_F(BaseViewTest, RowsAreFiledByIdAndClientsRemovedByAddressAndKey)
{
    CEveryKindView view(m_module, m_store);
    // Two rows may share an id: the view keeps both in its list, and FindRow returns the one added
    // last.
    CBaseViewRow* older = view.AddRow(std::make_unique<CTestRow>(1));
    CBaseViewRow* newer = view.AddRow(std::make_unique<CTestRow>(1));
    view.AddRow(std::make_unique<CTestRow>(2));
    EXPECT_EQ(view.GetRows().size(), 3u);
    EXPECT_EQ(view.FindRow(1), newer);
    EXPECT_EQ(view.FindRow(3), nullptr);
    // Taking out the older row leaves the newer one filed.
    EXPECT_NE(view.RemoveRow(older), nullptr);
    EXPECT_EQ(view.FindRow(1), newer);
    EXPECT_EQ(view.RemoveRow(older), nullptr);
    view.DeleteRow(newer);
    EXPECT_EQ(view.FindRow(1), nullptr);
    EXPECT_EQ(view.GetRows().size(), 1u);
    view.DeleteAllRows();
    EXPECT_TRUE(view.GetRows().empty());

    Subscribe(view, kA, 1);
    Subscribe(view, kA, 2);
    // The same address and key again is a second entry, not a replacement, which makes four
    // entries in all.
    Subscribe(view, kA, 2);
    Subscribe(view, kB, 1);
    struct {
        SClient client;
        int32_t key;
        int left;
    } const steps[] = {
        {kA, 3, 4},   // a key never used: nothing
        {kC, -1, 4},  // another address
        {kA, 2, 3},   // one entry per close
        {kA, -1, 1},  // a client gone: every entry of its address
        {kB, 1, 0},
    };
    // The steps build on each other, so their order matters. From four entries, closing key 2 of
    // kA takes one of its two twins and leaves 3; key -1 then takes kA's keys 1 and 2 and leaves
    // only kB's, although kB has the same kernel and computer.
    for (const auto& s : steps) {
        // The result tells whether the view has no client left, not whether something was removed.
        const bool empty = view.RemoveClient(s.client.module, s.client.kernel, s.client.computer, s.key);
        EXPECT_EQ(view.GetClientCount(), s.left) << s.key;
        EXPECT_EQ(empty, s.left == 0);
    }
}

class CFieldView : public CBaseView {
public:
    using CBaseView::CBaseView;
    // Asks for the fields of kind 1 only, so the store's field of kind 2 must not become a column.
    bool Build() override
    {
        AddFieldColumns(1);
        return true;
    }
};

TEST_F(BaseViewTest, FieldColumnsTakeTheDefinitionsWithCaptionsCutOnACharacterBoundary)
{
    std::string longCaption;
    for (int i = 0; i < 100; ++i)
        longCaption += "\xC3\xA9";  // 200 bytes of two-byte characters
    m_store.AddField(1, "Team", "lgTeam", 70, 1);
    m_store.AddField(1, "", "lgEmpty", 50, 0);
    m_store.AddField(1, longCaption, "lgLong", 90, 2);
    m_store.AddField(2, "Other kind", "lgOther", 50, 0);
    CFieldView view(m_module, m_store);
    view.Initialize(CParameters(), "lgView_Fields");
    const auto& columns = view.GetColumns();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0]->GetCaption(), "Team");
    EXPECT_EQ(columns[0]->GetKey(), "lgTeam");
    EXPECT_EQ(columns[0]->GetWidth(), 70u);
    EXPECT_EQ(columns[0]->GetAlignment(), 1);
    EXPECT_EQ(columns[0]->GetType(), kCellString);
    EXPECT_EQ(columns[0]->GetGroup(), CBaseView::kNoGroup);
    // An empty caption is replaced by a single space.
    EXPECT_EQ(columns[1]->GetCaption(), " ");
    // 126 bytes are 63 whole characters of two bytes; a cut at 127 would leave half of the 64th
    // and make the text invalid UTF-8.
    EXPECT_EQ(columns[2]->GetCaption(), longCaption.substr(0, 126));
    EXPECT_EQ(columns[2]->GetAlignment(), 2);
}

}  // namespace
}  // namespace ravelo::test
