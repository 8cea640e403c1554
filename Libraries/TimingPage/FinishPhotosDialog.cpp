/*
 * Builds the two photo windows from one shared layout and keeps a camera frame dialog in step with
 * one passing of the run's lap view. The shown passing is held as a row id and looked up again at
 * each use, since rows can leave the view at any time. A passing arrives by id, from outside or
 * from the finish list's selection, and its camera time goes to the frame together with a legend.
 * A time picked in the frame comes back as a Qt event and is committed as the row's correction;
 * the changed row then refreshes the legend and, in the finish window, may trigger the export.
 */
#include "Libraries/TimingPage/FinishPhotosDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLImage.h"
#include "console/resources/Resources.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr const char* kSection = "camera";
constexpr uint32_t kLapStatusShift = 19;

// The lap status is the three-bit field at bits 19 to 21 of the flags: 0x100000 shifted right by
// 19 gives 2, the value the finish window looks for.
uint32_t LapStatus(const CRMLapViewRow& row) { return (row.m_flags >> kLapStatusShift) & 7u; }

// The number of decimals is read at each call, so a changed setting shows the next time a text is
// built.
std::string Time(int64_t time)
{
    char text[64];
    FormatTime(text, sizeof text, time, true, static_cast<uint32_t>(TimeDecimals[0].load()), false);
    return text;
}

// The time is in microseconds since 1970 and the day is taken in UTC, not local time:
// 86,400,000,000 becomes 86,400 seconds and gives 1970-01-02.
std::string Date(int64_t time)
{
    const time_t seconds = static_cast<time_t>(time / 1'000'000);
    tm day{};
    gmtime_r(&seconds, &day);
    char text[32];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    return text;
}

// Static texts and buttons are drawn on white.
void WhiteBackground(QWidget* widget)
{
    widget->setAutoFillBackground(true);
    QPalette white = widget->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    widget->setPalette(white);
}

// Lays out both windows; the finish window gets an extra left column with the list and the export
// controls. Each control is named after its decimal id, and OnInitDialog finds the header band by
// that name, so a changed name breaks the lookup.
void BuildPhotos(CZTLDialog& d, bool finish)
{
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(0, 0, 0, 0);
    // The white band across the top holds the camera-server box; a sunken line closes it.
    auto* band = new QWidget(&d);
    band->setObjectName(QString::number(CPhotosDialog::kHeaderBandId));
    WhiteBackground(band);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(5, 2, 5, 2);
    column->addWidget(band);
    auto* separator = new QFrame(&d);
    separator->setObjectName(QString::number(CPhotosDialog::kSeparatorId));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    column->addWidget(separator);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(9, 4, 9, 9);
    column->addLayout(body, 1);
    // From here on rows go into the inner layout with its margins, while the band and the line
    // above keep reaching the window's edges.
    column = body;
    column->addWidget(DialogControl<CUTF8Static>(
        d, CPhotosDialog::kNoteId, finish ? "lgLabel_Change_Finish_Time_Note" : "lgLabel_Change_Passing_Time_Note"));
    auto* row = new QHBoxLayout();
    if (finish) {
        auto* left = new QVBoxLayout();
        auto* list = new CFinishListCtrl();
        list->setParent(&d);
        list->setObjectName(QString::number(CFinishPhotosDialog::kListId));
        list->setMinimumWidth(300);
        left->addWidget(list, 1);
        left->addWidget(
            DialogControl<QCheckBox>(d, CFinishPhotosDialog::kAutoExportId, "lgLabel_Auto_Export_Settings"));
        auto* folder = new QHBoxLayout();
        auto* edit = DialogControl<QLineEdit>(d, CFinishPhotosDialog::kFolderId);
        edit->setReadOnly(true);
        folder->addWidget(edit, 1);
        auto* browse = DialogControl<CZTLButton>(d, CFinishPhotosDialog::kBrowseId, "...");
        browse->SetColor(0, RGB(255, 255, 255), false);
        browse->SetColor(2, RGB(255, 255, 255), false);
        browse->SetFlat(false);
        folder->addWidget(browse);
        left->addLayout(folder);
        row->addLayout(left);
    }
    auto* tabs = new QTabBar(&d);
    tabs->setObjectName(QString::number(CPhotosDialog::kTabsId));
    auto* right = new QVBoxLayout();
    right->addWidget(tabs);
    row->addLayout(right, 1);
    column->addLayout(row, 1);
}

