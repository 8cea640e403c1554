/*
 * Shows one track's timelines, sections and overview picture in a single dialog and passes the
 * commands of its task list on to the child that carries them out. It observes the track's
 * timelines and sections and the store's tracks, and hands each change to the child concerned.
 * Child dialogs run nested event loops in which the track can be deleted; TrackGone then clears
 * m_track and closes the dialog, so m_track is tested again after such a loop before it is used.
 * OnInitDialog builds the children and links the observers, and done undoes the links.
 */
#include "Libraries/SetupPage/TrackSetupDialog.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Libraries/DecoderPage/widgets/BoundedPicture.h"
#include "Libraries/DecoderPage/widgets/DMTrackOverview.h"
#include "Libraries/SetupPage/DMTimelinesDialog.h"
#include "Libraries/SetupPage/SectionListCtrl.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/SetupPage/TimelineListCtrl.h"
#include "Libraries/SetupPage/TimelineOrderChecker.h"
#include "Libraries/SetupPage/TimelineWizardDialog.h"
#include "console/controls/FileDialog.h"
#include "console/controls/ImageList.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/ModifyTrack.h"
#include "framework/data/Track.h"
#include "framework/data/TrackDefinition.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/WFComm.h"

namespace ravelo {

namespace {

constexpr unsigned kHeaderPicture = 13678;
constexpr unsigned kTaskPictures = 14661;
constexpr COLORREF kStatusRed = RGB(222, 50, 50);
// Pictures far above a screen's size are refused before they are decoded.
constexpr int64_t kMaxPicturePixels = 64 * 1024 * 1024;

QString Text(const char* key) { return QString::fromStdString(SetupPageText(key)); }

// Empty when there is no package, which turns the paths built from it into relative ones.
std::string DataFolder()
{
    return g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderSharedData) : std::string();
}

// Only creates the controls and their looks, without a Qt layout: Layout gives each its place once
// the dialog is initialised.
void BuildDialog(CZTLDialog& d)
{
    using D = CTrackSetupDialog;
    auto* band = DialogControl<QLabel>(d, D::kBand);
    // A label does not paint its background by default, so the white set below would not show
    // without this.
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    DialogControl<QLabel>(d, D::kIcon);
    DialogControl<QLabel>(d, D::kTitle);
    DialogControl<QLabel>(d, D::kSubtitle);
    auto* status = DialogControl<QLabel>(d, D::kStatus);
    QPalette red = status->palette();
    red.setColor(QPalette::WindowText, QColor(GetRValue(kStatusRed), GetGValue(kStatusRed), GetBValue(kStatusRed)));
    status->setPalette(red);
    auto* separator = DialogControl<QFrame>(d, D::kSeparator);
    separator->setFrameShape(QFrame::HLine);
    DialogControl<QLabel>(d, D::kOverviewLabel, "lgLabel_Track_overview");
    DialogControl<QLabel>(d, D::kOverviewComment, "lgLabel_Track_overview_comment");
    DialogControl<QLabel>(d, D::kSectionsLabel, "lgLabel_Sections_Setup");
    auto* ok = DialogControl<QPushButton>(d, IDOK, "lgButton_OK");
    // The Enter key then presses OK.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    QObject::connect(DialogControl<QPushButton>(d, IDCANCEL, "lgButton_Cancel"), &QPushButton::clicked, &d,
                     [&d] { d.OnCancel(); });
}

// Registers the builder during static initialisation, so the template id is known by the time a
// dialog is constructed.
const bool kRegistered = (RegisterDialogTemplate(CTrackSetupDialog::kTemplateId, BuildDialog), true);

}  // namespace

