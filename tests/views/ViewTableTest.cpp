// The view table: layout and information texts, the whole view and the row
// messages, group separator rows, observers and the life cycle.

#include "framework/views/TTView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Parameters.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

// One shared writer with three columns, which is why the recordings say "opened 3". It is built at
// the first call and is const, so no test can alter it for another.
const CViewWriter& Writer()
{
    static const CViewWriter writer(
        {{"lgHeader_Pos", kCellInteger}, {"lgHeader_Name", kCellString}, {"lgHeader_Time", kCellZTLTime}});
    return writer;
}

// The texts follow the columns of Writer(): position, name, time. A change to the columns there
// needs a matching change here, because cells are filled by index.
SRowDef Row(uint32_t id, uint32_t group, const std::string& name)
{
    return {id, group, {std::to_string(id), name, "0"}};
}

class ViewTableTest : public ::testing::Test {
protected:
    // Grouping is 0, so this view gets no separator rows whatever groups and texts it is sent.
    ViewTableTest() : m_view("lgView_Results", 4, false, 0, false, CParameters()) {}

    // Observed, with the layout and a first whole view.
    void Fill(const InfoTexts& info, const std::vector<SRowDef>& rows)
    {
        // The view needs an observer before it is filled, and the layout before the rows, or the
        // rows would not be read.
        m_observer.AttachView(&m_view);
        Writer().ApplyLayout(m_view);
        Writer().ApplyWhole(m_view, info, rows);
        // Drops the calls for the layout and the first whole view, so that a test sees just what
        // its own messages cause.
        m_observer.TakeCalls();
    }

    CTTView m_view;
    CRecordingObserver m_observer;
};

TEST_F(ViewTableTest, ObserverOfAViewWithColumnsIsToldAtOnce)
{
    CRecordingObserver late;
    m_observer.AttachView(&m_view);
    EXPECT_EQ(m_observer.TakeCalls(), "");  // no columns yet
    Writer().ApplyLayout(m_view);
    EXPECT_EQ(m_observer.TakeCalls(), "opened 3\n");
    // The view already has columns, so the newcomer gets the opening and an update with code 0 at
    // once, even though no rows have arrived. The observer attached earlier hears nothing of it.
    late.AttachView(&m_view);
    EXPECT_EQ(late.TakeCalls(), "opened 3\nupdate 0 changed=[] removed=[]\n");
    EXPECT_EQ(m_observer.TakeCalls(), "");
    // A repeated attach is told again and stays one entry.
    late.AttachView(&m_view);
    EXPECT_EQ(late.TakeCalls(), "opened 3\nupdate 0 changed=[] removed=[]\n");
    EXPECT_EQ(m_view.GetObservers().size(), 2u);
    EXPECT_EQ(late.GetViews().size(), 1u);
}

TEST_F(ViewTableTest, WholeViewBeforeTheLayoutIsNotRead)
{
    m_observer.AttachView(&m_view);
    EXPECT_TRUE(m_view.IsWaiting());
    // Without columns there is nothing to read the cells with, so the rows are passed over and no
    // observer is told. The message still ends the waiting.
    Writer().ApplyWhole(m_view, {}, {Row(1, 0, "Ann")});
    EXPECT_EQ(m_view.GetRowCount(), 0);
    EXPECT_EQ(m_observer.TakeCalls(), "");
    EXPECT_FALSE(m_view.IsWaiting());
}

TEST_F(ViewTableTest, BeforeTheFirstWholeViewOnlyRemovedRowsAreRead)
{
    m_observer.AttachView(&m_view);
    Writer().ApplyLayout(m_view);
    m_observer.TakeCalls();
    // Changes and additions are passed over until a whole view has given them something to apply
    // to.
    Writer().ApplyChanged(m_view, {}, {Row(1, 0, "Ann")});
    Writer().ApplyAdded(m_view, {}, {Row(1, 0, "Ann")});
    EXPECT_EQ(m_observer.TakeCalls(), "");
    EXPECT_EQ(m_view.GetRowCount(), 0);
    Writer().ApplyRemoved(m_view, {{1, "A"}}, {Row(1, 0, "Ann")});
    // The message is announced and its text is taken over, but no update follows because row 1 is
    // not held.
    EXPECT_EQ(m_observer.TakeCalls(), "changing 3\n");
    EXPECT_EQ(m_view.GetInfoText(1), "A");
}

