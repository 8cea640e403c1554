// RaveloConsole as it is (every page and dialog the program registers) with one more modal loop:
// once the setup page's event wizard is open on a fresh data folder, the dialog or question named
// by RAVELO_TEST_DIALOG opens over it through the command library, inside the wizard's loop. A
// dialog that needs data gets it first from this console: a track, an event on it and a race of
// the event with two competitors, a club transponder, and the setting that lets the what's-new
// message show (whose text this console gives, for that dialog only); for the timing page's
// commands the race is started first. A command that cannot open under the wizard (a restore
// whose pages close, the line-up window of a header built anew) cancels it first. What opened goes
// into the journal (RAVELO_TEST_JOURNAL) as "modal <depth> <title of the top one>"; the program
// test then drops the link or stops the console while the loops are on the stack.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPixmap>
#include <QPrintDialog>
#include <QTimer>
#include <QWidget>

#include "Libraries/DecoderPage/diagnostics/DMCompetitorDialog.h"
#include "Libraries/DecoderPage/diagnostics/DMRunDialog.h"
#include "Libraries/DecoderPage/diagnostics/RangeDialog.h"
#include "Libraries/ResultPage/dialogs/RoundDialog.h"
#include "Libraries/ResultPage/page/ResultPage.h"
#include "Libraries/ResultPage/panes/ResultFrameWnd.h"
#include "Libraries/ResultPage/panes/RunMergeView.h"
#include "Libraries/ResultPage/panes/RunResultDialog.h"
#include "Libraries/SetupPage/DMTimelinesDialog.h"
#include "Libraries/SetupPage/EventWizardDialog.h"
#include "Libraries/SetupPage/SectionDialog.h"
#include "Libraries/SetupPage/SystemSetupPage.h"
#include "Libraries/SetupPage/TrackSetupDialog.h"
#include "Libraries/SetupPage/settings/DataManagementDialog.h"
#include "Libraries/SetupPage/settings/GeneralSettingsDialog.h"
#include "Libraries/SetupPage/settings/TransponderSettingsPage.h"

#include "Libraries/TimingPage/LineupDialog.h"
#include "Libraries/TimingPage/TimingContainer.h"
#include "Libraries/TimingPage/TimingDialog.h"
#include "Libraries/TimingPage/TimingManager.h"
#include "Libraries/TimingPage/TimingPage.h"
#include "RaveloConsole/ConsoleApp.h"
#include "RaveloConsole/ConsoleProgram.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/ModifyTrack.h"
#include "framework/data/Run.h"
#include "framework/data/Track.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"
#include "tests/console/ModalDialogs.h"

namespace ravelo {
namespace {

void Journal(const std::string& line)
{
    if (const char* path = std::getenv("RAVELO_TEST_JOURNAL"))
        std::ofstream(path, std::ios::app) << line << "\n";
}

// The test's own folder, the journal's.
std::string TestFolder()
{
    const char* journal = std::getenv("RAVELO_TEST_JOURNAL");
    return journal != nullptr ? std::filesystem::path(journal).parent_path().string() : std::string(".");
}

// The data a command opens its dialog on.
struct SData {
    uint32_t eventId = 0;
    uint32_t runId = 0;
    std::vector<uint32_t> competitors;
    uint32_t translation = 0;
};

constexpr uint32_t kClubTransponder = 4242;

// The message of this version's what's-new dialog, which the program itself does not carry.
constexpr LanguageText kWhatIsNewTexts[] = {
    {"lgobsLabel_WhatIsNewMessage_In_5.15.1", "A message for the stop test."},
};

struct SCommand {
    bool needsData;
    std::function<void(CDialogLib&, const SData&)> open;
    // The run of the data is started first, and the timing page shows it.
    bool running = false;
    // The modal windows open once it shows: a box over the command's dialog makes three.
    int depth = 2;
    // The event wizard is cancelled first: the command opens from the main loop, with no loop open.
    bool withoutWizard = false;
    // What the command needs beyond the data, one step per call once the run is there; true once
    // it is ready.
    std::function<bool(const SData&)> prepare = nullptr;
    // For a loop that opens after the command has returned: it shows once this holds.
    std::function<bool()> shown = nullptr;
};

// The page of class T the console shows.
template <typename T>
T* Page()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* page = dynamic_cast<T*>(w))
            return page;
    return nullptr;
}

