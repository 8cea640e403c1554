#include "Libraries/SetupPage/settings/GeneralMessageDialog.h"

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
#include "console/controls/UITheme.h"
#include "framework/kernel/Package.h"

namespace ravelo {

namespace {

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgobsLabel_What_Is_New");
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(0, 0, 0, 8);
    // The white band lies under the header's controls in one grid cell, so they stay the
    // dialog's own children.
    auto* header = new QGridLayout();
    header->setContentsMargins(0, 0, 0, 0);
    auto* band = new QFrame(&d);
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    band->setFixedHeight(56);
    header->addWidget(band, 0, 0, 1, 2);
    auto* picture = DialogControl<QLabel>(d, GeneralMessageDialog::kPictureId);
    picture->setFixedSize(48, 48);
    header->addWidget(picture, 0, 0, Qt::AlignVCenter);
    header->setColumnMinimumWidth(0, 60);
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 4, 8, 4);
    texts->addWidget(DialogControl<CUTF8Static>(d, GeneralMessageDialog::kHeaderId, "lgobsLabel_What_Is_New"));
    texts->addWidget(
        DialogControl<CUTF8Static>(d, GeneralMessageDialog::kSubheaderId, "lgobsLabel_Important_Information"));
    header->addLayout(texts, 0, 1);
    header->setColumnStretch(1, 1);
    column->addLayout(header);
    auto* line = new QFrame(&d);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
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

}  // namespace ravelo
