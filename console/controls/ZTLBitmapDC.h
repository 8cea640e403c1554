#pragma once
// A memory device context with its own bitmap: windows draw into it and copy the result to the
// screen in one step.

#include <memory>

#include <QImage>
#include <QPainter>

#include "console/controls/DC.h"

namespace ravelo {

class CZTLBitmapDC : public CUTF8DC {
public:
    // reference: the context whose scale the bitmap takes (may be null).
    CZTLBitmapDC(int cx, int cy, CDC* reference, COLORREF fill);
    ~CZTLBitmapDC() override;

    // Ends the drawing and hands the bitmap over.
    QImage RestoreBitmap();
    QImage& GetBitmap() { return *m_pBitmap; }

private:
    std::unique_ptr<QImage> m_pBitmap;
    std::unique_ptr<QPainter> m_ownPainter;
};

}  // namespace ravelo