// Once the newest dialog of class T shows, `then` runs once inside its loop, as the operator's
// click would.
template <typename T>
void WhenOpen(std::function<void(T&)> then)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, then] {
        T* dialog = test::OpenModal<T>();
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // The answer may open a loop of its own.
        poll->stop();
        then(*dialog);
        poll->deleteLater();
    });
    poll->start(20);
}

// The diagnostics page's dialogs, as it keeps them, on the run of the data.
template <typename T>
void OpenDiagnostics(const std::function<void(T&, CRMComm&)>& setup)
{
    CRMComm& comm = *CDialogLib::Instance()->GetRMComm();
    T dialog(QApplication::activeModalWidget());
    dialog.SetComm(&comm);
    setup(dialog, comm);
    dialog.DoModal();
}

CTrack* StopTrack()
{
    CData& data = *CDialogLib::Instance()->GetRMComm()->GetData();
    for (CBaseTrack* t = data.GetFirstTrack(); t != nullptr; t = data.GetNextTrack())
        if (t->GetName() == "Stop")
            return dynamic_cast<CTrack*>(t);
    return nullptr;
}

CTimingPage* TimingPage() { return Page<CTimingPage>(); }

// Questions and dialogs that are not a library command of their own.
void Ask()
{
    platform::ShowMessageBox(QApplication::activeModalWidget(), "Go on?", "Question", MB_YESNO | MB_ICONQUESTION);
}

