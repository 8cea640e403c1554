/*
 * Cuts one bitmap strip into equal pictures, draws them, and moves one of them about as a drag
 * image. Create fills the strip that GetImage copies from, and both Draw and BeginDrag take their
 * picture through GetImage. The drag state belongs to the process, not to a list: BeginDrag makes
 * the window hidden, DragEnter shows it, and EndDrag destroys it. The calls in between return
 * false while no drag window exists.
 */
#include "console/controls/ImageList.h"

#include <memory>

#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace ravelo {

namespace {

struct SDrag {
    std::unique_ptr<QLabel> window;
    QPoint hotSpot;
};

SDrag& Drag()
{
    static SDrag drag;
    return drag;
}

}  // namespace

CImageList::~CImageList() = default;

bool CImageList::Create(const QImage& bitmap, int cx, COLORREF transparent)
{
    if (bitmap.isNull() || cx <= 0 || bitmap.width() % cx != 0)
        return false;
    // The loop below reads each scan line as QRgb values, which needs this 32-bit format.
    m_bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
    for (int y = 0; y < m_bitmap.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_bitmap.scanLine(y));
        for (int x = 0; x < m_bitmap.width(); ++x) {
            // The key is opaque, so alpha is forced to opaque here and only the colour decides the
            // match.
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
        }
    }
    m_cx = cx;
    m_count = bitmap.width() / cx;
    return true;
}

QImage CImageList::GetImage(int index) const
{
    if (index < 0 || index >= m_count)
        return {};
    return m_bitmap.copy(index * m_cx, 0, m_cx, m_bitmap.height());
}

void CImageList::Draw(QPainter& painter, int index, QPoint at, bool blend) const
{
    QImage icon = GetImage(index);
    if (icon.isNull())
        return;
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    if (blend) {
        const QColor selection = ToQColor(GetSysColor(COLOR_HIGHLIGHT));
        QPainter mix(&icon);
        // SourceAtop keeps the icon's own alpha, so its transparent pixels stay clear and only the
        // visible ones take the selection colour.
        mix.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        mix.setOpacity(0.5);
        mix.fillRect(icon.rect(), selection);
    }
    painter.drawImage(at, icon);
}

bool CImageList::BeginDrag(int image, const QPoint& hotSpot)
{
    const QImage picture = GetImage(image);
    if (picture.isNull())
        return false;
    SDrag& drag = Drag();
    // A drag window left from an earlier BeginDrag is destroyed here; an index out of range
    // returns before this and leaves it alone.
    drag.window = std::make_unique<QLabel>();
    drag.window->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                                Qt::WindowDoesNotAcceptFocus);
    drag.window->setAttribute(Qt::WA_TransparentForMouseEvents);
    drag.window->setAttribute(Qt::WA_TranslucentBackground);
    drag.window->setAttribute(Qt::WA_ShowWithoutActivating);
    drag.window->setPixmap(QPixmap::fromImage(picture));
    drag.window->resize(picture.size());
    drag.hotSpot = hotSpot;
    return true;
}

bool CImageList::DragEnter(const QPoint& screenPoint)
{
    // Placed before it is shown, so the window does not first appear at an old position.
    if (!DragMove(screenPoint))
        return false;
    Drag().window->show();
    return true;
}

bool CImageList::DragMove(const QPoint& screenPoint)
{
    SDrag& drag = Drag();
    if (!drag.window)
        return false;
    // With the hot spot at (5, 8) and the cursor at (100, 100) the window's corner goes to (95,
    // 92).
    drag.window->move(screenPoint - drag.hotSpot);
    return true;
}

bool CImageList::DragShowNolock(bool show)
{
    SDrag& drag = Drag();
    if (!drag.window)
        return false;
    drag.window->setVisible(show);
    return true;
}

bool CImageList::DragLeave()
{
    SDrag& drag = Drag();
    if (!drag.window)
        return false;
    drag.window->hide();
    return true;
}

void CImageList::EndDrag() { Drag().window.reset(); }

QWidget* CImageList::DragWindow() { return Drag().window.get(); }

}  // namespace ravelo