TEST_F(ViewTableTest, WholeViewDeletesTheRowsItNoLongerHolds)
{
    Fill({}, {Row(1, 0, "Ann"), Row(2, 0, "Bob"), Row(3, 0, "Cy")});
    EXPECT_EQ(OrderedLabels(m_view), "1 2 3");
    EXPECT_FALSE(m_view.IsWaiting());
    // Row 2 is missing from this message and is deleted without being reported as removed. The
    // changed rows are listed as sent, [3 1], while the view keeps the order 1 3 it already had.
    Writer().ApplyWhole(m_view, {}, {Row(3, 0, "Cy"), Row(1, 0, "Ann")});
    EXPECT_EQ(m_observer.TakeCalls(), "changing 0\nupdate 0 changed=[3 1] removed=[]\n");
    EXPECT_EQ(OrderedLabels(m_view), "1 3");
    EXPECT_EQ(m_view.FindRow(2), nullptr);
    EXPECT_EQ(m_view.GetRowCount(), 2);
}

TEST_F(ViewTableTest, RowMessagesAddChangeAndRemove)
{
    Fill({}, {Row(1, 0, "Ann"), Row(2, 0, "Bob")});
    Writer().ApplyAdded(m_view, {{7, "info"}}, {Row(5, 0, "Eve")});
    // The codes name the kind of message: 0 for the whole view, 1 for added, 2 for changed and 3
    // for removed rows.
    EXPECT_EQ(m_observer.TakeCalls(), "changing 1\nupdate 1 changed=[5] removed=[]\n");
    EXPECT_EQ(m_view.GetInfoText(7), "info");

    // An id the view does not hold is read and dropped; the next row still reads right.
    Writer().ApplyChanged(m_view, {}, {Row(99, 0, "Nobody"), Row(2, 0, "Bobby")});
    EXPECT_EQ(m_observer.TakeCalls(), "changing 2\nupdate 2 changed=[2] removed=[]\n");
    EXPECT_STREQ(m_view.GetCell(*m_view.FindRow(2), "lgHeader_Name")->GetText(), "Bobby");
    EXPECT_EQ(m_view.GetInfoText(7), "");  // every row message replaces the texts

    // A removal carries full rows like the other messages, so the cells of the unknown row 98 have
    // to be read past before row 1 can be found. Just the row that was held is reported.
    Writer().ApplyRemoved(m_view, {}, {Row(98, 0, "Nobody"), Row(1, 0, "Ann")});
    EXPECT_EQ(m_observer.TakeCalls(), "changing 3\nupdate 3 changed=[] removed=[1]\n");
    EXPECT_EQ(OrderedLabels(m_view), "2 5");
    EXPECT_EQ(m_view.FindRow(1), nullptr);
}

TEST_F(ViewTableTest, AddedRowWithAHeldIdIsReadOverThatRowAndReportedAsChanged)
{
    Fill({}, {Row(1, 0, "Ann"), Row(2, 0, "Bob")});
    Writer().ApplyAdded(m_view, {}, {Row(2, 0, "Bob again"), Row(3, 0, "Cy")});
    // One message gives two updates: code 1 for the new row 3, then code 2 for row 2, which was
    // already held. The change is announced once, with code 1.
    EXPECT_EQ(m_observer.TakeCalls(), "changing 1\nupdate 1 changed=[3] removed=[]\nupdate 2 changed=[2] removed=[]\n");
    // Three rows and not four: the held row is reused instead of being entered a second time.
    EXPECT_EQ(m_view.GetRowCount(), 3);
    EXPECT_EQ(OrderedLabels(m_view), "1 2 3");
    EXPECT_STREQ(m_view.GetCell(*m_view.FindRow(2), "lgHeader_Name")->GetText(), "Bob again");
    // The ordered list holds only rows of the map: removing the row leaves nothing behind.
    Writer().ApplyRemoved(m_view, {}, {Row(2, 0, "")});
    EXPECT_EQ(OrderedLabels(m_view), "1 3");
}

