/*
 * Lists the rows of one merge and lets the operator modify, remove, reorder, print and export
 * them. Open remembers the merge by id and opens a view only once results are calculated; Update
 * closes and reopens it when the merge changes. Keys, double clicks and the context menu all end
 * in OnCommand. Removing and dragging rows work on a snapshot from RowStates, from which the new
 * positions are computed, then written by SendChanges and committed by the caller. A live merge
 * refuses these edits.
 */
#include "Libraries/ResultPage/panes/MergeResultListCtrl.h"

#include <algorithm>

#include <QCursor>
#include <QKeyEvent>

#include "Libraries/Wizards/MergeDefinition.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseMergeCell.h"
#include "framework/data/Data.h"
#include "framework/data/Merge.h"
#include "framework/data/ModifyMergeRow.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr uint8_t kFlagCalculate = CMergeDefinition::kFlagCalculate;
constexpr uint8_t kFlagCalculated = CMergeDefinition::kFlagCalculated;
constexpr int kMergeModified = 2;

// Without a language table the key itself serves as the text.
std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// The strip is loaded on first use and kept for the rest of the program, so the pointers handed to
// menu items stay valid.
const QImage& MenuStrip()
{
    static const QImage strip = LoadResourceImage(EResourceKind::kBitmap, CMergeResultListCtrl::kMenuBitmap);
    return strip;
}

}  // namespace

CMergeResultListCtrl::CMergeResultListCtrl(QWidget* parent) : CRMListCtrl(parent)
{
    SetDragEnabled(true);
    SetDropEnabled(true);
}

// Undoes the link made in SetComm, provided the link and its data are still there.
CMergeResultListCtrl::~CMergeResultListCtrl()
{
    if (GetRMComm() != nullptr && GetRMComm()->GetData() != nullptr)
        static_cast<CMergesSubject*>(GetRMComm()->GetData())->RemoveObserver(this);
}

void CMergeResultListCtrl::SetComm(CBaseModule* mainModule, CRMComm* comm)
{
    m_main = mainModule;
    CRMListCtrl::SetComm(nullptr, comm);
    if (comm != nullptr && comm->GetData() != nullptr)
        LinkObserver(static_cast<CMergesObserver*>(this), static_cast<CMergesSubject*>(comm->GetData()));
}

// An empty name stands for a kind without a column set; callers then neither load nor save
// settings.
std::string CMergeResultListCtrl::ColumnSetOfType(int type)
{
    switch (type) {
    case CBaseMerge::kKindPractice:
        return "MergePracticeQualify";
    case CBaseMerge::kKindRace:
        return "MergeRace";
    case CBaseMerge::kKindPoints:
        return "MergePoints";
    default:
        return "";
    }
}

std::string CMergeResultListCtrl::TemplateOfType(int type)
{
    switch (type) {
    case CBaseMerge::kKindPractice:
        return "MergeQualify.PMT";
    case CBaseMerge::kKindRace:
        return "MergeRace.PMT";
    case CBaseMerge::kKindPoints:
        return "MergePoints.PMT";
    default:
        return "";
    }
}

// The merge is looked up by id on each call instead of being kept as a pointer, so callers have to
// test for null each time. The id 0xFFFFFFFF means that no merge is open.
CBaseMerge* CMergeResultListCtrl::GetMerge() const
{
    return GetRMComm() != nullptr && m_mergeId != 0xFFFFFFFF ? GetRMComm()->GetMerge(m_mergeId) : nullptr;
}

// A nonzero m_option marks a live merge, whose rows can't be modified, removed or dragged by hand.
// With no merge open the answer is false, so callers that need a merge check GetMerge as well.
bool CMergeResultListCtrl::IsLive() const
{
    const CBaseMerge* merge = GetMerge();
    return merge != nullptr && merge->m_option != 0;
}

void CMergeResultListCtrl::SetEmptyText(const char* key)
{
    m_strEmptyText = Text(key);
    SetEmptyMarkup(QString::fromStdString(m_strEmptyText));
}

