/*
 * Shows one run's results in a list and turns menu picks, key presses and double clicks into
 * actions on the selected rows. The run is held as an id and resolved through the comm at each
 * use, so commands and the menu do nothing once it can no longer be found. Opening derives the
 * sort type, the default columns and the settings name from the run's kind. OnViewOpened then
 * finds the column indexes that GetDispInfo compares to mark corrected cells. Menu, keyboard and
 * mouse all meet in OnCommand, which tries the status commands before its own.
 */
#include "console/widgets/RMRunResultListCtrl.h"

#include <algorithm>
#include <initializer_list>

#include <QKeyEvent>

#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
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

namespace ravelo {

namespace {

// The two kinds of run have different default columns, so their layouts are kept under separate
// names.
constexpr const char* kRaceSettings = "RaceSetup";
constexpr const char* kOtherSettings = "QualifySetup";

// Falls back to the key itself while there is no language object, so a menu entry still has some
// text.
std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

}  // namespace

CRMRunResultListCtrl::CRMRunResultListCtrl(QWidget* parent) : CRMListCtrl(parent) { SetDragEnabled(true); }

void CRMRunResultListCtrl::SetComm(CDMComm* dmComm, CRMComm* rmComm)
{
    CRMListCtrl::SetComm(dmComm, rmComm);
    SetThemeBackground(0x101);
}

// Callers need only one null test: it covers no comm, no run opened, an unknown id and, through
// the dynamic_cast, a run that is not a CRun.
CRun* CRMRunResultListCtrl::GetRun() const
{
    return GetRMComm() != nullptr && m_runId != 0xFFFFFFFF ? dynamic_cast<CRun*>(GetRMComm()->GetRun(m_runId))
                                                           : nullptr;
}

// Answers from the kind stored at opening, so closing saves the columns under the same name they
// were loaded from, even if the run has gone since.
bool CRMRunResultListCtrl::IsRace() const { return m_bRace; }

std::string CRMRunResultListCtrl::SettingsName() const { return IsRace() ? kRaceSettings : kOtherSettings; }

void CRMRunResultListCtrl::OpenRunResults(uint32_t runId, bool byClass, const std::string& classFilter)
{
    const CBaseRun* run = GetRMComm() != nullptr ? GetRMComm()->GetRun(runId) : nullptr;
    if (run == nullptr)
        return;
    m_runId = runId;
    m_bRace = run->GetType() == CBaseRun::kTypeRace;
    m_strClassFilter = classFilter;
    CParameters parameters;
    parameters.SetString("UniqueID", std::to_string(runId));
    parameters.SetString("ClassFilter", classFilter);
    // Races ask for 0 overall and 2 by class, other runs for 1 and 3.
    parameters.SetString("SortType", std::to_string(m_bRace ? (byClass ? 2 : 0) : (byClass ? 3 : 1)));
    OpenViewWithParameters("lgView_Results", 1, &parameters, 0);
    SortByViewColumn("lgHeader_Pos");
    // The in-lap column's key is the one the server's view carries.
    const char* const race[] = {"lgHeader_Pos", "lgHeader_No",     "lgHeader_Name",       "lgHeader_Diff",
                                "lgHeader_Gap", "lgHeader_LastTm", "lgHeader_NoPitsStops"};
    const char* const other[] = {"lgHeader_Pos",  "lgHeader_No",     "lgHeader_Name",  "lgHeader_BestTm",
                                 "lgHeader_Diff", "lgHeader_LastTm", "lgHeader_In_Lap"};
    // Both arrays must keep the same length, seven keys now. With different lengths the
    // conditional would yield a plain pointer instead of an array, and this loop would not
    // compile.
    for (const char* key : m_bRace ? race : other)
        ShowViewColumn(key);
    // Loaded after the default columns are shown, so that the stored layout has the last word.
    LoadColumnSettings(SettingsName());
}

void CRMRunResultListCtrl::CloseRunResults()
{
    // Must come before CloseView and before the id is cleared. The test keeps a second close, or a
    // close before any opening, from writing a layout.
    if (m_runId != 0xFFFFFFFF)
        SaveColumnSettings(SettingsName());
    CloseView();
    m_runId = 0xFFFFFFFF;
}

void CRMRunResultListCtrl::OnViewOpened(CTTView& view)
{
    CRMListCtrl::OnViewOpened(view);
    // The column indexes belong to the list's own view; another view reported here must not
    // overwrite them.
    if (&view != GetOpenView())
        return;
    m_nLapsColumn = view.FindColumnIndex("lgHeader_Laps");
    m_nBestTimeColumn = view.FindColumnIndex("lgHeader_BestTm");
    m_nTotalTimeColumn = view.FindColumnIndex("lgHeader_TotalTm");
    m_nPointsColumn = view.FindColumnIndex("lgHeader_Points");
    SortByViewColumn("lgHeader_Pos");
}

// The base class fills the item first and this method only changes its image. The row key doubles
// as the competitor id, with -1 for a row that has none, and corrections are read from the
// competitor, not from the view's cells.
int CRMRunResultListCtrl::GetDispInfo(LVITEMW* item) const
{
    CRMListCtrl::GetDispInfo(item);
    const CRun* run = GetRun();
    const int key = GetRowKey(item->iItem);
    const CCompetitorContainer* competitors = run != nullptr ? run->GetCompetitors() : nullptr;
    const CBaseCompetitor* competitor =
        competitors != nullptr && key != -1 ? competitors->GetCompetitor(static_cast<uint32_t>(key)) : nullptr;
    if (competitor == nullptr)
        return 1;
    // Subitem 0 stands for the position alone, so it returns before the other corrections are
    // tested.
    if (item->iSubItem == 0) {
        if (competitor->m_correctionPosition != 0)
            item->iImage = kCorrectionImage;
        return 1;
    }
    const int column = static_cast<int>(GetColumnParam(item->iSubItem));
    const bool corrected = (column == m_nPointsColumn && competitor->m_correctionPoints != 0.0) ||
                           (column == m_nLapsColumn && competitor->m_correctionLaps != 0) ||
                           (column == m_nBestTimeColumn && competitor->m_correctionBestLapTime != 0) ||
                           (column == m_nTotalTimeColumn && competitor->m_correctionTotalTime != 0);
    // The stored indexes start at -1, so a list column whose param is -1 would equal an unset one.
    // Requiring column >= 0 keeps the mark off it.
    if (column >= 0 && corrected) {
        item->mask |= LVIF_IMAGE;
        item->iImage = kCorrectionImage;
    }
    return 1;
}

// Unlisted codes share 0x101, the number SetComm gives to SetThemeBackground.
uint32_t CRMRunResultListCtrl::ColorPairOfCode(uint8_t code)
{
    switch (code) {
    case 3:
        return 0x103;
    case 4:
        return 0x104;
    case 11:
        return 0x10A;
    case 14:
        return 0x108;
    case 16:
        return 0x109;
    case 18:
        return 0x10B;
    case 20:
        return 0x10C;
    default:
        return 0x101;
    }
}

int CRMRunResultListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const CTTViewRow* row = RowAt(static_cast<int>(draw->dwItemSpec));
    const CTTViewCell* cell = row != nullptr ? row->GetCell(static_cast<int>(GetColumnParam(draw->iSubItem))) : nullptr;
    ColorCell(cell, draw);
    return 1;
}