// The commands by the name the test gives: the first ones on the fresh folder's data (no event
// yet), those with needsData on the data above.
const std::map<std::string, SCommand>& Commands()
{
    using L = CDialogLib;
    using D = const SData&;
    static const std::map<std::string, SCommand> commands = {
        {"eventwizard", {false, [](L&, D) {}}},
        // The event wizard's details with a date the store cannot hold: its box over the wizard.
        {"eventdate",
         {false,
          [](L&, D) {
              WhenOpen<CEventWizardDialog>([](CEventWizardDialog& wizard) {
                  wizard.GetCurrentPage()
                      ->GetDlgItem<QDateTimeEdit>(CEventGeneralPage::kBegin)
                      ->setDateTime(QDateTime(QDate(1960, 6, 1), QTime(12, 0)));
                  wizard.GetDlgItem<QAbstractButton>(CZTLWizardDialog::ID_NEXT)->click();
              });
          }}},
        {"question", {false, [](L&, D) { Ask(); }}},
        {"cardriver", {false, [](L& l, D) { l.NewCompetitor(CDialogLib::kNoEvent, ""); }}},
        {"groupwizard", {false, [](L& l, D) { l.NewGroup(CDialogLib::kNoEvent); }}},
        {"run", {false, [](L& l, D) { l.EditRunDefaults(); }}},
        {"importrun", {false, [](L& l, D) { l.ImportRun(CDialogLib::kNoEvent); }}},
        {"exportrun", {false, [](L& l, D) { l.ExportRun(CDialogLib::kNoEvent); }}},
        {"importcompetitor", {false, [](L& l, D) { l.ImportCompetitors(CDialogLib::kNoEvent); }}},
        {"importhvtb", {false, [](L& l, D) { l.ImportHVTBCompetitors(CDialogLib::kNoEvent); }}},
        {"exportcompetitor", {false, [](L& l, D) { l.ExportCompetitors(CDialogLib::kNoEvent, 0); }}},
        {"merge", {false, [](L& l, D) { l.NewMerge(static_cast<int>(CDialogLib::kNoEvent), 0); }}},
        {"startinggridwizard",
         {false,
          [](L& l, D) {
              uint32_t id = CDialogLib::kNoEvent;
              l.CreateStartingGrid(id);
          }}},
        {"pointschemes", {false, [](L& l, D) { l.ShowPointSchemes(); }}},
        {"pointswizard", {false, [](L& l, D) { l.ShowPointsWizard(0); }}},
        {"generalsettings", {false, [](L& l, D) { l.ShowGeneralSettings(); }}},
        {"notifications", {false, [](L& l, D) { l.ShowNotifications(); }}},
        {"translation", {false, [](L& l, D) { l.NewTranslation(); }}},
        {"translations", {false, [](L& l, D) { l.ShowTranslations(); }}},
        {"translationedit", {true, [](L& l, D d) { l.EditTranslation(d.translation); }}},
        {"whatsnew", {true, [](L& l, D) { l.ShowWhatIsNewOnce(); }}},
        {"export", {true, [](L& l, D d) { l.ShowExportDialog(d.runId | CRMComm::kRunBit, 0); }}},
        {"exportpoints", {true, [](L& l, D d) { l.ExportPoints(d.runId | CRMComm::kRunBit); }}},
        {"uploadsettings", {false, [](L& l, D) { l.OpenUploadSettings(); }}},
        {"runcompetitor", {true, [](L& l, D d) { l.OpenCarDriverDialog(d.runId, d.competitors[0], true); }}},
        {"penalty", {true, [](L& l, D d) { l.ShowPenaltyDialog(d.runId, d.competitors[0], true); }}},
        {"penalties", {true, [](L& l, D d) { l.ShowPenalties(d.runId); }}},
        {"totaltimepenalty", {true, [](L& l, D d) { l.ShowTotalTimePenalty(d.runId, d.competitors); }}},
        {"announcements", {true, [](L& l, D d) { l.ShowAnnouncements(d.runId); }}},
        {"class", {true, [](L& l, D d) { l.EditClass("A", true, d.eventId, nullptr); }}},
        {"group", {true, [](L& l, D d) { l.EditGroup(d.eventId); }}},
        {"copygroup", {true, [](L& l, D d) { l.CopyGroup(d.eventId); }}},
        {"editrun", {true, [](L& l, D d) { l.EditRun(d.runId); }}},
        {"passingimport", {true, [](L& l, D d) { l.ImportPassings(d.runId); }}},
        {"exportlaptimes", {true, [](L& l, D d) { l.ExportLapTimes(d.runId); }}},
        {"startinggrid", {true, [](L& l, D d) { l.EditStartingGrid(d.runId); }}},
        {"runpointswizard", {true, [](L& l, D d) { l.ShowPointsWizard(d.runId | CRMComm::kRunBit); }}},
        {"printtemplate", {true, [](L& l, D) { l.PrintWithTemplate(CParameters(), "", ""); }}},
        {"designerpreview",
         {true,
          [](L& l, D d) {
              static CParameters parameters;
              parameters.SetString("Run", std::to_string(d.runId));
              l.OpenDesignerPreview(&parameters);
          }}},
        {"upload", {true, [](L& l, D d) { l.ShowUploadDialog(d.eventId, -1); }}},
        {"autoupload", {true, [](L& l, D d) { l.AutoUploadIfEnabled(d.eventId, d.runId); }}},
        {"deleteevent", {true, [](L& l, D d) { l.DeleteEventOrGroup(d.eventId); }}},
        // The diagnostics page's run, range and competitor dialogs.
        {"diagnosticsrun",
         {true,
          [](L&, D d) {
              OpenDiagnostics<CDMRunDialog>([&d](CDMRunDialog& dialog, CRMComm& comm) { dialog.SetRun(comm.GetRun(d.runId)); });
          }}},
        {"diagnosticsrange",
         {true,
          [](L&, D d) {
              OpenDiagnostics<CRangeDialog>([&d](CRangeDialog& dialog, CRMComm& comm) {
                  dialog.Setup(dynamic_cast<CRun*>(comm.GetRun(d.runId)), nullptr);
              });
          }}},
        {"diagnosticscompetitor",
         {true,
          [](L&, D d) {
              OpenDiagnostics<CDMCompetitorDialog>([&d](CDMCompetitorDialog& dialog, CRMComm& comm) {
                  auto* run = dynamic_cast<CRun*>(comm.GetRun(d.runId));
                  dialog.Setup(d.runId, run->GetCompetitors()->GetFirst());
              });
          }}},
        // The section dialog's OK with a time-out beyond what is stored: its box over it.
        {"sectiontimeout",
         {true,
          [](L& l, D) {
              WhenOpen<CSectionDialog>([](CSectionDialog& dialog) {
                  dialog.GetDlgItem<QLineEdit>(CSectionDialog::kName)->setText("Sector");
                  dialog.GetDlgItem<QLineEdit>(CSectionDialog::kShortName)->setText("S");
                  for (const int id : {CSectionDialog::kEntry, CSectionDialog::kExit})
                      dialog.GetDlgItem<QComboBox>(id)->setCurrentIndex(0);
                  dialog.GetDlgItem<QLineEdit>(CSectionDialog::kTimeout)->setText("99999999999");
                  dialog.OnOK();
              });
              CSectionDialog dialog(QApplication::activeModalWidget());
              dialog.Setup(l.GetRMComm()->GetData(), StopTrack(), nullptr, 1);
              dialog.DoModal();
          },
          false, 3}},
        // The track setup's timelines pane: its order check warns of a first timeline that
        // counts no laps.
        {"lapcounterwarning",
         {true,
          [](L& l, D) {
              WhenOpen<CTrackSetupDialog>([](CTrackSetupDialog& dialog) { dialog.GetPane()->OnApplyChanges(); });
              CTrackSetupDialog setup(l.GetRMComm()->GetData(), l.GetWFComm(), StopTrack(),
                                      QApplication::activeModalWidget());
              setup.DoModal();
          },
          false, 3}},
        // The camera page's FinishLynx port outside 1-65535, refused on the options' OK.
        {"lynxport",
         {false,
          [](L& l, D) {
              WhenOpen<CGeneralSettingsDialog>([](CGeneralSettingsDialog& dialog) {
                  auto* camera = dynamic_cast<CameraIntegrationPage*>(dialog.GetPage(9));
                  camera->GetDlgItem<QLineEdit>(CameraIntegrationPage::kLynxPortId)->setText("70000");
                  dialog.OnOK();
              });
              l.ShowGeneralSettings();
          },
          false, 3}},
        // A list printed to a file that cannot be written: the print failure's box.
        {"printfailure",
         {false,
          [](L&, D) {
              auto* poll = new QTimer(qApp);
              QObject::connect(poll, &QTimer::timeout, poll, [poll] {
                  for (QWidget* w : QApplication::topLevelWidgets()) {
                      auto* print = qobject_cast<QPrintDialog*>(w);
                      if (print == nullptr || !print->isVisible())
                          continue;
                      poll->deleteLater();
                      print->findChild<QLineEdit*>(QStringLiteral("filename"))
                          ->setText("/nonexistent folder/print.pdf");
                      print->accept();
                      return;
                  }
              });
              poll->start(20);
              Page<CZTLListCtrl>()->Print();
          }}},
        // A championship round's dialog, and its competitor's result editor over it.
        {"round",
         {false,
          [](L& l, D) {
              CRoundDialog dialog(QApplication::activeModalWidget());
              dialog.SetContext(l.GetRMComm(), Championship::CRound());
              dialog.DoModal();
          }}},
        {"roundcompetitor",
         {false,
          [](L& l, D) {
              WhenOpen<CRoundDialog>([](CRoundDialog& dialog) { dialog.OnCommand(CRoundDialog::kAdd); });
              CRoundDialog dialog(QApplication::activeModalWidget());
              dialog.SetContext(l.GetRMComm(), Championship::CRound());
              dialog.DoModal();
          },
          false, 3}},
        // The results page's run pane asks for the lap of the results-of-lap report.
        {"lapprompt",
         {true,
          [](L& l, D d) {
              CResultPage* page = Page<CResultPage>();
              page->SelectEvent(l.GetRMComm()->GetEvent(d.eventId));
              page->SelectItem(d.runId, "");
              page->GetFrame()->GetView()->GetRunPane()->SelectTab(CRunResultDialog::kTabResultOfLap);
          }}},
        // A backup of the server's data made first, then restored with the configuration from the
        // setup page's File menu: the pages close under the wizard, which goes on in a second loop
        // of its own while its archiver runs. The restore's archiver (RAVELO_TEST_ARCHIVER) does not
        // end by itself, so that loop is open when the server or the console is stopped.
        {"restore",
         {true,
          [](L&, D) {
              using W = CDataManagementDialog;
              const std::string archive = TestFolder() + "/stop.qvk";
              const auto choose = [archive](W& wizard) {
                  wizard.GetDlgItem<QLineEdit>(W::kFileId)->setText(QString::fromStdString(archive));
              };
              WhenOpen<W>([choose](W& wizard) {
                  choose(wizard);
                  wizard.OnNext();
              });
              Page<CSystemSetupPage>()->OnMenuCommand(CSystemSetupPage::kCreateBackup);
              if (!std::filesystem::exists(archive)) {
                  Journal("no backup");
                  return;
              }
              if (const char* archiver = std::getenv("RAVELO_TEST_ARCHIVER"))
                  AppProfile().WriteProfileString(W::kProfileSection, W::kArchiverEntry, archiver);
              WhenOpen<W>([choose](W& wizard) {
                  wizard.GetDlgItem<QCheckBox>(W::kConfigId)->setChecked(true);
                  choose(wizard);
                  wizard.OnNext();
                  wizard.OnNext();
              });
              // The pages, this one among them, close once the wizard's first loop has returned.
              Page<CSystemSetupPage>()->OnMenuCommand(CSystemSetupPage::kRestoreBackup);
          },
          false, 1, true, {},
          [] {
              const auto* wizard = test::OpenModal<CDataManagementDialog>();
              return wizard != nullptr && wizard->isVisible() && wizard->IsRunning() && !wizard->IsWaitingForPages() &&
                     Page<CSystemSetupPage>() == nullptr;
          }}},
        // The oval line-up window of the running race, with "Enable Oval" set as the options' oval
        // defaults set it (the timing page builds its header anew once no loop runs): its Undo
        // question.
        {"lineupundo",
         {true,
          [](L&, D) {
              TimingPage()->OnCommand(CTimingPage::kCreateLineup);
              CLineupDialog* lineup = Page<CLineupDialog>();
              if (lineup == nullptr || !lineup->isVisible()) {
                  Journal("no line-up window");
                  return;
              }
              lineup->UndoLineup();
          },
          true, 1, true,
          [](D) {
              CRMComm& comm = *CDialogLib::Instance()->GetRMComm();
              static bool asked = false;
              if (!asked) {
                  asked = true;
                  comm.SetInt64Parameter("Enable Oval", 1);
              }
              CTimingPage* page = TimingPage();
              return comm.GetInt64Parameter("Enable Oval") == 1 && page != nullptr && page->HasLineupTask() &&
                     !page->IsRebuildPending() && Page<CLineupDialog>() != nullptr;
          }}},
        // The stop flag of the running race: run control asks whether to stop it.
        {"stoprun", {true, [](L&, D) { TimingPage()->GetHeader()->GetDialog()->GetManager()->AddFlag(0, 3); }, true}},
        // A question of the operator's while the race runs.
        {"askrunning", {true, [](L&, D) { Ask(); }, true}},
        // The timing page's "Create a new run" while the race runs.
        {"newrun",
         {true,
          [](L& l, D d) {
              TimingPage()->SelectEvent(l.GetRMComm()->GetEvent(d.eventId));
              TimingPage()->OnCommand(CTimingPage::kNewRun);
          },
          true}},
    };
    return commands;
}

