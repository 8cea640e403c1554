// The decoder widgets offscreen on a client fed with module 3's messages: rows, order and colours
// as an operator sees them, the menus and what their commands send, the drag and drop of a decoder
// id, the pictures of the overview; every widget writes a screenshot.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>

#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cstring>
#include <functional>

#include "Libraries/DecoderPage/widgets/DMDecoderInfoListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMDecoderListBox.h"
#include "Libraries/DecoderPage/widgets/DMDecoderListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMDecoderTooltip.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/DecoderPage/widgets/DMTrackOverview.h"
#include "Libraries/DecoderPage/widgets/DecoderDialogs.h"
#include "Libraries/DecoderPage/widgets/DecoderDisplayDialog.h"
#include "Libraries/DecoderPage/widgets/DecoderSettingsDialog.h"
#include "Libraries/DecoderPage/widgets/QRVImages.h"
#include "console/controls/DC.h"
#include "console/controls/ImageList.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLMenu.h"
#include "framework/kernel/DebugPrint.h"
#include "tests/decoderwidgets/WidgetFixture.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Turns a menu into one string per item so that a test can compare order, command ids and texts in
// one step. An item with command 0 becomes "-", whatever its text. A builder that adds nothing
// gives an empty vector, which is how the tests tell that no menu is offered.
std::vector<std::string> MenuOf(const std::function<void(CZTLMenu&)>& build)
{
    CZTLMenu menu;
    build(menu);
    std::vector<std::string> items;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const CZTLMenuData* item = menu.GetItem(i);
        items.push_back(item->m_nCommand == 0 ? "-"
                                              : std::to_string(item->m_nCommand) + " " + item->m_pszText.toStdString());
    }
    return items;
}

// Feeds the shared client with a fixed set of decoders. The tests lean on the exact ids, ports,
// timelines and names set here, so a change to one of them shifts expected rows, menus and
// payloads in several tests.
class DecoderWidgetsTest : public WidgetFixture {
protected:
    // Four decoders: 1 and 2 connected on timelines 1 and 2, 3 lost with its port, 4 found
    // without a port; the timebase is decoder 1.
    void StandardDecoders()
    {
        // The trailing 0 makes port 13 inactive. Decoder 3 keeps this port while it is not
        // connected, which makes it the one that menus offer to reconnect.
        Send(DM_PORT_LIST, PortListPayload({MakePort(11, "192.168.1.11"), MakePort(12, "192.168.1.12"),
                                            MakePort(13, "192.168.1.13", 0)}));
        std::vector<CDMDecoder> decoders = {
            MakeDecoder({.id = 1, .port = 11, .timeline = 1, .type = 6, .name = "Finish", .ip = 0x0B01A8C0}),
            MakeDecoder({.id = 2, .port = 12, .timeline = 2, .name = "Sector", .ip = 0x0C01A8C0}),
            MakeDecoder({.id = 3, .connected = false, .port = 13, .timeline = 3, .name = "Pit", .ip = 0x0D01A8C0}),
            MakeDecoder({.id = 4, .connected = false, .port = kDMNone, .timeline = 0, .name = "New", .ip = 0x0E01A8C0}),
        };
        // The sync time of decoder 2 lies 1500 below that of the timebase, so the two connected
        // decoders do not carry equal values.
        decoders[0].m_sync.m_utcSyncTime = 50'000'000;
        decoders[1].m_sync.m_utcSyncTime = 50'000'000 - 1500;
        SendDecoders(decoders, 1);
        // The 70 comes back as the text of column 51 in the row of decoder 2.
        Send(DM_STATUS, StatusPayload(MakeStatus(2, 2, 2, 2, kProblemNoise, 70)));
        Send(DM_STATUS, StatusPayload(MakeStatus(1, 2, 2, 2, 0, 15)));
        // Drops what the fixture recorded during the feeding, so that a test sees just the
        // messages its own commands cause.
        Clear();
    }
    // Lists the row keys from top to bottom. The key is the decoder id, so the result shows both
    // which decoders a list holds and how it sorts them.
    std::vector<int64_t> Rows(const CDMDecoderListCtrl& list) const
    {
        std::vector<int64_t> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(list.GetRowKey(i));
        return rows;
    }
};

