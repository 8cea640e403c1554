/*
 * Asks one question through a modal dialog whose look and behaviour both come from one button
 * table. The template builder lays out icon, text and a button per table row; when the dialog
 * opens, OnInitDialog fills in the texts and ties each button to its row's answer. Every path out
 * goes through Answer, which stores the code and ends the dialog with it.
 */
#include "Libraries/RegistrationPage/QuestionDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace ravelo {

namespace {

struct SButton {
    int id;
    const char* key;
    int answer;
};

// Control id and answer differ for the two "all" buttons: clicking control 10175 answers 8, and
// 10172 answers 9. Row order is the order on screen.
constexpr SButton kButtons[] = {
    {IDYES, "lgButton_Yes", IDYES},
    {CQuestionDialog::kYesToAll, "lgButton_YesToAll", CQuestionDialog::kAnswerYesToAll},
    {IDNO, "lgButton_No", IDNO},
    {CQuestionDialog::kNoToAll, "lgButton_NoToAll", CQuestionDialog::kAnswerNoToAll},
    {IDCANCEL, "lgButton_Cancel", IDCANCEL},
};

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("Question");
    auto* column = new QVBoxLayout(&d);
    auto* row = new QHBoxLayout();
    auto* icon = DialogControl<QLabel>(d, CQuestionDialog::kIconId);
    icon->setFixedSize(32, 32);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = DialogControl<CUTF8Static>(d, CQuestionDialog::kTextId);
    text->setWordWrap(true);
    text->setMinimumWidth(300);
    row->addWidget(text, 1);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    for (const SButton& b : kButtons) {
        auto* button = DialogControl<CUTF8Button>(d, b.id, b.key);
        button->setDefault(b.id == IDYES);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
}

const bool kRegistered = (RegisterDialogTemplate(CQuestionDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CQuestionDialog::CQuestionDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) { (void)kRegistered; }

CQuestionDialog::~CQuestionDialog() = default;

// Call before the dialog is shown, since OnInitDialog reads both strings once.
void CQuestionDialog::SetTexts(const std::string& question, const std::string& caption)
{
    m_question = question;
    m_caption = caption;
}

bool CQuestionDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    GetDlgItem<QLabel>(kIconId)->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    GetDlgItem<CUTF8Static>(kTextId)->SetWindowTextUTF8(m_question.c_str());
    setWindowTitle(QString::fromStdString(m_caption));
    for (const SButton& b : kButtons)
        connect(GetDlgItem<QPushButton>(b.id), &QPushButton::clicked, this,
                [this, answer = b.answer] { Answer(answer); });
    return true;
}

void CQuestionDialog::Answer(int answer)
{
    // Stored before the dialog ends, so GetAnswer agrees with the modal result.
    m_answer = answer;
    EndDialog(answer);
}

}  // namespace ravelo
