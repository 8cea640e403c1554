/*
 * Edits one group's name and description, holding the group by id rather than by pointer.
 * OnInitDialog fills the controls from the live group, and OnOK looks the group up again, because
 * it can be deleted while the dialog is open. The new texts go into a change entry that is then
 * committed. In between, each change of the description runs through LimitDescription.
 */
#include "Libraries/RegistrationPage/GroupDialog.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <string>

#include "Libraries/RegistrationPage/HeaderRow.h"
#include "console/controls/UITheme.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/ModifyEvent.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Controls that the dialog reads or fills later carry their own id, while plain captions get -1
// because nothing looks them up.
void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_Group_Settings");
    auto* column = new QVBoxLayout(&d);
    QHBoxLayout* header = DialogHeaderRow(d, CGroupDialog::kPictureId);
    header->addWidget(DialogControl<CUTF8Static>(d, CGroupDialog::kHeaderId), 1);
    column->addLayout(header);
    auto* grid = new QGridLayout();
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Group_Name:"), 0, 0);
    auto* name = DialogControl<QLineEdit>(d, CGroupDialog::kNameId);
    name->setMinimumWidth(260);
    grid->addWidget(name, 0, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Group_Description:"), 1, 0, Qt::AlignTop);
    auto* description = DialogControl<QPlainTextEdit>(d, CGroupDialog::kDescriptionId);
    description->setFixedHeight(80);
    grid->addWidget(description, 1, 1);
    column->addLayout(grid);
    column->addLayout(DialogOkCancel(d));
}

// The comma expression registers the template during static initialisation and then yields true;
// the constant exists for that side effect.
const bool kRegistered = (RegisterDialogTemplate(CGroupDialog::kTemplateId, BuildTemplate), true);

// A group that another console deleted counts as gone.
CBaseEvent* LiveGroup(CRMComm* comm, uint32_t id)
{
    CBaseEvent* group = comm->GetEvent(id);
    return group != nullptr && !group->IsDeleted() ? group : nullptr;
}

}  // namespace

CGroupDialog::CGroupDialog(CRMComm* comm, uint32_t groupId, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pRMComm(comm), m_groupId(groupId)
{
    (void)kRegistered;
}

CGroupDialog::~CGroupDialog() = default;

bool CGroupDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* header = GetDlgItem<CUTF8Static>(kHeaderId);
    if (g_pUITheme != nullptr)
        header->setFont(g_pUITheme->m_pFontBold);
    auto* name = GetDlgItem<QLineEdit>(kNameId);
    name->setMaxLength(kMaxName);
    auto* description = GetDlgItem<QPlainTextEdit>(kDescriptionId);
    // Connected before the text is filled in below, so a stored description longer than the limit
    // is cut as well.
    connect(description, &QPlainTextEdit::textChanged, this, [this] { LimitDescription(); });
    CBaseEvent* group = LiveGroup(m_pRMComm, m_groupId);
    if (group == nullptr)
        return true;
    GetDlgItem<QLabel>(kPictureId)->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 11169)));
    // A translation such as "&Modify group" ends up as "Modify group". If the first marker is
    // doubled it stands for a literal ampersand, and the text stays as it is. Without a language
    // table the bare group name serves as header.
    std::string text = g_pLanguages != nullptr
                           ? g_pLanguages->TranslateWithText("lgMenu_Modify_Group", group->GetName())
                           : group->GetName();
    // The key is a menu text: its mnemonic marker is no part of a header.
    if (const size_t at = text.find('&'); at != std::string::npos && text.compare(at, 2, "&&") != 0)
        text.erase(at, 1);
    header->SetWindowTextUTF8(text.c_str());
    name->setText(QString::fromStdString(group->GetName()));
    description->setPlainText(QString::fromStdString(group->m_description));
    return true;
}

void CGroupDialog::LimitDescription()
{
    auto* edit = GetDlgItem<QPlainTextEdit>(kDescriptionId);
    const QString text = edit->toPlainText();
    if (text.size() <= kMaxDescription)
        return;
    // What goes past the limit is dropped, as an edit with a text limit refuses it.
    const QSignalBlocker blocker(edit);
    // A text of 205 characters keeps its first 200. The signals are blocked because setPlainText
    // would otherwise call this method again, and the cursor is moved since setPlainText puts it
    // at the start.
    edit->setPlainText(text.left(kMaxDescription));
    edit->moveCursor(QTextCursor::End);
}

void CGroupDialog::OnOK()
{
    CBaseEvent* group = LiveGroup(m_pRMComm, m_groupId);
    if (group == nullptr)
        return;
    CModifyEvent* change = m_pRMComm->ModifyEvent(group);
    if (change == nullptr)
        return;
    change->m_name = GetDlgItem<QLineEdit>(kNameId)->text().toStdString();
    change->m_description = GetDlgItem<QPlainTextEdit>(kDescriptionId)->toPlainText().toStdString();
    // Both texts must be in the change entry by now, as this sends it. Only this path closes the
    // dialog; the returns above leave it open.
    m_pRMComm->Commit(0, 0);
    EndDialog(IDOK);
}

}  // namespace ravelo
