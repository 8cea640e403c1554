// RaveloConsole with test pages and test dialogs registered through the page and dialog factories,
// for the program tests. Each page writes what happens to it into the journal file
// (RAVELO_TEST_JOURNAL); the page of the registration kind runs the steps of RAVELO_TEST_SCRIPT
// (";"-separated) once the pages have started, on the real data of the server it linked to.
//
//   track T | event E T [P] | run R E [race|qualify] | merge M E [results] | deletemerge M | activate R | delete E | groupmenu E | startedwhile R | dump | shot NAME |
//   list | listhide KEY | listsave | listexport PATH | listshot NAME |
//   timelines T | follow R | competitors R N [CLASS,..] | green R [SECONDS] | passing R NO SECONDS |
//   rmlist R | rmwait ORDER | rmselect NO... | rmdump | rmshot NAME |
//   sectors T | sections T | manual R NO SECONDS | finish R LAPS | ignore R TIMELINE | lapchart R | lapwait CELLS | lapdump |
//   lapdrag FROM TO upper|lower|self|other | lapmoved NO SECONDS | lapshot NAME |
//   compchart R | compwait ROWS | compdump | compicons | compclick NO | compshot NAME |
//   seq R | seqwait ROWS SHOWN | seqdump | seqshot NAME | infobox R | infowait | infodump | infoshot NAME |
//   rrlist R [byclass] [FILTER] | rrparams | rrselect NO... | rrcommand ID | rrctrla | rrrows N | rrshot NAME |
//   waitstatus R NO STATUS | statuses R | answer yes|no | correct R NO position|bestlap | rrmenu | rrimages |
//   report R KIND [LAP] | reportparams | reportkeys | reportcaptions | reportselectall | reportctrla | reportcolours | reportshot NAME |
//   rundate R SECONDS | logwait TEXT N | eventpicker | runpicker E|none [schedule] | pickerdump NAME | pickershot NAME |
//   n6link NAME ADDRESS VERSION EDITION | notes | groupcompetitor E NO | tpassign NO [DRIVER] | tpassignclose | tpaskwhile restart|unassign drop|rebuild R [ROW] [paint] | askdrop yes|no | tpunrelated PENDING ACTION all|one [NUMBER] | tplineup N | trtransponder R NO VALUE |
//   running R | deleterun R | stop R | marker R N (the start marker) | finishtime R LAPS | dirty R NO | announce R TEXT | cleared R |
//   tpshown | tpbound | tptimelines N | tpwait R|none | tppick R | tpevent E | tpnewrun | tpclear | tpoval V [question] | tpstate | tpshot NAME |
//   classes R NO=CLASS... | minlap R SECONDS | singlecar R | warmup R SECONDS | scqshown | scqbox finish|warmup | scqboxes F W | scqontrack NO |
//   scqselect COUNT NO [oval] | scqflag warmup|green|finish|extra | scqshot NAME | tpdetails | tpmonitor task|f12 | tpincompatible | tpshort yes|no | tpautofinish plus|minus|cancel | runfinish R | trtab CODE | trrows N | trsearch TEXT|- | trselect NO... | trmenu |
//   tpflags | trimages | trcommand ID | trkey results|unrelated ctrla|delete|insert|enter | trlines | trhidden R NO 0|1 |
//   trtransponders R NO N | trgone R NO | trshot NAME | trshow | trhook | trwaitfile PATH | trbound | trsettled NO... |
//   latency R N paint|relay [GAPMS] |
//   the competitor editor's steps (CompetitorEditorSteps.h) | the group dialog's (GroupDialogSteps.h) | the group wizard's (GroupWizardSteps.h) | the run schedule's (RunScheduleSteps.h) | the event tree's (EventTreeSteps.h) | the competitor database window's (CompetitorDatabaseSteps.h) | the run dialog's (RunDialogSteps.h) | the club transponder dialogs' (TranslationSteps.h) | the announcement dialogs' (AnnouncementSteps.h) | the event competitor search's (EventCompetitorSteps.h) |
//   camfind | camwait BOXES | camstored | camphoto R | camfinish R | camshot NAME | camcorrect R MICROSECONDS | camframes UTC | camevents UTC | campulse UTC |
//   profile S K V | autoupload | whatisnew [tick] | cardriver | notifications | command ID | param NAME | setparam NAME VALUE | reloaded | setparams NAME N | paramwait NAME VALUE | backup DIR (then "backup created") | restore DIR | restart | modals | state | header | shutdown |
//   the steps of every test console's script (ScriptSteps.h: until, journal, wait)

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/Printing/PrintPreview.h"
#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "Libraries/ResultPage/championship/ChampionshipLanguageTexts.h"
#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "Libraries/TimingPage/AcceptPassingDialog.h"
#include "Libraries/TimingPage/AcceptTrackRecordDialog.h"
#include "Libraries/TimingPage/AssignPassingDialog.h"
#include "Libraries/TimingPage/AutoFinishDialog.h"
#include "Libraries/TimingPage/FinishPhotosDialog.h"
#include "Libraries/TimingPage/FlagDialog.h"
#include "Libraries/TimingPage/IncompatibleTransponderDialog.h"
#include "Libraries/TimingPage/LapViewListCtrl.h"
#include "Libraries/TimingPage/LapchartView.h"
#include "Libraries/TimingPage/LineupDialog.h"
#include "Libraries/TimingPage/LineupListCtrl.h"
#include "Libraries/TimingPage/PassingCounterDialog.h"
#include "Libraries/TimingPage/PassingDialog.h"
#include "Libraries/TimingPage/PassingView.h"
#include "Libraries/TimingPage/PrintSchedule.h"
#include "Libraries/TimingPage/PrintSchedulerDialog.h"
#include "Libraries/TimingPage/ResultView.h"
#include "Libraries/TimingPage/SingleCarQualifyingDialog.h"
#include "Libraries/TimingPage/StopRunDialog.h"
#include "Libraries/TimingPage/TimingContainer.h"
#include "Libraries/TimingPage/TimingDialog.h"
#include "Libraries/TimingPage/TimingFrameWnd.h"
#include "Libraries/TimingPage/TimingManager.h"
#include "Libraries/TimingPage/TimingPage.h"
#include "Libraries/TimingPage/TimingResultListCtrl.h"
#include "Libraries/TimingPage/UnrelatedDialog.h"
#include "RaveloConsole/ConsoleApp.h"
#include "RaveloConsole/Main.h"
#include "console/controls/ImageList.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLCounter.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/controls/ZTLTreeCtrl.h"
#include "console/resources/Resources.h"
#include "console/shell/ConsoleWindow.h"
#include "console/shell/DialogLib.h"
#include "console/shell/FrameLibraryChildWnd.h"
#include "console/shell/FrameLibraryDialog.h"
#include "console/shell/PageFactories.h"
#include "console/widgets/RMCompetitorChart.h"
#include "console/widgets/RMEventComboBox.h"
#include "console/widgets/RMLapchart.h"
#include "console/widgets/RMListCtrl.h"
#include "console/widgets/RMReportListCtrl.h"
#include "console/widgets/RMResultInfoBox.h"
#include "console/widgets/RMRunComboBox.h"
#include "console/widgets/RMRunResultListCtrl.h"
#include "console/widgets/RMSequencerWnd.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/data/AnnouncementContainer.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/Event.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/ModifySection.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/Run.h"
#include "framework/data/Track.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMCommObserver.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMMessages.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapView.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"
#include "tests/console/AnnouncementSteps.h"
#include "tests/console/CompetitorDatabaseSteps.h"
#include "tests/console/CompetitorEditorSteps.h"
#include "tests/console/EventCompetitorSteps.h"
#include "tests/console/EventTreeSteps.h"
#include "tests/console/GroupDialogSteps.h"
#include "tests/console/GroupWizardSteps.h"
#include "tests/console/RegistrationPageSteps.h"
#include "tests/console/RunDialogSteps.h"
#include "tests/console/RunScheduleSteps.h"
#include "tests/console/TranslationSteps.h"
#include "tests/support/ScriptSteps.h"

namespace ravelo {
namespace {

using test::ScriptJournal;
using test::SplitScript;

// The reply the message box handler installed by ScriptRunner::StartScript gives to a yes/no
// question: false gives Yes, true gives No. The steps "answer" and "askdrop" write it, and it
// holds until one of them writes it again, so a single "answer no" also decides the questions of
// later steps. Boxes with another set of buttons are answered with OK and do not look at it.
bool& AnswerNo()
{
    // A function-local static is made on the first call and lives to the end of the process, so
    // the reference handed out stays valid while pages come and go.
    static bool no = false;
    return no;
}

// Runs inside the next question box, before it is answered.
std::function<void()>& DuringQuestion()
{
    // Holds at most one hook and is used up by one question: the message box handler moves it out
    // and empties it before running it. A step that needs something to happen inside a question
    // must therefore set the hook before the call that raises the question, and a question raised
    // by the hook itself does not run it again.
    static std::function<void()> hook;
    return hook;
}

// Inside a question: a loop of its own, as the question's is, until done (20 s at most).
void LoopUntil(const std::function<bool()>& done)
{
    // Nothing is returned, so a condition met and a wait that ran out look the same to the caller.
    // Callers that care ask the condition once more afterwards and journal 1 or 0.
    QEventLoop loop;
    QTimer poll;
    // The lambda refers to done and loop on this stack frame. That holds because exec() below
    // blocks until the loop quits, and the local poll timer is destroyed on return and takes the
    // connection with it.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // The loop is the receiver of the time limit. When the condition was met first, the loop is
    // destroyed on return and the still pending single shot has no receiver left, so it cannot
    // reach a later question's loop.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    poll.start(10);
    loop.exec();
}

// Counts the timer events a watched object receives.
struct TimerTicks : QObject {
    // Install it on the object to watch and remove it before this counter goes out of scope.
    // Returning false passes the event on, so the watched object's own timers keep working while
    // they are counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
    int count = 0;
};

// Looks the page up among the live widgets on each call instead of keeping a pointer, because a
// restart destroys the page and builds another while the script goes on. Null means that no real
// timing page exists, which is the case when the program ran without RAVELO_TEST_TIMING_PAGE. Most
// "tp", "scq" and "tr" steps use the result unchecked, so scripts may use them only with that
// page.
CTimingPage* TimingPage()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* page = dynamic_cast<CTimingPage*>(widget))
            return page;
    return nullptr;
}

// Carries the choice of the "whatisnew" step to the factory of the what's-new dialog, which
// returns it as the result's flag. The step writes it before it asks for the dialog, so a plain
// "whatisnew" after "whatisnew tick" is unticked again.
bool& WhatIsNewTicked()
{
    static bool ticked = false;
    return ticked;
}

// Paints of the timing page's parts while counting: how many and how many pixels, by part. The
// parts are looked up at each paint, so a page rebuilt meanwhile is counted as it is then.
class PaintCounter : public QObject {
public:
    // Sums over the paint events of one part. Pixels are counted from the event's region, not from
    // the widget's size, so a partial repaint costs only what it covers: a region of two
    // rectangles, 100 x 15 and 20 x 10, adds one paint and 1500 + 200 = 1700 pixels.
    struct SPart {
        int paints = 0;
        int64_t pixels = 0;
    };
    // The part a painted widget belongs to; empty for widgets outside the page.
    std::function<std::string(QWidget*)> classify;
    std::map<std::string, SPart> parts;

    // Installed on the application object, so it sees the events of all objects in the window
    // thread. The isWidgetType() test has to come before the static_cast, as the receiver may be a
    // plain QObject. Without a classify function nothing is counted. It returns false at the end
    // so that the painting itself goes ahead.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType() && classify)
            if (const std::string part = classify(static_cast<QWidget*>(object)); !part.empty()) {
                // The map's operator[] starts an unknown part at zero, so a part needs no
                // registration. A part that was not painted has no entry until "tppaints" asks for
                // it.
                SPart& counted = parts[part];
                ++counted.paints;
                for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                    counted.pixels += static_cast<int64_t>(r.width()) * r.height();
            }
        return false;
    }
};

// The script outlives the pages: a restart removes them while it runs.
class ScriptRunner {
public:
    // Takes a copy of the services, since the page that passes them in may be destroyed while the
    // runner works on. The pointers inside the copy are shared with the console. Nothing starts
    // here: StartScript has to be called.
    explicit ScriptRunner(const SPageServices& services) : m_services(services) {}

private:
    // Fetches the data through the link on each call, so that no step holds a data object across a
    // reset of the link. Both the link and its data must exist.
    CData& Data() { return *m_services.rmComm->GetData(); }
    // Finds an event by its exact name; of several with the same name the first in the data's
    // order wins, and null means none. The data keeps the place of the walk itself, as
    // GetNextEvent() takes no position, so this must not be called from inside another walk over
    // the events. Tracks, merges and runs are found in the same way below.
    CBaseEvent* Event(const std::string& name)
    {
        for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
            if (e->GetName() == name)
                return e;
        return nullptr;
    }
    CBaseTrack* Track(const std::string& name)
    {
        for (CBaseTrack* t = Data().GetFirstTrack(); t != nullptr; t = Data().GetNextTrack())
            if (t->GetName() == name)
                return t;
        return nullptr;
    }
    // A merge marked deleted is still returned as long as the data lists it. "deletemerge" depends
    // on this: it asks IsDeleted() of the merge this returns, after the deletion was requested.
    CBaseMerge* Merge(const std::string& name)
    {
        for (CBaseMerge* m = Data().GetFirstMerge(); m != nullptr; m = Data().GetNextMerge())
            if (m->GetName() == name)
                return m;
        return nullptr;
    }
    // Deleted runs are returned too while the data lists them; "deleterun" waits for the deleted
    // flag of the very run found here. Callers mostly use the result unchecked, so the script has
    // to make the run, or wait for it, before naming it in another step.
    CBaseRun* Run(const std::string& name)
    {
        for (CBaseRun* r = Data().GetFirstRun(); r != nullptr; r = Data().GetNextRun())
            if (r->GetName() == name)
                return r;
        return nullptr;
    }

    // The competitor numbers of the view-bound list, in its order, and those selected.
    std::string ListedNumbers(bool selectedOnly) const
    {
        // Builds the numbers with single blanks between them and none at the ends, such as "3 1
        // 2", which is the form "rmwait" builds from its words for the comparison. Without a list
        // or an open view the result is empty, so a wait on it just goes on.
        std::string numbers;
        CTTView* view = m_rmList != nullptr ? m_rmList->GetOpenView() : nullptr;
        if (view == nullptr)
            return numbers;
        const int column = view->FindColumnIndex("lgHeader_No");
        // The item index is used directly as an index into the view's ordered rows: item 0 is the
        // first ordered row. This holds only while list and view have the same rows in the same
        // order.
        for (int item = 0; item < m_rmList->GetItemCount(); ++item) {
            if (selectedOnly && m_rmList->GetItemState(item, LVIS_SELECTED) == 0)
                continue;
            const CTTViewRow* row = view->GetOrderedRows()[static_cast<size_t>(item)];
            numbers += (numbers.empty() ? "" : " ") + std::string(row->GetCell(column)->GetText());
        }
        return numbers;
    }
    // A picker's items as "<name> item <indent> <image> <data> <text>", then its width and state.
    void DumpPicker(const std::string& name) const
    {
        // Needs the picker made by "eventpicker" or "runpicker"; the pointer is used unchecked.
        // Reading the picker afresh each time is what lets "pickerdump" show how it refilled
        // itself after the data changed.
        const CUTF8ComboBoxEx* picker = m_picker.data();
        for (int index = 0; index < picker->GetCount(); ++index) {
            std::string text;
            picker->GetLBTextUTF8(index, text);
            ScriptJournal(name + " item " + std::to_string(picker->GetItemIndent(index)) + " " +
                          std::to_string(picker->GetItemImage(index)) + " " +
                          std::to_string(picker->GetItemData(index)) + " " + text);
        }
        ScriptJournal(name + " width " + std::to_string(picker->GetDroppedWidth()) + " enabled " +
                      (picker->isEnabled() ? "1" : "0"));
    }

