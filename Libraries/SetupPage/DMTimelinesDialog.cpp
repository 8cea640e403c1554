/*
 * Shows the track and pit sequences of one track and turns the order they are displayed in into a
 * checked order in the data. SetContext must come before OnInitDialog, which hands the data
 * pointer on to the lists and the editor; SetTrack then chooses what they show. Timeline
 * notifications update the lists at once, while order checks and calls to the host are queued
 * behind the current handler. Message boxes and modal editors run their own event loop, so track
 * and section pointers taken before one may be stale after it.
 */
#include "Libraries/SetupPage/DMTimelinesDialog.h"

#include <QResizeEvent>

#include "Libraries/SetupPage/SectionDialog.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/SetupPage/TimelineDialog.h"
#include "Libraries/SetupPage/TimelineListCtrl.h"
#include "Libraries/SetupPage/TimelineOrderChecker.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/Track.h"
#include "framework/kernel/Package.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr unsigned kAddTrackTimeline = 34007;
constexpr unsigned kAddPitTimeline = 34008;

void BuildTemplate(CZTLDialog& d)
{
    using D = CDMTimelinesDialog;
    DialogControl<CUTF8Static>(d, D::kTrackLabel, "lgLabel_Track_Timeline_Sequence");
    DialogControl<CTimelineListCtrl>(d, D::kTrackList);
    DialogControl<CUTF8Static>(d, D::kPitLabel, "lgLabel_Pit_Timeline_Sequence");
    DialogControl<CTimelineListCtrl>(d, D::kPitList);
    DialogControl<CZTLButton>(d, D::kApply, "lgButton_Apply_Changes");
    d.resize(420, 360);
}

const bool kRegistered = (RegisterDialogTemplate(CDMTimelinesDialog::kTemplateId, BuildTemplate), true);

// The checker is given the order on screen, not one stored in the timelines. The vector holds
// borrowed pointers and owns nothing.
std::vector<const CBaseTimeline*> Displayed(const CTimelineListCtrl& list)
{
    return {list.GetTimelines().begin(), list.GetTimelines().end()};
}

}  // namespace

CDMTimelinesDialog::CDMTimelinesDialog(QWidget* parent)
    : CZTLDialog(kTemplateId, parent),
      m_pEditor(std::make_unique<CTimelineDialog>(this)),
      m_pChecker(std::make_unique<CTimelineOrderChecker>())
{
    (void)kRegistered;
    // Makes the pane an embedded child instead of a window of its own.
    setWindowFlags(Qt::Widget);
    m_blink.setInterval(kBlinkPeriodMs);
    m_blink.setObjectName(QString::number(static_cast<unsigned>(kBlinkTimerId)));
    QObject::connect(&m_blink, &QTimer::timeout, this, [this] { OnBlink(); });
}

// Defined here because the header only declares CTimelineDialog and CTimelineOrderChecker, and
// unique_ptr needs the full types to delete them.
CDMTimelinesDialog::~CDMTimelinesDialog() = default;

void CDMTimelinesDialog::SetContext(CData* data, STimelinesHost host)
{
    m_pData = data;
    m_host = std::move(host);
}

bool CDMTimelinesDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_pApply = GetDlgItem<CZTLButton>(kApply);
    m_pTrackList = GetDlgItem<CTimelineListCtrl>(kTrackList);
    m_pPitList = GetDlgItem<CTimelineListCtrl>(kPitList);
    m_pApply->SetColor(2, kApplyGrey, false);
    m_pApply->SetColor(0, kApplyFace, false);
    m_pApply->SetFlat(false);
    m_pApply->hide();
    QObject::connect(m_pApply, &QAbstractButton::clicked, this, [this] { OnApplyChanges(); });
    for (const int id : {kTrackLabel, kPitLabel}) {
        QWidget* label = GetDlgItem<QWidget>(id);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    m_pEditor->SetContext(m_pData);
    m_pTrackList->Setup(CTimelineListCtrl::EKind::TrackSequence, m_pData, this, m_pEditor.get());
    m_pPitList->Setup(CTimelineListCtrl::EKind::PitSequence, m_pData, this, m_pEditor.get());
    // This x is also the left edge that resizeEvent gives both lists.
    m_pTrackList->move(0, 18);
    GetDlgItem<QWidget>(kTrackLabel)->move(0, 0);
    return true;
}

// Escape in the pane never closes it; only the open editor.
void CDMTimelinesDialog::OnCancel()
{
    if (m_pEditor->isVisible())
        m_pEditor->OnCancel();
}

void CDMTimelinesDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    // A resize before OnInitDialog finds no lists to place.
    if (m_pTrackList == nullptr)
        return;
    const int cx = event->size().width();
    const int cy = event->size().height();
    // Divides the height between the two lists. For 420 by 360, a is 155: the track list covers 18
    // to 155, the pit label starts at 166 and the pit list covers 185 to 360.
    const int a = (cy - 50) / 2;
    const int left = m_pTrackList->x();
    m_pTrackList->setGeometry(left, 18, cx - left, a - 18);
    QWidget* pitLabel = GetDlgItem<QWidget>(kPitLabel);
    pitLabel->move(pitLabel->x(), a + 11);
    m_pPitList->setGeometry(left, a + 30, cx - left, cy - a - 30);
    m_pApply->adjustSize();
    m_pApply->move(cx - m_pApply->width(), m_pApply->y());
}

