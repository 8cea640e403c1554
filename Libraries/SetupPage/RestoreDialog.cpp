/*
 * Offers passings that the decoder-manager client holds but the stored data lacks, and queues the
 * selected ones for restoring. Refresh does the comparison for the chosen period and hands the
 * rows to an owner-data list, which makes texts, images and colors per cell on request. The rows
 * are borrowed pointers into the client's candidates, so they must be rebuilt or dropped whenever
 * those change. A notification from the client starts a delayed pop-up, showing the dialog
 * refreshes and selects the rows, and OnOK queues, logs and commits them.
 */
#include "Libraries/SetupPage/RestoreDialog.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/ColumnWidth.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLStatic.h"
#include "console/resources/Resources.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Package.h"
#include "framework/views/DMComm.h"

namespace ravelo {

namespace {

using D = CRestoreDialog;

struct SColumn {
    const char* caption;
    int format;
    int width;
};
// The date and flag-name columns are wider than the template's 70 and 79 pixels, which cut a
// four-digit year and the longer flag names.
constexpr SColumn kColumns[] = {
    {"lgHeader_Passing_Time", LVCFMT_RIGHT, 95},
    {"lgHeader_Date", LVCFMT_LEFT, 95},
    {"lgHeader_Car_Transponders", LVCFMT_RIGHT, 190},
    {"lgHeader_ID", LVCFMT_RIGHT, 60},
    {"lgHeader_Hits", LVCFMT_RIGHT, 35},
    {"lgHeader_Strength", LVCFMT_RIGHT, 60},
    {"lgHeader_Noise", LVCFMT_RIGHT, 40},
    {"lgLabel_Timeline", LVCFMT_RIGHT, 110},
};

// The minutes are kept as item data of the combo box, and Refresh turns them into the cutoff time.
constexpr struct {
    const char* key;
    int minutes;
} kPeriods[] = {
    {"lgLabel_Last_Hour", 60},
    {"lgLabel_Last_2_Hour", 120},
    {"lgLabel_Last_Day", 1440},
    {"lgLabel_Last_Week", 10080},
};

bool IsFlagPassing(const CBasePassing& p) { return p.GetKind() == CBasePassing::kKindFlag; }

// The diagnostics list's cell of the same content: time of day, date, transponder, hits, strength,
// noise; -1 for the columns this list fills itself.
int DiagnosticKey(int column)
{
    // Indexed by this list's column: column 1 (date) maps to key 11, while columns 3 and 7 give -1
    // because GetRestoreCellText fills them itself. A column outside the table gives -1 too.
    constexpr int kKeys[] = {3, 11, 2, -1, 4, 5, 6, -1};
    return column >= 0 && column < static_cast<int>(std::size(kKeys)) ? kKeys[column] : -1;
}

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_Restore_Passings");
    auto* column = new QVBoxLayout(&d);
    auto* header = new QHBoxLayout();
    auto* texts = new QVBoxLayout();
    texts->addWidget(DialogControl<CZTLStatic>(d, D::kTitle, "lgTitle_Restore_Passings"));
    auto* info = DialogControl<CZTLStatic>(d, D::kInfo, "lglabel_Restore_Passings_Info_N6");
    info->setWordWrap(true);
    texts->addWidget(info);
    header->addLayout(texts, 1);
    auto* picture = DialogControl<CZTLStatic>(d, D::kPicture);
    picture->setFixedSize(48, 48);
    header->addWidget(picture, 0, Qt::AlignTop);
    column->addLayout(header);
    auto* period = new QHBoxLayout();
    period->addWidget(DialogControl<CUTF8Static>(d, D::kPeriodLabel, "lgLabel_Select_Passings_to_Restore:"));
    period->addWidget(DialogControl<CUTF8ComboBox>(d, D::kPeriod), 1);
    column->addLayout(period);
    column->addWidget(DialogControl<CRestoreListCtrl>(d, D::kList), 1);
    auto* buttons = new QHBoxLayout();
    // These four get their click handlers by id in OnInitDialog; OK and Cancel are connected right
    // here.
    for (const auto& [id, key] :
         {std::pair{D::kSelectAll, "lgButton_Select_All"}, std::pair{D::kDeselectAll, "lgButton_Deselect_All"},
          std::pair{D::kRemoveAll, "lgobsButton_Remove_All"}, std::pair{D::kHelp, "lgMenu_Help"}})
        buttons->addWidget(DialogControl<QPushButton>(d, id, key));
    buttons->addStretch(1);
    auto* ok = DialogControl<QPushButton>(d, IDOK, "lgTitle_Restore_Passings");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    auto* cancel = DialogControl<QPushButton>(d, IDCANCEL, "lgButton_Cancel");
    QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    d.resize(DialogUnits(d, 0, 0, 400, 329).size());
}

const bool kRegistered = (RegisterDialogTemplate(CRestoreDialog::kTemplateId, BuildTemplate), true);

}  // namespace