    // Walks from the page down to the list on each call. The page can build its header anew, and
    // with it this list, so a pointer kept from an earlier step could be stale.
    CLapViewListCtrl* PassingList() const
    {
        return TimingPage()->GetHeader()->GetDialog()->GetFrame()->GetPassingView()->GetList();
    }
    // Inside the car menu's loop, another console sets "Enable Oval" to 1: the page's header, the
    // menu's panel with it, stays until the loop has returned.
    void WhileMenuOpen()
    {
        // The page is held by plain pointer, the panel by a QPointer: should the header be rebuilt
        // in spite of the open menu, the QPointer turns null instead of dangling, and "same panel"
        // is journalled as 0.
        CTimingPage* page = TimingPage();
        QPointer<CSingleCarQualifyingDialog> panel = Panel();
        // Written before the loop starts, because the change waited for comes from outside:
        // another console can act on this line only when it is in the journal while the menu is
        // open.
        ScriptJournal("scqmenu open");
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        // Quits either when the client's own copy of the parameter has become 1 or after 60
        // seconds. The journal line that follows does not tell the two apart directly, but after a
        // wait that ran out the "pending" value shows whether the page noticed a change.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (m_services.rmComm->GetInt64Parameter("Enable Oval") == 1 || waited.elapsed() > 60000)
                loop.quit();
        });
        poll.start(10);
        loop.exec();
        ScriptJournal(std::string("scqmenu changed pending ") + (page->IsRebuildPending() ? "1" : "0") +
                      " same panel " + (!panel.isNull() && panel == Panel() ? "1" : "0"));
    }
    CSingleCarQualifyingDialog* Panel()
    {
        // Reached through the header on each call for the same reason as the passing list: the
        // panel belongs to a header that can be replaced. The steps "scqshown" and "scqselect"
        // call it again on each tick of their wait.
        return TimingPage()->GetHeader()->GetDialog()->GetFrame()->GetLapchartView()->GetPanel();
    }
    // " F<0|1> W<0|1>": the single-car panel's two boxes.
    std::string PanelBoxes()
    {
        // Reads the boxes as they stand on the panel, whoever set them. The leading blank is part
        // of the format: the callers append the text to a word, and "scqboxes" compares it with "
        // " + "F1" + " " + "W0".
        const auto on = [this](int id) { return Panel()->GetDlgItem<QCheckBox>(id)->isChecked() ? "1" : "0"; };
        return std::string(" F") + on(CSingleCarQualifyingDialog::kInsertFinishId) + " W" +
               on(CSingleCarQualifyingDialog::kInsertWarmupId);
    }
    // Pictures are optional: without RAVELO_TEST_SHOTS, or with a null widget, the call does
    // nothing, so scripts run the same with and without a picture folder. grab() renders the
    // widget itself, not the screen, and a second shot with the same name overwrites the first.
    // The folder must exist, as save() does not make one and its result is not looked at.
    static void Shot(QWidget* widget, const std::string& name)
    {
        const char* folder = std::getenv("RAVELO_TEST_SHOTS");
        if (folder != nullptr && widget != nullptr)
            widget->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }
    // Writes the COLORREF's number as it is, in its own channel order with blue in the highest of
    // the three bytes. A pure red thus reads 0000FF here, whereas "reportcolours" writes red,
    // green and blue in that order. Sixteen characters hold the eight digits a 32-bit value can
    // need.
    static std::string Hex(COLORREF color)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%06X", color);
        return text;
    }
    // The run's competitors must already be held by the client, which the "follow" step sees to;
    // the container is used unchecked. An unknown number gives kNoCompetitor, which "manual"
    // writes into its passing as it is.
    uint32_t CompetitorId(CBaseRun* run, const std::string& number)
    {
        CCompetitorContainer* competitors = dynamic_cast<CRun*>(run)->GetCompetitors();
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
            if (c->m_number == number)
                return c->m_id;
        return CBasePassing::kNoCompetitor;
    }
    // The lap chart's cell of the run's manual passing, or the competitor's latest timed passing.
    const CRMLapchartCell* LapCell(const std::string& number, bool manual) const
    {
        // For a manual cell the number is ignored, so the run should have one manual passing when
        // a step asks for it. The pointer returned is borrowed from the column that owns the cell:
        // use it at once and do not keep it over a return to the event loop, where the chart may
        // rebuild its columns.
        const CRMLapchartCell* found = nullptr;
        for (int i = 0; i < m_lapchart->GetColumnCount(); ++i)
            for (const auto& cell : m_lapchart->GetColumn(i)->m_cells) {
                const CRMLapViewRow& row = *cell->m_row;
                // The result manager links no competitor to a manual row: the run's one manual passing.
                if (row.IsManual() != manual || (!manual && row.GetCompetitorNumber() != number))
                    continue;
                // Compares strictly, so of two cells with the same time the one met first stays.
                // Without a match the result is null, which only "lapmoved" allows for; the other
                // callers need the cell to be there.
                if (found == nullptr || cell->m_time > found->m_time)
                    found = cell.get();
            }
        return found;
    }
    // Delivers the event synchronously, so the widget has handled it when this returns. The state
    // of the buttons follows Qt's rule: it includes the button on a press, but on a release it no
    // longer does. A move sent with Qt::NoButton is therefore a plain hover.
    static void Mouse(QWidget* target, QEvent::Type type, QPoint point, Qt::MouseButton button)
    {
        QMouseEvent event(type, QPointF(point), QPointF(target->mapToGlobal(point)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // A point in the horizontal middle of the cell's visible rectangle, dy pixels below its top.
    // "lapdrag" picks the half of the cell with dy: 4 for the upper, 17 for the lower.
    static QPoint Centre(const CRMLapchartCell* cell, int dy)
    {
        return QPoint(cell->m_visible.left + cell->m_visible.Width() / 2, cell->m_visible.top + dy);
    }

    // The live charts of a run: lap chart, competitor chart, sequencer and run info boxes.
    bool ChartStep(const std::vector<std::string>& a)
    {
        // This and the other step functions return true when the first word is one of theirs and
        // false otherwise, on which Step asks the next one. True does not mean the step's effect
        // is there yet: a wait it set up may still be running.
        if (a[0] == "sectors") {
            // Two more track timelines (one without short name) and two in the pit lane.
            auto* track = dynamic_cast<CTrack*>(Track(a[1]));
            const struct {
                uint32_t id;
                const char* shortName;
                uint8_t flags;
            } lines[] = {{0x0A01, "I1", 0},
                         {0x0A02, "", 0},
                         {0x0501, "PIN", CBaseTimeline::kFlagInPit},
                         {0x0601, "POUT", CBaseTimeline::kFlagInPit}};
            uint8_t order = 1;
            for (const auto& line : lines) {
                CModifyTimeline* timeline = track->NewTimeline();
                timeline->m_id = line.id;
                timeline->m_name = std::string("Line ") + std::to_string(order);
                timeline->m_shortName = line.shortName;
                timeline->m_flags = line.flags;
                timeline->m_order = order++;
            }
            Data().Commit(0, 0);
            // Five is the one timeline of the "timelines" step plus the four added here, so that
            // step has to come first; without it the count stops at four and the wait does not end
            // by itself.
            m_script.WaitFor([track] { return track->GetTimelineCount() >= 5; });
        } else if (a[0] == "sections") {
            // After "sectors": three track sections around the lap (orders 1-3) and one in the pit
            // lane (order 4).
            auto* track = dynamic_cast<CTrack*>(Track(a[1]));
            // The sections join up: the exit of one is the entry of the next, from start/finish
            // over 0x0A01 and 0x0A02 back to start/finish, while the pit section runs from 0x0501
            // to 0x0601. These ids must stay the same as those the "sectors" step gives its
            // timelines.
            const struct {
                uint8_t order;
                const char* name;
                uint32_t entry;
                uint32_t exit;
            } sections[] = {{1, "S1", kTimelineStartFinish, 0x0A01},
                            {2, "S2", 0x0A01, 0x0A02},
                            {3, "S3", 0x0A02, kTimelineStartFinish},
                            {4, "PIT", 0x0501, 0x0601}};
            for (const auto& spec : sections) {
                CModifySection* section = track->NewSection();
                section->m_uniqueId = spec.order;
                section->m_order = spec.order;
                section->m_name = section->m_shortName = spec.name;
                section->m_length = 0.25;
                section->m_entryTimelineId = spec.entry;
                section->m_exitTimelineId = spec.exit;
            }
            Data().Commit(0, 0);
            // The count alone is not enough for the steps that follow: the wait also asks for the
            // pit section to be found as such, which depends on the pit-lane timelines being
            // known.
            m_script.WaitFor(
                [track] { return track->GetSectionCount() >= 4 && track->GetFirstPitSection() != nullptr; });
        } else if (a[0] == "manual") {
            // Seconds become microseconds, so "12.5" is stored as 12500000. The step does not wait
            // for the server; a script follows it with "lapwait" or "lapmoved" when it needs the
            // passing shown.
            CBaseRun* run = Run(a[1]);
            CModifyPassing* passing = dynamic_cast<CRun*>(run)->NewPassing();
            passing->m_timelineId = kTimelineStartFinish;
            passing->m_bits = CBasePassing::kKindManual;
            passing->m_competitorId = CompetitorId(run, a[2]);
            passing->SetTime(static_cast<int64_t>(std::stod(a[3]) * 1e6));
            // Passings are committed through their run, unlike changes to runs, tracks and events,
            // which go through the data's own Commit.
            dynamic_cast<CRun*>(run)->Commit(0, 0);
        } else if (a[0] == "finish") {
            // ModifyRun gives an object to change, not the run itself. The run found by name keeps
            // its old values until the server has sent the change back, which is what the wait
            // below looks for.
            CModifyRun* run = Data().ModifyRun(Run(a[1]));
            run->m_finishMethod = CBaseRun::kFinishLaps;
            run->m_raceDistance = static_cast<uint16_t>(std::stoi(a[2]));
            Data().Commit(0, 0);
            // The predicate runs on later ticks of the script, after this function has returned,
            // so it takes the name by value and finds the run anew each time.
            m_script.WaitFor([this, name = a[1]] { return Run(name)->m_finishMethod == CBaseRun::kFinishLaps; });
        } else if (a[0] == "ignore") {
            CModifyRun* run = Data().ModifyRun(Run(a[1]));
            // Base 0 lets the script write the timeline as 0x0A01 or in decimal. The list given
            // replaces the run's ignored timelines with this one id.
            run->SetIgnoredTimelines({static_cast<uint32_t>(std::stoul(a[2], nullptr, 0))});
            Data().Commit(0, 0);
            // Besides the run's own flag this needs the sequencer window of the "seq" step,
            // showing exactly four timelines. Without that window the condition stays false.
            m_script.WaitFor([this, name = a[1], id = static_cast<uint32_t>(std::stoul(a[2], nullptr, 0))] {
                return Run(name)->IsTimelineIgnored(id) && m_sequencer != nullptr &&
                       m_sequencer->GetShownTimelines().size() == 4;
            });
        } else if (a[0] == "lapchart") {
            // Both charts are made anew for the run, so a second "lapchart" starts without cells
            // of an earlier one. The first is shown, while the second stays hidden until a drag
            // "other" needs a source that is not the target.
            for (QPointer<CRMLapchart>* chart : {&m_lapchart, &m_lapchart2}) {
                delete chart->data();
                *chart = new CRMLapchart();
                // The runner is a static object and outlives the application, but widgets must be
                // destroyed before QApplication is. The chart is therefore deleted when the loop
                // ends. The captured QPointer is null if the chart has gone by then, and since the
                // chart is also the connection's context, a replaced chart takes its connection
                // along. The other windows of this runner use the same arrangement.
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, chart->data(),
                                 [c = *chart] { delete c.data(); });
                (*chart)->Init(14527, 14520, nullptr);
                (*chart)->SetCursors(14596, 14592, 14597, 14593, 14594, 14595);
                (*chart)->SetComm(m_services.rmComm);
                (*chart)->resize(640, 240);
                (*chart)->SetRun(Run(a[1])->GetId());
            }
            m_lapchart->show();
        } else if (a[0] == "lapwait") {
            m_script.WaitFor([this, cells = std::stoi(a[1])] { return m_lapchart->GetCellCount() >= cells; });
        } else if (a[0] == "lapdump") {
            // One line for a column, its cells from first to last: the competitor's number, then m
            // for a manual passing and L for a cell without the lead-lap flag. A manual passing of
            // number 4 off the lead lap reads "4mL", and a flag row reads "flag".
            for (int i = 0; i < m_lapchart->GetColumnCount(); ++i) {
                const CRMLapchartColumn& column = *m_lapchart->GetColumn(i);
                std::string line =
                    "lapcol " + std::to_string(column.m_lap) + " count " + std::to_string(column.m_count);
                for (const auto& cell : column.m_cells) {
                    const CRMLapViewRow& row = *cell->m_row;
                    line += " " + (row.GetKind() == CRMLapViewRow::kKindFlag ? std::string("flag")
                                                                             : row.GetCompetitorNumber());
                    if (row.IsManual())
                        line += "m";
                    if ((cell->m_flags & CRMLapchartCell::kLeadLap) == 0)
                        line += "L";
                }
                ScriptJournal(line);
            }
        } else if (a[0] == "lapdrag") {
            // With "timed" as the kind the dragged cell is a timed passing of FROM; with the other
            // kinds it is the run's manual passing, whatever number FROM names. Both cells must be
            // in the chart already, as they are used unchecked.
            const CRMLapchartCell* from = LapCell(a[1], a[3] != "timed");
            const CRMLapchartCell* to = a[3] == "self" ? from : LapCell(a[2], false);
            // "lower" drops 17 pixels below the cell's top and the other kinds 4 pixels, so "self"
            // and "other" land in the upper half.
            const int dy = a[3] == "lower" ? 17 : 4;
            const QPoint drop = Centre(to, dy);
            ScriptJournal("lapdrag " + a[3] + " from " + std::to_string(from->m_time) + " onto " +
                          std::to_string(to->m_time));
            CRMLapchart* source = a[3] == "other" ? m_lapchart2.data() : m_lapchart.data();
            CRMLapchart* target = m_lapchart.data();
            // The runner takes over the QDrag the chart starts, so no real drag loop, which would
            // need a pointer device, is entered. It plays the target's side itself: DragOver first
            // and then Drop at the same point with the drag's own mime data, and the journal tells
            // whether the drop was accepted.
            source->SetDragRunner([target, drop](QDrag& drag) {
                target->DragOver(drop, drag.mimeData());
                ScriptJournal(std::string("lapdrag dropped ") + (target->Drop(drop, drag.mimeData()) ? "yes" : "no"));
            });
            // For "other" the same row has a different cell object in the second chart, found by
            // the row's key. Pressing at the first chart's coordinates could hit another cell.
            const CRMLapchartCell* pressed = source == target ? from : source->FindCell(from->m_row->m_key);
            if (source != target)
                source->show();
            // The hover move comes before the press, as a real pointer arrives over the cell
            // before its button goes down. The release goes to the same point, since the drop
            // itself has been played by the runner.
            Mouse(source->viewport(), QEvent::MouseMove, Centre(pressed, 5), Qt::NoButton);
            Mouse(source->viewport(), QEvent::MouseButtonPress, Centre(pressed, 5), Qt::LeftButton);
            Mouse(source->viewport(), QEvent::MouseButtonRelease, Centre(pressed, 5), Qt::LeftButton);
            if (source != target)
                source->hide();
        } else if (a[0] == "lapmoved") {
            // Testing for exact equality works because "manual" and this step turn the script's
            // text into microseconds with the same expression, so the same decimal gives the same
            // number. Until the chart shows a manual passing the cell is null and the wait goes
            // on.
            m_script.WaitFor([this, number = a[1], time = static_cast<int64_t>(std::stod(a[2]) * 1e6)] {
                const CRMLapchartCell* cell = LapCell(number, true);
                return cell != nullptr && cell->m_time == time;
            });
        } else if (a[0] == "laptime") {
            ScriptJournal("laptime " + a[1] + " " + std::to_string(LapCell(a[1], true)->m_time));
        } else if (a[0] == "lapshot") {
            Shot(m_lapchart, a[1]);
        } else if (a[0] == "compchart") {
            // A fresh chart for each call. SetRun comes last, after the resources, the link and
            // the size are in place. It takes the run's id, while the sequencer and the info boxes
            // are given the run itself.
            delete m_compchart.data();
            m_compchart = new CRMCompetitorChart();
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_compchart.data(),
                             [c = m_compchart] { delete c.data(); });
            m_compchart->LoadResources(14596, 14597, 14594, 14595, 14522, 14527);
            m_compchart->SetComm(m_services.rmComm);
            m_compchart->resize(250, 130);
            m_compchart->show();
            m_compchart->SetRun(Run(a[1])->GetId());
        } else if (a[0] == "compwait") {
            // Counts boxes that have both a result row and a position above zero, because a box
            // can exist for a competitor before the results have reached it. More boxes than asked
            // for also end the wait.
            m_script.WaitFor([this, rows = std::stoul(a[1])] {
                size_t with = 0;
                for (const auto& box : m_compchart->GetBoxes())
                    with += box->GetRow() != nullptr && box->GetPosition() > 0 ? 1 : 0;
                return with >= rows;
            });
        } else if (a[0] == "compdump") {
            // Writes number@position in the order the chart keeps its boxes, for instance "3@1
            // 1@2". Order and position stand side by side so that a box in the wrong place can be
            // told from one with a wrong position.
            std::string line = "comp method " + std::to_string(m_compchart->GetSortMethod()) + " order";
            for (const auto& box : m_compchart->GetBoxes())
                line += " " + box->GetCompetitor()->GetNumber() + "@" + std::to_string(box->GetPosition());
            ScriptJournal(line);
        } else if (a[0] == "compicons") {
            std::string line = "comp icons";
            for (const auto& box : m_compchart->GetBoxes())
                line += " " + box->GetCompetitor()->GetNumber() + ":" + std::to_string(box->GetStatusIcon()) + "/" +
                        std::to_string(box->GetMarkWord());
            ScriptJournal(line);
        } else if (a[0] == "compshot") {
            Shot(m_compchart, a[1]);
        } else if (a[0] == "seq") {
            // Replaces an earlier sequencer window. Deleting through the QPointer also covers the
            // first call, where it is null. "ignore", "seqwait" and "seqdump" work on the window
            // made here.
            delete m_sequencer.data();
            m_sequencer = new CRMSequencerWnd();
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_sequencer.data(),
                             [c = m_sequencer] { delete c.data(); });
            m_sequencer->SetIconBitmap(14522);
            m_sequencer->SetComm(m_services.rmComm);
            m_sequencer->resize(420, 200);
            m_sequencer->show();
            m_sequencer->SetRun(Run(a[1]));
        } else if (a[0] == "seqwait") {
            // The row count is a minimum but the number of timelines must match exactly, since a
            // timeline too many would shift the squares that "seqdump" probes.
            m_script.WaitFor([this, rows = std::stoi(a[1]), shown = std::stoul(a[2])] {
                CTTView* view = m_sequencer->GetSequencerView();
                return view != nullptr && view->GetRowCount() >= rows &&
                       m_sequencer->GetShownTimelines().size() == shown;
            });
        } else if (a[0] == "seqdump") {
            // The x positions are written relative to where the squares start, the pit heading
            // included, so the line does not depend on how wide the text columns to the left come
            // out with the fonts in use.
            std::string line = "seq start " + std::to_string(m_sequencer->GetSquaresStart()) + " xs";
            for (int x : m_sequencer->SquareXs())
                line += " " + std::to_string(x - m_sequencer->GetSquaresStart());
            line += " pit " + std::to_string(m_sequencer->PitHeadingX() - m_sequencer->GetSquaresStart());
            ScriptJournal(line);
            std::string heads = "seq heads";
            // A timeline without short name is listed by its id in decimal: the second line of
            // "sectors", 0x0A02, reads 2562.
            for (const CBaseTimeline* t : m_sequencer->GetShownTimelines())
                heads += " " + (t->m_shortName.empty() ? std::to_string(t->m_id) : t->m_shortName);
            ScriptJournal(heads);
            // Pixel probes of each row: its background and its first square.
            const QImage image = m_sequencer->viewport()->grab().toImage();
            CTTView* view = m_sequencer->GetSequencerView();
            const int pos = view->FindColumnIndex("lgHeader_Pos");
            for (size_t i = 0; i < view->GetOrderedRows().size(); ++i) {
                // Row i is taken to start at 81 + 15 * i, so row 2 starts at 111. The probes must
                // lie inside the picture: in a viewport 200 pixels high the last row probed is row
                // 7, at 186 + 8 = 194, and the loop stops at row 8. Changing the window's heading
                // or row height means changing these numbers.
                const int y = 81 + 15 * static_cast<int>(i);
                if (y + 8 >= image.height())
                    break;
                std::string row = "seq row " + std::string(view->GetOrderedRows()[i]->GetCell(pos)->GetText()) +
                                  " bg " + Hex(FromQColor(image.pixelColor(4, y + 8))) + " squares";
                // Takes a colour for each square of the row, 7 pixels right of the square's x and
                // 6 below the row's top, not for the first one alone. The background is taken at x
                // = 4, left of the squares.
                for (int x : m_sequencer->SquareXs())
                    row += " " + Hex(FromQColor(image.pixelColor(x + 7, y + 6)));
                ScriptJournal(row);
            }
        } else if (a[0] == "seqshot") {
            Shot(m_sequencer, a[1]);
        } else if (a[0] == "infobox") {
            // Makes the compact and the full box for the same run. Which one is being made is told
            // by the address of the member, and that decides both the compact argument and the
            // height, 84 or 104 pixels.
            for (QPointer<CRMResultInfoBox>* box : {&m_infoCompact, &m_infoFull}) {
                delete box->data();
                *box = new CRMResultInfoBox();
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, box->data(), [b = *box] { delete b.data(); });
                CZTLPng* pictures[5] = {};
                (*box)->Init(m_services.rmComm, pictures, box == &m_infoCompact);
                (*box)->resize(900, box == &m_infoCompact ? 84 : 104);
                (*box)->show();
                (*box)->SetRun(Run(a[1]));
            }
        } else if (a[0] == "infowait") {
            // Waits on the full box alone, for a view with rows and a text for what is left to go.
            // The compact box is not looked at.
            m_script.WaitFor([this] {
                CTTView* view = m_infoFull->GetView();
                return view != nullptr && !view->GetOrderedRows().empty() &&
                       !m_infoFull->GetInfoItem()->ToGoText().empty();
            });
        } else if (a[0] == "infodump") {
            // The line mixes the two boxes: text and picture come from the full one, the bar's
            // colour from the compact one.
            const CRMResultInfoItem& item = *m_infoFull->GetInfoItem();
            ScriptJournal("info togo " + item.ToGoText() + "|bar " + Hex(m_infoCompact->GetInfoItem()->BarColor()) +
                          "|picture " + std::to_string(item.Picture()));
        } else if (a[0] == "infoshot") {
            Shot(m_infoCompact, a[1] + "_compact");
            Shot(m_infoFull, a[1] + "_full");
        } else {
            return false;
        }
        return true;
    }

    std::string ShownRunName() const
    {
        // Gives "none" both without a timing page and with a page that shows no run, so "tpwait
        // none" ends in either case. A script should not name a run "none".
        const CBaseRun* run = TimingPage() != nullptr ? TimingPage()->GetShownRun() : nullptr;
        return run != nullptr ? run->GetName() : "none";
    }
    void ChangeRun(const std::string& name, const std::function<void(CModifyRun&)>& change,
                   const std::function<bool(const CBaseRun&)>& done)
    {
        // The common path of the steps that edit a run: the change goes onto a modifiable object,
        // is committed, and the wait asks done of the run as the client reads it back. The run
        // must exist. Both the name and done are taken by value because the wait outlives this
        // call.
        change(*Data().ModifyRun(Run(name)));
        Data().Commit(0, 0);
        m_script.WaitFor([this, name, done] { return done(*Run(name)); });
    }

    // The steps of the timing page: runs started and stopped, results made dirty and cleared.
    bool TimingStep(const std::vector<std::string>& a)
    {
        if (a[0] == "running") {
            ChangeRun(
                a[1], [](CModifyRun& r) { r.m_flags |= CBaseRun::kFlagActive; },
                [](const CBaseRun& r) { return r.IsActive(); });
        } else if (a[0] == "deleterun") {
            ChangeRun(
                a[1], [](CModifyRun& r) { r.m_flags |= CBaseRun::kFlagDeleted; },
                [](const CBaseRun& r) { return r.IsDeleted(); });
        } else if (a[0] == "stop") {
            // Clears the active flag and sets the results flag in one commit, so other clients do
            // not see a state between the two. The wait checks both in the same way.
            ChangeRun(
                a[1],
                [](CModifyRun& r) { r.m_flags = (r.m_flags & ~CBaseRun::kFlagActive) | CBaseRun::kFlagHasResults; },
                [](const CBaseRun& r) { return !r.IsActive() && (r.m_flags & CBaseRun::kFlagHasResults) != 0; });
        } else if (a[0] == "marker") {
            const auto marker = static_cast<uint32_t>(std::stoul(a[2]));
            ChangeRun(
                a[1], [marker](CModifyRun& r) { r.SetResultStatus(marker); },
                [marker](const CBaseRun& r) { return r.GetResultStatus() == marker; });
        } else if (a[0] == "finishtime") {
            // Sets the finish method and the distance together but waits for the distance alone,
            // as both travel in one commit. With a distance the run already had, the wait is over
            // at once.
            const auto laps = static_cast<uint16_t>(std::stoi(a[2]));
            ChangeRun(
                a[1],
                [laps](CModifyRun& r) {
                    r.m_finishMethod = CBaseRun::kFinishTime;
                    r.m_raceDistance = laps;
                },
                [laps](const CBaseRun& r) { return r.m_raceDistance == laps; });
        } else if (a[0] == "dirty") {
            // Gives one competitor a value in each field that "cleared" reads back, none of them
            // zero, so that a clearing of the results shows in that step's lines. The competitors
            // must be held by the client first; see "follow".
            auto* run = dynamic_cast<CRun*>(Run(a[1]));
            const uint32_t id = CompetitorId(run, a[2]);
            CModifyCompetitor* change = run->ModifyCompetitor(id);
            change->m_points = 7;
            change->m_status = 2;
            change->m_startPosition = 3;
            change->m_correctionLaps = 1;
            change->m_correctionPoints = 2;
            change->m_correctionTotalTime = 3000000;
            change->m_correctionBestLapTime = 1000000;
            change->m_correctionPosition = 1;
            run->Commit(0, 0);
            // Points equal to 7 stand for the whole change, since the fields were committed
            // together.
            m_script.WaitFor([run, id] {
                CCompetitorContainer* competitors = run->GetCompetitors();
                for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
                    if (c->m_id == id && c->m_points == 7)
                        return true;
                return false;
            });
        } else if (a[0] == "announce") {
            auto* run = dynamic_cast<CRun*>(Run(a[1]));
            // The count is taken before the commit. Taken after it, the new announcement might
            // already be included and the wait would look for one too many.
            const int before = run->GetAnnouncements()->GetCount();
            CModifyAnnouncement* announcement = run->NewAnnouncement();
            announcement->m_text = a[2];
            announcement->m_timestamp = 5000000;
            run->Commit(0, 0);
            m_script.WaitFor([run, before] { return run->GetAnnouncements()->GetCount() > before; });
        } else if (a[0] == "cleared") {
            // What a second client reads back of the run: flags, distance, start marker, competitors,
            // announcements.
            auto* run = dynamic_cast<CRun*>(Run(a[1]));
            // The mask 0x6 leaves two of the run's flag bits, so other flags do not disturb the
            // line. Points are cut to whole numbers below, which keeps the text the same for a
            // value like 7 whichever type holds it.
            ScriptJournal("cleared flags " + std::to_string(run->m_flags & 0x6) + " distance " +
                          std::to_string(run->m_raceDistance) + " marker " + std::to_string(run->GetResultStatus()) +
                          " announcements " + std::to_string(run->GetAnnouncements()->GetCount()));
            CCompetitorContainer* competitors = run->GetCompetitors();
            for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
                ScriptJournal(
                    "cleared " + c->m_number + " points " + std::to_string(static_cast<int>(c->m_points)) + " status " +
                    std::to_string(c->m_status) + " corrections " + std::to_string(c->m_correctionLaps) + "," +
                    std::to_string(static_cast<int>(c->m_correctionPoints)) + "," +
                    std::to_string(c->m_correctionTotalTime) + "," + std::to_string(c->m_correctionBestLapTime) +
                    " start " + std::to_string(c->m_startPosition) + " position " +
                    std::to_string(c->m_correctionPosition));
        } else if (a[0] == "runat") {
            const auto at = static_cast<uint32_t>(std::stoul(a[2]));
            ChangeRun(
                a[1], [at](CModifyRun& r) { r.SetDateTime(at); },
                [at](const CBaseRun& r) { return r.GetDateTime() == at; });
        } else if (a[0] == "tpstop") {
            // The stop key's path through run control, the question answered as the operator does:
            // "ok" with the next run chosen, "cancel".
            AppProfile().WriteProfileInt("Rezoze", "SelectNext", 1);
            // A word other than "ok" cancels the question.
            const bool ok = a[1] == "ok";
            auto* poll = new QTimer();
            // The question is a modal window, so the AddFlag call below does not return until it
            // is closed. The timer has to run before that call and answers from inside the
            // window's own loop, ten milliseconds apart, as soon as the active modal window is the
            // stop question.
            QObject::connect(poll, &QTimer::timeout, [this, ok, poll] {
                auto* dialog = dynamic_cast<CStopRunDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr)
                    return;
                // deleteLater() only marks the timer, so the lambda can go on running in it, and
                // stop() keeps further ticks away while the closing of the dialog handles events.
                // The texts are read and the picture taken before OnOK or OnCancel, while the
                // window still shows them.
                poll->deleteLater();
                poll->stop();
                ScriptJournal("tpstop asked " +
                              dialog->GetDlgItem<QLabel>(CStopRunDialog::kQuestionId)->text().toStdString() + " next " +
                              dialog->GetDlgItem<QComboBox>(CStopRunDialog::kPickerId)->currentText().toStdString());
                Shot(dialog, ok ? "TimingStopRun" : "TimingStopRunCancel");
                if (ok)
                    dialog->OnOK();
                else
                    dialog->OnCancel();
            });
            poll->start(10);
            // Returns after the operator's answer has been carried out, so the line journalled
            // next tells the run shown as the result of it.
            TimingPage()->GetHeader()->GetDialog()->GetManager()->AddFlag(0, 3);
            ScriptJournal("tpstop " + a[1] + " shown " + ShownRunName());
        } else if (a[0] == "tpaskwhile") {
            // Run control's restart question ("restart") or the passing list's unassign question on
            // a row ("unassign ROW"), answered Yes once, inside the open question, the link has gone
            // (the test ends the server when "asked" is journalled) or the server has sent the lap
            // list again (after a signal threshold changed).
            const bool drop = a[2] == "drop";
            // With "paint" every window is painted again once it happened, and the pages' timers
            // run for a while, all before the question returns.
            const bool paint = a.back() == "paint";
            // The id is taken now because the run cannot be found by name once the link and its
            // data have gone. The holder is attached to the run's lap view beforehand so that a
            // list sent again raises its load count.
            const uint32_t runId = Run(a[3])->GetId();
            m_lapViewHolder.AttachLapView(m_services.rmComm->GetLapView(runId));
            DuringQuestion() = [this, drop, paint, runId] {
                // The count is read before the parameter changes. Read afterwards, a list that
                // came back quickly would already be counted and the loop would wait for a second
                // one.
                const int loads = m_lapViewHolder.loads;
                ScriptJournal("tpaskwhile asked");
                // Adding one to the present threshold makes it a real change on each call, which
                // is what causes the server to send the laps again. With "drop" nothing is sent,
                // since the journal line above is the signal for the test.
                if (!drop)
                    m_services.rmComm->SetInt64Parameter("hit_normal",
                                                         m_services.rmComm->GetInt64Parameter("hit_normal") + 1);
                const auto happened = [&] {
                    // The link has gone when the run's id no longer leads to a run; the list has
                    // come again when the load count is above the one noted. The same test is
                    // asked again after the loop, as LoopUntil also returns on its time limit.
                    return drop ? m_services.rmComm->GetRun(runId) == nullptr : m_lapViewHolder.loads > loads;
                };
                LoopUntil(happened);
                ScriptJournal(std::string("tpaskwhile ") + (drop ? "gone " : "resent ") + (happened() ? "1" : "0"));
                if (paint) {
                    // repaint() paints at once, so a window that still reads removed data does so
                    // here, inside the open question, and not at some later time.
                    for (QWidget* w : QApplication::allWidgets())
                        if (w->isVisible())
                            w->repaint();
                    // Three ticks of the page's own timer, whose rebuild and layout would
                    // read what the link took along.
                    TimerTicks ticks;
                    // The counter lives on this stack frame and is removed from the page two lines
                    // further down. The page must not keep it beyond that, so nothing in between
                    // may leave the hook early.
                    TimingPage()->installEventFilter(&ticks);
                    LoopUntil([&] { return ticks.count >= 3; });
                    TimingPage()->removeEventFilter(&ticks);
                    // The page waits for its reset unpainted: its data went with the link.
                    ScriptJournal(std::string("tpaskwhile painted, page drawn ") +
                                  (TimingPage()->updatesEnabled() ? "1" : "0"));
                }
            };
            if (a[1] == "restart") {
                TimingPage()->GetHeader()->GetDialog()->GetManager()->AddFlag(0, 1);
            } else {
                // Unassign acts on the selection, so an earlier one is cleared first and the row
                // given by index is then the single one selected. The command raises the question,
                // whose handler runs the hook set above before it answers.
                CLapViewListCtrl* list = PassingList();
                list->SelectAll(false);
                list->SetItemState(std::stoi(a[4]), LVIS_SELECTED, LVIS_SELECTED);
                list->OnCommand(CLapViewListCtrl::kUnassign);
            }
            // Reached only after the question returned and the command finished with whatever the
            // hook left of the data, so this line shows that the command came through.
            ScriptJournal("tpaskwhile answered");
        } else if (a[0] == "runstate") {
            // What this client reads of the runs: active and timed flags.
            for (size_t i = 1; i < a.size(); ++i) {
                const CBaseRun* run = Run(a[i]);
                ScriptJournal("runstate " + a[i] + " active " + std::to_string(run->IsActive() ? 1 : 0) + " timed " +
                              std::to_string((run->m_flags & CBaseRun::kFlagHasResults) != 0 ? 1 : 0));
            }
        } else if (a[0] == "tplistwait") {
            m_script.WaitFor([this, rows = std::stoi(a[1])] { return PassingList()->GetItemCount() >= rows; });
        } else if (a[0] == "tpcmd") {
            // A command of the passing list on the rows given by index, as the operator picks them.
            CLapViewListCtrl* list = PassingList();
            // The words after the command id are row indexes, counted from 0, not competitor
            // numbers. Clearing the selection first keeps rows of an earlier step out of the
            // command.
            list->SelectAll(false);
            for (size_t i = 2; i < a.size(); ++i)
                list->SetItemState(std::stoi(a[i]), LVIS_SELECTED, LVIS_SELECTED);
            list->OnCommand(static_cast<unsigned>(std::stoul(a[1])));
        } else if (a[0] == "laprows") {
            // Every row of the run's lap view as the result manager serves it: kind, deleted, invalid;
            // "laprows R N ROW..." once the rows read so.
            CRMLapView* view = m_services.rmComm->GetLapView(Run(a[1])->GetId());
            // Attaching the holder makes the client load the lap view and keep it open; IsLoaded()
            // in the wait tells when its rows are there.
            m_lapViewHolder.AttachLapView(view);
            std::string expected;
            for (size_t i = 3; i < a.size(); ++i)
                expected += " " + a[i];
            // The third word is a minimum count, and the words after it, if given, must match the
            // whole line. Each row reads like "k0d0i1": its kind, bit 0 of its flags for deleted
            // and bit 1 for invalid, so flags of 2 give d0i1 and flags of 3 give d1i1. The line is
            // journalled once, on the tick that succeeds.
            m_script.WaitFor([this, view, name = a[1], count = std::stoul(a[2]), expected] {
                if (!view->IsLoaded() || view->GetOrderedRows().size() < count)
                    return false;
                std::string line;
                for (const CRMLapViewRow* row : view->GetOrderedRows())
                    line += " k" + std::to_string(row->GetKind()) + "d" + std::to_string(row->m_flags & 1) + "i" +
                            std::to_string((row->m_flags >> 1) & 1);
                if (!expected.empty() && line != expected)
                    return false;
                ScriptJournal("laprows " + name + line);
                return true;
            });
        } else if (a[0] == "lapowners") {
            // The competitor number of every row of the run's lap view ("-" when none), once the
            // last row has this owner; the run is followed.
            CRMLapView* view = m_services.rmComm->GetLapView(Run(a[1])->GetId());
            // The run has to be followed, because the rows carry only competitor ids and the
            // numbers are looked up in the run's competitors. An id not found there is written as
            // "-".
            m_lapViewHolder.AttachLapView(view);
            m_script.WaitFor([this, view, name = a[1], last = a[2]] {
                if (!view->IsLoaded() || view->GetOrderedRows().empty())
                    return false;
                std::string line;
                for (const CRMLapViewRow* row : view->GetOrderedRows()) {
                    const CBaseCompetitor* c =
                        dynamic_cast<CRun*>(Run(name))->GetCompetitors()->GetCompetitor(row->m_competitorId);
                    line += " " + (c != nullptr ? c->m_number : std::string("-"));
                }
                // Compares what follows the last blank, the owner of the last row. Given " 1 2 -"
                // that is "-". Rows exist at this point, so there is a blank to find.
                if (line.substr(line.rfind(' ') + 1) != last)
                    return false;
                ScriptJournal("lapowners " + name + line);
                return true;
            });
        } else if (a[0] == "record") {
            // A track record: track, class, lap time in seconds.
            auto* track = dynamic_cast<CTrack*>(Track(a[1]));
            // The lap time is stored in microseconds: "12.5" is written back by "records" as
            // 12500000.
            CModifyTrackRecord* record = track->NewTrackRecord();
            record->m_class = a[2];
            record->m_lapTime = static_cast<int64_t>(std::stod(a[3]) * 1e6);
            Data().Commit(0, 0);
            // Ends as soon as the track holds some record, so it proves the arrival of the first
            // one only.
            m_script.WaitFor([track] { return track->GetTrackRecordCount() > 0; });
        } else if (a[0] == "records") {
            CBaseTrack* track = Track(a[1]);
            for (CBaseTrackRecord* r = track->GetFirstTrackRecord(); r != nullptr; r = track->GetNextTrackRecord())
                ScriptJournal("record " + r->m_class + " " + std::to_string(r->m_lapTime) + " " + r->m_comment);
        } else if (a[0] == "tprecord") {
            // The track-record question once it shows, answered "yes" or "no".
            CAcceptTrackRecordDialog* dialog = nullptr;
            // The timing windows are components of the page's manager, and this search by type is
            // repeated in the steps below. It runs once, when the step starts, while the wait then
            // asks that same object whether it is visible. A manager without such a window leaves
            // the pointer null and the wait unmet.
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CAcceptTrackRecordDialog*>(component.get()))
                    dialog = found;
            m_script.WaitFor([this, dialog, yes = a[1] == "yes"] {
                if (dialog == nullptr || !dialog->isVisible())
                    return false;
                // The texts are written and the picture taken before the answer, since OnYes and
                // OnNo end the question. Returning true on this same tick makes sure it is
                // answered once.
                ScriptJournal("tprecord asked " +
                              dialog->GetDlgItem<QLabel>(CAcceptTrackRecordDialog::kQuestionId)->text().toStdString() +
                              " / " +
                              dialog->GetDlgItem<QLabel>(CAcceptTrackRecordDialog::kTimeId)->text().toStdString());
                Shot(dialog, "TimingTrackRecord");
                if (yes)
                    dialog->OnYes();
                else
                    dialog->OnNo();
                return true;
            });
        } else if (a[0] == "tpassign") {
            // The assign-passing window once it shows a passing: competitor NO (or its driver,
            // 1-based) picked in the tree and assigned, as the operator does.
            CAssignPassingDialog* dialog = nullptr;
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CAssignPassingDialog*>(component.get()))
                    dialog = found;
            m_script.WaitFor([this, dialog, a] {
                if (dialog == nullptr || !dialog->isVisible() || dialog->GetManualRoot() == nullptr)
                    return false;
                // Looks through both roots and does not stop at a match, so an entry below the
                // run's root is preferred to one below the manual root. The text must start with
                // "1 - " for number 1; comparing the number alone would also find 12. Without a
                // match the tree may still be filling and the wait goes on.
                QTreeWidgetItem* item = nullptr;
                for (QTreeWidgetItem* root : {dialog->GetManualRoot(), dialog->GetRunRoot()})
                    for (int i = 0; i < root->childCount(); ++i)
                        if (root->child(i)->text(0).startsWith(QString::fromStdString(a[1] + " - ")))
                            item = root->child(i);
                if (item == nullptr)
                    return false;
                // The driver is counted from 1 in the script and from 0 in the tree: "tpassign 5
                // 2" takes the second child of competitor 5.
                if (a.size() > 2)
                    item = item->child(std::stoi(a[2]) - 1);
                ScriptJournal("tpassign shown " +
                              dialog->GetDlgItem<QLabel>(CAssignPassingDialog::kHeaderTextId)->text().toStdString() +
                              " / " +
                              dialog->GetDlgItem<QLabel>(CAssignPassingDialog::kBufferCountId)->text().toStdString());
                // The entry has to be current before Assign(), which takes no argument and so
                // works on what the tree has chosen.
                dialog->GetTree()->setCurrentItem(item);
                Shot(dialog, "TimingAssignPassing");
                dialog->Assign();
                return true;
            });
        } else if (a[0] == "tpunrelated") {
            // The unrelated-transponder window once PENDING transponders wait: ACTION chosen, for
            // all or one, with the number typed for a new competitor, and OK.
            CUnrelatedDialog* dialog = nullptr;
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CUnrelatedDialog*>(component.get()))
                    dialog = found;
            m_script.WaitFor([this, dialog, a] {
                // Waits for at least the number of pending transponders named, so that "all"
                // covers those the script sent and not just the first one to arrive.
                if (dialog == nullptr || !dialog->isVisible() || dialog->GetPending().size() < std::stoul(a[1]))
                    return false;
                // isVisibleTo() tells whether the buffer line would show with the dialog shown, so
                // a hidden line is written as "-" and not with a text the operator cannot see.
                ScriptJournal("tpunrelated shown " +
                              dialog->GetDlgItem<QLabel>(CUnrelatedDialog::kTransponderId)->text().toStdString() +
                              " / " +
                              (dialog->GetDlgItem<QLabel>(CUnrelatedDialog::kInBufferId)->isVisibleTo(dialog)
                                   ? dialog->GetDlgItem<QLabel>(CUnrelatedDialog::kInBufferId)->text().toStdString()
                                   : std::string("-")));
                dialog->SelectAction(std::stoi(a[2]));
                dialog->GetDlgItem<QCheckBox>(CUnrelatedDialog::kApplyToAllId)->setChecked(a[3] == "all");
                // The edit field is found by its object name, which is the control id written as a
                // number. The number is set only when the script gives one, after the action has
                // been chosen and before OK.
                if (a.size() > 4)
                    dialog->findChild<QLineEdit*>(QString::number(CUnrelatedDialog::kNumberEditId))
                        ->setText(QString::fromStdString(a[4]));
                Shot(dialog, "TimingUnrelated");
                dialog->OnOK();
                return true;
            });
        } else if (a[0] == "tplineup") {
            // The page's "Create a line-up" task, Make Lineup once the window shows, and the line-up
            // of N competitors read back: the lap and the numbers in line-up order.
            CLineupDialog* dialog = nullptr;
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CLineupDialog*>(component.get()))
                    dialog = found;
            // The window is looked up first and the task is then started as the page's menu does
            // it. The wait begins with the window possibly still hidden.
            TimingPage()->OnCommand(CTimingPage::kCreateLineup);
            // The lambda is mutable and keeps "made" between ticks: MakeLineup is called on the
            // first tick that finds the window visible, and later ticks only look for the finished
            // list. Without it each tick would start another line-up.
            m_script.WaitFor([this, dialog, count = std::stoul(a[1]), made = false]() mutable {
                // Without a line-up window the step writes "none" and ends, so a script can check
                // that there is none without running into a time limit.
                if (dialog == nullptr) {
                    ScriptJournal("tplineup none");
                    return true;
                }
                if (!dialog->isVisible())
                    return false;
                if (!made) {
                    dialog->MakeLineup();
                    made = true;
                }
                CLineupListCtrl* list = dialog->GetList();
                // Both tests are needed: a list not built yet may still hold entries of an earlier
                // line-up, and one just built may have fewer than the competitors expected.
                if (!list->IsBuilt() || list->GetEntries().size() < count)
                    return false;
                std::string line = "tplineup lap " + std::to_string(list->GetLap());
                for (int i = 0; i < static_cast<int>(list->GetEntries().size()); ++i)
                    line += " " + list->CellText(i, 1);
                ScriptJournal(line);
                Shot(dialog, "TimingLineup");
                return true;
            });
        } else if (a[0] == "tplineupflag") {
            // The line-up window once a flag row opened it by itself: the lap proposed, Make Lineup,
            // and the line-up of N competitors read back with the lap.
            CLineupDialog* dialog = nullptr;
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CLineupDialog*>(component.get()))
                    dialog = found;
            m_script.WaitFor([this, dialog, count = std::stoul(a[1]), made = false]() mutable {
                if (dialog == nullptr || !dialog->isVisible())
                    return false;
                if (!made) {
                    // The proposed lap is written before MakeLineup so that it is the window's own
                    // proposal and not a value left after the line-up was made.
                    ScriptJournal("tplineupflag proposed " + std::to_string(dialog->GetLapEdit()));
                    dialog->MakeLineup();
                    made = true;
                }
                CLineupListCtrl* list = dialog->GetList();
                // Unlike "tplineup" this also needs the window's done state, so the lap read back
                // belongs to the finished line-up.
                if ((dialog->GetState() & CLineupDialog::kStateDone) == 0 || !list->IsBuilt() ||
                    list->GetEntries().size() < count)
                    return false;
                std::string line = "tplineupflag lap " + std::to_string(list->GetLap());
                for (int i = 0; i < static_cast<int>(list->GetEntries().size()); ++i)
                    line += " " + list->CellText(i, 1);
                ScriptJournal(line);
                Shot(dialog, "TimingLineupRedFlag");
                return true;
            });
        } else if (a[0] == "tplineupundo") {
            // Undo Lineup in the line-up window; the question is answered with its default, Yes.
            CLineupDialog* dialog = nullptr;
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CLineupDialog*>(component.get()))
                    dialog = found;
            // click() runs the handler before it returns, the question included, so "done" is
            // written when the undo has been asked for and answered. The Yes comes from the
            // message box handler and holds as long as no earlier step has set the answer to no.
            if (dialog != nullptr)
                dialog->GetDlgItem<QPushButton>(CLineupDialog::kUndoId)->click();
            ScriptJournal(std::string("tplineupundo ") + (dialog != nullptr ? "done" : "none"));
        } else if (a[0] == "lapdeleted") {
            // Waits until exactly N rows of the run's lap view are marked deleted.
            CRMLapView* view = m_services.rmComm->GetLapView(Run(a[1])->GetId());
            m_lapViewHolder.AttachLapView(view);
            // The count must match exactly, so rows deleted beyond the expected number keep the
            // step from ending. A view that has not loaded does not count, even for N = 0.
            m_script.WaitFor([this, view, line = "lapdeleted " + a[1] + " " + a[2], count = std::stoul(a[2])] {
                const std::vector<CRMLapViewRow*>& rows = view->GetOrderedRows();
                if (!view->IsLoaded() ||
                    static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const CRMLapViewRow* r) {
                        return (r->m_flags & 1) != 0;
                    })) != count)
                    return false;
                ScriptJournal(line);
                return true;
            });
        } else if (a[0] == "logwait") {
            // "logwait TEXT N": until the console's log files hold N lines with TEXT, each journaled.
            const auto lines = [text = a[1]] {
                // Reads all files in the log folder from the start on each tick. That is plain but
                // right for files that grow: no position has to be remembered. The error code
                // keeps a folder that does not exist yet from throwing; it reads as no lines.
                std::vector<std::string> found;
                const std::string folder = g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Log/";
                std::error_code ignored;
                for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
                    std::ifstream file(entry.path());
                    for (std::string line; std::getline(file, line);)
                        if (line.find(text) != std::string::npos)
                            found.push_back(line);
                }
                return found;
            };
            // N is a minimum: when more lines hold the text by then, each of them is journalled,
            // file by file in the order the directory gives them.
            m_script.WaitFor([lines, count = std::stoul(a[2])] {
                const std::vector<std::string> found = lines();
                if (found.size() < count)
                    return false;
                for (const std::string& line : found)
                    ScriptJournal("log " + line);
                return true;
            });
        } else if (a[0] == "waitfile") {
            // A gate the test opens by making the file.
            m_script.WaitFor([path = a[1]] { return std::filesystem::exists(path); });
        } else if (a[0] == "tpprintlaps") {
            // The page's print-out task: every N lead laps on the printer named, as the operator sets
            // it (the printer as Change would have chosen it), and Close.
            CPrintSchedulerDialog* dialog = nullptr;
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CPrintSchedulerDialog*>(component.get()))
                    dialog = found;
            TimingPage()->OnCommand(CTimingPage::kPrintScheduler);
            m_script.WaitFor([this, dialog, laps = std::stoi(a[1]), printer = a[2]] {
                if (dialog == nullptr || !dialog->isVisible())
                    return false;
                // The name goes straight into the schedule, in place of the printer choice window,
                // and before the radio button and the count, so the schedule is complete when the
                // window is closed.
                TimingPage()->GetPrintSchedule()->m_printerName = printer;
                // Real clicks and a value set in the spin box are used so that the dialog's own
                // handlers carry the settings over. The check after Close tells "set" when the
                // window has hidden itself.
                dialog->GetDlgItem<QRadioButton>(CPrintSchedulerDialog::kLapsRadioId)->click();
                dialog->GetDlgItem<QSpinBox>(CPrintSchedulerDialog::kLapsEditId)->setValue(laps);
                Shot(dialog, "TimingPrintScheduler");
                dialog->GetDlgItem<QPushButton>(CPrintSchedulerDialog::kCloseId)->click();
                ScriptJournal(std::string("tpprintlaps ") + (dialog->isVisible() ? "shown" : "set"));
                return true;
            });
        } else if (a[0] == "tpprinted") {
            // The print-outs the scheduler started (their lead laps) once the preview has written N.
            CPrintSchedulerDialog* dialog = nullptr;
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CPrintSchedulerDialog*>(component.get()))
                    dialog = found;
            // Waits until the preview has written at least N outputs and is not waiting for
            // another, then lists what the scheduler noted. Before the first print there may be no
            // preview or no dialog in it, which counts as not ready.
            m_script.WaitFor([this, dialog, count = std::stoi(a[1])] {
                CPrintPreview* preview = ConsolePrintPreview(*CDialogLib::Instance());
                if (dialog == nullptr || preview == nullptr || preview->GetDialog() == nullptr ||
                    preview->GetDialog()->GetOutputCount() < count || preview->GetDialog()->IsWaiting())
                    return false;
                std::string line = "tpprinted";
                for (const int64_t lap : dialog->GetPrinted())
                    line += " " + std::to_string(lap);
                ScriptJournal(line);
                return true;
            });
        } else if (a[0] == "tpassignclose") {
            // The assign-passing window closed once it shows a passing, which stays unassigned.
            CAssignPassingDialog* dialog = nullptr;
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CAssignPassingDialog*>(component.get()))
                    dialog = found;
            // Asks only for the window to be visible, then closes it through its cancel path and
            // writes whether it has really hidden itself.
            m_script.WaitFor([this, dialog] {
                if (dialog == nullptr || !dialog->isVisible())
                    return false;
                dialog->OnCancel();
                ScriptJournal(std::string("tpassignclose ") + (dialog->isVisible() ? "shown" : "hidden"));
                return true;
            });
        } else if (a[0] == "trtransponder") {
            // Looks at the first transponder of the competitor. A competitor that is not there, or
            // has none yet, keeps the wait going, so the step can follow directly on an assignment
            // that the server still has to send back.
            m_script.WaitFor([this, a] {
                const CBaseCompetitor* c = Competitor(a[1], a[2]);
                if (c == nullptr || c->GetTransponderCount() == 0 || c->m_transponders.front() != std::stoul(a[3]))
                    return false;
                ScriptJournal("trtransponder " + a[1] + " " + a[2] + " " + a[3]);
                return true;
            });
        } else if (a[0] == "tpshort") {
            // The short-lap question once it shows, answered "yes" or "no".
            CAcceptPassingDialog* dialog = nullptr;
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CAcceptPassingDialog*>(component.get()))
                    dialog = found;
            m_script.WaitFor([this, dialog, yes = a[1] == "yes"] {
                if (dialog == nullptr || !dialog->isVisible())
                    return false;
                // The detail text may have several lines; line breaks become blanks because the
                // journal is read line by line.
                ScriptJournal("tpshort asked " +
                              dialog->GetDlgItem<QLabel>(CAcceptPassingDialog::kQuestionId)->text().toStdString() +
                              " / " +
                              dialog->GetDlgItem<QLabel>(CAcceptPassingDialog::kDetailId)
                                  ->text()
                                  .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                  .toStdString());
                Shot(dialog, "TimingShortLap");
                if (yes)
                    dialog->OnYes();
                else
                    dialog->OnNo();
                return true;
            });
        } else if (a[0] == "tpautofinish") {
            // The auto-finish window once it shows: its caption and counter, then "plus", "minus" or
            // "cancel".
            CAutoFinishDialog* dialog = nullptr;
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CAutoFinishDialog*>(component.get()))
                    dialog = found;
            // Words other than "plus" and "minus" cancel the auto-finish. Caption and counter are
            // journalled before the action and so show the state the operator would have seen when
            // deciding.
            m_script.WaitFor([this, dialog, action = a[1]] {
                if (dialog == nullptr || !dialog->isVisible())
                    return false;
                ScriptJournal("tpautofinish " + dialog->windowTitle().toStdString() + " / " +
                              dialog->GetDlgItem<CZTLCounter>(CAutoFinishDialog::kCounterId)->GetText());
                Shot(dialog, "TimingAutoFinish");
                if (action == "plus")
                    dialog->OnPlus();
                else if (action == "minus")
                    dialog->OnMinus();
                else
                    dialog->OnCancelAutoFinish();
                return true;
            });
        } else if (a[0] == "runfinish") {
            // Reads the client's copy at once and does not wait, so a script puts a waiting step
            // before it when the server's answer to a change is still on its way.
            const CBaseRun* run = Run(a[1]);
            ScriptJournal("runfinish " + a[1] + " method " + std::to_string(run->m_finishMethod) + " distance " +
                          std::to_string(run->m_raceDistance));
        } else if (a[0] == "tpflagtime") {
            // Enter on a flag row of the passing list opens the flag time dialog; its hours go one
            // up and OK is pressed.
            auto* poll = new QTimer();
            // Set up before Enter is sent, as the flag time dialog is modal and holds the sending
            // call until it closes. The timer then finds it as the active modal window and works
            // it from inside.
            QObject::connect(poll, &QTimer::timeout, [this, poll] {
                auto* dialog = dynamic_cast<CFlagDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr)
                    return;
                poll->deleteLater();
                poll->stop();
                auto* picker = dialog->GetDlgItem<CZTLDateTimeCtrl>(CFlagDialog::kPickerId);
                // The focus must be on the hours first, because the Up key changes the field that
                // has it. The picker's new text is written before OK closes the dialog.
                picker->SetFocusField(CZTLDateTimeCtrl::FIELD_HOURS);
                picker->HandleKey(Qt::Key_Up, Qt::NoModifier);
                ScriptJournal("tpflagtime " + picker->GetWindowTextUTF8());
                Shot(dialog, "TimingFlagTime");
                dialog->OnOK();
            });
            poll->start(10);
            CLapViewListCtrl* list = PassingList();
            list->SelectAll(false);
            list->SetItemState(std::stoi(a[1]), LVIS_SELECTED, LVIS_SELECTED);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // Sent straight to the list and handled before the call returns, which is after the
            // timer has pressed OK. The row selected just above is the one the dialog is about.
            QApplication::sendEvent(list, &enter);
        } else if (a[0] == "flagtimes") {
            // The passing times of the run's flag rows once one of them is at the time given (us).
            CRMLapView* view = m_services.rmComm->GetLapView(Run(a[1])->GetId());
            m_lapViewHolder.AttachLapView(view);
            // Builds the line of all flag rows on each tick and journals it once one of them has
            // exactly the given microseconds. A changed flag comes back from the server as a row
            // with a new time, so the old rows alone do not end the wait.
            m_script.WaitFor([this, view, name = a[1], at = std::stoll(a[2])] {
                std::string line;
                bool found = false;
                for (const CRMLapViewRow* row : view->GetOrderedRows())
                    if (row->GetKind() == CRMLapViewRow::kKindFlag) {
                        line += " " + std::to_string(row->m_passingTime);
                        found = found || row->m_passingTime == at;
                    }
                if (!view->IsLoaded() || !found)
                    return false;
                ScriptJournal("flagtimes " + name + line);
                return true;
            });
        } else if (a[0] == "lapflags") {
            // The run's flag rows as the result manager serves them, once there are that many.
            CRMLapView* view = m_services.rmComm->GetLapView(Run(a[1])->GetId());
            m_lapViewHolder.AttachLapView(view);
            // Each flag row reads colour/type. At least the given number of them must be there,
            // and the view must have loaded.
            m_script.WaitFor([this, view, name = a[1], count = std::stoul(a[2])] {
                std::string line;
                size_t flags = 0;
                for (const CRMLapViewRow* row : view->GetOrderedRows())
                    if (row->GetKind() == CRMLapViewRow::kKindFlag) {
                        ++flags;
                        line += " " + std::to_string(row->GetFlagColour()) + "/" + std::to_string(row->GetFlagType());
                    }
                if (!view->IsLoaded() || flags < count)
                    return false;
                ScriptJournal("lapflags " + name + line);
                return true;
            });
        } else if (a[0] == "tpshown") {
            ScriptJournal("timing shown " + ShownRunName());
        } else if (a[0] == "tpbound") {
            // Whether the header is still bound to a run, deleted or not.
            ScriptJournal(std::string("timing bound ") + (TimingPage()->GetHeader()->HasRun() ? "1" : "0"));
        } else if (a[0] == "tptimelines") {
            // The timeline list of the selected event's track once it holds the rows.
            m_script.WaitFor([this, rows = std::stoi(a[1])] {
                // The row count must match and the list must not be hidden. "foot" is the number
                // of pixels left below the list: QRect's bottom() is the last row inside, hence
                // the extra 1. In a page 600 high, a list from 400 with a height of 150 has its
                // bottom at 549 and a foot of 600 - 549 - 1 = 50.
                const CDMTimelineListBox* list = TimingPage()->GetTimelines();
                if (list->GetCount() != rows || list->isHidden())
                    return false;
                ScriptJournal("timing timelines " + std::to_string(list->GetCount()) + " height " +
                              std::to_string(list->height()) + " foot " +
                              std::to_string(TimingPage()->height() - list->geometry().bottom() - 1));
                return true;
            });
        } else if (a[0] == "tpwait") {
            m_script.WaitFor([this, name = a[1]] { return ShownRunName() == name; });
        } else if (a[0] == "tppick") {
            TimingPage()->SelectRun(Run(a[1]));
        } else if (a[0] == "tpevent") {
            // The event the frame gives the page, as the setup page's event choice does.
            TimingPage()->SelectEvent(Event(a[1]));
        } else if (a[0] == "tpnewrun") {
            // The page's "Create a new run" task: the run dialog opens through the command library
            // (the run dialog's steps act in it).
            QTimer::singleShot(0, [] {
                // Started from a zero timer because the command stays inside the run dialog until
                // that closes. Called directly, it would hold the script's step, and the steps
                // meant for the open dialog could not run.
                TimingPage()->OnCommand(CTimingPage::kNewRun);
                ScriptJournal("rd closed");
            });
            // The next step must find the dialog open, so the wait asks the list of open modal
            // dialogs for a run dialog that is visible. The zero timer fires in between.
            m_script.WaitFor([] {
                for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
                    if (dynamic_cast<CRunDialog*>(d) != nullptr && d->isVisible())
                        return true;
                return false;
            });
        } else if (a[0] == "tpclear") {
            TimingPage()->OnCommand(CTimingPage::kClearResults);
        } else if (a[0] == "tpoval") {
            // With a further word the change is made inside the Clear results question, else
            // directly and then waited for until the client reads the new value back.
            const int64_t value = std::stoll(a[1]);
            if (a.size() > 2) {
                // Changed while the Clear results question is open: the header stays until it closes.
                DuringQuestion() = [this, value] {
                    CTimingPage* page = TimingPage();
                    // Noted before the parameter changes, so the difference written at the end
                    // counts the rebuilds that took place while the question was open.
                    const int builds = page->GetHeaderBuilds();
                    m_services.rmComm->SetInt64Parameter("Enable Oval", value);
                    // The QPointer keeps the comparison honest: if the header were destroyed it
                    // would be null and differ from the page's new one, whereas a plain pointer
                    // might equal a new header at the same address.
                    QPointer<CTimingContainer> header = page->GetHeader();
                    QElapsedTimer waited;
                    waited.start();
                    // The question box here is the handler's call and has no loop of its own, so
                    // events are processed by hand until the page has noted the rebuild, for 5
                    // seconds at most. The change needs the event loop to reach the page.
                    while (!page->IsRebuildPending() && waited.elapsed() < 5000)
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
                    ScriptJournal(std::string("during question pending ") + (page->IsRebuildPending() ? "1" : "0") +
                                  " same header " + (header == page->GetHeader() ? "1" : "0") + " rebuilt " +
                                  std::to_string(page->GetHeaderBuilds() - builds));
                };
                // Raises the question, whose handler takes the hook just set. The hook has run by
                // the time this returns.
                TimingPage()->OnCommand(CTimingPage::kClearResults);
            } else {
                m_services.rmComm->SetInt64Parameter("Enable Oval", value);
                m_script.WaitFor(
                    [this, value] { return m_services.rmComm->GetInt64Parameter("Enable Oval") == value; });
            }
        } else if (a[0] == "tpstate") {
            CTimingPage* page = TimingPage();
            ScriptJournal(std::string("timing lineup ") + (page->HasLineupTask() ? "1" : "0") + " builds " +
                          std::to_string(page->GetHeaderBuilds()) + " pending " +
                          (page->IsRebuildPending() ? "1" : "0") + " shown " + ShownRunName());
        } else if (a[0] == "tpshot") {
            Shot(TimingPage(), a[1]);
        } else {
            return false;
        }
        return true;
    }

    // Each update's wait for its paint, journalled (the "trbound" step).
    void TrBound()
    {
        // The hook comes off first, so that no further updates or paints are noted while the lists
        // are being read.
        TimingResults()->GetResultList()->SetPaintHook({});
        const int64_t spacing = static_cast<int64_t>(CRMListCtrl::kRefreshSpacingMs) * 1000;
        const int64_t tick = TimingResults()->GetResultList()->GetRefreshInterval() * 1000;
        const int64_t slack = 60000;
        std::vector<int64_t> waits;
        int late = 0;
        for (const int64_t update : m_viewUpdates) {
            // Paint times are appended in the order of one monotonic clock and so are sorted,
            // which lower_bound needs. It finds the first paint at or after the update.
            const auto next = std::lower_bound(m_paints.begin(), m_paints.end(), update);
            // A paint shortly before the update means the list is allowed to hold the refresh back
            // until its timer ticks. Without one the refresh spacing is the limit. Assume a
            // spacing of 100 ms: an update at 1000 ms is "recent" with the last paint at 950 ms,
            // but not with one at 850 ms.
            const bool recent = next != m_paints.begin() && update - *(next - 1) < spacing;
            // An update without a later paint gets the largest possible wait, so it is counted as
            // late and not left out. "trbound" waits for the paint of the last update first.
            const int64_t wait = next != m_paints.end() ? *next - update : INT64_MAX;
            waits.push_back(wait);
            // The limit gets 60 ms on top, to leave room for the scheduling of the process. Each
            // late update is journalled with its wait, in microseconds.
            if (wait > (recent ? tick : spacing) + slack) {
                ++late;
                ScriptJournal("trlate " + std::to_string(wait) + (recent ? " recent" : ""));
            }
        }
        std::sort(waits.begin(), waits.end());
        const auto at = [&waits](double q) {
            // The index is cut down to a whole number: of five sorted waits the median is number
            // 0.5 * 4 = 2, the third, and the 99 % value number 3.96, cut to 3, the fourth and not
            // the largest. Without updates the result is 0.
            return waits.empty() ? 0 : waits[static_cast<size_t>(q * static_cast<double>(waits.size() - 1))];
        };
        ScriptJournal("trbound updates " + std::to_string(waits.size()) + " late " + std::to_string(late) + " p50us " +
                      std::to_string(at(0.5)) + " p99us " + std::to_string(at(0.99)) + " rows " +
                      std::to_string(TimingResults()->GetResultList()->GetItemCount()));
    }

    // Selects the rows whose number is among the words after the first, and only those.
    static void SelectNumbers(CRMListCtrl& list, const std::vector<std::string>& a)
    {
        // Each row is set or cleared, so the selection afterwards does not depend on the one
        // before. The search begins after the first word, which is the step's name. The mask
        // limits the change to the selected state and leaves a row's focus alone. The list must
        // have an open view.
        CTTView* view = list.GetOpenView();
        const int column = view->FindColumnIndex("lgHeader_No");
        for (int item = 0; item < list.GetItemCount(); ++item) {
            const std::string number = view->GetOrderedRows()[static_cast<size_t>(item)]->GetCell(column)->GetText();
            const bool select = std::find(a.begin() + 1, a.end(), number) != a.end();
            list.SetItemState(item, select ? LVIS_SELECTED : 0u, LVIS_SELECTED);
        }
    }
    // The menu's commands, * checked and (when asked) ~ greyed and ^ with a picture, pop-ups in
    // brackets; the texts of the provisional slots go to slots when given.
    static std::string MenuCommands(const CZTLMenu& menu, bool greyed, std::vector<std::string>* slots,
                                    bool pictures = false)
    {
        std::string items;
        // A std::function, since the lambda calls itself for pop-ups and needs a name to refer to.
        // A pop-up is tested for before the command, and items with neither, such as separators,
        // are left out. A pop-up that holds the checked command 5 reads " [ 5* ]".
        std::function<void(const CZTLMenu&)> walk = [&](const CZTLMenu& m) {
            for (int i = 0; i < m.GetMenuItemCount(); ++i) {
                const CZTLMenuData* item = m.GetItem(i);
                if (item->m_pPopup != nullptr) {
                    items += pictures && !item->m_image.isNull() ? " [^" : " [";
                    walk(*item->m_pPopup);
                    items += " ]";
                } else if (item->m_nCommand != 0) {
                    items += " " + std::to_string(item->m_nCommand) + ((item->m_nFlags & MF_CHECKED) != 0 ? "*" : "") +
                             (greyed && (item->m_nFlags & MF_GRAYED) != 0 ? "~" : "") +
                             (pictures && !item->m_image.isNull() ? "^" : "");
                    // Commands from 34017 to 34027 are the provisional slots, whose texts are made
                    // at run time; the command number alone would not show what the operator
                    // reads.
                    if (slots != nullptr && item->m_nCommand >= 34017 && item->m_nCommand <= 34027)
                        slots->push_back(item->m_pszText.toStdString());
                }
            }
        };
        walk(menu);
        return items;
    }

    CResultView* TimingResults() const { return TimingPage()->GetHeader()->GetDialog()->GetFrame()->GetResultView(); }
    // A competitor of the run by its number; null when gone.
    CBaseCompetitor* Competitor(const std::string& run, const std::string& number)
    {
        // Searches the run's competitors as the client holds them, so the run must be followed. It
        // is called on each tick of several waits and tells a removed competitor by null, which
        // "trgone" waits for.
        CCompetitorContainer* competitors = dynamic_cast<CRun*>(Run(run))->GetCompetitors();
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
            if (c->m_number == number)
                return c;
        return nullptr;
    }

    // The total shown for the competitor in the timing results; empty when not there.
    std::string ShownTotal(const std::string& number) const
    {
        // Reads the list's view, not its pixels: the value here can be newer than the painted row.
        // LatencyRounds uses that difference to tell arrival from paint. A competitor without a
        // row, and a view that is not open, both give the empty text.
        const CTTView* view = TimingResults()->GetResultList()->GetOpenView();
        if (view == nullptr)
            return {};
        for (const CTTViewRow* row : view->GetOrderedRows()) {
            const CTTViewCell* no = view->GetCell(*row, "lgHeader_No");
            const CTTViewCell* total = view->GetCell(*row, "lgHeader_TotalTm");
            if (no != nullptr && total != nullptr && no->GetText() == number)
                return total->GetText();
        }
        return {};
    }
    static int64_t ThreadCpuMicros()
    {
        // The thread's own CPU clock stands still while the thread waits for events, so the figure
        // is the work of the calling thread and not the time that went by.
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
    }
    // mode "paint": the results row shows the new total; "lapview": the passing list paints the
    // new passing's row; "relay": the run's passings as the store hears them. With a gap, each
    // crossing goes at least that many milliseconds after the last one showed.
    void LatencyRounds(const std::string& name, int rounds, const std::string& mode, int gapMs)
    {
        // The run must have at least one competitor, as the rounds go round them by a remainder.
        // The competitors should be those of the "competitors" step, since the crossings below are
        // sent with the transponders it gives out.
        auto* run = dynamic_cast<CRun*>(Run(name));
        const int count = run->GetCompetitors()->GetCount();
        // True in the modes that end a round in a paint hook, false for "relay", where the
        // observer's Update ends it. Done() must be reached by one of the two, or the rounds would
        // stop after the first crossing.
        m_latency.paint = mode != "relay";
        m_latency.mode = mode;
        m_latency.clock.start();
        m_latency.cpuStart = ThreadCpuMicros();
        if (mode == "paint") {
            // Besides the paint, when the view first held the new total: the wait splits into the
            // way to the console's view and the console's own part.
            TimingResults()->GetResultList()->SetPaintHook(
                {[this] {
                     // Runs when the view has been updated. Only the first update that shows a new
                     // total is noted, hence the test for arrived below zero; Done() sets it back
                     // for the next round.
                     if (m_latency.pending && m_latency.arrived < 0 &&
                         ShownTotal(m_latency.number) != m_latency.before) {
                         m_latency.arrived = m_latency.clock.nsecsElapsed() / 1000;
                         // A refresh still pending at this moment means that the list holds the
                         // paint back for its spacing, and the round is counted as deferred.
                         if (TimingResults()->GetResultList()->IsRefreshPending())
                             ++m_latency.deferred;
                     }
                 },
                 [this] {
                     // Runs at a paint. The round is over when the total has changed by then;
                     // paints for other reasons come before that and leave it pending.
                     if (m_latency.pending && ShownTotal(m_latency.number) != m_latency.before)
                         m_latency.Done();
                 }});
        } else if (mode == "lapview") {
            // Here a round ends with the first paint of a list that has more rows than before the
            // crossing, since a passing adds a row instead of changing one.
            PassingList()->SetPaintHook([this] {
                if (m_latency.pending && PassingList()->GetItemCount() > m_latency.rows)
                    m_latency.Done();
            });
        } else {
            // The store follows the run's passings (113 relayed back) once it holds them.
            static_cast<CPassingsSubject*>(run)->AddObserver(&m_latency);
            // The passings the run already has are requested first. The tick function waits for
            // them to be loaded, so that their arrival is not taken for the answer to a crossing.
            run->RequestPassings();
        }
        // One crossing per tick of the script: the next goes once the last one has shown.
        m_script.WaitFor([this, run, rounds, count, gapMs, r = 0]() mutable {
            // Called on each tick and returns false until the last round is done. A tick either
            // finds the round still open, waits out the gap, ends the measurement, or sends the
            // next crossing; r counts the crossings sent and lives in the lambda between ticks.
            if (m_latency.pending || (!m_latency.paint && !run->ArePassingsLoaded()))
                return false;
            // shownAt stays -1 until a first crossing has shown, so the first round is not held
            // back by the gap.
            if (m_latency.shownAt >= 0 && m_latency.clock.nsecsElapsed() / 1000 - m_latency.shownAt < gapMs * 1000LL)
                return false;
            // Reached only with nothing pending, so the last crossing has been shown and its wait
            // is in the figures.
            if (r == rounds) {
                // Takes the waits by value because sorting them must not disturb the order in
                // which they were collected. The index is cut down as in TrBound.
                const auto quantiles = [](std::vector<int64_t> waits) {
                    std::sort(waits.begin(), waits.end());
                    const auto at = [&waits](double q) {
                        return waits.empty() ? 0
                                             : waits[static_cast<size_t>(q * static_cast<double>(waits.size() - 1))];
                    };
                    return " p50us " + std::to_string(at(0.5)) + " p99us " + std::to_string(at(0.99));
                };
                // The CPU time is that of the whole measurement divided by the rounds, the
                // script's own ticks included; with 0 rounds the divisor is kept at 1.
                std::string line = "latency " + m_latency.mode + " n " + std::to_string(m_latency.waits.size()) +
                                   quantiles(m_latency.waits) + " cpuus " +
                                   std::to_string((ThreadCpuMicros() - m_latency.cpuStart) / std::max(1, rounds));
                // Only the "paint" mode notes an arrival, so for the other modes these lists stay
                // empty and the split is left out of the line.
                if (!m_latency.toView.empty())
                    line += " toview" + quantiles(m_latency.toView) + " inconsole" + quantiles(m_latency.inConsole) +
                            " deferred " + std::to_string(m_latency.deferred);
                ScriptJournal(line);
                // The hook or the observer of the mode is taken off again. Left in place it would
                // go on being called for later steps.
                if (m_latency.mode == "paint")
                    TimingResults()->GetResultList()->SetPaintHook({});
                else if (m_latency.mode == "lapview")
                    PassingList()->SetPaintHook({});
                else
                    static_cast<CPassingsSubject*>(run)->RemoveObserver(&m_latency);
                return true;
            }
            // Competitor c crosses for lap k, a minute of race time apart.
            const int c = r % count + 1;
            // Lap after lap, the competitors in turn. With 3 competitors, r = 4 gives c = 4 % 3 +
            // 1 = 2 and k = 4 / 3 + 1 = 2, so transponder 1002 crosses at 1000000 + 2 * 60000000 +
            // 2 * 100000 = 121200000 microseconds, or 121.2 s.
            const int k = r / count + 1;
            ++r;
            m_latency.number = std::to_string(c);
            // The old total or row count must be read before the crossing is sent, as the hooks
            // recognise the new state by its difference from these.
            m_latency.before = m_latency.mode == "paint" ? ShownTotal(m_latency.number) : std::string();
            m_latency.rows = m_latency.mode == "lapview" ? PassingList()->GetItemCount() : 0;
            CModifyPassing* passing = run->NewPassing();
            passing->m_timelineId = kTimelineStartFinish;
            passing->m_transponder = 1000u + static_cast<uint32_t>(c);
            passing->SetTime(1000000 + static_cast<int64_t>(k) * 60000000 + static_cast<int64_t>(c) * 100000);
            // Set before the commit, since the answer may be heard from inside it; a round not yet
            // marked pending would be missed.
            m_latency.pending = true;
            m_latency.sent = m_latency.clock.nsecsElapsed() / 1000;
            run->Commit(0, 0);
            return false;
        });
    }

    // The timing window's result view and lists on the shown run.
    bool TimingResultStep(const std::vector<std::string>& a)
    {
        if (a[0] == "classes") {
            auto* run = dynamic_cast<CRun*>(Run(a[1]));
            // Each further word is NUMBER=CLASS, split at the first equals sign, so "3=A" puts
            // competitor 3 into class A. The changes to all of them go out in one commit.
            for (size_t k = 2; k < a.size(); ++k) {
                const size_t equals = a[k].find('=');
                run->ModifyCompetitor(CompetitorId(run, a[k].substr(0, equals)))->m_class = a[k].substr(equals + 1);
            }
            run->Commit(0, 0);
            // Checks the last pair alone, which is enough because the pairs were committed
            // together.
            m_script.WaitFor([this, name = a[1], last = a.back()] {
                const size_t equals = last.find('=');
                const CBaseCompetitor* c = Competitor(name, last.substr(0, equals));
                return c != nullptr && c->m_class == last.substr(equals + 1);
            });
        } else if (a[0] == "minlap") {
            // The run's minimum lap time in seconds.
            const int64_t minimum = static_cast<int64_t>(std::stod(a[2]) * 1e6);
            // The minimum comes in seconds and is kept in microseconds, like the other times of a
            // run.
            ChangeRun(
                a[1], [minimum](CModifyRun& r) { r.m_minimumLapTime = minimum; },
                [minimum](const CBaseRun& r) { return r.m_minimumLapTime == minimum; });
        } else if (a[0] == "singlecar") {
            ChangeRun(
                a[1], [](CModifyRun& r) { r.m_flags |= 0x80; },
                [](const CBaseRun& r) { return (r.m_flags & 0x80) != 0; });
        } else if (a[0] == "warmup") {
            // A warm-up flag at the given second.
            auto* run = dynamic_cast<CRun*>(Run(a[1]));
            // The passing has the flag kind but no colour bits, while "green" and "flag" set them.
            // That is what makes this one the warm-up flag.
            CModifyPassing* passing = run->NewPassing();
            passing->m_timelineId = kTimelineStartFinish;
            passing->m_bits = CBasePassing::kKindFlag;
            passing->SetTime(static_cast<int64_t>(std::stod(a[2]) * 1e6));
            run->Commit(0, 0);
        } else if (a[0] == "scqshown") {
            // The single-car panel once it shows the run: its two boxes.
            m_script.WaitFor([this] {
                // The run id must agree with the page's shown run, because right after a change of
                // run the panel can still show the boxes of the previous one.
                const CSingleCarQualifyingDialog* panel = Panel();
                if (panel == nullptr || panel->isHidden() || TimingPage()->GetShownRun() == nullptr ||
                    panel->GetRunId() != TimingPage()->GetShownRun()->GetId())
                    return false;
                ScriptJournal("scq shown" + PanelBoxes());
                return true;
            });
        } else if (a[0] == "scqbox") {
            // The operator clicks the "finish" or "warmup" box.
            Panel()
                ->GetDlgItem<QCheckBox>(a[1] == "finish" ? CSingleCarQualifyingDialog::kInsertFinishId
                                                         : CSingleCarQualifyingDialog::kInsertWarmupId)
                ->click();
            // Written straight after the click, so it tells the panel's own state and not what the
            // server has confirmed. "scqboxes" is the step that waits.
            ScriptJournal("scqbox" + PanelBoxes());
        } else if (a[0] == "scqboxes") {
            // Waits until the boxes read as given ("F1 W0"), as another client set them.
            m_script.WaitFor([this, want = " " + a[1] + " " + a[2]] {
                if (PanelBoxes() != want)
                    return false;
                ScriptJournal("scqboxes" + want);
                return true;
            });
        } else if (a[0] == "scqontrack") {
            // Waits until the car of the number is on track with a last lap, then writes the car,
            // its last lap and its laps to go.
            m_script.WaitFor([this, number = a[1]] {
                const CSingleCarQualifyingDialog* panel = Panel();
                const auto text = [panel](int id) { return panel->GetDlgItem<QLabel>(id)->text().toStdString(); };
                const std::string last = text(CSingleCarQualifyingDialog::kLastId);
                // The number is searched with ": " before it and a blank behind it, so 2 is not
                // found in 12. A last lap that is empty or still reads "--:--.---" means the car
                // has not completed one.
                if (text(CSingleCarQualifyingDialog::kOnTrackId).find(": " + number + " ") == std::string::npos ||
                    last.empty() || last == "--:--.---")
                    return false;
                ScriptJournal("scqontrack" + text(CSingleCarQualifyingDialog::kOnTrackId) + " / " +
                              text(CSingleCarQualifyingDialog::kLastId) + " / " +
                              text(CSingleCarQualifyingDialog::kToGoId));
                return true;
            });
        } else if (a[0] == "scqselect") {
            // Once the panel lists the given number of cars after the warm-up flag, the car of the
            // number is chosen in the menu.
            m_script.WaitFor([this, count = std::stoul(a[1]), number = a[2], oval = a.size() > 3] {
                // Waits for enough candidates first, as the menu is built from them when it opens
                // and is not refilled afterwards.
                CSingleCarQualifyingDialog* panel = Panel();
                if (panel->Candidates().size() < count)
                    return false;
                // The handler is shared by the whole console. It is put back right after the menu,
                // which is possible here because OnSelectOtherQualifier returns only when the menu
                // has been answered.
                auto saved = CDialogLib::PopupMenuHandler();
                CDialogLib::PopupMenuHandler() = [this, number, oval](CZTLMenu& menu) -> unsigned {
                    if (oval)
                        WhileMenuOpen();
                    std::string items;
                    unsigned chosen = 0;
                    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                        const CZTLMenuData* item = menu.GetItem(i);
                        const std::string text = item->m_pszText.toStdString();
                        items += " [" + text + ((item->m_nFlags & MF_CHECKED) != 0 ? "*" : "") + "]";
                        // A match must stand at the start of the text, as "12 - " for car 12. The
                        // result stays 0, which is no command, when the car is not in the menu.
                        // The whole menu is journalled either way, checked items with a star.
                        if (text.rfind(number + " - ", 0) == 0)
                            chosen = item->m_nCommand;
                    }
                    ScriptJournal("scqmenu" + items);
                    return chosen;
                };
                // Opens the menu and so calls the handler above from inside this call, with "oval"
                // including the wait for the other console.
                panel->OnSelectOtherQualifier();
                CDialogLib::PopupMenuHandler() = saved;
                return true;
            });
        } else if (a[0] == "scqflag") {
            // One of the panel's flag buttons: warmup, green, finish, extra.
            const std::map<std::string, int> ids = {{"warmup", CSingleCarQualifyingDialog::kWarmupId},
                                                    {"green", CSingleCarQualifyingDialog::kGreenId},
                                                    {"finish", CSingleCarQualifyingDialog::kFinishId},
                                                    {"extra", CSingleCarQualifyingDialog::kExtraId}};
            auto* button = Panel()->GetDlgItem<QPushButton>(ids.at(a[1]));
            // The enabled state is noted before the click, which may change it. Clicking a
            // disabled button has no effect in Qt, so the line explains why a flag did not come. A
            // word not in the table throws from at().
            ScriptJournal("scqflag " + a[1] + (button->isEnabled() ? " enabled" : " disabled"));
            button->click();
        } else if (a[0] == "tpdetails") {
            // The passing details window once it shows a row: its fifteen values.
            CPassingDialog* dialog = nullptr;
            for (const auto& component : TimingPage()->GetHeader()->GetDialog()->GetManager()->GetComponents())
                if (auto* found = dynamic_cast<CPassingDialog*>(component.get()))
                    dialog = found;
            // A shown row is asked for besides the visible window, because the window can be open
            // before a passing has been chosen for it. Column 1 holds the values, column 0 their
            // names.
            m_script.WaitFor([this, dialog] {
                if (dialog == nullptr || !dialog->isVisible() || dialog->GetShownRow() == nullptr)
                    return false;
                std::string line = "tpdetails";
                for (int k = 0; k < CPassingInfoListCtrl::kLines; ++k)
                    line += " [" + dialog->GetList()->GetItemTextUTF8(k, 1) + "]";
                ScriptJournal(line);
                Shot(dialog, "TimingPassingDetails");
                return true;
            });
        } else if (a[0] == "tpinsert") {
            // The page's insert-manual-passing task (the run control's F10).
            TimingPage()->OnCommand(CTimingPage::kInsertManualPassing);
        } else if (a[0] == "dmallow") {
            // Module 3's connection record asked for, until it tells of a link that allows changes.
            CDMComm* dm = m_services.dmComm;
            dm->RequestConnectionSettings();
            // Ends only when the client's record of the link says that changes are allowed. A link
            // that does not allow them leaves the step waiting.
            m_script.WaitFor([this, dm] {
                if (!dm->AllowsApplianceChanges())
                    return false;
                ScriptJournal("dmallow 1");
                return true;
            });
        } else if (a[0] == "tpmonitor") {
            // The page's passing-monitor task, then F12 or nothing: the window's state.
            CTimingPage* page = TimingPage();
            // "task" goes through the page's command, another word through the hot key path, so
            // both ways to the same window can be compared.
            if (a[1] == "task")
                page->OnCommand(CTimingPage::kPassingMonitor);
            else
                page->OnHotKey(123, 0);
            CPassingCounterDialog* counter = page->GetPassingCounter();
            ScriptJournal(std::string("tpmonitor ") + (counter->isVisible() ? "shown" : "hidden") + " [" +
                          counter->GetDlgItem<CZTLCounter>(CPassingCounterDialog::kCounterId)->GetText() + "] beep " +
                          (counter->GetDlgItem<QWidget>(CPassingCounterDialog::kBeepId)->isEnabled() ? "on" : "off") +
                          " " + counter->windowTitle().toStdString());
            if (counter->isVisible())
                Shot(counter, "TimingPassingMonitor");
        } else if (a[0] == "dmtimeline") {
            // Waits until the console's decoder-manager client holds the decoder on the timeline.
            CDMComm* dm = m_services.dmComm;
            const uint32_t decoder = static_cast<uint32_t>(std::stoul(a[1]));
            const uint32_t timeline = static_cast<uint32_t>(std::stoul(a[2], nullptr, 0));
            // The decoder is read as a decimal number, the timeline in decimal or with 0x. The
            // decoder must be known and already lie on that timeline; one on another timeline
            // keeps the wait going.
            m_script.WaitFor([dm, decoder, timeline, words = a] {
                const CDMDecoder* found = dm->GetDecoder(decoder);
                if (found == nullptr || found->m_timelineId != timeline)
                    return false;
                ScriptJournal("dmtimeline " + words[1] + " " + words[2]);
                return true;
            });
        } else if (a[0] == "dmpassings") {
            // Waits until the console's decoder-manager client has heard this many raw passings,
            // then tells what the passing monitor counts.
            if (!m_rawPassings.IsAttachedTo(m_services.dmComm))
                m_services.dmComm->AddObserver(&m_rawPassings);
            // The count goes on from the first "dmpassings" of the script and is not set back, so
            // later steps name totals: after 3 and then 2 more passings the second step asks for
            // 5.
            const int wanted = std::stoi(a[1]);
            m_script.WaitFor([this, wanted] {
                if (m_rawPassings.heard < wanted)
                    return false;
                // The counter window is read in addition to the number heard here, so the line
                // shows whether the monitor has counted what this observer has.
                CPassingCounterDialog* counter = TimingPage()->GetPassingCounter();
                ScriptJournal("dmpassings " + std::to_string(m_rawPassings.heard) + " count " +
                              std::to_string(counter->GetCount()) + " [" +
                              counter->GetDlgItem<CZTLCounter>(CPassingCounterDialog::kCounterId)->GetText() + "]");
                if (counter->isVisible())
                    Shot(counter, "TimingPassingMonitorHeard" + std::to_string(m_rawPassings.heard));
                return true;
            });
        } else if (a[0] == "tpincompatible") {
            // The page's incompatible-transponders task: the window's state.
            CTimingPage* page = TimingPage();
            // Runs the page's task and then tells what became of the window. The command opens it
            // without blocking, so its state can be read straight away.
            page->OnCommand(CTimingPage::kIncompatibleTx);
            CIncompatibleTransponderDialog* window = page->GetIncompatibleTransponders();
            ScriptJournal(std::string("tpincompatible ") + (window->isVisible() ? "shown " : "hidden ") +
                          window->windowTitle().toStdString() + " rows " +
                          std::to_string(window->GetList()->GetItemCount()));
            if (window->isVisible())
                Shot(window, "TimingIncompatibleTransponders");
        } else if (a[0] == "scqshot") {
            Shot(Panel(), a[1]);
        } else if (a[0] == "trtab") {
            // The tab's open view with the parameters the client's view list holds for it.
            CResultView* view = TimingResults();
            // Selecting comes first, and the code the view reports afterwards is used and
            // journalled, not the one asked for: a tab that cannot be selected shows as a
            // difference between the two.
            view->SelectTab(std::stoi(a[1]));
            // Stays null for the sequencer and the run information, which have no list view of
            // this kind. The view's name and parameters are then left out of the line.
            const CTTView* open = nullptr;
            if (view->GetTabCode() == CResultView::kUnrelated)
                open = view->GetUnrelatedList()->GetOpenView();
            else if (view->GetTabCode() != CResultView::kSequencer && view->GetTabCode() != CResultView::kRunInfo)
                open = view->GetResultList()->GetOpenView();
            std::string line = "trtab " + a[1] + " shown " + std::to_string(view->GetTabCode());
            if (open != nullptr) {
                line += " " + open->GetName();
                for (const char* key : {"UniqueID", "SortType", "ShowHidden", "DiffGapDecimals"}) {
                    std::string value;
                    // A parameter that is set reads KEY=value, one that is absent reads KEY-
                    // without a value, so an empty value and a missing one can be told apart.
                    line += std::string(" ") + key + (open->GetParameters().GetString(key, value) ? "=" + value : "-");
                }
                // Says "run" when the view belongs to the run the page shows and "other" when it
                // still has another run's id, which a bare number in the journal would not reveal.
                if (std::string id; open->GetParameters().GetString("UniqueID", id))
                    line += id == std::to_string(TimingPage()->GetShownRun()->m_id) ? " run" : " other";
            }
            line += std::string(" sequencer ") + (view->GetSequencer() != nullptr ? "1" : "0") + " report " +
                    (view->GetReportList()->IsReportOpen() ? std::to_string(view->GetReportList()->GetKind()) + " " +
                                                                 view->GetReportList()->GetSettingsName()
                                                           : "-");
            ScriptJournal(line);
        } else if (a[0] == "trrows") {
            m_script.WaitFor(
                [this, rows = std::stoi(a[1])] { return TimingResults()->GetResultList()->GetItemCount() == rows; });
        } else if (a[0] == "trsearch") {
            CResultView* view = TimingResults();
            // "-" stands for an empty search, as the script splits at blanks and cannot pass an
            // empty word. The row count is read right after setText(), so it shows what the list
            // makes of the search in that same call.
            view->GetSearch()->setText(a[1] == "-" ? QString() : QString::fromStdString(a[1]));
            ScriptJournal("trsearch " + a[1] + " rows " + std::to_string(view->GetResultList()->GetItemCount()) +
                          " showall " + (view->GetShowAll()->isEnabled() ? "1" : "0") + " selected " +
                          std::to_string(view->GetResultList()->GetSelectedCount()));
        } else if (a[0] == "trselect") {
            SelectNumbers(*TimingResults()->GetResultList(), a);
        } else if (a[0] == "trmenu") {
            // Commands with * checked and ~ greyed, pop-ups in brackets; the slots' texts apart.
            CZTLMenu menu;
            std::vector<std::string> slots;
            std::string items;
            if (TimingResults()->GetResultList()->BuildContextMenu(menu))
                items = MenuCommands(menu, true, &slots);
            ScriptJournal("trmenu" + items);
            for (const std::string& slot : slots)
                ScriptJournal("trslot " + slot);
        } else if (a[0] == "tpflags") {
            // The flag buttons in their order: 1 enabled, 0 disabled, h hidden.
            const CPassingView* view = TimingPage()->GetHeader()->GetDialog()->GetFrame()->GetPassingView();
            std::string line = "flags";
            // Hidden is tested before enabled, since a hidden button can still be enabled and
            // would otherwise read 1.
            for (int k = 0; k < 8; ++k)
                line += view->GetFlagButton(k)->isHidden() ? " h" : view->GetFlagButton(k)->isEnabled() ? " 1" : " 0";
            ScriptJournal(line);
        } else if (a[0] == "trimages") {
            // The pictures of each row, by number: the first column's and the class column's.
            CTimingResultListCtrl* list = TimingResults()->GetResultList();
            CTTView* view = list->GetOpenView();
            // The class column may be hidden by the user's settings, and its picture can be asked
            // for only where the list has the column. It is therefore shown first, before its
            // index is looked up.
            list->ShowViewColumnNow("lgHeader_Class");
            const int number = view->FindColumnIndex("lgHeader_No");
            // Two kinds of index meet here: the view's column number is the parameter by which the
            // list finds its own column, whose place may differ.
            const int classes =
                list->FindColumnIndex(static_cast<unsigned long>(view->FindColumnIndex("lgHeader_Class")));
            for (int row = 0; row < list->GetItemCount(); ++row)
                ScriptJournal(
                    "trimage " +
                    std::string(view->GetOrderedRows()[static_cast<size_t>(row)]->GetCell(number)->GetText()) +
                    " first " + std::to_string(list->GetItemImage(row, 0)) + " class " +
                    std::to_string(list->GetItemImage(row, classes)));
        } else if (a[0] == "trcommand") {
            TimingResults()->GetResultList()->OnCommand(static_cast<unsigned>(std::stoul(a[1])));
        } else if (a[0] == "trkey") {
            CResultView* view = TimingResults();
            CRMListCtrl* list = a[1] == "unrelated" ? static_cast<CRMListCtrl*>(view->GetUnrelatedList())
                                                    : static_cast<CRMListCtrl*>(view->GetResultList());
            const std::map<std::string, std::pair<int, Qt::KeyboardModifiers>> keys = {
                {"ctrla", {Qt::Key_A, Qt::ControlModifier}},
                {"delete", {Qt::Key_Delete, Qt::NoModifier}},
                {"insert", {Qt::Key_Insert, Qt::NoModifier}},
                {"enter", {Qt::Key_Return, Qt::NoModifier}}};
            const auto& [key, modifiers] = keys.at(a[2]);
            // Noted before the key is sent, so the line tells how many requests for the competitor
            // dialog this key added, whatever was queued earlier.
            const size_t requests = CDialogLib::Instance()->GetCarDriverQueue().size();
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            // Goes to the list itself rather than to its viewport, as key events do for the widget
            // with the focus, and is handled before the next line reads the selection.
            QApplication::sendEvent(list, &press);
            ScriptJournal("trkey " + a[1] + " " + a[2] + " selected " + std::to_string(list->GetSelectedCount()) +
                          " requests " + std::to_string(CDialogLib::Instance()->GetCarDriverQueue().size() - requests));
        } else if (a[0] == "trlines") {
            // Which rows have the grey class line along their top edge (probed at x = 30).
            CTimingResultListCtrl* list = TimingResults()->GetResultList();
            // Paints first, so that the picture is not of an earlier state. The probe lies on the
            // top pixel row of each item, and grey 128,128,128 there counts as the line.
            list->viewport()->repaint();
            const QImage shot = list->viewport()->grab().toImage();
            std::string line = "trlines";
            for (int item = 0; item < list->GetItemCount(); ++item) {
                const QColor pixel = shot.pixelColor(30, list->GetItemRect(item).top());
                line += pixel == QColor(128, 128, 128) ? " 1" : " 0";
            }
            ScriptJournal(line);
        } else if (a[0] == "trhidden" || a[0] == "trtransponders") {
            m_script.WaitFor([this, a] {
                const CBaseCompetitor* c = Competitor(a[1], a[2]);
                // One value serves both steps: 1 or 0 for hidden, or the number of transponders. A
                // competitor that is gone gives -1, so a wait for 0 is not met by a missing one.
                const int value = c == nullptr         ? -1
                                  : a[0] == "trhidden" ? (c->IsHidden() ? 1 : 0)
                                                       : c->GetTransponderCount();
                return value == std::stoi(a[3]);
            });
        } else if (a[0] == "trgone") {
            m_script.WaitFor([this, a] { return Competitor(a[1], a[2]) == nullptr; });
        } else if (a[0] == "trshow") {
            // The timing page in front, as the operator's click on its button puts it.
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* frame = dynamic_cast<CFrameLibraryDialog*>(widget))
                    for (int index = 0; index < frame->GetPages().GetCount(); ++index)
                        if (frame->GetPages().GetAt(static_cast<unsigned>(index)) == TimingPage())
                            frame->SelectPage(index);
            // The steps that measure paints need the list on screen, as a hidden widget gets no
            // paint events.
            m_script.WaitFor([this] { return TimingResults()->GetResultList()->isVisible(); });
        } else if (a[0] == "trhook") {
            // When the view changed and when the rows were painted, in ms of a monotonic clock.
            m_paintClock.start();
            // Two callbacks, one for an update of the view and one for a paint, write times of the
            // same clock into two lists. nsecsElapsed() / 1000 makes them microseconds, which is
            // the unit TrBound calculates in. The clock is started before the hook goes in.
            TimingResults()->GetResultList()->SetPaintHook(
                {[this] { m_viewUpdates.push_back(m_paintClock.nsecsElapsed() / 1000); },
                 [this] { m_paints.push_back(m_paintClock.nsecsElapsed() / 1000); }});
        } else if (a[0] == "trwaitfile") {
            m_script.WaitFor([path = a[1]] { return std::ifstream(path).good(); });
        } else if (a[0] == "trbound") {
            // Each update's wait for the next paint: the list's refresh spacing when no paint came
            // within it before, else the refresh timer's period; a late one is journalled with its
            // wait. Taken once the last update was painted.
            m_script.WaitFor([this] {
                // The last paint must not be older than the last update. Otherwise the final
                // update would count as unpainted although its paint is just due.
                if (!m_viewUpdates.empty() && (m_paints.empty() || m_paints.back() < m_viewUpdates.back()))
                    return false;
                TrBound();
                return true;
            });
        } else if (a[0] == "trsettled") {
            // "trsettled NO...": until the results list's view shows a passing for each number, the
            // gap behind for each but the last (it comes with the next one's passing), and the list
            // has no refresh waiting to be painted.
            m_script.WaitFor([this, numbers = std::vector<std::string>(a.begin() + 1, a.end())] {
                // Looks the view up anew on each tick and asks for no pending refresh first, so
                // that what is compared is also what has been painted.
                CTimingResultListCtrl* list = TimingResults()->GetResultList();
                CTTView* view = list->GetOpenView();
                if (view == nullptr || list->IsRefreshPending())
                    return false;
                const int number = view->FindColumnIndex("lgHeader_No");
                const int passed = view->FindColumnIndex("lgHeader_HasPassings");
                const int behind = view->FindColumnIndex("lgHeader_GapBehind");
                size_t shown = 0;
                for (const CTTViewRow* row : view->GetOrderedRows()) {
                    const auto at = std::find(numbers.begin(), numbers.end(), row->GetCell(number)->GetText());
                    // A number counts when its row has a passing and, unless it is the last one
                    // named, a gap behind. The leader-to-last order of the words therefore
                    // matters: the last car has nobody behind it whose passing could fill the gap.
                    if (at != numbers.end() && std::string(row->GetCell(passed)->GetText()) == "1" &&
                        (at + 1 == numbers.end() || *row->GetCell(behind)->GetText() != 0))
                        ++shown;
                }
                return shown == numbers.size();
            });
        } else if (a[0] == "tpcount") {
            // From here on the timing page's paints are counted by part, until "tppaints".
            m_paintCounter.parts.clear();
            m_paintCounter.classify = [this](QWidget* widget) -> std::string {
                CTimingPage* page = TimingPage();
                // Widgets outside the timing page get an empty part and are left out of the count.
                // The page is found again at each paint because it may have been rebuilt since the
                // count began.
                if (page == nullptr || (widget != page && !page->isAncestorOf(widget)))
                    return {};
                if (widget == page->GetHeader())
                    return "strip";
                if (widget == TimingResults()->GetResultList()->viewport())
                    return "results";
                if (widget == PassingList()->viewport())
                    return "passings";
                // A scroll area's viewport goes by the area's class.
                const QWidget* shown =
                    widget->objectName() == QLatin1String("qt_scrollarea_viewport") && widget->parentWidget() != nullptr
                        ? widget->parentWidget()
                        : widget;
                const QWidget* named = shown;
                // Climbs to the nearest ancestor with an object name, as many inner widgets have
                // none. The part then reads like "other:QLabel@1000@200x30": class, name and size,
                // enough to find the widget in the page.
                while (named->objectName().isEmpty() && named->parentWidget() != nullptr)
                    named = named->parentWidget();
                return std::string("other:") + shown->metaObject()->className() + "@" +
                       named->objectName().toStdString() + "@" + std::to_string(widget->width()) + "x" +
                       std::to_string(widget->height());
            };
            // On the application object the filter sees the page's widgets whether they exist now
            // or are made later. Installing it again does not count twice, since Qt moves a filter
            // that is already installed.
            qApp->installEventFilter(&m_paintCounter);
        } else if (a[0] == "tppaints") {
            // Counting stops before the sums are made, so that nothing painted from here on
            // changes them.
            qApp->removeEventFilter(&m_paintCounter);
            std::string line = "tppaints " + a[1];
            // The parts that begin with "other:" are journalled one by one and summed up. The sum
            // is stored under "other" after the loop, so the map is not changed while it is
            // walked.
            PaintCounter::SPart other;
            for (const auto& [part, counted] : m_paintCounter.parts)
                if (part.rfind("other:", 0) == 0) {
                    other.paints += counted.paints;
                    other.pixels += counted.pixels;
                    ScriptJournal("tppainted " + a[1] + " " + part + " " + std::to_string(counted.paints));
                }
            m_paintCounter.parts["other"] = other;
            // A fixed order with the four names, so that the line has the same shape each time. A
            // part without paints is created with zeros by operator[].
            for (const char* part : {"strip", "results", "passings", "other"}) {
                const PaintCounter::SPart counted = m_paintCounter.parts[part];
                line += std::string(" ") + part + " " + std::to_string(counted.paints) + " " +
                        std::to_string(counted.pixels);
            }
            const CRMListCtrl* results = TimingResults()->GetResultList();
            const CLapViewListCtrl* passings = PassingList();
            ScriptJournal(line + " rowheight " + std::to_string(results->GetRowHeight()) + " width " +
                          std::to_string(results->viewport()->width()) + " passingrow " +
                          std::to_string(passings->GetRowHeight()) + " passingwidth " +
                          std::to_string(passings->viewport()->width()));
        } else if (a[0] == "latency") {
            // The gap between crossings is optional and 0 when not given.
            LatencyRounds(a[1], std::stoi(a[2]), a[3], a.size() > 4 ? std::stoi(a[4]) : 0);
        } else if (a[0] == "trshot") {
            Shot(TimingPage(), a[1]);
        } else if (a[0] == "tplist") {
            // The passing list: its rows, whether they stand in passing order and the last one shows.
            const CLapViewListCtrl* list = PassingList();
            const int count = list->GetItemCount();
            // Equal times count as ordered; one row with a smaller time than its predecessor makes
            // the list "unordered". A list with no row or one row is ordered.
            bool ordered = true;
            for (int i = 1; i < count; ++i)
                ordered = ordered && list->GetRow(i - 1)->m_passingTime <= list->GetRow(i)->m_passingTime;
            // The scroll bar at its maximum means that the last row is in view. This also holds
            // when all rows fit and the bar has no range.
            const QScrollBar* bar = list->verticalScrollBar();
            ScriptJournal("tplist rows " + std::to_string(count) + (ordered ? " ordered" : " unordered") +
                          (bar->value() == bar->maximum() ? " bottom" : " scrolled"));
        } else {
            return false;
        }
        return true;
    }

    // The steps that set a race up and time it: timelines, competitors, flag and passings.
    bool RaceStep(const std::vector<std::string>& a)
    {
        if (a[0] == "timelines") {
            auto* track = dynamic_cast<CTrack*>(Track(a[1]));
            // Makes the timeline that the passings of the later steps are stamped with. It must
            // carry the lap counter flag for crossings of it to count as laps, so this step comes
            // before a race is timed.
            CModifyTimeline* timeline = track->NewTimeline();
            timeline->m_id = kTimelineStartFinish;
            timeline->m_name = "Finish";
            timeline->m_flags = CBaseTimeline::kFlagLapCounter;
            Data().Commit(0, 0);
            m_script.WaitFor([track] { return track->GetTimelineCount() > 0; });
        } else if (a[0] == "follow") {
            // The run's competitors come from the server once followed.
            auto* run = dynamic_cast<CRun*>(Run(a[1]));
            // Attaching an observer is what makes the client fetch and keep the competitors and
            // the announcements; the follower's updates do nothing. The casts pick the base, as
            // the follower is an observer of both kinds. Steps that read either container rely on
            // this one.
            run->AddObserver(static_cast<CCompetitorsObserver*>(&m_competitorsFollower));
            run->AddObserver(static_cast<CAnnouncementsObserver*>(&m_competitorsFollower));
            m_script.WaitFor([run] { return run->GetCompetitors() != nullptr && run->GetAnnouncements() != nullptr; });
        } else if (a[0] == "competitors") {
            auto* run = dynamic_cast<CRun*>(Run(a[1]));
            // Competitor k gets number and registration k and the transponder 1000 + k. "passing"
            // and "latency" calculate with the same 1000, so the two must be changed together.
            for (int k = 1; k <= std::stoi(a[2]); ++k) {
                CModifyCompetitor* competitor = run->NewCompetitor();
                competitor->m_number = std::to_string(k);
                competitor->m_registration = std::to_string(k);
                competitor->m_transponders = {1000u + static_cast<uint32_t>(k)};
                // "competitors R N A,B": the classes in turn.
                if (a.size() > 3) {
                    // Starts with one empty class, to which the characters are added, so the list
                    // is not empty and the remainder below is defined. With "A,B" the competitors
                    // 1, 2 and 3 get A, B and A.
                    std::vector<std::string> classes{""};
                    for (const char c : a[3])
                        if (c == ',')
                            classes.emplace_back();
                        else
                            classes.back().push_back(c);
                    competitor->m_class = classes[static_cast<size_t>(k - 1) % classes.size()];
                }
            }
            run->Commit(0, 0);
            // At least the number named: competitors the run had before count as well.
            m_script.WaitFor([run, count = std::stoi(a[2])] { return run->GetCompetitors()->GetCount() >= count; });
        } else if (a[0] == "green" || a[0] == "passing" || a[0] == "flag") {
            auto* run = dynamic_cast<CRun*>(Run(a[1]));
            CModifyPassing* passing = run->NewPassing();
            passing->m_timelineId = kTimelineStartFinish;
            if (a[0] == "flag") {
                // A flag of the colour (2 yellow, 4 red, ...) at the given second.
                passing->m_bits = CBasePassing::kKindFlag;
                // The colour bits go into both the passing's own and its calculated bits, so the
                // flag has its colour without waiting for a calculation.
                passing->m_passingBits = static_cast<uint8_t>(std::stoul(a[2]));
                passing->m_calculatedBits = passing->m_passingBits;
                passing->SetTime(static_cast<int64_t>(std::stod(a[3]) * 1e6));
            } else if (a[0] == "green") {
                passing->m_bits = CBasePassing::kKindFlag;
                passing->m_passingBits = 1;
                passing->m_calculatedBits = 1;
                // At the given second, else at the first.
                passing->SetTime(a.size() > 2 ? static_cast<int64_t>(std::stod(a[2]) * 1e6) : 1000000);
            } else {
                // The number given is a competitor's number as the "competitors" step gives them:
                // 7 becomes transponder 1007. The server finds the competitor by that transponder,
                // as no competitor id is set here.
                passing->m_transponder = 1000u + static_cast<uint32_t>(std::stoul(a[2]));
                passing->SetTime(static_cast<int64_t>(std::stod(a[3]) * 1e6));
                // "manual": a manual passing carrying the competitor's transponder.
                if (a.size() > 4 && a[4] == "manual")
                    passing->m_bits = CBasePassing::kKindManual;
            }
            // Returns without a wait. The results follow when the server has worked on the
            // passing, which steps like "rmwait" or "tplistwait" look for.
            run->Commit(0, 0);
        } else if (a[0] == "rmlist") {
            // The live run's results in the view-bound list, by position.
            delete m_rmList.data();
            m_rmList = new CRMListCtrl();
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_rmList.data(),
                             [list = m_rmList] { delete list.data(); });
            m_rmList->SetComm(m_services.dmComm, m_services.rmComm);
            // The view is chosen by the run's id, passed as text under "UniqueID". Columns and
            // sorting are set before the view is opened, so the list is built once with them.
            CParameters parameters;
            parameters.SetString("UniqueID", std::to_string(Run(a[1])->GetId()));
            for (const char* key : {"lgHeader_Pos", "lgHeader_No", "lgHeader_Laps", "lgHeader_TotalTm"})
                m_rmList->ShowViewColumn(key);
            m_rmList->SortByViewColumn("lgHeader_Pos");
            m_rmList->OpenViewWithParameters("lgView_Results", 0, &parameters, 0);
            m_rmList->resize(420, 200);
            m_rmList->show();
        } else if (a[0] == "rmwait") {
            // Until the list shows the competitors in this order.
            std::string order;
            for (size_t i = 1; i < a.size(); ++i)
                order += (i > 1 ? " " : "") + a[i];
            // The words are joined to the same form that ListedNumbers gives, so "rmwait 2 1 3"
            // ends when the list reads "2 1 3", with no row more or less.
            m_script.WaitFor([this, order] { return ListedNumbers(false) == order; });
        } else if (a[0] == "rmselect") {
            CTTView* view = m_rmList->GetOpenView();
            const int column = view->FindColumnIndex("lgHeader_No");
            for (int item = 0; item < m_rmList->GetItemCount(); ++item) {
                const std::string number =
                    view->GetOrderedRows()[static_cast<size_t>(item)]->GetCell(column)->GetText();
                const bool select = std::find(a.begin() + 1, a.end(), number) != a.end();
                m_rmList->SetItemState(item, select ? LVIS_SELECTED : 0u, LVIS_SELECTED);
            }
        } else if (a[0] == "rrlist") {
            delete m_rrList.data();
            m_rrList = new CRMRunResultListCtrl();
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_rrList.data(),
                             [list = m_rrList] { delete list.data(); });
            m_rrList->SetComm(m_services.dmComm, m_services.rmComm);
            // The host gives the list its pictures, as the results console does.
            if (m_rrImages.GetImageCount() == 0)
                m_rrImages.Create(LoadResourceImage(EResourceKind::kBitmap, 10095), 16, RGB(255, 0, 255));
            // The list gets the address of a picture list that belongs to the runner. The runner
            // outlives the list, which is deleted at the end of the application's loop, and the
            // pictures are loaded only once for several lists.
            m_rrList->SetImageList(&m_rrImages, LVSIL_SMALL);
            m_rrList->OpenRunResults(Run(a[1])->GetId(), a.size() > 2 && a[2] == "byclass", a.size() > 3 ? a[3] : "");
            m_rrList->resize(520, 160);
            m_rrList->show();
        } else if (a[0] == "rrparams") {
            const CParameters& parameters = m_rrList->GetOpenView()->GetParameters();
            std::string line = "rrparams";
            for (const char* key : {"SortType", "ClassFilter"}) {
                std::string value;
                line += std::string(" ") + key + (parameters.GetString(key, value) ? "=" + value : " absent");
            }
            ScriptJournal(line);
        } else if (a[0] == "rrrows") {
            m_script.WaitFor([this, rows = std::stoi(a[1])] { return m_rrList->GetItemCount() == rows; });
        } else if (a[0] == "rrselect") {
            SelectNumbers(*m_rrList, a);
        } else if (a[0] == "rrtexts") {
            // The texts the list shows in one view column, by competitor number, once the view
            // shows the one given ("3=DNF"): the server's view follows a status change a little later.
            m_rrList->ShowViewColumnNow(a[1]);
            // The window is made wider by 100 pixels, so that the added column has room and is
            // painted when a picture follows.
            m_rrList->resize(m_rrList->width() + 100, m_rrList->height());
            // Collected in a map, so the order is that of the numbers as text and does not change
            // with the ranking; as text, "10" comes before "2".
            const auto texts = [this, key = a[1]] {
                CTTView* view = m_rrList->GetOpenView();
                const int number = view->FindColumnIndex("lgHeader_No");
                const int sub = m_rrList->FindColumnIndex(static_cast<unsigned long>(view->FindColumnIndex(key)));
                std::map<std::string, std::string> byNumber;
                for (int item = 0; item < m_rrList->GetItemCount(); ++item)
                    byNumber[view->GetOrderedRows()[static_cast<size_t>(item)]->GetCell(number)->GetText()] =
                        m_rrList->GetItemTextUTF8(item, sub);
                std::string line = "rrtexts";
                for (const auto& [competitor, text] : byNumber)
                    line += " " + competitor + "=" + text;
                return line;
            };
            // The wanted pair and the line both get a blank on either side, so "3=DNF" is found as
            // a whole word and not within "13=DNF". Without a wanted pair the first look is
            // journalled.
            m_script.WaitFor([this, texts, wanted = a.size() > 2 ? " " + a[2] + " " : std::string()] {
                const std::string line = texts();
                if (!wanted.empty() && (line + " ").find(wanted) == std::string::npos)
                    return false;
                ScriptJournal(line);
                return true;
            });
        } else if (a[0] == "rrctrla") {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
            QApplication::sendEvent(m_rrList, &press);
            ScriptJournal("rrctrla selected " + std::to_string(m_rrList->GetSelectedCount()));
        } else if (a[0] == "rrcommand") {
            m_rrList->OnCommand(static_cast<unsigned>(std::stoul(a[1])));
        } else if (a[0] == "rrshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr)
                m_rrList->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "waitstatus" || a[0] == "statuses") {
            auto* run = dynamic_cast<CRun*>(Run(a[1]));
            // Returns the text anew on each call, sorted by the number as text. Without a
            // container it is empty, so the steps can ask before the competitors have come.
            const auto statuses = [run] {
                std::map<std::string, int> byNumber;
                CCompetitorContainer* competitors = run->GetCompetitors();
                if (competitors != nullptr)
                    for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
                        byNumber[c->m_number] = c->m_status;
                std::string line;
                for (const auto& [number, status] : byNumber)
                    line += " " + number + "=" + std::to_string(status);
                return line;
            };
            if (a[0] == "statuses") {
                // "statuses" attaches the follower itself and so works without a "follow" before
                // it; "waitstatus" does not and needs the run followed.
                run->AddObserver(static_cast<CCompetitorsObserver*>(&m_competitorsFollower));
                m_script.WaitFor([this, statuses, name = a[1]] {
                    const CCompetitorContainer* competitors = dynamic_cast<CRun*>(Run(name))->GetCompetitors();
                    if (competitors == nullptr || competitors->GetCount() == 0)
                        return false;
                    ScriptJournal("statuses" + statuses());
                    return true;
                });
            } else {
                m_script.WaitFor([statuses, part = " " + a[2] + "=" + a[3]] {
                    return (statuses() + " ").find(part + " ") != std::string::npos;
                });
            }
        } else if (a[0] == "correct") {
            // An official's correction of one result value of a competitor.
            auto* run = dynamic_cast<CRun*>(Run(a[1]));
            CCompetitorContainer* competitors = run->GetCompetitors();
            for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext()) {
                if (c->m_number != a[2])
                    continue;
                // Only one of the two corrections is set, by the third word: "position", or else
                // the best lap time, which becomes 1000000 microseconds. The walk goes on to the
                // end but changes the one competitor whose number matches.
                CModifyCompetitor* change = run->ModifyCompetitor(c->m_id);
                if (a[3] == "position")
                    change->m_correctionPosition = 1;
                else
                    change->m_correctionBestLapTime = 1000000;
            }
            run->Commit(0, 0);
            m_script.WaitFor([run, number = a[2]] {
                CCompetitorContainer* competitors = run->GetCompetitors();
                for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
                    if (c->m_number == number && (c->m_correctionPosition != 0 || c->m_correctionBestLapTime != 0))
                        return true;
                return false;
            });
        } else if (a[0] == "rrmenu") {
            CZTLMenu menu;
            std::string items;
            if (m_rrList->BuildContextMenu(menu))
                items = MenuCommands(menu, false, nullptr, true);
            ScriptJournal("rrmenu" + items);
        } else if (a[0] == "rrimages") {
            // The pictures the list asks for, and whether the painted rows show them: "drawn" when
            // a pixel in the middle of each asked picture's place shows that picture's pixel.
            const QImage shot = m_rrList->viewport()->grab().toImage();
            const auto shows = [&](int index, QPoint middle) -> std::string {
                const QImage picture = m_rrImages.GetImage(index);
                // The middle pixel stands for the whole picture of 16 x 16. Where it is
                // transparent the painted row cannot show it, so "/blank" is told apart from a
                // picture that was not drawn.
                if (!picture.isNull() && qAlpha(picture.pixel(8, 8)) == 0)
                    return "/blank";
                return !picture.isNull() && shot.pixel(middle) == picture.pixel(8, 8) ? "/drawn" : "/missing";
            };
            CTTView* view = m_rrList->GetOpenView();
            const int number = view->FindColumnIndex("lgHeader_No");
            const int best =
                m_rrList->FindColumnIndex(static_cast<unsigned long>(view->FindColumnIndex("lgHeader_BestTm")));
            for (int row = 0; row < m_rrList->GetItemCount(); ++row) {
                std::string line =
                    "rrimage " +
                    std::string(view->GetOrderedRows()[static_cast<size_t>(row)]->GetCell(number)->GetText());
                for (int column = 0; column < m_rrList->GetColumnCount(); ++column) {
                    LVITEMW item;
                    item.mask = LVIF_TEXT;
                    item.iItem = row;
                    item.iSubItem = column;
                    m_rrList->GetDispInfo(&item);
                    // Asking comes before this test, so GetDispInfo is called for each column as
                    // the painting would do it, while only the first column and the best time are
                    // written.
                    if (column != 0 && column != best)
                        continue;
                    line += std::string(column == 0 ? " first=" : " best=") + std::to_string(item.iImage);
                    const int image = m_rrList->GetItemImage(row, column);
                    // The picture starts 2 pixels into the column, and 8 more lead to its middle,
                    // which must match the pixel at 8,8 used in the comparison above.
                    const int x = m_rrList->GetHeaderCtrl()->sectionViewportPosition(column) + 2 + 8;
                    if (image >= 0)
                        line += shows(image, QPoint(x, m_rrList->GetIconRect(row).center().y()));
                }
                ScriptJournal(line);
            }
        } else if (a[0] == "report") {
            // The list is made once and opened again for later reports, unlike the other windows,
            // so that a change from one report to the next is covered too.
            if (m_report == nullptr) {
                m_report = new CRMReportListCtrl();
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_report.data(),
                                 [list = m_report] { delete list.data(); });
                m_report->SetComm(m_services.dmComm, m_services.rmComm);
                m_report->resize(640, 120);
                m_report->show();
            }
            m_report->OpenReport(Run(a[1])->GetId(), std::stoi(a[2]), "", a.size() > 3 ? std::stoi(a[3]) : 0);
            // No view means that the report was not opened: the step then writes "closed" and does
            // not wait for columns that would not come.
            CTTView* view = m_report->GetOpenView();
            ScriptJournal("report " + a[2] + (view != nullptr ? " view " + view->GetName() : std::string(" closed")));
            if (view != nullptr)
                m_script.WaitFor([view = QPointer<CRMReportListCtrl>(m_report)] {
                    return view->GetOpenView() != nullptr && view->GetOpenView()->GetColumnCount() > 0;
                });
        } else if (a[0] == "reportparams") {
            std::string line = "reportparams";
            for (const char* key : {"UniqueID", "Random", "LeadLap", "Report", "ClassFilter"}) {
                std::string value;
                if (m_report->GetOpenView()->GetParameters().GetString(key, value))
                    line += std::string(" ") + key + "=" + value;
            }
            ScriptJournal(line + " settings=" + m_report->GetSettingsName() +
                          " template=" + m_report->GetPrintTemplate());
        } else if (a[0] == "reportkeys") {
            std::string keys;
            CTTView* view = m_report->GetOpenView();
            // The parameter of a list column is the column's number in the view, which leads to
            // the key. The keys come out in the list's visible order and without hidden columns.
            for (int column : m_report->GetVisibleColumns())
                keys += " " + view->GetColumn(static_cast<int>(m_report->GetColumnParam(column)))->GetKey();
            ScriptJournal("reportkeys" + keys);
        } else if (a[0] == "reportcaptions") {
            std::string captions;
            for (int column : m_report->GetVisibleColumns())
                captions += "|" + QStringToUtf8(m_report->GetColumnHeading(column));
            ScriptJournal("reportcaptions " + captions);
        } else if (a[0] == "reportrows") {
            m_script.WaitFor([this, rows = std::stoi(a[1])] { return m_report->GetItemCount() >= rows; });
        } else if (a[0] == "reportselectall" || a[0] == "reportctrla") {
            // Both steps write the same line, one through the list's method and one through
            // Ctrl+A, so their results can be compared.
            if (a[0] == "reportselectall") {
                m_report->SelectAll(true);
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
                QApplication::sendEvent(m_report, &press);
            }
            ScriptJournal(a[0] + " selected " + std::to_string(m_report->GetSelectedCount()));
        } else if (a[0] == "reportcolours") {
            // The first row's cell colours as painted: a pixel in each shown column.
            const QImage image = m_report->grab().toImage();
            // GetItemRect is in the viewport's coordinates but the picture is of the whole widget
            // with its header, so the row is moved by the viewport's place in it.
            const QRect row = m_report->GetItemRect(0).translated(m_report->viewport()->pos());
            std::string line = "reportcolours";
            int x = 0;
            for (int position = 0; position < m_report->GetColumnCount(); ++position) {
                const int column = m_report->GetColumnOrderArray()[static_cast<size_t>(position)];
                // x is the left edge of the column at this position, the sum of the widths before
                // it in the order shown. Two pixels in avoids the edge and stays left of most
                // texts.
                const QColor colour = image.pixelColor(x + 2, row.center().y());
                x += m_report->GetColumnWidth(column);
                char text[16];
                std::snprintf(text, sizeof text, " %02x%02x%02x", colour.red(), colour.green(), colour.blue());
                line += text;
            }
            // The theme's colour is written next to the colours found, so the reader can compare
            // them without knowing the theme. Without a theme it reads 000000.
            const COLORREF green = g_pUITheme != nullptr ? g_pUITheme->GetColor(2) : 0;
            char expected[32];
            std::snprintf(expected, sizeof expected, " green %02x%02x%02x", GetRValue(green), GetGValue(green),
                          GetBValue(green));
            ScriptJournal(line + expected);
        } else if (a[0] == "reportshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr)
                m_report->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "answer") {
            AnswerNo() = a[1] == "no";
        } else if (a[0] == "askdrop") {
            // The next question is answered (yes or no) only once, inside it, the link has gone and
            // the console's data with it (the test ends the server when "askdrop asked" is
            // journalled).
            AnswerNo() = a[1] == "no";
            DuringQuestion() = [this] {
                ScriptJournal("askdrop asked");
                // The link's end empties the data, and the absence of a first track is taken as
                // the sign of it. The script must have made a track before, or the data would
                // count as gone from the start.
                const auto gone = [this] { return Data().GetFirstTrack() == nullptr; };
                LoopUntil(gone);
                ScriptJournal(std::string("askdrop gone ") + (gone() ? "1" : "0"));
            };
        } else if (a[0] == "rundate") {
            // Unlike the text steps above, this takes the date as whole seconds and waits until
            // the client reads the same value back.
            Data().ModifyRun(Run(a[1]))->SetDateTime(static_cast<uint32_t>(std::stoul(a[2])));
            Data().Commit(0, 0);
            m_script.WaitFor([this, name = a[1], date = std::stoul(a[2])] { return Run(name)->GetDateTime() == date; });
        } else if (a[0] == "eventpicker" || a[0] == "runpicker") {
            // A picker on the console's data: its items as "<name> item <indent> <image> <data> <text>".
            CUTF8ComboBoxEx* picker = nullptr;
            if (a[0] == "eventpicker") {
                // Both kinds end as the common base class, so the dump and the picture work for
                // either. The run picker gets its schedule mode before its event, so the first
                // filling already follows the mode.
                auto* events = new CRMEventComboBox();
                events->Init(m_services.rmComm);
                picker = events;
            } else {
                auto* runs = new CRMRunComboBox();
                runs->Init(m_services.rmComm, true);
                runs->SetScheduleMode(a.size() > 2 && a[2] == "schedule");
                runs->SetEvent(a[1] == "none" ? nullptr : Event(a[1]));
                picker = runs;
            }
            // The former picker goes only after the new one has been filled. The QPointer is set
            // next, so that the connection made below captures the new picker.
            delete m_picker.data();
            m_picker = picker;
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, picker, [p = m_picker] { delete p.data(); });
            picker->resize(260, 24);
            picker->show();
            DumpPicker(a[0]);
        } else if (a[0] == "pickerdump") {
            // The picker again, as it refilled itself since.
            DumpPicker(a[1]);
        } else if (a[0] == "pickershot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            // The popup is a window of its own and not part of the box, so it must be open to be
            // grabbed, through the window of its view. It is closed again even when no folder for
            // pictures is set.
            m_picker->showPopup();
            if (folder != nullptr)
                m_picker->view()->window()->grab().save(
                    QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
            m_picker->hidePopup();
        } else if (a[0] == "rmdump") {
            ScriptJournal("rmlist order " + ListedNumbers(false));
            ScriptJournal("rmlist selected " + ListedNumbers(true));
        } else if (a[0] == "rmshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr)
                m_rmList->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else {
            return false;
        }
        return true;
    }

public:
    void StartScript()
    {
        platform::SetMessageBoxHandler([](const std::string& text, const std::string& caption, uint32_t type) {
            std::string flat = text;
            // The journal has one entry per line, so line breaks inside a box's text are replaced
            // by a bar: "A\\r\\nB" becomes "A|B". The loop searches from the start again and ends,
            // as a bar cannot form a new break.
            for (size_t at = flat.find("\r\n"); at != std::string::npos; at = flat.find("\r\n"))
                flat.replace(at, 2, "|");
            ScriptJournal("box " + caption + ": " + flat);
            if (DuringQuestion()) {
                // Moved out and emptied before it runs. The hook may enter an event loop, and a
                // second box raised in there would otherwise run the same hook again, inside
                // itself.
                const std::function<void()> hook = std::move(DuringQuestion());
                DuringQuestion() = nullptr;
                hook();
            }
            // The low four bits of the type tell the set of buttons. The answer is read after the
            // hook has run, so a step executed during the hook could still change it.
            return (type & 0x0F) == MB_YESNO ? (AnswerNo() ? IDNO : IDYES) : IDOK;
        });
        // Attached before the script starts, so that a reset or a backup caused by its first steps
        // is heard.
        m_commFollower.AttachComm(m_services.rmComm);
        m_script.Start();
    }

    void Step(const std::vector<std::string>& a)
    {
        // The functions are asked from left to right and the first to return true ends the search,
        // so a step name used in two of them belongs to the earlier one. The empty body is right:
        // the work is done in the condition. A word that nothing knows passes through the chain
        // below without an effect or a journal line.
        if (RaceStep(a) || ChartStep(a) || TimingStep(a) || TimingResultStep(a) || m_editorSteps.Step(a) ||
            m_groupSteps.Step(a) || m_runSteps.Step(a) || m_wizardSteps.Step(a) || m_scheduleSteps.Step(a) ||
            m_treeSteps.Step(a) || m_databaseSteps.Step(a) || m_translationSteps.Step(a) ||
            m_announcementSteps.Step(a) || m_registrationSteps.Step(a) || m_eventSearchSteps.Step(a)) {
        } else if (a[0] == "track") {
            Data().NewTrack(nullptr)->m_name = a[1];
            Data().Commit(0, 0);
            m_script.WaitFor([this, name = a[1]] { return Track(name) != nullptr; });
        } else if (a[0] == "event") {
            CModifyEvent* event = Data().NewEvent(nullptr);
            event->m_name = a[1];
            // An unknown track name gives an event without a track, but an unknown parent name is
            // used unchecked. A subgroup is thus made after its parent has come back from the
            // server, which the wait at the end of this step sees to.
            event->m_trackId = Track(a[2]) != nullptr ? Track(a[2])->m_id : CBaseEvent::kNone;
            event->m_parentId = a.size() > 3 ? Event(a[3])->m_id : CBaseEvent::kNone;
            Data().Commit(0, 0);
            m_script.WaitFor([this, name = a[1]] { return Event(name) != nullptr; });
        } else if (a[0] == "groupcompetitor") {
            // A competitor of the event (its group) without transponder; the event's competitors
            // are held from here on.
            auto* event = dynamic_cast<Cevent*>(Event(a[1]));
            // The observer makes the client hold the event's competitors; they are then read in
            // the wait. The change is committed through the event, not through the data.
            event->AddObserver(static_cast<CCompetitorsObserver*>(&m_competitorsFollower));
            CModifyCompetitor* competitor = event->NewCompetitor();
            competitor->m_number = a[2];
            competitor->m_registration = "G" + a[2];
            competitor->m_firstName = "Group";
            competitor->m_lastName = a[2];
            event->Commit(0, 0);
            m_script.WaitFor([event, number = a[2]] {
                CCompetitorContainer* competitors = event->GetCompetitors();
                for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
                    if (c->m_number == number)
                        return true;
                return false;
            });
        } else if (a[0] == "eventdate" || a[0] == "eventactive") {
            // An event's start date (seconds) or its active flag, as an operator's edit sets them.
            CModifyEvent* event = Data().ModifyEvent(Event(a[1]));
            if (a[0] == "eventdate")
                event->m_startDate = static_cast<uint32_t>(std::stoul(a[2]));
            else
                event->m_flags |= CBaseEvent::kFlagActive;
            Data().Commit(0, 0);
            // The date is 0 for "eventactive", which turns the test to the active flag. One wait
            // serves both steps that way.
            m_script.WaitFor([this, name = a[1], date = a[0] == "eventdate" ? std::stoul(a[2]) : 0ul] {
                const CBaseEvent* e = Event(name);
                return e != nullptr && (date != 0 ? e->m_startDate == date : e->IsActive());
            });
        } else if (a[0] == "run") {
            CModifyRun* run = Data().NewRun(nullptr);
            run->SetName(a[1]);
            // "-": a run of no event the client holds.
            run->m_eventId = a[2] == "-" ? 0 : Event(a[2])->m_id;
            if (a.size() > 3 && a[3] == "race")
                run->m_type = CBaseRun::kTypeRace;
            else if (a.size() > 3 && a[3] == "qualify")
                run->m_type = CBaseRun::kTypeQualifying;
            Data().Commit(0, 0);
            m_script.WaitFor([this, name = a[1]] { return Run(name) != nullptr; });
        } else if (a[0] == "runevent") {
            // The run moved into an event: the client then knows the run's event.
            CModifyRun* run = Data().ModifyRun(Run(a[1]));
            // Waits until the run leads to its event object and not merely until the id has
            // changed, since later steps ask the run for its event.
            run->m_eventId = Event(a[2])->m_id;
            Data().Commit(0, 0);
            m_script.WaitFor([this, name = a[1]] { return Run(name)->GetEvent() != nullptr; });
        } else if (a[0] == "activate") {
            CModifyRun* run = Data().ModifyRun(Run(a[1]));
            run->m_flags |= CBaseRun::kFlagActive;
            Data().Commit(0, 0);
            m_script.WaitFor([this] { return Data().GetActiveRun() != nullptr; });
        } else if (a[0] == "merge") {
            CModifyMerge* merge = Data().NewMerge(nullptr);
            merge->m_name = a[1];
            merge->m_eventId = Event(a[2])->m_id;
            // The presence of a fourth word decides, whatever it says; the name "results" is for
            // the reader of the script.
            if (a.size() > 3)
                merge->m_flags |= 0x04;
            Data().Commit(0, 0);
            m_script.WaitFor([this, name = a[1]] { return Merge(name) != nullptr; });
        } else if (a[0] == "deletemerge") {
            CDialogLib::Instance()->DeleteMerge(Merge(a[1])->m_id);
            // Ends after 40 more ticks even if the merge is not deleted, because the question
            // before the deletion may have been answered with No. "dump" then tells which of the
            // two it was.
            m_script.WaitFor([this, until = m_script.Ticks() + 40, name = a[1]] {
                return Merge(name)->IsDeleted() || m_script.Ticks() > until;
            });
        } else if (a[0] == "delete") {
            // Handled at once, its question answered inside; what the server then deletes, a later
            // step reads ("until dump", "rpwaititem").
            CDialogLib::Instance()->DeleteEventOrGroup(Event(a[1])->m_id);
        } else if (a[0] == "groupmenu") {
            // Stays installed after the step: later pop-up menus are answered by it too, until
            // another step puts its own in place.
            CDialogLib::PopupMenuHandler() = [](CZTLMenu& menu) -> unsigned {
                std::string items;
                for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                    const CZTLMenuData* item = menu.GetItem(i);
                    items += " " + std::to_string(item->m_nCommand) + "=" + item->m_pszText.toStdString();
                }
                ScriptJournal("menu" + items);
                // The title item: no group chosen.
                return CDialogLib::kSelectGroupCommand;
            };
            const bool chosen = CDialogLib::Instance()->NewRunInGroup(Event(a[1])->m_id);
            ScriptJournal(std::string("groupmenu ") + (chosen ? "true" : "false"));
        } else if (a[0] == "startedwhile") {
            // The next question waits until another console has started the run (the test starts
            // one when "asked" is journalled), then it is answered.
            const uint32_t runId = Run(a[1])->GetId();
            DuringQuestion() = [this, runId] {
                ScriptJournal("startedwhile asked");
                // Asks by id through the link and accepts a missing run, as the data can change or
                // go while the question is open. The outcome is asked again after the loop, which
                // also returns on its time limit.
                const auto started = [this, runId] {
                    const CBaseRun* run = m_services.rmComm->GetRun(runId);
                    return run != nullptr && run->IsActive();
                };
                LoopUntil(started);
                ScriptJournal(std::string("startedwhile started ") + (started() ? "1" : "0"));
            };
        } else if (a[0] == "dump") {
            // Shows deleted objects along with kept ones for as long as the client lists them, so
            // a deletion reads as a change of the word and not as a vanished line.
            for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
                ScriptJournal("event " + e->GetName() + (e->IsDeleted() ? " deleted" : " kept"));
            for (CBaseMerge* m = Data().GetFirstMerge(); m != nullptr; m = Data().GetNextMerge())
                ScriptJournal("merge " + m->GetName() + (m->IsDeleted() ? " deleted" : " kept"));
            for (CBaseTrack* t = Data().GetFirstTrack(); t != nullptr; t = Data().GetNextTrack())
                ScriptJournal("track " + t->GetName() + (t->IsDeleted() ? " deleted" : " kept"));
        } else if (a[0] == "shot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr && ConsoleMainWindow() != nullptr)
                ConsoleMainWindow()->GetWindow()->grab().save(
                    QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "command") {
            ConsoleMainWindow()->PostCommand(static_cast<unsigned>(std::stoul(a[1])));
        } else if (a[0] == "list") {
            // A report list of the server's events, its columns from the profile.
            // Gone with the application's loop: the runner outlives the application.
            delete m_list.data();
            m_list = new CZTLListCtrl();
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_list.data(),
                             [list = m_list] { delete list.data(); });
            // The first argument is the column's key, which the profile and "listhide" use. The
            // columns are defined before their settings are loaded, since those settings refer to
            // columns that must exist.
            m_list->DefineColumn(1, "Event", "lgHeader_Event", "", LVCFMT_LEFT, 160, true);
            m_list->DefineColumn(2, "Track", "lgHeader_Track", "", LVCFMT_LEFT, 120, true);
            m_list->DefineColumn(3, "Id", "lgHeader_ID", "", LVCFMT_RIGHT, 100, true);
            m_list->LoadColumnSettings("TestEvents");
            for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent()) {
                const int row = m_list->InsertItemUTF8(m_list->GetItemCount(), "", -1);
                for (int column = 0; column < m_list->GetColumnCount(); ++column) {
                    // The place of a column may have been changed by the profile, so the text is
                    // chosen by the key stored with it: 1 is the event's name, 2 its track and any
                    // other the id.
                    const unsigned long key = m_list->GetColumnParam(column);
                    // Walks the tracks inside the walk over the events. That works because each
                    // kind keeps its own place; a second walk over the events in here would not.
                    // An event without a known track gets an empty text.
                    const CBaseTrack* track = nullptr;
                    for (CBaseTrack* t = Data().GetFirstTrack(); t != nullptr; t = Data().GetNextTrack())
                        if (t->m_id == e->m_trackId)
                            track = t;
                    const std::string text = key == 1   ? e->GetName()
                                             : key == 2 ? (track != nullptr ? track->GetName() : std::string())
                                                        : std::to_string(e->m_id);
                    m_list->SetItemTextUTF8(row, column, text.c_str());
                }
            }
            m_list->resize(420, 200);
            m_list->show();
            std::string shown;
            for (int column : m_list->GetVisibleColumns())
                shown += " " + std::to_string(m_list->GetColumnParam(column));
            ScriptJournal("list columns" + shown);
            ScriptJournal("list rows " + std::to_string(m_list->GetItemCount()));
        } else if (a[0] == "listhide") {
            m_list->HideColumn(std::stoul(a[1]));
        } else if (a[0] == "listsave") {
            m_list->SaveColumnSettings("TestEvents");
        } else if (a[0] == "listexport") {
            ScriptJournal(std::string("listexport ") + (m_list->WriteCsv(a[1]) ? "true" : "false"));
        } else if (a[0] == "listshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            if (folder != nullptr)
                m_list->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
        } else if (a[0] == "param") {
            const int64_t value = m_services.rmComm->GetInt64Parameter(a[1]);
            // The link uses the largest 64-bit value to say that a parameter does not exist, which
            // the journal writes as "absent".
            ScriptJournal("param " + a[1] + " " + (value == INT64_MAX ? std::string("absent") : std::to_string(value)));
        } else if (a[0] == "setparam") {
            // Does not wait for the server. "paramwait" with the same name and value is the step
            // that does.
            m_services.rmComm->SetInt64Parameter(a[1], std::stoll(a[2]));
        } else if (a[0] == "reloaded") {
            // Until the data the server reset last (a changed mode or field) is loaded again.
            m_script.WaitFor([this] { return m_commFollower.reloaded; });
        } else if (a[0] == "setparams") {
            // "setparams NAME N": NAME_1 ... NAME_N set to 1 ... N at once, none waited for.
            for (int k = 1; k <= std::stoi(a[2]); ++k)
                m_services.rmComm->SetInt64Parameter(a[1] + "_" + std::to_string(k), k);
            // "setparams X 3" has by now sent X_1 = 1, X_2 = 2 and X_3 = 3 directly one after the
            // other, so the changes are under way together and a single "paramwait" on the last
            // can close them.
            ScriptJournal("setparams " + a[1] + " " + a[2]);
        } else if (a[0] == "paramwait") {
            // Until the server's answer holds the value.
            m_script.WaitFor([this, name = a[1], value = std::stoll(a[2])] {
                return m_services.rmComm->GetInt64Parameter(name) == value;
            });
        } else if (a[0].rfind("cam", 0) == 0) {
            // The test is for words that begin with "cam", so a new step with such a name goes to
            // CameraStep and no branch further down sees it.
            CameraStep(a);
        } else if (a[0] == "profile") {
            AppProfile().WriteProfileInt(a[1], a[2], std::stoi(a[3]));
        } else if (a[0] == "autoupload") {
            CDialogLib::Instance()->AutoUploadIfEnabled(11, 22);
        } else if (a[0] == "whatisnew") {
            // The next what's-new dialog is ticked "do not show again" when asked.
            WhatIsNewTicked() = a.size() > 1 && a[1] == "tick";
            CDialogLib::Instance()->ShowWhatIsNewOnce();
        } else if (a[0] == "n6link") {
            // Module 3 tells of one appliance (its state byte the N6 edition) and a link to it,
            // whose settings value is the N6 server's version ("2.3.0" as 0x02030000).
            CDMComm* dm = m_services.dmComm;
            constexpr uint64_t kAppliance = 0x00000042000000B1ull;
            auto fromModule3 = [dm](uint16_t type) {
                // Builds a message as if it came from module 3 of the kernel and computer the
                // client is bound to. The source matters because the client is to take it for its
                // own partner's message.
                auto message = std::make_unique<CMessage>(type, 0x38, 0, 0);
                message->SetSource(3, dm->GetBoundKernel(), dm->GetBoundComputer());
                return message;
            };
            std::unique_ptr<CMessage> appliances = fromModule3(DM_APPLIANCE_LIST);
            appliances->Write(int32_t{1}).Write(kAppliance).WriteText(a[1]).Write(uint32_t{0});
            appliances->Write(static_cast<uint8_t>(std::stoul(a[4])));
            // Writing has moved the position to the end. It must go back to the start before the
            // message is handed over, or the client would read nothing. The same holds for the
            // link's message below.
            appliances->Rewind();
            dm->OnMessage(*appliances);
            unsigned major = 0, minor = 0, patch = 0;
            // The parts that are not given keep their 0, so "2.3" gives the same value as "2.3.0".
            // The major version goes into the highest byte, the minor into the next and the patch
            // into the lowest two.
            std::sscanf(a[3].c_str(), "%u.%u.%u", &major, &minor, &patch);
            std::unique_ptr<CMessage> link = fromModule3(DM_CONNECTION_SETTINGS);
            link->WriteText(a[1]).WriteText(a[2]).Write(static_cast<uint32_t>(major << 24 | minor << 16 | patch));
            link->WriteText("admin").WriteText("").Write(uint32_t{1}).Write(static_cast<uint32_t>(kAppliance));
            link->Write(uint32_t{0});
            link->Rewind();
            dm->OnMessage(*link);
        } else if (a[0] == "notes") {
            // Waits for a notification, then lists the texts the data manager holds.
            m_script.WaitFor([this] {
                // At least one notification ends the wait, then the whole list is written. Others
                // that are still on their way are not waited for.
                if (Data().GetFirstNotification() == nullptr)
                    return false;
                for (CBaseNotification* n = Data().GetFirstNotification(); n != nullptr;
                     n = Data().GetNextNotification())
                    ScriptJournal("note " + n->GetText());
                return true;
            });
        } else if (a[0] == "header") {
            // The main module's header line 0, once the header has been refreshed.
            m_script.WaitFor([this] {
                auto* child =
                    dynamic_cast<CFrameLibraryChildWnd*>(ConsoleMainWindow()->GetMdiArea()->subWindowList().value(0));
                // value(0) gives null for an empty list of windows, and the cast does the same for
                // a window of another kind. Both count as not ready, as does a header that has no
                // texts yet.
                if (child == nullptr || child->GetContainer()->GetHeaderTexts().empty())
                    return false;
                ScriptJournal("header " + child->GetContainer()->GetHeaderTexts().front());
                return true;
            });
        } else if (a[0] == "notifications") {
            // The header's notification button, as clicked.
            auto* child =
                dynamic_cast<CFrameLibraryChildWnd*>(ConsoleMainWindow()->GetMdiArea()->subWindowList().value(0));
            // A button that is not visible could not be clicked by an operator, so nothing happens
            // then and nothing is journalled.
            if (child != nullptr && child->GetContainer()->GetNotificationButton()->isVisible())
                child->GetContainer()->GetNotificationButton()->OnClick();
        } else if (a[0] == "cardriver") {
            CDialogLib::Instance()->OpenCarDriverDialog(7, 70, false);
            // By now the first dialog has come and gone: its factory opened another request while
            // it ran and journalled the queue. This asks for a new competitor, and the size
            // written next shows what was left waiting.
            CDialogLib::Instance()->NewCompetitor(0x80000000, "12");
            ScriptJournal("queue after " + std::to_string(CDialogLib::Instance()->GetCarDriverQueue().size()));
        } else if (a[0] == "backup") {
            // "backup created" is journalled once the data manager wrote it.
            Data().RequestBackup(a[1]);
        } else if (a[0] == "restore") {
            Data().RequestRestore(a[1], 0, 1252);
        } else if (a[0] == "restart") {
            m_services.module->SendMessage(new CMessage(2, 0x38, 0, 0));
        } else if (a[0] == "modals") {
            // Two modal dialogs, the second opened from within the first.
            QTimer::singleShot(0, [] {
                // Run from a zero timer, so that the step itself has ended before the first modal
                // loop starts. Both dialogs live on the stack of their function, and "closed" is
                // written only after DoModal has returned.
                CZTLDialog first(0, ConsoleMainWindow()->GetWindow());
                // Armed before the first dialog's DoModal, which blocks; it fires inside that loop
                // and so opens the second dialog within the first. The first cannot return before
                // the second has closed.
                QTimer::singleShot(100, [] {
                    CZTLDialog second(0, ConsoleMainWindow()->GetWindow());
                    ScriptJournal("modal second open");
                    second.DoModal();
                    ScriptJournal("modal second closed");
                });
                ScriptJournal("modal first open");
                first.DoModal();
                ScriptJournal("modal first closed");
            });
        } else if (a[0] == "state") {
            ScriptJournal(std::string("fullscreen ") + (g_pConsoleApp->IsFullScreen() ? "on" : "off"));
        } else if (a[0] == "shutdown") {
            g_pConsoleApp->GetKernelThread()->RequestShutdown(0);
        }
    }

    // Declared first because members are initialised in their order of declaration and the step
    // objects at the end of the class read the link and the module out of it.
    SPageServices m_services;
    // These windows are deleted when the application's loop ends, and the QPointers turn null with
    // them. The runner, which is destroyed later as a static object, then finds nothing left to
    // delete. The steps that use a window assume that the step which makes it has run.
    QPointer<CZTLListCtrl> m_list;
    QPointer<CRMListCtrl> m_rmList;
    QPointer<CUTF8ComboBoxEx> m_picker;
    QPointer<CRMRunResultListCtrl> m_rrList;
    // Belongs to the runner, while the run result list only points to it. It is filled on the
    // first "rrlist".
    CImageList m_rrImages;
    QPointer<CRMReportListCtrl> m_report;
    QPointer<CRMLapchart> m_lapchart;
    QPointer<CRMLapchart> m_lapchart2;  // a second chart of the run, whose drags offer the same format
    QPointer<CRMCompetitorChart> m_compchart;
    QPointer<CRMSequencerWnd> m_sequencer;
    QPointer<CRMResultInfoBox> m_infoCompact;
    QPointer<CRMResultInfoBox> m_infoFull;
    struct SFollower : CCompetitorsObserver, CAnnouncementsObserver {
        void Update(int, CCompetitorsSubject*, int, int) override {}
        void Update(int, CAnnouncementsSubject*, int, int) override {}
    } m_competitorsFollower;
    // What the result manager link tells: a backup made, the data loaded again.
    struct SCommFollower : CRMCommObserver {
        // The two flags tell a reload from the first load: OnReady alone leaves "reloaded" false,
        // as no reset has been heard. After OnReset then OnReady it is true, and a further reset
        // makes it false again. A script therefore changes something first and then waits with
        // "reloaded".
        bool reset = false;
        bool reloaded = false;
        void OnBackupCreated() override { ScriptJournal("backup created"); }
        void OnReset() override
        {
            reset = true;
            reloaded = false;
        }
        void OnReady() override { reloaded = reset; }
    } m_commFollower;

    // What the camera server's replies brought: frames with their images asked for as they come.
    struct SCameraFollower : CCMCommObserver {
        CCMComm* comm = nullptr;
        size_t announced = 0;
        std::vector<CBaseFrameData> images;
        size_t events = 0;
        bool eventsCame = false;
        std::string pulse;
        void OnFrames(uint64_t request, const CameraFrames& frames) override
        {
            // The camera link is shared with the photo windows, so replies to their requests
            // arrive here as well. The runner's own requests have fixed numbers, 77 for frames, 78
            // for events and 79 for the pulse, and replies with others are left alone.
            if (request != 77)
                return;
            // The number of frames is noted before their images are asked for, since "camframes"
            // compares the images received with it and an answer might come quickly. The server
            // sends the list first and each image on request.
            announced = frames.size();
            for (const auto& f : frames)
                comm->RequestFrameImages(77, f->m_frameNumber, 1);
        }
        void OnFrameImages(uint64_t request, const CameraFrames& frames) override
        {
            if (request == 77)
                for (const auto& f : frames)
                    images.push_back(*f);
        }
        void OnEvents(uint64_t request, const CameraEvents& list) override
        {
            if (request == 78) {
                events = list.size();
                // A flag of its own, since a reply can hold no events at all: the count alone
                // would not tell "none" from "no answer yet".
                eventsCame = true;
            }
        }
        void OnStartPulse(uint64_t request, uint32_t, int64_t, int64_t utc) override
        {
            if (request == 79)
                pulse = std::to_string(utc);
        }
    } m_camera;
    QPointer<CPassingPhotosDialog> m_photos;       // deleted before the application goes
    QPointer<CFinishPhotosDialog> m_finishPhotos;  // the same

    void CameraStep(const std::vector<std::string>& a)
    {
        // Only the console's main module has a camera link. With another module, or without the
        // link, the camera steps do nothing and write nothing.
        auto* main = dynamic_cast<CMain*>(m_services.module);
        CCMComm* comm = main != nullptr ? main->GetCMComm() : nullptr;
        if (comm == nullptr)
            return;
        if (m_camera.comm == nullptr) {
            // The follower is attached once, on the first camera step, and needs the link for its
            // image requests, so that is set before it can hear a reply.
            m_camera.comm = comm;
            m_camera.Attach(comm);
        }
        if (a[0] == "camfind") {
            // Discovery runs again until a camera server is listed; the first one found is linked to.
            comm->ResolveServers();
            // Connects to the first server of the list and ends without waiting for the link to
            // stand; "camwait" does that. The journal line is written before the attempt.
            m_script.WaitFor([comm] {
                if (comm->GetServers().empty())
                    return false;
                const CKernelInfo& found = *comm->GetServers().begin()->second;
                ScriptJournal("camera found " + found.GetName() + " port " + std::to_string(found.GetPort()));
                comm->Connect(found.GetAddress(), found.GetPort());
                return true;
            });
        } else if (a[0] == "camphoto") {
            // The passing photo window on the run shows its first passing with the camera's frames.
            if (!m_photos) {
                // Made once and used again for later runs. It is created without the two last
                // partners of Initialize, which the timing page would give, and stands alone.
                m_photos = new CPassingPhotosDialog();
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_photos.data(),
                                 [photos = m_photos] { delete photos.data(); });
                m_photos->Initialize(m_services.module, m_services.rmComm, comm, m_services.dmComm, nullptr, nullptr);
                m_photos->Create();
            }
            m_photos->SetRun(Run(a[1]));
            m_script.WaitFor([this] {
                CRMLapView* view = m_photos->GetLapView();
                if (view == nullptr || !view->IsLoaded())
                    return false;
                // The first row that is not a flag is chosen, again on each tick until the photo
                // is complete, as the row may be there before the camera's frames are.
                for (const CRMLapViewRow* row : view->GetOrderedRows())
                    if (row->GetKind() != CRMLapViewRow::kKindFlag) {
                        m_photos->ShowPassingPhoto(row->m_key);
                        break;
                    }
                auto* frame = static_cast<CCameraFrameDialog*>(m_photos->GetFrameDialog()->GetDialog());
                // Complete means a passing is shown, there is at least one image, and there are as
                // many images as the viewer has frames listed. Testing the number alone would be
                // met by 0 of 0 before the list has come.
                if (m_photos->GetShownPassing() == nullptr || frame->GetViewer()->GetImages().empty() ||
                    frame->GetViewer()->GetImages().size() < frame->GetViewer()->GetFramesListed())
                    return false;
                ScriptJournal("camera photo of " + m_photos->GetShownPassing()->GetCompetitorNumber() + " frames " +
                              std::to_string(frame->GetViewer()->GetImages().size()));
                m_photos->resize(1024, 600);
                m_photos->show();
                return true;
            });
        } else if (a[0] == "camdetails") {
            // The timing page's details window on a passing: its picture button once the camera has
            // frames of it, then the passing photo that button opens.
            CTimingManager* manager = TimingPage()->GetHeader()->GetDialog()->GetManager();
            CPassingDialog* details = FindComponent<CPassingDialog>(manager->GetComponents());
            CPassingPhotosDialog* photos = FindComponent<CPassingPhotosDialog>(manager->GetComponents());
            // Works in two phases over the ticks: first it waits for the button to be usable and
            // clicks it once, then it waits for the photo. The mutable flag keeps a later tick
            // from clicking again, even when the details window has changed meanwhile.
            m_script.WaitFor([details, photos, clicked = false]() mutable {
                auto* button = details->GetDlgItem<QPushButton>(CPassingDialog::kCameraId);
                if (!clicked) {
                    if (!details->isVisible() || details->GetShownRow() == nullptr || !button->isVisible() ||
                        !button->isEnabled())
                        return false;
                    ScriptJournal("camera details of " + details->GetShownRow()->GetCompetitorNumber() +
                                  " button enabled");
                    Shot(details, "CameraPassingDetails");
                    button->click();
                    clicked = true;
                }
                auto* frame = photos->GetFrameDialog() != nullptr
                                  ? static_cast<CCameraFrameDialog*>(photos->GetFrameDialog()->GetDialog())
                                  : nullptr;
                // The frame dialog may not exist until the photo window has been opened, so it can
                // be null here. The rest is the same test for completeness as in "camphoto".
                if (!photos->isVisible() || photos->GetShownPassing() == nullptr || frame == nullptr ||
                    frame->GetViewer()->GetImages().empty() ||
                    frame->GetViewer()->GetImages().size() < frame->GetViewer()->GetFramesListed())
                    return false;
                ScriptJournal("camera details photo of " + photos->GetShownPassing()->GetCompetitorNumber() +
                              " frames " + std::to_string(frame->GetViewer()->GetImages().size()));
                photos->resize(1024, 600);
                Shot(photos, "CameraPassingPhotoFromDetails");
                return true;
            });
        } else if (a[0] == "camfinish") {
            // The finish photo window on the run: its only finisher is selected without a click.
            if (!m_finishPhotos) {
                m_finishPhotos = new CFinishPhotosDialog();
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_finishPhotos.data(),
                                 [photos = m_finishPhotos] { delete photos.data(); });
                m_finishPhotos->Initialize(m_services.module, m_services.rmComm, comm, m_services.dmComm, nullptr,
                                           nullptr);
                m_finishPhotos->Create();
            }
            m_finishPhotos->SetRun(Run(a[1]));
            m_script.WaitFor([this] {
                // The passing comes without a call to choose one: the window selects it itself,
                // and a null row only means that it has not done so yet.
                const CRMLapViewRow* row = m_finishPhotos->GetShownPassing();
                if (row == nullptr)
                    return false;
                ScriptJournal("camera finish of " + row->GetCompetitorNumber() + " listed " +
                              std::to_string(m_finishPhotos->GetList()->GetItemCount()));
                return true;
            });
        } else if (a[0] == "camshot") {
            const char* folder = std::getenv("RAVELO_TEST_SHOTS");
            // The finish photo window goes first when both exist, so a script that wants the
            // passing photo takes its picture before "camfinish".
            QWidget* shown = m_finishPhotos ? static_cast<QWidget*>(m_finishPhotos.data()) : m_photos.data();
            if (folder != nullptr && shown != nullptr) {
                shown->resize(1024, 600);
                shown->show();
                shown->grab().save(QString::fromStdString(std::string(folder) + "/" + a[1] + ".png"));
            }
        } else if (a[0] == "camcorrect") {
            // A picked time confirmed on the photo: the server's row comes back with the correction.
            const int32_t correction = std::stoi(a[2]);
            const_cast<CFrameResultEvent&>(m_photos->GetPassingEvent()).m_candidateCorrection = correction;
            // Plays the viewer's notification that a time was picked: the correction is put into
            // the event record first and the window is told by a posted event, which Qt deletes
            // after delivery. The steps run in this order because the window reads the record when
            // the event arrives.
            QCoreApplication::postEvent(m_photos.data(),
                                        new QEvent(static_cast<QEvent::Type>(CFrameViewerCtrl::kNotifyNewTime)));
            m_script.WaitFor([this, correction] {
                const CRMLapViewRow* row = m_photos->GetShownPassing();
                // The row's marker is cast to a signed number, since a correction to an earlier
                // time is negative and would not compare equal as an unsigned value.
                if (row == nullptr || static_cast<int32_t>(row->m_marker) != correction)
                    return false;
                ScriptJournal("camera corrected " + row->GetCompetitorNumber() + " by " + std::to_string(correction));
                return true;
            });
        } else if (a[0] == "camwait") {
            const size_t boxes = std::stoul(a[1]);
            m_script.WaitFor([comm, boxes] {
                // The number of boxes must match exactly, so the line with their names is not
                // written while the server is still announcing them.
                if (!comm->IsConnected() || comm->GetBoxes().size() != boxes)
                    return false;
                std::string names;
                for (const CCameraBox* box : comm->GetBoxes())
                    names += (names.empty() ? "" : ",") + box->m_name;
                ScriptJournal("camera connected " + comm->GetServerName() + " value " +
                              std::to_string(comm->GetServerValue()) + " boxes " + names + " dates " +
                              std::to_string(comm->GetDateData().size()));
                return true;
            });
        } else if (a[0] == "camstored") {
            const auto address = static_cast<uint32_t>(AppProfile().GetProfileInt("CameraServer", "IPAddress", 0));
            // The stored number has the first part of the address in its lowest byte and the last
            // in its highest, so the parts are taken out from the bottom up.
            ScriptJournal("camera stored " + std::to_string(address & 0xFF) + "." +
                          std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address >> 16 & 0xFF) + "." +
                          std::to_string(address >> 24));
        } else if (a[0] == "camframes") {
            // What an earlier "camframes" brought is cleared before the request. Otherwise its
            // images would meet the condition at once.
            m_camera.images.clear();
            m_camera.announced = 0;
            comm->RequestFrames(77, 0x101, 1, std::stoll(a[1]));
            m_script.WaitFor([this] {
                if (m_camera.announced == 0 || m_camera.images.size() < m_camera.announced)
                    return false;
                for (const CBaseFrameData& f : m_camera.images) {
                    // The received bytes are decoded as an image file, so the journal tells the
                    // size of a readable picture; bytes that are none give 0x0.
                    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(f.m_image.data()),
                                                          static_cast<int>(f.m_image.size()));
                    ScriptJournal("camera frame " + std::to_string(f.m_frameNumber) + " type " +
                                  std::to_string(f.m_imageType) + " image " + std::to_string(image.width()) + "x" +
                                  std::to_string(image.height()) + " lines " +
                                  std::to_string(f.GetLineHeaders().size()));
                }
                return true;
            });
        } else if (a[0] == "camevents") {
            m_camera.eventsCame = false;
            const int64_t at = std::stoll(a[1]);
            // Asks for the events of one second, from the time given to 1000000 microseconds
            // later.
            comm->RequestEvents(78, 0x101, 1, at, at + 1'000'000);
            m_script.WaitFor([this] {
                if (m_camera.eventsCame)
                    ScriptJournal("camera events " + std::to_string(m_camera.events));
                return m_camera.eventsCame;
            });
        } else if (a[0] == "campulse") {
            // The text doubles as the sign of an answer: empty means none yet, so it has to be
            // cleared before the request.
            m_camera.pulse.clear();
            comm->RequestStartPulse(79, 0x101, 1, std::stoll(a[1]));
            m_script.WaitFor([this] {
                if (!m_camera.pulse.empty())
                    ScriptJournal("camera pulse " + m_camera.pulse);
                return !m_camera.pulse.empty();
            });
        }
    }
    // The raw passings module 3 sends the console, for "dmpassings".
    struct SRawPassings : CDMCommObserver {
        // Single passings and whole lists are added to the same count, since the module can send
        // them either way.
        void OnPassing(CBasePassing*) override { ++heard; }
        void OnPassings(CObjectVector<CBasePassing>* passings) override { heard += passings->GetCount(); }
        int heard = 0;
    } m_rawPassings;
    // Keeps the lap views of "lapflags" open.
    struct SLapViewHolder : CRMLapViewObserver {
        // The count of loads lets "tpaskwhile" see that a list was sent again. The other calls are
        // ignored: being attached is what keeps a view open and up to date.
        void OnLapViewLoaded(CRMLapView&) override { ++loads; }
        int loads = 0;
        void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
        void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
        void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
        void OnLapViewCleared(CRMLapView&) override {}
    } m_lapViewHolder;
    // The rounds of "latency": a crossing committed, then the first paint that shows the
    // competitor's new total ("paint") or the run's passings as the client hears them ("relay").
    struct SLatency : CPassingsObserver {
        // Ends a round in the "relay" mode only. In the other modes the paint hooks do it, and
        // hearing a passing there must not end the round early.
        void Update(int, CObjectVector<CBasePassing>*, int, int) override
        {
            if (pending && !paint)
                Done();
        }
        void Done()
        {
            // The time is taken first, before the vectors may grow, so that their work is not part
            // of the wait. All times of a round are microseconds of the one clock started in
            // LatencyRounds.
            const int64_t now = clock.nsecsElapsed() / 1000;
            waits.push_back(now - sent);
            // Only a round whose arrival was noted is split, so a paint at 900 with the crossing
            // sent at 100 and the new total in the view at 600 gives 500 to the view and 300
            // inside the console, which add up to the wait of 800.
            if (arrived >= 0) {
                toView.push_back(arrived - sent);
                inConsole.push_back(now - arrived);
            }
            // Set back here, together with pending, so that the next round starts without a trace
            // of this one.
            arrived = -1;
            pending = false;
            shownAt = now;
        }
        QElapsedTimer clock;
        bool paint = true;
        std::string mode;
        int rows = 0;
        bool pending = false;
        int64_t sent = 0;
        // -1 means that the view has not shown the new total in this round; 0 would be a valid
        // time of the clock.
        int64_t arrived = -1;
        int64_t shownAt = -1;  // when the last round's crossing showed
        int64_t cpuStart = 0;  // the window thread's CPU when the rounds began
        // Rounds whose new total came while the list held its refresh back.
        int deferred = 0;
        std::string number;
        std::string before;
        std::vector<int64_t> waits;
        // "paint": from the commit to the view holding the new total, and from there to the paint.
        std::vector<int64_t> toView;
        std::vector<int64_t> inConsole;
    } m_latency;
    // Kept as a member because it is installed on the application between the steps "tpcount" and
    // "tppaints" and must live that long.
    PaintCounter m_paintCounter;
    QElapsedTimer m_paintClock;
    // Filled by the hook of "trhook" and read by TrBound, in microseconds. Both lists grow in the
    // order of time and are not cleared by a step.
    std::vector<int64_t> m_viewUpdates;
    std::vector<int64_t> m_paints;
    // Calls Step with the words of one step of the script. It stands before the step objects
    // below, which are given a reference to it, and after the members the steps work on. The
    // lambda's "this" is used only once StartScript has started the script.
    test::CScriptSteps m_script{10000, [this](const std::vector<std::string>& words) { Step(words); }};
    test::CCompetitorEditorSteps m_editorSteps{m_script, m_services.rmComm};
    test::CGroupDialogSteps m_groupSteps{m_script, m_services.rmComm};
    test::CRunDialogSteps m_runSteps{m_script, m_services.rmComm};
    test::CGroupWizardSteps m_wizardSteps{m_script, m_services.rmComm};
    test::CRunScheduleSteps m_scheduleSteps{m_script, m_services.rmComm};
    test::CEventTreeSteps m_treeSteps{m_script, m_services.rmComm};
    test::CCompetitorDatabaseSteps m_databaseSteps{m_script, m_services.rmComm, m_services.module};
    test::CTranslationSteps m_translationSteps{m_script, m_services.rmComm};
    test::CAnnouncementSteps m_announcementSteps{m_script, m_services.rmComm};
    test::CRegistrationPageSteps m_registrationSteps{m_script, m_services.rmComm};
    test::CEventCompetitorSteps m_eventSearchSteps{m_script, m_services.rmComm};
};

