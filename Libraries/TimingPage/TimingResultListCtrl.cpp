/*
 * Shows a run's results and lets the user act on the selected competitors; a second list, sorted
 * by transponder, offers only a double click. The result list remembers its run by id and looks up
 * run and competitors again when they are needed. Opening a view stores the column indices that
 * drawing and pictures depend on. Menu choices and keys meet in OnCommand, which leaves editing to
 * the timing manager and writes flags, laps and transponders through ModifyCompetitor, closed by
 * one Commit.
 */
#include "Libraries/TimingPage/TimingResultListCtrl.h"

#include <cstdio>

#include <QKeyEvent>
#include <QPainter>

#include "Libraries/TimingPage/TimingManager.h"
#include "Libraries/TimingPage/TimingMenu.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/CompetitorCommands.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/Run.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr uint32_t kNoRun = 0xFFFFFFFF;

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Ctrl+A, Delete, Insert and Enter, as both lists translate them.
unsigned AcceleratorOf(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl is required only for A; Delete and Insert match with any modifiers, Enter only with
    // none. 0 means no accelerator, and the result list then hands the key to its base.
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    if (key == Qt::Key_A && ctrl)
        return CTimingResultListCtrl::kAccelSelectAll;
    if (key == Qt::Key_Delete)
        return CTimingResultListCtrl::kAccelDelete;
    if (key == Qt::Key_Insert)
        return CTimingResultListCtrl::kAccelInsert;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier)
        return CTimingResultListCtrl::kAccelModify;
    return 0;
}

void InitList(CRMListCtrl& list, CRMComm* comm)
{
    list.SetComm(nullptr, comm);
    list.SetEmptyMarkup(QString::fromStdString(Text("lgLabel_ThereAreNoItemsToView")));
    list.SetDragEnabled(true);
    list.SetDropEnabled(true);
}

}  // namespace

CTimingResultListCtrl::CTimingResultListCtrl(QWidget* parent) : CRMListCtrl(parent)
{
    SetDragEnabled(true);
    SetDropEnabled(true);
}

void CTimingResultListCtrl::Init(CRMComm* comm, CTimingManager* manager)
{
    m_pManager = manager;
    InitList(*this, comm);
    SetThemeBackground(0x101);
}

// Only the id is stored, so no pointer to a run is held that could outlive it; kNoRun stands for
// none.
void CTimingResultListCtrl::SetRun(CRun* run) { m_runId = run != nullptr ? run->m_id : kNoRun; }

// Null without a service, without a run, when the id finds nothing or when the object found is not
// a CRun. Callers have to test it, and a non-null result also proves that GetRMComm is not null.
CRun* CTimingResultListCtrl::GetRun() const
{
    return GetRMComm() != nullptr && m_runId != kNoRun ? dynamic_cast<CRun*>(GetRMComm()->GetRun(m_runId)) : nullptr;
}

unsigned CTimingResultListCtrl::TranslateAccelerator(int key, Qt::KeyboardModifiers modifiers)
{
    return AcceleratorOf(key, modifiers);
}

// The eleven slot commands become statuses by subtraction. BuildContextMenu pairs command
// kFirstProvisional + k with status 8 + k, so the subtracted 34009 has to equal kFirstProvisional
// - 8. Other commands go to the shared function; a negative result means the command sets no
// status.
int CTimingResultListCtrl::StatusOfCommand(unsigned command)
{
    if (command >= kFirstProvisional && command <= kFirstProvisional + 10)
        return static_cast<int>(command) - 34009;
    return ravelo::StatusOfCommand(command, {kDnfKeepsBestLap, kGarage});
}

// Turns a cell's attribute into an offset that OnCustomDrawSubItem adds to two theme colour bases.
// Code 5 gives 0x0F, so the text uses 0x1000010F and the background 0x10F. Unlisted codes share
// offset 1.
uint32_t CTimingResultListCtrl::ColorIndexOfCode(uint8_t code)
{
    switch (code) {
    case 3:
        return 0x03;
    case 4:
        return 0x04;
    case 5:
        return 0x0F;
    case 6:
        return 0x0E;
    case 11:
        return 0x0A;
    case 14:
        return 0x08;
    case 16:
        return 0x09;
    case 18:
        return 0x0B;
    case 20:
        return 0x0C;
    default:
        return 0x01;
    }
}

