/*
 * Turns one lap view row into label and value lines, and keeps the shown row in step with a view
 * that owns the row and may change or free it. SetRun attaches to the run's lap view, ShowPassing
 * picks a row by id, and Show changes the row pointer, its key and the list together. The observer
 * callbacks go back through Show to redraw, drop or find the row again. The picture button follows
 * the camera link: RequestFrames disables it, and OnFrames enables it when the answer for the
 * shown row holds frames.
 */
#include "Libraries/TimingPage/PassingDialog.h"

#include <algorithm>

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>

#include "Libraries/TimingPage/FinishPhotosDialog.h"
#include "Libraries/TimingPage/TimingManager.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapViewRow.h"

namespace ravelo {

namespace {

// Stands for no run in m_runId and for no row in m_rowKey.
constexpr uint32_t kNoRun = 0xFFFFFFFF;
constexpr int64_t kNoTime = SRMLapRowFields::kNoTime;
constexpr uint32_t kRedFlag = 4;

// The position is the line number, and ValueText uses the same numbers in its cases. Index 6, for
// example, pairs lgHeader_ElapsedTm with the elapsed time, so moving a label means moving its case
// too.
constexpr const char* kLabels[CPassingInfoListCtrl::kLines] = {"lgHeader_No",
                                                               "lgHeader_Name",
                                                               "lgHeader_Laps",
                                                               "lgHeader_Lead",
                                                               "lgHeader_Laptime",
                                                               "lgHeader_Spd",
                                                               "lgHeader_ElapsedTm",
                                                               "lgHeader_PassingTime",
                                                               "lgHeader_Hits",
                                                               "lgHeader_Strength",
                                                               "lgHeader_Noise",
                                                               "lgHeader_PhTime",
                                                               "lgHeader_Car_Transponders",
                                                               "lgHeader_Backup_PassingTime",
                                                               "lgHeader_Backup_Car_Transponders"};

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// An absent time becomes empty text instead of a formatted marker value. The number of decimals is
// read at each call, so a changed setting applies the next time the text is built.
std::string Time(int64_t time)
{
    if (time == kNoTime)
        return std::string();
    char buffer[64];
    FormatTime(buffer, sizeof buffer, time, true, static_cast<uint32_t>(TimeDecimals[0].load()), false);
    return buffer;
}

std::string Transponder(uint32_t number)
{
    char buffer[32];
    FormatTransponderNumber(buffer, sizeof buffer, number);
    return buffer;
}

// Creates the two controls under the ids by which OnInitDialog later fetches them. The list has
// the stretch factor, so it takes the extra height and the button keeps its own.
void BuildTemplate(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* list = DialogControl<CPassingInfoListCtrl>(d, CPassingDialog::kListId);
    column->addWidget(list, 1);
    auto* camera = DialogControl<QPushButton>(d, CPassingDialog::kCameraId, "lgButton_Show_Camera_Picture");
    column->addWidget(camera);
}

// The comma expression registers the template during static initialisation, before a dialog with
// this id is built.
const bool kRegistered = (RegisterDialogTemplate(CPassingDialog::kTemplateId, BuildTemplate), true);

}  // namespace

// Owner data means that the list stores no texts and asks GetDispInfo for them.
CPassingInfoListCtrl::CPassingInfoListCtrl(QWidget* parent) : CZTLListCtrl(parent) { SetOwnerData(true); }

void CPassingInfoListCtrl::Init()
{
    // The labels' column is at least as wide as its longest label in the list's font.
    const QFontMetrics metrics(font());
    // 120 pixels is the least width and 24 the margin beside the text: a longest label of 130
    // pixels gives 154, while one of 96 or less leaves 120.
    int labels = 120;
    for (const char* key : kLabels)
        labels = std::max(labels, metrics.horizontalAdvance(QString::fromStdString(Text(key))) + 24);
    InsertColumnUTF8(0, "", 0, labels, 0);
    InsertColumnUTF8(1, "", 0, 200, 1);
    SetHeaderShown(false);
    SetItemCount(kLines);
    // Fifteen fixed lines in two fixed columns: the list shows them whole, without scrolling.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a label column of 120, a frame of 1 and rows of 20 pixels this gives 322 by 304.
    setMinimumSize(labels + 200 + 2 * frameWidth(), kLines * GetRowHeight() + 2 * frameWidth() + 2);
}

// The same pointer is accepted again and still redraws, because OnRowsChanged passes the shown row
// once more after its values have changed.
void CPassingInfoListCtrl::SetRow(const CRMLapViewRow* row)
{
    m_pRow = row;
    RedrawItems(0, kLines - 1);
    viewport()->update();
}

// Flag rows leave out the values that belong to a competitor's passing, and the hits, strength and
// transponder lines are filled only for rows of the transponder kind.
std::string CPassingInfoListCtrl::ValueText(const CRMLapViewRow& row, int line)
{
    const bool flag = row.GetKind() == CRMLapViewRow::kKindFlag;
    const bool decoder = row.GetKind() == CRMLapViewRow::kKindTransponder;
    switch (line) {
    case 0:
        return flag ? std::string() : row.GetCompetitorNumber();
    case 1:
        return row.GetDriverName();
    case 2:
        // A row with the pit flag and lap count 12 reads "P 12".
        return ((row.m_flags & CRMLapViewRow::kFlagPit) != 0 ? "P " : "") + std::to_string(row.m_lapCount);
    case 3:
        return std::to_string(row.m_lead);
    case 4:
        return flag ? std::string() : Time(row.m_lapTime);
    case 6:
        return flag || row.GetFlagColour() == kRedFlag ? std::string() : Time(row.m_elapsedTime);
    case 7:
        return Time(row.m_passingTime);
    case 8:
        return decoder ? std::to_string(row.m_hits) : std::string();
    case 9:
        return decoder ? std::to_string(row.m_strength) : std::string();
    case 10:
        return flag ? std::string() : std::to_string(row.m_noise);
    case 11:
        return flag ? std::string() : Time(row.m_photocellTime);
    case 12:
        return decoder ? Transponder(row.GetTransponder()) : std::string();
    case 13:
        return flag ? std::string() : Time(row.m_backupPassingTime);
    case 14:
        return decoder ? Transponder(row.GetBackupTransponder()) : std::string();
    default:
        return std::string();
    }
}

int CPassingInfoListCtrl::GetDispInfo(LVITEMW* item) const
{
    if ((item->mask & LVIF_TEXT) == 0 || item->iItem < 0 || item->iItem >= kLines)
        return 0;
    if (item->iSubItem == 0)
        item->pszText = QString::fromStdString(Text(kLabels[item->iItem]));
    else
        item->pszText = m_pRow != nullptr ? QString::fromStdString(ValueText(*m_pRow, item->iItem)) : QString();
    return 1;
}

int CPassingInfoListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    draw->clrText = 0x000000;
    return 1;
}

