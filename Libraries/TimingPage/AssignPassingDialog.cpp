/*
 * Lets the operator give passings without a competitor, from photocells, manual input or the
 * camera, to somebody in the run or event. Lap view callbacks keep the keys of such rows in
 * m_buffer, and Refresh, called after changes to it, prunes the keys, opens or hides the window
 * and shows the front row. While the window is open, the combined competitors view fills the tree.
 * Assign turns the selected item, time and pit box into an assignment that Send passes on. If a
 * competitor has only just received his number, the assignment waits in m_waiting until a run
 * notification lets SendWaiting find him.
 */
#include "Libraries/TimingPage/AssignPassingDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidgetItem>

#include "Libraries/TimingPage/camera/BaseFrameData.h"
#include "Libraries/TimingPage/camera/CMComm.h"
#include "Libraries/TimingPage/camera/FrameViewerCtrl.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/controls/ZTLTreeCtrl.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapViewRow.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr uint32_t kNoRun = 0xFFFFFFFF;
constexpr uint32_t kNone = 0xFFFFFFFF;
// The low 29 bits of a transponder value are the number; the top three hold the driver's index
// plus one, or zero for no particular driver. Number 100 for driver index 1 is 100 | 2 << 29 =
// 0x40000064, and the mask gives 100 back.
constexpr uint32_t kNumberMask = 0x1FFFFFFF;
constexpr int kDataRole = Qt::UserRole;
constexpr int kRootData = -1;

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Limits which rows are queued automatically. AddRow does not ask, so a row of another kind can
// still be put in front of the operator deliberately.
bool Handled(const CRMLapViewRow& row)
{
    switch (row.GetKind()) {
    case CRMLapViewRow::kKindPhotocell1:
    case CRMLapViewRow::kKindPhotocell2:
    case CRMLapViewRow::kKindManual:
    case CRMLapViewRow::kKindCamera:
        return true;
    default:
        return false;
    }
}

void BuildTemplate(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* header = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, CAssignPassingDialog::kHeaderPictureId);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    picture->setFixedSize(32, 32);
    header->addWidget(picture);
    auto* title = DialogControl<CUTF8Static>(d, CAssignPassingDialog::kHeaderTextId);
    title->setAttribute(Qt::WA_TranslucentBackground);
    header->addWidget(title, 1);
    column->addLayout(header);
    auto* tree = DialogControl<CZTLTreeCtrl>(d, CAssignPassingDialog::kTreeId);
    tree->setHeaderHidden(true);
    tree->setMinimumSize(320, 280);
    // The photo label heads the frame viewer's place right of the tree.
    auto* middle = new QHBoxLayout();
    middle->addWidget(tree, 1);
    auto* photo = new QVBoxLayout();
    // OnInitDialog searches for the box layout that directly holds this label and adds the viewer
    // there, so the label has to stay a direct item of such a layout.
    photo->addWidget(DialogControl<CUTF8Static>(d, CAssignPassingDialog::kPhotoLabelId, "lgLabel_Photo"));
    middle->addLayout(photo, 2);
    column->addLayout(middle, 1);
    auto* timeRow = new QHBoxLayout();
    timeRow->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Time:"));
    auto* picker = DialogControl<CZTLDateTimeCtrl>(d, CAssignPassingDialog::kPickerId);
    picker->setMinimumWidth(140);
    timeRow->addWidget(picker, 1);
    timeRow->addWidget(DialogControl<QCheckBox>(d, CAssignPassingDialog::kInPitsId, "lgLabel_Set_in_Pits"));
    column->addLayout(timeRow);
    auto* buttons = new QHBoxLayout();
    auto* count = DialogControl<CUTF8Static>(d, CAssignPassingDialog::kBufferCountId);
    count->setMinimumWidth(90);
    buttons->addWidget(count, 1);
    auto* remove = DialogControl<QPushButton>(d, CAssignPassingDialog::kDeleteId, "lgButton_Delete");
    buttons->addWidget(remove);
    auto* assign = DialogControl<QPushButton>(d, IDOK, "lgButton_Assign");
    assign->setDefault(true);
    assign->setMinimumWidth(80);
    buttons->addWidget(assign);
    auto* close = DialogControl<QPushButton>(d, IDCANCEL, "lgButton_Close");
    close->setMinimumWidth(80);
    buttons->addWidget(close);
    column->addLayout(buttons);
}