TEST_F(DecoderWidgetsTest, DecoderListShowsItsModeSortedAndColoured)
{
    StandardDecoders();
    auto track = MakeTrack({1, 2, 3});
    CDMDecoderListCtrl list;
    list.Initialize(&m_comm, 4, false);
    list.SetTrack(track.get());
    list.resize(900, 160);
    // Mode 4: decoders with a port; connected first, then by timeline order.
    EXPECT_EQ(Rows(list), (std::vector<int64_t>{1, 2, 3}));
    // Cells are asked for by row and column id, not by the column's place on screen. Rows follow
    // the current sort, so row 0 is decoder 1 here and becomes decoder 3 once the sort is turned
    // round.
    EXPECT_EQ(list.GetCellText(0, 31).text, "Timeline 1");
    EXPECT_EQ(list.GetCellText(0, 64).text, "Timebase");
    EXPECT_EQ(list.GetCellColors(1, 64), (SCellColors{kDecoderWhite, kDecoderAmber}));
    EXPECT_EQ(list.GetCellColors(2, 2).text, kDecoderLightGrey);
    EXPECT_EQ(list.GetCellText(1, 51).text, "70");
    // Descending turns the whole order round, including the rule that connected decoders come
    // first. By name alone it would be Sector, Pit, Finish, that is 2, 3, 1; with the connection
    // as the first key it is Pit, Sector, Finish, that is 3, 2, 1.
    list.SetSortColumn(2, false);
    EXPECT_EQ(Rows(list), (std::vector<int64_t>{3, 2, 1})) << "descending: the lost decoder first";
    EXPECT_EQ(list.GetInfoTip(0), "Pit ()\r\n02-7A-3C-10-00-03\r\n4.2\r\n192.168.1.13");
    // Goes back to the timeline order, on which the last check of this test relies as well when it
    // expects 1 before 3.
    list.SetSortColumn(31, true);
    list.show();
    SaveScreenshot(list, "decoder_list_connected");

    // Mode 5: the decoder without a port; once connected it leaves the list.
    CDMDecoderListCtrl connect;
    // Both lists now hang on the same client, so one decoder message has to update the two of
    // them, each by the rule of its own mode.
    connect.Initialize(&m_comm, 5, false);
    EXPECT_EQ(Rows(connect), (std::vector<int64_t>{4}));
    // Decoder 4 is connected now but still has no port. That is enough to leave mode 5, and not
    // enough to enter mode 4, as the final check of the first list shows.
    CDMDecoder joined = MakeDecoder({.id = 4, .connected = true, .port = kDMNone, .timeline = 0, .name = "New"});
    Send(DM_DECODER_MODIFY, DecoderPayload(joined));
    EXPECT_EQ(Rows(connect), (std::vector<int64_t>{}));
    // Mode 4: a decoder that loses its port leaves it.
    Send(DM_DECODER_MODIFY, DecoderPayload(MakeDecoder({.id = 2, .port = kDMNone, .timeline = 2, .name = "Sector"})));
    EXPECT_EQ(Rows(list), (std::vector<int64_t>{1, 3}));
}

// The list stands on the console's report list: its columns live in the profile under the mode's
// list name, a header click sorts (the selection stays on its decoders), the rows export as the
// list shows them, and a dragged row shows its picture and name.
TEST_F(DecoderWidgetsTest, DecoderListKeepsItsColumnsSortsByItsHeaderAndExports)
{
    TempFolder folder("decoderlist");
    // Column settings go through the application profile. Pointing it at a file in the temporary
    // folder lets the test start without saved columns and keeps its changes out of other
    // profiles.
    AppProfile().SetPath(folder.File("Ravelo.ini"));
    StandardDecoders();
    auto track = MakeTrack({1, 2, 3});
    {
        // This list is gone before the next one is initialized, so the swapped columns 11 and 12
        // can reach the second list through the profile alone.
        CDMDecoderListCtrl list;
        list.Initialize(&m_comm, 4, false);
        EXPECT_TRUE(list.IsColumnShown(11));
        EXPECT_FALSE(list.IsColumnShown(12)) << "hidden until chosen";
        list.HideColumn(11);
        list.ShowColumn(12);
    }
    CDMDecoderListCtrl list;
    list.Initialize(&m_comm, 4, false);
    list.SetTrack(track.get());
    EXPECT_FALSE(list.IsColumnShown(11));
    EXPECT_TRUE(list.IsColumnShown(12));
    // Mode 5 saves under another list name, so hiding column 11 in mode 4 must not show here.
    CDMDecoderListCtrl other;
    other.Initialize(&m_comm, 5, false);
    EXPECT_TRUE(other.IsColumnShown(11)) << "another mode keeps its own columns";

    list.resize(900, 160);
    list.show();
    // The header has its final section positions once the window is up, and the click point below
    // is computed from them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // The selection is set while decoder 1 stands in row 0. After the two header clicks it has to
    // be found in row 2, so the next line makes sure of the starting place.
    list.SetSelectedRows({0});
    ASSERT_EQ(list.GetRowKey(0), 1);
    // The name column's header, clicked twice: ascending, then descending.
    const int name = list.FindColumnIndex(2);
    ASSERT_GE(name, 0);
    QHeaderView* header = list.GetHeaderCtrl();
    // The point lies 10 pixels inside the section, away from its border, where a header can take a
    // press as the start of a resize. It is in viewport coordinates, which is why the clicks go to
    // the viewport and not to the header itself.
    const QPoint at(header->sectionViewportPosition(name) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(list.GetSortColumn(nullptr), 2);
    EXPECT_EQ(Rows(list), (std::vector<int64_t>{1, 2, 3})) << "connected first: Finish, Sector; then Pit";
    // The same point again: a click on the column that is already sorted turns the direction
    // instead of choosing a new column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(list.IsSortAscending());
    EXPECT_EQ(Rows(list), (std::vector<int64_t>{3, 2, 1})) << "descending: the lost decoder first";
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{2}) << "the selection follows decoder 1";

    ASSERT_TRUE(list.WriteCsv(folder.File("decoders.csv")));
    // The positions of the names in the text give the exported row order, which has to be the
    // descending one just clicked: Pit, Sector, Finish.
    const std::string csv = ReadWholeFile(folder.File("decoders.csv"));
    EXPECT_LT(csv.find("\"Pit\""), csv.find("\"Sector\"")) << csv;
    EXPECT_LT(csv.find("\"Sector\""), csv.find("\"Finish\"")) << csv;

    // The drag image: the row's type picture, then its name.
    const QImage drag = list.MakeDragPixmap(2).toImage();
    ASSERT_FALSE(drag.isNull());
    EXPECT_EQ(drag.width(), CZTLListCtrl::kDragImageWidth);
    ASSERT_EQ(list.GetColumnParam(0), 1u) << "the picture column stays first";
    ASSERT_GE(list.GetItemImage(2, 0), 0);
    // Row 2 is decoder 1 after the descending sort. Its picture is fetched from the image list by
    // the same index the row uses, so the drag image is compared with what the list itself draws.
    const QImage picture = list.GetImageList(LVSIL_SMALL)->GetImage(list.GetItemImage(2, 0));
    ASSERT_FALSE(picture.isNull()) << list.GetItemImage(2, 0);
    // The sample points agree when the picture sits at the left edge and is centred in height. A
    // picture 16 pixels high starts at (h - 16) / 2, so its row 8 falls on h / 2.
    EXPECT_EQ(drag.pixel(8, drag.height() / 2), picture.pixel(8, 8));
    // The list has three rows, so row 7 does not exist, and the result is a null pixmap instead of
    // a picture of something else.
    EXPECT_TRUE(list.MakeDragPixmap(7).isNull());
    SaveScreenshot(list, "decoder_list_sorted_by_name");
    AppProfile().SetPath("");
}