void CTimingResultListCtrl::OnViewOpened(CTTView& view)
{
    CRMListCtrl::OnViewOpened(view);
    if (&view != GetOpenView())
        return;
    // An index below 0 stands for a column the view does not have. The drawing code compares with
    // these only after ruling out negative columns, so an absent column does not match.
    m_nPos = view.FindColumnIndex("lgHeader_Pos");
    m_nMarker = view.FindColumnIndex("lgHeader_Marker");
    m_nPosInClass = view.FindColumnIndex("lgHeader_PosInClass");
    m_nClass = view.FindColumnIndex("lgHeader_Class");
    m_nLaps = view.FindColumnIndex("lgHeader_Laps");
    m_nTotalTm = view.FindColumnIndex("lgHeader_TotalTm");
    m_nBestTm = view.FindColumnIndex("lgHeader_BestTm");
    m_nPoints = view.FindColumnIndex("lgHeader_Points");
    m_nNo = view.FindColumnIndex("lgHeader_No");
    m_nName = view.FindColumnIndex("lgHeader_Name");
    m_nRegNumber = view.FindColumnIndex("lgHeader_Car_RegNumber");
    SortByViewColumn("lgHeader_Pos");
}

// A row's key is the competitor's id, so the sort order does not matter. The result is null when
// there is no run, no key (-1) or no such competitor.
const CBaseCompetitor* CTimingResultListCtrl::CompetitorOfRow(int item) const
{
    const CRun* run = GetRun();
    const int key = GetRowKey(item);
    const CCompetitorContainer* competitors = run != nullptr ? run->GetCompetitors() : nullptr;
    return competitors != nullptr && key != -1 ? competitors->GetCompetitor(static_cast<uint32_t>(key)) : nullptr;
}

int CTimingResultListCtrl::GetDispInfo(LVITEMW* item) const
{
    CRMListCtrl::GetDispInfo(item);
    // GetColumnParam translates the list's column into the view's column index, the form the
    // stored indices have.
    const int column = static_cast<int>(GetColumnParam(item->iSubItem));
    const CBaseCompetitor* competitor = CompetitorOfRow(item->iItem);
    // The first list column shows the marker cell's number as its picture, but a corrected
    // position wins over it. The function returns here, so the tests for the other columns do not
    // apply to it.
    if (item->iSubItem == 0) {
        if (const CTTViewRow* row = RowAt(item->iItem); row != nullptr && m_nMarker >= 0)
            if (const CTTViewCell* marker = row->GetCell(m_nMarker))
                item->iImage = marker->GetInt();
        if (competitor != nullptr && competitor->m_correctionPosition != 0)
            item->iImage = kCorrectionImage;
        return 1;
    }
    if (competitor == nullptr || column < 0)
        return 1;
    int image = -1;
    // A corrected value takes the correction picture. The class picture is considered only if that
    // did not apply, and only with m_bByClass on; with image still -1 the base's choice stands.
    if ((column == m_nLaps && competitor->m_correctionLaps != 0) ||
        (column == m_nBestTm && competitor->m_correctionBestLapTime != 0) ||
        (column == m_nTotalTm && competitor->m_correctionTotalTime != 0) ||
        (column == m_nPosInClass && competitor->m_correctionPosition != 0) ||
        (column == m_nPoints && competitor->m_correctionPoints != 0.0))
        image = kCorrectionImage;
    else if (column == m_nClass && m_bByClass && GetRMComm() != nullptr)
        image = kFirstClassImage + GetRMComm()->GetClassImage(competitor->m_class);
    if (image >= 0) {
        item->mask |= LVIF_IMAGE;
        item->iImage = image;
    }
    return 1;
}

// The cell's number is cut to a signed 16-bit value: 0xFFFF becomes -1. With no row, column or
// cell the result is 0, which is neither a podium place nor a class leader.
int CTimingResultListCtrl::PositionInClass(const CTTViewRow* row) const
{
    const CTTViewCell* cell = row != nullptr && m_nPosInClass >= 0 ? row->GetCell(m_nPosInClass) : nullptr;
    return cell != nullptr ? static_cast<int16_t>(cell->GetInt()) : 0;
}

