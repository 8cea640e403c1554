/*
 * Shows the competitors of the database owner as a list in report or icon mode and carries out the
 * commands on them. Rows come from the open view, and each row's key leads back to the competitor
 * through the comm object, for its text, tip and colours as well as for the commands. Context
 * menu, keyboard and double click all end in OnCommand, which hands over to the dialogs, the comm
 * object or the shared competitor helpers. Opening a view sets up columns, sorting and icon
 * layout, and OnRowsChanged tells the owner of the list about new rows.
 */
#include "Libraries/RegistrationPage/DatabaseCompetitorListCtrl.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>

#include "Libraries/RegistrationPage/CompetitorDrop.h"
#include "Libraries/RegistrationPage/CompetitorListCells.h"
#include "console/controls/ImageList.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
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

constexpr uint32_t kNormalColours = 0x00000301;
constexpr uint32_t kTextColour = 0x10000000;
// Icon mode's text, as the list control's buffer holds it.
constexpr size_t kIconTextBytes = 512;
// The view's own widths cut two-digit numbers.
constexpr int kNarrowestColumn = 60;

}  // namespace

CDatabaseCompetitorListCtrl::CDatabaseCompetitorListCtrl(QWidget* parent) : CRMListCtrl(parent)
{
    SetDragEnabled(true);
    m_bRowNumberColumn = true;
}

// Columns are saved only in report mode. While icons show, the list holds their single column, and
// saving that would overwrite the operator's report layout.
CDatabaseCompetitorListCtrl::~CDatabaseCompetitorListCtrl()
{
    if (!m_bKeepsSettings)
        return;
    if (!m_bIconView && GetOpenView() != nullptr)
        SaveColumnSettings(kListName);
    if (m_pModule != nullptr)
        m_pModule->SetSetting(kIconViewSetting, m_bIconView ? 1 : 0);
}

void CDatabaseCompetitorListCtrl::Init(CBaseModule* module, CRMComm* comm, const CImageList* classImages)
{
    m_pModule = module;
    SetComm(nullptr, comm);
    m_pClassImages = classImages;
    SetImageList(classImages, LVSIL_SMALL);
    m_strEmptyText = g_pLanguages->Translate("lgLabel_ThereAreNoItemsToView");
    // Starts from the present mode, which also stays in force when there is no module to ask.
    int icon = m_bIconView ? 1 : 0;
    if (module != nullptr)
        module->GetSetting(kIconViewSetting, icon, icon);
    SetIconView(icon != 0);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_INFOTIP);
}

void CDatabaseCompetitorListCtrl::SetIconView(bool icon)
{
    m_bIconView = icon;
    ApplyCompetitorIconLayout(*this, m_bIconView, m_reportColumns);
}

// Besides showing columns this stores the indexes of the registration and class columns, which the
// context menu and the class picture depend on. They belong to this view and have to be found
// again for every view opened.
void CDatabaseCompetitorListCtrl::ShowDefaultColumns(CTTView& view)
{
    m_nRegistrationColumn = view.FindColumnIndex("lgHeader_Car_RegNumber");
    m_nClassColumn = view.FindColumnIndex("lgHeader_Class");
    SortByViewColumn("lgHeader_Class");
    for (const char* key :
         {"lgHeader_No", "lgHeader_First_Name", "lgHeader_Last_Name", "lgHeader_Class", "lgHeader_Car_Transponders"})
        ShowViewColumn(key);
}

void CDatabaseCompetitorListCtrl::OnViewOpened(CTTView& view)
{
    CRMListCtrl::OnViewOpened(view);
    // A notification for a view other than the list's open one ends here, before it can touch
    // columns or indexes.
    if (&view != GetOpenView())
        return;
    WidenNarrowColumns();
    // Still needed although its columns are hidden straight away, since it also finds the column
    // indexes and sets the sort order.
    ShowDefaultColumns(view);
    // The stored columns, or the view's default ones, replace the list's defaults.
    HideAllColumns();
    CZTLListCtrl::LoadColumnSettings(kListName);
    // Columns put aside by icon mode belong to the layout before this one. They are forgotten
    // first, so that leaving icon mode can't bring them back.
    m_reportColumns.clear();
    ApplyCompetitorIconLayout(*this, m_bIconView, m_reportColumns);
    if (OnRowsChanged)
        OnRowsChanged();
}

void CDatabaseCompetitorListCtrl::OnViewUpdate(int code, CTTView& view)
{
    CRMListCtrl::OnViewUpdate(code, view);
    if (&view == GetOpenView() && OnRowsChanged)
        OnRowsChanged();
}

// Raises a width of 35 to 60 and leaves one of 120 as it is.
void CDatabaseCompetitorListCtrl::WidenNarrowColumns()
{
    CObjectMap<unsigned long, CZTLHeaderColumn>::Position at;
    for (CZTLHeaderColumn* c = m_columns.GetFirst(at); c != nullptr; c = m_columns.GetNext(at))
        c->m_nWidth = std::max(c->m_nWidth, kNarrowestColumn);
}

