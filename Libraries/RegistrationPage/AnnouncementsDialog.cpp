/*
 * Two modal dialogs cooperate here: one lists an owner's announcements, the other edits a single
 * one. Static registration ties each template id to a function that builds the controls, and each
 * OnInitDialog then finds those controls by id and fills them. The list's context menu and its
 * double click lead to OnCommand, which opens the editor or deletes the selected row. The owner id
 * given to the list is handed on to the editor, whose OnOK writes a change record and commits it
 * through the same CRMComm. Closing the list shuts its view and clears the owner.
 */
#include "Libraries/RegistrationPage/AnnouncementsDialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>

#include "Libraries/RegistrationPage/NextOkCancel.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyAnnouncement.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr unsigned kListPicture = 11161;
constexpr unsigned kEditPicture = 11157;
constexpr unsigned kNewPicture = 11159;
constexpr unsigned kMenuPictures = 11120;
// Mask of both kind bits. OnOK clears the two together before it sets one, so that an announcement
// never leaves the editor with both.
constexpr uint8_t kKindBits = 0x03;

// Without a language table the key itself is shown, so both dialogs still open with readable
// labels.
std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// A menu key as a title: without its mnemonic marker.
std::string Title(const std::string& key)
{
    std::string text = Translate(key);
    // "&Add" becomes "Add", while a leading "&&", the escaped form of a real ampersand, is left as
    // it is.
    if (const size_t at = text.find('&'); at != std::string::npos && text.compare(at, 2, "&&") != 0)
        text.erase(at, 1);
    return text;
}

// The list of the server view; a double click on a row modifies.
class CAnnouncementListCtrl : public CRMListCtrl {
public:
    using CRMListCtrl::CRMListCtrl;
    // Empty until the dialog sets it in OnInitDialog, so the mouse handler tests it before the
    // call.
    std::function<void()> OnDoubleClick;

    // The kind's texts ("Race control") in full; the text takes the rest of the width.
    void OnViewOpened(CTTView& view) override
    {
        CRMListCtrl::OnViewOpened(view);
        // Fitted after the base has handled the opening, because the widths read there are those
        // of the columns then in the list.
        FitColumns();
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // A double click that hits no row does nothing, so empty space below the rows cannot start
        // a modify of the selected one.
        if (HitTest(viewport()->mapFrom(this, event->position().toPoint())) >= 0 && OnDoubleClick)
            OnDoubleClick();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        CRMListCtrl::resizeEvent(event);
        FitColumns();
    }

private:
    // Called when the view opens and at every resize, since the last column's width depends on
    // both the viewport and the other columns.
    void FitColumns()
    {
        // A resize can come before the view's columns are there; the indexes below are good only
        // with all three present.
        if (GetColumnCount() != 3)
            return;
        // Widened first, because the next line subtracts this column's final width.
        SetColumnWidth(1, std::max(GetColumnWidth(1), 120));
        // With a viewport of 560 and columns of 80 and 120, the text gets 360. At 250 only 50
        // would remain, so the minimum of 120 holds and the columns become wider than the
        // viewport.
        SetColumnWidth(2, std::max(120, viewport()->width() - GetColumnWidth(0) - GetColumnWidth(1)));
    }
};

// The returned layout has no parent yet; the caller must hand it to addLayout, which takes
// ownership. The title gets the stretch, so the picture stays at the left edge.
QHBoxLayout* Header(CZTLDialog& d, int pictureId, int titleId)
{
    auto* header = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, pictureId);
    picture->setFixedSize(32, 32);
    header->addWidget(picture);
    header->addWidget(DialogControl<CUTF8Static>(d, titleId), 1);
    return header;
}