// Both templates are registered while the program's static objects are initialised, before a
// window can ask for its template id; the comma expression just gives the constant its value.
const bool kRegistered =
    (RegisterDialogTemplate(CFinishPhotosDialog::kTemplateId, [](CZTLDialog& d) { BuildPhotos(d, true); }),
     RegisterDialogTemplate(CPassingPhotosDialog::kTemplateId, [](CZTLDialog& d) { BuildPhotos(d, false); }), true);

}  // namespace

CPhotosDialog::CPhotosDialog(unsigned templateId, QWidget* parent) : CZTLDialog(templateId, parent)
{
    (void)kRegistered;
    setWindowFlag(Qt::Window);
    setMinimumSize(1024, 400);
}

CPhotosDialog::~CPhotosDialog()
{
    // Both subjects hold a pointer to this window, so it must leave them before it is destroyed. A
    // lap view that has already gone was set to null in SubjectGone and is skipped.
    Detach(m_pCMComm);
    if (m_lapView != nullptr)
        DetachLapView(m_lapView);
}

// The order matters: the tabs and the frame must exist before the connection state is applied at
// the end, because OnConnected and OnDisconnected use both without a check.
bool CPhotosDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_tabs = GetDlgItem<QTabBar>(kTabsId);
    m_serverBox = CreateCameraServerDialog(m_pCMComm, this);
    if (auto* band = findChild<QWidget*>(QString::number(CPhotosDialog::kHeaderBandId)))
        band->layout()->addWidget(m_serverBox);
    // These two passes run before the frame dialog is created, so its controls keep their own
    // colours.
    for (QWidget* text : findChildren<CUTF8Static*>())
        WhiteBackground(text);
    for (QWidget* box : findChildren<QCheckBox*>())
        WhiteBackground(box);
    m_frame.reset(CreateCameraFrameDialog(m_pCMComm, this, this));
    CZTLDialog* frame = m_frame->GetDialog();
    // As a plain widget the dialog sits inside this window instead of opening its own. Changing
    // the flags also hides it, and OnConnected shows it again.
    frame->setWindowFlags(Qt::Widget);
    // The photo fills the space under the camera tabs.
    for (QBoxLayout* l : findChildren<QBoxLayout*>())
        if (l->indexOf(m_tabs) >= 0) {
            // Index 1 is the place right below the tab bar, and the stretch of 1 gives the photo
            // the spare height.
            l->insertWidget(1, frame, 1);
            break;
        }
    QObject::connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        if (const CRMLapViewRow* row = GetShownPassing())
            Show(*row);
    });
    Attach(m_pCMComm);
    if (m_pCMComm != nullptr && m_pCMComm->IsConnected())
        OnConnected();
    else
        OnDisconnected();
    return true;
}

// The tabs are built from nothing each time, so a second connect cannot double them. Their order
// is fixed: Show takes the first as the finish camera and a later one as the backup camera.
void CPhotosDialog::OnConnected()
{
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_tabs->addTab(QString::fromStdString(TranslateKey("lgLabel_Finish_Camera")));
    if (m_pCMComm->GetServerValue() != 0)
        m_tabs->addTab(QString::fromStdString(TranslateKey("lgLabel_Backup_Finish_Camera")));
    m_tabs->show();
    m_frame->GetDialog()->show();
}

void CPhotosDialog::OnDisconnected()
{
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_tabs->hide();
    m_frame->GetDialog()->hide();
}

void CPhotosDialog::SetRun(CBaseRun* run)
{
    // Leaves the old lap view first; with no run or no client the window simply stays empty. In
    // the finish window this call reaches the override, which closes the list as well.
    ClearRun();
    if (run == nullptr || m_pRMComm == nullptr)
        return;
    m_runId = run->m_id;
    m_lapView = m_pRMComm->GetLapView(run->m_id);
    AttachLapView(m_lapView);
}

void CPhotosDialog::ClearRun()
{
    if (m_lapView != nullptr)
        DetachLapView(m_lapView);
    m_lapView = nullptr;
    m_runId = 0xFFFFFFFF;
    Forget();
}

void CPhotosDialog::SubjectGone(CRMLapView* view)
{
    if (view != m_lapView)
        return;
    // The view is going away by itself, so the pointer is dropped without detaching; ClearRun and
    // the destructor then find null and leave it alone.
    m_lapView = nullptr;
    m_shownId = 0xFFFFFFFF;
}

const CRMLapViewRow* CPhotosDialog::GetShownPassing() const
{
    return m_lapView != nullptr && m_shownId != 0xFFFFFFFF ? m_lapView->FindRow(m_shownId) : nullptr;
}

void CPhotosDialog::Forget()
{
    m_shownId = 0xFFFFFFFF;
    // A run can be set or cleared before the window is created, when there is no frame yet.
    if (m_frame)
        m_frame->Clear();
}