// Only shrinks, never enlarges. The width follows in proportion: a picture 801 wide and twice the
// height limit comes out 400 wide.
QImage ResampleTrackPicture(const QImage& image)
{
    if (image.height() <= CTrackSetupDialog::kMaxPictureHeight)
        return image;
    // Multiplied in 64 bits, because width times the height limit could exceed an int for a very
    // wide picture.
    const int width =
        static_cast<int>(static_cast<int64_t>(image.width()) * CTrackSetupDialog::kMaxPictureHeight / image.height());
    // A very tall and narrow picture can work out at width 0, which would scale to a null image;
    // one pixel is the least.
    return image.scaled(std::max(1, width), CTrackSetupDialog::kMaxPictureHeight, Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

// Turns the bytes of a picture file into a BMP of limited height. An empty result means the
// picture could not be read or written, and SendPicture sends nothing then.
QByteArray TrackPictureBmp(const QByteArray& bytes)
{
    const QImage image = ReadBoundedPicture(bytes.constData(), static_cast<size_t>(bytes.size()), kMaxPicturePixels);
    if (image.isNull())
        return {};
    // Built in memory: no file of a predictable name on the way.
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // Brought to one plain 32-bit format first, so that the BMP written does not depend on the
    // format of the source.
    if (!ResampleTrackPicture(image).convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP"))
        return {};
    return bmp;
}

// "oval" becomes "oval.xml"; a path that holds ".xml" anywhere stays as chosen.
std::string LayoutSavePath(const std::string& chosen)
{
    return chosen.find(".xml") == std::string::npos ? chosen + ".xml" : chosen;
}

// Keeps the pointers and sets the window's limits only; the children are made in OnInitDialog, so
// the members for them may still be null in methods that run earlier.
CTrackSetupDialog::CTrackSetupDialog(CData* data, CWFComm* files, CTrack* track, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_data(data), m_files(files), m_track(track)
{
    (void)kRegistered;
    setSizeGripEnabled(true);
    setMinimumSize(800, 600);
}

CTrackSetupDialog::~CTrackSetupDialog()
{
    // Still set only if the dialog goes away without done having run, which clears it.
    if (m_linked)
        UnlinkObserver(static_cast<CTracksObserver*>(this), m_data);
}

// The order matters: the task list is created after the section list, the overview and the pane,
// since Layout takes its presence as the sign that all of them exist. The track is shown once the
// children are connected, and the observers are linked last.
bool CTrackSetupDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetWindowTextUTF8(SetupPageText("lgTitle_System_Setup").c_str());
    resize(1000, 720);
    // Comes after resize, so the size above serves only as the default for a placement that is
    // restored.
    RestorePlacement("TrackSetupDialog", false);
    if (auto* icon = GetDlgItem<QLabel>(kIcon))
        icon->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    if (g_pUITheme != nullptr) {
        GetDlgItem(kTitle)->setFont(g_pUITheme->m_pFontBold);
        for (const int id : {kSectionsLabel, kOverviewLabel, kStatus})
            GetDlgItem(id)->setFont(g_pUITheme->m_pFontBold);
    }

    m_sections = new CSectionListCtrl(this);
    m_sections->setObjectName(QString::number(kSections));
    m_sections->SetContext(m_data);
    // Mouse events of a scrolling list arrive at its viewport, not at the list, so the filter goes
    // there.
    m_sections->viewport()->installEventFilter(this);

    m_overview = new CDMTrackOverview(0, this);
    m_overview->setObjectName(QString::number(kOverview));
    m_overview->setWindowTitle("Track Overview");
    m_overview->SetTrack(m_files, nullptr, m_data, true);
    // The overview reports through this one callback; what value1 means depends on the message: a
    // timeline id for a moved marker, and the value passed on to the menu for a right click.
    m_overview->PostToParent = [this](unsigned message, int64_t value1, int64_t value2) {
        if (message == CDMTrackOverview::kMarkerMoved) {
            OnMarkerMoved(value1);
        } else if (message == CDMTrackOverview::kRightClick) {
            double x = 0;
            double y = 0;
            m_overview->GetClickPosition(x, y);
            m_pane->ShowOverviewMenu(static_cast<int>(value1), x, y);
        } else if (message == CDMTrackOverview::kSizeChanged) {
            Layout();
        }
        (void)value2;
    };

    m_pane = new CDMTimelinesDialog(this);
    // The pane reports in two ways: a changed selection switches the timeline tasks, and a result
    // of the order check goes to the status line.
    m_pane->SetContext(m_data, {[this] { EnableTimelineTasks(); },
                                [this](uint32_t id, uint8_t status) { OnOrderStatus(id, status); }});
    m_pane->Create();
    // Qt::Widget turns the pane from a window of its own into an embedded child. Changing the
    // parent hides a widget, which is why show follows.
    m_pane->setParent(this, Qt::Widget);
    m_pane->show();

    m_images = std::make_unique<CImageList>();
    m_images->Create(LoadResourceImage(EResourceKind::kBitmap, kTaskPictures), 16, RGB(255, 0, 255));
    m_tasks = new CZTLTasksControl();
    m_tasks->Create(QRect(5, 60, 175, 100), this, kTasks);
    m_tasks->SetImageList(m_images.get());
    // One entry of the task list. Edit and delete start disabled, because nothing is selected yet.
    struct Task {
        int command;
        const char* key;
        int image;
        bool enabled;
    };
    // Adds a caption and its tasks in the order given.
    const auto group = [this](const char* key, std::initializer_list<Task> tasks) {
        const int g = m_tasks->AddGroup(SetupPageText(key));
        for (const Task& t : tasks)
            m_tasks->AddTask(g, SetupPageText(t.key), t.command, t.image, false, t.enabled);
    };
    group("lgLabel_Track_Tasks", {{kEditSettings, "lgButton_Edit_Track_Settings", 3, true},
                                  {kLoadPicture, "lgButton_Load_Track_Picture", 6, true},
                                  {kLoadStandard, "lgButton_Load_Standard_Track", 6, true},
                                  {kLoadLayout, "lgButton_Load_Track_XML", 6, true},
                                  {kSaveLayout, "lgButton_Save_Track_XML", 5, true}});
    group("lgLabel_Track_Timeline_Tasks", {{kAddTrackTimeline, "lgButton_Add_New_Timeline", 0, true},
                                           {kEditTrackTimeline, "lgButton_Edit_Timeline", 1, false},
                                           {kDeleteTrackTimeline, "lgButton_Delete_Timeline", 2, false}});
    group("lgLabel_Pit_Timeline_Tasks", {{kAddPitTimeline, "lgButton_Add_New_Timeline", 0, true},
                                         {kEditPitTimeline, "lgButton_Edit_Timeline", 1, false},
                                         {kDeletePitTimeline, "lgButton_Delete_Timeline", 2, false}});
    group("lgLabel_Section_Tasks", {{kAddSection, "lgButton_Add_New_Section", 0, true},
                                    {kEditSection, "lgButton_Edit_Section", 1, false},
                                    {kDeleteSection, "lgButton_Delete_Section", 2, false}});
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };
    m_tasks->show();

    m_pane->SetTrack(m_track);
    m_sections->SetTrack(m_track);
    m_overview->ShowTrack(m_track);
    if (m_track != nullptr) {
        // CTrack is a subject in more than one way, and the casts select the pair of observer and
        // subject that belongs together.
        LinkObserver(static_cast<CTimelinesObserver*>(this), static_cast<CTimelinesSubject*>(m_track));
        LinkObserver(static_cast<CSectionsObserver*>(this), static_cast<CSectionsSubject*>(m_track));
    }
    RefreshHeader();
    LinkObserver(static_cast<CTracksObserver*>(this), m_data);
    // Stands for the link to the store only; the two links to the track are accounted for by
    // m_track.
    m_linked = true;
    Layout();
    return true;
}

// Accepting and rejecting both end here, so the links are taken down in one place. The children
// let go of the track first, then the observers are unlinked, and the base class ends the dialog
// last.
void CTrackSetupDialog::done(int result)
{
    SavePlacement("TrackSetupDialog");
    // Once unlinked nothing tells the pane or the section list when the store frees the track.
    if (m_pane != nullptr) {
        m_pane->ClearLists();
        m_pane->SetTrack(nullptr);
    }
    if (m_sections != nullptr) {
        m_sections->Clear();
        m_sections->SetTrack(nullptr);
    }
    if (m_linked)
        UnlinkObserver(static_cast<CTracksObserver*>(this), m_data);
    m_linked = false;
    // Null when TrackGone has run before: the links were then taken down there, or ended with the
    // subject itself.
    if (m_track != nullptr) {
        UnlinkObserver(static_cast<CTimelinesObserver*>(this), static_cast<CTimelinesSubject*>(m_track));
        UnlinkObserver(static_cast<CSectionsObserver*>(this), static_cast<CSectionsSubject*>(m_track));
    }
    // Unlinked, it hears no more of the track: a loop still open under it (a question, a wizard)
    // and a second close find none.
    m_track = nullptr;
    CZTLDialog::done(result);
}

// Also arrives before the children exist, from the resize in OnInitDialog; Layout returns early in
// that case.
void CTrackSetupDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    Layout();
}

// Places everything by hand: buttons at the bottom, a header band on top, and between them the
// tasks, the timeline pane and a right column with the overview above the sections.
void CTrackSetupDialog::Layout()
{
    // Created after the other children, so once it is there the section list, the overview and the
    // pane can be used below.
    if (m_tasks == nullptr)
        return;
    const int w = width();
    const int h = height();
    auto* ok = GetDlgItem<QPushButton>(IDOK);
    auto* cancel = GetDlgItem<QPushButton>(IDCANCEL);
    // A translated caption may need more than the 80 by 24 minimum, and both buttons take the size
    // that OK needs.
    const QSize button = ok->sizeHint().expandedTo(QSize(80, 24));
    ok->setGeometry(w - 2 * button.width() - 20, h - button.height() - 10, button.width(), button.height());
    cancel->setGeometry(w - button.width() - 10, h - button.height() - 10, button.width(), button.height());
    // The lower edge of the three columns, which leaves a gap of 15 above the buttons.
    const int bottom = h - button.height() - 25;
    GetDlgItem(kBand)->setGeometry(0, 0, w, 58);
    GetDlgItem(kIcon)->setGeometry(8, 5, 48, 48);
    GetDlgItem(kTitle)->setGeometry(64, 6, w - 69, 18);
    GetDlgItem(kSubtitle)->setGeometry(64, 24, w - 69, 16);
    GetDlgItem(kStatus)->setGeometry(64, 40, w - 69, 16);
    GetDlgItem(kSeparator)->setGeometry(0, 58, w, 2);
    const int top = 66;
    m_tasks->setGeometry(5, top, 195, bottom - top);
    m_tasks->update();
    // The overview keeps its own size, at the right of its label.
    const QSize picture = m_overview->sizeHint().isValid() ? m_overview->sizeHint() : QSize(360, 240);
    // Leaves the pane its room first: a picture 360 wide keeps its width in a dialog 1000 wide, as
    // 1000 - 205 - 250 is 545, but is held to 345 at the minimum width of 800.
    const int overviewWidth = std::min(picture.width(), std::max(200, w - 205 - 250));
    // At most half of the column height, unless that is below 120, so that the sections keep space
    // underneath.
    const int overviewHeight = std::min(picture.height(), std::max(120, (bottom - top) / 2));
    const int overviewLeft = w - overviewWidth - 5;
    GetDlgItem(kOverviewLabel)->setGeometry(overviewLeft, top, overviewWidth, 16);
    GetDlgItem(kOverviewComment)->setGeometry(overviewLeft, top + 16, overviewWidth, 16);
    m_overview->setGeometry(overviewLeft, top + 34, overviewWidth, overviewHeight);
    // Takes what remains between the tasks and the overview: with the overview at 635, the pane is
    // 635 - 10 - 205 = 420 wide.
    m_pane->setGeometry(205, top, overviewLeft - 10 - 205, bottom - top);
    // Below the two label lines (34) and the picture with a gap of 5: a picture 240 high puts the
    // sections at 66 + 34 + 240 + 5 = 345.
    const int sectionsTop = top + 34 + overviewHeight + 5;
    GetDlgItem(kSectionsLabel)->setGeometry(overviewLeft, sectionsTop, overviewWidth, 16);
    m_sections->setGeometry(overviewLeft, sectionsTop + 18, w - 5 - overviewLeft, bottom - sectionsTop - 18);
}

// Run at the start and again after each change of the track, as its name, length or unit may be
// different.
void CTrackSetupDialog::RefreshHeader()
{
    if (m_track == nullptr)
        return;
    GetDlgItem<QLabel>(kTitle)->setText(Text("lgLabel_Advanced_Setup_For") + " " +
                                        QString::fromStdString(m_track->m_name));
    char length[64];
    // Five decimals of the length as stored, 2.5 giving "2.50000 "; the unit is only named beside
    // it, nothing is converted.
    std::snprintf(length, sizeof length, "%0.5lf ", m_track->m_length);
    GetDlgItem<QLabel>(kSubtitle)->setText(Text("lgLabel_Length") + ": " + length +
                                           Text(m_track->IsMiles() ? "lgCombo_Miles" : "lgCombo_Km"));
}

void CTrackSetupDialog::OnOrderStatus(uint32_t trackId, uint8_t status)
{
    GetDlgItem<QLabel>(kStatus)->setText(
        QString::fromStdString(GetReorderStatusText(static_cast<ReorderStatus>(status))));
    DebugPrint("CTrackSetupDialog::OnTimelinesReorderStatus() --> TrackId: %d, Status: %d \r\n",
               static_cast<int>(trackId), static_cast<int>(status));
}

// The two lists are judged separately, so a selection in one does not enable the tasks of the
// other.
void CTrackSetupDialog::EnableTimelineTasks()
{
    const bool track = m_pane->HasTrackSelection();
    const bool pit = m_pane->HasPitSelection();
    m_tasks->EnableTask(kEditTrackTimeline, track);
    m_tasks->EnableTask(kDeleteTrackTimeline, track);
    m_tasks->EnableTask(kEditPitTimeline, pit);
    m_tasks->EnableTask(kDeletePitTimeline, pit);
}

// The add task is left alone, as it needs no selection.
void CTrackSetupDialog::EnableSectionTasks()
{
    const bool selected = m_sections->GetSelectedCount() > 0;
    m_tasks->EnableTask(kEditSection, selected);
    m_tasks->EnableTask(kDeleteSection, selected);
}

// Looks on and lets the event pass to the base class. It waits for the release, by which time the
// press has changed the selection.
bool CTrackSetupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_sections != nullptr && watched == m_sections->viewport() &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease))
        EnableSectionTasks();
    return CZTLDialog::eventFilter(watched, event);
}