// The ids given here are the ones OnInitDialog looks up. The list must be made as
// CAnnouncementListCtrl, because it is fetched there under that type to set OnDoubleClick.
void BuildListTemplate(CZTLDialog& d)
{
    using D = CAnnouncementsDialog;
    d.setWindowTitle("lgTitle_Announcements");
    auto* column = new QVBoxLayout(&d);
    column->addLayout(Header(d, D::kPictureId, D::kTitleId));
    auto* list = DialogControl<CAnnouncementListCtrl>(d, D::kListId);
    list->setMinimumSize(560, 240);
    column->addWidget(list, 1);
    column->addWidget(DialogControl<CUTF8Static>(d, D::kTextLineId));
    column->addLayout(DialogClose(d));
}

void BuildEditorTemplate(CZTLDialog& d)
{
    using D = CAnnouncementDialog;
    d.setWindowTitle("lgTitle_Announcements");
    auto* column = new QVBoxLayout(&d);
    column->addLayout(Header(d, D::kPictureId, D::kTitleId));
    auto* grid = new QGridLayout();
    // Labels that no code looks up later take the id -1.
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Type"), 0, 0);
    auto* kind = DialogControl<QComboBox>(d, D::kKindId);
    kind->setMinimumWidth(280);
    grid->addWidget(kind, 0, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Comment:"), 1, 0, Qt::AlignTop);
    auto* text = DialogControl<QPlainTextEdit>(d, D::kTextId);
    text->setFixedHeight(80);
    grid->addWidget(text, 1, 1);
    column->addLayout(grid);
    column->addLayout(DialogOkCancel(d));
}

// The comma expression runs both registrations during static initialisation and yields true. The
// constructors name the constant only so that it counts as used.
const bool kRegistered = (RegisterDialogTemplate(CAnnouncementsDialog::kTemplateId, BuildListTemplate),
                          RegisterDialogTemplate(CAnnouncementDialog::kTemplateId, BuildEditorTemplate), true);

// The id must belong to a QLabel made by the template, since the lookup result is used without a
// check.
void SetPicture(CZTLDialog& d, int id, unsigned resource)
{
    d.GetDlgItem<QLabel>(id)->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, resource)));
}

}  // namespace

// --- The editor -------------------------------------------------------------------------------

CAnnouncementDialog::CAnnouncementDialog(CRMComm* comm, uint32_t announcementId, uint32_t ownerId, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pRMComm(comm), m_id(announcementId), m_ownerId(ownerId)
{
    (void)kRegistered;
}

CAnnouncementDialog::~CAnnouncementDialog() = default;

bool CAnnouncementDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* kind = GetDlgItem<QComboBox>(kKindId);
    // Emptied first, so that a second initialisation does not double the entries. Their order is
    // fixed: OnOK writes index 0 as bit 0x1.
    kind->clear();
    kind->addItem(QString::fromStdString(Translate("lgCombo_Printout_and_Quelto")));
    kind->addItem(QString::fromStdString(Translate("lgCombo_Announcer_Page")));
    auto* title = GetDlgItem<CUTF8Static>(kTitleId);
    if (g_pUITheme != nullptr)
        title->setFont(g_pUITheme->m_pFontBold);
    const bool isNew = m_id == kNewAnnouncement;
    SetPicture(*this, kPictureId, isNew ? kNewPicture : kEditPicture);
    title->SetWindowTextUTF8(Title(isNew ? "lgMenu_Add_Announcement" : "lgMenu_Modify_Announcement").c_str());
    auto* text = GetDlgItem<QPlainTextEdit>(kTextId);
    // Connected before the text is filled in, so a held text longer than kMaxText is already cut
    // when the dialog opens.
    connect(
        text, &QPlainTextEdit::textChanged, this, [this] { LimitText(); }, Qt::UniqueConnection);
    if (isNew) {
        kind->setCurrentIndex(0);
        text->clear();
        return true;
    }
    const CBaseAnnouncement* held = m_pRMComm->GetAnnouncement(m_ownerId, m_id);
    // Remembered for OnOK, which closes without a change when the announcement was not there at
    // opening. The pointer itself is not kept; OnOK asks for the record again by id.
    m_found = held != nullptr;
    if (held == nullptr)
        return true;
    // Bit 0x1 wins: flags 0x3 select entry 0, 0x2 selects entry 1, and 0x4, with neither kind bit,
    // leaves the box without a selection.
    kind->setCurrentIndex((held->m_flags & 0x1) != 0 ? 0 : (held->m_flags & 0x2) != 0 ? 1 : -1);
    text->setPlainText(QString::fromStdString(held->m_text));
    return true;
}

