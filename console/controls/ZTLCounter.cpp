#include "console/controls/ZTLCounter.h"

#include <algorithm>
#include <cstdio>

#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "console/controls/DC.h"
#include "console/controls/ZTLMemoryDC.h"

namespace ravelo {

namespace {

constexpr int SEGMENT_A = 0x80;
constexpr int SEGMENT_B = 0x40;
constexpr int SEGMENT_C = 0x20;
constexpr int SEGMENT_D = 0x10;
constexpr int SEGMENT_E = 0x08;
constexpr int SEGMENT_F = 0x04;
constexpr int SEGMENT_G = 0x02;
constexpr int ALL_SEGMENTS = 0xFE;
constexpr int DIGITS[] = {252, 96, 218, 242, 102, 182, 190, 224, 254, 246};
constexpr std::size_t MAX_PADDING = 40;

bool IsSeparator(char c) { return c == ':' || c == '.'; }

}  // namespace

CZTLCounter::CZTLCounter(QWidget* parent) : CUTF8Static(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void CZTLCounter::SetText(const std::string& text)
{
    m_text = text;
    update();
}

void CZTLCounter::SetValue(int value, bool replaceFormat, const char* format)
{
    if (replaceFormat && format != nullptr)
        m_format = format;
    char text[64];
    std::snprintf(text, sizeof text, m_format.c_str(), value);
    SetText(text);
}

void CZTLCounter::SetUnlitColour(COLORREF colour)
{
    m_bUnlitSet = true;
    m_unlit = colour;
    update();
}

void CZTLCounter::SetColours(COLORREF segment, COLORREF background)
{
    m_segment = segment;
    m_background = background;
    update();
}

void CZTLCounter::SetShowUnlit(bool show)
{
    m_bShowUnlit = show;
    update();
}

void CZTLCounter::SetMinWidth(int characters)
{
    m_minWidth = characters;
    update();
}

void CZTLCounter::SetNarrow(bool narrow)
{
    m_bNarrow = narrow;
    update();
}

int CZTLCounter::SegmentsOf(char character)
{
    if (character >= '0' && character <= '9')
        return DIGITS[character - '0'];
    return character == '-' ? SEGMENT_G : 0;
}

COLORREF CZTLCounter::UnlitColour() const
{
    if (m_bUnlitSet)
        return m_unlit;
    return RGB(GetRValue(m_segment) / 3, GetGValue(m_segment) / 3, GetBValue(m_segment) / 3);
}

void CZTLCounter::DrawLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour) const
{
    QPainter* painter = dc->GetPainter();
    painter->setPen(QPen(ToQColor(colour), m_penWidth, Qt::SolidLine, Qt::RoundCap));
    painter->drawLine(x1, y1, x2, y2);
}

void CZTLCounter::DrawSegments(CDC* dc, int x, int bits, COLORREF colour) const
{
    const int u = m_unit;
    const int L = m_length;
    if (bits & SEGMENT_A)
        DrawLine(dc, x + 2 * u, u, x + L, u, colour);
    if (bits & SEGMENT_B)
        DrawLine(dc, x + L + u, 2 * u, x + L + u, L + 2 * u, colour);
    if (bits & SEGMENT_C)
        DrawLine(dc, x + L + u, L + 4 * u, x + L + u, 2 * L + 3 * u, colour);
    if (bits & SEGMENT_D)
        DrawLine(dc, x + 2 * u, 2 * L + 4 * u, x + L, 2 * L + 4 * u, colour);
    if (bits & SEGMENT_E)
        DrawLine(dc, x + u, L + 4 * u, x + u, 2 * L + 3 * u, colour);
    if (bits & SEGMENT_F)
        DrawLine(dc, x + u, 2 * u, x + u, L + 2 * u, colour);
    if (bits & SEGMENT_G)
        DrawLine(dc, x + 2 * u, L + 3 * u, x + L, L + 3 * u, colour);
}

void CZTLCounter::Paint(CDC* dc, const QRect& rect)
{
    dc->FillSolidRect(rect, m_background);
    if (m_unit == 0) {
        const int h = rect.height();
        m_unit = std::max(1, static_cast<int>(h * 0.06));
        m_length = std::max(1, static_cast<int>(h * (m_bNarrow ? 0.35 : 0.37)));
        m_penWidth = m_bNarrow ? m_unit : static_cast<int>(m_unit * 1.7);
    }
    std::string text = m_text;
    if (m_minWidth > 0 && text.size() < static_cast<std::size_t>(m_minWidth))
        text.insert(0, std::min(MAX_PADDING, static_cast<std::size_t>(m_minWidth) - text.size()), ' ');

    const int u = m_unit;
    const int L = m_length;
    int x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i > 0)
            x += IsSeparator(c) ? u + L : IsSeparator(text[i - 1]) ? L + 1 : L + 4 * u;
        if (m_bShowUnlit && !IsSeparator(c))
            DrawSegments(dc, x, ALL_SEGMENTS, UnlitColour());
        DrawSegments(dc, x, SegmentsOf(c), m_segment);
        if (IsSeparator(c))
            DrawLine(dc, x + 4 * u, 2 * L + u, x + L / 2 + 2 * u, 2 * L + u, m_segment);
        if (c == ':')
            DrawLine(dc, x + 4 * u, L, x + L / 2 + 2 * u, L, m_segment);
    }
}

void CZTLCounter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC target(&painter);
    CZTLMemoryDC dc(&target, rect());
    Paint(&dc, rect());
}

}  // namespace ravelo
