/*
 * Lets the user name a class and pick its picture, then writes the result into competitor records.
 * A class has no record of its own here: its name is a text field of each competitor, and its
 * picture sits in a placeholder competitor. OnOK therefore either makes a placeholder through
 * CreateClass or rewrites all members through RenameClass, which falls back on CreateClass when no
 * placeholder took the picture. Neither method commits; OnOK does so once after them.
 */
#include "Libraries/RegistrationPage/ClassDialog.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <utility>
#include <vector>

#include "Libraries/RegistrationPage/HeaderRow.h"
#include "console/controls/ImageList.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_Class_Settings");
    auto* column = new QVBoxLayout(&d);
    QHBoxLayout* header = DialogHeaderRow(d, CClassDialog::kPictureId);
    header->addWidget(DialogControl<CUTF8Static>(d, CClassDialog::kTitleId), 1);
    column->addLayout(header);
    // The box and the controls' grid share one cell, so the controls stay the dialog's children.
    auto* frame = new QGridLayout();
    frame->addWidget(DialogControl<QGroupBox>(d, -1, "lgLabel_General"), 0, 0);
    auto* grid = new QGridLayout();
    // The grid lies over the group box in the same cell, so the top margin of 24 keeps the first
    // row clear of the box's title.
    grid->setContentsMargins(12, 24, 12, 10);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Name:"), 0, 0);
    auto* name = DialogControl<CUTF8Edit>(d, CClassDialog::kNameId);
    name->setMinimumWidth(200);
    grid->addWidget(name, 0, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Image:"), 1, 0, Qt::AlignTop);
    auto* images = DialogControl<CUTF8ListCtrl>(d, CClassDialog::kImageListId);
    images->SetHeaderShown(false);
    // All eight rows of the one column, without scroll bars.
    images->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    images->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a frame of 1 and rows of 20, this gives 80 + 2 + 2 = 84 by 160 + 2 + 2 = 164. A ninth
    // picture would be out of sight, as the scroll bars are off.
    images->setFixedSize(CClassDialog::kImageColumnWidth + 2 * images->frameWidth() + 2,
                         8 * images->GetRowHeight() + 2 * images->frameWidth() + 2);
    grid->addWidget(images, 1, 1, Qt::AlignLeft);
    frame->addLayout(grid, 0, 0);
    column->addLayout(frame);
    column->addLayout(DialogOkCancel(d));
}

const bool kRegistered = (RegisterDialogTemplate(CClassDialog::kTemplateId, BuildTemplate), true);

}  // namespace

// The image list is kept as a pointer and must outlive the dialog. The class name is kept as the
// old name that RenameClass searches for.
CClassDialog::CClassDialog(CRMComm* comm, std::string className, bool isNew, uint32_t owner,
                           const CImageList* classImages, QWidget* parent)
    : CZTLDialog(kTemplateId, parent),
      m_pRMComm(comm),
      m_pClassImages(classImages),
      m_strClass(std::move(className)),
      m_bNew(isNew),
      m_owner(owner)
{
    (void)kRegistered;
}

CClassDialog::~CClassDialog() = default;

bool CClassDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* title = GetDlgItem<CUTF8Static>(kTitleId);
    if (g_pUITheme != nullptr)
        title->setFont(g_pUITheme->m_pFontBold);
    title->setAttribute(Qt::WA_TranslucentBackground);
    title->SetWindowTextUTF8(
        g_pLanguages->Translate(m_bNew ? "lgLabel_Add_a_New_Class" : "lgLabel_Modify_Class").c_str());
    GetDlgItem<QLabel>(kPictureId)
        ->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, m_bNew ? kNewPicture : kModifyPicture)));
    auto* name = GetDlgItem<CUTF8Edit>(kNameId);
    if (!m_bNew)
        name->SetWindowTextUTF8(m_strClass.c_str());

    auto* images = GetDlgItem<CUTF8ListCtrl>(kImageListId);
    images->SetImageList(m_pClassImages, LVSIL_SMALL);
    images->InsertColumnUTF8(0, "", LVCFMT_LEFT, kImageColumnWidth, 0);
    // Without an image list there are no rows, so SelectedImage gives -1.
    const int count = m_pClassImages != nullptr ? m_pClassImages->GetImageCount() : 0;
    const std::string label = g_pLanguages->Translate("lgLabel_Image");
    // The row number equals the picture index, while the label counts from one: row 0 is shown as
    // number 1.
    for (int image = 0; image < count; ++image)
        images->InsertItemUTF8(image, (label + " " + std::to_string(image + 1)).c_str(), image);
    // Usable as a row number directly, because the rows were inserted in picture order.
    const int current = m_pRMComm->GetClassImage(m_strClass);
    images->SetItemState(current, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    auto* ok = GetDlgItem<QPushButton>(IDOK);
    // textChanged reports later edits only, so the first state is set by hand: grey for a new
    // class, whose box starts empty.
    ok->setEnabled(!name->text().isEmpty());
    connect(name, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });
    return true;
}

