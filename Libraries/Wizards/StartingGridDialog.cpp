/*
 * Shows the starting order of one run as an editable list, with header, footer and extra-data
 * settings, and writes it back through the result-manager client. The list control holds the grid
 * as a vector of competitor ids and empty places, in which the index alone decides the start
 * position. The editor dialog loads that vector shortly after opening; task pane and context menu
 * both end in its OnCommand, which changes the list, saves, prints, exports or opens a sub-dialog.
 * Client and run id must be set before the dialog is shown, because its initialisation reads from
 * them. The dialogs build their controls from templates registered at static initialisation and
 * find them again by control id.
 */
#include "Libraries/Wizards/StartingGridDialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <set>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/SetupPage/settings/RunDefaultsPage.h"
#include "Libraries/Wizards/MergeDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ImageList.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyRun.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr unsigned kTaskPictures = 11122;
constexpr int kCustomFieldType = 3;
// Code stored for the class in "StartingGridData". The same combo uses -1 for none and 0 to 7 for
// custom fields, so this value must stay outside that range.
constexpr int64_t kClassData = 1000;
constexpr COLORREF kGridColour = RGB(23, 145, 217);
constexpr const char* kProfileSection = "Starting Grid";
constexpr const char* kInvertEntry = "Invert Top";

QString Text(const char* key) { return QString::fromStdString(TranslateKey(key)); }

// OK and Cancel at the right of a row.
QHBoxLayout* OkCancel(CZTLDialog& d)
{
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* ok = DialogControl<QPushButton>(d, IDOK, "lgButton_OK");
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    auto* cancel = DialogControl<QPushButton>(d, IDCANCEL, "lgButton_Cancel");
    QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

// The ids given here are the ones OnInitDialog, FillCombos and SaveGrid look the controls up by.
// The object name "tasks place" is likewise a lookup key: the task pane is created inside that
// widget later, and its width of 200 matches the rectangle used there.
void BuildEditor(CZTLDialog& d)
{
    using D = CStartingGridDialog;
    auto* body = new QHBoxLayout(&d);
    auto* tasks = new QWidget(&d);
    tasks->setObjectName("tasks place");
    tasks->setFixedWidth(200);
    body->addWidget(tasks);
    auto* right = new QVBoxLayout();
    right->addWidget(DialogControl<CStartingGridListCtrl>(d, D::kListId), 1);
    auto* form = new QFormLayout();
    for (const auto& [id, key] :
         {std::pair{D::kHeaderId, "lgLabel_Header_Note"}, std::pair{D::kFooterId, "lgLabel_Footer_Note"},
          std::pair{D::kDataId, "lgLabel_Additional_Data"}}) {
        auto* combo = DialogControl<QComboBox>(d, id);
        // Header and footer take free text; the data combo holds fixed codes behind its entries,
        // so typing into it is not allowed.
        combo->setEditable(id != D::kDataId);
        form->addRow(DialogControl<CUTF8Static>(d, -1, key), combo);
    }
    right->addLayout(form);
    right->addLayout(OkCancel(d));
    body->addLayout(right, 1);
}

void BuildInvert(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* row = new QHBoxLayout();
    row->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Invert_Top"));
    auto* count = DialogControl<QSpinBox>(d, CInvertDialog::kCountId);
    // The range also bounds what the profile can bring in: QSpinBox clamps setValue, so a stored 0
    // shows as 1 and 5000 as 999.
    count->setRange(1, 999);
    row->addWidget(count, 1);
    column->addLayout(row);
    column->addLayout(OkCancel(d));
}

void BuildLayout(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* area = DialogControl<QWidget>(d, CStartingGridLayoutDialog::kPageId);
    area->setLayout(new QVBoxLayout());
    area->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area, 1);
    column->addLayout(OkCancel(d));
}

// The comma expression runs the three registrations while the file's statics are initialised and
// then yields true. The list's constructor names the constant to refer to it.
const bool kRegistered = (RegisterDialogTemplate(CStartingGridDialog::kTemplateId, BuildEditor),
                          RegisterDialogTemplate(CInvertDialog::kTemplateId, BuildInvert),
                          RegisterDialogTemplate(CStartingGridLayoutDialog::kTemplateId, BuildLayout), true);

