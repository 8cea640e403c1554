/*
 * Decodes a frame's image block on first need, keeps its drawn size and a reduced copy for the
 * current zoom, and maps strip columns back to line headers. Scale decodes by itself and sets the
 * drawn width that LineAt divides by, so LineAt finds no line until Scale has run.
 */
#include "Libraries/TimingPage/camera/FrameImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace ravelo {

CFrameImage::CFrameImage(CCMComm* comm, const CBaseFrameData& frame) : CBaseFrameData(frame), m_comm(comm) {}

bool CFrameImage::Decode()
{
    if (m_decoded)
        return !m_full.isNull();
    // Set ahead of the checks, so a block that fails is not tried again on later calls.
    m_decoded = true;
    if (m_image.empty())
        return false;
    // fromRawData shares the bytes of m_image without copying them, so the block must stay
    // unchanged while the reader works.
    QByteArray bytes = QByteArray::fromRawData(m_image.data(), static_cast<qsizetype>(m_image.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's size decides before a pixel is allocated.
    const QSize size = reader.size();
    // The sides alone do not decide: 32768 x 32768 passes both side checks, yet its 1,073,741,824
    // pixels exceed the cap of 67,108,864.
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide ||
        static_cast<int64_t>(size.width()) * size.height() > kMaxPixels)
        return false;
    QImage image;
    if (!reader.read(&image) || image.size() != size)
        return false;
    m_full = std::move(image);
    m_sourceWidth = m_full.width();
    m_sourceHeight = m_full.height();
    return true;
}

void CFrameImage::Scale(double zoomX, double zoomY)
{
    Decode();
    m_drawnWidth = static_cast<int>(m_sourceWidth * zoomX);
    m_drawnHeight = static_cast<int>(m_sourceHeight * zoomY);
    m_scaled = QImage();
    if ((zoomX < 1 || zoomY < 1) && !m_full.isNull() && m_drawnWidth > 0 && m_drawnHeight > 0) {
        const int width = m_drawnWidth == m_sourceWidth ? m_drawnWidth - 1 : m_drawnWidth;
        m_scaled = m_full.scaled(std::max(width, 1), m_drawnHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
}

const CBaseFrameHeaderInfo* CFrameImage::LineAt(int x) const
{
    const auto& lines = GetLineHeaders();
    if (x < m_x || m_drawnWidth <= 0 || lines.empty())
        return nullptr;
    const auto index = static_cast<int64_t>(static_cast<double>(x - m_x) / m_drawnWidth * lines.size());
    return index >= 0 && index < static_cast<int64_t>(lines.size()) ? lines[static_cast<size_t>(index)].get() : nullptr;
}

}  // namespace ravelo