// Gives -1 when no row is selected. CreateClass stores that as 0, and RenameClass then leaves the
// pictures as they are.
int CClassDialog::SelectedImage() const { return GetDlgItem<CUTF8ListCtrl>(kImageListId)->GetNextSelectedItem(-1); }

void CClassDialog::OnOK()
{
    const std::string name = GetDlgItem<CUTF8Edit>(kNameId)->GetWindowTextUTF8();
    // The button is greyed then; Enter in the box still comes here.
    if (name.empty())
        return;
    if (m_bNew)
        CreateClass(name, SelectedImage());
    else
        RenameClass(m_strClass, name, SelectedImage());
    m_pRMComm->Commit(0, 0);
    EndDialog(IDOK);
}

// Does nothing unless the dialog's owner is the database. Picture index 2 is stored as 3, and -1
// as 0. The caller must commit.
void CClassDialog::CreateClass(const std::string& name, int image)
{
    if (m_owner != kDatabaseOwner)
        return;
    CModifyCompetitor* placeholder = m_pRMComm->NewCompetitor(kDatabaseOwner);
    if (placeholder == nullptr)
        return;
    placeholder->m_class = name;
    placeholder->m_lastName = kPlaceholderName;
    placeholder->UpdateName();
    // For the class "GT3" the two registrations are "GT3ClassCompetitor" and
    // "GT3ClassCompetitorD", so they differ from each other and from those of other classes.
    placeholder->m_registration = name + kPlaceholderName;
    placeholder->m_driverRegistration = name + kPlaceholderName + "D";
    // The class picture's field.
    placeholder->m_correctionLaps = static_cast<int16_t>(image + 1);
}

void CClassDialog::RenameClass(const std::string& oldName, const std::string& newName, int image)
{
    if (!IsClassOwnerHeld(*m_pRMComm, m_owner))
        return;
    // The ids are gathered before anything is changed, because the walk keeps its place inside the
    // CRMComm and the changes go through the same object.
    std::vector<uint32_t> members;
    // A class renamed onto one that has a placeholder: that one takes the picture, so that the
    // class does not end with two.
    std::vector<uint32_t> targetPlaceholders;
    // When only the picture changes, both names are equal: the first branch then takes every
    // member, the placeholder too, and the second list stays empty.
    for (CBaseCompetitor* c = m_pRMComm->GetFirstCompetitor(m_owner); c != nullptr;
         c = m_pRMComm->GetNextCompetitor(m_owner))
        if (c->m_class == oldName)
            members.push_back(c->m_id);
        else if (c->m_class == newName && c->m_lastName == kPlaceholderName)
            targetPlaceholders.push_back(c->m_id);
    bool placeholderFound = false;
    for (const uint32_t id : members) {
        CModifyCompetitor* change = m_pRMComm->ModifyCompetitor(m_owner, id);
        // A competitor for which no change record is given is passed over; the others are still
        // renamed.
        if (change == nullptr)
            continue;
        if (change->m_lastName == kPlaceholderName && image >= 0) {
            change->m_correctionLaps = static_cast<int16_t>(image + 1);
            placeholderFound = true;
        }
        change->m_class = newName;
    }
    // Renaming "GT", which has no placeholder, to "GT3", which has one, with picture index 2
    // stores 3 in the existing placeholder, so none is added below.
    for (const uint32_t id : targetPlaceholders)
        if (CModifyCompetitor* change = image >= 0 ? m_pRMComm->ModifyCompetitor(m_owner, id) : nullptr) {
            change->m_correctionLaps = static_cast<int16_t>(image + 1);
            placeholderFound = true;
        }
    // Reached when no placeholder took the chosen picture. For an owner other than the database
    // CreateClass returns at once, so there only the names change.
    if (image >= 0 && !placeholderFound)
        CreateClass(newName, image);
}

bool IsClassOwnerHeld(CRMComm& comm, uint32_t owner)
{
    return (owner & CRMComm::kEventBit) != 0 ? comm.GetEvent(owner) != nullptr : comm.GetRun(owner) != nullptr;
}

}  // namespace ravelo