std::string DisplayName(const CBaseCompetitor& c)
{
    if (c.GetFirstName().empty())
        return c.GetLastName();
    if (c.GetLastName().empty())
        return c.GetFirstName();
    return c.GetFirstName() + " " + c.GetLastName();
}

}  // namespace

// --- The list -----------------------------------------------------------------------------------

CStartingGridListCtrl::CStartingGridListCtrl(QWidget* parent) : CZTLListCtrl(parent)
{
    (void)kRegistered;
    // The control keeps no row texts of its own. It is told a row count by Refill and asks
    // GetDispInfo for the text of a cell, so m_grid and m_comments are the sole data to keep
    // right.
    SetOwnerData(true);
    SetDragEnabled(true);
    SetDropEnabled(true);
}

// Stores the client and run without reading anything; Load must follow before there are rows to
// show.
void CStartingGridListCtrl::SetComm(CRMComm* comm, uint32_t runId)
{
    m_pRMComm = comm;
    m_runId = runId;
}

// Gives null for no client, an index outside the grid (a selection of -1 included) and an empty
// place. Callers use that null as their test for a row without a competitor. The competitor is
// looked up afresh on each call, since the grid keeps ids and not pointers.
CBaseCompetitor* CStartingGridListCtrl::CompetitorAt(int index) const
{
    if (m_pRMComm == nullptr || index < 0 || index >= static_cast<int>(m_grid.size()) ||
        m_grid[static_cast<size_t>(index)] == kEmpty)
        return nullptr;
    return m_pRMComm->GetCompetitor(m_runId, m_grid[static_cast<size_t>(index)]);
}

std::string CStartingGridListCtrl::CommentOf(uint32_t id) const
{
    const auto found = m_comments.find(id);
    return found != m_comments.end() ? found->second : std::string();
}

// Rebuilds the grid from the client's competitors, leaving out hidden ones, and drops unsaved
// moves and comments. Comments are copied into m_comments so that edits stay local until Save.
void CStartingGridListCtrl::Load()
{
    m_grid.clear();
    m_comments.clear();
    std::vector<CBaseCompetitor*> entries;
    if (m_pRMComm != nullptr)
        for (CBaseCompetitor* c = m_pRMComm->GetFirstCompetitor(m_runId); c != nullptr;
             c = m_pRMComm->GetNextCompetitor(m_runId))
            if (!c->IsHidden()) {
                entries.push_back(c);
                m_comments[c->m_id] = c->m_gridComment;
            }
    // Unnumbered competitors (0) after all numbered ones.
    std::stable_sort(entries.begin(), entries.end(), [](const CBaseCompetitor* a, const CBaseCompetitor* b) {
        // 0x10000 is 65536, one above the largest 16-bit position, so a competitor at 65535 still
        // sorts before an unnumbered one. The stable sort keeps the client's order among equal
        // positions and among the unnumbered.
        const unsigned pa = a->m_startPosition == 0 ? 0x10000u : a->m_startPosition;
        const unsigned pb = b->m_startPosition == 0 ? 0x10000u : b->m_startPosition;
        return pa < pb;
    });
    for (size_t i = 0; i < entries.size(); ++i) {
        // Places missing between two numbered neighbours become empty rows. Positions 2 and 5 give
        // a gap of 5 - 2 - 1 = 2, so two empty places go between them and the later one keeps its
        // number on Save. Equal positions give -1 and add nothing; a gap above kMaxGap is closed
        // up instead of filled.
        if (i > 0 && entries[i]->m_startPosition != 0 && entries[i - 1]->m_startPosition != 0) {
            const int gap = entries[i]->m_startPosition - entries[i - 1]->m_startPosition - 1;
            if (gap > 0 && gap <= kMaxGap)
                m_grid.insert(m_grid.end(), static_cast<size_t>(gap), kEmpty);
        }
        m_grid.push_back(entries[i]->m_id);
    }
    Refill();
}