// Later steps override earlier ones: first the theme colours for the cell's attribute, then the
// podium text colours, then the colours for an empty registration.
int CTimingResultListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const CTTViewRow* row = RowAt(static_cast<int>(draw->dwItemSpec));
    const int column = static_cast<int>(GetColumnParam(draw->iSubItem));
    const CTTViewCell* cell = row != nullptr && column >= 0 ? row->GetCell(column) : nullptr;
    if (cell == nullptr || g_pUITheme == nullptr || GetOpenView() == nullptr)
        return 1;
    const uint32_t k = ColorIndexOfCode(cell->GetAttribute());
    draw->clrText = g_pUITheme->GetColor(0x10000100 + k);
    draw->clrTextBk = g_pUITheme->GetColor(0x100 + k);
    if (m_nPosInClass >= 0 && (column == m_nPosInClass || column == m_nClass)) {
        static constexpr COLORREF kPodium[] = {RGB(222, 50, 50), RGB(84, 177, 39), RGB(23, 145, 217)};
        // Place 2 takes kPodium[1]; 0 and places from 4 on keep the attribute's colour.
        const int position = PositionInClass(row);
        if (position >= 1 && position <= 3)
            draw->clrText = kPodium[position - 1];
    }
    if (column == m_nNo || column == m_nName) {
        const CTTViewCell* registration = m_nRegNumber >= 0 ? row->GetCell(m_nRegNumber) : nullptr;
        if (registration != nullptr && registration->GetText()[0] == '\0') {
            draw->clrText = g_pUITheme->GetColor(0x10000302);
            draw->clrTextBk = g_pUITheme->GetColor(0x302);
        }
    }
    return 1;
}

void CTimingResultListCtrl::OnViewUpdate(int code, CTTView& view)
{
    // The hook runs after the base has handled the update, and it stays silent for views other
    // than the open one.
    CRMListCtrl::OnViewUpdate(code, view);
    if (m_hook.updated && &view == GetOpenView())
        m_hook.updated();
}

void CTimingResultListCtrl::paintEvent(QPaintEvent* event)
{
    CRMListCtrl::paintEvent(event);
    if (m_hook.painted)
        m_hook.painted();
    const CRun* run = GetRun();
    // A missing run does not stop the lines, only a run that is no race does. The item count test
    // also keeps GetItemRect(0) below from asking for a row that does not exist.
    if (!m_bByClass || (run != nullptr && run->GetType() != CBaseRun::kTypeRace) || GetItemCount() == 0)
        return;
    // Above every class leader but the top row, across from x = 20.
    QPainter painter(viewport());
    // Index of the first row in sight. Scrolled by 120 pixels with rows 24 high, row 0 starts at
    // -120 and top is 5; a viewport 240 high then checks rows 6 to 15.
    const int top = GetItemRect(0).top() < 0 ? -GetItemRect(0).top() / GetRowHeight() : 0;
    const int perPage = viewport()->height() / GetRowHeight();
    for (int i = 1; i <= perPage && top + i < GetItemCount(); ++i)
        if (PositionInClass(RowAt(top + i)) == 1)
            painter.fillRect(QRect(20, GetItemRect(top + i).top(), viewport()->width(), 1), ToQColor(kSeparator));
}

std::vector<uint32_t> CTimingResultListCtrl::SelectedKeys() const
{
    std::vector<uint32_t> keys;
    for (int item = GetNextSelectedItem(-1); item >= 0; item = GetNextSelectedItem(item))
        if (const int key = GetRowKey(item); key != -1)
            keys.push_back(static_cast<uint32_t>(key));
    return keys;
}

const CBaseCompetitor* CTimingResultListCtrl::HolderOf(uint8_t status) const
{
    const CRun* run = GetRun();
    CCompetitorContainer* competitors = run != nullptr ? run->GetCompetitors() : nullptr;
    // If several competitors have the status, the lowest id wins, so the answer does not depend on
    // the container's order.
    const CBaseCompetitor* holder = nullptr;
    if (competitors != nullptr)
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
            if (c->m_status == status && (holder == nullptr || c->m_id < holder->m_id))
                holder = c;
    return holder;
}