// A decoder list whose label edits are written down as they end.
class EditedDecoderList : public CDMDecoderListCtrl {
public:
    // One entry for each ended edit, in order: "0=Line A" for row 0 ended with that text, "1
    // cancelled" for row 1 ended without one.
    std::vector<std::string> edits;

protected:
    // A null text means the edit was cancelled; an empty string would be a real, empty text and is
    // recorded as "0=". The base class still handles the end and its result is passed on, so the
    // list behaves as it does without the recording.
    bool NotifyEndLabelEdit(int item, const QString* text) override
    {
        edits.push_back(std::to_string(item) + (text != nullptr ? "=" + text->toStdString() : " cancelled"));
        return CDMDecoderListCtrl::NotifyEndLabelEdit(item, text);
    }
};

// In a dialog with a default button, Enter ends the list's label edit with its text and Escape
// cancels it: neither reaches the dialog, which stays open; the focus leaving ends it too.
TEST_F(DecoderWidgetsTest, EnterAndEscapeEndTheDecoderListsLabelEditInsideADialog)
{
    StandardDecoders();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // The list and the button have no parent at first. Adding them to the layout makes them
    // children of the dialog, which deletes them when it goes out of scope.
    auto* list = new EditedDecoderList;
    list->Initialize(&m_comm, 4, false);
    layout->addWidget(list);
    auto* ok = new QPushButton("OK");
    // This makes the test tell: an Enter that got past the editor to the dialog would press the
    // default button, and its click accepts and closes the dialog.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok);
    dialog.resize(700, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The cases below edit rows 0 and 1, so both must exist.
    ASSERT_GE(list->GetItemCount(), 2);
    // The item count is one past the last row, the nearest invalid index. No editor is opened for
    // it.
    EXPECT_EQ(list->EditLabel(list->GetItemCount()), nullptr) << "no row there";

    // Each case names a way to end the edit, the row it is done on and the one entry it must
    // leave. The name also picks the case that takes the screenshot.
    const struct {
        const char* how;
        int row;
        std::function<void(QLineEdit*)> end;
        const char* edit;
    } cases[] = {
        {"Enter", 0, [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }, "0=Line A"},
        {"keypad Enter", 1, [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Enter); }, "1=Line A"},
        {"Escape", 1, [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Escape); }, "1 cancelled"},
        {"the focus leaving", 0, [&](QLineEdit*) { ok->setFocus(); }, "0=Line A"},
    };
    for (const auto& c : cases) {
        list->edits.clear();
        QLineEdit* edit = list->EditLabel(c.row);
        ASSERT_NE(edit, nullptr) << c.how;
        ASSERT_EQ(list->GetEditControl(), edit);
        edit->setFocus();
        // Focus arrives through the event loop, so it has to be waited for. Without it the last
        // case would have no focus to lose.
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); })) << c.how;
        // Removes the text the editor opened with, so that the recorded text is just what is typed
        // here.
        edit->clear();
        QTest::keyClicks(edit, "Line A");
        if (std::string(c.how) == "Enter")
            SaveScreenshot(dialog, "decoder_list_label_edit");
        c.end(edit);
        // Exactly one entry is expected. An editor that closes on Enter or Escape also loses the
        // focus, and that must not report a second end.
        EXPECT_EQ(list->edits, std::vector<std::string>{c.edit}) << c.how;
        EXPECT_EQ(list->GetEditControl(), nullptr) << c.how;
        // Visibility and result complement each other. An Enter that leaked would accept the
        // dialog and set its result to 1; an Escape that leaked would reject it, which leaves the
        // result at 0 and shows just in the dialog being hidden.
        EXPECT_TRUE(dialog.isVisible()) << c.how << " closed the dialog";
        EXPECT_EQ(dialog.result(), 0) << c.how;
    }
}