// Needed after a change to the length or the order of m_grid. An inversion leaves the count as it
// was, so the explicit repaint is what brings the new order to the screen.
void CStartingGridListCtrl::Refill()
{
    SetItemCount(static_cast<int>(m_grid.size()));
    viewport()->update();
}

// Turns row indexes into start positions and sends all changes with one commit at the end. Hidden
// competitors were never loaded, so their positions stay untouched.
void CStartingGridListCtrl::Save()
{
    if (m_pRMComm == nullptr)
        return;
    for (size_t i = 0; i < m_grid.size(); ++i) {
        // An empty place writes nothing but still uses up its index: with A, empty, B the
        // positions become 1 and 3. A competitor that has left the run since Load is passed over
        // in the same way, and its number stays free.
        if (m_grid[i] == kEmpty || m_pRMComm->GetCompetitor(m_runId, m_grid[i]) == nullptr)
            continue;
        CModifyCompetitor* copy = m_pRMComm->ModifyCompetitor(m_runId, m_grid[i]);
        if (copy == nullptr)
            continue;
        // Positions count from 1, the index from 0; CellText shows the same number.
        copy->m_startPosition = static_cast<uint16_t>(i + 1);
        if (const auto found = m_comments.find(m_grid[i]); found != m_comments.end())
            copy->SetGridComment(found->second);
    }
    m_pRMComm->Commit(0, 0);
}

// Reverses the first count rows. A negative count, or one beyond the end, means the whole grid.
// With A B C D and a count of 3 the result is C B A D; empty places are turned round like any
// other row.
void CStartingGridListCtrl::InvertTop(int count)
{
    const size_t n =
        count < 0 || static_cast<size_t>(count) > m_grid.size() ? m_grid.size() : static_cast<size_t>(count);
    std::reverse(m_grid.begin(), m_grid.begin() + static_cast<std::ptrdiff_t>(n));
    Refill();
}

void CStartingGridListCtrl::Move(int from, int to)
{
    const int size = static_cast<int>(m_grid.size());
    if (from < 0 || from >= size || to < 0 || to >= size || from == to)
        return;
    // The target index is valid after the removal in both directions. Moving row 1 to row 3 in A B
    // C D E first leaves A C D E, and inserting at 3 gives A C D B E, with B on row 3. For the
    // last row the insertion point is the end of the shortened vector.
    const uint32_t entry = m_grid[static_cast<size_t>(from)];
    m_grid.erase(m_grid.begin() + from);
    m_grid.insert(m_grid.begin() + to, entry);
    // The length is unchanged and rows outside the two indexes keep their content, so this range
    // is enough to redraw.
    RedrawItems(std::min(from, to), std::max(from, to));
}

// Puts an empty place before the row, so that row and all later ones move back one position. An
// index equal to the size is allowed and appends.
void CStartingGridListCtrl::InsertEmpty(int index)
{
    if (index < 0 || index > static_cast<int>(m_grid.size()))
        return;
    m_grid.insert(m_grid.begin() + index, kEmpty);
    Refill();
}

// Removes the row if it is an empty place and leaves competitors alone; later rows move up by one.
void CStartingGridListCtrl::RemoveEmpty(int index)
{
    if (index < 0 || index >= static_cast<int>(m_grid.size()) || m_grid[static_cast<size_t>(index)] != kEmpty)
        return;
    m_grid.erase(m_grid.begin() + index);
    Refill();
}

// Moves the row to the end and closes its place: sending back row 1 of A B C D gives A C D B.
// Empty places can be sent back too.
void CStartingGridListCtrl::SendToBack(int index)
{
    if (index < 0 || index >= static_cast<int>(m_grid.size()))
        return;
    const uint32_t entry = m_grid[static_cast<size_t>(index)];
    m_grid.erase(m_grid.begin() + index);
    m_grid.push_back(entry);
    Refill();
}

// Takes the row out of the local grid, whatever it holds. Removing the competitor from the run is
// a separate call, made by the dialog's delete command.
void CStartingGridListCtrl::RemoveEntry(int index)
{
    if (index < 0 || index >= static_cast<int>(m_grid.size()))
        return;
    m_grid.erase(m_grid.begin() + index);
    Refill();
}