// Null for a row without a view row (key -1), without a comm object or when the lookup finds
// nobody; callers have to expect that.
const CBaseCompetitor* CDatabaseCompetitorListCtrl::CompetitorAt(int row) const
{
    const int key = GetRowKey(row);
    if (key == -1 || GetRMComm() == nullptr)
        return nullptr;
    return GetRMComm()->GetCompetitor(kDatabaseOwner, static_cast<uint32_t>(key));
}

int CDatabaseCompetitorListCtrl::GetDispInfo(LVITEMW* item) const
{
    const CBaseCompetitor* competitor = CompetitorAt(item->iItem);
    if (competitor != nullptr)
        FillCompetitorItem(*this, item, *competitor, m_bIconView, kIconTextBytes, m_nClassColumn);
    // Returned for a missing competitor too, in which case the item is left as it came.
    return 1;
}

int CDatabaseCompetitorListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    // The row-number column brings its own colours, so it is tried first; without a theme the cell
    // keeps the colours already in the request.
    if (DrawRowNumberCell(*this, draw) || g_pUITheme == nullptr)
        return 1;
    draw->clrTextBk = g_pUITheme->GetColor(kNormalColours);
    draw->clrText = g_pUITheme->GetColor(kTextColour + kNormalColours);
    return 1;
}

std::string CDatabaseCompetitorListCtrl::GetInfoTip(int row) const
{
    const CBaseCompetitor* competitor = CompetitorAt(row);
    return competitor != nullptr ? CompetitorInfoTip(*competitor) : std::string();
}

bool CDatabaseCompetitorListCtrl::event(QEvent* event)
{
    // Tool-tip events are used up by the tip helper, and all others go on to the base class.
    return ShowRowInfoTip(*this, event, [this](int row) { return GetInfoTip(row); }) || CRMListCtrl::event(event);
}

// The subject is put into the edit, delete and reset texts: the driver's name for one selected
// row, the plural word for several, the singular word for none or when the name can't be found.
void CDatabaseCompetitorListCtrl::BuildContextMenu(CZTLMenu& menu) const
{
    std::string subject = g_pLanguages->Translate("lgLabel_Competitor");
    const int selected = GetSelectedCount();
    if (selected == 1) {
        // The name of the database competitor the row's registration names.
        const CTTViewRow* row = GetSelectedRow();
        const CTTViewCell* registration = row != nullptr ? row->GetCell(m_nRegistrationColumn) : nullptr;
        const CBaseCompetitor* c =
            registration != nullptr ? GetRMComm()->FindCompetitorByRegistration(kDatabaseOwner, registration->GetText())
                                    : nullptr;
        // A single ampersand in a menu text marks a shortcut letter, so those in the name are
        // escaped.
        if (c != nullptr)
            subject = EscapeAmpersands(c->GetDriverDisplayName(CBaseCompetitor::kFullName));
    } else if (selected > 1) {
        subject = g_pLanguages->Translate("lgLabel_Competitors");
    }
    const QImage* strip = &CompetitorMenuStrip();
    const auto text = [&subject](const char* key) { return g_pLanguages->TranslateWithText(key, subject); };
    if (selected > 0 && m_target != kNoTarget) {
        // The event bit in the target id tells a group from a run, and only the wording depends on
        // it.
        const bool group = (m_target & CRMComm::kEventBit) != 0;
        menu.AppendItem(
            MF_STRING, kAddToTarget,
            g_pLanguages->Translate(group ? "lgMenu_Add_Competitor_To_Group" : "lgMenu_Add_Competitor_To_Run").c_str());
        menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    }
    // Commands that need a selection are greyed without one, whereas the add command above is left
    // out altogether.
    const unsigned withSelection = selected > 0 ? MF_STRING : MF_GRAYED;
    menu.AppendImageItem(MF_STRING, kNew, g_pLanguages->Translate("lgMenu_Add_Competitor").c_str(), strip, 0);
    menu.AppendImageItem(withSelection, kEdit, text("lgMenu_Edit_Competitor").c_str(), strip, 1);
    // Makes the edit entry the default by taking the last item appended so far, so this line has
    // to stay directly after it. A double click on a selection does the same.
    menu.GetMenu()->setDefaultAction(menu.GetItem(menu.GetMenuItemCount() - 1)->m_action);
    menu.AppendImageItem(withSelection, kDelete, text("lgMenu_Delete_Competitor").c_str(), strip, 2);
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendImageItem(withSelection, kResetTransponders, text("lgMenu_Reset_Transponders").c_str(), strip, 12);
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendItem(MF_STRING, kSelectAll, g_pLanguages->Translate("lgMenu_Select_All").c_str());
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendImageItem(MF_STRING, kChooseColumns, g_pLanguages->Translate("lgMenu_Change_Column_Settings").c_str(),
                         strip, 10);
}