// The actions handled are 1 for added, 2 for changed and 3 for removed; other values are ignored.
// A change or removal also repaints the dialog.
void CTrackSetupDialog::Update(int action, CBaseTimeline* timeline, int, int, CTimelinesSubject*)
{
    if (action == 1)
        m_pane->OnTimelineAdded(timeline);
    else if (action == 2)
        m_pane->OnTimelineChanged(timeline);
    else if (action == 3)
        m_pane->OnTimelineRemoved(timeline);
    if (action == 2 || action == 3)
        update();
}

void CTrackSetupDialog::Update(int action, CBaseSection* section, int, int, CSectionsSubject*)
{
    if (action == 1)
        m_sections->OnSectionAdded(section);
    else if (action == 2)
        m_sections->OnSectionChanged(section);
    else if (action == 3) {
        m_sections->OnSectionRemoved(section);
        // The pane is told as well of a removed section, unlike an added or changed one.
        m_pane->OnSectionRemoved(section);
    }
    // A removal can take the selected row with it, so the tasks are set again after each change.
    EnableSectionTasks();
}

// The store reports changes of all its tracks, so those of other tracks are filtered out by
// comparing pointers.
void CTrackSetupDialog::Update(int action, CBaseTrack* track, int, int)
{
    if (track == nullptr || track != m_track)
        return;
    if (action == 2)
        RefreshHeader();
    else if (action == 3)
        TrackGone(true);
}