// Can be called while another merge is open, which is then closed first. If the id isn't found,
// the list stays closed.
void CMergeResultListCtrl::Open(uint32_t mergeId, const std::string& classFilter)
{
    if (m_mergeId != 0xFFFFFFFF)
        Close();
    m_classFilter = classFilter;
    CBaseMerge* merge = GetRMComm() != nullptr ? GetRMComm()->GetMerge(mergeId) : nullptr;
    if (merge == nullptr)
        return;
    SetEmptyText("lgLabel_Results_Available_When_Calculated");
    // Stored before the calculation check, so that a merge still waiting for results is recognised
    // in Update and opened once they arrive.
    m_mergeId = mergeId;
    m_type = merge->m_kind;
    // Only a merge with the calculated flag set and the calculate flag clear gets a view. With
    // both flags set, or neither, the list shows just the text set above.
    if ((merge->m_flags & kFlagCalculate) != 0 || (merge->m_flags & kFlagCalculated) == 0)
        return;
    SetEmptyText("lgLabel_No_Results_to_Display");
    // Kept as a member because Print passes the same parameters on, so a printout covers the same
    // merge and class filter as the list.
    m_parameters = CParameters();
    m_parameters.SetUInt("UniqueID", mergeId);
    if (!classFilter.empty())
        m_parameters.SetString("ClassFilter", classFilter);
    // Private: the pane's search filters it.
    OpenViewWithParameters("lgView_MergeResults", 1, &m_parameters, 0);
    SortByViewColumn("lgHeader_Pos");
    const std::string columns = ColumnSetOfType(m_type);
    if (!columns.empty())
        LoadColumnSettings(columns);
    // ApplyPosition reads the position requirement from this definition. It is loaded into a local
    // first, so the member is replaced only after loading has finished.
    auto definition = std::make_unique<CMergeDefinition>();
    definition->SetComm(GetRMComm());
    definition->Load(mergeId, merge->m_eventId);
    m_definition = std::move(definition);
}

// Does nothing when no merge is open, so it can be called repeatedly. The settings are saved
// before CloseView because they describe the columns of the open view.
void CMergeResultListCtrl::Close()
{
    if (m_mergeId == 0xFFFFFFFF)
        return;
    if (GetOpenView() != nullptr) {
        // The per-run columns follow the merge's runs: never kept with the set.
        HideViewColumnsContaining("lgHeader_RunName");
        // m_type still holds the kind of the merge being closed, so the settings go to the set
        // they were loaded from.
        const std::string columns = ColumnSetOfType(m_type);
        if (!columns.empty())
            SaveColumnSettings(columns);
    }
    CloseView();
    m_mergeId = 0xFFFFFFFF;
    m_draggedKey = -1;
}

void CMergeResultListCtrl::OnViewOpened(CTTView& view)
{
    CRMListCtrl::OnViewOpened(view);
    // Views other than the list's own open view must not overwrite the column indexes cached
    // below.
    if (&view != GetOpenView())
        return;
    // These indexes are used later, when drawing ties and when naming a dragged row.
    m_totalPointsColumn = view.FindColumnIndex("lgHeader_TotalPoints");
    m_nameColumn = view.FindColumnIndex("lgHeader_Name");
    for (int i = 0; i < view.GetColumnCount(); ++i) {
        const CTTColumn* column = view.GetColumn(i);
        if (column == nullptr)
            continue;
        const std::string& key = column->GetKey();
        // Close hides the per-run columns before saving, so they have to be shown again for each
        // view. Keys containing lgHeader_RunNameTT also match the shorter text and are excluded by
        // the second test.
        if (key.find("lgHeader_RunName") != std::string::npos && key.find("lgHeader_RunNameTT") == std::string::npos)
            ShowViewColumnNow(key);
    }
}

void CMergeResultListCtrl::OnViewUpdate(int code, CTTView& view)
{
    CRMListCtrl::OnViewUpdate(code, view);
    if (&view == GetOpenView())
        viewport()->update();
}

void CMergeResultListCtrl::Update(int action, CBaseMerge* merge, int, int)
{
    // A merge that becomes calculated opens its view; a recalculated one starts again.
    if (action == kMergeModified && merge != nullptr && merge->m_id == m_mergeId) {
        const std::string filter = m_classFilter;
        // Close resets m_mergeId to 0xFFFFFFFF, so the id is copied before it is lost.
        const uint32_t id = m_mergeId;
        Close();
        Open(id, filter);
    }
}