void CRMRunResultListCtrl::ColorCell(const CTTViewCell* cell, NMLVCUSTOMDRAW* draw)
{
    if (cell == nullptr || g_pUITheme == nullptr)
        return;
    // One pair number yields both colours: code 3 gives pair 0x103, so the background is looked up
    // as 0x103 and the text as 0x10000103.
    const uint32_t pair = ColorPairOfCode(cell->GetAttribute());
    draw->clrTextBk = g_pUITheme->GetColor(pair);
    draw->clrText = g_pUITheme->GetColor(0x10000000 + pair);
}

int CRMRunResultListCtrl::StatusOfCommand(unsigned command)
{
    // The namespace qualifier is needed, because the plain name would find this member instead of
    // the shared function.
    return ravelo::StatusOfCommand(command, {kDnfKeepsBestLap, kGarage});
}

// Shift+Insert modifies, while Insert alone or with Ctrl is the insert command. Delete and Enter
// match with any modifiers; A needs Ctrl.
unsigned CRMRunResultListCtrl::TranslateAccelerator(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    if (key == Qt::Key_Insert)
        return shift && !ctrl ? kAcceleratorModify : kAcceleratorInsert;
    if (key == Qt::Key_Delete)
        return kAcceleratorDelete;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return kAcceleratorModify;
    if (key == Qt::Key_A && ctrl)
        return kAcceleratorSelectAll;
    return 0;
}

void CRMRunResultListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Translated before the list's own handling, as a window's accelerators are.
    const unsigned command = TranslateAccelerator(event->key(), event->modifiers());
    // A translated key stops here even if OnCommand then does nothing, for example while no run is
    // open. Other keys go on to the base class.
    if (command != 0) {
        OnCommand(command);
        return;
    }
    CRMListCtrl::keyPressEvent(event);
}

void CRMRunResultListCtrl::mouseDoubleClickEvent(QMouseEvent*) { OnCommand(kModify); }

