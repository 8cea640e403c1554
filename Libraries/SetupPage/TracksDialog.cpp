/*
 * Shows the list of tracks in a modal dialog and lets the user add, edit or delete them, with
 * changes going out through the shared data store. An edit never works on the chosen track
 * directly: OnEdit requests a flagged duplicate, Update recognises it when the store announces it,
 * and OnWorkingCopy fills it and opens the setup dialog on it. The outcome is either merged back
 * into the source or thrown away with the duplicate. The pending edit is held in m_source, which
 * is negative when there is none and also blocks a second edit or a deletion. Tracks are carried
 * across waits by id and looked up again, since the store may replace them.
 */
#include "Libraries/SetupPage/TracksDialog.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <vector>

#include "Libraries/SetupPage/ResultManagerRequests.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/SetupPage/TimelineWizardDialog.h"
#include "Libraries/SetupPage/TrackListCtrl.h"
#include "Libraries/SetupPage/TrackSetupDialog.h"
#include "console/controls/UITheme.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/ModifySection.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/ModifyTrack.h"
#include "framework/data/Track.h"

namespace ravelo {

namespace {

constexpr unsigned kHeaderPicture = 13678;

// Builds the controls that OnInitDialog later fetches by id, so an id used there must be created
// here.
void BuildDialog(CZTLDialog& d)
{
    using D = CTracksDialog;
    auto* column = new QVBoxLayout(&d);
    auto* header = new QHBoxLayout();
    header->addWidget(DialogControl<QLabel>(d, D::kPicture));
    auto* texts = new QVBoxLayout();
    texts->addWidget(DialogControl<QLabel>(d, D::kTitle, "lgTitle_System_Setup_Manager"));
    auto* note = DialogControl<QLabel>(d, D::kNote, "lgLabel_System_Setup_Manager_Note");
    note->setWordWrap(true);
    texts->addWidget(note);
    header->addLayout(texts, 1);
    column->addLayout(header);
    auto* body = new QHBoxLayout();
    auto* list = new CTrackListCtrl(&d);
    // The list is not made by DialogControl, so it gets its control id as object name by hand.
    list->setObjectName(QString::number(D::kList));
    body->addWidget(list, 1);
    auto* buttons = new QVBoxLayout();
    for (const auto& [id, key] :
         {std::pair{D::kAdd, "lgButton_Add_a_Track"}, std::pair{D::kAddFromFile, "lgButton_Add_Track_XML"},
          std::pair{D::kEdit, "lgButton_Edit_a_Track"}, std::pair{D::kDelete, "lgButton_Delete_Track"}})
        buttons->addWidget(DialogControl<QPushButton>(d, id, key));
    buttons->addStretch(1);
    auto* close = DialogControl<QPushButton>(d, IDOK, "lgButton_Close");
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    buttons->addWidget(close);
    body->addLayout(buttons);
    column->addLayout(body, 1);
}

// The comma expression runs the registration while the globals are initialised and then yields
// true. The constructor refers to the constant so that it counts as used.
const bool kRegistered = (RegisterDialogTemplate(CTracksDialog::kTemplateId, BuildDialog), true);

}  // namespace

// Merges by id, so timelines match on m_id and sections on m_uniqueId. If the source has timelines
// 1, 2, 3 and the copy has 1, 3, 4, then 2 is deleted, 1 and 3 are modified and 4 is added.
void WriteBackWorkingCopy(CData& data, CTrack& source, CTrack& copy)
{
    // Only what the copy dropped goes, sections first; each deletion is sent at once.
    std::vector<const CBaseSection*> droppedSections;
    // The walk collects first and deletes later, because GetFirstSection and GetNextSection keep
    // their position inside the track and a deletion would change the list under it.
    for (CBaseSection* s = source.GetFirstSection(); s != nullptr; s = source.GetNextSection())
        if (copy.GetSection(s->m_uniqueId) == nullptr)
            droppedSections.push_back(s);
    std::vector<const CBaseTimeline*> droppedTimelines;
    for (CBaseTimeline* t = source.GetFirstTimeline(); t != nullptr; t = source.GetNextTimeline())
        if (copy.FindTimeline(t->m_id) == nullptr)
            droppedTimelines.push_back(t);
    for (const CBaseSection* s : droppedSections)
        source.DeleteSection(s);
    for (const CBaseTimeline* t : droppedTimelines)
        source.DeleteTimeline(t);
    // What the source holds is modified, what it lacks added: at every point it keeps the rest.
    for (CBaseTimeline* t = copy.GetFirstTimeline(); t != nullptr; t = copy.GetNextTimeline()) {
        const CBaseTimeline* held = source.FindTimeline(t->m_id);
        *(held != nullptr ? source.ModifyTimeline(held) : source.NewTimeline()) = *t;
    }
    for (CBaseSection* s = copy.GetFirstSection(); s != nullptr; s = copy.GetNextSection()) {
        const CBaseSection* held = source.GetSection(s->m_uniqueId);
        *(held != nullptr ? source.ModifySection(held) : source.NewSection()) = *s;
    }
    // Fields are taken over one by one, so the source keeps its own id and flags; copying the
    // flags would turn it into a working copy as well. A track field missing from this list is not
    // carried back after an edit.
    CModifyTrack* fields = data.ModifyTrack(&source);
    fields->m_name = copy.m_name;
    fields->m_venue = copy.m_venue;
    fields->m_length = copy.m_length;
    fields->SetMiles(copy.IsMiles());
    fields->SetPhotocellSeparation(copy.m_photocellSeparation);
    fields->SetPhotocellTimeout(copy.m_photocellTimeout);
    fields->m_decimals = copy.m_decimals;
    fields->m_layoutFile = copy.m_layoutFile;
    fields->m_pictureFile = copy.m_pictureFile;
    fields->m_intermediatePositions = copy.m_intermediatePositions;
    // The copy's deletion goes out with the same Commit as the source's new fields, and the tables
    // are recalculated after that.
    data.ModifyTrack(&copy)->m_flags |= CBaseTrack::kFlagDeleted;
    data.Commit(0, 0);
    SendRecalculateAllTables(data);
}

CTracksDialog::CTracksDialog(CData* data, CWFComm* files, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_data(data), m_files(files)
{
    (void)kRegistered;
    m_item.SetEditOnly(true);
    m_item.Initialize(nullptr, data, "");
}

CTracksDialog::~CTracksDialog()
{
    // Covers a dialog destroyed without passing through done, which clears m_linked after
    // unlinking.
    if (m_linked)
        UnlinkObserver(this, m_data);
}

bool CTracksDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetWindowTextUTF8(SetupPageText("lgTitle_System_Setup_Manager").c_str());
    resize(760, 420);
    // Without a theme the title keeps its default font.
    if (g_pUITheme != nullptr)
        GetDlgItem(kTitle)->setFont(g_pUITheme->m_pFontBold);
    GetDlgItem<QLabel>(kPicture)->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    m_list = GetDlgItem<CTrackListCtrl>(kList);
    m_list->SetContext(m_data);
    m_list->Fill();
    LinkObserver(this, m_data);
    m_linked = true;
    QObject::connect(GetDlgItem<QPushButton>(kAdd), &QPushButton::clicked, this, [this] { OnAdd(); });
    QObject::connect(GetDlgItem<QPushButton>(kAddFromFile), &QPushButton::clicked, this, [this] { OnAddFromFile(); });
    QObject::connect(GetDlgItem<QPushButton>(kEdit), &QPushButton::clicked, this, [this] { OnEdit(); });
    QObject::connect(GetDlgItem<QPushButton>(kDelete), &QPushButton::clicked, this, [this] { OnDelete(); });
    // Qt delivers an item view's mouse events to its viewport, so the filter has to sit there and
    // not on the list itself.
    m_list->viewport()->installEventFilter(this);
    EnableButtons();
    return true;
}

void CTracksDialog::done(int result)
{
    // Unlinks before the base class closes the dialog, so no track notice reaches it afterwards.
    if (m_linked)
        UnlinkObserver(this, m_data);
    m_linked = false;
    CZTLDialog::done(result);
}

bool CTracksDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_list != nullptr && watched == m_list->viewport()) {
        // The double click is queued, so OnEdit and its possible message box run after the list
        // has finished handling the event.
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease)
            EnableButtons();
        else if (event->type() == QEvent::MouseButtonDblClick)
            QMetaObject::invokeMethod(
                this, [this] { OnEdit(); }, Qt::QueuedConnection);
    }
    return CZTLDialog::eventFilter(watched, event);
}