// Colours are chosen in layers: alternating background first, then grey for rows of group 0, then
// the tie colours, which override both. Each path returns 1.
int CMergeResultListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const int item = static_cast<int>(draw->dwItemSpec);
    draw->clrTextBk = item % 2 != 0 ? kOddRow : 0xFFFFFF;
    draw->clrText = 0;
    const CTTViewRow* row = RowAt(item);
    if (row == nullptr)
        return 1;
    if (row->GetGroup() == 0) {
        draw->clrText = kGreyText;
        draw->clrTextBk = kOddRow;
    }
    // Ties are marked only in a points merge, and only in the cell of the total points column.
    const CBaseMerge* merge = GetMerge();
    if (merge == nullptr || merge->m_kind != CBaseMerge::kKindPoints || m_totalPointsColumn < 0 ||
        static_cast<int>(GetColumnParam(draw->iSubItem)) != m_totalPointsColumn)
        return 1;
    // A row that is absent or has no total counts as 0.0.
    const auto total = [&](int at) -> double {
        const CTTViewRow* r = RowAt(at);
        const CBaseMergeRow* mergeRow = r != nullptr ? merge->FindRow(r->GetId()) : nullptr;
        return mergeRow != nullptr && mergeRow->GetTotal() != nullptr ? mergeRow->GetTotal()->m_points : 0.0;
    };
    const CBaseMergeRow* own = merge->FindRow(row->GetId());
    if (own == nullptr || own->GetTotal() == nullptr)
        return 1;
    // The row is compared with its direct neighbours in the order currently shown, so ties are
    // sought among adjacent rows. For rows with 40, 35 and 35 points, the middle one builds {40,
    // 35, 35}; the first builds {0, 40, 35}. The row's own total is always at index 1, which is
    // the entry read from the result.
    std::vector<double> totals = {item > 0 && RowAt(item - 1) != nullptr ? total(item - 1) : 0.0,
                                  own->GetTotal()->m_points, RowAt(item + 1) != nullptr ? total(item + 1) : 0.0};
    if (TiedTotals(totals)[1]) {
        draw->clrText = 0xFFFFFF;
        draw->clrTextBk = kTieBackground;
    }
    return 1;
}

// Shares the shortcut table of the run result list. A key that maps to a command is used up here,
// and the rest goes to the base list.
void CMergeResultListCtrl::keyPressEvent(QKeyEvent* event)
{
    const unsigned command = CRMRunResultListCtrl::TranslateAccelerator(event->key(), event->modifiers());
    if (command != 0) {
        OnCommand(command);
        return;
    }
    CRMListCtrl::keyPressEvent(event);
}

void CMergeResultListCtrl::mouseDoubleClickEvent(QMouseEvent*) { OnCommand(kModify); }

// Menu items and shortcuts have separate ids that lead to the same actions. Unknown commands are
// ignored.
void CMergeResultListCtrl::OnCommand(unsigned command)
{
    switch (command) {
    case kModify:
    case kAcceleratorModify:
        ModifySelected();
        break;
    case kRemove:
    case kAcceleratorDelete:
        RemoveSelected();
        break;
    case kPrint:
        Print();
        break;
    case kExport:
        Export();
        break;
    case kColumns:
        ChangeColumnSettings();
        break;
    case kAcceleratorSelectAll:
        SelectAll(true);
        break;
    default:
        break;
    }
}

// Only fills the menu, without showing it. False means that no merge is open and no menu should
// appear.
bool CMergeResultListCtrl::BuildContextMenu(CZTLMenu& menu) const
{
    const CBaseMerge* merge = GetMerge();
    if (merge == nullptr)
        return false;
    const bool live = merge->m_option != 0;
    // On a live merge the edit items remain visible but greyed, in line with the checks in
    // ModifySelected and RemoveSelected.
    const unsigned editFlags = live ? MF_GRAYED : MF_STRING;
    const int selected = GetSelectedCount();
    if (selected > 0) {
        // A single selected row is named in the item texts; several rows get the plural texts
        // instead. A row the merge doesn't hold gives an empty name.
        if (selected == 1 && g_pLanguages != nullptr) {
            const CBaseMergeRow* row = merge->FindRow(static_cast<uint32_t>(GetRowKey(GetNextSelectedItem(-1))));
            const std::string name =
                row != nullptr ? row->GetDriverDisplayName(CBaseCompetitor::kFullName) : std::string();
            menu.AppendImageItem(editFlags, kModify, g_pLanguages->TranslateWithText("lgMenu_Modify", name).c_str(),
                                 &MenuStrip(), 1);
            menu.AppendImageItem(editFlags, kRemove,
                                 g_pLanguages->TranslateWithText("lgMenu_Remove_Competitor", name).c_str(),
                                 &MenuStrip(), 2);
        } else {
            menu.AppendImageItem(editFlags, kModify, Text("lgMenu_Modify_Competitors").c_str(), &MenuStrip(), 1);
            menu.AppendImageItem(editFlags, kRemove, Text("lgMenu_Remove_Competitors").c_str(), &MenuStrip(), 2);
        }
        menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    }
    // Printing, exporting and the column settings depend on calculated results, not on the
    // selection or on the merge being live.
    const unsigned calculated = (merge->m_flags & kFlagCalculated) != 0 ? MF_STRING : MF_GRAYED;
    menu.AppendImageItem(calculated, kPrint, Text("lgMenu_Print_Results").c_str(), &MenuStrip(), 3);
    menu.AppendImageItem(calculated, kExport, Text("lgMenu_Export_Results").c_str(), &MenuStrip(), 9);
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendImageItem(calculated, kColumns, Text("lgMenu_Change_Column_Settings").c_str(), &MenuStrip(), 10);
    return true;
}