// The subject itself is ending, so no unlinking follows. The track is two subjects, and whichever
// call comes second finds m_track null and does nothing.
void CTrackSetupDialog::SubjectGone(CTimelinesSubject* subject)
{
    if (m_track != nullptr && subject == static_cast<CTimelinesSubject*>(m_track))
        TrackGone(false);
}

void CTrackSetupDialog::SubjectGone(CSectionsSubject* subject)
{
    if (m_track != nullptr && subject == static_cast<CSectionsSubject*>(m_track))
        TrackGone(false);
}

void CTrackSetupDialog::TrackGone(bool unlink)
{
    // m_track is cleared before anything else, because reject ends in done, which would otherwise
    // unlink from the track a second time.
    CTrack* gone = m_track;
    m_track = nullptr;
    if (unlink) {
        UnlinkObserver(static_cast<CTimelinesObserver*>(this), static_cast<CTimelinesSubject*>(gone));
        UnlinkObserver(static_cast<CSectionsObserver*>(this), static_cast<CSectionsSubject*>(gone));
    }
    // The children drop the track before the dialog closes, as they would paint from it otherwise.
    if (m_pane != nullptr)
        m_pane->SetTrack(nullptr);
    if (m_sections != nullptr)
        m_sections->SetTrack(nullptr);
    if (m_overview != nullptr)
        m_overview->ShowTrack(nullptr);
    reject();
}