void CPhotosDialog::ShowPassingById(uint32_t id)
{
    if (!m_frame)
        Create();
    // Asking for the passing already shown does nothing, so the operator's place in the photo is
    // kept; once its row has left the view, the request goes on and clears the photo.
    if (m_lapView == nullptr || (id == m_shownId && GetShownPassing() != nullptr))
        return;
    const CRMLapViewRow* row = m_lapView->FindRow(id);
    if (row == nullptr) {
        Forget();
        return;
    }
    m_shownId = id;
    Show(*row);
}

void CPhotosDialog::Show(const CRMLapViewRow& row)
{
    // A tab bar without tabs reports index -1, which also selects the finish camera.
    const uint32_t camera = m_tabs->currentIndex() <= 0 ? kFinishCamera : kBackupCamera;
    // The row's RTC and UTC times; UTC when it has one.
    const bool utc = IsCameraTimeSet(row.m_timeB);
    m_frame->ShowTime(camera, utc ? 1 : 0, utc ? row.m_timeB : row.m_timeA);
    BuildLegend(row);
}

void CPhotosDialog::BuildLegend(const CRMLapViewRow& row)
{
    m_frame->ClearLegend();
    // The row stores the signed correction in an unsigned field: 0xFFFFFFFF is read back as -1.
    // Zero means no correction.
    const int32_t correction = static_cast<int32_t>(row.m_marker);
    std::vector<std::pair<std::string, std::string>> entries = {
        {TranslateKey(PhotoLabel()), ""},
        {"", ""},
        {TranslateKey("lgHeader_Competitor"), ""},
        {TranslateKey("lgHeader_No"), row.GetCompetitorNumber()},
        {TranslateKey("lgHeader_Name"), row.GetDriverName() + " "},
        {"", ""},
        {TranslateKey("lgLabel_Result"), ""},
        {TranslateKey("lgHeader_Lap"),
         std::string((row.m_flags & CRMLapViewRow::kFlagPit) != 0 ? "P " : "") + std::to_string(row.m_lapCount)},
        {TranslateKey("lgHeader_Elapsed_Race_Tm"), Time(row.m_elapsedTime)},
    };
    if (correction != 0)
        entries.push_back({TranslateKey("lgHeader_Correction"), Time(correction)});
    const CBaseRun* run = m_pRMComm != nullptr ? m_pRMComm->GetRun(m_runId) : nullptr;
    // A run or event the client does not know ends the chain with null, and the legend shows empty
    // names instead.
    CBaseEvent* event = run != nullptr ? m_pRMComm->GetEvent(run->m_eventId) : nullptr;
    CBaseEvent* root = event != nullptr ? m_pRMComm->GetRootEvent(event) : nullptr;
    entries.push_back({"", ""});
    entries.push_back({TranslateKey("lgHeader_Event"), root != nullptr ? root->m_name : std::string()});
    entries.push_back({TranslateKey("lgHeader_Run"), run != nullptr ? run->m_name : std::string()});
    entries.push_back({TranslateKey("lgHeader_Date"), Date(row.m_passingTime)});
    entries.push_back({TranslateKey("lgHeader_Time"), Time(row.m_passingTime)});
    for (size_t i = 0; i < entries.size(); ++i)
        m_frame->SetLegend(static_cast<int>(i), entries[i].first, entries[i].second);
    m_event.m_rtc = row.m_timeA;
    m_event.m_utc = row.m_timeB;
    // The row's elapsed time includes the correction, so it is taken out again: 60,000,000 with a
    // correction of 1,500,000 gives 58,500,000.
    m_event.m_raceTime = row.m_elapsedTime - correction;
    m_event.m_correction = correction;
    // Reset for each legend, so that a pick made on an earlier passing is not applied to this one.
    // The frame gets the address of this member, and ApplyCorrection reads the candidate from it
    // later.
    m_event.m_candidateCorrection = 0;
    m_frame->SetPassing(&m_event);
}

// Clearing writes a correction of 0, otherwise the picked candidate is written. The legend is not
// touched here; it follows in OnRowsChanged when the row is reported as changed.
void CPhotosDialog::ApplyCorrection(bool clear)
{
    const CRMLapViewRow* row = GetShownPassing();
    if (row == nullptr || m_pRMComm == nullptr)
        return;
    int64_t value = 0;
    if (!clear) {
        value = m_event.m_candidateCorrection;
        // A pick on the passing's own line still marks the passing as looked at.
        if (value == 0)
            value = row->m_passingTime % 10 > 4 ? -1 : 1;
        if (value == static_cast<int32_t>(row->m_marker))
            return;
    }
    if (CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_runId, *row)) {
        copy->m_marker = static_cast<uint32_t>(static_cast<int32_t>(value));
        m_pRMComm->Commit(0, 0);
    }
}