class TestPage : public CFrameLibraryPage {
public:
    TestPage(std::string caption, int number, const SPageServices& services)
        : m_caption(std::move(caption)), m_number(number), m_services(services)
    {
        // The template is registered from the constructor, before the console creates the page's
        // window from that id. GetDialogId() works here because the number is initialised already
        // and a virtual call in a constructor goes to this class's own version.
        RegisterDialogTemplate(static_cast<unsigned>(GetDialogId()), [](CZTLDialog& d) {
            auto* column = new QVBoxLayout(&d);
            auto* label = new QLabel(&d);
            // The object name is the control id as text, which is how GetDlgItem<QLabel>(1000) in
            // OnInitDialog finds the label.
            label->setObjectName(QStringLiteral("1000"));
            column->addWidget(label);
        });
        ScriptJournal("page " + m_caption);
    }
    ~TestPage() override { ScriptJournal("gone " + m_caption); }
    // The number makes the id unique among the test pages, 17301 for the first one. Two pages with
    // the same number would share a template.
    int GetDialogId() const override { return 17300 + m_number; }
    int GetButtonPictureId() const override { return 17000; }
    std::string GetCaption() const override { return m_caption; }
    bool OnInitDialog() override
    {
        // The base class comes first, since the label from the template must exist before its text
        // can be set.
        CFrameLibraryPage::OnInitDialog();
        GetDlgItem<QLabel>(1000)->setText(QString::fromStdString(m_caption + " page"));
        return true;
    }
    void OnStart() override
    {
        ScriptJournal("start " + m_caption);
        // One runner for the life of the process. A restart makes new pages and calls OnStart
        // again, but the pointer is no longer empty then, so the script goes on where it was and
        // does not begin anew.
        static std::unique_ptr<ScriptRunner> runner;
        // The registration page's, unless RAVELO_TEST_SCRIPT_PAGE names another page's caption.
        const char* page = std::getenv("RAVELO_TEST_SCRIPT_PAGE");
        const bool mine = page != nullptr ? m_caption == page : m_number == 2;
        // Runs the script only on the chosen page and only if there is one. By default that is the
        // page with number 2: the registration page of the table below, or the page main() puts in
        // its place.
        if (mine && !runner && std::getenv("RAVELO_TEST_SCRIPT") != nullptr) {
            runner = std::make_unique<ScriptRunner>(m_services);
            runner->StartScript();
        }
    }
    void SelectEvent(CBaseEvent* event) override
    {
        ScriptJournal("select " + m_caption + " " + (event != nullptr ? event->GetName() : std::string("none")));
    }
    bool CanClose() override
    {
        // A page whose caption equals RAVELO_TEST_REFUSE_CLOSE refuses to close, so that the
        // console's handling of a refusal can be seen. The journal has a line for each time it is
        // asked.
        const char* refuse = std::getenv("RAVELO_TEST_REFUSE_CLOSE");
        const bool can = refuse == nullptr || m_caption != refuse;
        ScriptJournal("canclose " + m_caption + (can ? " yes" : " no"));
        return can;
    }