// Stores the place to which a marker was dragged. The id is looked up again, because the timeline
// may have been deleted while its marker was still on show.
void CTrackSetupDialog::OnMarkerMoved(int64_t timelineId)
{
    if (m_track == nullptr || timelineId < 0)
        return;
    const CBaseTimeline* timeline = m_track->FindTimeline(static_cast<unsigned>(timelineId));
    double x = 0;
    double y = 0;
    // A marker of a timeline that is gone stores nothing.
    if (timeline == nullptr || !m_overview->GetItemPosition(static_cast<uint32_t>(timelineId), x, y))
        return;
    // The held timeline is read-only here: the position goes into a modify copy, and the commit
    // brings it into the store.
    CModifyTimeline* copy = m_track->ModifyTimeline(timeline);
    copy->m_xPos = x;
    copy->m_yPos = y;
    m_data->Commit(0, 0);
}

// Without a track there is nothing to act on, which also covers commands that arrive while the
// dialog is closing.
void CTrackSetupDialog::OnCommand(int command)
{
    if (m_track == nullptr)
        return;
    switch (command) {
    case kEditSettings:
        RunWizard(true);
        break;
    case kLoadStandard:
        RunWizard(false);
        break;
    case kLoadPicture:
        LoadPicture();
        break;
    case kLoadLayout:
        LoadLayout();
        break;
    case kSaveLayout:
        SaveLayout();
        break;
    case kAddTrackTimeline:
    case kEditTrackTimeline:
    case kDeleteTrackTimeline:
    case kAddPitTimeline:
    case kEditPitTimeline:
    case kDeletePitTimeline: {
        // The list's own commands: the editor, the question and the sections that used it.
        const bool pit = command >= kAddPitTimeline;
        CTimelineListCtrl* list = pit ? m_pane->GetPitList() : m_pane->GetTrackList();
        // Maps the command to the list's own by its distance from the add command: edit is 1
        // further, so it becomes kAddTimeline + 1. For this, add, edit and delete must stay
        // consecutive and in the same order in both enums.
        const int which = (command - (pit ? kAddPitTimeline : kAddTrackTimeline));
        list->OnCommand(static_cast<unsigned>(CTimelineListCtrl::kAddTimeline + which));
        break;
    }
    case kAddSection:
    case kEditSection:
    case kDeleteSection:
        // The same mapping by distance as for the timelines, relative to kAddSection.
        m_sections->OnCommand(static_cast<unsigned>(CSectionListCtrl::kAddSection + (command - kAddSection)));
        EnableSectionTasks();
        break;
    default:
        break;
    }
}