TEST_F(ViewTableTest, LayoutWithAnUnknownColumnTypeIsRefused)
{
    Fill({}, {Row(1, 0, "Ann")});
    // kCellTypeCount stands for a type that has no cell class, so no template row can be built for
    // the second column.
    const CViewWriter bad({{"lgHeader_Pos", kCellInteger}, {"lgHeader_What", kCellTypeCount}});
    // The capture has to exist before the layout is applied in order to catch its trace.
    DebugPrintCapture trace;
    bad.ApplyLayout(m_view);
    EXPECT_TRUE(trace.Contains("layout refused"));
    EXPECT_EQ(m_observer.TakeCalls(), "");
    // A refused layout does not leave the former one in force: columns, template row and rows are
    // all gone, and no observer is told of an opening.
    EXPECT_EQ(m_view.GetColumnCount(), 0);
    EXPECT_EQ(m_view.GetTemplateRow(), nullptr);
    EXPECT_EQ(m_view.GetRowCount(), 0);
    // Without a layout the rows are not read.
    Writer().ApplyWhole(m_view, {}, {Row(1, 0, "Ann")});
    EXPECT_EQ(m_view.GetRowCount(), 0);
    EXPECT_EQ(m_observer.TakeCalls(), "");
}

TEST_F(ViewTableTest, CountsFromMessagesCutShortStopTheReaders)
{
    // The view needs its layout and a first whole view, so that the readers below get as far as
    // the counts.
    Fill({}, {});
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    };
    // A huge count with one row behind it.
    std::vector<uint8_t> rows = Writer().Rows({}, {Row(1, 0, "Ann")});
    // With no texts, bytes 0 to 3 hold the text count 0 and bytes 4 to 7 the row count. Setting
    // all four to 0xFF gives the same huge number in either byte order.
    rows[4] = rows[5] = rows[6] = rows[7] = 0xFF;
    SBytes whole(rows);
    m_view.Serialize(whole.buffer, true);
    EXPECT_TRUE(whole.buffer.IsReadFailed());
    // The row that was complete is kept. The reader has to stop at the first failed read, or it
    // would go on through billions of empty rounds.
    EXPECT_EQ(OrderedLabels(m_view), "1");

    // A huge number of information texts.
    CTTBuffer info(16);
    // The count announces 0xFFFFFFFF entries, but one follows: the key 1 and its pair of texts.
    // Failed reads must not add entries of their own.
    info.Write(uint32_t{0xFFFFFFFF}).Write(int32_t{1}).WriteText("a").WriteText("a");
    info.Rewind();
    m_view.SerializeInfo(info, true);
    EXPECT_EQ(m_view.GetInfoTexts().size(), 1u);

    // A layout of a billion columns.
    CTTBuffer layout(16);
    // The second number is the column count, and no column follows it.
    layout.Write(uint32_t{0}).Write(uint32_t{1000000000});
    layout.Rewind();
    DebugPrintCapture trace;
    m_view.SerializeLayout(layout, true);
    EXPECT_EQ(m_view.GetTemplateRow(), nullptr);
    EXPECT_TRUE(trace.Contains("layout refused"));
}

TEST_F(ViewTableTest, LayoutFromItsGoldenForm)
{
    const auto bytes = ReadViewGolden("view_layout.bin");
    SBytes message(bytes);
    m_observer.AttachView(&m_view);
    m_view.SerializeLayout(message.buffer, true);
    // Nothing may be left over: a field read with the wrong width would show here or in the values
    // below.
    EXPECT_EQ(message.buffer.GetRemaining(), 0u);
    EXPECT_EQ(m_observer.TakeCalls(), "opened 4\n");
    // An assertion that ends the test, because the next lines use the pointer to group 1 without
    // checking it.
    ASSERT_EQ(m_view.GetColumnGroupCount(), 2);
    EXPECT_EQ(m_view.GetColumnGroup(1)->GetId(), 1);
    EXPECT_EQ(m_view.GetColumnGroup(1)->GetKey(), "lgHeader_Times");
    // An index past the end or below zero gives null, for groups as for columns.
    EXPECT_EQ(m_view.GetColumnGroup(2), nullptr);
    EXPECT_EQ(m_view.GetColumnGroup(-1), nullptr);
    ASSERT_EQ(m_view.GetColumnCount(), 4);
    const CTTColumn* best = m_view.GetColumn(2);
    EXPECT_EQ(best->GetId(), 2u);
    EXPECT_EQ(best->GetGroup(), 1);
    EXPECT_EQ(best->GetType(), kCellZTLTime);
    EXPECT_EQ(best->GetCaption(), "Best");
    EXPECT_EQ(best->GetKey(), "lgHeader_BestTime");
    EXPECT_EQ(best->GetWidth(), 80u);
    EXPECT_EQ(best->GetAlignment(), 2);  // carried as received
    EXPECT_EQ(best->GetOptions(), 0x03);
    EXPECT_EQ(m_view.GetColumn(4), nullptr);
    // Looking up by key gives the very column object held at that index, not a copy.
    EXPECT_EQ(m_view.FindColumn("lgHeader_Transponder"), m_view.GetColumn(3));
    EXPECT_EQ(m_view.FindColumnIndex("lgHeader_Name"), 1);
    EXPECT_EQ(m_view.FindColumnIndex("lgHeader_Nope"), -1);
    ASSERT_NE(m_view.GetTemplateRow(), nullptr);
    EXPECT_EQ(m_view.GetTemplateRow()->GetCellCount(), 4);
    // The template row has one cell per column, of that column's type.
    EXPECT_EQ(m_view.GetTemplateRow()->GetCell(3)->GetType(), kCellTransponder);

    CTTBuffer written(64);
    // Writing the layout that was read has to give back the same bytes, so reading must not lose
    // or alter a field.
    m_view.SerializeLayout(written, false);
    EXPECT_EQ(WrittenBytes(written), bytes);
}