// Wraps the store's first/next walk as a function that yields one passing per call and null at the
// end. The position of the walk is kept by the store, so nothing else may restart it before the
// comparison has finished. Capturing the local flag by reference works because the other overload
// is done with the function when it returns.
std::vector<CBasePassing*> RestorableRows(CObjectVector<CBasePassing>& candidates, CData& stored, int64_t cutoff)
{
    bool first = true;
    return RestorableRows(
        candidates,
        [&]() -> const CBasePassing* {
            const CBasePassing* p = first ? stored.GetFirstPassing() : stored.GetNextPassing();
            first = false;
            return p;
        },
        cutoff);
}

// Returns the candidates later than the cutoff that have no stored passing with the same
// transponder and the same time, in candidate order. The pointers still belong to the candidates.
// Sorting the stored pairs once lets each candidate be checked by binary search instead of a walk
// through the store.
std::vector<CBasePassing*> RestorableRows(CObjectVector<CBasePassing>& candidates,
                                          const std::function<const CBasePassing*()>& next, int64_t cutoff)
{
    // (transponder, time of day) of the stored passings of the period, sorted for the probes.
    std::vector<std::pair<uint32_t, int64_t>> held;
    // The walk ends at the first null. Stored passings at or before the cutoff can be left out
    // because candidates that old are skipped below by the same test.
    for (const CBasePassing* p = next(); p != nullptr; p = next())
        if (p->m_timeOfDay > cutoff)
            held.emplace_back(p->GetTransponder(), p->m_timeOfDay);
    // binary_search needs this order; without it, passings already stored could be offered again.
    std::sort(held.begin(), held.end());
    std::vector<CBasePassing*> rows;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        CBasePassing* p = candidates.GetAt(static_cast<unsigned>(i));
        if (p->m_timeOfDay <= cutoff)
            continue;
        // Both parts must match exactly: with (1234, 500) stored, a candidate (1234, 500) is left
        // out, while (1234, 501) and (1235, 500) are offered.
        if (!std::binary_search(held.begin(), held.end(), std::pair{p->GetTransponder(), p->m_timeOfDay}))
            rows.push_back(p);
    }
    return rows;
}

std::string GetRestoreCellText(const CBasePassing& p, const CBaseTrack* track, int column)
{
    const bool flag = IsFlagPassing(p);
    if (column == 3)
        return std::to_string(p.m_decoderPassingId);
    if (column == 7) {
        // A flag has no timeline to name here, and without an active run there is no track to look
        // one up in; both leave the cell empty.
        if (flag || track == nullptr)
            return {};
        const CBaseTimeline* timeline = track->GetTimeline(p.m_timelineId);
        return timeline != nullptr ? timeline->GetName() : std::string();
    }
    const int key = DiagnosticKey(column);
    return key < 0 ? std::string() : GetPassingCellText(p, nullptr, key);
}

int GetRestoreCellImage(const CBasePassing& p, int column)
{
    if (IsFlagPassing(p))
        return column == 3 && p.IsDeleted() ? 4 : -1;
    if (column == 2)
        return p.GetKind() == CBasePassing::kKindManual ? 1 : -1;
    if (column != 3)
        return -1;
    // The later tests overwrite the earlier ones, so deleted wins over invalid and invalid over
    // photocell: a deleted photocell passing gets 4, an invalid one 5.
    int image = -1;
    if (p.IsPhotocell())
        image = 2;
    if ((p.m_bits & CBasePassing::kBitInvalid) != 0)
        image = 5;
    if (p.IsDeleted())
        image = 4;
    return image;
}