CPassingDialog::CPassingDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) { (void)kRegistered; }

// Both subjects hold this dialog as an observer and would otherwise go on calling it after its
// destruction.
CPassingDialog::~CPassingDialog()
{
    Detach(m_pCMComm);
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
}

bool CPassingDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(Text("lgTitle_Passing_Information")));
    // From here on a non-null m_list tells the other methods that the controls exist, so the
    // callbacks test it before they touch the button.
    m_list = GetDlgItem<CPassingInfoListCtrl>(kListId);
    m_list->Init();
    auto* camera = GetDlgItem<QPushButton>(kCameraId);
    // OnConnected reports only a later link, so a link that is already up has to be read here.
    camera->setVisible(m_pCMComm != nullptr && m_pCMComm->IsConnected());
    QObject::connect(camera, &QPushButton::clicked, this, [this] { OnCameraPicture(); });
    Attach(m_pCMComm);
    // The size must be settled before the move, which centres by the dialog's own rectangle. A 322
    // by 340 dialog on an available area of 1920 by 1040 at the origin goes to 959 - 160 = 799 and
    // 519 - 169 = 350.
    adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return true;
}

void CPassingDialog::SetRun(CBaseRun* run)
{
    // Leaves the former lap view first, so only one view is observed at a time. With a null run or
    // no connection object the dialog stays cleared.
    ClearRun();
    if (run == nullptr || m_pRMComm == nullptr)
        return;
    m_runId = run->m_id;
    m_pLapView = m_pRMComm->GetLapView(run->m_id);
    AttachLapView(m_pLapView);
}