    std::string m_caption;
    int m_number;
    SPageServices m_services;
};

void RegisterTestPages()
{
    // The place in this table gives the page its number, counted from 1. Registration has to stay
    // second, as OnStart looks for the number 2; a new kind is best added at the end.
    const struct {
        EPageKind kind;
        const char* caption;
    } pages[] = {
        {EPageKind::kSystemSetup, "Setup"}, {EPageKind::kRegistration, "Registration"},
        {EPageKind::kTiming, "Timing"},     {EPageKind::kDistribution, "Distribution"},
        {EPageKind::kResult, "Results"},    {EPageKind::kChampionship, "Championships"},
        {EPageKind::kReplay, "Replay"},     {EPageKind::kAnnouncer, "Announcer"},
    };
    int number = 1;
    for (const auto& page : pages) {
        const std::string caption = page.caption;
        const int n = number++;
        // The factory is called again for each restart, long after this function has ended, so
        // caption and number are captured by value.
        RegisterPageFactory(page.kind, [caption, n](const SPageServices& services) {
            return std::make_unique<TestPage>(caption, n, services);
        });
    }
    // The dialog factories answer at once and open no window, so the console's paths to these
    // dialogs run through without an operator. What they were asked for is written to the journal.
    RegisterDialogFactory(EDialogKind::kNotifications, [](CDialogLib&, const SDialogRequest&) {
        ScriptJournal("dialog notifications");
        return SDialogResult{};
    });
    RegisterDialogFactory(EDialogKind::kWhatIsNew, [](CDialogLib&, const SDialogRequest&) {
        ScriptJournal("dialog whatisnew");
        SDialogResult result;
        result.code = IDOK;
        // Passes on the tick chosen by the "whatisnew" step. With OK as the code, this is what the
        // console gets from an operator who closed the dialog.
        result.flag = WhatIsNewTicked();
        return result;
    });
    RegisterDialogFactory(EDialogKind::kAutoUpload, [](CDialogLib&, const SDialogRequest& request) {
        ScriptJournal("dialog autoupload run " + std::to_string(request.id) + " event " + std::to_string(request.id2));
        return SDialogResult{};
    });
    RegisterDialogFactory(EDialogKind::kPrintTemplate, [](CDialogLib&, const SDialogRequest& request) {
        std::string line = "dialog print";
        for (const char* key : {"UniqueID", "FilterCompetitors", "ClassFilter"}) {
            std::string value;
            // Writes "absent" for a filter that was not set, so that a print without a filter can
            // be told from one with an empty filter.
            line += std::string(" ") + key + (request.parameters.GetString(key, value) ? "=" + value : " absent");
        }
        ScriptJournal(line);
        return SDialogResult{};
    });
    RegisterDialogFactory(EDialogKind::kExport, [](CDialogLib&, const SDialogRequest& request) {
        ScriptJournal("dialog export " + std::to_string(request.id));
        return SDialogResult{};
    });
    // While open, another request comes in: it is not remembered.
    RegisterDialogFactory(EDialogKind::kCarDriver, [](CDialogLib& library, const SDialogRequest& request) {
        std::string queue;
        for (const SCarDriverRequest& r : request.carDriverQueue)
            queue += " " + std::to_string(r.kind) + ":" + std::to_string(r.value1) + ":" + std::to_string(r.value2) +
                     ":" + r.text;
        ScriptJournal("dialog cardriver" + queue);
        // Asked for from within the dialog, while the library still has it open. The queue's size
        // written next shows whether the request was kept.
        library.OpenCarDriverDialog(8, 80, false);
        ScriptJournal("queue while open " + std::to_string(library.GetCarDriverQueue().size()));
        SDialogResult result;
        result.code = IDOK;
        return result;
    });
}

}  // namespace
}  // namespace ravelo