void CMergeResultListCtrl::ShowContextMenu(QPoint point)
{
    CZTLMenu menu;
    if (!BuildContextMenu(menu))
        return;
    GetContextMenuPoint(point);
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    // Zero means that no item was chosen.
    if (command != 0)
        OnCommand(command);
}

void CMergeResultListCtrl::NotifyRClick() { ShowContextMenu(QCursor::pos()); }

void CMergeResultListCtrl::ModifySelected()
{
    CDialogLib* library = CDialogLib::Instance();
    if (library == nullptr || GetMerge() == nullptr || IsLive() || GetSelectedCount() == 0)
        return;
    // Starting from -1 finds the first selected row, and each result is the starting point for the
    // next. The dialog is prepared for each row and shown once after the loop.
    for (int item = GetNextSelectedItem(-1); item >= 0; item = GetNextSelectedItem(item))
        library->OpenCarDriverDialogForMerge(m_mergeId, static_cast<uint32_t>(GetRowKey(item)), false);
    library->ShowCarDriverDialog();
    setFocus();
}

// Copies id, position and the qualified flag in the merge's own row order, which can differ from
// the order on screen. The result is empty when no merge is open or it isn't a CMerge.
std::vector<SMergeRowState> CMergeResultListCtrl::RowStates() const
{
    std::vector<SMergeRowState> rows;
    auto* merge = dynamic_cast<CMerge*>(GetMerge());
    if (merge == nullptr)
        return rows;
    for (CBaseMergeRow* row = merge->GetFirstRow(); row != nullptr; row = merge->GetNextRow())
        rows.push_back({row->m_rowId, row->m_position, row->m_rowByte != 0});
    return rows;
}

// Writes the changes without committing them; that is left to the caller. It stops with false at
// the first row that can't be modified.
bool CMergeResultListCtrl::SendChanges(const std::vector<SMergeRowChange>& changes)
{
    for (const SMergeRowChange& change : changes) {
        CModifyMergeRow* row = GetRMComm()->ModifyMergeRow(m_mergeId, change.rowId);
        if (row == nullptr)
            return false;
        row->m_position = change.position;
        // A negative value means that the qualified state stays as it is.
        if (change.qualified >= 0)
            row->m_rowByte = static_cast<uint8_t>(change.qualified);
    }
    return true;
}

