#pragma once
// A static that shows its text as seven-segment digits (the passing counter, the auto-finish
// countdown): digits, '-', '.', ':' and spaces, with the unlit segments of every digit position
// drawn under the lit ones. The metrics follow the height at the first paint and stay. GUI thread.

#include <string>

#include <QLabel>

#include "console/controls/Colors.h"
#include "console/controls/UTF8Controls.h"

namespace ravelo {

class CDC;

class CZTLCounter : public CUTF8Static {
public:
    explicit CZTLCounter(QWidget* parent = nullptr);

    void SetText(const std::string& text);
    // replaceFormat: format (printf, one int) becomes the counter's format first.
    void SetValue(int value, bool replaceFormat = false, const char* format = nullptr);
    void SetUnlitColour(COLORREF colour);
    void SetColours(COLORREF segment, COLORREF background);
    void SetShowUnlit(bool show);
    // Shorter texts get spaces in front, at most 40.
    void SetMinWidth(int characters);
    void SetNarrow(bool narrow);
    const std::string& GetText() const { return m_text; }

    // Paints the whole counter into rect's size (what paintEvent does through a memory DC).
    void Paint(CDC* dc, const QRect& rect);

    // The lit segments of a character (bits a 0x80 to g 0x02).
    static int SegmentsOf(char character);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawSegments(CDC* dc, int x, int bits, COLORREF colour) const;
    void DrawLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour) const;
    COLORREF UnlitColour() const;

    std::string m_text = "0";
    std::string m_format = "%.3d";
    COLORREF m_background = RGB(0, 0, 0);
    COLORREF m_segment = RGB(200, 0, 0);
    COLORREF m_unlit = RGB(50, 0, 0);
    bool m_bUnlitSet = false;
    bool m_bShowUnlit = true;
    int m_minWidth = 0;
    bool m_bNarrow = false;
    // The metrics: 0 until the first paint.
    int m_unit = 0;
    int m_length = 0;
    int m_penWidth = 0;
};

}  // namespace ravelo
