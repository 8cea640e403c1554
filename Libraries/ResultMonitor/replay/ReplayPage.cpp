/*
 * Plays the passings of a stopped run back into a cleared one. OnPrepareReplay checks and observes
 * the two chosen runs and requests the source's passings; their delivery reaches Update, which has
 * them copied into m_pending. OnStartReplay copies the competitors, sets the destination running
 * and starts the timer, whose tick moves m_clock on and commits the passings that have come due.
 * The clock, in microseconds on the source's time scale, is what the fast-forward and next-passing
 * commands change; the next tick does the committing. A replay ends when nothing is pending, the
 * destination stops running or the user cancels.
 */
#include "Libraries/ResultMonitor/replay/ReplayPage.h"

#include <algorithm>
#include <cstddef>

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLocale>
#include <QResizeEvent>

#include "Libraries/ResultMonitor/replay/ReplayListCtrl.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/shell/PageFactories.h"
#include "console/widgets/RMEventComboBox.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Package.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr int kNoId = 0xFFFF;
constexpr int kMargin = 8;
constexpr unsigned kTreeImages = 12021;
constexpr unsigned kMenuImages = 12022;
constexpr uint32_t kStartFinish = 0x0101;
constexpr uint32_t kPitStartFinish = 0x0401;
// Together these two bits give a run's state here: a source must have only kStopped set, a
// destination neither.
constexpr uint32_t kRunning = CBaseRun::kFlagActive;
constexpr uint32_t kStopped = CBaseRun::kFlagHasResults;
constexpr uint32_t kStateBits = kRunning | kStopped;
// From this many commits in one tick on, the wait cursor shows.
constexpr int kWaitCursorFrom = 5;
constexpr const char* kCancelText = "Are your sure you want to cancel the current replay?";

// The value is the percentage of real time at which the replay clock runs. The order matters too:
// the hot keys move one entry up or down, and multiply jumps to entry 0, which must stay the
// pause.
const struct {
    const char* text;
    int value;
} kSpeeds[] = {
    {"Pause", 0},        {"Extremely slow", 1}, {"Very slow", 10},      {"Quarter Speed", 25},
    {"Half Speed", 50},  {"Normal Speed", 100}, {"2x Speed", 200},      {"5x Speed", 500},
    {"10x Speed", 1000}, {"30x Speed", 3000},   {"Insane speed", 6000},
};
// An index into kSpeeds, not a speed: entry 5 is the one with value 100.
constexpr int kNormalSpeed = 5;

// Builds the controls under the ids by which OnInitDialog later fetches them. Labels that are
// never looked up share kNoId.
void BuildTemplate(CZTLDialog& d)
{
    d.resize(1000, 640);
    const auto at = [](QWidget* control, int x, int y, int width, int height) {
        control->setGeometry(x, y, width, height);
    };
    at(DialogControl<CUTF8Static>(d, CReplayPage::kEventLabel, "Event:"), kMargin, 8, 240, 18);
    at(DialogControl<CRMEventComboBox>(d, CReplayPage::kEventPicker), kMargin, 26, 240, 26);
    at(DialogControl<CUTF8Static>(d, kNoId, "Source run:"), kMargin, 58, 240, 18);
    at(DialogControl<CRMTreeCtrl>(d, CReplayPage::kSourceTree), kMargin, 76, 240, 160);
    at(DialogControl<CUTF8Static>(d, kNoId, "Destination run:"), kMargin + 250, 58, 240, 18);
    at(DialogControl<CRMTreeCtrl>(d, CReplayPage::kDestinationTree), kMargin + 250, 76, 240, 160);
    const int x = kMargin + 500;
    at(DialogControl<CUTF8Button>(d, CReplayPage::kPrepare, "Prepare replay"), x, 26, 180, 26);
    at(DialogControl<CUTF8Button>(d, CReplayPage::kStart, "Start Replay"), x, 56, 180, 26);
    at(DialogControl<CUTF8Button>(d, CReplayPage::kStop, "Stop Replay"), x, 86, 180, 26);
    at(DialogControl<CUTF8Button>(d, CReplayPage::kNextPassing, "Replay next passing"), x, 116, 180, 26);
    at(DialogControl<CUTF8ComboBox>(d, CReplayPage::kSpeed), x, 146, 180, 26);
    at(DialogControl<QCheckBox>(d, CReplayPage::kOriginalTime, "Use the original time of day"), x, 176, 280, 22);
    at(DialogControl<CUTF8Button>(d, CReplayPage::kFastForward, "Fast Forward to:"), x, 206, 180, 26);
    at(DialogControl<QDateTimeEdit>(d, CReplayPage::kPicker), x + 188, 206, 120, 26);
    at(DialogControl<CUTF8Static>(d, CReplayPage::kStatus), x + 188, 26, 300, 26);
    at(DialogControl<CReplayListCtrl>(d, CReplayPage::kPendingList), kMargin, 246, 984, 386);
}

}  // namespace

