#pragma once
// gzip and CRC-32 over memory buffers (zlib).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ravelo {

// Compresses source into dest in gzip format (default level, window bits 31,
// memory level 9). destLength: dest's capacity in, the compressed length out.
// 0 on success; Z_BUF_ERROR (-5) when the output does not fit; other zlib
// errors as zlib gives them.
int GzipBuffer(uint8_t* dest, size_t& destLength, const uint8_t* source, size_t sourceLength);

// Decompresses one gzip stream from source into dest. destLength as above.
// 0 on success; Z_DATA_ERROR (-3) for damaged input, a stream that wants a
// dictionary or input that ends too early; Z_BUF_ERROR (-5) when the output
// does not fit; other zlib errors as zlib gives them.
int GunzipBuffer(uint8_t* dest, size_t& destLength, const uint8_t* source, size_t sourceLength);

// Decompresses one gzip stream from source into out, which grows as the stream
// unpacks and never past cap bytes (so a declared or guessed size is never
// trusted up front). 0 on success; Z_BUF_ERROR (-5) when the stream unpacks to
// more than cap; Z_DATA_ERROR (-3) for damaged or truncated input.
int GunzipCapped(std::vector<uint8_t>& out, const uint8_t* source, size_t sourceLength, size_t cap);

// zlib's CRC-32 update: start with crc 0.
uint32_t Crc32(uint32_t crc, const void* data, size_t length);

}  // namespace ravelo