TEST_F(ViewTableTest, EmptyCaptionBecomesTheTranslationOfTheKey)
{
    CTTBuffer message(64);
    message.Write(uint32_t{0}).Write(uint32_t{1});
    // Written by hand because CViewWriter replaces an empty caption by the key, which would hide
    // the case tested here.
    CTTColumn(0, 255, kCellString, "lgHeader_Car", "", 10, 0, 0).Serialize(message, false);
    message.Rewind();
    m_view.SerializeLayout(message, true);
    EXPECT_EQ(m_view.GetColumn(0)->GetCaption(), "Car");
}

TEST_F(ViewTableTest, InformationTextsKeepTheFirstOfEachPair)
{
    const auto bytes = ReadViewGolden("view_info_texts.bin");
    SBytes message(bytes);
    m_view.SerializeInfo(message.buffer, true);
    EXPECT_EQ(message.buffer.GetRemaining(), 0u);
    // Keys are signed, so -1 is an ordinary key with a text of its own.
    EXPECT_EQ(m_view.GetInfoTexts(), (InfoTexts{{-1, "Unclassified"}, {1, "Pro \xC3\xA6"}, {2, ""}}));
    // An unknown key gives the empty text, the same as key 2, which is held with an empty text.
    // GetInfoText cannot tell the two apart.
    EXPECT_EQ(m_view.GetInfoText(5), "");
    CTTBuffer written(64);
    m_view.SerializeInfo(written, false);
    EXPECT_EQ(WrittenBytes(written), bytes);
}

TEST_F(ViewTableTest, WholeViewWritesItsRowsInIdOrder)
{
    // The rows are sent as 3, 1 and have to be written as 1, 3.
    Fill({{1, "A"}}, {Row(3, 1, "Cy"), Row(1, 1, "Ann")});
    CTTBuffer written(256);
    m_view.Serialize(written, false);
    EXPECT_EQ(WrittenBytes(written), Writer().Rows({{1, "A"}}, {Row(1, 1, "Ann"), Row(3, 1, "Cy")}));
}

TEST_F(ViewTableTest, KeyAndParameters)
{
    CParameters parameters;
    parameters.SetInt("run", 0x40000001);
    CTTView view("lgView_Laps", 9, false, 0, false, parameters);
    EXPECT_TRUE(view.HasSameParameters(parameters));
    // An empty parameter set does not count as the same as one that holds a value.
    EXPECT_FALSE(view.HasSameParameters(CParameters()));
    CTTBuffer key(64);
    view.WriteKey(key);
    CTTBuffer expected(64);
    // The key is made of the name, the id and the parameters, in that order.
    expected.WriteText("lgView_Laps").Write(uint32_t{9});
    parameters.Write(expected);
    EXPECT_EQ(WrittenBytes(key), WrittenBytes(expected));
}