// Column numbers are those given at insertion, not the order on screen: 0 is the comment although
// it is shown last. An empty place yields blank text in every column, its position included.
std::string CStartingGridListCtrl::CellText(int row, int column) const
{
    const CBaseCompetitor* c = CompetitorAt(row);
    if (c == nullptr)
        return {};
    switch (column) {
    case 0:
        return CommentOf(c->m_id);
    case 1:
        return std::to_string(row + 1);
    case 2:
        return c->GetNumber();
    case 3:
        return DisplayName(*c);
    default:
        return c->GetClass();
    }
}

int CStartingGridListCtrl::GetDispInfo(LVITEMW* item) const
{
    if ((item->mask & LVIF_TEXT) == 0)
        return 0;
    item->pszText = QString::fromStdString(CellText(item->iItem, item->iSubItem));
    return 1;
}

int CStartingGridListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    // Comment and start position, columns 0 and 1, get the grid colour; the competitor's own data
    // is black.
    draw->clrText = draw->iSubItem <= 1 ? kGridColour : RGB(0, 0, 0);
    return 1;
}

// True on a row without a competitor, which has no id to file a comment under. In the Win32
// notification of this kind, true refuses the edit.
bool CStartingGridListCtrl::NotifyBeginLabelEdit(int item, QLineEdit&) { return CompetitorAt(item) == nullptr; }

// Stores the text under the competitor's id, so the comment follows the competitor when rows move.
// A null text changes nothing. The return value is false in either case, because the cell gets its
// text from m_comments through CellText; the run sees the comment on the next Save.
bool CStartingGridListCtrl::NotifyEndLabelEdit(int item, const QString* text)
{
    const CBaseCompetitor* c = CompetitorAt(item);
    if (text != nullptr && c != nullptr) {
        m_comments[c->m_id] = text->toStdString();
        RedrawItems(item, item);
    }
    return false;
}

// Empty places cannot be dragged, as 0 is returned before the drag state is set. Otherwise the row
// is remembered for OnDrop, and its number and name become the drag text.
int CStartingGridListCtrl::OnBeginDrag(int item)
{
    const CBaseCompetitor* c = CompetitorAt(item);
    if (c == nullptr)
        return 0;
    CZTLListCtrl::OnBeginDrag(item);
    m_dragIndex = item;
    m_strDragText = c->GetNumber() + " " + DisplayName(*c);
    SetItemState(item, 0, LVIS_SELECTED);
    return 1;
}

void CStartingGridListCtrl::OnDrop(QWidget* source)
{
    // The highlighted row is the drop target and is read before the base class handles the drop,
    // so nothing done there can alter it.
    const int to = GetDropHighlight();
    CZTLListCtrl::OnDrop(source);
    // Only a drag begun in this same list reorders the grid, since m_dragIndex refers to its rows.
    // The index is reset afterwards, and Move rejects the -1.
    if (source == this && to >= 0)
        Move(m_dragIndex, to);
    m_dragIndex = -1;
}

void CStartingGridListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = HitTest(viewport()->mapFromGlobal(event->globalPos()));
    if (row < 0)
        return;
    // OnCommand works on the selected row, not on the mouse position, so the clicked row has to be
    // selected before the menu opens.
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    CZTLMenu menu;
    menu.AppendItem(0, CStartingGridDialog::kSendToBack, TranslateKey("lgMenu_Send_To_Back").c_str());
    menu.AppendItem(MF_SEPARATOR, 0, "");
    menu.AppendItem(0, CStartingGridDialog::kInsertEmpty, TranslateKey("lgMenu_Insert_Empty_Place").c_str());
    menu.AppendItem(0, CStartingGridDialog::kDeleteEmpty, TranslateKey("lgMenu_Delete_Empty_Place").c_str());
    menu.AppendItem(MF_SEPARATOR, 0, "");
    menu.AppendItem(0, CStartingGridDialog::kDeleteCompetitor,
                    TranslateKey("lgMenu_Delete_Selected_Competitor").c_str());
    menu.AppendItem(MF_SEPARATOR, 0, "");
    menu.AppendItem(0, CStartingGridDialog::kEditComment, TranslateKey("lgMenu_Edit_Comment").c_str());
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    // 0 means that no entry was chosen.
    if (command == 0)
        return;
    // The list need not be a direct child of the editor, so the parent chain is climbed until the
    // dialog is found. The menu thus runs the same code as the task pane.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* dialog = dynamic_cast<CStartingGridDialog*>(w)) {
            dialog->OnCommand(static_cast<int>(command));
            return;
        }
}

