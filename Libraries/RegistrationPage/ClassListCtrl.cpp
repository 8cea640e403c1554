/*
 * Lists the classes found among an owner's competitors and lets the user add, rename and delete
 * them. CClassListCtrl serves any owner: SetOwner opens the view, and menu, keys and double click
 * all end in OnCommand. CDBClassListCtrl adapts it to the competitor database, reports the
 * selected classes to its window after a short delay, and takes competitors dropped on a class.
 * Init must come first, since it supplies the CRMComm that the rows and commands use. Deleting a
 * class means deleting its competitors, after a question.
 */
#include "Libraries/RegistrationPage/ClassListCtrl.h"

#include <algorithm>
#include <utility>

#include <QKeyEvent>

#include "Libraries/RegistrationPage/ClassDialog.h"
#include "console/controls/ImageList.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Loaded on first use and kept until the program ends, because menu items are handed a pointer to
// it.
const QImage& MenuStrip()
{
    static const QImage strip = LoadResourceImage(EResourceKind::kBitmap, CClassListCtrl::kMenuBitmap);
    return strip;
}

}  // namespace

CClassListCtrl::CClassListCtrl(QWidget* parent) : CRMListCtrl(parent) {}

CClassListCtrl::~CClassListCtrl() = default;

// The image list is kept as a pointer and passed on to the edit dialog as well, so it must outlive
// this control.
void CClassListCtrl::Init(CRMComm* comm, const CImageList* classImages)
{
    SetComm(nullptr, comm);
    m_pClassImages = classImages;
    m_strEmptyText = g_pLanguages->Translate("lgHeader_No_Classes_Available");
    SetImageList(classImages, LVSIL_SMALL);
    ShowViewColumn("lgHeader_Class");
    ShowViewColumn("lgHeader_Count");
}

void CClassListCtrl::SetOwner(uint32_t owner)
{
    // Having no owner means having no view; CloseView also resets m_owner.
    if (owner == kNoOwner) {
        CloseView();
        return;
    }
    CParameters parameters;
    parameters.SetUInt("UniqueID", owner);
    OpenViewWithParameters("lgView_CompetitorClass", 0, &parameters, 0);
    ShowViewColumn("lgHeader_Class");
    ShowViewColumn("lgHeader_Count");
    SortByViewColumn("lgHeader_Class");
    // Set last, because a CloseView during the opening would put it back to kNoOwner.
    m_owner = owner;
}

// Clears the owner along with the view, so the new, modify and delete branches of
// CClassListCtrl::OnCommand do nothing while no view is open.
void CClassListCtrl::CloseView()
{
    CRMListCtrl::CloseView();
    m_owner = kNoOwner;
}

void CClassListCtrl::OnViewOpened(CTTView& view)
{
    CRMListCtrl::OnViewOpened(view);
    // Applies only to the view now open, and only with a positive width; 0 keeps the width the
    // view brings.
    if (&view == GetOpenView() && m_nClassWidth > 0)
        SetColumnWidth(0, m_nClassWidth);
}

// Gives an empty string for a row that does not exist and also for a row whose class is empty. A
// caller that must tell them apart asks RowAt, as SetClassOf does.
std::string CClassListCtrl::GetClassAt(int row) const
{
    const CTTViewRow* viewRow = RowAt(row);
    const CTTViewCell* cell = viewRow != nullptr ? GetOpenView()->GetCell(*viewRow, "lgHeader_Class") : nullptr;
    return cell != nullptr ? cell->GetText() : std::string();
}

// The base fills the item first, then column 0 is overwritten with picture, name and count: a
// class "GT3" with a count of 12 reads "GT3 (12)". The other columns keep the base's text, and a
// missing count cell reads as 0.
int CClassListCtrl::GetDispInfo(LVITEMW* item) const
{
    CRMListCtrl::GetDispInfo(item);
    const CTTViewRow* row = RowAt(item->iItem);
    if (item->iSubItem != 0 || row == nullptr)
        return 1;
    const std::string name = GetClassAt(item->iItem);
    const CTTViewCell* count = GetOpenView()->GetCell(*row, "lgHeader_Count");
    item->mask |= LVIF_IMAGE;
    item->iImage = GetRMComm()->GetClassImage(name);
    item->pszText = QString::fromUtf8(
        (name + " (" + std::to_string(count != nullptr ? std::atoi(count->GetText()) : 0) + ")").c_str());
    return 1;
}