TEST_F(DecoderWidgetsTest, DecoderListMenusAndCommandsSendTheirMessages)
{
    StandardDecoders();
    CDMDecoderListCtrl list;
    list.Initialize(&m_comm, 4, false);
    list.SetSelectedRows({0});
    ASSERT_EQ(list.GetRowKey(0), 1);
    EXPECT_EQ(MenuOf([&](CZTLMenu& m) { list.BuildContextMenu(m); }),
              (std::vector<std::string>{"32007 Change settings of decoder", "32003 Show details of decoder",
                                        "32006 Show passings of decoder", "-", "32009 Reset decoder",
                                        "32008 Clear passings", "32005 Switch firmware of decoder", "-",
                                        "32010 Power off decoder", "32011 Power off all devices", "-",
                                        "31002 Disconnect decoder", "-", "32012 Save to file"}));
    // Expected requests are written as the message type, a space and the payload. Most device
    // commands carry the decoder id, but disconnect carries the port: 35 is sent with 11, the port
    // of decoder 1.
    struct Command {
        unsigned id;
        std::vector<std::string> sent;
    } commands[] = {
        {32009, {"69 " + U32(1)}},
        {32008, {"72 " + U32(1)}},
        {32010, {"68 " + U32(1)}},
        {32005, {"87 " + U32(1) + U32(1)}},
        // Every decoder the list holds, not only the selected one.
        {32011, {"68 " + U32(1), "68 " + U32(2), "68 " + U32(3)}},
        {31002, {"35 " + U32(11)}},
    };
    for (const Command& c : commands) {
        // Without this the requests of the previous command would still be counted for the next
        // one.
        Clear();
        list.OnCommand(c.id);
        EXPECT_EQ(Requests(), c.sent) << c.id;
    }
    // A declined question sends nothing.
    m_answer = IDNO;
    Clear();
    list.OnCommand(32009);
    EXPECT_TRUE(Requests().empty());
    m_answer = IDYES;
    // Dialogs go through the opener; 32003 shows the information list of the decoder.
    list.OnCommand(32007);
    list.OnCommand(32006);
    EXPECT_EQ(m_opener.opened, (std::vector<std::string>{"settings 1", "passings all"}));
    list.OnCommand(32003);
    ASSERT_NE(list.GetDetailsList(), nullptr);
    EXPECT_EQ(list.GetDetailsList()->GetCellText(1, 1), "Finish");
    // Headings in bold: the font comes with the cell's colours.
    for (int row : {0, 1}) {
        // A fresh structure for each row, so that the bold font set for heading row 0 cannot be
        // mistaken for one set for row 1.
        NMLVCUSTOMDRAW draw;
        draw.dwItemSpec = row;
        // The flag and the font have to agree: row 0 returns CDRF_NEWFONT with a bold font, row 1
        // neither of them.
        const int result = list.GetDetailsList()->OnCustomDrawSubItem(&draw);
        EXPECT_EQ((result & CDRF_NEWFONT) != 0, row == 0) << row;
        EXPECT_EQ(draw.font != nullptr && draw.font->bold(), row == 0) << row;
    }
    SaveScreenshot(*list.GetDetailsList(), "decoder_details");
    // Reconnect of the lost decoder whose port is inactive: 34 with the port active.
    list.SetSelectedRows({2});
    EXPECT_EQ(MenuOf([&](CZTLMenu& m) { list.BuildContextMenu(m); }).front(), "31001 Reconnect decoder");
    Clear();
    list.OnCommand(31001);
    ASSERT_EQ(Types(), (std::vector<uint16_t>{34}));
    // The payload begins with the port id, not the decoder id: its first 8 characters stand for
    // 13, while the decoder is 3.
    EXPECT_EQ(Payloads()[0].substr(0, 8), U32(13));
    // The drag carries the decoder id as text.
    std::unique_ptr<QMimeData> data(list.MakeDragData(2));
    EXPECT_EQ(data->text().toStdString(), "3");
    // Nothing selected: no menu.
    list.SetSelectedRows({});
    EXPECT_TRUE(MenuOf([&](CZTLMenu& m) { list.BuildContextMenu(m); }).empty());
}