// --- The invert count --------------------------------------------------------------------------

CInvertDialog::CInvertDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) {}

bool CInvertDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetWindowTextUTF8(TranslateKey("lgButton_Invert_Top").c_str());
    resize(280, height());
    auto* count = GetDlgItem<QSpinBox>(kCountId);
    // Offers the count last confirmed, or 6 if the profile has none. Selecting the text lets
    // typing replace it at once.
    count->setValue(
        LeadingInt(QString::fromStdString(AppProfile().GetProfileString(kProfileSection, kInvertEntry, "6"))));
    count->selectAll();
    return true;
}

// Keeps the count for GetCount, which the editor reads after the dialog has closed. A count of -1
// is not remembered in the profile.
void CInvertDialog::OnOK()
{
    m_count = LeadingInt(GetDlgItem<QSpinBox>(kCountId)->text());
    if (m_count != -1)
        AppProfile().WriteProfileString(kProfileSection, kInvertEntry, std::to_string(m_count));
    CZTLDialog::OnOK();
}

// --- The grid layout ---------------------------------------------------------------------------

CStartingGridLayoutDialog::CStartingGridLayoutDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) {}

// Defaulted here because unique_ptr needs the page's complete type to delete it.
CStartingGridLayoutDialog::~CStartingGridLayoutDialog() = default;

bool CStartingGridLayoutDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetWindowTextUTF8(TranslateKey("lgButton_Grid_Layout").c_str());
    resize(460, 420);
    auto* area = GetDlgItem<QWidget>(kPageId);
    m_page = std::make_unique<CStartingGridPage>(m_pRMComm);
    // The page has both a Qt parent and an owning unique_ptr. That holds together because the
    // member is destroyed before the dialog's QWidget base deletes its children, and a deleted
    // QWidget removes itself from its parent.
    m_page->setParent(area, Qt::Widget);
    m_page->Create();
    area->layout()->addWidget(m_page.get());
    m_page->show();
    return true;
}

// Applies the page's settings before the base class closes the dialog; leaving with Cancel does
// not come through here.
void CStartingGridLayoutDialog::OnOK()
{
    m_page->OnApply();
    CZTLDialog::OnOK();
}

// --- The editor ----------------------------------------------------------------------------------

CStartingGridDialog::CStartingGridDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) {}

CStartingGridDialog::~CStartingGridDialog() = default;

void CStartingGridDialog::SetComms(CDMComm* dmComm, CRMComm* rmComm)
{
    m_pDMComm = dmComm;
    m_pRMComm = rmComm;
}

CStartingGridListCtrl* CStartingGridDialog::List() const { return GetDlgItem<CStartingGridListCtrl>(kListId); }