const bool kRegistered = (RegisterDialogTemplate(CAssignPassingDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CAssignPassingDialog::CAssignPassingDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) { (void)kRegistered; }

// The run, event, views and lap view outlive the dialog, so each must forget it here. The tree
// that CloseViews clears still exists, because Qt deletes child widgets only after this body has
// run.
CAssignPassingDialog::~CAssignPassingDialog()
{
    if (m_pRun != nullptr)
        m_pRun->RemoveObserver(static_cast<CCompetitorsObserver*>(this));
    CloseViews();
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
}

bool CAssignPassingDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(Text("lgTitle_Assign_a_Passing")));
    m_tree = GetDlgItem<CZTLTreeCtrl>(kTreeId);
    m_picker = GetDlgItem<CZTLDateTimeCtrl>(kPickerId);
    m_inPits = GetDlgItem<QCheckBox>(kInPitsId);
    m_picker->SetFormat(true, true, true, TimeDecimals[0].load());
    QPalette palette = m_picker->palette();
    palette.setColor(QPalette::Text, QColor(0x17, 0x91, 0xD9));
    palette.setColor(QPalette::WindowText, QColor(0x17, 0x91, 0xD9));
    m_picker->setPalette(palette);
    if (g_pUITheme != nullptr)
        GetDlgItem<QLabel>(kHeaderTextId)->setFont(g_pUITheme->m_pFontBold);
    QObject::connect(GetDlgItem<QPushButton>(IDOK), &QPushButton::clicked, this, [this] { Assign(); });
    QObject::connect(GetDlgItem<QPushButton>(IDCANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
    QObject::connect(GetDlgItem<QPushButton>(kDeleteId), &QPushButton::clicked, this, [this] { Delete(); });
    // Double-clicking a heading does no harm: Assign returns when the item has no parent.
    QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { Assign(); });
    // The viewer fits the photo to its window, without scale bars, marks or panel.
    auto* label = GetDlgItem<QWidget>(kPhotoLabelId);
    // The viewer receives the camera connection as it is at this moment, so m_pCMComm has to be
    // set before the window is first created.
    m_viewer = new CFrameViewerCtrl(m_pCMComm, 1, nullptr, this);
    m_viewer->setObjectName(QString::number(kViewerId));
    m_viewer->setMinimumSize(480, 280);
    m_viewer->SetOption(CFrameViewerCtrl::kOptZoomToWindow, true);
    for (int bit : {CFrameViewerCtrl::kOptScale, CFrameViewerCtrl::kOptMarks, CFrameViewerCtrl::kOptPanel})
        m_viewer->SetOption(bit, false);
    // Nested layouts are children of their parent layout, so the recursive search reaches the one
    // with the label. The break keeps the viewer from being added again after it has been placed.
    for (QBoxLayout* l : findChildren<QBoxLayout*>())
        if (l->indexOf(label) >= 0) {
            l->addWidget(m_viewer, 1);
            break;
        }
    label->hide();
    m_viewer->hide();
    return true;
}

// Looked up by id on each call; m_pRun serves only for observing and for recognising the sender of
// a notification.
CBaseRun* CAssignPassingDialog::Run() const
{
    return m_pRMComm != nullptr && m_runId != kNoRun ? m_pRMComm->GetRun(m_runId) : nullptr;
}

CRMLapViewRow* CAssignPassingDialog::Row(uint32_t key) const
{
    return m_pLapView != nullptr ? m_pLapView->FindRow(key) : nullptr;
}

bool CAssignPassingDialog::IsBuffered(uint32_t key) const
{
    return std::find(m_buffer.begin(), m_buffer.end(), key) != m_buffer.end();
}

void CAssignPassingDialog::Remove(uint32_t key)
{
    m_buffer.erase(std::remove(m_buffer.begin(), m_buffer.end(), key), m_buffer.end());
}

