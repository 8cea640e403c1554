/*
 * Decodes picture bytes held in memory, testing the size stated in the header before any pixels
 * are read.
 */
#include "Libraries/DecoderPage/widgets/BoundedPicture.h"

#include <algorithm>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace ravelo {

QImage ReadBoundedPicture(const char* data, size_t size, int64_t maxPixels)
{
    if (size == 0)
        return {};
    // fromRawData makes no copy, so data has to stay valid until the read is done.
    const QByteArray bytes = QByteArray::fromRawData(data, static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // 32-bit pixels, in whole megabytes, at least one.
    reader.setAllocationLimit(static_cast<int>(std::max<int64_t>(1, maxPixels * 4 / (1024 * 1024))));
    const QSize pictureSize = reader.size();
    // Multiplied in 64 bits, as the product of two ints can overflow 32.
    if (!pictureSize.isValid() || int64_t{pictureSize.width()} * pictureSize.height() > maxPixels)
        return {};
    return reader.read();
}

}  // namespace ravelo