TEST_F(ViewTableTest, LastObserverLeavingEmptiesTheView)
{
    CParameters parameters;
    parameters.SetInt("run", 1);
    CTTView view("lgView_Results", 2, false, 1, false, parameters);
    m_observer.AttachView(&view);
    Writer().ApplyLayout(view);
    Writer().ApplyWhole(view, {{1, "A"}}, {Row(1, 1, "Ann")});
    CRecordingObserver second;
    second.AttachView(&view);
    // One of two observers leaves, which must not touch the content.
    second.DetachView(&view);
    EXPECT_EQ(view.GetRowCount(), 1);  // one observer is left
    // The view object itself lives on, as it belongs to the test; what goes is its content, its
    // name and its parameters.
    m_observer.DetachView(&view);
    EXPECT_EQ(view.GetName(), "");
    EXPECT_EQ(view.GetParameters().GetTextCount(), 0);
    EXPECT_EQ(view.GetColumnCount(), 0);
    EXPECT_EQ(view.GetRowCount(), 0);
    EXPECT_TRUE(view.GetOrderedRows().empty());
    EXPECT_TRUE(view.GetSeparatorRows().empty());
    EXPECT_TRUE(view.GetInfoTexts().empty());
    EXPECT_FALSE(view.IsWaiting());
    CTTBuffer key(64);
    view.WriteKey(key);
    CTTBuffer expected(64);
    // The id 2 is the one part of the key that survives the emptying.
    expected.WriteText("").Write(uint32_t{2});
    CParameters().Write(expected);
    EXPECT_EQ(WrittenBytes(key), WrittenBytes(expected));
}

TEST_F(ViewTableTest, LayoutInTheFilledStateStartsOver)
{
    Fill({}, {Row(1, 0, "Ann")});
    Writer().ApplyLayout(m_view);
    // The new layout is reported as an opening alone; the loss of row 1 is not reported as a
    // removal.
    EXPECT_EQ(m_observer.TakeCalls(), "opened 3\n");
    EXPECT_EQ(m_view.GetRowCount(), 0);
    Writer().ApplyWhole(m_view, {}, {Row(2, 0, "Bob")});
    EXPECT_EQ(OrderedLabels(m_view), "2");
}

// Leaves its views while it is being told of a change.
class CLeavingObserver : public CRecordingObserver {
public:
    void OnViewChanging(int code, CTTView& view) override
    {
        // Recorded before leaving, so that the call appears in the recording. Detaching here
        // changes the view's list of observers while the view is still walking through it.
        CRecordingObserver::OnViewChanging(code, view);
        DetachView(&view);
    }
};

TEST_F(ViewTableTest, ObserverLeavingDuringANotificationLeavesTheOthersInTheWalk)
{
    CLeavingObserver leaving;
    // Fill attaches a second observer, so the view still has one when this one leaves and keeps
    // its content.
    leaving.AttachView(&m_view);
    Fill({}, {Row(1, 0, "Ann")});  // the leaving observer goes at the whole view
    EXPECT_EQ(m_view.GetObservers().size(), 1u);
    Writer().ApplyChanged(m_view, {}, {Row(1, 0, "Anna")});
    EXPECT_EQ(m_observer.TakeCalls(), "changing 2\nupdate 2 changed=[1] removed=[]\n");
}

TEST_F(ViewTableTest, LastObserverLeavingDuringANotificationEndsTheMessage)
{
    CLeavingObserver leaving;
    leaving.AttachView(&m_view);
    Writer().ApplyLayout(m_view);
    // The observer leaves at "changing 0" and the view is emptied in the middle of its own
    // message. Reading has to end there: row 1 must not be entered, and no update follows.
    Writer().ApplyWhole(m_view, {}, {Row(1, 0, "Ann")});
    EXPECT_EQ(m_view.GetRowCount(), 0);
    EXPECT_EQ(m_view.GetColumnCount(), 0);
    EXPECT_EQ(leaving.TakeCalls(), "opened 3\nchanging 0\n");
}

// --- Group separator rows --------------------------------------------------------

class SeparatorRowsTest : public ViewTableTest {
protected:
    // Grouping is 1 here, which is what turns the separator rows on.
    SeparatorRowsTest() : m_grouped("lgView_Results", 5, false, 1, false, CParameters()) {}

    // Hides the Fill of the base class, which fills m_view. A test that wants the ungrouped view
    // has to call ViewTableTest::Fill by its full name.
    void Fill(const InfoTexts& info, const std::vector<SRowDef>& rows)
    {
        m_observer.AttachView(&m_grouped);
        Writer().ApplyLayout(m_grouped);
        Writer().ApplyWhole(m_grouped, info, rows);
        m_observer.TakeCalls();
    }

    // As a member of the derived class it is destroyed before m_observer of the base, the reverse
    // of how m_view and m_observer go.
    CTTView m_grouped;
};