void CAssignPassingDialog::SetRun(CBaseRun* run)
{
    // Releases the old run before its pointers are overwritten; otherwise it would go on notifying
    // this dialog.
    ClearRun();
    if (run == nullptr || m_pRMComm == nullptr)
        return;
    m_runId = run->m_id;
    m_pLapView = m_pRMComm->GetLapView(run->m_id);
    AttachLapView(m_pLapView);
    m_pRun = run;
    m_pRun->AddObserver(static_cast<CCompetitorsObserver*>(this));
}

void CAssignPassingDialog::ClearRun()
{
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
    m_pLapView = nullptr;
    if (m_pRun != nullptr)
        m_pRun->RemoveObserver(static_cast<CCompetitorsObserver*>(this));
    m_pRun = nullptr;
    // Waiting assignments name rows of the old run, and Send works with the current run id, so
    // they must not survive the change.
    m_waiting.clear();
    m_buffer.clear();
    CloseViews();
    m_runId = kNoRun;
    // Runs last, when the buffer is empty and the lap view is gone, so all it can do is hide the
    // window.
    Refresh();
}

// Queues a row on request, whatever its kind and even if it already has a competitor; ShowFirst
// then locks the tree and only time and pit state can be changed. A key already queued keeps its
// place.
void CAssignPassingDialog::AddRow(const CRMLapViewRow& row)
{
    if (m_pLapView == nullptr || m_pLapView->FindRow(row.m_key) == nullptr)
        return;
    if (!IsBuffered(row.m_key))
        m_buffer.push_back(row.m_key);
    Refresh();
}

void CAssignPassingDialog::OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    for (const CRMLapViewRow* row : rows)
        if (Handled(*row) && row->m_competitorId == kNone && !IsBuffered(row->m_key)) {
            m_buffer.push_back(row->m_key);
            Refresh();
        }
}

// A row that received its competitor by another way needs no question any more. The window is
// refreshed once after the loop, and only if a queued row was affected.
void CAssignPassingDialog::OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    if (m_buffer.empty())
        return;
    bool removed = false;
    for (const CRMLapViewRow* row : rows)
        if (row->m_competitorId != kNone && IsBuffered(row->m_key)) {
            Remove(row->m_key);
            removed = true;
        }
    if (removed)
        Refresh();
}

void CAssignPassingDialog::OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    for (const CRMLapViewRow* row : rows)
        if (IsBuffered(row->m_key)) {
            // Taken out explicitly, because the pruning in Refresh notices a row only when the lap
            // view no longer finds it, and that need not be so yet during this callback.
            Remove(row->m_key);
            Refresh();
        }
}

void CAssignPassingDialog::OnLapViewCleared(CRMLapView&)
{
    m_buffer.clear();
    Refresh();
}

// Brings the window into line with the buffer and may be called at any time. Views are opened only
// for a hidden window about to be shown and closed as soon as the buffer is empty, so the
// competitors are followed only while there is something to assign.
void CAssignPassingDialog::Refresh()
{
    m_buffer.erase(
        std::remove_if(m_buffer.begin(), m_buffer.end(), [this](uint32_t key) { return Row(key) == nullptr; }),
        m_buffer.end());
    if (m_buffer.empty()) {
        if (isVisible())
            hide();
        CloseViews();
        return;
    }
    Create();
    if (!isVisible()) {
        OpenViews();
        // The size has to be settled before the move, since the centring uses the window's own
        // rectangle.
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        const CBaseRun* run = Run();
        const CBaseTrack* track = run != nullptr ? run->GetTrack() : nullptr;
        // Without a pit start/finish timeline on the track the pit box makes no sense, so it is
        // greyed out.
        m_inPits->setEnabled(track != nullptr && track->GetTimeline(kTimelinePitStartFinish) != nullptr);
        ShowBesideModal();
        m_tree->setFocus();
    }
    // The front key can be dereferenced because keys without a row were dropped at the top and an
    // empty buffer has already returned.
    ShowFirst(*Row(m_buffer.front()));
}