// The order matters throughout: signals first, then the factories and texts, then the application,
// which uses both as soon as it runs. The environment decides which real pages take the place of
// the test pages.
int main(int argc, char** argv)
{
    // The signals are blocked before anything starts a thread, because new threads inherit the
    // mask; one started earlier could still be ended by SIGTERM in the default way. A failure is
    // reported, and the program goes on.
    ravelo::platform::CTerminationSignals signals;
    if (!signals.Block())
        std::fprintf(stderr, "SIGTERM and SIGINT cannot be taken over.\n");
    // Writing to a socket whose other end has gone then returns an error instead of ending the
    // process. The scripts drop the link on purpose, so this does happen.
    std::signal(SIGPIPE, SIG_IGN);
    // Fills in all kinds of pages first. The registrations below come later and take the place of
    // single ones, so this call must not move behind them.
    ravelo::RegisterTestPages();
    // The real registration page in place of the test page of its kind; the script then runs on
    // a test page of the championship kind.
    if (std::getenv("RAVELO_TEST_REGISTRATION_PAGE") != nullptr) {
        ravelo::RegisterRegistrationPage();
        // The page's event label takes its text from the diagnostics page, as in the console.
        ravelo::RegisterLanguageTable(ravelo::DiagnosticsLanguageTable());
        // The real registration page does not run a script, so a test page with the number 2 takes
        // the championship kind and starts it by the default rule in OnStart. Its caption is
        // "Script", should RAVELO_TEST_SCRIPT_PAGE be used.
        ravelo::RegisterPageFactory(ravelo::EPageKind::kChampionship, [](const ravelo::SPageServices& services) {
            return std::make_unique<ravelo::TestPage>("Script", 2, services);
        });
    }
    // The real timing page in place of the test page of its kind.
    if (std::getenv("RAVELO_TEST_TIMING_PAGE") != nullptr)
        ravelo::RegisterTimingPage();
    else
        ravelo::RegisterTimingTexts();  // the timing and camera windows it opens on their own
    // The tables have to be registered before the application is made, since pages and windows
    // look up their texts while they are being built.
    ravelo::RegisterLanguageTable(ravelo::WidgetsLanguageTable());
    ravelo::RegisterLanguageTable(ravelo::RegistrationLanguageTable());
    // The championship texts hold the task panels' "Tasks" heading.
    ravelo::RegisterLanguageTable(ravelo::Championship::ChampionshipLanguageTable());
    // The settings' texts, as the console registers them at its start: the starting-grid editor
    // shows the settings' grid layout page.
    ravelo::RegisterSettingsTexts();
    int code = 0;
    {
        // In a block of its own, so that the application is destroyed before main returns. The
        // signals object was made before it and is passed by address, so it outlives the
        // application.
        ravelo::CConsoleApp app(argc, argv, &signals);
        code = app.Run();
    }
    return code;
}
