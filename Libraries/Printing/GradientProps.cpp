/*
 * Edits a text's background fill in place and paints a live preview of it. OnInitDialog keeps the
 * four starting values before it connects the controls, whose handlers then write straight into
 * the text and ask for a repaint. paintEvent draws from the text itself, so the preview has no
 * copy that could go stale, and Cancel writes the kept values back. The text is held as a raw
 * pointer and must outlive the dialog.
 */
#include "Libraries/Printing/GradientProps.h"

#include <QColorDialog>
#include <QPainter>
#include <QVBoxLayout>

#include "Libraries/Printing/Text.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"

namespace ravelo {

namespace {

using G = CGradientProps;

void BuildGradientProps(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Gradient_Properties"));
    d.setFixedSize(270, 175);
    DialogControl<CUTF8Static>(d, -1, "lgLabel_Gradient_Style")->setGeometry(10, 8, 200, 18);
    DialogControl<CUTF8ComboBox>(d, G::kStyleList)->setGeometry(10, 28, 160, 24);
    DialogControl<CUTF8Button>(d, G::kBeginColour, "lgLabel_Begincolor")->setGeometry(10, 75, 98, 24);
    DialogControl<CUTF8Button>(d, G::kEndColour, "lgLabel_Endcolor")->setGeometry(10, 103, 98, 24);
    // The hidden static only lends its size, 145 by 52, to PreviewRect; the painting lands at
    // (115, 75), right of the colour buttons.
    auto* preview = DialogControl<CUTF8Static>(d, G::kPreview);
    preview->setGeometry(0, 0, 145, 52);
    preview->hide();
    // Only the button row is laid out; the rest stays where it is placed.
    auto* column = new QVBoxLayout(&d);
    column->addStretch();
    column->addLayout(DialogOkCancel(d));
}

}  // namespace

CGradientProps::CGradientProps(CText* text, QWidget* parent) : CZTLDialog(kTemplateId, parent), m_text(text)
{
    // The local static runs the registration once, at the first construction, however many dialogs
    // follow.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildGradientProps);
        return true;
    }();
    (void)registered;
}

bool CGradientProps::OnInitDialog()
{
    if (!CZTLDialog::OnInitDialog())
        return false;
    m_keptGradient = m_text->m_gradient;
    m_keptVertical = m_text->m_gradientVertical;
    m_keptBack = m_text->m_backColour;
    m_keptEnd = m_text->m_gradientEndColour;
    auto* styles = GetDlgItem<CUTF8ComboBox>(kStyleList);
    styles->clear();
    for (const char* key : {"lgCombo_Horizontal", "lgCombo_Vertical", "lgCombo_None"})
        styles->addItem(QString::fromStdString(TranslateKey(key)));
    // The entries name the direction of the bands, the field that of the colour change: Horizontal
    // (0) is m_gradientVertical 1, Vertical (1) is 0, None (2) is m_gradient 0. The index is set
    // before the handler is connected, so opening the dialog writes nothing to the text.
    styles->setCurrentIndex(m_text->m_gradient == 0 ? 2 : m_text->m_gradientVertical != 0 ? 0 : 1);
    connect(styles, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_text->m_gradient = index == 2 ? 0 : 1;
        if (index != 2)
            m_text->m_gradientVertical = index == 0 ? 1 : 0;
        update();
    });
    connect(GetDlgItem<CUTF8Button>(kBeginColour), &QPushButton::clicked, this,
            [this] { ChooseColour(m_text->m_backColour); });
    connect(GetDlgItem<CUTF8Button>(kEndColour), &QPushButton::clicked, this,
            [this] { ChooseColour(m_text->m_gradientEndColour); });
    return true;
}

// The reference is to the text's own field, so a choice takes effect at once. A dismissed picker
// returns an invalid colour and the field keeps its value.
void CGradientProps::ChooseColour(COLORREF& colour)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(colour), this);
    if (chosen.isValid())
        colour = FromQColor(chosen);
    update();
}

void CGradientProps::OnCancel()
{
    m_text->m_gradient = m_keptGradient;
    m_text->m_gradientVertical = m_keptVertical;
    m_text->m_backColour = m_keptBack;
    m_text->m_gradientEndColour = m_keptEnd;
    EndDialog(IDCANCEL);
}

QRect CGradientProps::PreviewRect() const
{
    const QWidget* preview = GetDlgItem(kPreview);
    return QRect(QPoint(kPreviewLeft, kPreviewTop), preview != nullptr ? preview->size() : QSize());
}

void CGradientProps::DrawPreview(CDC& dc, const QRect& rect, const CText& text)
{
    if (text.m_gradient == 0) {
        dc.FillSolidRect(rect, text.m_backColour);
    } else {
        const int n = text.m_gradientVertical != 0 ? rect.height() : rect.width();
        double channel[3] = {static_cast<double>(GetRValue(text.m_backColour)),
                             static_cast<double>(GetGValue(text.m_backColour)),
                             static_cast<double>(GetBValue(text.m_backColour))};
        const int end[3] = {GetRValue(text.m_gradientEndColour), GetGValue(text.m_gradientEndColour),
                            GetBValue(text.m_gradientEndColour)};
        double step[3] = {};
        for (int c = 0; c < 3 && n > 0; ++c)
            step[c] = (end[c] - channel[c]) / n;
        // Bands two units thick advance by one, so neighbours overlap and leave no gap. Top to
        // bottom over a height of 52, from 0 to 255, the step is about 4.9 and 50 bands are drawn,
        // the last with value 240 in rows 50 and 51. Row 0 is left to the frame, and with n below
        // 3 only the frame appears.
        for (int i = 0; i < n - 2; ++i) {
            const QRect band = text.m_gradientVertical != 0 ? QRect(rect.x(), rect.y() + 1 + i, rect.width(), 2)
                                                            : QRect(rect.x() + 1 + i, rect.y(), 2, rect.height());
            dc.FillSolidRect(
                band, RGB(static_cast<int>(channel[0]), static_cast<int>(channel[1]), static_cast<int>(channel[2])));
            for (int c = 0; c < 3; ++c)
                channel[c] += step[c];
        }
    }
    dc.Draw3dRect(rect, RGB(225, 225, 225), RGB(0, 0, 0));
}

void CGradientProps::paintEvent(QPaintEvent* event)
{
    CZTLDialog::paintEvent(event);
    QPainter painter(this);
    CDC dc(&painter);
    DrawPreview(dc, PreviewRect(), *m_text);
}

}  // namespace ravelo
