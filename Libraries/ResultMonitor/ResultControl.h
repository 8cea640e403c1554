#pragma once
// The base of every element a result-monitor pane shows. A control is placed by four geometry
// expressions ("xpos", "ypos", "width", "height") evaluated against the pane size, follows the
// run or merge of its sequence, draws with the sequence's theme, shows a dashed frame, handles
// and a placeholder in design mode, and asks its sequence window to redraw its rectangle with a
// queued CRedrawRectEvent (the window message 1036).
//
// The parent window, the theme and the result-manager client are borrowed and outlive the
// control. Thread: the GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QEvent>
#include <QRect>

#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "console/controls/ZTLPng.h"

class QObject;

namespace ravelo {

class CDC;
class CRMComm;
class CResultTheme;
class CXmlDocument;

// The redraw request of a control to its sequence window; an empty rectangle asks for the
// whole window.
constexpr QEvent::Type kRedrawRectEvent = static_cast<QEvent::Type>(1036);

class CRedrawRectEvent : public QEvent {
public:
    explicit CRedrawRectEvent(const QRect& rect) : QEvent(kRedrawRectEvent), m_rect(rect) {}
    QRect m_rect;
};

class CResultControl {
public:
    enum EMode : uint8_t { kModeNone = 0, kModePreview = 1, kModeDesign = 2, kModeFullScreen = 3 };
    // SetGeometry flags.
    static constexpr int kKeepSize = 1;
    static constexpr int kKeepPosition = 2;
    // Hit codes.
    enum EHit : int {
        kHitNone = 0,
        kHitInside = 1,
        kHitLeft = 2,
        kHitRight = 3,
        kHitTop = 4,
        kHitTopLeft = 5,
        kHitBottomLeft = 6,
        kHitTopRight = 7,
        kHitBottomRight = 8,
        kHitBottom = 9,
    };

    CResultControl(QObject* parent, CResultTheme* theme, CRMComm* comm, unsigned iconResource);
    virtual ~CResultControl();
    CResultControl(const CResultControl&) = delete;
    CResultControl& operator=(const CResultControl&) = delete;

    // Load: the four geometry attributes of the current element. Save: a new element named by
    // GetElementName (made current) with them.
    virtual void Serialize(CXmlDocument& document, bool load);
    virtual void ShowProperties();
    virtual void ShowSimpleProperties();
    virtual void AddPropertyPages(std::vector<EResultPage>&) {}
    virtual void AddSimplePropertyPages(std::vector<EResultPage>&) {}
    // Every 100 ms while the control's pane is current.
    virtual void OnTick() {}
    virtual void Edit() { ShowProperties(); }
    virtual void OnFullScreenDoubleClick() {}
    virtual std::string GetElementName() const = 0;
    virtual bool IsResizable() const { return true; }
    virtual void OnEnterDesignMode() {}
    virtual void OnLeaveDesignMode() {}
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnRunIdChanged(int32_t) {}
    virtual void OnMergeIdChanged(int32_t) {}
    virtual void OnThemeChanged(CResultTheme*) {}
    virtual void Draw(CDC* dc, const QRect& rect) = 0;
    virtual void Invalidate();
    virtual bool HasContent() const = 0;
    virtual void DrawPlaceholder(const QRect& rect, CDC* dc);

    // A value asked for while it is being worked out (an expression naming itself, directly or
    // through another) counts 0.
    int32_t Evaluate(const std::string& expression) const;
    int32_t GetX() const;
    int32_t GetY() const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    QRect GetRect() const;
    // Refused (nothing stored) when x + w <= 4, y + h <= 4, w < 5, h < 5 or both w and h < 20.
    void SetGeometry(int32_t x, int32_t y, int32_t w, int32_t h, int flags);
    void SetPaneSize(int32_t width, int32_t height);
    void SetSelected(bool selected) { m_bSelected = selected; }
    bool IsSelected() const { return m_bSelected; }
    void SetMode(uint8_t mode);
    uint8_t GetMode() const { return m_nMode; }
    void SetTheme(CResultTheme* theme) { m_pTheme = theme; }
    CResultTheme* GetTheme() const { return m_pTheme; }
    CRMComm* GetComm() const { return m_pComm; }
    QObject* GetParentWindow() const { return m_pParent; }
    void Activate(bool active);
    void SetRunId(int32_t id);
    void SetMergeId(int32_t id);
    int32_t GetRunId() const { return m_nRunId; }
    int32_t GetMergeId() const { return m_nMergeId; }
    int HitTest(const QPoint& point) const;
    // Draw, and in design mode the frame and (selected) the handles.
    void Paint(CDC* dc);
    bool HasDesignIcon() const { return m_pDesignIcon != nullptr; }

    std::string m_xpos = "0";
    std::string m_ypos = "0";
    std::string m_width = "200";
    std::string m_height = "100";
    bool m_bShowHandles = true;

protected:
    // The whole parent window redrawn.
    void InvalidateParent();

    QObject* m_pParent;
    CResultTheme* m_pTheme;
    CRMComm* m_pComm;

private:
    enum EGeometry { kX, kY, kW, kH };
    int32_t Guarded(EGeometry which, const std::string& expression) const;
    void RunDialog(std::vector<EResultPage> pages);

    uint8_t m_nMode = kModeNone;
    bool m_bSelected = false;
    unsigned m_nIconResource;
    std::unique_ptr<CZTLPng> m_pDesignIcon;
    int32_t m_nRunId = -1;
    int32_t m_nMergeId = -1;
    int32_t m_nPaneWidth = 0;
    int32_t m_nPaneHeight = 0;
    mutable bool m_evaluating[4] = {false, false, false, false};
};

}  // namespace ravelo