std::vector<std::string> CClassListCtrl::SelectedClasses() const
{
    std::vector<std::string> classes;
    // Starting at -1 finds the first selected row, passing a row finds the next one after it, and
    // -1 as the result ends the loop.
    for (int row = GetNextSelectedItem(-1); row != -1; row = GetNextSelectedItem(row))
        classes.push_back(GetClassAt(row));
    return classes;
}

// Returns true only after the user has agreed and the deletions are committed. When it returns
// false, nothing has been changed, so the callers keep the selection.
bool CClassListCtrl::DeleteClasses(CRMComm& comm, uint32_t owner, const std::vector<std::string>& classes,
                                   QWidget* parent)
{
    if (!IsClassOwnerHeld(comm, owner))
        return false;
    // Ids are gathered during the walk and deleted after it: the walk keeps its place inside the
    // CRMComm, and the user must agree first.
    std::vector<uint32_t> doomed;
    int real = 0;
    for (CBaseCompetitor* c = comm.GetFirstCompetitor(owner); c != nullptr; c = comm.GetNextCompetitor(owner))
        if (std::find(classes.begin(), classes.end(), c->m_class) != classes.end()) {
            doomed.push_back(c->m_id);
            // Placeholders are deleted but not counted. A class of three competitors and its
            // placeholder asks about 3, and a class with only a placeholder gets the short
            // question.
            real += c->m_lastName == CClassDialog::kPlaceholderName ? 0 : 1;
        }
    // The question says what goes with the classes: their competitors.
    std::string text = g_pLanguages->Translate("lgMsgGeneral_Delete_the_selected_classes");
    if (real > 0)
        text += "\r\n\r\n" + g_pLanguages->TranslateFormat("lgMsgGeneral_Delete_Class_Competitors", real);
    if (platform::ShowMessageBox(parent, text, g_pLanguages->Translate("lgTitle_Confirm_Class_Delete"),
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    for (uint32_t id : doomed)
        comm.DeleteCompetitor(owner, id);
    comm.Commit(0, 0);
    return true;
}

void CClassListCtrl::OnCommand(unsigned command)
{
    CDialogLib* dialogs = CDialogLib::Instance();
    switch (command) {
    case kNew:
        if (dialogs != nullptr && GetOwner() != kNoOwner)
            dialogs->EditClass(std::string(), true, GetOwner(), m_pClassImages);
        break;
    case kModify:
        // With several rows selected, the first one is edited.
        if (dialogs != nullptr && GetOwner() != kNoOwner && GetSelectedCount() > 0)
            dialogs->EditClass(GetClassAt(GetNextSelectedItem(-1)), false, GetOwner(), m_pClassImages);
        break;
    case kDelete:
        if (GetOwner() != kNoOwner && GetSelectedCount() > 0 &&
            DeleteClasses(*GetRMComm(), GetOwner(), SelectedClasses(), this))
            SelectAll(false);
        break;
    case kSelectAll:
        SelectAll(true);
        break;
    default:
        break;
    }
}

void CClassListCtrl::BuildContextMenu(CZTLMenu& menu) const
{
    const QImage* strip = &MenuStrip();
    const int selected = GetSelectedCount();
    const std::string single = selected == 1 ? GetClassAt(GetNextSelectedItem(-1)) : std::string();
    // Offered for the database only, because CClassDialog::CreateClass makes no class for another
    // owner.
    if (GetOwner() == kDatabaseOwner)
        menu.AppendImageItem(MF_STRING, kNew, g_pLanguages->Translate("lgLabel_Add_a_New_Class").c_str(), strip, 0);
    if (selected == 1)
        menu.AppendImageItem(MF_STRING, kModify, g_pLanguages->TranslateWithText("lgMenu_Modify", single).c_str(),
                             strip, 1);
    else
        menu.AppendImageItem(MF_GRAYED, kModify, g_pLanguages->Translate("lgMenu_Modify_Class").c_str(), strip, 1);
    // Must come before the delete entry is appended: the last item at this point is the modify
    // entry, at index 1 when the add entry is there and at index 0 when it is not.
    menu.GetMenu()->setDefaultAction(menu.GetItem(menu.GetMenuItemCount() - 1)->m_action);
    if (selected == 1)
        menu.AppendImageItem(MF_STRING, kDelete, (g_pLanguages->Translate("lgMenu_Delete") + " " + single).c_str(),
                             strip, 2);
    else if (selected > 1)
        menu.AppendImageItem(MF_STRING, kDelete, g_pLanguages->Translate("lgMenu_Delete_Classes").c_str(), strip, 2);
    else
        menu.AppendImageItem(MF_GRAYED, kDelete, g_pLanguages->Translate("lgLabel_Class").c_str(), strip, 2);
}

void CClassListCtrl::NotifyRClick()
{
    CZTLMenu menu;
    BuildContextMenu(menu);
    // A result of 0 means that no entry was chosen.
    if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
        OnCommand(command);
}

// Acts on the selection, not on the mouse position; with nothing selected the command does
// nothing.
void CClassListCtrl::mouseDoubleClickEvent(QMouseEvent*) { OnCommand(kModify); }

void CClassListCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // Shift is excluded here so that Shift+Insert reaches the modify branch below. A without Ctrl
    // falls through to the base class.
    if (event->key() == Qt::Key_Insert && !shift)
        OnCommand(kNew);
    else if (event->key() == Qt::Key_Delete)
        OnCommand(kDelete);
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
             (event->key() == Qt::Key_Insert && shift))
        OnCommand(kModify);
    else if (event->key() == Qt::Key_A && control)
        OnCommand(kSelectAll);
    else
        CRMListCtrl::keyPressEvent(event);
}