// Keeps the run's competitors at this client.
struct SFollower : CCompetitorsObserver {
    void Update(int, CCompetitorsSubject*, int, int) override {}
};

// Makes the data step by step, one step per call; true once it is all there.
bool MakeData(SData& made)
{
    static int step = 0;
    static SFollower follower;
    CRMComm& comm = *CDialogLib::Instance()->GetRMComm();
    CData& data = *comm.GetData();
    const auto track = [&data]() -> CBaseTrack* {
        for (CBaseTrack* t = data.GetFirstTrack(); t != nullptr; t = data.GetNextTrack())
            if (t->GetName() == "Stop")
                return t;
        return nullptr;
    };
    const auto event = [&data]() -> CBaseEvent* {
        for (CBaseEvent* e = data.GetFirstEvent(); e != nullptr; e = data.GetNextEvent())
            if (e->GetName() == "Stop")
                return e;
        return nullptr;
    };
    const auto run = [&data]() -> CRun* {
        for (CBaseRun* r = data.GetFirstRun(); r != nullptr; r = data.GetNextRun())
            if (r->GetName() == "Stop")
                return dynamic_cast<CRun*>(r);
        return nullptr;
    };
    switch (step) {
    case 0:
        data.NewTrack(nullptr)->m_name = "Stop";
        data.Commit(0, 0);
        // What the automatic upload asks for before it starts, and what lets the what's-new
        // message show.
        comm.SetInt64Parameter("upload_setting", 2);
        comm.SetInt64Parameter("show_what_is_new_message_in_513", 1);
        if (CModifyTxTranslation* club = data.NewTxTranslation()) {
            club->m_id = kClubTransponder;
            club->m_text = "Club 1";
        }
        ++step;
        return false;
    case 1: {
        if (track() == nullptr)
            return false;
        CModifyEvent* e = data.NewEvent(nullptr);
        e->m_name = "Stop";
        e->m_trackId = track()->m_id;
        // The line a section starts and ends on.
        CModifyTimeline* line = dynamic_cast<CTrack*>(track())->NewTimeline();
        line->m_id = kTimelineStartFinish;
        line->m_name = "Start/Finish";
        line->m_shortName = "SF";
        // It counts no laps: the timelines pane's order check warns of it.
        line->m_flags = 0;
        line->m_order = 1;
        data.Commit(0, 0);
        ++step;
        return false;
    }
    case 2: {
        if (event() == nullptr)
            return false;
        CModifyRun* r = data.NewRun(nullptr);
        r->SetName("Stop");
        r->m_eventId = event()->m_id;
        r->m_type = CBaseRun::kTypeRace;
        data.Commit(0, 0);
        ++step;
        return false;
    }
    case 3:
        if (run() == nullptr)
            return false;
        run()->AddObserver(static_cast<CCompetitorsObserver*>(&follower));
        ++step;
        return false;
    case 4:
        if (run()->GetCompetitors() == nullptr)
            return false;
        for (int k = 1; k <= 2; ++k) {
            CModifyCompetitor* c = run()->NewCompetitor();
            c->m_number = c->m_registration = std::to_string(k);
            c->m_transponders = {1000u + static_cast<uint32_t>(k)};
        }
        run()->Commit(0, 0);
        ++step;
        return false;
    default: {
        CCompetitorContainer* competitors = run()->GetCompetitors();
        if (competitors->GetCount() < 2 || track()->GetTimelineCount() == 0 ||
            comm.GetInt64Parameter("upload_setting") != 2 ||
            comm.GetInt64Parameter("show_what_is_new_message_in_513") != 1 ||
            data.GetTxTranslation(kClubTransponder) == nullptr)
            return false;
        made.translation = kClubTransponder;
        made.eventId = event()->m_id;
        made.runId = run()->m_id;
        made.competitors.clear();
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
            made.competitors.push_back(c->m_id);
        return true;
    }
    }
}

