/*
 * Edits one CText through a dialog whose controls are looked up by their ids. BuildTextPage
 * creates the controls and is registered under kTemplateId by the first constructor; OnInitDialog
 * then saves the values OnCancel needs, fills the controls and only afterwards connects them. The
 * handlers write straight into m_text and call Invalidate. The typed text reaches the object when
 * its edit loses focus and again in OnOK, while the transparency is written in OnOK alone. m_text
 * is not owned here and has to outlive the dialog.
 */
#include "Libraries/Printing/TextPage.h"

#include <algorithm>
#include <tuple>

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "Libraries/Printing/GradientProps.h"
#include "Libraries/Printing/LinePropDlg.h"
#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Text.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"

namespace ravelo {

namespace {

using T = CTextPage;

// The additional-data list: the data code of each item, in order.
constexpr int32_t kDataCodes[] = {CText::kNoData, CText::kDate, CText::kLongDate, CText::kTime, CText::kWeekdayDate};

// Called before the controls of the same rows are made, because Qt stacks later siblings on top
// and the box would otherwise cover them. The first row keeps 18 pixels for the title and the last
// row 8 for the lower edge: row 7 with 3 rows sets the heights of rows 7 and 9.
void GroupBehind(CZTLDialog& d, QGridLayout* grid, const char* key, int row, int rows)
{
    grid->addWidget(DialogControl<QGroupBox>(d, -1, key), row, 0, rows, 4);
    grid->setRowMinimumHeight(row, 18);
    grid->setRowMinimumHeight(row + rows - 1, 8);
}

void BuildTextPage(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Text_Properties"));
    auto* grid = new QGridLayout(&d);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(3, 10);
    GroupBehind(d, grid, "lgLabel_Text", 0, 6);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Text:"), 1, 1);
    auto* edit = DialogControl<QPlainTextEdit>(d, T::kTextEdit);
    edit->setMinimumSize(300, 70);
    grid->addWidget(edit, 2, 1, 1, 2);
    grid->addWidget(DialogControl<CUTF8Button>(d, T::kFontButton, "lgButton_Select_a_Font"), 3, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Horizontal_Alignment"), 4, 1);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, T::kAlignmentList), 4, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Additional_Data"), 5, 1);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, T::kDataList), 5, 2);
    grid->setRowMinimumHeight(6, 8);
    GroupBehind(d, grid, "lgLabel_Background_Style", 7, 3);
    grid->addWidget(DialogControl<QCheckBox>(d, T::kTransparent, "lgLabel_Transparent"), 8, 1);
    grid->addWidget(DialogControl<CUTF8Button>(d, T::kGradientButton, "lgButton_Gradient_Background"), 8, 2);
    // The border sizes are kept, not offered.
    for (const auto& [edit, spin, label] : {std::tuple{T::kOutlineEdit, T::kOutlineSpin, "lgLabel_Text_Border_Size:"},
                                            std::tuple{T::kBorderEdit, T::kBorderSpin, "lgLabel_Boxborder_Size:"}}) {
        // Hidden or not, the edit and the spin box have to exist under their ids, since
        // OnInitDialog fetches both and uses them without a null test.
        DialogControl<CUTF8Static>(d, -1, label)->hide();
        DialogControl<CUTF8Edit>(d, edit)->hide();
        auto* buttons = DialogControl<QSpinBox>(d, spin);
        buttons->setRange(0, 15);
        buttons->hide();
    }
    grid->addLayout(DialogOkCancel(d), 10, 0, 1, 4);
}

}  // namespace

CTextPage::CTextPage(CRMComm* rmComm, CMainWnd* window, CText* text, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_rmComm(rmComm), m_window(window), m_text(text)
{
    // A function-local static is initialised once, so the first dialog registers the template and
    // later ones reuse it.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildTextPage);
        return true;
    }();
    (void)registered;
}