void CAssignPassingDialog::ShowFirst(const CRMLapViewRow& row)
{
    const uint32_t kind = row.GetKind();
    const char* header = "lgLabel_Assing_a_Manual_Passing";
    unsigned picture = kManualPicture;
    if (kind == CRMLapViewRow::kKindPhotocell1 || kind == CRMLapViewRow::kKindPhotocell2) {
        header = "lgLabel_Assing_a_Photocell_Passing";
        picture = kPhotocellPicture;
    } else if (kind == CRMLapViewRow::kKindCamera) {
        header = "lgLabel_Assing_a_Camera_Photocell_Passing";
        picture = kPhotocellPicture;
    }
    GetDlgItem<QLabel>(kHeaderTextId)->setText(QString::fromStdString(Text(header)));
    GetDlgItem<QLabel>(kHeaderPictureId)
        ->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, picture)));
    // A photocell time is measured and stays fixed; manual and camera times may be corrected by
    // the operator.
    m_picker->setEnabled(kind == CRMLapViewRow::kKindManual || kind == CRMLapViewRow::kKindCamera);
    // A camera passing shows its photo while the camera server is there; the window widens to it.
    const bool photo = kind == CRMLapViewRow::kKindCamera && m_pCMComm != nullptr && m_pCMComm->IsConnected();
    // Refresh runs on many events, so the photo is requested only when another camera row comes to
    // the front. Otherwise each call would ask the viewer for the same picture again.
    if (photo && row.m_key != m_lastCameraRow) {
        // The second time is preferred when it is set, and the flag tells the viewer which of the
        // two it gets.
        const bool utc = IsCameraTimeSet(row.m_timeB);
        m_viewer->ShowTime(kFinishCamera, utc ? 1 : 0, utc ? row.m_timeB : row.m_timeA);
        m_lastCameraRow = row.m_key;
    }
    // The window is resized only when the photo appears or disappears. adjustSize may make it
    // lower, so the old height is kept as a minimum: 500 before and 420 after gives 500.
    if (photo != m_viewer->isVisible()) {
        GetDlgItem<QWidget>(kPhotoLabelId)->setVisible(photo);
        m_viewer->setVisible(photo);
        const int keptHeight = height();
        adjustSize();
        resize(width(), std::max(height(), keptHeight));
    }
    m_picker->SetTime(row.m_passingTime);
    m_inPits->setChecked((row.m_flags & CRMLapViewRow::kFlagPit) != 0);
    char count[128];
    // The front passing is on screen and does not count as waiting: three keys in the buffer show
    // as 2.
    std::snprintf(count, sizeof count, "%s: %ld", Text("lgLabel_In_Buffer").c_str(),
                  static_cast<long>(m_buffer.size() - 1));
    GetDlgItem<QLabel>(kBufferCountId)->setText(QString::fromUtf8(count));
    // A row that has a competitor keeps him, so the tree is locked and the button reads OK instead
    // of Assign.
    const bool open = row.m_competitorId == kNone;
    GetDlgItem<QPushButton>(IDOK)->setText(QString::fromStdString(Text(open ? "lgButton_Assign" : "lgButton_OK")));
    m_tree->setEnabled(open);
}

// The combined view pointer doubles as the sign that everything is open, so a second call changes
// nothing.
void CAssignPassingDialog::OpenViews()
{
    if (m_pCombinedView != nullptr || m_pRMComm == nullptr || m_runId == kNoRun)
        return;
    m_tree->clear();
    m_items.clear();
    QFont bold = m_tree->font();
    bold.setBold(true);
    m_manualRoot = new QTreeWidgetItem(m_tree, {QString::fromStdString(Text("lgLabel_Competitors_with_Manual"))});
    m_runRoot = new QTreeWidgetItem(m_tree, {QString::fromStdString(Text("lgLabel_Competitors_in_Run"))});
    for (QTreeWidgetItem* root : {m_manualRoot, m_runRoot}) {
        root->setFont(0, bold);
        root->setData(0, kDataRole, kRootData);
        root->setExpanded(true);
    }
    // The event's competitors are only held while somebody follows them.
    if (CBaseRun* run = Run(); run != nullptr)
        if (CBaseEvent* event = m_pRMComm->GetEvent(run->m_eventId); event != nullptr) {
            m_pEvent = event;
            m_pEvent->AddObserver(static_cast<CCompetitorsObserver*>(this));
        }
    CParameters parameters;
    parameters.SetUInt("UniqueID", m_runId);
    // Attached before the combined view, because filling the tree from the latter consults the
    // results to choose between the two headings.
    m_pResultsView = m_pRMComm->GetView("lgView_Results", false, parameters, 0);
    AttachView(m_pResultsView);
    // Stored before attaching: OnViewOpened and OnViewUpdate recognise the view by comparing
    // against this member.
    m_pCombinedView = m_pRMComm->GetView("lgView_CombinedCompetitors", false, parameters, 0);
    AttachView(m_pCombinedView);
}