// False means no menu at all. The entries carry the command numbers that OnCommand takes, so a new
// entry needs handling there. With nothing selected only adding and the column settings remain,
// both of which OnCommand lets through without a selection.
bool CTimingResultListCtrl::BuildContextMenu(CZTLMenu& menu) const
{
    const CRun* run = GetRun();
    if (run == nullptr)
        return false;
    const int selected = GetSelectedCount();
    if (selected == 0) {
        AppendTimingMenuItem(menu, MF_STRING, kAdd, Text("lgMenu_Add_Competitor"), 0);
        AppendTimingMenuSeparator(menu);
        AppendTimingMenuItem(menu, MF_STRING, kChooseColumns, Text("lgMenu_Change_Column_Settings"), 10);
        return true;
    }
    const CBaseCompetitor* first = CompetitorOfRow(GetNextSelectedItem(-1));
    if (first == nullptr)
        return false;
    // Null with several rows selected: status is then -1 and the slots further down are all
    // greyed.
    const CBaseCompetitor* single = selected == 1 ? first : nullptr;
    const int status = single != nullptr ? single->m_status : -1;
    // The first selected row decides for all: if it is hidden, Show is offered and applies to the
    // whole selection.
    if (first->IsHidden())
        AppendTimingMenuItem(menu, MF_STRING, kShowResult, Text("lgMenu_Show_Result"), 19);
    else
        AppendTimingMenuItem(menu, MF_STRING, kHideResult, Text("lgMenu_Hide_Result"), 5);
    AppendTimingMenuSeparator(menu);
    AppendTimingMenuItem(menu, MF_STRING, kAdd, Text("lgMenu_Add_Competitor"), 0);
    AppendCompetitorEntries(menu, *this, single);
    AppendTimingMenuSeparator(menu);
    AppendTimingMenuItem(menu, MF_STRING, kMakeUnrelated, Text("lgMenu_Make_Unrelated"), 6);
    AppendTimingMenuSeparator(menu);
    AppendStatusEntries(menu, status, {kDnfKeepsBestLap, kGarage});
    if ((run->m_flags & 0x80) != 0) {
        CZTLMenu* slots = menu.AppendPopup(Text("lgMenu_Provisional_PastChampion").c_str());
        // The loop covers statuses 8 to 18. With k = 2 it looks for the holder of status 10 and
        // numbers the entry 3; k = 10 stands apart under its own label as 11.
        for (int k = 0; k <= 10; ++k) {
            if (k == 10)
                AppendTimingMenuSeparator(*slots);
            const std::string label = Text(k < 10 ? "lgMenu_Provisional" : "lgMenu_Past_Champion");
            const CBaseCompetitor* holder = HolderOf(static_cast<uint8_t>(8 + k));
            char text[512];
            if (holder != nullptr)
                std::snprintf(text, sizeof text, "%s %d: %s %s", label.c_str(), k + 1, holder->m_number.c_str(),
                              holder->GetDriverDisplayName(255).c_str());
            else
                std::snprintf(text, sizeof text, "%s %d", label.c_str(), k + 1);
            // MF_STRING is 0, so replacing the flags still leaves a text entry. A slot held by
            // another competitor is greyed, one held by the selected competitor is ticked, and a
            // free one can be chosen.
            unsigned flags = MF_STRING;
            if (single == nullptr || (holder != nullptr && holder != single))
                flags = MF_GRAYED;
            else if (holder == single)
                flags = MF_CHECKED;
            slots->AppendItem(flags, kFirstProvisional + static_cast<unsigned>(k), text);
        }
    }
    AppendTimingMenuSeparator(menu);
    AppendTimingMenuItem(menu, MF_STRING, kShowPassings, Text("lgMenu_Show_All_Passings"), 13);
    AppendTimingMenuSeparator(menu);
    CZTLMenu* penalties = menu.AppendPopup(Text("lgMenu_Penalties_Corrections").c_str());
    // Taken from the first selected row; if that competitor is hidden, the penalty entries are
    // greyed for the whole selection.
    const unsigned greyed = first->IsHidden() ? MF_GRAYED : MF_STRING;
    penalties->AppendItem(greyed, kEditPenalties, Text("lgMenu_Edit_Penalties").c_str());
    AppendTimingMenuSeparator(*penalties);
    penalties->AppendItem(greyed, kPenaltyTotalTime, Text("lgMenu_Penalty_Total_Time").c_str());
    if (run->GetType() == CBaseRun::kTypeRace) {
        AppendTimingMenuSeparator(*penalties);
        penalties->AppendItem(greyed, kAddLap, Text("lgMenu_Add_Lap").c_str());
        penalties->AppendItem(greyed, kDeleteLap, Text("lgMenu_Delete_Lap").c_str());
    }
    AppendTimingMenuSeparator(menu);
    AppendTimingMenuItem(menu, MF_STRING, kChooseColumns, Text("lgMenu_Change_Column_Settings"), 10);
    return true;
}