// The timer gets its interval here but runs only from OnStartReplay on, as IsRunning takes an
// active timer for a running replay.
CReplayPage::CReplayPage(CBaseModule* module, CRMComm* rmComm, CDMComm* dmComm)
    : m_pModule(module), m_pRMComm(rmComm), m_pDMComm(dmComm), m_timer(this)
{
    SetTemplateId(kDialogId);
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnReplayTick(); });
}

// EndReplay sets both run pointers to null, so the DetachRuns inside DetachData finds no run to
// leave a second time.
CReplayPage::~CReplayPage()
{
    EndReplay();
    DetachData();
}

bool CReplayPage::OnInitDialog()
{
    CFrameLibraryPage::OnInitDialog();
    m_pPicker = GetDlgItem<CRMEventComboBox>(kEventPicker);
    m_pSourceTree = GetDlgItem<CRMTreeCtrl>(kSourceTree);
    m_pDestinationTree = GetDlgItem<CRMTreeCtrl>(kDestinationTree);
    m_pList = GetDlgItem<CReplayListCtrl>(kPendingList);
    m_pSpeed = GetDlgItem<CUTF8ComboBox>(kSpeed);
    m_pOriginalTime = GetDlgItem<QCheckBox>(kOriginalTime);
    m_pTimePicker = GetDlgItem<QDateTimeEdit>(kPicker);
    for (CRMTreeCtrl* tree : {m_pSourceTree, m_pDestinationTree}) {
        tree->SetData(m_pRMComm);
        tree->LoadImages(kTreeImages);
        tree->Setup(false, false, 0, true);
        tree->SetOptions(true, true);
    }
    m_pList->DefineColumns();
    // The replay clock stands out; the event label is bold as on the other pages.
    if (g_pUITheme != nullptr) {
        GetDlgItem<CUTF8Static>(kStatus)->setFont(g_pUITheme->m_pFontLargeBold);
        GetDlgItem<CUTF8Static>(kEventLabel)->setFont(g_pUITheme->m_pFontBold);
    }
    m_pPicker->Init(m_pRMComm);
    // Qt emits activated only for a choice made by the user, not for an index set by code. The
    // handler just tells the host; m_pEvent changes in SelectEvent.
    QObject::connect(m_pPicker, qOverload<int>(&QComboBox::activated), this, [this] {
        const int64_t id = m_pPicker->SelectedEventId();
        CBaseEvent* event = id >= 0 ? m_pRMComm->GetEvent(static_cast<uint32_t>(id)) : nullptr;
        if (event != nullptr && event != m_pEvent)
            NotifyHost(event);
    });
    for (const auto& speed : kSpeeds)
        m_pSpeed->addItem(QString::fromUtf8(speed.text), speed.value);
    // Entry 5, normal speed, is also the fastest that OnStartReplay accepts when passings get the
    // current time.
    m_pSpeed->setCurrentIndex(kNormalSpeed);
    if (m_pModule != nullptr)
        for (int key : {kVkAdd, kVkSubtract, kVkMultiply})
            m_pModule->RegisterHotKey(static_cast<uint32_t>(key), true);
    // A locale's short time format holds an AM/PM marker only if it counts to twelve: "h:mm AP"
    // contains an A, "HH:mm" does not.
    const bool twelveHour = QLocale().timeFormat(QLocale::ShortFormat).contains(QLatin1Char('A'), Qt::CaseInsensitive);
    m_pTimePicker->setDisplayFormat(twelveHour ? "hh:mm:ss AP" : "HH:mm:ss");
    m_pTimePicker->setDateTime(QDateTime::currentDateTime());
    // Stays disabled until BuildPendingPassings has a replay clock to show in it.
    m_pTimePicker->setEnabled(false);
    const struct {
        int id;
        void (CReplayPage::*handler)();
    } buttons[] = {{kPrepare, &CReplayPage::OnPrepareReplay},
                   {kStart, &CReplayPage::OnStartReplay},
                   {kStop, &CReplayPage::OnStopReplay},
                   {kNextPassing, &CReplayPage::OnReplayNextPassing},
                   {kFastForward, &CReplayPage::OnFastForward}};
    // Each entry is captured by value, because the table is a local that is gone by the time a
    // button is clicked.
    for (const auto& b : buttons)
        QObject::connect(GetDlgItem<CUTF8Button>(b.id), &QPushButton::clicked, this,
                         [this, b] { (this->*b.handler)(); });
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_pList, &QWidget::customContextMenuRequested, this, [this] {
        if (ShowPendingMenu() == kFastForwardToPassing)
            OnFastForwardToPassing();
    });
    // BuildPendingPassings enables the start button, and OnStartReplay the other three.
    for (int id : {kStart, kStop, kNextPassing, kFastForward})
        EnableControl(id, false);
    OnStart();
    return true;
}

