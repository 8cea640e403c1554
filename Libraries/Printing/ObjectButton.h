#pragma once
// The 16 x 16 controls of a selected draw object: command buttons and drop-down lists, child
// windows of the designer window owned by their object. They paint nothing themselves: the
// owner paints each one's picture onto the designer's drawing at its logical place when it
// lays its controls out, and each mouse event asks the owner to redraw.
//
// Threads: the window thread only.

#include <QImage>
#include <QPoint>
#include <QRect>

#include "console/controls/Colors.h"
#include "console/controls/UTF8Controls.h"

namespace ravelo {

class CDC;
class CDrawObject;
class CMainWnd;

// Draws the whole picture stretched into the 16 x 16 square at position.
void DrawControlPicture(CDC* dc, const QImage& picture, QPoint position);

class CObjectButton : public CUTF8Button {
public:
    explicit CObjectButton(QWidget* parent);
    ~CObjectButton() override = default;

    void SetOwner(CDrawObject* owner);
    void LoadBitmaps(unsigned normalId, unsigned pressedId);
    void SetHint(const std::string& text);
    void DrawIcon(CDC* dc) const;

    void SetPosition(QPoint position) { m_position = position; }
    QPoint GetPosition() const { return m_position; }
    void SetToggled(bool toggled) { m_toggled = toggled ? 1 : 0; }
    bool IsToggled() const { return m_toggled != 0; }
    bool IsPressed() const { return m_pressed != 0; }
    const QImage& GetNormalPicture() const { return m_normal; }
    const QImage& GetPressedPicture() const { return m_pressedPicture; }

protected:
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CDrawObject* m_owner = nullptr;
    QString m_hint;
    QImage m_normal;
    QImage m_pressedPicture;
    int m_pressed = 0;
    int m_toggled = 0;
    QPoint m_position;
};

class CObjectCombo : public CUTF8ComboBox {
public:
    CObjectCombo(CMainWnd* window, QWidget* parent);
    ~CObjectCombo() override = default;

    void SetOwner(CDrawObject* owner);
    void LoadBitmaps(unsigned normalId, unsigned pressedId);
    void SetHint(const std::string& text);
    void DrawIcon(CDC* dc) const;

    // The logical rectangle from the owner and the closed-state anchor (right - 16, top).
    void SetListRect(const QRect& rect);
    const QRect& GetListRect() const { return m_rect; }
    QPoint GetPicturePosition() const { return m_picturePosition; }
    void SetColours(COLORREF background, COLORREF text, const QFont& font);
    COLORREF GetShownTextColour() const;
    COLORREF GetShownBackColour() const;
    bool IsDroppedDown() const { return m_droppedDown != 0; }
    bool IsPressed() const { return m_pressed != 0; }
    int GetLastSelection() const { return m_lastSelection; }
    void SetLastSelection(int index) { m_lastSelection = index; }

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnSelected(int index);

    CMainWnd* m_window;
    CDrawObject* m_owner = nullptr;
    QString m_hint;
    QImage m_normal;
    QImage m_pressedPicture;
    bool m_loaded = false;
    int m_pressed = 0;
    int m_droppedDown = 0;
    int m_lastSelection = 0;
    QRect m_rect;
    QPoint m_picturePosition;
    COLORREF m_textColour = 0;
    COLORREF m_backColour = 0;
    QFont m_itemFont;
};

}  // namespace ravelo
