#pragma once
// A device context over QPainter, so that owner-drawn code reads as the drawing it does: fills,
// frames, 3-D edges, text in a colour with a transparent or opaque background. The painter is
// not owned. When the painter draws into a QImage the context also offers its pixels (blended
// pictures read what is already there).

#include <string>

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include "console/controls/Colors.h"

namespace ravelo {

// Text drawing flags.
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

class CDC {
public:
    explicit CDC(QPainter* painter) : m_painter(painter) {}
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    QPainter* GetPainter() const { return m_painter; }
    // The pixels drawn into, or null when the device is no image.
    QImage* GetImage() const;

    void FillSolidRect(const QRect& rect, COLORREF color);
    // A 1-pixel frame inside rect.
    void FrameRect(const QRect& rect, COLORREF color);
    // Top and left edges in topLeft, bottom and right in bottomRight, 1 pixel inside rect.
    void Draw3dRect(const QRect& rect, COLORREF topLeft, COLORREF bottomRight);
    void SetPixel(int x, int y, COLORREF color);
    // The disabled look of a picture: its dark, opaque shape in the highlight colour one pixel
    // down and right, then in the shadow colour at its place.
    void DrawEmbossed(const QImage& image, int x, int y);

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    void SelectFont(const QFont& font);
    QFont GetFont() const;

    // Draws (or with DT_CALCRECT measures into rect) the text; returns the text height.
    virtual int DrawText(const QString& text, QRect& rect, unsigned format);
    virtual bool TextOut(int x, int y, const QString& text);
    QSize GetTextExtent(const QString& text) const;
    // The clip box in logical units; the device's whole area when nothing clips.
    QRect GetClipBox() const;

    static int QtFlags(unsigned format);

protected:
    QPainter* m_painter;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
};

// UTF-8 forms of the text operations.
class CUTF8DC : public CDC {
public:
    using CDC::CDC;

    // count -1: up to the terminating NUL. Draws on the output device directly.
    int DrawTextUTF8(const char* text, int count, QRect& rect, unsigned format);
    // Through the virtual DrawText, so that derived contexts see the call.
    int DrawTextUTF8(const char* text, QRect& rect, unsigned format);
    bool TextOutUTF8(int x, int y, const char* text);
    QSize GetTextExtentUTF8(const char* text) const;
    QSize GetOutputTextExtentUTF8(const char* text) const;

private:
    int DrawDirect(const QString& text, QRect& rect, unsigned format);
};

}  // namespace ravelo