void CTracksDialog::EnableButtons()
{
    const bool selected = m_list != nullptr && m_list->GetSelectedTrack() != nullptr;
    GetDlgItem(kEdit)->setEnabled(selected);
    GetDlgItem(kDelete)->setEnabled(selected);
}

// Compares ids, not pointers, and answers false when there is no active run or the run has no
// track.
bool CTracksDialog::IsActiveRunTrack(const CTrack* track) const
{
    const CBaseRun* active = m_data->GetActiveRun();
    return active != nullptr && active->GetTrack() != nullptr && active->GetTrack()->m_id == track->m_id;
}

void CTracksDialog::OnAdd()
{
    CTimelineWizardDialog wizard(m_files, m_data, false, CTrackConfigurationItem::kNone, CTrackConfigurationItem::kNone,
                                 this);
    wizard.DoModal();
}

void CTracksDialog::OnAddFromFile()
{
    // Named until the chosen file gives it the layout's name.
    m_item.m_name = SetupPageText("lgLabel_New_Track");
    m_item.CreateTrackFromFile();
}

void CTracksDialog::OnEdit()
{
    CTrack* track = m_list->GetSelectedTrack();
    // The working copy of an earlier Edit is still on its way from the server: a second one would
    // stay there, hidden, for good.
    if (track == nullptr || m_source >= 0)
        return;
    if (IsActiveRunTrack(track)) {
        MessageBoxUTF8(SetupPageText("lgMsgGeneral_Change_Track_Configuration_Error").c_str(),
                       SetupPageText("lgLabel_Edit_System_Setup").c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    // The copy is told from other consoles' copies by its source's name and by being new.
    m_source = track->m_id;
    m_sourceName = track->m_name;
    // Remembers the ids known before the request. With 3 and 7 present, a flagged track 9 of the
    // same name is accepted by Update, while 7 is not.
    m_tracksBefore.clear();
    for (CBaseTrack* t = m_data->GetFirstTrack(); t != nullptr; t = m_data->GetNextTrack())
        m_tracksBefore.insert(t->m_id);
    // This only sends the request; the edit goes on in Update once the new track is announced.
    m_data->NewTrack(track)->m_flags |= CTrackListCtrl::kFlagWorkingCopy;
    m_data->Commit(0, 0);
}

void CTracksDialog::Update(int action, CBaseTrack* track, int, int)
{
    if (action != 1 || track == nullptr || m_source < 0 || (track->m_flags & CTrackListCtrl::kFlagWorkingCopy) == 0)
        return;
    if (m_tracksBefore.count(track->m_id) != 0 || track->m_name != m_sourceName)
        return;
    const auto source = static_cast<uint32_t>(m_source);
    // Cleared before queueing, so a further notice cannot start the same edit twice. The call is
    // queued to keep the modal dialog out of the store's notification, and it takes ids because
    // the pointers may be stale by then.
    m_source = -1;
    QMetaObject::invokeMethod(
        this, [this, source, copy = track->m_id] { OnWorkingCopy(source, copy); }, Qt::QueuedConnection);
}

void CTracksDialog::OnWorkingCopy(uint32_t sourceId, uint32_t copyId)
{
    // A dynamic_cast of null gives null, so a track that has gone and one of another type both end
    // at the check below.
    auto* source = dynamic_cast<CTrack*>(m_data->GetTrack(sourceId));
    auto* copy = dynamic_cast<CTrack*>(m_data->GetTrack(copyId));
    if (source == nullptr || copy == nullptr)
        return;
    uint8_t order = 0;
    for (CBaseTimeline* t = source->GetFirstTimeline(); t != nullptr; t = source->GetNextTimeline()) {
        CModifyTimeline* added = copy->NewTimeline();
        *added = *t;
        // Numbers the timelines anew in the order of the walk: three of them get 0, 1 and 2,
        // whatever the source held.
        added->m_order = order++;
    }
    for (CBaseSection* s = source->GetFirstSection(); s != nullptr; s = source->GetNextSection())
        *copy->NewSection() = *s;
    // The contents are committed before the dialog opens on the copy. Its edits are sent at once,
    // but they touch the copy alone, so cancelling leaves the source as it was.
    m_data->Commit(0, 0);
    CTrackSetupDialog setup(m_data, m_files, copy, this);
    const int result = setup.DoModal();
    // The store may have dropped either meanwhile.
    source = dynamic_cast<CTrack*>(m_data->GetTrack(sourceId));
    copy = dynamic_cast<CTrack*>(m_data->GetTrack(copyId));
    if (copy == nullptr)
        return;
    // OK with a source that has meanwhile gone is treated like a cancel: there is nothing to merge
    // into, and the copy is deleted.
    if (result == IDOK && source != nullptr) {
        WriteBackWorkingCopy(*m_data, *source, *copy);
    } else {
        m_data->ModifyTrack(copy)->m_flags |= CBaseTrack::kFlagDeleted;
        m_data->Commit(0, 0);
    }
}

void CTracksDialog::OnDelete()
{
    CTrack* track = m_list->GetSelectedTrack();
    if (track == nullptr)
        return;
    const uint32_t trackId = track->m_id;
    // No is the default button, so pressing Enter does not delete. The check for an outside close
    // comes last, as it matters only after the box has returned.
    if (MessageBoxUTF8(SetupPageText("lgMsgGeneral_Delete_Track", track->m_name).c_str(),
                       SetupPageText("lgTitle_Delete_Track").c_str(),
                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES ||
        IsClosedFromOutside())
        return;
    // The question let the store replace or free the track meanwhile.
    track = dynamic_cast<CTrack*>(m_data->GetTrack(trackId));
    // A pending edit also stops the deletion, since its copy is to be merged into a source that
    // must still exist.
    if (track == nullptr || m_source >= 0)
        return;
    if (IsActiveRunTrack(track)) {
        MessageBoxUTF8(SetupPageText("lgMsgGeneral_Unable_to_Delete_Track").c_str(),
                       SetupPageText("lgTitle_Unable_to_Delete_Track").c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    m_data->ModifyTrack(track)->m_flags |= CBaseTrack::kFlagDeleted;
    m_data->Commit(0, 0);
    // Both buttons stay off until the next mouse or key release in the list evaluates the
    // selection again.
    GetDlgItem(kEdit)->setEnabled(false);
    GetDlgItem(kDelete)->setEnabled(false);
}

}  // namespace ravelo