void CTimingResultListCtrl::ShowContextMenu(QPoint point)
{
    CZTLMenu menu;
    if (!BuildContextMenu(menu))
        return;
    GetContextMenuPoint(point);
    if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
        OnCommand(command);
}

void CTimingResultListCtrl::NotifyRClick() { ShowContextMenu(QCursor::pos()); }

void CTimingResultListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Accelerators are consumed here and do not reach the base; they pass the same checks in
    // OnCommand as the menu's commands.
    if (const unsigned command = TranslateAccelerator(event->key(), event->modifiers()); command != 0) {
        OnCommand(command);
        return;
    }
    CRMListCtrl::keyPressEvent(event);
}

void CTimingResultListCtrl::mouseDoubleClickEvent(QMouseEvent*)
{
    const int item = GetNextSelectedItem(-1);
    if (const CBaseCompetitor* competitor = item >= 0 ? CompetitorOfRow(item) : nullptr;
        competitor != nullptr && m_pManager != nullptr)
        m_pManager->EditCompetitor(competitor, true);
}

void CTimingResultListCtrl::OnCommand(unsigned command)
{
    // These four work without a selection; the others need at least one row.
    if (GetSelectedCount() == 0 && command != kAdd && command != kAccelInsert && command != kChooseColumns &&
        command != kAccelSelectAll)
        return;
    // Handled ahead of the run test, since it needs only the selected keys and the manager.
    if (command == kShowPassings) {
        if (m_pManager != nullptr)
            m_pManager->ShowPassingsOf(SelectedKeys());
        return;
    }
    // GetRun is also null without a service, so the functions called below may use GetRMComm
    // untested.
    if (GetRun() == nullptr)
        return;
    if (const int status = StatusOfCommand(command); status >= 0)
        return SetStatusOfSelection(static_cast<uint8_t>(status));
    switch (command) {
    case kShowResult:
    case kHideResult:
        SetHiddenOfSelection(command == kHideResult);
        break;
    case kAdd:
    case kAccelInsert:
        if (m_pManager != nullptr)
            m_pManager->AddCompetitor();
        break;
    case kModify:
    case kAccelModify:
        if (m_pManager != nullptr) {
            // The selected competitors are handed over one by one, and the dialog is called for
            // once after the last of them.
            for (int item = GetNextSelectedItem(-1); item >= 0; item = GetNextSelectedItem(item))
                if (const CBaseCompetitor* competitor = CompetitorOfRow(item))
                    m_pManager->EditCompetitor(competitor, false);
            m_pManager->ShowCompetitorDialog();
        }
        setFocus();
        break;
    case kDelete:
    case kAccelDelete:
        DeleteSelectedCompetitors(*this, m_runId);
        break;
    case kMakeUnrelated:
        MakeUnrelated();
        break;
    case kEditPenalties:
        if (m_pManager != nullptr)
            for (int item = GetNextSelectedItem(-1); item >= 0; item = GetNextSelectedItem(item))
                if (const CBaseCompetitor* competitor = CompetitorOfRow(item))
                    m_pManager->EditPenalties(competitor);
        break;
    case kPenaltyTotalTime:
        if (m_pManager != nullptr)
            m_pManager->EditPenaltyTotalTime(m_runId, SelectedKeys());
        break;
    case kAddLap:
    case kDeleteLap:
        AddLapsToSelection(command == kAddLap ? 1 : -1);
        break;
    case kChooseColumns:
        if (GetOpenView() != nullptr)
            ShowColumnDialog();
        break;
    case kAccelSelectAll:
        SelectAll(true);
        break;
    default:
        break;
    }
}