SCellColors GetRestoreCellColors(const CBasePassing& p, int column)
{
    // The diagnostics rules without a track: its key 0 is the grey first column, key 2 the
    // marked/unregistered transponder cell (this list's hits column), key 4 a plain cell.
    const int key = column == 0 ? 0 : column == 4 ? 2 : 4;
    return GetPassingCellColors(p, nullptr, key);
}

// --- The list ------------------------------------------------------------------------------------

CRestoreListCtrl::CRestoreListCtrl(QWidget* parent) : CZTLListCtrl(parent) { SetOwnerData(true); }

// Keeps the address of the caller's vector, not a copy. The vector must outlive its use here or be
// detached with null, and after any change to its content this must be called again so that the
// row count fits.
void CRestoreListCtrl::SetRows(const std::vector<CBasePassing*>* rows, const CBaseTrack* track)
{
    m_rows = rows;
    m_track = track;
    SetItemCount(rows != nullptr ? static_cast<int>(rows->size()) : 0);
    // New rows of the same number leave the count unchanged, so the repaint is asked for
    // explicitly.
    viewport()->update();
}

// Gives null for a row outside the vector, which covers a draw request that comes after the vector
// shrank but before the count was set again.
const CBasePassing* CRestoreListCtrl::Row(int row) const
{
    return m_rows != nullptr && row >= 0 && row < static_cast<int>(m_rows->size()) ? (*m_rows)[static_cast<size_t>(row)]
                                                                                   : nullptr;
}

int CRestoreListCtrl::GetDispInfo(LVITEMW* item) const
{
    const CBasePassing* p = Row(item->iItem);
    if (p == nullptr)
        return 0;
    const int column = static_cast<int>(GetColumnParam(item->iSubItem));
    item->pszText = QString::fromStdString(GetRestoreCellText(*p, m_track, column));
    item->iImage = GetRestoreCellImage(*p, column);
    // Without an image the mask bit is left as it was, so -1 is not announced as an image to draw.
    if (item->iImage >= 0)
        item->mask |= LVIF_IMAGE;
    return 1;
}

int CRestoreListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const CBasePassing* p = Row(static_cast<int>(draw->dwItemSpec));
    // 0 leaves the colors untouched for a row that no longer exists; 1 reports that both were set.
    if (p == nullptr)
        return 0;
    const SCellColors c = GetRestoreCellColors(*p, static_cast<int>(GetColumnParam(draw->iSubItem)));
    draw->clrTextBk = c.background;
    draw->clrText = c.text;
    return 1;
}

// --- The dialog ----------------------------------------------------------------------------------