// Can be called in any state, as every pointer is tested first; the tree is null until the window
// has been created.
void CAssignPassingDialog::CloseViews()
{
    if (m_pCombinedView != nullptr)
        DetachView(m_pCombinedView);
    if (m_pResultsView != nullptr)
        DetachView(m_pResultsView);
    m_pCombinedView = m_pResultsView = nullptr;
    if (m_pEvent != nullptr)
        m_pEvent->RemoveObserver(static_cast<CCompetitorsObserver*>(this));
    m_pEvent = nullptr;
    // The map holds raw pointers to items that the tree deletes when cleared, so both have to be
    // emptied together.
    m_items.clear();
    if (m_tree != nullptr)
        m_tree->clear();
    m_manualRoot = m_runRoot = nullptr;
}

void CAssignPassingDialog::OnViewOpened(CTTView& view)
{
    if (&view == m_pCombinedView) {
        // New items are appended under their heading in the order of the view, so sorting the view
        // is what orders the tree when it is first filled.
        view.SetSortColumn("lgHeader_No", true);
        view.Sort();
    }
}

// The view is going away, so its pointer is dropped and CloseViews will not try to detach from it.
void CAssignPassingDialog::OnViewDeleted(CTTView& view)
{
    if (&view == m_pCombinedView)
        m_pCombinedView = nullptr;
    if (&view == m_pResultsView)
        m_pResultsView = nullptr;
}

// Only the combined view drives the tree; the results view is merely read when an item is updated.
// Removed rows have to be handled by id here, since the full pass in the default case adds and
// renames items but does not look for ones whose row has gone.
void CAssignPassingDialog::OnViewUpdate(int code, CTTView& view)
{
    if (&view != m_pCombinedView)
        return;
    switch (code) {
    case CTTView::kNotifyRowsRemoved:
        for (const auto& row : view.GetRemovedRows())
            RemoveItem(row->GetId());
        break;
    case CTTView::kNotifyRowsAdded:
    case CTTView::kNotifyRowsChanged:
        for (const CTTViewRow* row : view.GetChangedRows())
            UpdateCompetitorItem(*row, false);
        break;
    default:
        UpdateAllItems();
        break;
    }
}

// Arrives from both the run and the event. Only a change in the run can bring in the competitor a
// waiting assignment needs. The tree is gone through in either case, because a row whose
// competitor could not be found earlier has no item yet.
void CAssignPassingDialog::Update(int, CCompetitorsSubject* subject, int, int)
{
    if (subject == m_pRun)
        SendWaiting();
    UpdateAllItems();
}

void CAssignPassingDialog::SubjectGone(CCompetitorsSubject* subject)
{
    if (subject == m_pEvent)
        m_pEvent = nullptr;
    if (subject == m_pRun) {
        m_pRun = nullptr;
        // Waiting assignments are sent only on notifications from the run, so once it has gone
        // nothing could release them.
        m_waiting.clear();
    }
}

void CAssignPassingDialog::UpdateAllItems()
{
    if (m_pCombinedView == nullptr)
        return;
    for (const CTTViewRow* row : m_pCombinedView->GetOrderedRows())
        UpdateCompetitorItem(*row, false);
}

