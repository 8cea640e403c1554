/*
 * Shows the competitors of one owner, a run or a group, and carries out the commands on them.
 * SetOwner drives the view: it stores the old column layout, closes the view and opens the next
 * one, and OnViewOpened then sorts, fits the columns and applies the report or icon layout. Rows
 * carry competitor ids as keys, which CompetitorAt turns into competitors for drawing, tips and
 * menu. Menu and double click go through OnCommand. The commands on an owner use the comm from
 * Init, so Init has to come first.
 */
#include "Libraries/RegistrationPage/EventRunCompetitorListCtrl.h"

#include <algorithm>
#include <vector>

#include <QFontMetrics>
#include <QMouseEvent>

#include "Libraries/RegistrationPage/CompetitorDrop.h"
#include "Libraries/RegistrationPage/CompetitorListCells.h"
#include "console/controls/ImageList.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Event.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Numbers of the theme's background colours. The text colour of a pair has the same number plus
// kTextColour, so 0x00000301 goes with 0x10000301.
constexpr uint32_t kNormalColours = 0x00000301;
constexpr uint32_t kNoRegistrationColours = 0x00000302;
constexpr uint32_t kHiddenColours = 0x0000030D;
constexpr uint32_t kTextColour = 0x10000000;
// Room for the header's sort arrow beside its text.
constexpr int kSortArrowWidth = 16;

// The columns shown at first, each at least as wide as its header and a typical cell.
constexpr struct {
    // SetOwner shows the columns by this key, and FitDefaultColumns looks them up by it.
    const char* key;
    // Measured in the cell font to get a width; it is not displayed.
    const char* sample;
} kDefaultColumns[] = {
    {"lgHeader_No", "8888"},         {"lgHeader_First_Name", "Alexander"},     {"lgHeader_Last_Name", "Montgomery"},
    {"lgHeader_Class", "Superbike"}, {"lgHeader_Car_Transponders", "8888888"},
};

}  // namespace

CEventRunCompetitorListCtrl::CEventRunCompetitorListCtrl(QWidget* parent) : CRMListCtrl(parent)
{
    SetDragEnabled(true);
    SetDropEnabled(true);
    m_bRowNumberColumn = true;
}

CEventRunCompetitorListCtrl::~CEventRunCompetitorListCtrl()
{
    // SetOwner stores the layout when the owner changes; the last owner has no such change after
    // it, so its layout is stored here.
    SaveColumns();
    // Without a module there is nowhere to keep the mode.
    if (m_pModule != nullptr)
        m_pModule->SetSetting(kIconViewSetting, m_bIconView ? 1 : 0);
}

// Works without a module, in which case the mode stays as it is. Module and images are not owned,
// and the destructor still writes to the module, so the module has to outlive the list.
void CEventRunCompetitorListCtrl::Init(CBaseModule* module, CRMComm* comm, const CImageList* classImages)
{
    m_pModule = module;
    SetComm(nullptr, comm);
    m_pClassImages = classImages;
    SetImageList(classImages, LVSIL_SMALL);
    m_strEmptyText = g_pLanguages->Translate("lgLabel_ThereAreNoItemsToView");
    int icon = m_bIconView ? 1 : 0;
    // The current mode is also the default, so it holds until a mode has been stored.
    if (module != nullptr)
        module->GetSetting(kIconViewSetting, icon, icon);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_INFOTIP);
    SetIconView(icon != 0);
}

// Runs and groups share the one name kListName, so a layout arranged for a run also appears for a
// group.
void CEventRunCompetitorListCtrl::SaveColumns()
{
    // The icon layout's one column is no layout of the report's.
    if (m_owner == kNoOwner || m_bIconView)
        return;
    SaveColumnSettings(kListName);
    SaveColumnOrderAndWidth(kListName);
}