// Starts the run of the data, one step per call; true once the timing page shows it running.
bool StartRun(const SData& made)
{
    static bool asked = false;
    CRMComm& comm = *CDialogLib::Instance()->GetRMComm();
    CBaseRun* run = comm.GetRun(made.runId);
    if (run == nullptr)
        return false;
    if (!asked) {
        asked = true;
        comm.GetData()->ModifyRun(run)->m_flags |= CBaseRun::kFlagActive;
        comm.GetData()->Commit(0, 0);
        return false;
    }
    return run->IsActive() && TimingPage() != nullptr && TimingPage()->GetShownRun() == run;
}

// The modal windows open now.
int ModalDepth()
{
    int depth = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            ++depth;
    return depth;
}

// For a command without the event wizard: cancels it once; true when no loop is open any more.
bool WizardGone(const SCommand& command)
{
    static bool cancelled = false;
    if (!command.withoutWizard)
        return true;
    if (!cancelled) {
        if (auto* wizard = test::OpenModal<CEventWizardDialog>()) {
            cancelled = true;
            wizard->OnCancel();
        }
        return false;
    }
    return CZTLDialog::GetOpenModalDialogs().empty() && QApplication::activeModalWidget() == nullptr;
}

void Drive()
{
    const char* name = std::getenv("RAVELO_TEST_DIALOG");
    if (name == nullptr)
        return;
    const auto command = Commands().find(name);
    if (command == Commands().end()) {
        Journal(std::string("unknown ") + name);
        return;
    }
    auto* poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, command] {
        static int state = 0;
        static SData data;
        // A command that opens no window of its own (a job beside the wizard) has returned.
        static bool returned = false;
        if (state == 0 && CDialogLib::Instance() != nullptr && !CZTLDialog::GetOpenModalDialogs().empty()) {
            state = 1;
            Journal("wizard open");
        } else if (state == 1 && WizardGone(command->second) && (!command->second.needsData || MakeData(data)) &&
                   (!command->second.running || StartRun(data)) &&
                   (!command->second.prepare || command->second.prepare(data))) {
            state = 2;
            // Inside the wizard's loop, as a page's timer or command would run.
            QTimer::singleShot(0, [command] {
                Journal("opening " + command->first);
                command->second.open(*CDialogLib::Instance(), data);
                returned = true;
                Journal("returned " + command->first);
            });
        } else if (state == 2 &&
                   (command->second.shown
                        ? command->second.shown()
                        : returned || (ModalDepth() >= command->second.depth &&
                                       !qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())))) {
            state = 3;
            QWidget* top = QApplication::activeModalWidget();
            Journal("modal " + std::to_string(ModalDepth()) + " " +
                    (top != nullptr ? top->windowTitle().toStdString() : std::string("none")));
            if (const char* shots = std::getenv("RAVELO_TEST_SHOTS"); shots != nullptr && top != nullptr)
                top->grab().save(QString::fromStdString(std::string(shots) + "/ModalStop-" + command->first + ".png"));
            poll->stop();
        }
    });
    poll->start();
}

}  // namespace
}  // namespace ravelo

int main(int argc, char** argv)
{
    ravelo::platform::CTerminationSignals signals;
    if (!signals.Block())
        std::fprintf(stderr, "SIGTERM and SIGINT cannot be taken over.\n");
    std::signal(SIGPIPE, SIG_IGN);
    ravelo::SetDebugPrintConsole(false);
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    ravelo::RegisterConsoleProgram();
    if (const char* dialog = std::getenv("RAVELO_TEST_DIALOG"); dialog != nullptr && std::string(dialog) == "whatsnew")
        ravelo::RegisterLanguageTable(
            ravelo::MakeLanguageTable("what's new of the stop test", ravelo::kWhatIsNewTexts));
    int code = 0;
    {
        ravelo::CConsoleApp app(argc, argv, &signals);
        ravelo::Drive();
        code = app.Run();
    }
    return code;
}