QTreeWidgetItem* CAssignPassingDialog::FindItem(uint32_t rowKey) const
{
    const auto it = m_items.find(rowKey);
    return it != m_items.end() ? it->second : nullptr;
}

void CAssignPassingDialog::RemoveItem(uint32_t rowKey)
{
    if (const auto it = m_items.find(rowKey); it != m_items.end()) {
        // Deleting the item also takes it out of the tree and deletes its driver children.
        delete it->second;
        m_items.erase(it);
    }
}

// The view row gives the two ids needed to look up the competitor: the run, group or event that
// owns him, and his own id. The outputs are left untouched when a cell is missing. Callers must
// have checked that the combined view exists.
bool CAssignPassingDialog::OwnerOf(const CTTViewRow& row, uint32_t& owner, uint32_t& id) const
{
    const CTTViewCell* ownerCell = m_pCombinedView->GetCell(row, "lgHeader_Run_or_Group");
    const CTTViewCell* idCell = m_pCombinedView->GetCell(row, "lgHeader_CompetitorID");
    if (ownerCell == nullptr || idCell == nullptr)
        return false;
    owner = ownerCell->GetDWord();
    id = idCell->GetDWord();
    return true;
}

// Creates, moves or renames the item of one competitor. A true manualRoot forces the manual
// heading, which Assign uses to move him at once instead of waiting for the results to change.
// Otherwise he goes there only if a run owns him and his result row reports manuals; event entries
// stay under the run heading.
void CAssignPassingDialog::UpdateCompetitorItem(const CTTViewRow& row, bool manualRoot)
{
    if (m_pCombinedView == nullptr || m_manualRoot == nullptr)
        return;
    uint32_t owner = 0;
    uint32_t id = 0;
    if (!OwnerOf(row, owner, id))
        return;
    const CBaseCompetitor* competitor = m_pRMComm->GetCompetitor(owner, id);
    if (competitor == nullptr)
        return;
    QTreeWidgetItem* root = m_runRoot;
    if (manualRoot) {
        root = m_manualRoot;
    } else if ((owner & CRMComm::kEventBit) == 0 && (owner & CRMComm::kRunBit) != 0 && m_pResultsView != nullptr) {
        for (const CTTViewRow* result : m_pResultsView->GetOrderedRows()) {
            if (result->GetId() != id)
                continue;
            const CTTViewCell* manuals = m_pResultsView->GetCell(*result, "lgHeader_HasManuals");
            if (manuals != nullptr && manuals->GetDWord() != 0)
                root = m_manualRoot;
            break;
        }
    }
    const QString text = QString::fromStdString(competitor->m_number + " - " + competitor->GetDriverDisplayName(255));
    QTreeWidgetItem* item = FindItem(row.GetId());
    // An item under the wrong heading is deleted and built anew below, drivers included, rather
    // than moved.
    if (item != nullptr && item->parent() != root) {
        RemoveItem(row.GetId());
        item = nullptr;
    }
    if (item == nullptr) {
        item = new QTreeWidgetItem(root, {text});
        item->setData(0, kDataRole, static_cast<qlonglong>(row.GetId()));
        m_items[row.GetId()] = item;
        root->setExpanded(true);
        const size_t drivers = std::min<size_t>(competitor->m_drivers.size(), 255);
        // Empty names are skipped but the index still counts, because Assign uses it to pick a
        // transponder. With the names "" and "B" the only child reads "2 - B" and carries index 1.
        for (size_t index = 0; index < drivers; ++index) {
            if (competitor->m_drivers[index].empty())
                continue;
            char driver[512];
            std::snprintf(driver, sizeof driver, "%i - %s", static_cast<int>(index) + 1,
                          competitor->m_drivers[index].c_str());
            auto* child = new QTreeWidgetItem(item, {QString::fromUtf8(driver)});
            child->setData(0, kDataRole, static_cast<qlonglong>(index));
        }
    }
    if (item->text(0) != text)
        item->setText(0, text);
}