CRestoreDialog::CRestoreDialog(CBaseModule* module, CDMComm* comm, CData* rmData, CData* dmData, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_module(module), m_comm(comm), m_rmData(rmData), m_dmData(dmData)
{
    // Starting a running timer begins its delay anew, so several notifications in quick succession
    // lead to one pop-up after the last of them.
    m_popup.setSingleShot(true);
    m_popup.setInterval(kPopupDelayMs);
    connect(&m_popup, &QTimer::timeout, this, [this] { PopUp(); });
}

CRestoreDialog::~CRestoreDialog()
{
    // m_rows is destroyed before the base class part of the dialog, so the list must let go of it
    // while both still exist.
    if (auto* list = GetDlgItem<CRestoreListCtrl>(kList))
        list->SetRows(nullptr, nullptr);
    m_comm->RemoveObserver(this);
}

bool CRestoreDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* list = GetDlgItem<CRestoreListCtrl>(kList);
    m_images.Create(LoadResourceImage(EResourceKind::kBitmap, 14527), 16, RGB(255, 0, 255));
    list->SetImageList(&m_images, LVSIL_SMALL);
    const QFontMetrics metrics(list->font());
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        const std::string caption = SetupPageText(kColumns[i].caption);
        list->DefineColumn(static_cast<unsigned long>(i), caption, kColumns[i].caption, "", kColumns[i].format,
                           CaptionFittingWidth(metrics, caption, kColumns[i].width), true);
    }
    list->LoadColumnSettings("restore_passings");
    list->SetExtendedStyle(CZTLListCtrl::kExtendedStyles);
    list->SetRows(&m_rows, nullptr);
    list->viewport()->installEventFilter(this);
    auto* period = GetDlgItem<CUTF8ComboBox>(kPeriod);
    for (const auto& entry : kPeriods)
        period->SetItemData(period->AddStringUTF8(SetupPageText(entry.key).c_str()), entry.minutes);
    period->SetCurSel(0);
    // Connected after the periods are added and the first is selected, so filling the box does not
    // trigger refreshes. The first one comes with showEvent.
    connect(period, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    if (g_pUITheme != nullptr)
        GetDlgItem<CZTLStatic>(kTitle)->setFont(g_pUITheme->m_pFontBold);
    GetDlgItem<CZTLStatic>(kPicture)->SetPng(13653);
    const std::pair<int, std::function<void()>> actions[] = {
        {kSelectAll, [this] { SelectAllRows(true); }},
        {kDeselectAll, [this] { SelectAllRows(false); }},
        {kRemoveAll, [this] { RemoveAll(); }},
        {kHelp,
         [this] {
             platform::ShowMessageBox(this, SetupPageText("lgLabel_Restore_Passings_Instructions"),
                                      SetupPageText("lgTitle_Restore_Passings"), MB_OK | MB_ICONINFORMATION);
         }},
    };
    // connect stores its own copy of each function, and the lambdas capture only the dialog, so
    // the local array may go out of scope.
    for (const auto& [id, action] : actions)
        connect(GetDlgItem<QPushButton>(id), &QPushButton::clicked, this, action);
    m_comm->AddObserver(this);
    GetDlgItem<QWidget>(IDOK)->setEnabled(false);
    return true;
}

// The filter sees the event before the list does, when the selection is still the old one. The
// zero timer puts the check behind the handling of this event, and the event itself is passed on.
bool CRestoreDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A click in the list changes the selection: OK follows it.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease)
        QTimer::singleShot(0, this, [this] { UpdateOk(); });
    return CZTLDialog::eventFilter(watched, event);
}

void CRestoreDialog::Refresh() { Refresh(g_pPackage->GetCurrentTime()); }

void CRestoreDialog::Refresh(int64_t now)
{
    auto* period = GetDlgItem<CUTF8ComboBox>(kPeriod);
    auto* list = GetDlgItem<CRestoreListCtrl>(kList);
    // Without a chosen period there is no cutoff; the rows stay as they are.
    if (period == nullptr || period->GetCurSel() < 0)
        return;
    // Times are in microseconds: the last hour is 60 * 60,000,000 = 3,600,000,000 before now. The
    // LL suffix keeps the product in 64 bits, which even that shortest period needs.
    const int64_t cutoff = now - period->GetItemData(period->GetCurSel()) * 60'000'000LL;
    // Assigning replaces the content of the vector the list already points to, so SetRows has to
    // follow before the list draws again. The stored side comes from m_dmData, while the track for
    // the timeline names comes from the active run in m_rmData.
    m_rows = RestorableRows(m_comm->GetRestoreCandidates(), *m_dmData, cutoff);
    const CBaseRun* run = m_rmData->GetActiveRun();
    list->SetRows(&m_rows, run != nullptr ? run->GetTrack() : nullptr);
    UpdateOk();
}

void CRestoreDialog::SelectAllRows(bool select)
{
    auto* list = GetDlgItem<CRestoreListCtrl>(kList);
    list->SelectAll(select);
    UpdateOk();
}

void CRestoreDialog::RemoveAll()
{
    // The rows are dropped before the client is called, so the list holds no pointer to a
    // candidate that the request may replace.
    m_rows.clear();
    GetDlgItem<CRestoreListCtrl>(kList)->SetRows(&m_rows, nullptr);
    m_comm->RequestRestorePassings();
    UpdateOk();
}