void CRMRunResultListCtrl::OnCommand(unsigned command)
{
    // Guards the handlers below as well: Penalties and the export case use GetRun() without
    // testing it again.
    if (GetRun() == nullptr)
        return;
    const int status = StatusOfCommand(command);
    // Status 0 counts as a real status; only a negative result moves on to the other commands.
    if (status >= 0) {
        SetStatusOfSelection(static_cast<uint8_t>(status));
        return;
    }
    switch (command) {
    case kModify:
    case kAcceleratorModify:
        Modify();
        break;
    case kDelete:
    case kAcceleratorDelete:
        Delete();
        break;
    case kPenalties:
        Penalties();
        break;
    case kPrint:
        PrintResults();
        break;
    case kExport:
        if (GetRun()->GetEvent() != nullptr && CDialogLib::Instance() != nullptr)
            CDialogLib::Instance()->ShowExportDialog(m_runId, 0, this);
        break;
    case kChooseColumns:
        ShowColumnDialog();
        break;
    case kAcceleratorSelectAll:
        SelectAll(true);
        break;
    default:
        break;
    }
}

void CRMRunResultListCtrl::SetStatusOfSelection(uint8_t status)
{
    SetStatusOfSelectedCompetitors(*this, m_runId, status);
}

void CRMRunResultListCtrl::Modify() { ModifySelectedCompetitors(*this, m_runId); }

void CRMRunResultListCtrl::Delete() { DeleteSelectedCompetitors(*this, m_runId); }

// Relies on OnCommand having checked the run. Rows whose key no longer names a competitor are
// skipped, and the dialog for the whole run follows once after the loop.
void CRMRunResultListCtrl::Penalties()
{
    CDialogLib* library = CDialogLib::Instance();
    const CCompetitorContainer* competitors = GetRun()->GetCompetitors();
    if (library == nullptr || competitors == nullptr || GetSelectedCount() == 0)
        return;
    for (int item = GetNextSelectedItem(-1); item >= 0; item = GetNextSelectedItem(item)) {
        const int key = GetRowKey(item);
        if (key != -1 && competitors->GetCompetitor(static_cast<uint32_t>(key)) != nullptr)
            library->ShowPenaltyDialog(m_runId, static_cast<uint32_t>(key), false);
    }
    library->ShowPenaltyDialogForRun(m_runId);
}

void CRMRunResultListCtrl::PrintResults()
{
    CParameters parameters;
    parameters.SetString("UniqueID", std::to_string(m_runId));
    // Selected row keys are joined with commas, so keys 7 and 12 become "7,12".
    std::string keys;
    for (int item = GetNextSelectedItem(-1); item >= 0; item = GetNextSelectedItem(item))
        keys += (keys.empty() ? "" : ",") + std::to_string(static_cast<long>(GetRowKey(item)));
    parameters.SetString("FilterCompetitors", keys);
    if (!m_strClassFilter.empty())
        parameters.SetString("ClassFilter", m_strClassFilter);
    if (CDialogLib::Instance() != nullptr)
        CDialogLib::Instance()->PrintWithTemplate(parameters, "", "");
}

bool CRMRunResultListCtrl::BuildContextMenu(CZTLMenu& menu) const
{
    const CRun* run = GetRun();
    if (run == nullptr)
        return false;
    const int selected = GetSelectedCount();
    if (selected > 0) {
        const CCompetitorContainer* competitors = run->GetCompetitors();
        // Set only when exactly one row is selected. With several rows, or a row without a
        // competitor, it is null and the status entries get -1 in place of a current status.
        const CBaseCompetitor* single =
            selected == 1 && competitors != nullptr
                ? competitors->GetCompetitor(static_cast<uint32_t>(GetRowKey(GetNextSelectedItem(-1))))
                : nullptr;
        AppendCompetitorEntries(menu, *this, single);
        // "Create group" (34019) has no effect, so it is not offered.
        menu.AppendItem(MF_SEPARATOR, 0, nullptr);
        AppendStatusEntries(menu, single != nullptr ? single->m_status : -1,
                            {kDnfKeepsBestLap, kGarage, &ResultListStrip(), kStatusImage});
        menu.AppendItem(MF_SEPARATOR, 0, nullptr);
        menu.AppendImageItem(MF_STRING, kPenalties, Text("lgMenu_Penalties_Corrections").c_str(), &ResultListStrip(),
                             8);
        menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    }
    // These entries do not depend on the selection, so the menu has content even when no row is
    // selected.
    AppendResultListEntries(menu);
    return true;
}

void CRMRunResultListCtrl::ShowContextMenu(QPoint point)
{
    CZTLMenu menu;
    if (!BuildContextMenu(menu))
        return;
    GetContextMenuPoint(point);
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    // Zero means that nothing was picked; other values take the same path as a key press.
    if (command != 0)
        OnCommand(command);
}

void CRMRunResultListCtrl::NotifyRClick() { ShowContextMenu(QCursor::pos()); }

}  // namespace ravelo