bool CPhotosDialog::event(QEvent* e)
{
    if (e->type() == CFrameViewerCtrl::kNotifyNewTime) {
        ApplyCorrection(false);
        return true;
    }
    if (e->type() == CFrameViewerCtrl::kNotifyClearCorrection) {
        ApplyCorrection(true);
        return true;
    }
    return CZTLDialog::event(e);
}

void CPhotosDialog::OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    for (const CRMLapViewRow* row : rows)
        if (row->m_key == m_shownId) {
            // The legend is renewed before the hook runs, because the finish window may save the
            // picture there. The camera is not moved, so the photo stays where the operator left
            // it.
            BuildLegend(*row);
            OnShownPassingChanged();
            return;
        }
}

void CPhotosDialog::OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    for (const CRMLapViewRow* row : rows)
        if (row->m_key == m_shownId) {
            // The id is forgotten before the hook: the finish window then starts its selection
            // timer, which looks for the selected competitor's finish passing afresh.
            Forget();
            OnShownPassingRemoved();
            return;
        }
}

void CPhotosDialog::OnLapViewCleared(CRMLapView&)
{
    if (m_shownId != 0xFFFFFFFF)
        Forget();
}

// --- Finish photos ---------------------------------------------------------------

CFinishListCtrl::CFinishListCtrl()
{
    const QImage pictures = LoadResourceImage(EResourceKind::kBitmap, kBitmap);
    if (!pictures.isNull() && m_images.Create(pictures, 16, 0xFF00FF))
        SetImageList(&m_images, LVSIL_SMALL);
}

// The base class fills in the item first; then the first column's image is set to none or to the
// corrected mark. A view without the correction column gives no mark.
int CFinishListCtrl::GetDispInfo(LVITEMW* item) const
{
    CRMListCtrl::GetDispInfo(item);
    if (item->iSubItem != 0)
        return 1;
    item->iImage = -1;
    const CTTViewRow* row = RowAt(item->iItem);
    const int column = ViewColumnIndex("lgHeader_Finish_Correction");
    if (row != nullptr && column >= 0)
        if (const CTTViewCell* cell = row->GetCell(column); cell != nullptr && cell->GetInt64() != 0)
            item->iImage = kCorrectedImage;
    return 1;
}

CFinishPhotosDialog::CFinishPhotosDialog(QWidget* parent) : CPhotosDialog(kTemplateId, parent)
{
    setWindowTitle("Finish Photos");
    m_selection.setSingleShot(true);
    m_selection.setInterval(100);
    QObject::connect(&m_selection, &QTimer::timeout, this, [this] { OnSelectionTimer(); });
}

bool CFinishPhotosDialog::OnInitDialog()
{
    CPhotosDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(TranslateKey("lgTitle_Finish_Photos")));
    m_list = GetDlgItem<CFinishListCtrl>(kListId);
    m_list->SetComm(m_pDMComm, m_pRMComm);
    m_autoExport = GetDlgItem<QCheckBox>(kAutoExportId);
    m_folder = GetDlgItem<QLineEdit>(kFolderId);
    m_autoExport->setChecked(AppProfile().GetProfileInt(kSection, "autoexport", 0) != 0);
    const std::string documents = g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderDocuments) : "";
    m_folder->setText(QString::fromStdString(AppProfile().GetProfileString(kSection, "exportdirectory", documents)));
    QObject::connect(m_autoExport, &QCheckBox::clicked, this,
                     [](bool on) { AppProfile().WriteProfileInt(kSection, "autoexport", on ? 1 : 0); });
    QObject::connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    // The list tells of no selection change: it is looked at on the selection timer's period.
    auto* watch = new QTimer(this);
    // Polls every 100 ms and starts the one-shot timer on a change, so a photo follows its
    // selection within about 200 ms. While that timer runs, a further change is left unrecorded
    // and is picked up by a later poll. A lone competitor is selected automatically.
    QObject::connect(watch, &QTimer::timeout, this, [this] {
        if (m_list->GetOpenView() == nullptr)
            return;
        if (m_list->GetItemCount() == 1 && m_list->GetSelectedCount() == 0)
            m_list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        const CTTViewRow* row = m_list->GetSelectedRow();
        const uint32_t selected = row != nullptr ? row->GetId() : 0xFFFFFFFF;
        if (selected != m_lastSelected && !m_selection.isActive()) {
            m_lastSelected = selected;
            m_selection.start();
        }
    });
    watch->start(100);
    // If the run was set before the window existed, SetRun found no list to fill, so it is filled
    // now.
    OpenList();
    return true;
}