// The null test covers a call that comes before OnInitDialog has fetched the trees.
void CReplayPage::OnStart()
{
    if (m_pSourceTree == nullptr)
        return;
    m_pSourceTree->Subscribe(true);
    m_pDestinationTree->Subscribe(true);
}

void CReplayPage::DetachData()
{
    if (m_pSourceTree != nullptr) {
        m_pSourceTree->Clear();
        m_pDestinationTree->Clear();
    }
    DetachRuns();
}

// Undoes the three registrations of OnPrepareReplay: two on the source, one on the destination.
// The casts choose the subject and observer pair meant, as both the run and the page take part in
// more than one. The run pointers are left set; EndReplay clears them.
void CReplayPage::DetachRuns()
{
    if (m_pSource != nullptr) {
        static_cast<CCompetitorsSubject*>(m_pSource)->RemoveObserver(static_cast<CCompetitorsObserver*>(this));
        static_cast<CPassingsSubject*>(m_pSource)->RemoveObserver(static_cast<CPassingsObserver*>(this));
    }
    if (m_pDestination != nullptr)
        static_cast<CCompetitorsSubject*>(m_pDestination)->RemoveObserver(static_cast<CCompetitorsObserver*>(this));
}

// Before OnInitDialog only the pointer is kept. Later the picker and both trees follow the event,
// with kNoId standing for no event.
void CReplayPage::SelectEvent(CBaseEvent* event)
{
    m_pEvent = event;
    if (m_pPicker == nullptr)
        return;
    m_pPicker->SelectEvent(event);
    const uint32_t id = event != nullptr ? event->m_id : CBaseRun::kNoId;
    m_pSourceTree->RebuildWithSelection(id, true);
    m_pDestinationTree->RebuildWithSelection(id, true);
}

void CReplayPage::EnableControl(int id, bool enable)
{
    if (QWidget* w = GetDlgItem<QWidget>(id))
        w->setEnabled(enable);
}

void CReplayPage::SetStatus(const std::string& text)
{
    if (auto* status = GetDlgItem<CUTF8Static>(kStatus))
        status->setText(QString::fromStdString(text));
}

std::string CReplayPage::GetStatusText() const
{
    const auto* status = GetDlgItem<CUTF8Static>(kStatus);
    return status != nullptr ? status->text().toStdString() : std::string();
}

void CReplayPage::ReplayError(const char* text)
{
    platform::ShowMessageBox(this, text, "Replay error", MB_OK | MB_ICONWARNING);
}

