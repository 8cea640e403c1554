#pragma once
// The base of every object that the print engine places on a template page or result screen:
// position and size in layout units, the versioned base record of the template stream, the
// selection frame with its eight handles, the handle hit test and resize, and the small child
// controls (buttons, lists, in-place edits) that the designer shows on a selected object.
//
// Threads: the window thread only, like the designer window that shows it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "console/controls/Colors.h"
#include "console/controls/LogFont.h"
#include "framework/views/TTViewObserver.h"

class QWidget;

namespace ravelo {

class CDC;
class CMainWnd;
class CObjectButton;
class CObjectCombo;
class CParameters;
class CRMComm;
class CTTBuffer;
class CTTView;
class CUTF8Edit;

// Windows RECT edges of a QRect: right and bottom are exclusive.
inline int RectRight(const QRect& r) { return r.x() + r.width(); }
inline int RectBottom(const QRect& r) { return r.y() + r.height(); }
inline QRect MakeRect(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }
inline bool PtInRect(const QRect& r, QPoint p)
{
    return p.x() >= r.x() && p.x() < RectRight(r) && p.y() >= r.y() && p.y() < RectBottom(r);
}

// Whether the context draws on paper (a printer or a PDF): no frames, handles or controls then.
bool IsPrinting(const CDC* dc);

// The two hatch strips around a selected object: 64 x 4 and 4 x 64 pixels, from the resources.
struct SSelectionFrameBitmaps {
    static constexpr unsigned kHorizontalId = 17750;
    static constexpr unsigned kVerticalId = 17751;
    QImage horizontal;
    QImage vertical;
    static SSelectionFrameBitmaps Load();
};

class CDrawObject : public CTTViewObserver {
public:
    // Type codes of the template stream.
    static constexpr int32_t kText = 0;
    static constexpr int32_t kTable = 1;
    static constexpr int32_t kPicture = 2;
    static constexpr int32_t kLine = 3;
    static constexpr int32_t kLapChart = 6;
    static constexpr int32_t kStartingGrid = 9;
    // Origins.
    static constexpr uint32_t kHeaderOrigin = 0;
    static constexpr uint32_t kFooterOrigin = 1;
    static constexpr uint32_t kTemplateOrigin = 2;
    // Handle codes of HitTest.
    static constexpr int kHandleInside = 8;
    static constexpr int kNoHandle = -1;
    static constexpr int32_t kMinimumSize = 14;
    // Control ids.
    static constexpr int kDeleteCommand = 10008;
    static constexpr int kDeleteBitmap = 17708;
    static constexpr int kDeletePressedBitmap = 17706;

    CDrawObject(CRMComm* rmComm, CMainWnd* window, int32_t typeCode, uint32_t origin);
    // Deletes the child controls.
    ~CDrawObject() override;
    CDrawObject(const CDrawObject&) = delete;
    CDrawObject& operator=(const CDrawObject&) = delete;

    void OnViewUpdate(int code, CTTView& view) override {}