void CPassingDialog::ClearRun()
{
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
    m_pLapView = nullptr;
    m_runId = kNoRun;
    Show(nullptr);
    if (isVisible())
        hide();
}

// The key is copied out of the row because OnLapViewLoaded needs it when the row itself can no
// longer be read.
void CPassingDialog::Show(const CRMLapViewRow* row)
{
    m_pRow = row;
    m_rowKey = row != nullptr ? row->m_key : kNoRun;
    if (m_list != nullptr)
        m_list->SetRow(row);
}

void CPassingDialog::ShowPassing(uint32_t rowId)
{
    if (m_pLapView == nullptr)
        return;
    // Create comes before Show, since Show can hand the row to the list only once OnInitDialog has
    // set m_list. An id that is not found empties the lines, and RequestFrames then asks for
    // nothing.
    Create();
    Show(m_pLapView->FindRow(rowId));
    RequestFrames();
}

void CPassingDialog::RequestFrames()
{
    if (m_pRow == nullptr || m_pCMComm == nullptr || !m_pCMComm->IsConnected())
        return;
    GetDlgItem<QPushButton>(kCameraId)->setEnabled(false);
    // m_timeB is preferred and sent with a 1. When it is 0 or kNoTime, m_timeA is sent with a 0
    // instead. The row's key goes along as the request number that OnFrames compares.
    const int64_t utc = m_pRow->m_timeB;
    if (utc != 0 && utc != CRMLapViewRow::kNoTime)
        m_pCMComm->RequestFrames(m_pRow->m_key, CPhotosDialog::kFinishCamera, 1, utc);
    else
        m_pCMComm->RequestFrames(m_pRow->m_key, CPhotosDialog::kFinishCamera, 0, m_pRow->m_timeA);
}

void CPassingDialog::OnConnected()
{
    if (m_list != nullptr)
        GetDlgItem<QPushButton>(kCameraId)->show();
}

void CPassingDialog::OnDisconnected()
{
    if (m_list != nullptr)
        GetDlgItem<QPushButton>(kCameraId)->hide();
}

// Answers for a row shown earlier are ignored: if key 7 is answered while row 9 is shown, the
// button stays as it is. An answer without frames leaves it disabled.
void CPassingDialog::OnFrames(uint64_t request, const CameraFrames& frames)
{
    if (m_list != nullptr && m_pRow != nullptr && request == m_pRow->m_key)
        GetDlgItem<QPushButton>(kCameraId)->setEnabled(!frames.empty());
}

void CPassingDialog::OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    if (m_pRow != nullptr && std::find(rows.begin(), rows.end(), m_pRow) != rows.end())
        Show(m_pRow);
}

// Only the pointer is compared, and the row is let go at once so that no later draw reads it.
void CPassingDialog::OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    if (m_pRow != nullptr && std::find(rows.begin(), rows.end(), m_pRow) != rows.end())
        Show(nullptr);
}

void CPassingDialog::OnLapViewCleared(CRMLapView&) { Show(nullptr); }

// m_pRow is only compared with null here and never read. If the key is missing after the reload,
// the lines become empty.
void CPassingDialog::OnLapViewLoaded(CRMLapView& view)
{
    // The reload freed the rows: the shown one is looked up again by its key.
    if (m_pRow != nullptr)
        Show(view.FindRow(m_rowKey));
}

void CPassingDialog::OnCameraPicture()
{
    if (m_pRow == nullptr || m_pManager == nullptr || m_pLapView == nullptr)
        return;
    // The dialog holds its row as const, so the lookup by key supplies the non-const pointer that
    // is handed to the manager.
    if (CRMLapViewRow* row = m_pLapView->FindRow(m_pRow->m_key))
        m_pManager->ShowPassing(row);
}

}  // namespace ravelo