CDBClassListCtrl::CDBClassListCtrl(QWidget* parent) : CClassListCtrl(parent)
{
    SetDropEnabled(true);
    // A report list without column header.
    SetHeaderShown(false);
    // One run per start: OnSelectionTimer is called once after the last restart, not repeatedly.
    m_selectionTimer.setSingleShot(true);
    // A coarse timer may end a few milliseconds early: the filter waits the whole delay.
    m_selectionTimer.setTimerType(Qt::PreciseTimer);
    m_selectionTimer.setInterval(kSelectionDelayMs);
    QObject::connect(&m_selectionTimer, &QTimer::timeout, this, [this] { OnSelectionTimer(); });
}

CDBClassListCtrl::~CDBClassListCtrl() = default;

// The competitor list is not owned; it serves to recognise the source of a drag and to read its
// selection. The window's callbacks may be empty and are tested before each call.
void CDBClassListCtrl::Init(CRMComm* comm, const CImageList* classImages, CRMListCtrl* competitorList,
                            SClassFilterWindow window)
{
    CClassListCtrl::Init(comm, classImages);
    // Its columns keep the view's widths; the window opens the view, sorted by class.
    m_nClassWidth = 0;
    SortByViewColumn("lgHeader_Class");
    m_pCompetitorList = competitorList;
    m_window = std::move(window);
}

// Starting a running QTimer begins its delay anew, so a quick series of selection changes leads to
// one filter call. The search is cleared at once, without waiting for the timer.
void CDBClassListCtrl::RestartSelectionTimer()
{
    m_selectionTimer.start();
    if (m_window.clearSearch)
        m_window.clearSearch();
}

void CDBClassListCtrl::NotifyItemChanged(int, unsigned oldState, unsigned newState)
{
    // The XOR keeps the bits that changed. From focused (0x1) to focused and selected (0x3) it
    // gives 0x2 and restarts the timer; from selected (0x2) to 0x3 it gives 0x1, a mere change of
    // focus, and does nothing.
    if (((oldState ^ newState) & LVIS_SELECTED) != 0)
        RestartSelectionTimer();
}

void CDBClassListCtrl::NotifyRClick()
{
    RestartSelectionTimer();
    CClassListCtrl::NotifyRClick();
}