    // Virtual operations in slot order.
    virtual bool HoverAt(QPoint point, unsigned flags) { return false; }
    // The base record; a read that the stream does not hold whole fails (false).
    virtual bool Serialize(CTTBuffer& buffer, uint32_t version, bool storing);
    virtual void Draw(CDC* dc, bool dragging, int page);
    virtual void DrawOutline(CDC* dc);
    virtual void ResizeByHandle(QPoint point, CDC* dc, int handle);
    virtual void ExecuteCommand(int commandId) {}
    virtual void OnListDropDown(int controlId) {}
    virtual void OnListSelect(int controlId, int index);
    virtual void OnEditDone(int controlId);
    virtual void CreateControls() {}
    virtual void HideControls();
    virtual void ShowControls();
    virtual void RemoveFromDesigner() {}
    virtual std::unique_ptr<CDrawObject> Clone() const { return nullptr; }
    virtual void SetDefaultPicture(const std::string& fileName) {}
    virtual void SetBaseFont(const LOGFONTW& font) {}
    virtual void SetTextHook(const std::string& text) {}
    virtual int PageCount() { return 0; }
    // Measures what PageCount depends on, so that pages are known before any is printed.
    virtual void LayOut() {}
    virtual bool IsGenerated() const { return false; }
    virtual bool EditableInHeaderFooter() const { return false; }
    virtual void SetOrigin(uint32_t origin) { m_origin = origin; }
    virtual void OpenView(const std::string& viewName, const CParameters& parameters) {}
    virtual void CloseView() {}
    virtual QPoint GetButtonPosition(int commandId) { return {0, 0}; }
    virtual QRect GetListRect(int controlId) { return {}; }
    virtual QRect GetEditRect(int controlId) { return {}; }
    virtual void SetEditStyle(COLORREF textColour, COLORREF backColour, const LOGFONTW& font, const std::string& text,
                              int controlId);
    virtual void AddListItem(int controlId, const std::string& text);
    virtual void SelectListItem(int controlId, const std::string& text);

    void UpdateBounds();
    void MoveTo(QPoint point);
    void SetSelected(bool selected);
    void ScalePosition(float fx, float fy);
    QRect GetInvalidRect() const;
    void Invalidate();
    void Invalidate(int controlId) { Invalidate(); }
    int HitTest(QPoint point) const;
    void AddButton(int normalBitmap, int pressedBitmap, int commandId, const std::string& hint);
    void AddList(int normalBitmap, int pressedBitmap, int controlId, const std::string& hint);
    void ClearList(int controlId);
    void SetListColours(COLORREF backColour, COLORREF textColour, const LOGFONTW& font, int controlId);
    void LayoutControls(CDC* dc);

    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    QRect GetRect() const { return QRect(m_x, m_y, m_width, m_height); }
    const QRect& GetBounds() const { return m_bounds; }
    int32_t GetTypeCode() const { return m_typeCode; }
    uint32_t GetOrigin() const { return m_origin; }
    int32_t GetFlag() const { return m_flag; }
    uint32_t GetOwnerLink() const { return m_owner; }
    void SetOwnerLink(uint32_t owner) { m_owner = owner; }
    bool IsSelected() const { return m_selected; }
    CMainWnd* GetWindow() const { return m_window; }
    CRMComm* GetRMComm() const { return m_rmComm; }
    void SetFrameBitmaps(const SSelectionFrameBitmaps* bitmaps) { m_frameBitmaps = bitmaps; }
    CObjectButton* FindButton(int commandId) const;
    CObjectCombo* FindList(int controlId) const;
    CUTF8Edit* FindEdit(int controlId) const;
    size_t GetButtonCount() const { return m_buttons.size(); }
    size_t GetListCount() const { return m_lists.size(); }

protected:
    // The handle rectangles in test order.
    QRect HandleRect(int handle) const;
    // Copies the stored base fields (not the controls) into a clone.
    void CopyBaseTo(CDrawObject& clone) const;

    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 35;
    int32_t m_height = 35;
    CRMComm* m_rmComm;
    CTTView* m_view = nullptr;
    CMainWnd* m_window;
    const SSelectionFrameBitmaps* m_frameBitmaps = nullptr;
    int32_t m_typeCode;
    uint32_t m_origin;
    int32_t m_flag = 1;
    uint32_t m_owner = 0;
    QRect m_bounds;
    // Children of the designer window, deleted later rather than at once, since a button's own
    // click can delete its object.
    struct SLaterDeleter {
        void operator()(QWidget* widget) const;
    };
    std::vector<std::unique_ptr<CObjectButton, SLaterDeleter>> m_buttons;
    std::vector<std::unique_ptr<CObjectCombo, SLaterDeleter>> m_lists;
    std::vector<std::unique_ptr<CUTF8Edit, SLaterDeleter>> m_edits;
    bool m_selected = false;
};

}  // namespace ravelo
