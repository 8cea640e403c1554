/*
 * Draws into a 32-bit image through a painter that lives until RestoreBitmap or the destructor
 * ends it.
 */
#include "console/controls/ZTLBitmapDC.h"

namespace ravelo {

// Sizes below 1 become 1, since a QPainter cannot start on an empty image.
CZTLBitmapDC::CZTLBitmapDC(int cx, int cy, CDC* reference, COLORREF fill)
    : CUTF8DC(nullptr), m_pBitmap(std::make_unique<QImage>(cx > 0 ? cx : 1, cy > 0 ? cy : 1, QImage::Format_RGB32))
{
    m_pBitmap->fill(ToQColor(fill));
    m_ownPainter = std::make_unique<QPainter>(m_pBitmap.get());
    if (reference != nullptr && reference->GetPainter() != nullptr)
        m_ownPainter->setFont(reference->GetPainter()->font());
    m_painter = m_ownPainter.get();
}

CZTLBitmapDC::~CZTLBitmapDC()
{
    if (m_ownPainter && m_ownPainter->isActive())
        m_ownPainter->end();
}

// Call it last: m_painter still points to the painter ended here.
QImage CZTLBitmapDC::RestoreBitmap()
{
    if (m_ownPainter && m_ownPainter->isActive())
        m_ownPainter->end();
    return *m_pBitmap;
}

}  // namespace ravelo
