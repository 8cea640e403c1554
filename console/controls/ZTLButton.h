#pragma once
// The console's push button, drawn by itself: four state colours, optional pictures (active,
// normal, and a faded copy for the disabled state), a flat look with hover tracking, a latched
// (pushed-in) state, check-box behaviour, a transparent mode showing the parent's background, and
// a tooltip. GUI thread only.

#include <array>
#include <memory>
#include <string>

#include <QImage>
#include <QRect>

#include "console/controls/Colors.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLPng.h"

namespace ravelo {

class CDC;

class CZTLButton : public CUTF8Button {
public:
    explicit CZTLButton(QWidget* parent = nullptr);
    ~CZTLButton() override;

    // Index above 3: returns 3 and changes nothing; else 0.
    int SetColor(unsigned char index, COLORREF color, bool repaint);
    COLORREF GetColor(unsigned char index) const { return index < 4 ? m_stateColors[index] : 0; }
    void SetFlat(bool flat);
    bool IsFlat() const { return m_bFlat; }
    void SetCheck(bool latched);
    bool IsLatched() const { return m_bLatched; }
    // Releases the pictures; 0 = none. The disabled copy's alpha is the active picture's / 2.5.
    int SetPngs(unsigned activePngId, unsigned normalPngId);
    // The same from decoded pictures (tests, pictures from files).
    int SetPngData(const QByteArray& active, const QByteArray& normal);
    // Releases pictures and icons; 0 or a missing id = none. 1 (and nothing kept) when an icon
    // cannot be decoded, else 0; redraws at once.
    int SetIcons(unsigned activeIconId, unsigned normalIconId);
    int SetIconData(const QByteArray& active, const QByteArray& normal);
    void SetParentBackground(bool repaint);
    void SetTooltipText(const std::string& text, bool activate);
    void ShowTooltip(bool show);
    // The template's style bits: 0x1 default push button, 0x2 check box.
    void PreSubclassWindow(unsigned style);
    int GetChecked() const { return m_nChecked; }
    bool IsHovered() const { return m_bHover; }

    virtual void DrawFace(CDC* dc, const QRect& rect);
    virtual void DrawFrame(CDC* dc, const QRect& rect);
    // The whole button into dc (what a paint shows).
    void DrawItem(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void nextCheckState() override {}

private:
    void SetHover(bool hover);
    void ReleasePictures();
    bool IsActive() const { return m_bHover || m_bPressed; }

    bool m_bFlat = true;
    bool m_bParentBackground = false;
    bool m_bHover = false;
    bool m_bPressed = false;
    bool m_bFocused = false;
    bool m_bDisabled = false;
    bool m_bLatched = false;
    bool m_bDefaultButton = false;
    bool m_bCheckBoxStyle = false;
    int m_nChecked = 0;
    std::array<COLORREF, 4> m_stateColors{};
    std::array<std::unique_ptr<CZTLPng>, 3> m_statePngs;
    std::array<QImage, 2> m_stateIcons;  // active, normal
    bool m_tooltipActive = false;
    QString m_tooltipText;
    QImage m_parentBackground;
};

}  // namespace ravelo