void CDMTimelinesDialog::SetTrack(CTrack* track)
{
    // The editors are closed while m_pTrack is still the track they were opened for. Setting the
    // same track again leaves them open.
    if (track != m_pTrack) {
        if (m_pEditor->isVisible())
            m_pEditor->OnCancel();
        if (m_sectionEditor)
            m_sectionEditor->reject();
    }
    m_pTrack = track;
    m_pTrackList->SetTrack(track);
    m_pPitList->SetTrack(track);
    StopBlink();
    m_pApply->setEnabled(track != nullptr);
}

bool CDMTimelinesDialog::HasTrackSelection() const { return m_pTrackList->GetNextSelectedItem(-1) >= 0; }
bool CDMTimelinesDialog::HasPitSelection() const { return m_pPitList->GetNextSelectedItem(-1) >= 0; }

// Only the pit list is asked, so a timeline it does not hold counts as a track timeline, even when
// neither list shows it.
CTimelineListCtrl* CDMTimelinesDialog::ListOf(const CBaseTimeline& timeline) const
{
    return m_pPitList->Holds(timeline) ? m_pPitList : m_pTrackList;
}

void CDMTimelinesDialog::OnTimelineAdded(CBaseTimeline* timeline)
{
    ListOf(*timeline)->Append(timeline);
    PostSelectionChanged();
    // The check posted below also covers a dragged order still waiting, so the reminder can stop.
    StopBlink();
    if (m_pTrack != nullptr)
        PostOrderCheck();
}

void CDMTimelinesDialog::OnTimelineChanged(CBaseTimeline* timeline)
{
    // A timeline moved between the sequences leaves the other list.
    CTimelineListCtrl* list = ListOf(*timeline);
    CTimelineListCtrl* other = list == m_pTrackList ? m_pPitList : m_pTrackList;
    other->Remove(timeline);
    list->Append(timeline);
    if (m_pChecker->RoleChanged(*timeline))
        PostOrderCheck();
}

void CDMTimelinesDialog::OnTimelineRemoved(CBaseTimeline* timeline)
{
    if (m_pEditor->IsEditing(timeline))
        m_pEditor->OnCancel();
    CTimelineListCtrl* list = ListOf(*timeline);
    list->Remove(timeline);
    // Each question and editor lets the data change: the track and the section are found again.
    for (const uint32_t sectionId : list->TakePendingSections()) {
        const CBaseSection* asked = m_pTrack != nullptr ? m_pTrack->GetSection(sectionId) : nullptr;
        if (asked == nullptr)
            continue;
        const int answer = platform::ShowMessageBox(this, SetupPageText("lgMsgGeneral_Delete_Section", asked->m_name),
                                                    SetupPageText("lgTitle_Delete_Section"),
                                                    MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING);
        // Without a track the remaining ids cannot be looked up either, so the loop ends; a single
        // vanished section only skips to the next id.
        if (m_pTrack == nullptr || m_pData == nullptr)
            break;
        CBaseSection* section = m_pTrack->GetSection(sectionId);
        if (section == nullptr)
            continue;
        if (answer == IDYES) {
            m_pTrack->DeleteSection(section);
            m_pData->Commit(0, 0);
        } else {
            // Answering No opens the section for editing instead. While DoModal runs,
            // OnSectionRemoved and SetTrack reach this stack object through m_sectionEditor. That
            // QPointer clears itself when the editor is destroyed; m_sectionEdited is a plain
            // pointer and has to be reset by hand.
            CSectionDialog editor(this);
            editor.Setup(m_pData, m_pTrack, section, -1);
            m_sectionEditor = &editor;
            m_sectionEdited = section;
            editor.DoModal();
            m_sectionEdited = nullptr;
        }
    }
    PostSelectionChanged();
    StopBlink();
    if (m_pTrack != nullptr)
        PostOrderCheck();
}

void CDMTimelinesDialog::OnSectionRemoved(const CBaseSection* section)
{
    // Rejecting makes DoModal return inside OnTimelineRemoved, whose loop then goes on with the
    // next id.
    if (section == m_sectionEdited && m_sectionEditor)
        m_sectionEditor->reject();
}