bool CReplayPage::ConfirmCancel()
{
    return platform::ShowMessageBox(this, kCancelText, "Cancel replay", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Must use the same microsecond unit as the passings' times, since OnStartReplay subtracts the
// replay clock from it.
int64_t CReplayPage::Now() const { return g_pPackage != nullptr ? g_pPackage->GetCurrentTime() : 0; }

bool CReplayPage::DestinationRunning() const
{
    return m_pDestination != nullptr && (m_pDestination->GetFlags() & kRunning) != 0;
}

// Returns -1 when no speed is selected, which the tick tells apart from 0, the pause.
int CReplayPage::GetSpeedValue() const
{
    return m_pSpeed != nullptr && m_pSpeed->currentIndex() >= 0 ? m_pSpeed->currentData().toInt() : -1;
}

// Reads both selections before asking about a replay in progress, so the answer applies to the
// runs that were selected at the click.
void CReplayPage::OnPrepareReplay()
{
    const uint32_t sourceId = m_pSourceTree->GetSelectedRunId();
    const uint32_t destinationId = m_pDestinationTree->GetSelectedRunId();
    if (IsPrepared() || IsRunning()) {
        if (!ConfirmCancel())
            return;
        EndReplay();
    }
    CBaseRun* source = sourceId != CRMTreeCtrl::kNone ? m_pRMComm->GetRun(sourceId) : nullptr;
    CBaseRun* destination = destinationId != CRMTreeCtrl::kNone ? m_pRMComm->GetRun(destinationId) : nullptr;
    // The first refusal that applies is shown. Null runs are tested first because the later tests
    // read the flags. As the source needs kStopped and the destination must not have it, one run
    // cannot serve as both.
    const char* refusal = nullptr;
    if (source == nullptr || destination == nullptr)
        refusal = "Invalid run(s) selected.";
    else if ((source->GetFlags() & kStateBits) != kStopped)
        refusal = "Source run must be stopped first.";
    else if ((destination->GetFlags() & kStateBits) != 0)
        refusal = "Destination run must be cleared first.";
    else if (m_pRMComm->GetActiveRun() != nullptr)
        refusal = "There is already a running run.";
    if (refusal != nullptr) {
        ReplayError(refusal);
        SetStatus("");
        return;
    }
    // The pointers and observers are set before the passings are requested: Update ignores a
    // delivery while m_pSource is null, and an observer added later could miss it.
    m_pSource = source;
    m_pDestination = destination;
    EnableControl(kStart, false);
    static_cast<CCompetitorsSubject*>(source)->AddObserver(static_cast<CCompetitorsObserver*>(this));
    static_cast<CCompetitorsSubject*>(destination)->AddObserver(static_cast<CCompetitorsObserver*>(this));
    static_cast<CPassingsSubject*>(source)->AddObserver(static_cast<CPassingsObserver*>(this));
    m_pRMComm->RequestRunPassings(source->m_id);
    SetStatus("Replay Prepaired");
}

// Action 0 is taken as the delivery of the run's passings. Once copies are pending or the timer
// runs, further deliveries are ignored, so a replay under way is not rebuilt. The arguments are
// not read; the passings come from the run itself.
void CReplayPage::Update(int action, CObjectVector<CBasePassing>*, int, int)
{
    if (action == 0 && m_pSource != nullptr && m_pending.empty() && !IsRunning())
        BuildPendingPassings();
}

// Makes the page's own copies of the source's passings, without the deleted ones, and sets the
// clock to the earliest time of day among them. kNoClock is the largest int64_t, so the first
// passing always lowers it; it remains only when there is nothing to replay.
void CReplayPage::BuildPendingPassings()
{
    m_clock = kNoClock;
    m_pending.clear();
    const bool utc = (m_pSource->GetFlags() & CBaseRun::kFlagUtcPassings) != 0;
    std::vector<CBasePassing*> rows;
    for (CBasePassing* p = m_pSource->GetFirstPassing(); p != nullptr; p = m_pSource->GetNextPassing()) {
        if (p->IsDeleted())
            continue;
        auto copy = std::make_unique<CBasePassing>(*p);
        // Has to come before the next line, which reads the time of day it updates.
        copy->UpdateTimeOfDay(utc);
        m_clock = std::min(m_clock, copy->m_timeOfDay);
        rows.push_back(copy.get());
        m_pending.push_back(std::move(copy));
    }
    // The run's list is kept by id already; sorting again costs nothing and guards the order.
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const auto& a, const auto& b) { return a->m_id < b->m_id; });
    // Rebuilt from the sorted vector so that row n shows m_pending[n]; the tick removes the same
    // number from the front of both. The rows can hold plain pointers because moving a unique_ptr
    // leaves the passing where it is.
    rows.clear();
    for (const auto& p : m_pending)
        rows.push_back(p.get());
    m_pList->SetPassings(m_pSource, m_pSource->GetTrack(), std::move(rows));
    // Only now, with every passing copied, can the run's own passings be released.
    m_pRMComm->ReleaseRunPassings(m_pSource->m_id);
    EnableControl(kStart, true);
    EnableControl(kOriginalTime, true);
    EnableControl(kStop, false);
    SetPickerClock(m_clock);
    m_pTimePicker->setEnabled(true);
}

