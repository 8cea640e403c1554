#pragma once
// The template designer window: here the part that the draw objects reach through it, the text
// layout engine, the printer scale with ToPrinterRect, the zoom factor and the printout-editing
// flag, and the objects it shows with their child controls.
//
// Threads: the window thread only.

#include <memory>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "Libraries/Printing/DrawObject.h"
#include "Libraries/Printing/TLTextLayout.h"

namespace ravelo {

class CBaseModule;
class CDC;
class CRMComm;
class CWFComm;
class CWorkspace;

class CMainWnd : public QWidget {
public:
    // Page origin of the layout units.
    static constexpr int kPageLeft = 100;
    static constexpr int kPageTop = 20;

    explicit CMainWnd(CRMComm* rmComm, QWidget* parent = nullptr);
    ~CMainWnd() override;

    CTLTextLayout& GetTextLayout() { return m_textLayout; }
    CRMComm* GetRMComm() const { return m_rmComm; }
    double GetZoom() const { return m_zoom; }
    bool IsPrintoutEditing() const { return m_printoutEditing != 0; }
    void SetPrintoutEditing(bool editing) { m_printoutEditing = editing ? 1 : 0; }
    QPoint GetScrollPosition() const { return m_scroll; }
    void SetScrollPosition(QPoint scroll) { m_scroll = scroll; }

    // Device pixels per layout unit: the printable width and height of the context over the
    // page's width and height in layout units.
    void ComputePrinterScale(int printableWidth, int printableHeight, QSize pageSize);
    double GetPrinterScaleX() const { return m_printerScaleX; }
    double GetPrinterScaleY() const { return m_printerScaleY; }
    // The rectangle less the page origin, times the printer scale, truncated.
    QRect ToPrinterRect(const QRect& rect) const;

    // The workspace the window shows, made once; until then the window shows its own objects.
    CWorkspace* CreateWorkspace(CBaseModule* mainModule, CWFComm* fileClient);
    CWorkspace* GetWorkspace() const { return m_workspace.get(); }
    bool IsModified() const { return m_modified != 0; }
    void SetModified(bool modified) { m_modified = modified ? 1 : 0; }
    // For a table a continuation of it (none for a continuation) at the head of the workspace's
    // objects, at the point; other objects are not placed this way yet.
    CDrawObject* AddChildAt(CDrawObject* object, QPoint point);
    // Screens added or removed for what the objects need now.
    void UpdateScreens();

    // The objects shown: added ones are owned; DeleteObject takes one out and deletes it.
    CDrawObject* AddObject(std::unique_ptr<CDrawObject> object);
    void DeleteObject(CDrawObject* object);
    const std::vector<std::unique_ptr<CDrawObject>>& GetObjects() const { return m_objects; }
    const SSelectionFrameBitmaps& GetFrameBitmaps() const { return m_frameBitmaps; }
    void Select(CDrawObject* object);
    void ClearSelection();
    void InvalidateObject(const CDrawObject& object);

    // Paints the objects on white, in list order.
    virtual void Draw(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CRMComm* m_rmComm;
    CTLTextLayout m_textLayout;
    double m_zoom = 1.0;
    int m_printoutEditing = 0;
    double m_printerScaleX = 1.0;
    double m_printerScaleY = 1.0;
    QPoint m_scroll;
    SSelectionFrameBitmaps m_frameBitmaps;
    std::vector<std::unique_ptr<CDrawObject>> m_objects;
    std::vector<CDrawObject*> m_selection;
    int m_modified = 0;
    std::unique_ptr<CWorkspace> m_workspace;
};

}  // namespace ravelo