void CDatabaseCompetitorListCtrl::NotifyRClick()
{
    CZTLMenu menu;
    BuildContextMenu(menu);
    // Zero means that the menu was closed without a choice.
    if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
        OnCommand(command);
}

void CDatabaseCompetitorListCtrl::mouseDoubleClickEvent(QMouseEvent*)
{
    OnCommand(GetSelectedCount() == 0 ? kNew : kEdit);
}

void CDatabaseCompetitorListCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (ListAcceleratorCommand(*event)) {
    case kAccelNew:
        OnCommand(kNew);
        break;
    case kAccelDelete:
        OnCommand(kDelete);
        break;
    case kAccelEdit:
        OnCommand(kEdit);
        break;
    case kAccelSelectAll:
        OnCommand(kSelectAll);
        break;
    default:
        // Keys outside the accelerator table, whose command is 0, keep their usual effect in the
        // list.
        CRMListCtrl::keyPressEvent(event);
        break;
    }
}

// Commands not listed are ignored. Printing has no entry in this list's menu or keys, so it has to
// be asked for from outside.
void CDatabaseCompetitorListCtrl::OnCommand(unsigned command)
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
    case kAddToTarget:
        AddSelectedToTarget();
        break;
    default:
        break;
    }
}

void CDatabaseCompetitorListCtrl::NewCompetitor()
{
    if (CDialogLib* dialogs = CDialogLib::Instance())
        dialogs->NewCompetitor(kDatabaseOwner, m_presetClass);
}

void CDatabaseCompetitorListCtrl::EditSelected()
{
    CDialogLib* dialogs = CDialogLib::Instance();
    if (GetSelectedCount() == 0 || dialogs == nullptr)
        return;
    // Each selected competitor is added to the dialog first, and the dialog is shown once for all
    // of them.
    for (uint32_t key : SelectedRowKeys(*this))
        dialogs->OpenCarDriverDialogForEvent(kDatabaseOwner, key, false);
    dialogs->ShowCarDriverDialog();
}

void CDatabaseCompetitorListCtrl::DeleteSelected()
{
    // Asked also without a selection.
    if (platform::ShowMessageBox(this, g_pLanguages->Translate("lgMsgGeneral_Delete_the_selected_competitors"),
                                 g_pLanguages->Translate("lgTitle_Confirm_Competitor_Delete"),
                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (GetSelectedCount() == 0)
        return;
    CRMComm* comm = GetRMComm();
    // The keys are copied out before the first deletion, so the loop does not depend on rows or
    // selection staying as they are. One commit covers all deletions.
    for (uint32_t key : SelectedRowKeys(*this))
        comm->DeleteCompetitor(kDatabaseOwner, key);
    SelectAll(false);
    comm->Commit(0, 0);
}

void CDatabaseCompetitorListCtrl::ResetTransponders()
{
    // Takes every selected competitor, as the filter refuses none.
    ResetSelectedTransponders(*this, kDatabaseOwner, [](const CBaseCompetitor&) { return true; });
}

// Names the selected competitors in the report's parameters, or else the shown rows when the list
// is narrowed. When all of the database is shown, no filter is set.
void CDatabaseCompetitorListCtrl::Print()
{
    CDialogLib* dialogs = CDialogLib::Instance();
    if (dialogs == nullptr)
        return;
    CParameters parameters;
    parameters.SetUInt("UniqueID", kDatabaseOwner);
    std::vector<uint32_t> ids = SelectedRowKeys(*this);
    // Without a selection the shown rows are named only when they are not the whole database.
    if (ids.empty() && GetItemCount() != GetRMComm()->GetCompetitorCount(kDatabaseOwner))
        for (int row = 0; row < GetItemCount(); ++row)
            if (GetRowKey(row) != -1)
                ids.push_back(static_cast<uint32_t>(GetRowKey(row)));
    if (!ids.empty()) {
        std::string text;
        // Ids are joined as signed numbers: 7 and 12 give "7,12", and 0xFFFFFFFE is written as -2.
        for (uint32_t id : ids)
            text += (text.empty() ? "" : ",") + std::to_string(static_cast<int32_t>(id));
        parameters.SetString("FilterCompetitors", text);
    }
    dialogs->PrintWithTemplate(parameters, kPrintTemplate, std::string());
}

// Stores the caption before the drag begins and answers 0 without a selection. The cursor starts
// out as forbidden.
int CDatabaseCompetitorListCtrl::OnBeginDrag(int)
{
    m_strDragText = CompetitorDragText(*this, g_pLanguages->Translate("lgLabel_Multiple_Competitors"));
    if (GetSelectedCount() == 0)
        return 0;
    SetDragCursor(Qt::ForbiddenCursor);
    return 1;
}

void CDatabaseCompetitorListCtrl::AddSelectedToTarget()
{
    // Expects a target and a selection; the context menu offers the command only when it has both.
    CCompetitorDrop::AddDatabaseCompetitors(*GetRMComm(), m_target, SelectedRowKeys(*this), this,
                                            CCompetitorDrop::EStyle::kDatabase);
}

}  // namespace ravelo
