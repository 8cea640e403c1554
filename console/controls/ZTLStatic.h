#pragma once
// Small owner-painted controls: a static showing a picture with its text over it or a plain
// colour (CZTLStatic), a caption bar drawn as a (stretchable) picture with text and a hand cursor
// (CZTLLink), and a picture button that its parent draws and that shows a grey box while the
// mouse is over it (CZTLHoverLink). GUI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QFont>

#include "console/controls/Colors.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLPng.h"

namespace ravelo {

class CDC;

// The text of a static or link over its picture: 10 pixels in, 3 down, moved by (1, 1).
void PaintCaption(CDC* dc, const QRect& client, const QString& text, const QFont* font, COLORREF text1,
                  COLORREF textTop, bool centred);

class CZTLStatic : public CUTF8Static {
public:
    explicit CZTLStatic(QWidget* parent = nullptr);

    void SetPng(unsigned pngId);
    // -1: the button-text colour.
    void SetTextColor(COLORREF color);
    // -1: the button-face colour.
    void SetBkColor(COLORREF color);
    void SetFont(const QFont* font) { m_pFont = font; }
    void SetWindowTextUTF8(const char* text) override;
    // Style bit 0x200: one vertically centred line.
    void SetCentreImage(bool centred) { m_bCentred = centred; }
    virtual void Paint(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QFont* m_pFont = nullptr;
    COLORREF m_crBackground;
    COLORREF m_crText;
    COLORREF m_crTextTop;
    bool m_bBackgroundSet = false;
    bool m_bCentred = false;
    std::unique_ptr<CZTLPng> m_pPng;
};

class CZTLLink : public CUTF8Link {
public:
    explicit CZTLLink(QWidget* parent = nullptr);

    void SetPng(unsigned pngId);
    void SetTextColor(COLORREF color);
    void SetBkColor(COLORREF color);
    void SetFont(const QFont* font) { m_pFont = font; }
    void SetStretchPng(bool stretch) { m_bStretchPng = stretch; }
    void SetCentreImage(bool centred) { m_bCentred = centred; }
    void SetWindowTextUTF8(const char* text) override;
    const std::string& GetText() const { return m_strText; }
    virtual void Paint(CDC* dc);
    // A click (release of the left button over the link).
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QFont* m_pFont = nullptr;
    COLORREF m_crBackground;
    COLORREF m_crText;
    COLORREF m_crTextTop;
    bool m_bStretchPng = false;
    bool m_bCentred = false;
    std::string m_strText;
    std::unique_ptr<CZTLPng> m_pPng;
};

class CZTLHoverLink : public QWidget {
public:
    explicit CZTLHoverLink(QWidget* parent = nullptr);

    // False when the resource cannot be loaded.
    bool SetPng(unsigned pngId);
    // The parent's painting: the picture at the link's place while not hovered.
    void DrawOnParent(CDC* parentDc);
    void Refresh();
    // Placed over a sibling (a narrow band's page button), the parent's painting would be covered:
    // the link then paints itself on this colour, above the sibling. Without one the parent paints.
    void PaintOverSiblings(std::optional<COLORREF> background);
    bool IsHovered() const { return m_bHover; }
    std::function<void()> OnClick;

    COLORREF m_crHover = RGB(128, 128, 128);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<CZTLPng> m_pPng;
    bool m_bHover = false;
    std::optional<COLORREF> m_ownBackground;
};

}  // namespace ravelo