void CDBClassListCtrl::OnSelectionTimer()
{
    m_selectionTimer.stop();
    const std::vector<std::string> classes = SelectedClasses();
    // Compares regardless of order: after {A, B} was reported, {B, A} counts as the same. Equal
    // sizes plus every name found is enough because each class has one row.
    const bool same = classes.size() == m_toldClasses.size() &&
                      std::all_of(classes.begin(), classes.end(), [this](const std::string& c) {
                          return std::find(m_toldClasses.begin(), m_toldClasses.end(), c) != m_toldClasses.end();
                      });
    if (same)
        return;
    // Stored before the callback, so a timer run caused by the callback already compares with the
    // new selection.
    m_toldClasses = classes;
    if (m_window.applyClassFilter)
        m_window.applyClassFilter(classes);
}

int CDBClassListCtrl::GetDispInfo(LVITEMW* item) const
{
    // Calls CRMListCtrl directly and so skips the text of CClassListCtrl::GetDispInfo: the name
    // stays without a count in brackets, and only the picture is added.
    CRMListCtrl::GetDispInfo(item);
    if (item->iSubItem == 0 && RowAt(item->iItem) != nullptr) {
        item->mask |= LVIF_IMAGE;
        item->iImage = GetRMComm()->GetClassImage(GetClassAt(item->iItem));
    }
    return 1;
}

void CDBClassListCtrl::OnCommand(unsigned command)
{
    // The database's list asks before it looks at the selection.
    if (command == kDelete) {
        // Uses the database id itself instead of GetOwner, so it does not depend on SetOwner
        // having been called. With no class selected the question still comes, but no competitor
        // matches.
        if (DeleteClasses(*GetRMComm(), kDatabaseOwner, SelectedClasses(), this))
            SelectAll(false);
        return;
    }
    CClassListCtrl::OnCommand(command);
}

void CDBClassListCtrl::BuildContextMenu(CZTLMenu& menu) const
{
    CClassListCtrl::BuildContextMenu(menu);
    // Only the greyed delete entry gets another text; with a selection the base's wording stands.
    if (GetSelectedCount() == 0)
        menu.SetItemText(
            kDelete,
            QString::fromUtf8(
                g_pLanguages->TranslateWithText("lgMenu_Delete_Class", g_pLanguages->Translate("lgLabel_Class"))
                    .c_str()),
            0);
}

// Only the competitor list may drop here. Another source, or none, gets the forbidden cursor and
// 0.
int CDBClassListCtrl::OnDragOver(QWidget* source, int x, int y)
{
    if (source == nullptr || source != m_pCompetitorList) {
        SetDragCursor(Qt::ForbiddenCursor);
        return 0;
    }
    return CClassListCtrl::OnDragOver(source, x, y);
}

void CDBClassListCtrl::OnDrop(QWidget* source)
{
    // Read before the base class handles the drop, as the highlighted row is the only record of
    // the target and the base may clear it.
    const int row = GetDropHighlight();
    CClassListCtrl::OnDrop(source);
    if (source == nullptr || source != m_pCompetitorList || row < 0)
        return;
    // Gathered in full before the first change, so the selection is not read while the records
    // behind it are being altered.
    std::vector<uint32_t> competitors;
    for (int item = m_pCompetitorList->GetNextSelectedItem(-1); item != -1;
         item = m_pCompetitorList->GetNextSelectedItem(item))
        competitors.push_back(static_cast<uint32_t>(m_pCompetitorList->GetRowKey(item)));
    SetClassOf(competitors, row);
    m_pCompetitorList->SelectAll(false);
}

void CDBClassListCtrl::SetClassOf(const std::vector<uint32_t>& competitors, int row)
{
    const std::string name = GetClassAt(row);
    // An empty name alone is no reason to stop: a drop on an existing row with an empty class
    // takes the competitors out of their class. Only a row that is gone ends the method.
    if (name.empty() && RowAt(row) == nullptr)
        return;
    // Competitors without a change record are skipped, and one commit after the loop covers all
    // the others.
    for (uint32_t id : competitors)
        if (CModifyCompetitor* change = GetRMComm()->ModifyCompetitor(kDatabaseOwner, id))
            change->m_class = name;
    GetRMComm()->Commit(0, 0);
}

}  // namespace ravelo