void CRestoreDialog::UpdateOk()
{
    auto* ok = GetDlgItem<QWidget>(IDOK);
    auto* list = GetDlgItem<CRestoreListCtrl>(kList);
    // Tied to the selection, so OnOK is not offered with nothing chosen. Code that changes the
    // rows or the selection has to call this.
    if (ok != nullptr && list != nullptr)
        ok->setEnabled(list->GetSelectedCount() > 0);
}

void CRestoreDialog::OnRestorePassings()
{
    auto* list = GetDlgItem<CRestoreListCtrl>(kList);
    if (list == nullptr)
        return;
    // Taken before Refresh replaces the rows. Going from 0 to 3 or staying at 3 starts the pop-up;
    // going from 3 to 2, or ending at 0, does not, so a shrinking list does not bring the dialog
    // up.
    const int before = list->GetItemCount();
    Refresh();
    const int after = list->GetItemCount();
    if (after >= before && after != 0)
        m_popup.start();
}

void CRestoreDialog::OnReset()
{
    // Drops the borrowed pointers without touching the candidates; the list keeps pointing at the
    // same, now empty, vector.
    m_rows.clear();
    if (auto* list = GetDlgItem<CRestoreListCtrl>(kList))
        list->SetRows(&m_rows, nullptr);
    UpdateOk();
}

void CRestoreDialog::PopUp()
{
    m_popup.stop();
    // A visible dialog gets no new showEvent, so the refresh and selection are done here; a hidden
    // one gets them through showEvent.
    if (isVisible()) {
        Refresh();
        SelectAllRows(true);
        return;
    }
    ShowBesideModal();
}

void CRestoreDialog::showEvent(QShowEvent* event)
{
    CZTLDialog::showEvent(event);
    Refresh();
    // Selecting has to follow the refresh, which decides what rows there are. It also enables OK
    // through UpdateOk.
    SelectAllRows(true);
}

void CRestoreDialog::OnOK()
{
    // Without an active run nothing is queued, and the dialog stays open with its selection.
    if (m_rmData->GetActiveRun() == nullptr) {
        platform::ShowMessageBox(this, SetupPageText("lgLabel_No_Run_to_Restore"),
                                 SetupPageText("lgTitle_Restore_Passings"), MB_OK | MB_ICONWARNING);
        return;
    }
    auto* list = GetDlgItem<CRestoreListCtrl>(kList);
    // The rows point into the candidates that queuing takes from: collect the choice first.
    std::vector<CBasePassing*> chosen;
    // -1 asks for the first selected row, and a negative result ends the walk. The bounds check
    // guards the access should the list and the vector differ in length.
    for (int row = list->GetNextSelectedItem(-1); row >= 0; row = list->GetNextSelectedItem(row))
        if (row < static_cast<int>(m_rows.size()))
            chosen.push_back(m_rows[static_cast<size_t>(row)]);
    long long first = -1;
    long long last = -1;
    // The ids are taken in list order, not by size: chosen rows with ids 17, 20 and 18 are logged
    // as first 17 and last 18. Each id is read before the passing is queued, since queuing takes
    // it out of the candidates.
    for (CBasePassing* p : chosen) {
        if (first < 0)
            first = p->m_decoderPassingId;
        last = p->m_decoderPassingId;
        m_comm->QueueRestorePassing(p);
    }
    char text[512];
    std::snprintf(text, sizeof text, "Operator restored %d passings. (First id %lld, Last id %lld)",
                  static_cast<int>(chosen.size()), first, last);
    m_module->WriteLog("restoregui", text, 100, 0);
    // Called once after the loop, so the chosen passings are committed together.
    m_comm->Commit();
    // The restored passings left the client's list: the rows no longer point at them.
    Refresh();
    EndDialog(IDOK);
}

void CRestoreDialog::OnCancel()
{
    // Canceling queues nothing; the candidates stay with the client and can be offered again.
    m_module->WriteLog("restoregui", "Operator canceled restore passings.", 100, 0);
    EndDialog(IDCANCEL);
}

}  // namespace ravelo