void CEventRunCompetitorListCtrl::SetOwner(uint32_t owner, const std::string& classText)
{
    // Both parts count: the same owner with another class needs a new view, while an identical
    // call leaves the view and its selection alone.
    if (owner == m_owner && classText == m_classFilter)
        return;
    // Has to come before m_owner changes and the view closes: SaveColumns tests m_owner, and the
    // columns it stores belong to the view that is still open.
    SaveColumns();
    m_owner = owner;
    m_classFilter = classText;
    CloseView();
    if (owner == kNoOwner)
        return;
    CParameters parameters;
    parameters.SetUInt("UniqueID", owner);
    parameters.SetString("FilterClass", classText);
    OpenViewWithParameters("lgView_Competitors", 1, &parameters, 0);
    // The defaults are shown first and the stored settings loaded after them, so that the stored
    // settings have the last word.
    for (const auto& column : kDefaultColumns)
        ShowViewColumn(column.key);
    LoadColumnSettings(kListName);
}

// m_reportColumns carries the report's columns across the icon mode, so the switch to icons and
// the switch back have to pass the same vector.
void CEventRunCompetitorListCtrl::SetIconView(bool icon)
{
    m_bIconView = icon;
    ApplyCompetitorIconLayout(*this, icon, m_reportColumns);
}

void CEventRunCompetitorListCtrl::OnViewOpened(CTTView& view)
{
    CRMListCtrl::OnViewOpened(view);
    // A view other than the list's own gets the base handling and nothing more.
    if (&view != GetOpenView())
        return;
    SortByViewColumn("lgHeader_Class");
    // Has to be known before FitDefaultColumns, which compares with it to leave room for the class
    // picture.
    m_nClassColumn = view.FindColumnIndex("lgHeader_Class");
    // Widths the operator stored win.
    if (!m_bIconView &&
        AppProfile().GetProfileString("listctrl", std::string(kListName) + "_internal_names", "").empty())
        FitDefaultColumns();
    // Anything still in here comes from an earlier view. It is dropped so that the icon layout
    // starts from this view's columns.
    m_reportColumns.clear();
    ApplyCompetitorIconLayout(*this, m_bIconView, m_reportColumns);
}

// Sets each default column to the largest of its present width, its header's need and its sample's
// need, so none gets narrower. With a present width of 50, a header needing 80 and a sample
// needing 65, the column becomes 80 wide.
void CEventRunCompetitorListCtrl::FitDefaultColumns()
{
    const QFontMetrics cells = fontMetrics();
    const QFontMetrics header = GetHeaderCtrl()->fontMetrics();
    // The picture's width plus a gap before the text; 0 when Init got no images.
    const int picture = m_pClassImages != nullptr ? m_pClassImages->GetImageSize().width() + kTextPadding : 0;
    for (const auto& column : kDefaultColumns) {
        const int viewColumn = ViewColumnIndex(column.key);
        // The list's column is found in two steps: the key gives the view's column, and that
        // column's id gives the list's. A key that fails at either step ends in -1 and is skipped.
        const int index = viewColumn >= 0 ? FindColumnIndex(GetOpenView()->GetColumn(viewColumn)->GetId()) : -1;
        if (index < 0)
            continue;
        // The class shows its picture before the text.
        const int shown = viewColumn == m_nClassColumn ? picture : 0;
        const int width =
            std::max({GetColumnWidth(index),
                      header.horizontalAdvance(GetColumnHeading(index)) + 3 * kTextPadding + kSortArrowWidth,
                      cells.horizontalAdvance(QString::fromUtf8(column.sample)) + 2 * kTextPadding + shown});
        SetColumnWidth(index, width);
    }
}

void CEventRunCompetitorListCtrl::OnViewUpdate(int code, CTTView& view)
{
    CRMListCtrl::OnViewUpdate(code, view);
    // Start positions are filled in for runs alone; a group's competitors keep theirs.
    if (&view == GetOpenView() && IsRunOwner())
        NumberUnplaced();
}

