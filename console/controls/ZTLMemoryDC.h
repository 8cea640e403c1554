#pragma once
// The off-screen surface of one paint: drawing goes to a bitmap in the target's logical
// coordinates (the bitmap DC's mechanism) and shows on the target in one copy when the memory DC
// goes. On a printer there is nothing to gain: it draws straight onto the page. GUI thread.

#include <memory>

#include <QRect>

#include "console/controls/ZTLBitmapDC.h"

namespace ravelo {

class CZTLMemoryDC : public CUTF8DC {
public:
    // rect: the covered rectangle in the target's logical coordinates; empty = the clip box.
    CZTLMemoryDC(CDC* target, const QRect& rect = QRect());
    ~CZTLMemoryDC() override;
    CZTLMemoryDC(const CZTLMemoryDC&) = delete;
    CZTLMemoryDC& operator=(const CZTLMemoryDC&) = delete;

    bool IsOffScreen() const { return m_bMemDC; }
    const QRect& GetRect() const { return m_rect; }

    // The target draws on a printer.
    static bool IsPrinting(const CDC* dc);

private:
    CDC* m_pDC;
    QRect m_rect;
    bool m_bMemDC;
    std::unique_ptr<CZTLBitmapDC> m_bitmap;
};

}  // namespace ravelo
