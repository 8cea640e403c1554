#pragma once
// A list of equal-sized pictures with a transparent colour, and the one drag image of the process
// (the image list's drag): a small frameless window without input that follows the cursor while
// a drag is under way. GUI thread only.

#include <QImage>
#include <QPoint>
#include <QSize>

#include "console/controls/Colors.h"

class QPainter;
class QWidget;

namespace ravelo {

class CImageList {
public:
    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Cuts bitmap into pictures cx wide; pixels of the transparent colour become transparent.
    // False for an empty bitmap or a width that is not a whole number of pictures.
    bool Create(const QImage& bitmap, int cx, COLORREF transparent);
    int GetImageCount() const { return m_count; }
    // One picture's size; empty before Create.
    QSize GetImageSize() const { return m_count > 0 ? QSize(m_cx, m_bitmap.height()) : QSize(); }
    // The picture with its transparency; null when out of range.
    QImage GetImage(int index) const;
    // Blend: mixed half with the selection colour. Nothing for an index out of range.
    void Draw(QPainter& painter, int index, QPoint at, bool blend) const;

    // The drag: picture index with the hot spot (the cursor's point in it).
    bool BeginDrag(int image, const QPoint& hotSpot);
    // The drag image shows at the screen point (the desktop is the only lock window here).
    static bool DragEnter(const QPoint& screenPoint);
    static bool DragMove(const QPoint& screenPoint);
    static bool DragShowNolock(bool show);
    static bool DragLeave();
    static void EndDrag();
    // The drag image's window while a drag is under way, else null (tests, window search).
    static QWidget* DragWindow();

private:
    QImage m_bitmap;
    int m_cx = 0;
    int m_count = 0;
};

}  // namespace ravelo