TEST_F(DecoderWidgetsTest, DecoderListBoxesKeepTheirModeAndTypes)
{
    StandardDecoders();
    CDMDecoderListBox reconnect;
    ASSERT_TRUE(reconnect.Initialize(&m_comm, std::vector<uint8_t>{0}, 3, ""));
    // An empty set of types is refused, whereas the box above takes a set with the single type 0.
    EXPECT_FALSE(CDMDecoderListBox().Initialize(&m_comm, std::vector<uint8_t>{}, 3, ""));
    // Of the four standard decoders, 1 and 2 are connected and 4 has no port. Decoder 3 is the one
    // that is lost and still has a port, which is what mode 3 keeps.
    ASSERT_EQ(reconnect.GetCount(), 1);
    EXPECT_EQ(reconnect.GetItem(0)->GetId(), 3);
    EXPECT_EQ(reconnect.GetItem(0)->GetHeight(), 60);
    reconnect.SetCurSel(0);
    EXPECT_EQ(MenuOf([&](CZTLMenu& m) { reconnect.BuildContextMenu(m); }),
              (std::vector<std::string>{"30002 Reconnect Pit"}));
    reconnect.resize(420, 130);
    reconnect.show();
    SaveScreenshot(reconnect, "decoder_listbox_reconnect");
    // Reconnected: it leaves the box.
    Send(DM_DECODER_MODIFY, DecoderPayload(MakeDecoder({.id = 3, .port = 13, .timeline = 3, .name = "Pit"})));
    EXPECT_EQ(reconnect.GetCount(), 0);

    // Mode 2 with a reference timeline: decoders on it first; delete loop sends 78 at once.
    auto track = MakeTrack({1, 2});
    // Decoder 5 is added before 6 but stands on timeline 2. Neither the order of arrival nor the
    // id could put 6 first, so the check below really tests the reference timeline.
    Send(DM_DECODER_ADD,
         DecoderPayload(MakeDecoder(
             {.id = 5, .connected = false, .port = kDMNone, .timeline = 2, .name = "Second", .ip = 0x0100000A})));
    Send(DM_DECODER_ADD,
         DecoderPayload(MakeDecoder(
             {.id = 6, .connected = false, .port = kDMNone, .timeline = 1, .name = "First", .ip = 0x0900000A})));
    CDMDecoderListBox pick;
    ASSERT_TRUE(pick.Initialize(&m_comm, uint8_t{0}, 2, track->GetTimeline(1), ""));
    std::vector<int> ids;
    for (int i = 0; i < pick.GetCount(); ++i)
        ids.push_back(pick.GetItem(i)->GetId());
    // The three are 4, 5 and 6, all without a port and not connected. The assertion also guards
    // the reads of ids[0] and ids[1] that follow.
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], 6) << "the decoder on the reference timeline first";
    pick.SetCurSel(1);
    Clear();
    pick.OnCommand(30003);
    // The test takes the id from the row it selected, so it does not depend on how the box orders
    // the decoders that are off the reference timeline.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"78 " + U32(static_cast<uint32_t>(ids[1]))}));
    EXPECT_TRUE(m_boxes.empty()) << "delete loop asks nothing";
    pick.resize(420, 200);
    pick.show();
    SaveScreenshot(pick, "decoder_listbox_pick");

    CDMDecoderTypeListBox types;
    types.Fill(false);
    EXPECT_EQ(types.GetCount(), 3);
    // Selects the second row before the refill adds a row. Afterwards the second row is still the
    // selected one, and its id is 6.
    types.SetCurSel(1);
    types.Fill(true);
    EXPECT_EQ(types.GetCount(), 4);
    EXPECT_EQ(types.GetSelectedItemId(), 6) << "the selected place survives";
    EXPECT_EQ(types.GetItem(1)->GetHeight(), 100);
    types.resize(460, 300);
    types.show();
    SaveScreenshot(types, "decoder_type_listbox");
}

TEST_F(DecoderWidgetsTest, TimelineListBoxOrdersDecodersAndTimelines)
{
    StandardDecoders();
    auto track = MakeTrack({1, 2, 3, 4});
    // A decoder on a timeline the track lacks, one with timeline 0 and one without port.
    Send(DM_DECODER_ADD, DecoderPayload(MakeDecoder({.id = 7, .port = 12, .timeline = 99, .name = "Foreign"})));
    Send(DM_DECODER_ADD, DecoderPayload(MakeDecoder({.id = 8, .port = 12, .timeline = 0, .name = "Nowhere"})));
    CDMTimelineListBox box;
    box.Initialize(&m_comm, nullptr);
    box.SetTrack(track.get(), nullptr);
    // Gives the rows as a letter and an id: "d" with the decoder id for a decoder row, "t" with
    // the timeline id for a timeline row. The letter is needed because both kinds count from 1.
    auto order = [&] {
        std::vector<std::string> rows;
        for (int i = 0; i < box.GetCount(); ++i) {
            auto* decoder = dynamic_cast<CDMDecoderTimelineItem*>(box.GetItem(i));
            rows.push_back((decoder != nullptr ? "d" : "t") + std::to_string(box.GetItem(i)->GetId()));
        }
        return rows;
    };
    // Decoder 7 comes first because the track has no timeline 99. Then come 1, 2 and 3 in the
    // order of their timelines, then timeline 4, which has no decoder. Decoder 8 with timeline 0
    // and decoder 4 without a port get no row.
    EXPECT_EQ(order(), (std::vector<std::string>{"d7", "d1", "d2", "d3", "t4"}));
    // The trigger names a timeline, not a decoder, so it must end up on the row of decoder 1 and
    // leave decoder 2 alone. The string is built with an explicit length because the serialized
    // bytes may contain zeros.
    Send(DM_LOOP_TRIGGER, [] {
        CDMLoopTrigger trigger;
        trigger.m_triggerId = 1234567;
        trigger.m_strength = 20;
        trigger.m_temperature = 21.5;
        trigger.m_timelineId = 1;
        CTTBuffer b(64);
        trigger.Serialize(b, false);
        return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
    }());
    ASSERT_NE(box.FindItem(1)->GetLoopTrigger(), nullptr);
    EXPECT_EQ(box.FindItem(2)->GetLoopTrigger(), nullptr);
    // Takes a timeline id, while FindItem takes a decoder id. Both are 2 here because decoder 2
    // stands on timeline 2.
    box.MarkTimelineConfirmed(2);
    EXPECT_TRUE(box.FindItem(2)->IsConfirmed());
    // Menus by row kind.
    box.SetCurSel(4);
    EXPECT_EQ(MenuOf([&](CZTLMenu& m) { box.BuildContextMenu(m); }), (std::vector<std::string>{"31000 New decoder"}));
    box.OnCommand(31000);
    // The row has no decoder, which shows as -1, and its timeline 4 is handed on.
    EXPECT_EQ(m_opener.opened.back(), "wizard -1 4");
    box.SetCurSel(3);
    EXPECT_EQ(MenuOf([&](CZTLMenu& m) { box.BuildContextMenu(m); }),
              (std::vector<std::string>{"31001 Reconnect Pit", "31002 Disconnect Pit"}));
    Clear();
    box.OnCommand(31002);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"35 " + U32(13)}));
    box.SetCurSel(1);
    Clear();
    box.OnCommand(32011);
    // Four messages for decoders 7, 1, 2 and 3; the timeline row sends nothing.
    EXPECT_EQ(Types(), (std::vector<uint16_t>{68, 68, 68, 68})) << "every decoder of the box";
    box.SetCurSel(-1);
    // One width on either side of the limits at which a row gains its right column and its trigger
    // line, with room for five rows of 70 pixels.
    for (int width : {300, 460}) {
        box.resize(width, 5 * 70);
        box.show();
        SaveScreenshot(box, "timeline_listbox_" + std::to_string(width));
    }
    // A decoder without a port leaves; a filter shows one timeline and its decoder.
    Send(DM_DECODER_MODIFY, DecoderPayload(MakeDecoder({.id = 2, .port = kDMNone, .timeline = 2, .name = "Sector"})));
    // Timeline 2 stays when its decoder leaves, but as a timeline row, so it moves behind decoder
    // 3 to the other timelines without a decoder.
    EXPECT_EQ(order(), (std::vector<std::string>{"d7", "d1", "d3", "t2", "t4"}));
    // With a filter the decoder on the unknown timeline and the empty timelines go as well.
    box.SetTrack(track.get(), track->GetTimeline(3));
    EXPECT_EQ(order(), (std::vector<std::string>{"d3"}));
}