// Marks each number of the range that a competitor in the container holds and returns the lowest
// unmarked one, or nothing when the range is used up. Values are masked first, so a number also
// counts as held when its top bits name a driver. If the first two numbers are taken, the result
// is the third; a null container gives the first.
std::optional<uint32_t> CAssignPassingDialog::FirstFreeNumber(CBaseCompetitorContainer* competitors)
{
    std::vector<bool> held(kLastFreeNumber - kFirstFreeNumber + 1, false);
    if (competitors != nullptr)
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
            for (const uint32_t value : c->m_transponders)
                if (const uint32_t number = value & kNumberMask;
                    number >= kFirstFreeNumber && number <= kLastFreeNumber)
                    held[number - kFirstFreeNumber] = true;
    for (uint32_t number = kFirstFreeNumber; number <= kLastFreeNumber; ++number)
        if (!held[number - kFirstFreeNumber])
            return number;
    return std::nullopt;
}

void CAssignPassingDialog::Assign()
{
    if (m_buffer.empty() || m_pRMComm == nullptr)
        return;
    const uint32_t key = m_buffer.front();
    const CRMLapViewRow* row = Row(key);
    // The row vanished before the answer; Refresh drops its key and moves on to the next one.
    if (row == nullptr)
        return Refresh();
    // Stays empty for a row that already has a competitor, which tells Send to leave its
    // transponder alone.
    std::optional<uint32_t> chosen;
    // A number just handed to a competitor: the passing follows once the run holds it, or the
    // result manager would find nobody with it.
    bool wait = false;
    if (row->m_competitorId == kNone) {
        QTreeWidgetItem* item = m_tree->currentItem();
        // A heading or an empty selection names nobody, so the passing stays in front and the
        // operator can choose again.
        if (item == nullptr || item->parent() == nullptr || m_pCombinedView == nullptr)
            return;
        int driverIndex = -1;
        // Only a driver item has a grandparent. Its data is the driver index, while the row id
        // needed next is stored on the competitor item above it.
        if (item->parent()->parent() != nullptr) {
            driverIndex = item->data(0, kDataRole).toInt();
            item = item->parent();
        }
        const CTTViewRow* competitorRow = m_pCombinedView->FindRow(item->data(0, kDataRole).toUInt());
        uint32_t owner = 0;
        uint32_t id = 0;
        if (competitorRow == nullptr || !OwnerOf(*competitorRow, owner, id))
            return;
        const CBaseCompetitor* competitor = m_pRMComm->GetCompetitor(owner, id);
        if (competitor == nullptr)
            return;
        const int count = competitor->GetTransponderCount();
        // A first transponder of zero counts as having none.
        const bool hasTransponder = count > 0 && competitor->m_transponders.front() != 0;
        uint32_t number = 0;
        // With several transponders, a driver within their range uses his own: for 100 and 200,
        // driver index 1 gives 200. In the remaining cases the first number is shared and the
        // driver goes into the top bits.
        if (driverIndex >= 0 && count != 1 && count > driverIndex) {
            chosen = competitor->m_transponders[static_cast<size_t>(driverIndex)];
        } else {
            if (hasTransponder) {
                number = competitor->m_transponders.front() & kNumberMask;
            } else {
                CBaseRun* run = Run();
                const std::optional<uint32_t> free =
                    FirstFreeNumber(run != nullptr ? run->GetCompetitorContainer() : nullptr);
                if (!free) {
                    // Handing out a number some competitor holds would give him the passing.
                    platform::ShowMessageBox(this, Text("lgMsgGeneral_No_Free_Transponder_Number"),
                                             Text("lgTitle_Assign_a_Passing"), MB_OK | MB_ICONERROR);
                    return;
                }
                number = *free;
            }
            // Choosing the competitor himself leaves the index at -1, so zero is shifted in and
            // the plain number remains.
            chosen = number | (static_cast<uint32_t>(driverIndex + 1) << 29);
        }
        // An event competitor does not take part in the run yet, so he is copied into it first. If
        // he has no number, the copy gets the free one and the event entry stays as it was.
        if ((owner & CRMComm::kEventBit) != 0) {
            if (CModifyCompetitor* copy = m_pRMComm->NewCompetitor(m_runId)) {
                copy->CopyFrom(*competitor, true);
                if (!hasTransponder) {
                    copy->ClearTransponders();
                    copy->SetTransponder(0, number);
                }
                m_pRMComm->Commit(0, 0);
                wait = true;
            }
        } else if (!hasTransponder) {
            // He is in the run already and only lacks a number. One who has both needs no commit
            // here, and his passing is sent directly.
            if (CModifyCompetitor* copy = m_pRMComm->ModifyCompetitor(owner, id)) {
                copy->ClearTransponders();
                copy->SetTransponder(0, number);
                m_pRMComm->Commit(0, 0);
                wait = true;
            }
        }
        UpdateCompetitorItem(*competitorRow, true);
    }
    SAssignment assignment{key, chosen, m_inPits->isChecked(), m_picker->GetTime()};
    if (wait)
        m_waiting.push_back(assignment);
    else
        Send(assignment);
    // The question is answered even if the assignment still has to wait, so the key leaves the
    // buffer in both cases.
    Remove(key);
    m_inPits->setChecked(false);
    Refresh();
}