// Builds the task pane and the columns, hands the run to the list and schedules its loading.
// Commands from the pane arrive by the same OnCommand as those from the list's menu.
bool CStartingGridDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    resize(900, 560);
    m_images = std::make_unique<CImageList>();
    m_images->Create(LoadResourceImage(EResourceKind::kBitmap, kTaskPictures), 16, RGB(255, 0, 255));
    m_tasks = new CZTLTasksControl();
    m_tasks->Create(QRect(0, 0, 200, 540), findChild<QWidget*>("tasks place"), kTasksId);
    // The pane gets a bare pointer; the dialog keeps the image list in m_images.
    m_tasks->SetImageList(m_images.get());
    const int position = m_tasks->AddGroup(TranslateKey("lgLabel_Position_Tasks"));
    m_tasks->AddTask(position, TranslateKey("lgButton_InvertGrid"), kInvertGrid, -1, false, true);
    m_tasks->AddTask(position, TranslateKey("lgButton_Invert_Top"), kInvertTop, -1, false, true);
    m_tasks->AddTask(position, TranslateKey("lgMenu_Insert_Empty_Place"), kInsertEmpty, -1, false, true);
    m_tasks->AddTask(position, TranslateKey("lgMenu_Delete_Empty_Place"), kDeleteEmpty, -1, false, true);
    const int publish = m_tasks->AddGroup(TranslateKey("lgLabel_Publish_Tasks"));
    m_tasks->AddTask(publish, TranslateKey("lgButton_Grid_Layout"), kGridLayout, -1, false, true);
    m_tasks->AddTask(publish, TranslateKey("lgButton_Print"), kPrint, -1, false, true);
    m_tasks->AddTask(publish, TranslateKey("lgButton_Print") + " (" + TranslateKey("lgLabel_Landscape") + ")",
                     kPrintLandscape, -1, false, true);
    m_tasks->AddTask(publish, TranslateKey("lgButton_Print_Numbers"), kPrintNumbers, -1, false, true);
    m_tasks->AddTask(publish, TranslateKey("lgLabel_Print_List"), kPrintList, -1, false, true);
    m_tasks->AddTask(publish, TranslateKey("lgButton_Export"), kExport, -1, false, true);
    const int other = m_tasks->AddGroup(TranslateKey("lgLabel_Other_Tasks"));
    m_tasks->AddTask(other, TranslateKey("lgTitle_Starting_Grid_Wizard"), kWizard, -1, false, true);
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };
    m_tasks->show();

    auto* list = List();
    list->SetComm(m_pRMComm, m_runId);
    const struct {
        const char* key;
        int width;
    } columns[] = {{"lgHeader_Comment", 100},
                   {"lgHeader_Start_Pos", 60},
                   {"lgHeader_No", 60},
                   {"lgHeader_Name", 100},
                   {"lgHeader_Class", 90}};
    int c = 0;
    for (const auto& column : columns) {
        // Widths are widened by half in integer arithmetic: 100 becomes 150, 90 becomes 135.
        list->InsertColumnUTF8(c, TranslateKey(column.key).c_str(), LVCFMT_LEFT, column.width * 3 / 2, c);
        ++c;
    }
    // The comment is column 0, the one whose label is edited in place, but it is displayed last.
    // Reordering the display keeps the column numbers that CellText and the drawing rely on.
    list->SetColumnOrderArray({1, 2, 3, 4, 0});
    list->SetExtendedStyle(list->GetExtendedStyle() | CZTLListCtrl::kExtendedStyles);
    // The list stays disabled until the timer has filled it. Until then m_grid is empty, so a save
    // writes no positions. With this dialog as the timer's context, the callback is dropped if the
    // dialog is destroyed first.
    list->setEnabled(false);
    QTimer::singleShot(kLoadTimer, this, [this] {
        List()->setEnabled(true);
        List()->Load();
    });
    FillCombos();
    if (CBaseRun* run = m_pRMComm != nullptr ? m_pRMComm->GetRun(m_runId) : nullptr)
        SetWindowTextUTF8((TranslateKey("lgTitle_Starting_Grid_Editor") + " - " +
                           (run->GetEvent() != nullptr ? run->GetEvent()->GetName() : std::string()) + " - " +
                           run->GetName())
                              .c_str());
    return true;
}