void CMergeResultListCtrl::RemoveSelected()
{
    if (GetMerge() == nullptr || IsLive() || GetSelectedCount() == 0)
        return;
    if (platform::ShowMessageBox(this, Text("lgMsgGeneral_Delete_the_selected_competitors"),
                                 Text("lgTitle_Confirm_Competitor_Delete"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Taken before the first deletion, because the renumbering needs the positions of all rows,
    // including those about to go.
    const std::vector<SMergeRowState> rows = RowStates();
    std::set<uint32_t> removed;
    for (int item = GetNextSelectedItem(-1); item >= 0; item = GetNextSelectedItem(item)) {
        const auto key = static_cast<uint32_t>(GetRowKey(item));
        // Keys the merge doesn't hold are skipped, so the removed set names only rows for which a
        // deletion was issued.
        if (GetMerge()->FindRow(key) == nullptr)
            continue;
        removed.insert(key);
        GetRMComm()->DeleteMergeRow(m_mergeId, key);
    }
    // The deletions are committed on their own, and the new positions of the remaining rows follow
    // in a second commit.
    GetRMComm()->Commit(0, 0);
    SendChanges(RenumberAfterRemoval(rows, removed));
    SelectAll(false);
    GetRMComm()->Commit(0, 0);
}

void CMergeResultListCtrl::Print()
{
    const std::string name = TemplateOfType(m_type);
    // A merge of a kind without a print template can't be printed, so the command ends here.
    if (GetMerge() == nullptr || name.empty() || CDialogLib::Instance() == nullptr)
        return;
    CDialogLib::Instance()->PrintWithTemplate(m_parameters, name, "");
}

void CMergeResultListCtrl::Export()
{
    if (GetMerge() != nullptr && CDialogLib::Instance() != nullptr)
        CDialogLib::Instance()->ShowExportDialog(m_mergeId, 0, this);
}

void CMergeResultListCtrl::ChangeColumnSettings()
{
    ShowColumnDialog();
    const std::string columns = ColumnSetOfType(m_type);
    // m_type keeps the last kind after Close, so the merge is checked as well before anything is
    // written to its column set.
    if (GetMerge() != nullptr && !columns.empty())
        SaveColumnSettings(columns);
}

// Returns 0 when there is no merge to drag in. On a live merge the drag still begins, but its text
// says that it isn't allowed and the key stays -1, which makes OnDrop ignore it.
int CMergeResultListCtrl::OnBeginDrag(int item)
{
    const CBaseMerge* merge = GetMerge();
    if (merge == nullptr)
        return 0;
    CRMListCtrl::OnBeginDrag(item);
    if (merge->m_option != 0) {
        m_draggedKey = -1;
        m_strDragText = Text("lgLabel_NotAllowedForALiveMerge");
        return 1;
    }
    m_draggedKey = GetRowKey(item);
    const CTTViewRow* row = RowAt(item);
    const CTTViewCell* cell = row != nullptr && m_nameColumn >= 0 ? row->GetCell(m_nameColumn) : nullptr;
    m_strDragText = cell != nullptr ? cell->GetText() : std::string();
    // The dragged row loses its selection; OnDrop selects the row it lands on instead.
    SetItemState(item, 0, LVIS_SELECTED);
    return 1;
}

// Accepts only drags that started in this list and are over an existing row; a live merge shows
// the forbidden cursor.
int CMergeResultListCtrl::OnDragOver(QWidget* source, int x, int y)
{
    if (source != this)
        return 0;
    if (IsLive()) {
        SetDragCursor(Qt::ForbiddenCursor);
        return 0;
    }
    if (RowAt(HitTestScreen(x, y)) == nullptr)
        return 0;
    return CRMListCtrl::OnDragOver(source, x, y);
}

void CMergeResultListCtrl::OnDrop(QWidget* source)
{
    // The highlight and the key are read before the base class finishes the drop. The key is
    // cleared before ApplyPosition opens its question, so the same drag can't be applied twice.
    const int target = GetDropHighlight();
    const int dragged = m_draggedKey;
    m_draggedKey = -1;
    if (source == this && !IsLive() && target >= 0 && dragged != -1 && GetRowKey(target) != dragged) {
        SetItemState(target, LVIS_SELECTED, LVIS_SELECTED);
        // Rows count from 0 and positions from 1: dropping on row 4 asks for position 5. A drop on
        // the dragged row itself never gets here.
        ApplyPosition(static_cast<uint32_t>(dragged), target + 1);
    }
    CRMListCtrl::OnDrop(source);
}

// Asks the operator, then moves the row to the place of the one it was dropped on. A row without a
// total can't be moved.
void CMergeResultListCtrl::ApplyPosition(uint32_t draggedKey, int newPosition)
{
    CBaseMerge* merge = GetMerge();
    const CBaseMergeRow* dragged = merge != nullptr ? merge->FindRow(draggedKey) : nullptr;
    if (dragged == nullptr || dragged->GetTotal() == nullptr || g_pLanguages == nullptr)
        return;
    const std::string text =
        g_pLanguages->TranslateFormat(std::string_view("lgMsgGeneral_Apply_New_Position"),
                                      dragged->GetDriverDisplayName(CBaseCompetitor::kFullName), newPosition);
    if (platform::ShowMessageBox(this, text, Text("lgTitle_Apply_Position"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The question let the link go meanwhile, and the merge with it.
    merge = GetMerge();
    if (merge == nullptr || merge->FindRow(draggedKey) == nullptr)
        return;
    // The target is looked up after the question, since the list may have changed while it was
    // open. Position 5 turns back into row 4, and that row's id, not the number, decides where the
    // dragged row goes.
    const CTTViewRow* targetRow = RowAt(newPosition - 1);
    if (targetRow == nullptr || merge->FindRow(targetRow->GetId()) == nullptr)
        return;
    // The limit stays empty unless the merge definition requires a position. A position limit of
    // 10 is passed on as 9.
    std::optional<int> limit;
    if (m_definition != nullptr && m_definition->m_requirement == CMergeDefinition::kRequirePosition)
        limit = m_definition->m_positionLimit - 1;
    const std::vector<SMergeRowChange> changes = MoveToPosition(RowStates(), draggedKey, targetRow->GetId(), limit);
    // Without changes, or when a row can't be modified, the method ends before the commit.
    if (changes.empty() || !SendChanges(changes))
        return;
    GetRMComm()->Commit(0, 0);
}

}  // namespace ravelo