// Shows the clock plus the time zone bias in whole seconds; OnFastForward takes the bias off
// again. The fraction is lost on the way: with no bias, 12,700,000 is shown as second 12 and read
// back as 12,000,000. kNoClock is handled first, as adding a bias to it could overflow.
void CReplayPage::SetPickerClock(int64_t clock)
{
    if (clock == kNoClock) {
        m_pTimePicker->setDateTime(QDateTime::currentDateTime());
        return;
    }
    const int64_t bias = g_pPackage != nullptr ? g_pPackage->GetTimeZoneBias() : 0;
    m_pTimePicker->setDateTime(QDateTime::fromSecsSinceEpoch((clock + bias) / 1000000));
}

void CReplayPage::OnStartReplay()
{
    if (m_pSource == nullptr || m_pDestination == nullptr)
        return;
    // In current time a passing is stamped with the replay clock plus a fixed offset, so a faster
    // clock would run into the future: at 200, ten real seconds move it by twenty, and the stamps
    // are ten seconds ahead.
    if (!m_pOriginalTime->isChecked() && GetSpeedValue() > 100) {
        ReplayError("You can't replay a run in current time faster than normal speed.");
        return;
    }
    const uint32_t destinationId = m_pDestination->m_id;
    if (CBaseCompetitorContainer* competitors = m_pDestination->GetCompetitorContainer()) {
        // The ids are collected first, so the container is not walked with GetNext while its
        // competitors are being deleted.
        std::vector<uint32_t> ids;
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
            ids.push_back(c->m_id);
        for (uint32_t id : ids)
            m_pRMComm->DeleteCompetitor(destinationId, id);
    }
    // Three commits keep the steps in order: old competitors out, the source's competitors in, and
    // only then the run started.
    m_pRMComm->Commit(0, 0);
    if (CBaseCompetitorContainer* competitors = m_pSource->GetCompetitorContainer()) {
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext()) {
            if (CModifyCompetitor* copy = m_pRMComm->NewCompetitor(destinationId)) {
                // The id given by NewCompetitor is kept aside and put back after CopyFrom, so the
                // copy does not take over the id of the source's competitor.
                const uint32_t id = copy->m_id;
                copy->CopyFrom(*c, true);
                copy->m_id = id;
                // Takes bit 0 from the source competitor and leaves the other bits as CopyFrom set
                // them.
                copy->m_flags = static_cast<uint8_t>((copy->m_flags & ~1u) | (c->m_flags & 1u));
            }
        }
    }
    m_pRMComm->Commit(0, 0);
    if (CModifyRun* run = m_pRMComm->ModifyRun(m_pDestination)) {
        // The UTC flag is cleared and then taken from the source, so the destination matches the
        // run its passings come from, whatever it had before.
        run->m_flags = (run->m_flags | kRunning) & ~CBaseRun::kFlagUtcPassings;
        run->m_flags |= m_pSource->GetFlags() & CBaseRun::kFlagUtcPassings;
    }
    m_pRMComm->Commit(0, 0);
    m_bDestinationStarted = false;
    m_lastTick = Now();
    // With the original time the stamps stay as they were. Otherwise the earliest passing is moved
    // to now and the gaps are kept: if it was at second 36,000 and the replay starts at second
    // 50,000, the offset is 14,000 seconds and a passing at 36,005 is stamped 50,005. Without a
    // clock there is nothing to shift.
    m_offset = m_pOriginalTime->isChecked() || m_clock == kNoClock ? 0 : m_lastTick - m_clock;
    EnableControl(kStart, false);
    EnableControl(kOriginalTime, false);
    for (int id : {kStop, kNextPassing, kFastForward})
        EnableControl(id, true);
    m_timer.start();
}