// Offers the headers and footers of all runs for reuse, then puts this run's own settings on top.
// Without a client the combos are left empty.
void CStartingGridDialog::FillCombos()
{
    auto* header = GetDlgItem<QComboBox>(kHeaderId);
    auto* footer = GetDlgItem<QComboBox>(kFooterId);
    auto* data = GetDlgItem<QComboBox>(kDataId);
    header->clear();
    footer->clear();
    data->clear();
    if (m_pRMComm == nullptr)
        return;
    // The sets remove texts shared by several runs and sort the rest.
    std::set<std::string> headers;
    std::set<std::string> footers;
    for (CBaseRun* run = m_pRMComm->GetFirstRun(); run != nullptr; run = m_pRMComm->GetNextRun()) {
        std::string text;
        if (run->GetParameter("StartingGridHeader", text) && !text.empty())
            headers.insert(text);
        if (run->GetParameter("StartingGridFooter", text) && !text.empty())
            footers.insert(text);
    }
    for (const std::string& text : headers)
        header->addItem(QString::fromStdString(text));
    for (const std::string& text : footers)
        footer->addItem(QString::fromStdString(text));
    // Qt selects the first item added to an empty combo and shows it in the edit field. Without
    // this reset, a run with no header of its own would show another run's text, and SaveGrid
    // would store it.
    header->setEditText(QString());
    footer->setEditText(QString());
    CBaseRun* run = m_pRMComm->GetRun(m_runId);
    std::string own;
    if (run != nullptr && run->GetParameter("StartingGridHeader", own) && !own.empty())
        header->setEditText(QString::fromStdString(own));
    if (run != nullptr && run->GetParameter("StartingGridFooter", own) && !own.empty())
        footer->setEditText(QString::fromStdString(own));
    data->addItem(QString::fromStdString(SetupPageText("lgCombo_None")), static_cast<qlonglong>(-1));
    // Every custom text field below the count and below 8, as the merge wizard offers them.
    const int fields = m_pRMComm->GetFieldCount(kCustomFieldType);
    for (int i = 0; i < fields && i < 8; ++i)
        if (const CBaseField* field = m_pRMComm->GetField(kCustomFieldType, static_cast<uint32_t>(i)))
            data->addItem(QString::fromStdString(field->m_firstText), static_cast<qlonglong>(i));
    data->addItem(Text("lgHeader_Class"), static_cast<qlonglong>(kClassData));
    data->setCurrentIndex(0);
    int64_t code = -1;
    // Looks the stored code up among the entries: 1000 selects the class, 2 the third custom
    // field. A code with no entry, such as a field that no longer exists, leaves the first entry,
    // none.
    if (run != nullptr && run->GetParameters().GetInt64("StartingGridData", code))
        if (const int index = data->findData(static_cast<qlonglong>(code)); index >= 0)
            data->setCurrentIndex(index);
}

// Saves in two commits: first positions and comments by the list, then the header, footer and data
// code as parameters of the run. If the run is gone, the second part is skipped.
void CStartingGridDialog::SaveGrid()
{
    List()->Save();
    CBaseRun* run = m_pRMComm != nullptr ? m_pRMComm->GetRun(m_runId) : nullptr;
    if (run == nullptr)
        return;
    CModifyRun* change = m_pRMComm->ModifyRun(run);
    if (change == nullptr)
        return;
    change->m_parameters.SetString("StartingGridHeader", GetDlgItem<QComboBox>(kHeaderId)->currentText().toStdString());
    change->m_parameters.SetString("StartingGridFooter", GetDlgItem<QComboBox>(kFooterId)->currentText().toStdString());
    const QComboBox* data = GetDlgItem<QComboBox>(kDataId);
    // The item's code is stored as decimal text, not its index, so the setting does not depend on
    // the order of the entries. No selection is stored as -1.
    change->m_parameters.SetString("StartingGridData",
                                   std::to_string(data->currentIndex() < 0 ? -1 : data->currentData().toLongLong()));
    m_pRMComm->Commit(0, 0);
}

void CStartingGridDialog::OnOK()
{
    SaveGrid();
    CZTLDialog::OnOK();
}

void CStartingGridDialog::Print(const char* templateName)
{
    // The template is given the run's id and no grid data, so what is on screen has to be saved
    // before printing.
    SaveGrid();
    CParameters parameters;
    parameters.SetString("UniqueID", std::to_string(m_runId));
    CDialogLib::Instance()->PrintWithTemplate(parameters, templateName, std::string());
}

