/*
 * Draws through a borrowed QPainter in the manner of a device context: fills, frames, embossed
 * pictures and text placed by DT_ flags. Text colour, background colour and background mode are
 * kept in the context and applied at each text call, whereas the font lives in the painter itself.
 * The UTF-8 forms convert their bytes to QString and end in the same text calls. Drawing and
 * measuring need a non-null painter; GetImage is the one call that tests for it.
 */
#include "console/controls/DC.h"

#include <cstring>

#include <QFontMetrics>
#include <QImage>

namespace ravelo {

QImage* CDC::GetImage() const
{
    // The device type is checked first because the static_cast below is valid only for a QImage.
    if (m_painter == nullptr || m_painter->device() == nullptr || m_painter->device()->devType() != QInternal::Image)
        return nullptr;
    return static_cast<QImage*>(m_painter->device());
}

void CDC::FillSolidRect(const QRect& rect, COLORREF color) { m_painter->fillRect(rect, ToQColor(color)); }

void CDC::FrameRect(const QRect& rect, COLORREF color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QColor c = ToQColor(color);
    m_painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), c);
    // QRect's bottom() is top + height - 1, so this row is the last one inside rect; right() works
    // the same way for the columns.
    m_painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), c);
    m_painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), c);
    m_painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), c);
}

void CDC::Draw3dRect(const QRect& rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QColor tl = ToQColor(topLeft);
    const QColor br = ToQColor(bottomRight);
    // The top and left edges stop one pixel short, leaving the top right and bottom left corners
    // to bottomRight. In a 10 x 10 rect at 0,0 the top edge covers columns 0 to 8, and column 9
    // belongs to the right edge.
    m_painter->fillRect(QRect(rect.left(), rect.top(), rect.width() - 1, 1), tl);
    m_painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height() - 1), tl);
    m_painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), br);
    m_painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), br);
}

void CDC::DrawEmbossed(const QImage& image, int x, int y)
{
    if (image.isNull())
        return;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    // Builds a one-colour stencil of the picture: pixels at least half opaque and with a grey
    // below 192 become solid ink, the others stay transparent. The fill comes first because a new
    // QImage has undefined contents.
    auto shape = [&](COLORREF color) {
        QImage out(source.size(), QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        const QRgb ink = qRgba(GetRValue(color), GetGValue(color), GetBValue(color), 255);
        for (int py = 0; py < source.height(); ++py)
            for (int px = 0; px < source.width(); ++px) {
                const QRgb p = source.pixel(px, py);
                // Light pixels drop out, as in a monochrome copy of the picture.
                if (qAlpha(p) >= 128 && qGray(p) < 0xC0)
                    out.setPixel(px, py, ink);
            }
        return out;
    };
    // The highlight goes first, so that the shadow shape covers it and leaves only a light rim at
    // the lower right.
    m_painter->drawImage(x + 1, y + 1, shape(GetSysColor(COLOR_BTNHIGHLIGHT)));
    m_painter->drawImage(x, y, shape(GetSysColor(COLOR_BTNSHADOW)));
}

void CDC::SetPixel(int x, int y, COLORREF color) { m_painter->fillRect(QRect(x, y, 1, 1), ToQColor(color)); }

// Returns the previous colour, so that a caller can put it back afterwards; SetBkColor and
// SetBkMode do likewise.
COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF old = m_textColor;
    m_textColor = color;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    const COLORREF old = m_bkColor;
    m_bkColor = color;
    return old;
}

int CDC::SetBkMode(int mode)
{
    const int old = m_bkMode;
    m_bkMode = mode;
    return old;
}

void CDC::SelectFont(const QFont& font) { m_painter->setFont(font); }

QFont CDC::GetFont() const { return m_painter->font(); }

// Translates DT_ flags to Qt's alignment and text flags. DT_CENTER wins over DT_RIGHT, and left is
// the default. For example, DT_CENTER | DT_VCENTER | DT_SINGLELINE gives AlignHCenter,
// AlignVCenter and TextShowMnemonic.
int CDC::QtFlags(unsigned format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical placement counts only for single-line text; otherwise DT_VCENTER and DT_BOTTOM are
    // ignored and the text starts at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    // Unless DT_NOPREFIX is given, an "&" is not shown but underlines the character after it.
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

int CDC::DrawText(const QString& text, QRect& rect, unsigned format)
{
    QString shown = text;
    // Qt would still break the line at a newline, so each one becomes a blank and carriage returns
    // are dropped.
    if (format & DT_SINGLELINE)
        shown.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    const int flags = QtFlags(format);
    const QRect bound = m_painter->fontMetrics().boundingRect(rect, flags, shown);
    if (format & DT_CALCRECT) {
        // Only the size changes; rect keeps its left and top even when the alignment puts bound
        // elsewhere. Nothing is drawn and the painter's pen stays as it was.
        rect.setWidth(bound.width());
        rect.setHeight(bound.height());
        return bound.height();
    }
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(bound, ToQColor(m_bkColor));
    m_painter->setPen(ToQColor(m_textColor));
    m_painter->drawText(rect, flags, shown);
    return bound.height();
}

bool CDC::TextOut(int x, int y, const QString& text)
{
    const QFontMetrics metrics = m_painter->fontMetrics();
    const QRect area(x, y, metrics.horizontalAdvance(text), metrics.height());
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(area, ToQColor(m_bkColor));
    m_painter->setPen(ToQColor(m_textColor));
    // QPainter takes the baseline here, while y is the top of the text: with y 20 and an ascent of
    // 12 the baseline lies at 32.
    m_painter->drawText(QPoint(x, y + metrics.ascent()), text);
    return true;
}

QSize CDC::GetTextExtent(const QString& text) const
{
    const QFontMetrics metrics = m_painter->fontMetrics();
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

// An active clip is rounded outwards to whole pixels, so no partly covered pixel is lost.
QRect CDC::GetClipBox() const
{
    if (m_painter->hasClipping())
        return m_painter->clipBoundingRect().toAlignedRect();
    const QPaintDevice* device = m_painter->device();
    if (device == nullptr)
        return QRect();
    // The device's area as the moved origin (a memory DC's) sees it.
    return m_painter->deviceTransform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
}

// The qualified call bypasses overrides of DrawText in derived contexts.
int CUTF8DC::DrawDirect(const QString& text, QRect& rect, unsigned format) { return CDC::DrawText(text, rect, format); }

int CUTF8DC::DrawTextUTF8(const char* text, int count, QRect& rect, unsigned format)
{
    if (text == nullptr)
        return 0;
    // count is in bytes, not characters, so it must not end inside a multi-byte sequence.
    const int length = count < 0 ? static_cast<int>(std::strlen(text)) : count;
    return DrawDirect(QString::fromUtf8(text, length), rect, format);
}

int CUTF8DC::DrawTextUTF8(const char* text, QRect& rect, unsigned format)
{
    return DrawText(QString::fromUtf8(text != nullptr ? text : ""), rect, format);
}

bool CUTF8DC::TextOutUTF8(int x, int y, const char* text)
{
    return TextOut(x, y, QString::fromUtf8(text != nullptr ? text : ""));
}

QSize CUTF8DC::GetTextExtentUTF8(const char* text) const
{
    return GetTextExtent(QString::fromUtf8(text != nullptr ? text : ""));
}

QSize CUTF8DC::GetOutputTextExtentUTF8(const char* text) const { return GetTextExtentUTF8(text); }

}  // namespace ravelo
