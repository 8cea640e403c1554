#include "console/controls/ZTLMemoryDC.h"

#include <QPaintDevice>

namespace ravelo {

bool CZTLMemoryDC::IsPrinting(const CDC* dc)
{
    const QPainter* painter = dc != nullptr ? dc->GetPainter() : nullptr;
    return painter != nullptr && painter->device() != nullptr && painter->device()->devType() == QInternal::Printer;
}

CZTLMemoryDC::CZTLMemoryDC(CDC* target, const QRect& rect)
    : CUTF8DC(target->GetPainter()), m_pDC(target), m_bMemDC(!IsPrinting(target))
{
    m_rect = rect.isEmpty() ? target->GetClipBox() : rect;
    if (!m_bMemDC)
        return;
    // Filled white: the caller paints the whole rectangle anyway.
    m_bitmap = std::make_unique<CZTLBitmapDC>(m_rect.width(), m_rect.height(), target, RGB(255, 255, 255));
    m_painter = m_bitmap->GetPainter();
    // The window origin at the rectangle's corner: callers draw in the target's coordinates.
    m_painter->translate(-m_rect.topLeft());
}

CZTLMemoryDC::~CZTLMemoryDC()
{
    if (!m_bMemDC)
        return;
    const QImage result = m_bitmap->RestoreBitmap();
    m_pDC->GetPainter()->drawImage(m_rect.topLeft(), result);
}

}  // namespace ravelo