// Gives the run's competitors at start position 0 the next positions, in the order in which the
// comm lists them. With 1, 2 and 5 in use and two competitors at 0, those two get 6 and 7.
void CEventRunCompetitorListCtrl::NumberUnplaced()
{
    CRMComm* comm = GetRMComm();
    // The ids are gathered first, so the walk through the comm's list is over before anything is
    // modified.
    std::vector<uint32_t> unplaced;
    for (CBaseCompetitor* c = comm->GetFirstCompetitor(m_owner); c != nullptr; c = comm->GetNextCompetitor(m_owner))
        if (c->m_startPosition == 0)
            unplaced.push_back(c->m_id);
    // Without this return every view update of a run would commit. It also ends a repetition:
    // should the commit below bring another update, that one finds nobody at 0 and stops here.
    if (unplaced.empty())
        return;
    // Past the highest position in use: a gap left by a deletion elsewhere doubles no position.
    uint16_t next = static_cast<uint16_t>(NextStartPosition(*comm, m_owner));
    // The number advances with a successful change, so a competitor that cannot be modified leaves
    // no gap.
    for (uint32_t id : unplaced)
        if (CModifyCompetitor* change = comm->ModifyCompetitor(m_owner, id))
            change->m_startPosition = next++;
    comm->Commit(0, 0);
}

// The row key is the competitor's id held in an int: ids from 0x80000000 up look negative and are
// cast back, which is why the test is for -1 and not for any negative key.
const CBaseCompetitor* CEventRunCompetitorListCtrl::CompetitorAt(int row) const
{
    const int key = GetRowKey(row);
    if (m_owner == kNoOwner || key == -1 || GetRMComm() == nullptr)
        return nullptr;
    return GetRMComm()->GetCompetitor(m_owner, static_cast<uint32_t>(key));
}

// A row whose competitor cannot be found falls back to the base class's text.
int CEventRunCompetitorListCtrl::GetDispInfo(LVITEMW* item) const
{
    const CBaseCompetitor* competitor = CompetitorAt(item->iItem);
    if (competitor == nullptr)
        return CRMListCtrl::GetDispInfo(item);
    FillCompetitorItem(*this, item, *competitor, m_bIconView, 200, m_nClassColumn);
    return 1;
}

int CEventRunCompetitorListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    // Comes first so that a row number cell, once drawn, is not recoloured below. Without a theme
    // the colours stay as they came in.
    if (DrawRowNumberCell(*this, draw) || g_pUITheme == nullptr)
        return 1;
    const CBaseCompetitor* competitor = CompetitorAt(static_cast<int>(draw->dwItemSpec));
    // Hidden outranks a missing registration: a competitor with both gets 0x0000030D behind the
    // text and 0x1000030D for the text. A row without competitor keeps the normal pair.
    uint32_t pair = kNormalColours;
    if (competitor != nullptr && competitor->IsHidden())
        pair = kHiddenColours;
    else if (competitor != nullptr && competitor->m_registration.empty())
        pair = kNoRegistrationColours;
    draw->clrTextBk = g_pUITheme->GetColor(pair);
    draw->clrText = g_pUITheme->GetColor(kTextColour + pair);
    return 1;
}

std::string CEventRunCompetitorListCtrl::GetInfoTip(int row) const
{
    const CBaseCompetitor* competitor = CompetitorAt(row);
    return competitor != nullptr ? CompetitorInfoTip(*competitor) : std::string();
}

// The tip gets the first look; an event it does not take goes on to the base class.
bool CEventRunCompetitorListCtrl::event(QEvent* event)
{
    return ShowRowInfoTip(*this, event, [this](int row) { return GetInfoTip(row); }) || CRMListCtrl::event(event);
}