// Serves both editing the settings (true) and loading a standard track (false). The track's id is
// taken before the wizard opens, and nothing touches m_track afterwards.
void CTrackSetupDialog::RunWizard(bool editOnly)
{
    CTimelineWizardDialog wizard(m_files, m_data, editOnly, static_cast<int32_t>(m_track->m_id),
                                 CTrackConfigurationItem::kNone, this);
    wizard.DoModal();
}

void CTrackSetupDialog::LoadPicture()
{
    CFileDialog dialog(true, DataFolder() + "Tracks/", OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       SetupPageText("lgLabel_Picture_Files") + " |*.gif *.bmp *.png *.jpg *.jpeg||", this);
    dialog.m_strTitle = SetupPageText("lgTitle_Open_Picture");
    // The track may have been deleted while the file dialog was open, so the pointer is tested
    // again after it.
    if (dialog.DoModal() != IDOK || m_track == nullptr)
        return;
    QFile file(QString::fromStdString(dialog.GetPathName()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    SendPicture(file.readAll());
}

// Returns true only when the picture was sent and the track refers to it.
bool CTrackSetupDialog::SendPicture(const QByteArray& bytes)
{
    const QByteArray bmp = TrackPictureBmp(bytes);
    if (bmp.isEmpty() || m_files == nullptr || m_track == nullptr)
        return false;
    // Named after the track's id, so track 7 gets "Tracks\background7.bmp" and a new picture takes
    // the place of its former one.
    const std::string name = "Tracks\\background" + std::to_string(m_track->m_id) + ".bmp";
    // Sent before the track is changed: after a failure, given by a negative result, the track
    // keeps naming its former picture.
    if (m_files->SendFile(1, name, nullptr, 0, 1, std::vector<char>(bmp.begin(), bmp.end())) < 0)
        return false;
    m_data->ModifyTrack(m_track)->m_pictureFile = name;
    m_data->Commit(0, 0);
    return true;
}

// The file is read and checked before the question is asked, so the operator confirms only a
// layout that could be loaded. Nothing in the track changes before the answer is Yes.
void CTrackSetupDialog::LoadLayout()
{
    CFileDialog dialog(true, DataFolder() + "Tracks/", OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       SetupPageText("lgLabel_Track_Configuration_Files") + " |*.xml||", this);
    dialog.m_strTitle = SetupPageText("lgTitle_Open_Track_Configuration");
    if (dialog.DoModal() != IDOK || m_track == nullptr)
        return;
    CTrackDefinition layout(m_track->m_layoutFile);
    if (!layout.Load(dialog.GetPathName())) {
        // Uses the reason the definition gives, or a general text when it gives none.
        const std::string reason =
            !layout.GetRefusal().empty() ? layout.GetRefusal() : SetupPageText("lgMsgGeneral_Track_File_No_Layout");
        MessageBoxUTF8(
            SetupPageText("lgMsgGeneral_Track_File_Not_Loaded", dialog.GetPathName() + ": " + reason).c_str(),
            SetupPageText("lgTitle_Open_Track_Configuration").c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    // m_track is tested last on purpose: && evaluates from left to right, so the test comes after
    // the message box, during which the track can go away.
    if (MessageBoxUTF8(SetupPageText("lgMsgGeneral_Apply_New_Layout").c_str(),
                       SetupPageText("lgTitle_Apply_Layout").c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES &&
        m_track != nullptr)
        layout.ApplyToTrack(m_data, m_track, true);
}

void CTrackSetupDialog::SaveLayout()
{
    std::string proposed = m_track->m_layoutFile;
    // The layout name is stored with backslashes, which are no separators here: "Tracks\oval.xml"
    // is proposed as "Tracks/oval.xml".
    std::replace(proposed.begin(), proposed.end(), '\\', '/');
    CFileDialog dialog(false, DataFolder() + proposed, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       SetupPageText("lgLabel_Track_Configuration_Files") + " |*.xml||", this);
    dialog.m_strTitle = SetupPageText("lgTitle_Save_Track_Configuration");
    if (dialog.DoModal() != IDOK || m_track == nullptr)
        return;
    const std::string path = LayoutSavePath(dialog.GetPathName());
    // Built after the file dialog has closed, so it takes the track as it is at the moment of
    // saving.
    CTrackDefinition layout(m_track);
    // Save returns 0 or an error number, which strerror turns into the reason shown beside the
    // path.
    if (const int error = layout.Save(path); error != 0)
        MessageBoxUTF8(SetupPageText("lgMsgGeneral_Track_File_Not_Saved", path + ": " + std::strerror(error)).c_str(),
                       SetupPageText("lgTitle_Save_Track_Configuration").c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace ravelo