TEST_F(SeparatorRowsTest, EachGroupGetsAnEmptyLineAndAHeader)
{
    Fill({{1, "A"}, {2, "B"}}, {Row(1, 1, "Ann"), Row(2, 1, "Bob"), Row(3, 2, "Cy")});
    EXPECT_EQ(OrderedLabels(m_grouped), "blank head1 1 2 blank head2 3");
    // Two texts give two pairs, each of a blank line and a header.
    EXPECT_EQ(m_grouped.GetSeparatorRows().size(), 4u);
    // A header carries no text itself: its group is the key into the information texts. Index 1 is
    // the header after the first blank line.
    EXPECT_EQ(m_grouped.GetInfoText(static_cast<int32_t>(m_grouped.GetOrderedRows()[1]->GetGroup())), "A");

    // Two texts become one: two separator rows are given up and deleted after
    // the updates (the removed rows are valid through both).
    Writer().ApplyChanged(m_grouped, {{2, "B"}}, {Row(3, 2, "Cy")});
    EXPECT_EQ(m_observer.TakeCalls(),
              "changing 2\nupdate 2 changed=[3 blank head2] removed=[blank head1]\n"
              "update 3 changed=[] removed=[blank head1]\n");
    EXPECT_EQ(OrderedLabels(m_grouped), "1 2 blank head2 3");
    EXPECT_EQ(m_grouped.GetSeparatorRows().size(), 2u);
    // The given-up rows are listed during both updates and must be out of the list once the
    // message is done, since they are then deleted.
    EXPECT_TRUE(m_grouped.GetRemovedRows().empty());
}

TEST_F(SeparatorRowsTest, PairsGoToGroupsWithATextInWalkingOrder)
{
    struct Case {
        // The number of texts sets the number of pairs that can be handed out.
        InfoTexts info;
        // The rows are walked in order, and a pair is placed where a new group with a text begins.
        // With groups 1, 2, 1 and two texts, rows 1 and 2 use up both pairs, and row 3 gets no
        // header although its group has a text.
        std::vector<uint32_t> groups;  // of the rows 1, 2, 3 ... in order
        const char* ordered;
    };
    // clang-format off
    const Case cases[] = {
        {{{1, "A"}}, {1, 1, 2}, "blank head1 1 2 3"},                    // no text for group 2
        {{{1, "A"}, {2, "B"}}, {1, 2, 1}, "blank head1 1 blank head2 2 3"},  // the pairs run out
        {{{1, "A"}}, {0xFFFFFFFF, 1}, "1 blank head1 2"},                // no group is group -1
        {{}, {1, 2}, "1 2"},                                             // no texts: no separators
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ordered);
        // Grouping is 7 here, not 1: the separators do not depend on that one value.
        CTTView view("lgView_Results", 6, false, 7, false, CParameters());
        CRecordingObserver observer;
        observer.AttachView(&view);
        Writer().ApplyLayout(view);
        std::vector<SRowDef> rows;
        for (size_t i = 0; i < c.groups.size(); ++i)
            rows.push_back(Row(static_cast<uint32_t>(i + 1), c.groups[i], "n"));
        Writer().ApplyWhole(view, c.info, rows);
        EXPECT_EQ(OrderedLabels(view), c.ordered);
    }
}

TEST_F(SeparatorRowsTest, ViewWithoutGroupingHasNone)
{
    // Row and text would make a header in a grouped view; here grouping is 0.
    ViewTableTest::Fill({{1, "A"}}, {Row(1, 1, "Ann")});
    EXPECT_EQ(OrderedLabels(m_view), "1");
    EXPECT_TRUE(m_view.GetSeparatorRows().empty());
}

TEST_F(SeparatorRowsTest, RemovedRowsMessageReportsItsSeparatorRows)
{
    Fill({{1, "A"}, {2, "B"}}, {Row(1, 1, "Ann"), Row(3, 2, "Cy")});
    Writer().ApplyRemoved(m_grouped, {{1, "A"}}, {Row(3, 2, "Cy")});
    // The texts drop from two to one, so a pair is given up along with row 3. Both lists name
    // head1: the pair given up still carries group 1, and the pair that is kept now heads that
    // group. The update with code 2 for the separators comes before the one with code 3 for the
    // removal.
    EXPECT_EQ(m_observer.TakeCalls(),
              "changing 3\nupdate 2 changed=[blank head1] removed=[3 blank head1]\n"
              "update 3 changed=[] removed=[3 blank head1]\n");
    EXPECT_EQ(OrderedLabels(m_grouped), "blank head1 1");
}

}  // namespace
}  // namespace ravelo::test