// Entries that do not apply are grayed and not left out, so each entry has the same index in every
// state. The subject put into the texts is the one selected competitor's name, or else the general
// word in singular or plural.
void CEventRunCompetitorListCtrl::BuildContextMenu(CZTLMenu& menu) const
{
    std::string subject = g_pLanguages->Translate("lgLabel_Competitor");
    if (GetSelectedCount() == 1) {
        // An ampersand in a menu text marks a shortcut letter, so a name like "A & B" would show
        // wrongly unless escaped.
        if (const CBaseCompetitor* c = CompetitorAt(GetNextSelectedItem(-1)))
            subject = EscapeAmpersands(c->GetDriverDisplayName(CBaseCompetitor::kFullName));
    } else if (GetSelectedCount() > 1) {
        subject = g_pLanguages->Translate("lgLabel_Competitors");
    }
    const QImage* strip = &CompetitorMenuStrip();
    const bool owner = m_owner != kNoOwner;
    const unsigned withSelection = owner && GetSelectedCount() > 0 ? MF_STRING : MF_GRAYED;
    const auto text = [&subject](const char* key) { return g_pLanguages->TranslateWithText(key, subject); };
    menu.AppendImageItem(owner ? MF_STRING : MF_GRAYED, kNew, text("lgMenu_Add_Competitor").c_str(), strip, 0);
    menu.AppendImageItem(withSelection, kEdit, text("lgMenu_Edit_Competitor").c_str(), strip, 1);
    // Index 1 is the edit entry as long as the menu comes in empty and New is the one item before
    // it. An entry inserted above has to move this index too.
    menu.GetMenu()->setDefaultAction(menu.GetItem(1)->m_action);
    menu.AppendImageItem(withSelection, kDelete, text("lgMenu_Remove_Competitor").c_str(), strip, 2);
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendImageItem(withSelection, kResetTransponders, text("lgMenu_Reset_Transponders").c_str(), strip, 12);
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendItem(MF_STRING, kSelectAll, text("lgMenu_Select_All").c_str());
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendImageItem(GetOpenView() != nullptr ? MF_STRING : MF_GRAYED, kChooseColumns,
                         text("lgMenu_Change_Column_Settings").c_str(), strip, 10);
}

void CEventRunCompetitorListCtrl::NotifyRClick()
{
    CZTLMenu menu;
    BuildContextMenu(menu);
    // 0 means that no command was chosen.
    if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
        OnCommand(command);
}

// The selection decides, not the place of the click: with rows selected, all of them are opened
// for editing.
void CEventRunCompetitorListCtrl::mouseDoubleClickEvent(QMouseEvent*)
{
    OnCommand(GetSelectedCount() == 0 ? kNew : kEdit);
}

// kPrint is handled here although the context menu does not offer it; an unknown id does nothing.
void CEventRunCompetitorListCtrl::OnCommand(unsigned command)
{
    switch (command) {
    case kNew:
        NewCompetitor();
        break;
    case kEdit:
        EditSelected();
        break;
    case kDelete:
        DeleteSelected();
        break;
    case kResetTransponders:
        ResetTransponders();
        break;
    case kSelectAll:
        SelectAll(true);
        break;
    case kPrint:
        Print();
        break;
    case kChooseColumns:
        ShowColumnDialog();
        break;
    default:
        break;
    }
}

void CEventRunCompetitorListCtrl::NewCompetitor()
{
    CDialogLib* dialogs = CDialogLib::Instance();
    if (m_owner == kNoOwner || dialogs == nullptr)
        return;
    // The class filter presets nothing: a new competitor starts without class.
    if (IsRunOwner())
        dialogs->NewRunCompetitor(m_owner, std::string());
    else
        dialogs->NewCompetitor(m_owner, std::string());
    setFocus();
}

void CEventRunCompetitorListCtrl::EditSelected()
{
    CDialogLib* dialogs = CDialogLib::Instance();
    if (m_owner == kNoOwner || GetSelectedCount() == 0 || dialogs == nullptr)
        return;
    // Runs and groups have separate calls to open a competitor. The dialog is shown once, after
    // the loop, however many rows were selected.
    for (uint32_t key : SelectedRowKeys(*this)) {
        if (IsRunOwner())
            dialogs->OpenCarDriverDialog(m_owner, key, false);
        else
            dialogs->OpenCarDriverDialogForEvent(m_owner, key, false);
    }
    dialogs->ShowCarDriverDialog();
    setFocus();
}

