/*
 * Shows a modal message window, and a variant of it that announces one release. The setters only
 * store texts; OnInitDialog copies them into the controls, so a text set after that does not reach
 * the window. The controls come from a template registered at load time under the dialog's id.
 * OnOK reads the box before it hands over to the base class, and the caller asks for the answer
 * afterwards. The variant finds its body text under a key made from its version, and callers can
 * test beforehand whether such a text exists.
 */
#include "Libraries/SetupPage/settings/GeneralMessageDialog.h"

#include <algorithm>

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>

#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "Libraries/SetupPage/settings/SettingsPage.h"
#include "console/controls/UITheme.h"
#include "framework/kernel/Package.h"

namespace ravelo {

namespace {

void BuildTemplate(CZTLDialog& d)
{
    // OnInitDialog replaces this title with the product name whenever a package is present.
    d.setWindowTitle("lgobsLabel_What_Is_New");
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(0, 0, 0, 8);
    column->addLayout(HeaderBand(d, GeneralMessageDialog::kPictureId, GeneralMessageDialog::kHeaderId,
                                 "lgobsLabel_What_Is_New", GeneralMessageDialog::kSubheaderId,
                                 "lgobsLabel_Important_Information"));
    auto* body = new QVBoxLayout();
    body->setContentsMargins(9, 0, 9, 0);
    auto* message = DialogControl<QTextEdit>(d, GeneralMessageDialog::kMessageId);
    message->setMinimumSize(440, 220);
    body->addWidget(message, 1);
    auto* row = new QHBoxLayout();
    row->addWidget(DialogControl<QCheckBox>(d, GeneralMessageDialog::kDoNotShowId, "lgobsLabel_Do_No_Show_Again"));
    row->addLayout(DialogOkCancel(d, false), 1);
    body->addLayout(row);
    column->addLayout(body, 1);
}

// The comma expression is evaluated for the registration; the trailing true only gives the
// constant a value.
const bool kRegistered = (RegisterDialogTemplate(GeneralMessageDialog::kTemplateId, BuildTemplate), true);

}  // namespace

GeneralMessageDialog::GeneralMessageDialog(CRMComm* comm, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_comm(comm)
{
    (void)kRegistered;
    RegisterSettingsTexts();
}

GeneralMessageDialog::~GeneralMessageDialog() = default;

bool GeneralMessageDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    if (g_pPackage != nullptr)
        setWindowTitle(QString::fromStdString(g_pPackage->GetProductName()));
    auto* header = GetDlgItem<CUTF8Static>(kHeaderId);
    header->SetWindowTextUTF8(m_header.c_str());
    if (g_pUITheme != nullptr)
        header->setFont(g_pUITheme->m_pFontLargeBold);
    GetDlgItem<CUTF8Static>(kSubheaderId)->SetWindowTextUTF8(m_subheader.c_str());
    GetDlgItem<QLabel>(kPictureId)->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    GetDlgItem<QPushButton>(IDOK)->setText(QString::fromStdString(m_okText));

    // Read-only and not even selectable: the message cannot be clicked into; its scroll bar works.
    auto* message = GetDlgItem<QTextEdit>(kMessageId);
    message->setReadOnly(true);
    message->setTextInteractionFlags(Qt::NoTextInteraction);
    message->setLineWrapMode(QTextEdit::WidgetWidth);
    message->document()->setDocumentMargin(5);
    message->clear();
    // The cursor writes two runs with sizes of their own. One format object serves both, so the
    // family stays the dialog's own while the size drops from 12.5 to 10 points. The two newlines
    // leave an empty paragraph between title and body.
    QTextCursor cursor(message->document());
    QTextCharFormat format;
    format.setFontFamilies({font().family()});
    format.setFontPointSize(12.5);
    cursor.insertText(QString::fromStdString(m_title) + "\n\n", format);
    format.setFontPointSize(10);
    cursor.insertText(QString::fromStdString(m_body), format);
    return true;
}

void GeneralMessageDialog::OnOK()
{
    m_doNotShowAgain = GetDlgItem<QAbstractButton>(kDoNotShowId)->isChecked();
    CZTLDialog::OnOK();
}

// The base constructor has already registered the settings texts, so the lookups here can find
// them.
WhatIsNewDialog::WhatIsNewDialog(CRMComm* comm, QWidget* parent) : GeneralMessageDialog(comm, parent)
{
    SetHeaderText(SettingsText("lgobsLabel_What_Is_New"));
    SetSubheaderText(SettingsText("lgobsLabel_Important_Information"));
    SetMessageTitle(SettingsText("lgobsLabel_WhatIsNewTitle_In_Ravelo") + " " + kVersion);
    SetMessageBody(SettingsText(MessageKey().c_str()));
    SetOkText(SettingsText("lgLabel_Ok"));
}

std::string WhatIsNewDialog::MessageKey()
{
    std::string key = "lgobsLabel_WhatIsNewMessage_In_%Version%";
    // The 9 is the length of "%Version%" and has to change with it. The placeholder must stay in
    // the literal, because replace throws std::out_of_range when find returns npos.
    key.replace(key.find("%Version%"), 9, kVersion);
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

// Relies on SettingsText handing back the key itself when it finds no text. Being static, this can
// run before any dialog is made, so it registers the texts on its own.
bool WhatIsNewDialog::HasMessage()
{
    RegisterSettingsTexts();
    const std::string key = MessageKey();
    return SettingsText(key.c_str()) != key;
}

}  // namespace ravelo