void CDMTimelinesDialog::ShowOverviewMenu(int timelineId, double x, double y)
{
    if (m_pTrack == nullptr)
        return;
    // A known timeline gets the menu of its own list, opened by its row there. A negative id, or
    // one the track does not know, falls through to the add menu.
    if (CBaseTimeline* t = timelineId >= 0 ? m_pTrack->FindTimeline(static_cast<unsigned>(timelineId)) : nullptr) {
        CTimelineListCtrl* list = ListOf(*t);
        const auto& shown = list->GetTimelines();
        const auto it = std::find(shown.begin(), shown.end(), t);
        if (it != shown.end())
            list->OpenContextMenu(static_cast<int>(it - shown.begin()));
        return;
    }
    CZTLMenu menu;
    menu.AppendItem(0, kAddTrackTimeline, SetupPageText("lgMenu_Add_Track_Timeline").c_str());
    menu.AppendItem(0, kAddPitTimeline, SetupPageText("lgMenu_Add_Pit_Timeline").c_str());
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    if (command != kAddTrackTimeline && command != kAddPitTimeline)
        return;
    const bool pits = command == kAddPitTimeline;
    const size_t count = (pits ? m_pPitList : m_pTrackList)->GetTimelines().size();
    // The count of timelines already in the chosen sequence is capped before it is narrowed to
    // uint8_t: 300 would wrap to 44, but is passed as 255.
    m_pEditor->Setup(m_pTrack, nullptr, pits, static_cast<uint8_t>(std::min<size_t>(count, 255)), x, y);
    m_pEditor->DoModal();
}

void CDMTimelinesDialog::ClearLists()
{
    m_pTrackList->Clear();
    m_pPitList->Clear();
}

void CDMTimelinesDialog::StartBlink()
{
    // Starting an active QTimer restarts its period, so without this test repeated calls would
    // keep putting off the first tick.
    if (!m_blink.isActive())
        m_blink.start();
}

void CDMTimelinesDialog::StopBlink()
{
    m_blink.stop();
    m_blinkOn = false;
    m_pApply->SetColor(2, kApplyGrey, true);
    m_pApply->hide();
}

void CDMTimelinesDialog::OnBlink()
{
    // The button appears only with the first tick, 800 ms after StartBlink, in kApplyBlink; the
    // tick at 1600 ms turns it to kApplyGrey. StopBlink clears m_blinkOn so that the next round
    // begins the same way.
    m_pApply->show();
    m_blinkOn = !m_blinkOn;
    m_pApply->SetColor(2, m_blinkOn ? kApplyBlink : kApplyGrey, true);
}

void CDMTimelinesDialog::OnApplyChanges()
{
    StopBlink();
    if (m_pTrack != nullptr)
        PostOrderCheck();
}

void CDMTimelinesDialog::PostSelectionChanged()
{
    // With this as the context object, Qt drops a call still pending when the pane is destroyed.
    // The host's function is tested when the call runs, not when it is posted.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_host.selectionChanged)
                m_host.selectionChanged();
        },
        Qt::QueuedConnection);
}

void CDMTimelinesDialog::PostOrderCheck()
{
    // RunOrderCheck may open a message box, so it waits until the notifying code has returned. It
    // tests track and data itself, because either may be gone by then.
    QMetaObject::invokeMethod(
        this, [this] { RunOrderCheck(); }, Qt::QueuedConnection);
}

void CDMTimelinesDialog::RunOrderCheck()
{
    if (m_pTrack == nullptr || m_pData == nullptr)
        return;
    // Warns when the first track timeline lacks the lap counter flag, but not twice running for
    // the same id: checks that find A, A, B, A first warn three times.
    const auto& onTrack = m_pTrackList->GetTimelines();
    if (!onTrack.empty() && (onTrack.front()->m_flags & CBaseTimeline::kFlagLapCounter) == 0 &&
        static_cast<int64_t>(onTrack.front()->m_id) != m_lastWarnedId) {
        // Stored before the box opens, because its event loop can run another queued check, which
        // would otherwise show the same warning again on top.
        m_lastWarnedId = onTrack.front()->m_id;
        const uint32_t trackId = m_pTrack->GetId();
        platform::ShowMessageBox(this, SetupPageText("lgobsLabel_Timeline_LapCounter_Warning"),
                                 g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string(),
                                 MB_OK | MB_ICONWARNING);
        // The warning let the link go or the track be deleted or replaced: that track is not checked.
        if (m_pTrack == nullptr || m_pData == nullptr || m_pTrack->GetId() != trackId)
            return;
    }
    m_pChecker->BuildFromLists(Displayed(*m_pTrackList), Displayed(*m_pPitList));
    const ReorderStatus status = m_pChecker->Check();
    // Reorder runs only for an order that passed, and ahead of WriteBack; WriteBack runs for a
    // failed order too and is told which case it is.
    if (status == ReorderStatus::Ok)
        m_pChecker->Reorder();
    const auto code = static_cast<uint8_t>(status);
    // The host hears only of a change: from the initial 0, checks giving 3, 3 and 0 post two
    // calls. Id and code are captured by value, so a call still names the checked track if another
    // is set before it runs.
    if (code != m_lastStatus) {
        m_lastStatus = code;
        QMetaObject::invokeMethod(
            this,
            [this, id = m_pTrack->GetId(), code] {
                if (m_host.orderStatus)
                    m_host.orderStatus(id, code);
            },
            Qt::QueuedConnection);
    }
    m_pChecker->WriteBack(*m_pData, *m_pTrack, status == ReorderStatus::Ok);
}

}  // namespace ravelo
