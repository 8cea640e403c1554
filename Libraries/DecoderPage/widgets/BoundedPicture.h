#pragma once
// Pictures that module 3 hands over (track pictures, decoder displays) decoded within a bound:
// the header's size must be valid and at most maxPixels, and the decoder allocates no more than
// such a picture takes, whatever the data claims. GUI thread (QImage).

#include <cstddef>
#include <cstdint>

#include <QImage>

namespace ravelo {

// A null image when the data is no picture or a larger one.
QImage ReadBoundedPicture(const char* data, size_t size, int64_t maxPixels);

}  // namespace ravelo