// The box's display, passings and settings dialogs, opened by the box's own commands on the real
// dialogs: the track goes with the data under each (a lost link frees it), and neither the dialog
// nor the box reads it afterwards; the settings still send the decoder's copy, timelines as they were.
TEST_F(DecoderWidgetsTest, TimelineBoxDialogsOutliveTheirTrack)
{
    StandardDecoders();
    // From here on the commands open the real dialogs instead of being noted by the fixture's
    // opener.
    InstallDecoderDialogs();
    // The answer runs while the dialog is open and after the track is gone; the last member lists
    // the message types it may cause. Just the settings dialog sends one.
    const struct {
        unsigned command;
        std::function<void(QDialog*)> answer;
        std::vector<uint16_t> sent;
    } cases[] = {
        {32004, [](QDialog* d) { d->done(IDOK); }, {}},
        {32006,
         [](QDialog* d) {
             auto* dialog = dynamic_cast<CDecoderPassingDialog*>(d);
             ASSERT_NE(dialog, nullptr);
             EXPECT_NE(dialog->GetPage()->GetSubtitle().find("??"), std::string::npos);
             dialog->done(IDOK);
         },
         {}},
        {32007,
         [](QDialog* d) {
             auto* dialog = dynamic_cast<CDecoderSettingsDialog*>(d);
             ASSERT_NE(dialog, nullptr);
             dialog->OnOK();
         },
         {66}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case frees its track, so the next one needs a new track and a new box.
        auto track = MakeTrack({1, 2, 3});
        CDMTimelineListBox box;
        box.Initialize(&m_comm, nullptr);
        box.SetTrack(track.get(), nullptr);
        box.SetCurSel(0);
        ASSERT_NE(box.GetSelectedDecoderId(), -1);
        bool opened = false;
        // Has to be set before OnCommand, which comes back once the dialog is closed. The flag
        // shows that a dialog did open; otherwise the cases that send nothing would pass without
        // one.
        WhenOpen<QDialog>([&](QDialog* d) {
            opened = true;
            // Freed before the answer, so that everything the answer calls on the dialog already
            // runs without a track.
            track.reset();
            Clear();
            c.answer(d);
            // An assertion that fails inside an answer returns from that lambda alone and leaves
            // the dialog open. Closing it here lets OnCommand return, so the test fails instead of
            // hanging.
            if (d->isVisible())
                d->done(IDCANCEL);
        });
        box.OnCommand(c.command);
        EXPECT_TRUE(opened);
        EXPECT_EQ(Types(), c.sent);
        // Building the rows again would read the track if the box still held it. Without one no
        // timeline is selected, hence -1.
        box.Refill();
        EXPECT_EQ(box.GetSelectedTimelineId(), -1);
    }
}

// A decoder row shows its right column (address, connection) from 301 pixels on and the loop
// trigger's line only beyond 450; both are looked for as drawn pixels in their places.
TEST_F(DecoderWidgetsTest, TimelineRowsShowTheRightColumnAndTheTriggerLineByWidth)
{
    StandardDecoders();
    auto track = MakeTrack({1, 2, 3});
    CDMTimelineListBox box;
    box.Initialize(&m_comm, nullptr);
    box.SetTrack(track.get(), nullptr);
    Send(DM_LOOP_TRIGGER, [] {
        CDMLoopTrigger trigger;
        trigger.m_triggerId = 1234567;
        trigger.m_strength = 20;
        trigger.m_temperature = 21.5;
        trigger.m_timelineId = 1;
        CTTBuffer b(64);
        trigger.Serialize(b, false);
        return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
    }());
    CDMDecoderTimelineItem* item = box.FindItem(1);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->GetLoopTrigger(), nullptr);
    // Takes the pixel 2 in from the lower right corner as the background; a single different pixel
    // in the area counts as drawn. The loops include bottom() and right(), since QRect gives the
    // last row and column that belong to it.
    const auto drawnIn = [](const QImage& row, const QRect& area) {
        const QRgb back = row.pixel(row.width() - 2, row.height() - 2);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (row.pixel(x, y) != back)
                    return true;
        return false;
    };
    // Each limit is tested on both sides: 300 and 301 for the right column, 450 and 451 for the
    // trigger line.
    const struct {
        int width;
        bool rightColumn;
        bool triggerLine;
    } cases[] = {{300, false, false}, {301, true, false}, {450, true, false}, {451, true, true}};
    for (const auto& c : cases) {
        QImage row(c.width, 70, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before the row is drawn.
        row.fill(Qt::white);
        {
            // The block ends the painter before the pixels are read. The device context is
            // declared after the painter it draws with, so it goes first.
            QPainter painter(&row);
            CDC dc(&painter);
            item->Draw(&dc, 0, 0, c.width, 70, false, 0, true);
        }
        EXPECT_EQ(drawnIn(row, QRect(180, 5, 90, 13)), c.rightColumn) << c.width;
        // The trigger line's lower half, right of the noise text's column of narrow rows.
        const int from = std::max(c.width - 150, 297);
        EXPECT_EQ(drawnIn(row, QRect(from, 55, c.width - 10 - from, 8)), c.triggerLine) << c.width;
    }
}

// A track without a picture: an empty white view with the markers where the track puts them,
// not the error picture with every marker in its corner.
TEST_F(DecoderWidgetsTest, TrackOverviewOfATrackWithoutAPictureIsAnEmptyViewWithItsMarkers)
{
    StandardDecoders();
    auto track = MakeTrack({1, 2});
    // An empty file name is how a track says that it has no picture.
    track->m_pictureFile.clear();
    track->GetTimeline(2)->m_xPos = 50;
    track->GetTimeline(2)->m_yPos = 50;
    CDMTrackOverview overview(1);
    overview.SetTrack(nullptr, &m_comm, nullptr, false);
    overview.ShowTrack(track.get());
    const QImage& picture = overview.GetPicture();
    ASSERT_EQ(picture.size(), QSize(CDMTrackOverview::kEmptyWidth, CDMTrackOverview::kEmptyHeight));
    int coloured = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            coloured += picture.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_EQ(coloured, 0) << "no error text";
    // Positions are percentages of the picture and give the marker's upper left corner: 50 puts it
    // at half the width and height, with the fraction dropped.
    EXPECT_EQ(overview.FindItem(2)->GetRect().topLeft(), QPoint(262, 150));
    overview.resize(540, 320);
    overview.show();
    SaveScreenshot(overview, "track_overview_without_picture");
}

TEST_F(DecoderWidgetsTest, TrackOverviewPlacesMarkersTakesDropsAndShowsTheErrorPicture)
{
    StandardDecoders();
    auto track = MakeTrack({1, 2, 3});
    track->GetTimeline(2)->m_xPos = 50;
    track->GetTimeline(2)->m_yPos = 50;
    std::vector<std::string> posted;
    {
        CDMTrackOverview overview(1);
        // The callback writes to a vector declared outside the block, so it stays valid for as
        // long as the overview lives, and the messages can be read after the overview is gone.
        overview.PostToParent = [&](unsigned m, int64_t a, int64_t) {
            posted.push_back(std::to_string(m) + " " + std::to_string(a));
        };
        overview.SetTrack(nullptr, &m_comm, nullptr, false);
        overview.ShowTrack(track.get());
        // A 401 x 201 picture from message 310 comes back 401 x 200 through HIMETRIC (400 would come
        // back as 399).
        QImage picture(401, 201, QImage::Format_RGB32);
        picture.fill(QColor(120, 170, 110));
        // The temporary painter ends with this statement, so the picture is complete when it is
        // saved below.
        QPainter(&picture).fillRect(40, 90, 320, 20, QColor(80, 80, 80));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // The message carries the length in 4 bytes and then the PNG data. Both strings are built
        // with explicit lengths because the data contains zero bytes.
        const uint32_t length = static_cast<uint32_t>(png.size());
        Send(DM_TRACK_DATA, std::string(reinterpret_cast<const char*>(&length), 4) +
                                std::string(png.constData(), static_cast<size_t>(png.size())));
        // The sizes fit 96 dots per inch, rounded on the way to HIMETRIC and cut on the way back:
        // 201 gives 5318 and then 200.99, so 200; 401 gives 10610 and then 401.01, so 401.
        ASSERT_EQ(overview.GetPicture().size(), QSize(401, 200));
        EXPECT_EQ(overview.GetModeFlags(), CDMTrackItem::kStyleCompact | CDMTrackItem::kStyleSecond);
        // Half of 401 is 200.5, cut to 200, and half of 200 is 100.
        EXPECT_EQ(overview.FindItem(2)->GetRect(), QRect(200, 100, 16, 16));
        EXPECT_EQ(overview.FindItem(1)->GetDecoderIds(), (std::vector<uint32_t>{1}));
        double x = 0, y = 0;
        ASSERT_TRUE(overview.GetItemPosition(2, x, y));
        // The way back from pixels loses a little: 200 of 401 is 49.88 percent, not 50, so the
        // check needs a tolerance.
        EXPECT_NEAR(x, 50, 0.2);
        EXPECT_NEAR(y, 50, 0.3);
        overview.resize(420, 230);
        overview.show();
        SaveScreenshot(overview, "track_overview_compact");
    }
    EXPECT_EQ(posted.front(), "5 0");

    // The normal style, drawn by the markers themselves.
    CDMTrackOverview overview(0);
    overview.SetTrack(nullptr, &m_comm, nullptr, true);
    overview.ShowTrack(track.get());
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(QColor(235, 235, 220));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    ASSERT_TRUE(overview.LoadPicture(std::vector<char>(png.begin(), png.end()), false));
    QImage normal(420, 260, QImage::Format_RGB32);
    normal.fill(Qt::white);
    {
        QPainter painter(&normal);
        CUTF8DC dc(&painter);
        dc.GetPainter()->drawImage(0, 0, overview.GetPicture());
        for (const auto& item : overview.GetItems()) {
            // The markers keep their upper left corner and grow to 50 by 60 for the normal style.
            // The new rectangle stays on the marker, so the drop point further down is taken from
            // it.
            item->SetRect(item->GetRect().left(), item->GetRect().top(), item->GetRect().left() + 50,
                          item->GetRect().top() + 60);
            item->Draw(&dc, 0);
        }
    }
    normal.save(QString::fromStdString(ScreenshotFolder() + "/track_overview_normal.png"));

    // Drop of decoder 4 (no port, not connected) on the marker of timeline 3: connect, then 66.
    const QPoint onThree = overview.FindItem(3)->GetRect().center();
    Clear();
    EXPECT_TRUE(overview.DropText("4", onThree));
    // The order matters here: the decoder has no connection yet, so 33 goes out before the 66.
    EXPECT_EQ(Types(), (std::vector<uint16_t>{33, 66}));
    Clear();
    EXPECT_FALSE(overview.DropText("not a number", onThree)) << "decoder 0 is not held";
    EXPECT_FALSE(overview.DropText("1", QPoint(399, 199))) << "no marker there";
    EXPECT_TRUE(Types().empty());
    // A broken picture from the file server shows the error picture; from 310 it changes nothing.
    const QSize before = overview.GetPicture().size();
    // The second argument decides what a failure does to the view: with false the old picture
    // stays, with true the error picture replaces it.
    EXPECT_FALSE(overview.LoadPicture({'n', 'o', 'p', 'e'}, false));
    EXPECT_EQ(overview.GetPicture().size(), before);
    // The data begins like a PNG and then stops, so the file looks right at its start but cannot
    // be decoded.
    overview.OnFile(1, {'\x89', 'P', 'N', 'G'}, true, "");
    EXPECT_EQ(overview.GetPicture().size(), QSize(525, 300));
    // A header that claims a picture beyond the bound is refused before decoding.
    QImage huge(8, 8, QImage::Format_RGB32);
    huge.fill(Qt::red);
    QByteArray bmp;
    QBuffer bmpBuffer(&bmp);
    bmpBuffer.open(QIODevice::WriteOnly);
    huge.save(&bmpBuffer, "BMP");
    const int32_t side = 30000;
    // In a BMP file the width stands at byte 18 and the height at byte 22, 4 bytes each. The file
    // itself stays tiny, but 30000 by 30000 pixels at 4 bytes each would ask for 3.6 GB if the
    // header were believed.
    std::memcpy(bmp.data() + 18, &side, 4);
    std::memcpy(bmp.data() + 22, &side, 4);
    EXPECT_FALSE(overview.LoadPicture(std::vector<char>(bmp.begin(), bmp.end()), true));
    EXPECT_EQ(overview.GetPicture().size(), QSize(525, 300));
    overview.resize(540, 320);
    overview.show();
    SaveScreenshot(overview, "track_overview_error");
}

TEST_F(DecoderWidgetsTest, PicturesLoadOnceAndAnUnknownIndexOnlyLogs)
{
    CQRVImages images;
    std::vector<std::string> printed;
    SetDebugPrintCapture([&](const std::string& text) { printed.push_back(text); });
    QImage target(120, 60, QImage::Format_ARGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    CUTF8DC dc(&painter);
    // Index 42 is just past the last one that can be drawn, 41. The index is checked before the
    // pictures are loaded, so a bad one costs a log line and no load.
    images.Draw(&dc, 0, 0, 42, 0, 1.0);
    EXPECT_FALSE(images.IsLoaded());
    EXPECT_EQ(printed, (std::vector<std::string>{"Error: request to show a non existent image!\r\n"}));
    images.Draw(&dc, 0, 0, 41, 0, 1.0);
    images.Draw(&dc, 50, 0, 1, 4, 0.6);
    // The first valid draw loads the pictures and the second uses them again, although it asks for
    // another index.
    EXPECT_EQ(images.GetLoadCount(), 1);
    // The capture holds a reference to the local vector, so it has to be removed before the test
    // returns.
    SetDebugPrintCapture({});
}

}  // namespace
}  // namespace ravelo::test