void CFinishPhotosDialog::SetRun(CBaseRun* run)
{
    CPhotosDialog::SetRun(run);
    OpenList();
}

void CFinishPhotosDialog::OpenList()
{
    if (m_runId == 0xFFFFFFFF || m_list == nullptr)
        return;
    CParameters parameters;
    parameters.SetString("UniqueID", std::to_string(m_runId));
    for (const char* key : {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_TotalTm"})
        m_list->ShowViewColumn(key);
    m_list->SortByViewColumn("lgHeader_TotalTm");
    m_list->OpenViewWithParameters("lgView_Results", 1, &parameters, 0);
    m_list->RequeryViewColumn("lgHeader_IsFinished", "1", 1, 1);
}

void CFinishPhotosDialog::ClearRun()
{
    if (m_list != nullptr)
        m_list->CloseView();
    // Without this reset, a competitor of the next run with the same id would not count as a new
    // selection.
    m_lastSelected = 0xFFFFFFFF;
    CPhotosDialog::ClearRun();
}

void CFinishPhotosDialog::OnSelectionTimer()
{
    m_selection.stop();
    const CTTViewRow* selected = m_list != nullptr ? m_list->GetSelectedRow() : nullptr;
    if (selected == nullptr) {
        Forget();
        return;
    }
    if (m_lapView == nullptr)
        return;
    // Takes the first row, in the view's order, that belongs to the competitor and has status 2;
    // without one the shown passing stays as it is.
    for (const CRMLapViewRow* row : m_lapView->GetOrderedRows())
        if (row->m_competitorId == selected->GetId() && LapStatus(*row) == 2) {
            ShowPassingById(row->m_key);
            return;
        }
}

std::string CFinishPhotosDialog::ExportPath() const
{
    const CRMLapViewRow* row = GetShownPassing();
    const CBaseRun* run = m_pRMComm != nullptr ? m_pRMComm->GetRun(m_runId) : nullptr;
    if (row == nullptr || run == nullptr)
        return {};
    const CBaseEvent* event = m_pRMComm->GetEvent(run->m_eventId);
    const std::string eventText = event == nullptr                ? std::string()
                                  : !event->m_description.empty() ? event->m_description
                                                                  : event->m_name;
    // Event "Cup", run "Heat 1" and number "27" give "Cup-Heat 1-27.jpg". The name is made valid
    // before the folder is put in front, so the folder's own slashes are not affected.
    std::string name = eventText + "-" + run->m_name + "-" + row->GetCompetitorNumber() + ".jpg";
    MakeValidFileName(name.data(), name.size());
    std::string folder = m_folder->text().toStdString();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name;
}

// Runs when the shown row changes, not when a passing is first shown, so selecting a competitor
// exports nothing. Clearing a correction is a change too and exports again under the same name.
void CFinishPhotosDialog::OnShownPassingChanged()
{
    const CRMLapViewRow* row = GetShownPassing();
    if (m_autoExport == nullptr || !m_autoExport->isChecked() || row == nullptr || LapStatus(*row) != 2)
        return;
    const std::string path = ExportPath();
    if (path.empty())
        return;
    // A path the system cannot take is refused whole, never cut short.
    if (path.size() > kMaxExportPath) {
        platform::ShowMessageBox(this, TranslateKey("lgMsgGeneral_Export_Path_Too_Long"),
                                 TranslateKey("lgTitle_Export"), MB_OK | MB_ICONWARNING);
        return;
    }
    m_frame->SaveImage(path, CXIMAGE_FORMAT_JPG, true);
}

void CFinishPhotosDialog::OnBrowse()
{
    CZTLDirDialog dialog;
    dialog.m_strWindowTitle = QString::fromStdString(TranslateKey("lgTitle_Select_Directory"));
    dialog.m_strPrompt = dialog.m_strWindowTitle;
    dialog.m_strInitialFolder = m_folder->text();
    // A cancelled choice leaves both the field and the stored folder as they were.
    if (!dialog.Browse(this))
        return;
    m_folder->setText(dialog.m_strPath);
    AppProfile().WriteProfileString(kSection, "exportdirectory", dialog.m_strPath.toStdString());
}

// This window keeps the empty hooks of the base class: a changed passing renews the legend without
// an export, and a removed one leaves the frame cleared.
CPassingPhotosDialog::CPassingPhotosDialog(QWidget* parent) : CPhotosDialog(kTemplateId, parent)
{
    setWindowTitle("Passing Photo");
}

}  // namespace ravelo