// Does one of three things: waits for the destination to start, replays what is due, or, with
// nothing pending or the destination no longer running, ends the replay.
void CReplayPage::OnReplayTick()
{
    // The destination runs once the server has taken the start; until then the replay waits
    // rather than taking the run for stopped.
    if (!m_bDestinationStarted) {
        if (m_pDestination != nullptr && !DestinationRunning())
            return;
        // Stays set for the rest of the replay, so from here on a destination that is not running
        // counts as stopped.
        m_bDestinationStarted = true;
    }
    if (!m_pending.empty() && DestinationRunning()) {
        const int speed = GetSpeedValue();
        if (speed < 0)
            return;
        const int64_t now = Now();
        // Uses the time really elapsed, not kTickMs, so late ticks do not slow the replay. At
        // speed 25, a tick after 100,000 microseconds adds 25,000. kNoClock is left alone because
        // adding to it would overflow.
        if (m_clock != kNoClock)
            m_clock += static_cast<int64_t>(static_cast<double>(now - m_lastTick) * speed / 100.0);
        SetStatus(FormatPassingTime(m_clock, true));
        int committed = 0;
        // The due passings leave the pending list and the list's rows in one step per tick.
        size_t due = 0;
        // The list is in id order, not time order, and the loop stops at the first passing not yet
        // due. If id 7 is at second 20 and id 8 at second 19, both wait until second 20 and then
        // go out in id order.
        while (due < m_pending.size() && m_pending[due]->m_timeOfDay <= m_clock) {
            CBasePassing& p = *m_pending[due++];
            // The wait cursor appears with the sixth passing of a tick. The restore below tests
            // for more than five, so the two calls pair up.
            if (++committed == kWaitCursorFrom + 1)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            if (p.GetKind() != CBasePassing::kKindFlag &&
                (p.m_timelineId == kStartFinish || p.m_timelineId == kPitStartFinish) && m_pDMComm != nullptr)
                m_pDMComm->RequestManualPassing();
            if (CModifyPassing* out = m_pRMComm->NewPassing()) {
                *out = p;
                // Follows the assignment, which would otherwise overwrite the shifted time.
                out->SetTime(p.m_timeOfDay + m_offset);
                m_pRMComm->CommitPassings(0, 0);
            }
        }
        due = std::min(due, m_pending.size());
        // The rows go before the passings are erased, so the list never points to freed ones.
        m_pList->RemoveFirst(due);
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(due));
        // Also updated while paused, so the time spent in a pause is not caught up when the speed
        // is raised again.
        m_lastTick = now;
        if (committed > kWaitCursorFrom)
            QApplication::restoreOverrideCursor();
        return;
    }
    // Read before the flag is cleared below: still running means that the passings ran out, not
    // running that the destination was stopped from elsewhere. The last passings go out in one
    // tick and the end follows in the next.
    const bool running = DestinationRunning();
    if (m_pDestination != nullptr)
        if (CModifyRun* run = m_pRMComm->ModifyRun(m_pDestination)) {
            run->m_flags &= ~kRunning;
            m_pRMComm->Commit(0, 0);
        }
    SetStatus(running ? "Replay Finished" : "Replay Cancelled");
    EndReplay();
}