// QPlainTextEdit has no length limit of its own, so the text is cut after each change: pasting 105
// characters into an empty box leaves the first 100. The count is in UTF-16 units.
void CAnnouncementDialog::LimitText()
{
    auto* edit = GetDlgItem<QPlainTextEdit>(kTextId);
    const QString text = edit->toPlainText();
    if (text.size() <= kMaxText)
        return;
    // setPlainText emits textChanged, which would call this method again from within itself.
    const QSignalBlocker blocker(edit);
    edit->setPlainText(text.left(kMaxText));
    // Replacing the text puts the cursor at the start; typing should go on at the end.
    edit->moveCursor(QTextCursor::End);
}

void CAnnouncementDialog::OnOK()
{
    const bool isNew = m_id == kNewAnnouncement;
    if (!isNew && !m_found) {
        EndDialog(IDCANCEL);
        return;
    }
    // Both calls give a change record to fill in. When there is none, the dialog closes without a
    // commit.
    CModifyAnnouncement* change =
        isNew ? m_pRMComm->NewAnnouncement(m_ownerId) : m_pRMComm->ModifyAnnouncement(m_ownerId, m_id);
    if (change == nullptr) {
        EndDialog(IDOK);
        return;
    }
    change->m_text = GetDlgItem<QPlainTextEdit>(kTextId)->toPlainText().toStdString();
    const uint8_t kindBit = GetDlgItem<QComboBox>(kKindId)->currentIndex() == 0 ? 0x1 : 0x2;
    // Flags 0x07 with the second kind become 0x04 | 0x02 = 0x06: the old kind goes and the other
    // bits stay.
    change->m_flags = static_cast<uint8_t>((change->m_flags & ~kKindBits) | kindBit);
    // Text and flags are both set by now, so they go out in one commit.
    m_pRMComm->Commit(0, 0);
    EndDialog(IDOK);
}

void CAnnouncementDialog::OnCancel()
{
    m_found = false;
    EndDialog(IDCANCEL);
}

// --- The list ---------------------------------------------------------------------------------

