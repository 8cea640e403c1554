#pragma once
// How a text fills its background: a gradient top to bottom or left to right between two colours,
// or none, with a preview. The text changes at once; Cancel puts the four values back.
//
// Threads: the window thread only.

#include "console/controls/Colors.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CDC;
class CText;

class CGradientProps : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17602;
    static constexpr int kStyleList = 17597;
    static constexpr int kBeginColour = 17521;
    static constexpr int kEndColour = 17528;
    static constexpr int kPreview = 17598;
    // The preview lies at the hidden static's size, moved by this much.
    static constexpr int kPreviewLeft = 115;
    static constexpr int kPreviewTop = 75;

    CGradientProps(CText* text, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnCancel() override;
    QRect PreviewRect() const;
    // The preview into the rectangle: bands of the gradient, then a 3-D frame.
    static void DrawPreview(CDC& dc, const QRect& rect, const CText& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ChooseColour(COLORREF& colour);

    CText* m_text;
    int32_t m_keptGradient = 0;
    int32_t m_keptVertical = 1;
    COLORREF m_keptBack = 0;
    COLORREF m_keptEnd = 0;
};

}  // namespace ravelo