// Observers are removed while the run pointers are still set, and the list is emptied before the
// passings it points to are freed. Buttons and status text are left to the callers. A second call
// finds no runs to detach.
void CReplayPage::EndReplay()
{
    DetachRuns();
    if (m_pList != nullptr)
        m_pList->Clear();
    m_pending.clear();
    m_pSource = nullptr;
    m_pDestination = nullptr;
    m_timer.stop();
}

void CReplayPage::OnStopReplay()
{
    if (!IsPrepared() && !IsRunning())
        return;
    if (!ConfirmCancel())
        return;
    EndReplay();
    for (int id : {kStart, kStop, kNextPassing, kFastForward})
        EnableControl(id, false);
    EnableControl(kOriginalTime, true);
    SetStatus("Replay Stopped");
}

// Only moves the clock to the first pending passing. The next tick commits it, along with those
// directly behind it that are due by then.
void CReplayPage::OnReplayNextPassing()
{
    if (!m_pending.empty())
        m_clock = m_pending.front()->m_timeOfDay;
}

// No passing is skipped: the next tick commits the passings that the new clock makes due, in their
// usual order.
void CReplayPage::OnFastForward()
{
    const int64_t bias = g_pPackage != nullptr ? g_pPackage->GetTimeZoneBias() : 0;
    m_clock = m_pTimePicker->dateTime().toSecsSinceEpoch() * 1000000 - bias;
}

// Goes through the picker, so the clock lands on the whole second at or before the passing. One at
// 12.7 seconds is therefore still pending at first and follows as the clock runs on.
void CReplayPage::OnFastForwardToPassing()
{
    const int row = m_pList->GetNextSelectedItem(-1);
    const CBasePassing* p = m_pList->RowPassing(row);
    if (p == nullptr)
        return;
    SetPickerClock(p->m_timeOfDay);
    OnFastForward();
}

// Returns 0, for no command, unless passings are pending and the destination runs. The image is
// loaded once, at the first menu.
unsigned CReplayPage::ShowPendingMenu()
{
    if (m_pending.empty() || !DestinationRunning())
        return 0;
    static const QImage images = LoadResourceImage(EResourceKind::kBitmap, kMenuImages);
    CZTLMenu menu;
    menu.AppendImageItem(0, kFastForwardToPassing, "Fast forward to this passing", &images, 0);
    return CDialogLib::PopupMenuHandler()(menu);
}

// Changes the speed only during a replay and stops at both ends of kSpeeds. The tick reads the
// selection each time, so the new speed applies from the next one.
void CReplayPage::OnHotKey(int key, int64_t)
{
    if (m_pending.empty() || !DestinationRunning() || m_pSpeed == nullptr || m_pSpeed->currentIndex() < 0)
        return;
    const int index = m_pSpeed->currentIndex();
    const int last = static_cast<int>(std::size(kSpeeds)) - 1;
    if (key == kVkMultiply)
        m_pSpeed->setCurrentIndex(0);
    else if (key == kVkAdd && index < last)
        m_pSpeed->setCurrentIndex(index + 1);
    else if (key == kVkSubtract && index > 0)
        m_pSpeed->setCurrentIndex(index - 1);
}

// A resize can arrive before OnInitDialog has fetched the list. The list's left offset also serves
// as its right and bottom margin: at 8, 246 in a page of 1000 by 640 it gets 984 by 386, the size
// in the template.
void CReplayPage::resizeEvent(QResizeEvent* e)
{
    CFrameLibraryPage::resizeEvent(e);
    if (m_pList == nullptr)
        return;
    const QPoint at = m_pList->pos();
    m_pList->setGeometry(at.x(), at.y(), std::max(0, width() - 2 * at.x()), std::max(0, height() - at.y() - at.x()));
}

void RegisterReplayPage()
{
    RegisterDialogTemplate(CReplayPage::kDialogId, BuildTemplate);
    RegisterPageFactory(EPageKind::kReplay, [](const SPageServices& services) {
        return std::make_unique<CReplayPage>(services.module, services.rmComm, services.dmComm);
    });
}

}  // namespace ravelo