void CEventRunCompetitorListCtrl::DeleteSelected()
{
    if (m_owner == kNoOwner || GetSelectedCount() == 0)
        return;
    if (platform::ShowMessageBox(this, g_pLanguages->Translate("lgMsgGeneral_Remove_the_selected_competitors"),
                                 g_pLanguages->Translate("lgTitle_Confirm_Competitor_Remove"),
                                 MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    CRMComm* comm = GetRMComm();
    // Copied before the first delete, as the selection may not survive the rows' removal; the
    // renumbering below needs the same ids again.
    const std::vector<uint32_t> keys = SelectedRowKeys(*this);
    for (uint32_t key : keys)
        comm->DeleteCompetitor(m_owner, key);
    if (IsRunOwner()) {
        // The rest keep the grid's order, by start position, and close the gap; unplaced ones last.
        std::vector<std::pair<uint32_t, uint32_t>> kept;
        // Leaving out the deleted ones by id gives the same result whether or not the comm still
        // lists them before the commit.
        for (CBaseCompetitor* c = comm->GetFirstCompetitor(m_owner); c != nullptr; c = comm->GetNextCompetitor(m_owner))
            if (std::find(keys.begin(), keys.end(), c->m_id) == keys.end())
                kept.emplace_back(c->m_startPosition == 0 ? 0x10000U : c->m_startPosition, c->m_id);
        // Positions 1, 2, 3 and 0 with the second one deleted sort as 1, 3 and 0x10000 and become
        // 1, 2 and 3. 0x10000 is one above the highest 16-bit position; equal values go by id.
        std::sort(kept.begin(), kept.end());
        uint16_t position = 1;
        for (const auto& [shown, id] : kept)
            if (CModifyCompetitor* change = comm->ModifyCompetitor(m_owner, id))
                change->m_startPosition = position++;
    }
    SelectAll(false);
    // Deletions and new positions go out in one commit, so the gap is closed together with the
    // removal that made it.
    comm->Commit(0, 0);
}

void CEventRunCompetitorListCtrl::ResetTransponders()
{
    if (m_owner == kNoOwner)
        return;
    // In a run only registered competitors give their transponders back.
    const bool run = IsRunOwner();
    // For a group the condition accepts every competitor.
    ResetSelectedTransponders(*this, m_owner,
                              [run](const CBaseCompetitor& c) { return !run || !c.m_registration.empty(); });
}

void CEventRunCompetitorListCtrl::Print()
{
    CDialogLib* dialogs = CDialogLib::Instance();
    if (dialogs == nullptr)
        return;
    std::string ids;
    // Ids are written as signed numbers, so 0x80000005 becomes -2147483643. The comma goes in
    // front of each id but the first.
    for (uint32_t key : SelectedRowKeys(*this))
        ids += (ids.empty() ? "" : ",") + std::to_string(static_cast<int32_t>(key));
    CParameters parameters;
    parameters.SetUInt("UniqueID", m_owner);
    parameters.SetString("FilterCompetitors", ids);
    dialogs->PrintWithTemplate(parameters, "CompetitorsInEvent.pmt", std::string());
}

int CEventRunCompetitorListCtrl::OnBeginDrag(int)
{
    m_strDragText = CompetitorDragText(*this, "Multiple Competitors");
    if (GetSelectedCount() == 0)
        return 0;
    // The drag starts as forbidden, and a target that accepts it sets another cursor in its
    // OnDragOver, as this class does.
    SetDragCursor(Qt::ForbiddenCursor);
    return 1;
}

int CEventRunCompetitorListCtrl::OnDragOver(QWidget*, int, int)
{
    if (m_owner == kNoOwner) {
        SetDragCursor(Qt::ForbiddenCursor);
        return 0;
    }
    SetDragCursor(Qt::ArrowCursor);
    return 1;
}

// Rows dropped on their own list change nothing, and neither does a source that is no CRMListCtrl,
// for which the cast gives null.
void CEventRunCompetitorListCtrl::OnDrop(QWidget* source)
{
    auto* list = dynamic_cast<CRMListCtrl*>(source);
    if (list != nullptr && list != this)
        AddCompetitorsFrom(*list);
}

// The row keys are taken as database competitor ids, so the source has to be a list whose rows are
// keyed that way.
void CEventRunCompetitorListCtrl::AddCompetitorsFrom(const CRMListCtrl& source)
{
    std::vector<uint32_t> keys;
    for (int row = source.GetNextSelectedItem(-1); row != -1; row = source.GetNextSelectedItem(row))
        keys.push_back(static_cast<uint32_t>(source.GetRowKey(row)));
    AddDatabaseCompetitors(keys);
}

void CEventRunCompetitorListCtrl::AddDatabaseCompetitors(const std::vector<uint32_t>& keys)
{
    CCompetitorDrop::AddDatabaseCompetitors(*GetRMComm(), m_owner, keys, this, CCompetitorDrop::EStyle::kList);
}

}  // namespace ravelo
