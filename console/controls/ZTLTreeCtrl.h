#pragma once
// The tree the console's trees derive from: items are dragged out of it with a drag image, and
// it takes part in the drop-target protocol of the report list, both ways: while a tree or a list
// drags, the tree or list under the pointer is asked whether and where it takes the drop. A right
// button release cancels a drag. GUI thread only.

#include <memory>
#include <string>

#include <QFont>
#include <QPoint>
#include <QTreeWidget>

namespace ravelo {

class CImageList;

class CZTLTreeCtrl : public QTreeWidget {
public:
    explicit CZTLTreeCtrl(QWidget* parent = nullptr);
    ~CZTLTreeCtrl() override;

    // The target side; true when the drop target changed.
    virtual bool OnDragOver(QWidget* source, int x, int y);
    virtual void OnDragLeave(QWidget* source, int x, int y);
    virtual void OnDrop(QWidget* source);
    // Empties the drag text and allows the drag; derived trees decide and set the text.
    virtual bool CanDrag(QTreeWidgetItem* item);
    virtual void CreateDragImage();

    void SetDragEnabled(bool enabled) { m_bDragEnabled = enabled; }
    void SetDropEnabled(bool enabled) { m_bDropEnabled = enabled; }
    bool IsDragging() const { return m_bDragging; }
    QTreeWidgetItem* GetDropHighlight() const { return m_pDropItem; }
    const CImageList* GetDragImage() const { return m_pDragImage.get(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The drop target's highlight (none: null), for trees that choose their own target.
    void SetDropHighlight(QTreeWidgetItem* item);

    std::string m_strDragText;

private:
    void BeginDrag(QTreeWidgetItem* item, const QPoint& screenPoint);
    void EndDrag();

    QFont m_font;
    bool m_bDragEnabled = false;
    bool m_bDropEnabled = false;
    QTreeWidgetItem* m_pDropItem = nullptr;
    std::unique_ptr<CImageList> m_pDragImage;
    bool m_bDragging = false;
    QTreeWidgetItem* m_pPressItem = nullptr;
    QPoint m_pressPoint;
};

}  // namespace ravelo