// Composes file name, title and headings from the run, its event, the parent event and the track.
// Event, parent and track may be missing and then contribute empty text; without a run nothing is
// exported.
void CStartingGridDialog::ExportList()
{
    CBaseRun* run = m_pRMComm != nullptr ? m_pRMComm->GetRun(m_runId) : nullptr;
    if (run == nullptr)
        return;
    const std::string name = run->GetName();
    CBaseEvent* event = run->GetEvent();
    const std::string eventName = event != nullptr ? event->GetName() : std::string();
    CBaseEvent* parent = event != nullptr ? m_pRMComm->GetEvent(event->m_parentId) : nullptr;
    const std::string parentName = parent != nullptr ? parent->GetName() : std::string();
    const std::string track = run->GetTrack() != nullptr ? run->GetTrack()->m_name : std::string();
    const std::string gridOf = TranslateKey("lgHeader_Starting_Grid_of");
    QString proposed = Text("lgLabel_Save_Starting_Grid_For");
    proposed.replace("%s", QString::fromStdString(name));
    List()->Export(proposed.toStdString(), TranslateKey("lgLabel_Save_Lineup"), std::string(),
                   gridOf + " " + eventName + " " + name, parentName + " " + TranslateKey("lgLabel_On") + " " + track,
                   gridOf + " " + eventName + " - " + name);
}

// Carries out a command from the task pane or the context menu. The selected row is taken once at
// the start and is -1 without a selection; the row commands then leave the grid unchanged.
void CStartingGridDialog::OnCommand(int command)
{
    CStartingGridListCtrl* list = List();
    const int selected = list->GetNextSelectedItem(-1);
    switch (command) {
    case kInvertGrid:
        list->InvertTop(-1);
        SaveGrid();
        break;
    case kInvertTop: {
        CInvertDialog invert(this);
        if (invert.DoModal() == IDOK)
            list->InvertTop(invert.GetCount());
        break;
    }
    case kInsertEmpty:
        if (selected >= 0)
            list->InsertEmpty(selected);
        SaveGrid();
        break;
    case kDeleteEmpty:
        if (selected >= 0)
            list->RemoveEmpty(selected);
        SaveGrid();
        break;
    case kSendToBack:
        if (selected >= 0)
            list->SendToBack(selected);
        SaveGrid();
        break;
    case kDeleteCompetitor: {
        const int answer =
            platform::ShowMessageBox(this, TranslateKey("lgMsgGeneral_Remove_the_selected_competitors"),
                                     TranslateKey("lgTitle_Confirm_Competitor_Remove"), MB_YESNO | MB_ICONQUESTION);
        // A grid closed meanwhile (a lost link) sends nothing.
        if (IsClosedFromOutside())
            break;
        if (answer != IDNO)
            if (const CBaseCompetitor* c = list->CompetitorAt(selected)) {
                // After the delete the competitor pointer is not used again; the row goes by its
                // index. In a grid of four, removing row 1 moves the last two up, and the save
                // that follows renumbers them from 3 and 4 to 2 and 3.
                m_pRMComm->DeleteCompetitor(m_runId, c->m_id);
                list->RemoveEntry(selected);
            }
        SaveGrid();
        break;
    }
    case kEditComment:
        if (list->CompetitorAt(selected) != nullptr)
            list->EditLabel(selected);
        SaveGrid();
        break;
    case kGridLayout: {
        CStartingGridLayoutDialog layout(this);
        layout.SetComm(m_pRMComm);
        layout.DoModal();
        break;
    }
    case kPrint:
        Print("StartingGrid.PMT");
        break;
    case kPrintLandscape:
        Print("StartingGridLandscape.PMT");
        break;
    case kPrintNumbers:
        Print("StartingGridReduced.PMT");
        break;
    case kPrintList:
        Print("StartingGridList.PMT");
        break;
    case kExport:
        ExportList();
        break;
    case kWizard:
    case kWizardAlso:
        // The flag outlives the closing of the dialog: the factory reads it once DoModal has
        // returned and passes it on as the result's "again".
        m_wizardRequested = true;
        OnCancel();
        break;
    default:
        break;
    }
}

// Each request gets an editor of its own. Clients and run id are set before DoModal, whose
// initialisation uses them, and the wizard flag is read after it, when the user's choice is known.
void RegisterStartingGridEditor()
{
    RegisterDialogFactory(EDialogKind::kStartingGrid, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        CStartingGridDialog editor;
        editor.SetComms(library.GetDMComm(), library.GetRMComm());
        editor.SetRunId(request.id);
        result.code = editor.DoModal();
        result.again = editor.IsWizardRequested();
        return result;
    });
}

}  // namespace ravelo