CAnnouncementsDialog::CAnnouncementsDialog(CBaseModule* module, CRMComm* comm, uint32_t ownerId, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pModule(module), m_pRMComm(comm), m_ownerId(ownerId)
{
    (void)kRegistered;
}

CAnnouncementsDialog::~CAnnouncementsDialog() = default;

CRMListCtrl* CAnnouncementsDialog::GetList() const { return GetDlgItem<CRMListCtrl>(kListId); }

bool CAnnouncementsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* list = GetDlgItem<CAnnouncementListCtrl>(kListId);
    list->SetComm(nullptr, m_pRMComm);
    SetPicture(*this, kPictureId, kListPicture);
    auto* title = GetDlgItem<CUTF8Static>(kTitleId);
    if (g_pUITheme != nullptr)
        title->setFont(g_pUITheme->m_pFontBold);
    SetWindowTextUTF8(Translate("lgTitle_Announcements").c_str());
    title->SetWindowTextUTF8(Translate("lgLabel_Select_a_Run").c_str());
    // Clicks on the column headers are switched off, so they cannot sort the rows.
    list->GetHeaderCtrl()->setSectionsClickable(false);
    list->OnDoubleClick = [this] { OnCommand(kModify); };
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built anew for each request, so its grey entries match the selection of that
    // moment. OnCommand ignores a value that is none of its three commands, so the handler's
    // result needs no test.
    QObject::connect(list, &CRMListCtrl::customContextMenuRequested, this, [this] {
        CZTLMenu menu;
        BuildContextMenu(menu);
        OnCommand(CDialogLib::PopupMenuHandler()(menu));
    });
    CParameters parameters;
    parameters.SetString("UniqueID", std::to_string(m_ownerId));
    // The order matters: FitColumns treats index 1 as the type and gives index 2, the text, the
    // remaining width.
    for (const char* key : {"lgHeader_Time", "lgHeader_Type", "lgHeader_Text"})
        list->ShowViewColumn(key);
    list->OpenViewWithParameters("lgView_Announcements", 1, &parameters, 0);
    std::string name;
    // Stays true for an id with neither bit, which then gets the heading with an empty name. A run
    // or merge that is not held keeps the "Select a Run" title set above.
    bool found = true;
    if ((m_ownerId & CRMComm::kRunBit) != 0) {
        const CBaseRun* run = m_pRMComm->GetRun(m_ownerId);
        found = run != nullptr;
        name = found ? run->GetName() : std::string();
    } else if ((m_ownerId & CRMComm::kMergeBit) != 0) {
        const CBaseMerge* merge = m_pRMComm->GetMerge(m_ownerId);
        found = merge != nullptr;
        name = found ? merge->GetName() : std::string();
    }
    if (found && g_pLanguages != nullptr)
        title->SetWindowTextUTF8(g_pLanguages->TranslateWithText("lgHeader_Announcements_of", name).c_str());
    return true;
}

// Leaves id untouched when it returns false, so callers must test the result before using it.
bool CAnnouncementsDialog::SelectedId(uint32_t& id) const
{
    const int row = GetList()->GetNextSelectedItem(-1);
    if (row < 0)
        return false;
    id = static_cast<uint32_t>(GetList()->GetRowKey(row));
    return true;
}

void CAnnouncementsDialog::BuildContextMenu(CZTLMenu& menu) const
{
    // Loaded at the first menu and kept, because the items are given a pointer to it. The last
    // argument of each item picks the icon within the strip.
    static const QImage icons = LoadResourceImage(EResourceKind::kBitmap, kMenuPictures);
    const bool owner = m_ownerId != kNoOwner;
    uint32_t id = 0;
    const unsigned onRow = owner && SelectedId(id) ? 0 : MF_GRAYED;
    menu.AppendImageItem(owner ? 0 : MF_GRAYED, kAdd, Translate("lgMenu_Add_Announcement").c_str(), &icons, 0);
    menu.AppendImageItem(onRow, kModify, Translate("lgMenu_Modify_Announcement").c_str(), &icons, 1);
    menu.AppendImageItem(onRow, kDelete, Translate("lgMenu_Delete_Announcement").c_str(), &icons, 2);
}

// Each editor is modal and commits its own change, so only the delete branch commits here. Modify
// and delete do nothing without a selected row.
void CAnnouncementsDialog::OnCommand(unsigned command)
{
    uint32_t id = 0;
    if (command == kAdd) {
        CAnnouncementDialog editor(m_pRMComm, CAnnouncementDialog::kNewAnnouncement, m_ownerId, this);
        editor.DoModal();
    } else if (command == kModify && SelectedId(id)) {
        CAnnouncementDialog editor(m_pRMComm, id, m_ownerId, this);
        editor.DoModal();
    } else if (command == kDelete && SelectedId(id)) {
        m_pRMComm->DeleteAnnouncement(m_ownerId, id);
        m_pRMComm->Commit(0, 0);
    }
}

// QDialog's accept and reject both end here, which makes it the one place to close the view while
// the controls still exist.
void CAnnouncementsDialog::done(int result)
{
    GetList()->CloseView();
    GetDlgItem<CUTF8Static>(kTitleId)->SetWindowTextUTF8(Translate("lgLabel_Select_a_Run").c_str());
    m_ownerId = kNoOwner;
    CZTLDialog::done(result);
}

}  // namespace ravelo
