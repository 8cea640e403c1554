// The site settings dialog run modally in a console on the real RaveloServer, answered as an
// operator does: what a fresh site shows, that OK sends exactly the parameters that changed (as a
// second console hears them), what that console and the server's "Settings.data" then hold, and
// the pages' refusals.
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "Libraries/SetupPage/settings/GeneralPage.h"
#include "Libraries/SetupPage/settings/GeneralSettingsDialog.h"
#include "Libraries/SetupPage/settings/IOEventsPage.h"
#include "Libraries/SetupPage/settings/NotificationsDialog.h"
#include "Libraries/SetupPage/settings/RunDefaultsPage.h"
#include "Libraries/SetupPage/settings/TransponderSettingsPage.h"
#include "Libraries/SetupPage/settings/WarningLevelsPage.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMNotificationListCtrl.h"
#include "framework/data/BaseNotification.h"
#include "tests/setuppage/SettingsFixture.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

using G = CGeneralSettingsDialog;

template <typename W>
W* Control(CZTLDialog* page, int id)
{
    W* control = page->GetDlgItem<W>(id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

void Type(CZTLDialog* page, int id, const QString& text)
{
    auto* edit = Control<QLineEdit>(page, id);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Shows the page through its task, as a click on the task bar does.
CSettingsPage* Open(G* dialog, int key)
{
    dialog->GetTasks()->OnCommand(G::kFirstCommand + key);
    EXPECT_EQ(dialog->GetShownKey(), key);
    return dialog->GetPage(key);
}

class SettingsDialogServerTest : public SettingsServerFixture {};

TEST_F(SettingsDialogServerTest, AFreshSiteShowsTheDefaultsAndOkSendsOnlyWhatChanged)
{
    const size_t first = HeardMark();
    G dialog(WriterComm(), nullptr, nullptr);
    EXPECT_EQ(
        RunModal<G>(dialog,
                    [](G* d) {
                        SaveScreenshot(*d, "settings_general");
                        // Never-set timing rules are off; a key without a page leaves the page.
                        d->OnCommand(G::kFirstCommand + 11);
                        EXPECT_EQ(d->GetShownKey(), 0);
                        CSettingsPage* timing = Open(d, 1);
                        EXPECT_FALSE(Control<QCheckBox>(timing, CTimingGeneralPage::kDnfOnStopId)->isChecked());
                        EXPECT_EQ(Control<QComboBox>(timing, CTimingGeneralPage::kBestSkipId)->currentIndex(), 0);
                        EXPECT_TRUE(Control<QWidget>(timing, CTimingGeneralPage::kRemoteConsoleId)->isEnabled());
                        Control<QCheckBox>(timing, CTimingGeneralPage::kDnfOnStopId)->setChecked(true);
                        Control<QComboBox>(timing, CTimingGeneralPage::kDnfBottomId)->setCurrentIndex(1);
                        SaveScreenshot(*d, "settings_timing");
                        // The grid's defaults: ascending, pole left, two per row, numeric.
                        CSettingsPage* grid = Open(d, 3);
                        EXPECT_TRUE(Control<CZTLButton>(grid, CStartingGridPage::kAscendId)->IsLatched());
                        EXPECT_FALSE(Control<CZTLButton>(grid, CStartingGridPage::kDescendId)->IsLatched());
                        EXPECT_TRUE(Control<CZTLButton>(grid, CStartingGridPage::kLeftId)->IsLatched());
                        EXPECT_EQ(Control<QComboBox>(grid, CStartingGridPage::kOddRowsId)->currentIndex(), 1);
                        EXPECT_EQ(Control<QComboBox>(grid, CStartingGridPage::kEvenRowsId)->currentIndex(), 1);
                        EXPECT_EQ(Control<QComboBox>(grid, CStartingGridPage::kPositionsId)->currentIndex(), 0);
                        SaveScreenshot(*d, "settings_starting_grid");
                        // Oval features on with nothing ticked tick the first method and the result scheme.
                        CSettingsPage* oval = Open(d, 4);
                        EXPECT_FALSE(Control<QWidget>(oval, COvalDefaultsPage::kBackToLapId)->isEnabled());
                        Control<QCheckBox>(oval, COvalDefaultsPage::kEnableOvalId)->setChecked(true);
                        EXPECT_TRUE(Control<QRadioButton>(oval, COvalDefaultsPage::kBackToLapId)->isChecked());
                        EXPECT_TRUE(Control<QRadioButton>(oval, COvalDefaultsPage::kTrackOrderId)->isChecked());
                        EXPECT_FALSE(Control<QWidget>(oval, COvalDefaultsPage::kTimeId)->isEnabled());
                        SaveScreenshot(*d, "settings_oval");
                        // A never-set level shows its reset value.
                        CSettingsPage* levels = Open(d, 10);
                        std::string shown;
                        for (int i = 0; i < 6; ++i)
                            shown +=
                                Control<QLineEdit>(levels, CWarningLevelsPage::kFirstEditId + i)->text().toStdString() +
                                " ";
                        EXPECT_EQ(shown, "12 8 4 90 60 30 ");
                        SaveScreenshot(*d, "settings_warning_levels");
                        CSettingsPage* transponders = Open(d, 5);
                        for (const int id : {TransponderSettingsPage::kAutomaticId, TransponderSettingsPage::kManualId,
                                             TransponderSettingsPage::kDriverIdId})
                            EXPECT_FALSE(Control<QRadioButton>(transponders, id)->isChecked()) << id;
                        SaveScreenshot(*d, "settings_transponders");
                        CSettingsPage* camera = Open(d, 9);
                        Type(camera, CameraIntegrationPage::kLynxHostId, "lynx.local");
                        Type(camera, CameraIntegrationPage::kLynxPortId, "7a0x0");
                        SaveScreenshot(*d, "settings_camera");
                        SaveScreenshot(*Open(d, 6), "settings_display_page");
                        SaveScreenshot(*d, "settings_display");
                        SaveScreenshot(*Open(d, 2), "settings_run_defaults_page");
                        SaveScreenshot(*d, "settings_run_defaults");
                        Open(d, 8);
                        SaveScreenshot(*d, "settings_io_events");
                        Open(d, 7);
                        SaveScreenshot(*d, "settings_n6");
                        QTest::mouseClick(d->GetDlgItem<QWidget>(IDOK), Qt::LeftButton);
                    }),
        IDOK);
    // Every parameter the pages store differed from the fresh site's (never set), but the
    // temperature unit (already Celsius), the transponder usage (none chosen), the warning
    // levels, which a fresh site starts with, and the camera address, whose example is not stored.
    const std::vector<std::string> expected = {"AlphaNumeric",
                                               "Ascending",
                                               "Enable Oval",
                                               "Enable Sandbagging",
                                               "EvenRows",
                                               "FinishLynxHostKey",
                                               "FinishLynxTCPPort",
                                               "Lineup Method",
                                               "Lineup Scheme",
                                               "OddRows",
                                               "PoleLeft",
                                               "Sandbagging Time",
                                               "best_skip_second_time",
                                               "dnf_move_to_bottom",
                                               "enable_remote_timing_console",
                                               "sections_times_under_red_flag",
                                               "set_best_in_pit",
                                               "set_dnf_on_stop",
                                               "update_position_on_intermediates"};
    EXPECT_TRUE(HeardAll(first, expected));
    std::vector<std::string> heard = HeardSince(first);
    heard.erase(std::remove(heard.begin(), heard.end(), "ClassifiedText"), heard.end());
    EXPECT_EQ(heard, expected);
    // OK again without a change sends nothing; switching oval racing off sends only its four.
    const size_t second = HeardMark();
    G again(WriterComm(), nullptr, nullptr);
    EXPECT_EQ(RunModal<G>(again,
                          [](G* d) {
                              CSettingsPage* oval = Open(d, 4);
                              EXPECT_TRUE(Control<QCheckBox>(oval, COvalDefaultsPage::kEnableOvalId)->isChecked());
                              EXPECT_TRUE(Control<QRadioButton>(oval, COvalDefaultsPage::kTrackOrderId)->isChecked());
                              Control<QCheckBox>(oval, COvalDefaultsPage::kEnableSandbaggingId)->setChecked(true);
                              EXPECT_TRUE(Control<QWidget>(oval, COvalDefaultsPage::kTimeId)->isEnabled());
                              Control<QCheckBox>(oval, COvalDefaultsPage::kEnableOvalId)->setChecked(false);
                              QTest::mouseClick(d->GetDlgItem<QWidget>(IDOK), Qt::LeftButton);
                          }),
              IDOK);
    const std::vector<std::string> off = {"Enable Oval", "Lineup Method", "Lineup Scheme"};
    EXPECT_TRUE(HeardAll(second, off)) << ::testing::PrintToString(TheJournal().Entries());
    // "Enable Sandbagging" was 0 and stays 0, the time is kept: neither is sent.
    EXPECT_EQ(HeardSince(second), off);
    // What a console of another computer then reads; the port box takes digits only, the
    // sandbagging time stays.
    EXPECT_EQ(ReadBack({"param set_dnf_on_stop", "param dnf_move_to_bottom", "param set_best_in_pit", "param Ascending",
                        "param PoleLeft", "param OddRows", "param EvenRows", "param AlphaNumeric", "param Enable Oval",
                        "param Lineup Method", "param Lineup Scheme", "param Enable Sandbagging",
                        "param Sandbagging Time", "param hit_normal", "param strenght_critical",
                        "param FinishLynxHostKey", "param FinishLynxTCPPort", "param AlKamelCameraHostURLKey"}),
              (std::vector<std::string>{
                  "set_dnf_on_stop=1", "dnf_move_to_bottom=1", "set_best_in_pit=0", "Ascending=1", "PoleLeft=1",
                  "OddRows=2", "EvenRows=2", "AlphaNumeric=0", "Enable Oval=0", "Lineup Method=-1", "Lineup Scheme=-1",
                  "Enable Sandbagging=0", "Sandbagging Time=0", "hit_normal=12", "strenght_critical=30",
                  "FinishLynxHostKey=lynx.local", "FinishLynxTCPPort=700", "AlKamelCameraHostURLKey="}));

    // What the server keeps, read by the independent checker of its files.
    StopServer();
    std::string output;
    RunCommand(std::string("python3 ") + CHECKER_PATH + " '" + DataFolder() + "' --dump 2>&1", output);
    for (const char* line :
         {"Settings.data setting set_dnf_on_stop=1", "Settings.data setting Lineup Method=-1",
          "Settings.data setting strenght_critical=30", "Settings.data setting FinishLynxHostKey=lynx.local"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
}

// Values a page refuses, and the other values the same pages store. Warning levels: both groups
// are checked before either is written; a refusal keeps the dialog open on the page.
TEST_F(SettingsDialogServerTest, WarningLevelsAreRefusedWholeAndStoredTypesAndCustomTextsKept)
{
    const struct {
        const char* hits[3];
        const char* strength[3];
        const char* error;
    } refused[] = {
        {{"12", "12", "4"}, {"90", "60", "30"}, "The normal level must be above the low level."},
        {{"12", "8", "8"}, {"90", "60", "30"}, "The low level must be above the critical level."},
        {{"12", "8", "0"}, {"90", "60", "30"}, "A warning level must be at least 1."},
        {{"12", "8", "4"}, {"256", "60", "30"}, "A warning level must be at most 255."},
    };
    const size_t first = HeardMark();
    for (const auto& r : refused) {
        m_shown.clear();
        G dialog(WriterComm(), nullptr, nullptr);
        EXPECT_EQ(RunModal<G>(dialog,
                              [&](G* d) {
                                  CSettingsPage* levels = Open(d, 10);
                                  for (int i = 0; i < 3; ++i) {
                                      Type(levels, CWarningLevelsPage::kFirstEditId + i, r.hits[i]);
                                      Type(levels, CWarningLevelsPage::kFirstEditId + 3 + i, r.strength[i]);
                                  }
                                  Open(d, 0);
                                  QTest::mouseClick(d->GetDlgItem<QWidget>(IDOK), Qt::LeftButton);
                                  // Refused: the levels page is shown again; Cancel leaves.
                                  EXPECT_EQ(d->GetShownKey(), 10);
                                  if (std::string(r.hits[1]) == "12")
                                      SaveScreenshot(*d, "settings_warning_levels_refused");
                                  d->OnCancel();
                              }),
                  IDCANCEL);
        ASSERT_FALSE(m_shown.empty()) << r.error;
        EXPECT_EQ(m_shown.back(), std::string("Warning levels: ") + r.error);
    }
    // A FinishLynx port outside 1 to 65535 is refused on its page; 65535 is stored.
    for (const char* port : {"0", "65536", "84824", "65535"}) {
        SCOPED_TRACE(port);
        m_shown.clear();
        const bool valid = std::string(port) == "65535";
        G dialog(WriterComm(), nullptr, nullptr);
        EXPECT_EQ(RunModal<G>(dialog,
                              [&](G* d) {
                                  Type(Open(d, 9), CameraIntegrationPage::kLynxPortId, port);
                                  Open(d, 0);
                                  QTest::mouseClick(d->GetDlgItem<QWidget>(IDOK), Qt::LeftButton);
                                  if (valid)
                                      return;
                                  EXPECT_EQ(d->GetShownKey(), 9);
                                  d->OnCancel();
                              }),
                  valid ? IDOK : IDCANCEL);
        EXPECT_EQ(m_shown,
                  valid ? std::vector<std::string>{}
                        : std::vector<std::string>{"FinishLynx camera: The TCP port must be between 1 and 65535."});
    }
    EXPECT_EQ(ReadBack({"param FinishLynxTCPPort"}), std::vector<std::string>{"FinishLynxTCPPort=65535"});

    // Pages before the levels page saved, as the dialog saves in key order; no level was written.
    EXPECT_TRUE(Heard(first, "update_position_on_intermediates"));
    for (const std::string& key : HeardSince(first))
        EXPECT_TRUE(key.find("hit_") == std::string::npos && key.find("str") == std::string::npos) << key;

    // A custom qualification text stays as typed; the first field gets a new name.
    G dialog(WriterComm(), nullptr, nullptr);
    const size_t second = HeardMark();
    EXPECT_EQ(RunModal<G>(dialog,
                          [](G* d) {
                              CSettingsPage* general = Open(d, 0);
                              EXPECT_TRUE(Control<QWidget>(general, CGeneralPage::kFirstEditId + 7)->isEnabled());
                              Type(general, CGeneralPage::kFirstEditId, "Nation");
                              CSettingsPage* defaults = Open(d, 2);
                              auto* text = Control<QComboBox>(defaults, CRunDefaultsPage::kClassifiedId);
                              text->setEditText("DNQ (lap)");
                              QTest::mouseClick(d->GetDlgItem<QWidget>(IDOK), Qt::LeftButton);
                          }),
              IDOK);
    (void)second;
    const bool withDefaultRun = WriterComm()->GetDefaultRunProperties() != nullptr;
    ASSERT_TRUE(m_writer->kernel.Host().RunUntil(
        [&] { return !withDefaultRun || WriterComm()->GetParameter("ClassifiedText") == "DNQ (lap)"; }, kProgramWait));
    EXPECT_EQ(
        ReadBack({"field 0", "param ClassifiedText"}),
        (std::vector<std::string>{"0=Nation/0", withDefaultRun ? "ClassifiedText=DNQ (lap)" : "ClassifiedText="}));
    if (withDefaultRun) {
        G reopened(WriterComm(), nullptr, nullptr);
        RunModal<G>(reopened, [](G* d) {
            auto* text = Control<QComboBox>(Open(d, 2), CRunDefaultsPage::kClassifiedId);
            EXPECT_EQ(text->count(), 3);
            EXPECT_EQ(text->currentText(), "DNQ (lap)");
            d->OnCancel();
        });
    }

    // The transponder usage: the result manager starts its clients again on a change.
    const size_t beforeUsage = HeardMark();
    G usage(WriterComm(), nullptr, nullptr);
    EXPECT_EQ(
        RunModal<G>(usage,
                    [](G* d) {
                        CSettingsPage* transponders = Open(d, 5);
                        Control<QRadioButton>(transponders, TransponderSettingsPage::kDriverIdId)->setChecked(true);
                        QTest::mouseClick(d->GetDlgItem<QWidget>(IDOK), Qt::LeftButton);
                    }),
        IDOK);
    // The server has it once the writer hears it back; a console linking earlier may read the old value.
    EXPECT_TRUE(Heard(beforeUsage, "TransponderUsageModeKey"));
    EXPECT_EQ(ReadBack({"param TransponderUsageModeKey"}), std::vector<std::string>{"TransponderUsageModeKey=2"});
}

// The notifications dialog on the server's notifications: a click marks the selected ones seen,
// the menu (texts, pictures, Delete the default) marks only seen ones unseen and deletes; each
// change reaches the server.
TEST_F(SettingsDialogServerTest, NotificationsAreMarkedSeenUnseenAndDeleted)
{
    CData* data = WriterComm()->GetData();
    for (const char* text : {"Loop 1 lost", "Decoder 2 back"}) {
        CModifyNotification* n = data->NewNotification(nullptr);
        n->m_text = text;
        n->m_dateTime = static_cast<uint32_t>(std::time(nullptr));
    }
    data->Commit(0, 0);
    const auto flags = [&](int index) {
        int i = 0;
        for (CBaseNotification* n = data->GetFirstNotification(); n != nullptr; n = data->GetNextNotification(), ++i)
            if (i == index)
                return static_cast<int>(n->m_flags);
        return -1;
    };
    ASSERT_TRUE(m_writer->kernel.Host().RunUntil([&] { return flags(1) == 0; }, kProgramWait));
    std::vector<std::string> menus;
    unsigned choose = 0;
    CDialogLib::PopupMenuHandler() = [&](CZTLMenu& menu) {
        std::string items;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            const CZTLMenuData& item = *menu.GetItem(i);
            items += item.m_pszText.toStdString() + ((item.m_nFlags & MF_GRAYED) ? "(grey)" : "") +
                     (menu.GetMenu()->defaultAction() == item.m_action ? "(default)" : "") +
                     (item.m_action->icon().isNull() ? "" : "(icon)") + " ";
        }
        if (menu.GetMenuItemCount() == 2) {
            menu.GetMenu()->popup(QPoint(0, 0));
            SaveScreenshot(*menu.GetMenu(), "notifications_menu");
            menu.GetMenu()->hide();
        }
        menus.push_back(items);
        return choose;
    };
    using N = CNotificationsDialog;
    N dialog(nullptr, WriterComm());
    const auto wait = [&](int index, int value) {
        return QTest::qWaitFor([&] { return flags(index) == value; }, 5000);
    };
    EXPECT_EQ(
        RunModal<N>(dialog,
                    [&](N* d) {
                        auto* list = d->GetList();
                        ASSERT_TRUE(QTest::qWaitFor([&] { return list->GetItemCount() == 2; }, 5000));
                        SaveScreenshot(*d, "notifications_dialog");
                        // Nothing selected: delete greyed, no mark-unseen.
                        QContextMenuEvent none(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
                        QApplication::sendEvent(list->viewport(), &none);
                        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(0).center());
                        EXPECT_TRUE(wait(0, CBaseNotification::kFlagSeen));
                        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                        list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
                        choose = N::kMarkUnseenCommand;
                        QContextMenuEvent both(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
                        QApplication::sendEvent(list->viewport(), &both);
                        EXPECT_TRUE(wait(0, 0));
                        EXPECT_EQ(flags(1), 0);
                        for (int row = 0; row < 2; ++row)
                            list->SetItemState(row, row == 1 ? LVIS_SELECTED : 0, LVIS_SELECTED);
                        choose = N::kDeleteCommand;
                        QContextMenuEvent one(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
                        QApplication::sendEvent(list->viewport(), &one);
                        EXPECT_TRUE(QTest::qWaitFor([&] { return flags(1) != 0 || list->GetItemCount() == 1; }, 5000));
                        d->OnCancel();
                    }),
        IDCANCEL);
    CDialogLib::PopupMenuHandler() = nullptr;
    ASSERT_GE(menus.size(), 2u);
    EXPECT_EQ(menus[0], "Delete(grey)(default)(icon) ");
    EXPECT_EQ(menus[1], "Delete(default)(icon) Mark as unseen(icon) ");
}

// The N6 page of the settings dialog the command library opens in the console's own main module,
// against the N6 data manager of a server with the KOR connection: the box shows module 19's
// switch, every OK sends it (596), and the server keeps it as "ExportCompetitorsToN6".
TEST_F(SettingsDialogServerTest, TheN6PageSendsItsBoxOnEveryOkAndTheServerKeepsIt)
{
    StartFreshSite(&MakeMainUnderTest, "main ready", [](const std::string& folder) {
        std::filesystem::create_directories(folder + "Config");
        WriteWholeFile(folder + "Config/Server.xml",
                       "<?xml version=\"1.0\"?>\r\n<Kernel><KORConnection>enabled</KORConnection></Kernel>\r\n");
    });
    CN6DataComm* n6 = CDialogLib::Instance()->GetN6Comm();
    ASSERT_TRUE(
        m_writer->kernel.Host().RunUntil([&] { return n6->GetKernelId() != CN6DataComm::kNoKernel; }, kProgramWait));
    const struct {
        bool shown;
        bool ticked;
    } oks[] = {{false, true}, {true, true}, {true, false}};
    for (const auto& ok : oks) {
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [this] { m_writer->kernel.Host().Drain(); });
        pump.start(5);
        WhenOpen<G>([&](G* d) {
            auto* box = Control<QCheckBox>(Open(d, 7), CN6Page::kExportId);
            EXPECT_EQ(box->isChecked(), ok.shown);
            box->setChecked(ok.ticked);
            if (ok.ticked && !ok.shown)
                SaveScreenshot(*d, "settings_n6_export");
            QTest::mouseClick(d->GetDlgItem<QWidget>(IDOK), Qt::LeftButton);
        });
        CDialogLib::Instance()->ShowGeneralSettings();
        const std::string kept = std::string("<ExportCompetitorsToN6>") + (ok.ticked ? "1" : "0") + "<";
        EXPECT_TRUE(m_writer->kernel.Host().RunUntil(
            [&] {
                return n6->GetExportSwitch() == (ok.ticked ? 1u : 0u) &&
                       ReadWholeFile(DataFolder() + "Config/Module0013.xml").find(kept) != std::string::npos;
            },
            kProgramWait))
            << kept;
    }
    // The module's log has its state at start, then one line for every 596 it took.
    StopServer();
    std::string logs;
    RunCommand("cat '" + DataFolder() + "Log/'*", logs);
    std::vector<std::string> states;
    for (size_t at = logs.find("\tn6compexport\t"); at != std::string::npos; at = logs.find("\tn6compexport\t", at + 1))
        states.push_back(logs.substr(at + 14, logs.find('\t', at + 14) - at - 14));
    EXPECT_EQ(states,
              (std::vector<std::string>{"Competitor Export to N6 is disabled", "Competitor Export to N6 is enabled",
                                        "Competitor Export to N6 is enabled", "Competitor Export to N6 is disabled"}));
}

// A console of another computer that links, reads, changes a setting and leaves takes nothing
// from the first, which goes on hearing every change: its own and the other console's.
TEST_F(SettingsDialogServerTest, AConsoleOfAnotherComputerThatLinkedAndLeftLeavesTheFirstHearingChanges)
{
    const size_t first = HeardMark();
    WriterComm()->SetParameter("FinishLynxHostKey", "before");
    // The change leaves when the writer's kernel is served: read it back once the server has
    // told it round, as the other console's link carries no order against this one.
    ASSERT_TRUE(Heard(first, "FinishLynxHostKey"));
    EXPECT_EQ(ReadBack({"param FinishLynxHostKey"}), std::vector<std::string>{"FinishLynxHostKey=before"});
    {
        SReaderConsole reader;
        const std::string name = "console" + std::to_string(SettingsModule::Made().size());
        reader.kernel.Kernel().OpenConnection(Loopback(), m_environment.kernelPort);
        ASSERT_TRUE(reader.kernel.WaitFor(name + " ready"));
        SettingsModule::Made().back()->Comm()->SetParameter("FinishLynxTCPPort", "1234");
        ASSERT_TRUE(reader.kernel.WaitFor(name + " setting FinishLynxTCPPort"));
    }
    // Both heard before the dialog opens: its pages show what the copy holds then, and OK
    // writes what they show.
    ASSERT_TRUE(HeardAll(first, {"FinishLynxHostKey", "FinishLynxTCPPort"}))
        << ::testing::PrintToString(HeardSince(first));
    const size_t second = HeardMark();
    G dialog(WriterComm(), nullptr, nullptr);
    EXPECT_EQ(RunModal<G>(dialog,
                          [](G* d) {
                              Control<QCheckBox>(Open(d, 1), CTimingGeneralPage::kDnfOnStopId)->setChecked(true);
                              QTest::mouseClick(d->GetDlgItem<QWidget>(IDOK), Qt::LeftButton);
                          }),
              IDOK);
    EXPECT_TRUE(Heard(second, "set_dnf_on_stop"));
    // What the other console set stays; the copy may reload meanwhile, as the result manager
    // starts its clients again when a custom field changes.
    EXPECT_EQ(ReadBack({"param FinishLynxHostKey", "param FinishLynxTCPPort"}),
              (std::vector<std::string>{"FinishLynxHostKey=before", "FinishLynxTCPPort=1234"}));
}

}  // namespace
}  // namespace ravelo::test
