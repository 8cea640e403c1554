/*
 * Copies race laps that beat the stored record of their class into a queue and puts the front one
 * to the operator. SetRun attaches to the track, the run's announcements and the lap view, and
 * Forget undoes all three for ClearRun and the destructor. New rows enter through OnRowsAdded, and
 * UpdateDisplay shows or hides the question. OnYes commits the record with an optional
 * announcement, while OnNo and OnCancel just shorten the queue. Record notifications test the
 * queue again, and announcement notifications reveal the id of the announcement last sent.
 */
#include "Libraries/TimingPage/AcceptTrackRecordDialog.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/ModifyAnnouncement.h"
#include "framework/data/ModifyTrackRecord.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapViewRow.h"

namespace ravelo {

namespace {

constexpr uint32_t kNoRun = 0xFFFFFFFF;
constexpr uint32_t kInvalid = CRMLapViewRow::kFlagSecondMarker;

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

std::string Time(int64_t time, uint32_t decimals)
{
    char buffer[64];
    FormatTime(buffer, sizeof buffer, time, true, decimals, false);
    return buffer;
}

bool HasLapTime(int64_t lapTime)
{
    // The no-value marker: -1 in the low word, 0x7FFFFFFF in the high word.
    return lapTime != static_cast<int64_t>(0x7FFFFFFFFFFFFFFFULL) && lapTime != SRMLapRowFields::kNoTime;
}

void BuildTemplate(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* top = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, CAcceptTrackRecordDialog::kPictureId);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, CAcceptTrackRecordDialog::kPicture)));
    picture->setAlignment(Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    auto* question = DialogControl<CUTF8Static>(d, CAcceptTrackRecordDialog::kQuestionId);
    question->setWordWrap(true);
    question->setMinimumWidth(320);
    texts->addWidget(question);
    texts->addWidget(DialogControl<CUTF8Static>(d, CAcceptTrackRecordDialog::kTimeId));
    top->addWidget(picture);
    top->addLayout(texts, 1);
    column->addLayout(top);
    column->addWidget(
        DialogControl<QCheckBox>(d, CAcceptTrackRecordDialog::kAnnounceId, "lgButton_Create_Announcement"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* yes = DialogControl<QPushButton>(d, CAcceptTrackRecordDialog::kYesId, "lgButton_Yes");
    yes->setDefault(true);
    buttons->addWidget(yes);
    buttons->addWidget(DialogControl<QPushButton>(d, CAcceptTrackRecordDialog::kNoId, "lgButton_No"));
    column->addLayout(buttons);
}

// Registers the layout during static initialisation; the comma expression only gives the constant
// a value. The constructor passes the same template id to its base.
const bool kRegistered = (RegisterDialogTemplate(CAcceptTrackRecordDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CAcceptTrackRecordDialog::CAcceptTrackRecordDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
}

CAcceptTrackRecordDialog::~CAcceptTrackRecordDialog()
{
    // The box pointer is set in OnInitDialog, so a dialog that never had to ask leaves the stored
    // setting alone.
    if (m_announce != nullptr)
        AppProfile().WriteProfileInt("TrackRecords", "CreateAnnouncement", m_announce->isChecked() ? 1 : 0);
    Forget();
}

bool CAcceptTrackRecordDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_announce = GetDlgItem<QCheckBox>(kAnnounceId);
    m_announce->setChecked(AppProfile().GetProfileInt("TrackRecords", "CreateAnnouncement", 1) != 0);
    if (g_pUITheme != nullptr)
        GetDlgItem<QLabel>(kQuestionId)->setFont(g_pUITheme->m_pFontBold);
    QObject::connect(GetDlgItem<QPushButton>(kYesId), &QPushButton::clicked, this, [this] { OnYes(); });
    QObject::connect(GetDlgItem<QPushButton>(kNoId), &QPushButton::clicked, this, [this] { OnNo(); });
    return true;
}

// One stored record of the same class with a longer time is enough. A class without a record
// therefore raises no question, and an equal time does not count: against a stored 61500, a lap of
// 61499 passes and one of 61500 does not. The loop takes no position argument, so the track itself
// holds the iteration state; do not start a second walk over the same track inside it.
bool CAcceptTrackRecordDialog::IsTrackRecord(CBaseTrack* track, const std::string& recordClass, int64_t lapTime,
                                             uint32_t flags)
{
    if (!HasLapTime(lapTime) || track == nullptr || track->GetTrackRecordCount() == 0)
        return false;
    for (CBaseTrackRecord* record = track->GetFirstTrackRecord(); record != nullptr;
         record = track->GetNextTrackRecord())
        if (record->GetClass() == recordClass && record->GetLapTime() > lapTime)
            return (flags & kInvalid) == 0;
    return false;
}

// The observed pointer serves only as a sign that the track still exists; the object itself is
// looked up by id. After SubjectGone this gives null, which IsTrackRecord and OnYes both accept.
CBaseTrack* CAcceptTrackRecordDialog::Track() const
{
    return m_pTrack != nullptr && m_pRMComm != nullptr ? m_pRMComm->GetTrack(m_trackId) : nullptr;
}

void CAcceptTrackRecordDialog::SetRun(CBaseRun* run)
{
    // Detaches from the previous run first, so that no subject is left observed when its pointer
    // is overwritten. A null run stops after this step and leaves the component idle.
    ClearRun();
    if (run == nullptr || m_pRMComm == nullptr)
        return;
    m_runId = run->m_id;
    m_race = run->GetType() == CBaseRun::kTypeRace;
    if (CBaseTrack* track = run->GetTrack()) {
        m_trackId = track->m_id;
        m_pTrack = track;
        m_pTrack->AddObserver(static_cast<CTrackRecordsObserver*>(this));
    }
    m_pAnnouncements = run;
    m_pAnnouncements->AddObserver(static_cast<CAnnouncementsObserver*>(this));
    // The lap view comes last, so a row callback finds the race flag and the track already set.
    m_pLapView = m_pRMComm->GetLapView(run->m_id);
    AttachLapView(m_pLapView);
}

// Each pointer is tested and then nulled, so a second call does nothing; ClearRun followed by the
// destructor relies on that. The casts pick the observer base that belongs to each subject.
void CAcceptTrackRecordDialog::Forget()
{
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
    m_pLapView = nullptr;
    if (m_pAnnouncements != nullptr)
        m_pAnnouncements->RemoveObserver(static_cast<CAnnouncementsObserver*>(this));
    m_pAnnouncements = nullptr;
    if (m_pTrack != nullptr)
        m_pTrack->RemoveObserver(static_cast<CTrackRecordsObserver*>(this));
    m_pTrack = nullptr;
}

void CAcceptTrackRecordDialog::ClearRun()
{
    Forget();
    m_queue.clear();
    m_announcementOfClass.clear();
    // The queue is already empty here, so this call can only hide the window.
    UpdateDisplay(false);
    m_runId = kNoRun;
    m_race = false;
}

void CAcceptTrackRecordDialog::OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    if (!m_race)
        return;
    bool added = false;
    for (const CRMLapViewRow* row : rows) {
        if (row->GetKind() != CRMLapViewRow::kKindTransponder || row->m_competitor == nullptr)
            continue;
        const CBaseCompetitor& competitor = *row->m_competitor;
        // Laps are compared with the stored record, not with each other. With a record of 62000,
        // laps of 61000 and 61500 both join the queue; once 61000 is stored, the notification
        // removes the 61500.
        if (!IsTrackRecord(Track(), competitor.GetClass(), row->m_lapTime, row->m_flags))
            continue;
        m_queue.push_back({row->m_key, row->m_flags, row->m_lapTime, row->m_passingTime, competitor.GetClass(),
                           row->GetCompetitorNumber(), row->GetDriverName(),
                           competitor.GetFirstName() + " " + competitor.GetLastName()});
        added = true;
    }
    if (added)
        UpdateDisplay(false);
}

void CAcceptTrackRecordDialog::OnLapViewCleared(CRMLapView&)
{
    m_queue.clear();
    UpdateDisplay(false);
}

void CAcceptTrackRecordDialog::Update(int, CBaseTrackRecord*, int, int)
{
    CBaseTrack* track = Track();
    // Works on the copied class, time and flags, so a candidate is judged correctly even if its
    // lap row has since gone.
    std::erase_if(m_queue,
                  [track](const SCandidate& c) { return !IsTrackRecord(track, c.recordClass, c.lapTime, c.flags); });
    UpdateDisplay(false);
}

// A subject that has gone must not be asked to remove its observer; the null makes Forget skip it.
void CAcceptTrackRecordDialog::SubjectGone(CTrackRecordsSubject*) { m_pTrack = nullptr; }

void CAcceptTrackRecordDialog::SubjectGone(CAnnouncementsSubject*) { m_pAnnouncements = nullptr; }

void CAcceptTrackRecordDialog::Update(int action, CAnnouncementsSubject*, int, int)
{
    if (action != 1 || m_pendingText.empty() || m_pRMComm == nullptr)
        return;
    // The newest announcement of that text is the one sent; ids grow, so the last in id order.
    const CBaseAnnouncement* found = nullptr;
    // OnYes knows only the text it sent, so the id is found by comparing texts. Keeping it per
    // class lets the next record of that class rewrite the same announcement instead of adding
    // another.
    for (CBaseAnnouncement* a = m_pRMComm->GetFirstAnnouncement(m_runId); a != nullptr;
         a = m_pRMComm->GetNextAnnouncement(m_runId))
        if (a->GetText() == m_pendingText)
            found = a;
    if (found == nullptr)
        return;
    m_announcementOfClass[m_pendingClass] = found->m_id;
    m_pendingText.clear();
    m_pendingClass.clear();
}

// With hideFirst false a question already on screen stays as it is and new candidates simply wait.
// With true the window is hidden, so the visibility test below fails and the next candidate is
// filled in: with two queued, answering the first leads straight to the second.
void CAcceptTrackRecordDialog::UpdateDisplay(bool hideFirst)
{
    if (m_queue.empty()) {
        if (isVisible())
            hide();
        return;
    }
    Create();
    if (hideFirst)
        hide();
    if (isVisible())
        return;
    const SCandidate& c = m_queue.front();
    setWindowTitle(QString::fromStdString(Text("lgTitle_Track_Record_Detected")));
    char text[512];
    const std::string by = "[" + c.number + "] " + c.driverName;
    // The translation is the format itself, so every language has to take the class first and the
    // driver second, both as %s.
    std::snprintf(text, sizeof text, Text("lgLabel_Track_Record_Detected").c_str(), c.recordClass.c_str(), by.c_str());
    GetDlgItem<QLabel>(kQuestionId)->setText(QString::fromUtf8(text));
    const std::string lap = Time(c.lapTime, static_cast<uint32_t>(TimeDecimals[0].load()));
    std::snprintf(text, sizeof text, Text("lgLabel_Track_Record_Is").c_str(), lap.c_str());
    GetDlgItem<QLabel>(kTimeId)->setText(QString::fromUtf8(text));
    // Read before show, which can itself change the active window.
    QWidget* before = QApplication::activeWindow();
    show();
    // Under an open modal dialog the operator keeps working where he was.
    if (QApplication::activeModalWidget() != nullptr && before != nullptr && before != this) {
        before->raise();
        before->activateWindow();
    }
}

void CAcceptTrackRecordDialog::OnYes()
{
    CBaseTrack* track = Track();
    if (m_queue.empty() || track == nullptr)
        return;
    // A copy, because the queue entry is destroyed by pop_front while its values are still needed
    // for the announcement.
    const SCandidate c = m_queue.front();
    CBaseTrackRecord* record = track->FindTrackRecord(c.recordClass);
    if (record == nullptr)
        return;
    CModifyTrackRecord* copy = m_pRMComm->ModifyTrackRecord(track->m_id, record->m_id);
    if (copy == nullptr)
        return;
    char comment[256];
    std::snprintf(comment, sizeof comment, "%s [%s] %s", Text("lgLabel_by").c_str(), c.number.c_str(),
                  c.fullName.c_str());
    copy->m_lapTime = c.lapTime;
    copy->m_date = c.passingTime;
    copy->m_comment = comment;
    // Popped before the commit, so a record notification caused by it sees only the candidates
    // still waiting.
    m_queue.pop_front();
    if (m_announce != nullptr && m_announce->isChecked()) {
        char text[512];
        std::snprintf(text, sizeof text, Text("lgLabel_Track_Record_Announcement").c_str(), Time(c.lapTime, 3).c_str(),
                      c.recordClass.c_str(), c.fullName.c_str());
        CModifyAnnouncement* announcement = nullptr;
        // A remembered announcement may have been deleted meanwhile; then, as for the first record
        // of a class, a new one is made.
        if (auto it = m_announcementOfClass.find(c.recordClass);
            it != m_announcementOfClass.end() && m_pRMComm->GetAnnouncement(m_runId, it->second) != nullptr)
            announcement = m_pRMComm->ModifyAnnouncement(m_runId, it->second);
        if (announcement == nullptr)
            announcement = m_pRMComm->NewAnnouncement(m_runId);
        if (announcement != nullptr) {
            announcement->m_text = text;
            announcement->m_flags |= 1;
            m_pendingText = text;
            m_pendingClass = c.recordClass;
        }
    }
    // Record and announcement go out in the same commit.
    m_pRMComm->Commit(0, 0);
    UpdateDisplay(true);
}

void CAcceptTrackRecordDialog::OnNo()
{
    if (!m_queue.empty())
        m_queue.pop_front();
    UpdateDisplay(true);
}

void CAcceptTrackRecordDialog::OnCancel()
{
    // Closing the window declines every waiting candidate, not just the one shown.
    m_queue.clear();
    UpdateDisplay(true);
}

}  // namespace ravelo