bool CTextPage::OnInitDialog()
{
    if (!CZTLDialog::OnInitDialog())
        return false;
    // Taken before any handler is connected, because the handlers overwrite these members while
    // the dialog is open.
    m_savedText = m_text->m_text;
    m_savedDataCode = m_text->m_dataCode;
    m_savedStretch = m_text->m_stretch;
    m_savedKeepAspect = m_text->m_keepAspect;
    m_savedWidth = m_text->GetWidth();
    auto* edit = GetDlgItem<QPlainTextEdit>(kTextEdit);
    edit->setPlainText(QString::fromStdString(m_text->m_text));
    // QPlainTextEdit has no signal for losing focus, so eventFilter watches for it.
    edit->installEventFilter(this);
    auto* transparent = GetDlgItem<QCheckBox>(kTransparent);
    transparent->setChecked(m_text->m_transparent != 0);
    auto* gradient = GetDlgItem<CUTF8Button>(kGradientButton);
    // Set by hand because setChecked ran before the connection below. Toggling the box changes
    // only this button; the text's own flag waits for OnOK.
    gradient->setEnabled(!transparent->isChecked());
    connect(transparent, &QCheckBox::toggled, gradient, [gradient](bool on) { gradient->setEnabled(!on); });
    for (const auto& [editId, spinId, size] : {std::tuple{kOutlineEdit, kOutlineSpin, &m_text->m_outlineSize},
                                               std::tuple{kBorderEdit, kBorderSpin, &m_text->m_boxBorderSize}}) {
        auto* field = GetDlgItem<CUTF8Edit>(editId);
        auto* spin = GetDlgItem<QSpinBox>(spinId);
        spin->setRange(0, 15);
        // Filled before textChanged is connected, so showing the stored size does not count as an
        // edit. The lambda keeps the pointer to the text's member, which ties the two pairs to
        // their own sizes.
        field->setText(QString::number(*size));
        PairEditWithSpin(field, spin);
        connect(field, &QLineEdit::textChanged, this, [this, editId, size] { OnBorderChanged(editId, *size); });
    }
    auto* alignment = GetDlgItem<CUTF8ComboBox>(kAlignmentList);
    alignment->clear();
    for (const char* key : {"lgCombo_Left", "lgLabel_Center", "lgCombo_Right"})
        alignment->addItem(QString::fromStdString(TranslateKey(key)));
    // An alignment outside 0 to 2 shows the nearest entry, so 5 selects the third. The stored
    // value stays as it is until the user picks another entry, since the handler is connected
    // afterwards.
    alignment->setCurrentIndex(std::clamp(m_text->m_hAlign, 0, 2));
    connect(alignment, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_text->m_hAlign = index;
        m_text->Invalidate();
    });
    // Samples of the data as it is now, through the text's own formats.
    auto* data = GetDlgItem<CUTF8ComboBox>(kDataList);
    data->clear();
    // A throwaway text without client or window, used only to format each data code.
    CText sample(nullptr, nullptr, CDrawObject::kTemplateOrigin);
    for (const int32_t code : kDataCodes) {
        sample.m_dataCode = code;
        const std::string shown = sample.ComputeDataText();
        std::string item = code == CText::kNoData ? TranslateKey("lgCombo_None")
                           : code == CText::kTime ? TranslateKey("lgLabel_Time") + shown
                                                  : TranslateKey("lgLabel_Date") + " (" + shown + ")";
        data->addItem(QString::fromStdString(item));
    }
    const int32_t* found = std::find(std::begin(kDataCodes), std::end(kDataCodes), m_text->m_dataCode);
    // A data code that is not in the list shows the first entry.
    data->setCurrentIndex(found == std::end(kDataCodes) ? 0 : static_cast<int>(found - std::begin(kDataCodes)));
    // activated fires only for a choice made by the user, and also when the same entry is chosen
    // again; setting the index in code does not run this handler.
    connect(data, &QComboBox::activated, this, [this, edit](int index) {
        m_text->m_dataCode = kDataCodes[std::clamp(index, 0, 4)];
        m_text->m_text.clear();
        // The edit has to be emptied along with the member, or the next loss of focus or OnOK
        // would write the old text back.
        edit->clear();
        m_text->Invalidate();
    });
    connect(GetDlgItem<CUTF8Button>(kFontButton), &QPushButton::clicked, this,
            [this] { m_text->ExecuteCommand(CText::kChooseFontCommand); });
    connect(gradient, &QPushButton::clicked, this, [this] {
        CGradientProps(m_text, this).DoModal();
        m_text->Invalidate();
    });
    return true;
}

// Stores the text once per loss of focus instead of at each key. The event still goes on to the
// base class, so the edit handles its focus change as usual.
bool CTextPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == GetDlgItem(kTextEdit)) {
        m_text->m_text = GetDlgItem<QPlainTextEdit>(kTextEdit)->toPlainText().toStdString();
        m_text->Invalidate();
    }
    return CZTLDialog::eventFilter(watched, event);
}

// An empty or non-numeric field reads as 0. Typing 120 stores 99 and rewrites the field; the
// blocker keeps that rewrite from emitting textChanged and entering this method again. size refers
// to the member of m_text that belongs to the field.
void CTextPage::OnBorderChanged(int editId, int32_t& size)
{
    auto* field = GetDlgItem<CUTF8Edit>(editId);
    int value = field->text().toInt();
    if (value > kMaxBorder) {
        value = kMaxBorder;
        const QSignalBlocker block(field);
        field->setText(QString::number(kMaxBorder));
    }
    size = value;
    m_text->Invalidate();
}

void CTextPage::OnOK()
{
    // Read again here because the edit can still have the focus when the dialog is accepted, and
    // then eventFilter has not stored the last typing.
    m_text->m_text = GetDlgItem<QPlainTextEdit>(kTextEdit)->toPlainText().toStdString();
    m_text->m_transparent = GetDlgItem<QCheckBox>(kTransparent)->isChecked() ? 1 : 0;
    m_text->Invalidate();
    EndDialog(IDOK);
}

void CTextPage::OnCancel()
{
    m_text->m_text = m_savedText;
    m_text->m_stretch = m_savedStretch;
    m_text->m_keepAspect = m_savedKeepAspect;
    m_text->m_dataCode = m_savedDataCode;
    // Only the width is put back; position and height stay as they are now. This comes before the
    // refit, which takes its corner from the restored rectangle.
    m_text->SetRect(m_text->GetX(), m_text->GetY(), m_savedWidth, m_text->GetHeight());
    m_text->Invalidate();
    // Fitted again to its text, measured as on this dialog's screen.
    QImage surface(1, 1, QImage::Format_RGB32);
    QPainter painter(&surface);
    CDC dc(&painter);
    // The handle is placed on the present lower right corner, so the call asks for a new fit
    // without dragging the corner anywhere.
    m_text->ResizeByHandle(QPoint(RectRight(m_text->GetRect()), RectBottom(m_text->GetRect())), &dc, 0);
    m_text->Invalidate();
    EndDialog(IDCANCEL);
}

}  // namespace ravelo