// The row is looked up again because it may have been removed while the assignment waited; in that
// case the assignment is dropped. A manual row with a backup transponder is changed through the
// decoder side when that permits appliance changes, and the others by committing a modified copy
// of the lap row.
void CAssignPassingDialog::Send(const SAssignment& assignment)
{
    const CRMLapViewRow* row = Row(assignment.key);
    if (row == nullptr || m_pRMComm == nullptr)
        return;
    if (m_pDMComm != nullptr && m_pDMComm->AllowsApplianceChanges() && row->IsManual() &&
        row->GetBackupTransponder() != 0) {
        // The time zone bias is added on this path only; the commit below stores the time as
        // chosen. Bits 0 and 1 of the row's flags are passed on separately, so flags of 2 give 0
        // and 1.
        m_pDMComm->UpdateManualEvent(assignment.time + GetTimeZoneBiasMicros(), row->GetBackupTransponder(),
                                     assignment.transponder.value_or(row->m_transponder), row->m_flags & 1,
                                     (row->m_flags >> 1) & 1, assignment.inPits ? 1 : 0);
    } else if (CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_runId, *row)) {
        if (assignment.transponder)
            copy->m_transponder = *assignment.transponder;
        copy->SetPit(assignment.inPits);
        copy->m_passingTime = assignment.time;
        m_pRMComm->Commit(0, 0);
    }
}

// Sends each waiting assignment whose number the run can now resolve and keeps the others for the
// next notification. The search uses the bare number, so 0x40000064 is looked up as 100.
void CAssignPassingDialog::SendWaiting()
{
    if (m_waiting.empty() || m_pRMComm == nullptr)
        return;
    std::vector<SAssignment> ready;
    std::erase_if(m_waiting, [&](const SAssignment& a) {
        const uint32_t number = a.transponder.value_or(0) & kNumberMask;
        if (m_pRMComm->FindCompetitorByTransponder(m_runId, number) == nullptr)
            return false;
        // Collected first and sent after the filtering, since Send may commit, and a notification
        // from that could come back here and change m_waiting in the middle of erase_if.
        ready.push_back(a);
        return true;
    });
    for (const SAssignment& a : ready)
        Send(a);
}

void CAssignPassingDialog::Delete()
{
    if (m_buffer.empty() || m_pRMComm == nullptr)
        return;
    const uint32_t key = m_buffer.front();
    if (const CRMLapViewRow* row = Row(key))
        if (CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_runId, *row)) {
            // The passing is marked as deleted through a commit, not erased from the lap view
            // here.
            copy->SetDeleted(true);
            m_pRMComm->Commit(0, 0);
        }
    // Also done when the row has already gone, so the next passing always comes up.
    Remove(key);
    Refresh();
}

void CAssignPassingDialog::OnCancel()
{
    // Drops every passing still in the buffer, which leaves them without a competitor. Assignments
    // already made stay in m_waiting and are still sent.
    m_buffer.clear();
    // The box does not exist until the window has been created.
    if (m_inPits != nullptr)
        m_inPits->setChecked(false);
    Refresh();
}

}  // namespace ravelo