void CTimingResultListCtrl::SetStatusOfSelection(uint8_t status)
{
    SetStatusOfSelectedCompetitors(*this, m_runId, status);
}

void CTimingResultListCtrl::SetHiddenOfSelection(bool hidden)
{
    bool changed = false;
    // Only the hidden bit changes; the other flags are kept. Competitors that cannot be modified
    // are skipped, and nothing is committed if none was changed.
    for (const uint32_t key : SelectedKeys())
        if (CModifyCompetitor* competitor = GetRMComm()->ModifyCompetitor(m_runId, key)) {
            competitor->m_flags = hidden ? (competitor->m_flags | CBaseCompetitor::kFlagHidden)
                                         : (competitor->m_flags & ~CBaseCompetitor::kFlagHidden);
            changed = true;
        }
    if (changed)
        GetRMComm()->Commit(0, 0);
}

void CTimingResultListCtrl::AddLapsToSelection(int laps)
{
    bool changed = false;
    for (int item = GetNextSelectedItem(-1); item >= 0; item = GetNextSelectedItem(item)) {
        const CBaseCompetitor* found = CompetitorOfRow(item);
        if (found == nullptr)
            continue;
        if (CModifyCompetitor* competitor = GetRMComm()->ModifyCompetitor(m_runId, found->m_id)) {
            // The sum is an int and is cast back to 16 bits. A correction of -1 with one lap added
            // becomes 0, and GetDispInfo then stops marking the laps.
            competitor->m_correctionLaps = static_cast<int16_t>(competitor->m_correctionLaps + laps);
            changed = true;
        }
    }
    if (changed)
        GetRMComm()->Commit(0, 0);
}

void CTimingResultListCtrl::MakeUnrelated()
{
    const int answer = platform::ShowMessageBox(this, Text("lgMsgGeneral_Make_Unrelated"),
                                                Text("lgTitle_Confirm_Make_Unrelated"), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES)
        return;
    bool changed = false;
    // The selection is read only after the answer, so the change applies to the rows selected at
    // that moment.
    for (int item = GetNextSelectedItem(-1); item >= 0; item = GetNextSelectedItem(item)) {
        const CBaseCompetitor* found = CompetitorOfRow(item);
        // A competitor without transponders has nothing to give up and would only add an empty
        // change to the commit.
        if (found == nullptr || found->GetTransponderCount() == 0)
            continue;
        if (CModifyCompetitor* competitor = GetRMComm()->ModifyCompetitor(m_runId, found->m_id)) {
            competitor->ClearTransponders();
            changed = true;
        }
    }
    if (changed)
        GetRMComm()->Commit(0, 0);
}

CUnrelatedListCtrl::CUnrelatedListCtrl(QWidget* parent) : CRMListCtrl(parent)
{
    SetDragEnabled(true);
    SetDropEnabled(true);
}

void CUnrelatedListCtrl::Init(CRMComm* comm, CTimingManager* manager)
{
    m_pManager = manager;
    InitList(*this, comm);
    SetThemeBackground(0x101);
}

void CUnrelatedListCtrl::OnViewOpened(CTTView& view)
{
    CRMListCtrl::OnViewOpened(view);
    // Sorting applies only to the view this list has open, as in the result list.
    if (&view == GetOpenView())
        SortByViewColumn("lgHeader_Car_Transponders");
}

void CUnrelatedListCtrl::keyPressEvent(QKeyEvent* event)
{
    // The table is translated, and its keys consumed, but none of its commands acts here.
    if (AcceleratorOf(event->key(), event->modifiers()) != 0)
        return;
    CRMListCtrl::keyPressEvent(event);
}

void CUnrelatedListCtrl::mouseDoubleClickEvent(QMouseEvent*)
{
    const CTTViewRow* row = RowAt(GetNextSelectedItem(-1));
    // Looked up by name at the double click, since this list stores no column indices; a view
    // without the column does nothing.
    const int column = ViewColumnIndex("lgHeader_Car_Transponders");
    const CTTViewCell* cell = row != nullptr && column >= 0 ? row->GetCell(column) : nullptr;
    if (cell != nullptr && m_pManager != nullptr)
        m_pManager->ShowUnrelatedTransponder(static_cast<uint32_t>(cell->GetInt()));
}

}  // namespace ravelo
