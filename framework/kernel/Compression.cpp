/*
 * Wraps zlib's streaming interface so that whole memory buffers can be compressed, unpacked and
 * checksummed in one call. The two fixed-buffer functions share Refill, which feeds zlib input and
 * output in pieces that fit its counters, and loop until zlib reports the end of the stream or an
 * error. GunzipCapped manages its output itself because its vector grows during the work. After a
 * successful init, each path out of a loop ends the zlib stream, and output lengths are reported
 * only on success.
 */
#include "framework/kernel/Compression.h"

#include <zlib.h>

#include <climits>

namespace ravelo {

namespace {

// 15 asks for zlib's largest window and the added 16 selects the gzip wrapper instead of the zlib
// one.
constexpr int kGzipWindowBits = 31;
constexpr int kMemoryLevel = 9;

// zlib counts in uInt; larger buffers are handed over in slices.
void Refill(z_stream& stream, const uint8_t* source, size_t sourceLength, size_t& sourceLeft, uint8_t* dest,
            size_t destLength, size_t& destLeft)
{
    // A new slice is handed over only when zlib has used up the last one. sourceLeft counts bytes
    // not yet handed over, so it also gives the offset: for 5 GiB the first slice is 4294967295
    // bytes, and the second starts there with the remaining 1073741825.
    if (stream.avail_in == 0 && sourceLeft > 0) {
        uInt n = sourceLeft > UINT_MAX ? UINT_MAX : static_cast<uInt>(sourceLeft);
        stream.next_in = const_cast<Bytef*>(source + (sourceLength - sourceLeft));
        stream.avail_in = n;
        sourceLeft -= n;
    }
    if (stream.avail_out == 0 && destLeft > 0) {
        uInt n = destLeft > UINT_MAX ? UINT_MAX : static_cast<uInt>(destLeft);
        stream.next_out = dest + (destLength - destLeft);
        stream.avail_out = n;
        destLeft -= n;
    }
}

}  // namespace

int GzipBuffer(uint8_t* dest, size_t& destLength, const uint8_t* source, size_t sourceLength)
{
    z_stream stream{};
    int result =
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
    if (result != Z_OK)
        return result;
    size_t sourceLeft = sourceLength;
    size_t destLeft = destLength;
    for (;;) {
        Refill(stream, source, sourceLength, sourceLeft, dest, destLength, destLeft);
        if (stream.avail_out == 0) {  // dest is full, the stream is not finished
            result = Z_BUF_ERROR;
            break;
        }
        // Z_FINISH may be given only once the last slice is in zlib's hands; earlier it would end
        // the stream before the remaining input. An empty source finishes at once and still yields
        // a valid gzip stream.
        result = deflate(&stream, sourceLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
        if (result != Z_OK)
            break;
    }
    // Bytes handed over minus bytes unused: with a dest of 100 and avail_out at 30, 70 were
    // produced.
    size_t produced = (destLength - destLeft) - stream.avail_out;
    deflateEnd(&stream);
    if (result == Z_STREAM_END) {
        destLength = produced;
        return Z_OK;
    }
    return result;
}

int GunzipBuffer(uint8_t* dest, size_t& destLength, const uint8_t* source, size_t sourceLength)
{
    z_stream stream{};
    int result = inflateInit2(&stream, kGzipWindowBits);
    if (result != Z_OK)
        return result;
    size_t sourceLeft = sourceLength;
    size_t destLeft = destLength;
    uint8_t spare;  // lets zlib report the end of a stream into a full dest
    for (;;) {
        Refill(stream, source, sourceLength, sourceLeft, dest, destLength, destLeft);
        bool usingSpare = false;
        // A dest that is exactly full may still have the gzip trailer to come, and inflate needs
        // output room to go on. Any byte that lands in the spare proves that the data does not
        // fit.
        if (stream.avail_out == 0) {
            stream.next_out = &spare;
            stream.avail_out = 1;
            usingSpare = true;
        }
        result = inflate(&stream, Z_NO_FLUSH);
        if (usingSpare) {
            if (stream.avail_out == 0) {  // a byte more than dest holds
                inflateEnd(&stream);
                return Z_BUF_ERROR;
            }
            // Takes the spare's room back, so that it is not counted as unused space of dest when
            // produced is computed.
            stream.avail_out = 0;
        }
        if (result != Z_OK)
            break;
    }
    size_t produced = (destLength - destLeft) - stream.avail_out;
    inflateEnd(&stream);
    // Decoding stops at the end of the first gzip stream; bytes after it are ignored.
    if (result == Z_STREAM_END) {
        destLength = produced;
        return Z_OK;
    }
    if (result == Z_NEED_DICT)
        return Z_DATA_ERROR;
    if (result == Z_BUF_ERROR)
        return Z_DATA_ERROR;  // no progress: the input ran out
    return result;
}

int GunzipCapped(std::vector<uint8_t>& out, const uint8_t* source, size_t sourceLength, size_t cap)
{
    // Cleared first, so that an early failure leaves no old contents in out.
    out.clear();
    z_stream stream{};
    int result = inflateInit2(&stream, kGzipWindowBits);
    if (result != Z_OK)
        return result;
    constexpr size_t kFirstChunk = size_t{1} << 16;
    size_t sourceLeft = sourceLength;
    size_t produced = 0;
    for (;;) {
        if (stream.avail_in == 0 && sourceLeft > 0) {
            uInt n = sourceLeft > UINT_MAX ? UINT_MAX : static_cast<uInt>(sourceLeft);
            stream.next_in = const_cast<Bytef*>(source + (sourceLength - sourceLeft));
            stream.avail_in = n;
            sourceLeft -= n;
        }
        if (produced == out.size()) {
            // One byte past the cap is room enough to learn that the stream is too long.
            size_t grown = out.empty() ? kFirstChunk : out.size() * 2;
            // With a cap of 100000 the vector grows from 65536 to 100001 instead of 131072. Output
            // that reaches the last byte is over the cap.
            if (grown > cap + 1)
                grown = cap + 1;
            if (grown <= out.size()) {
                result = Z_BUF_ERROR;
                break;
            }
            out.resize(grown);
        }
        size_t room = out.size() - produced;
        uInt n = room > UINT_MAX ? UINT_MAX : static_cast<uInt>(room);
        // Computed anew on each pass, because resize may have moved the vector's memory.
        stream.next_out = out.data() + produced;
        stream.avail_out = n;
        result = inflate(&stream, Z_NO_FLUSH);
        produced += n - stream.avail_out;
        if (produced > cap) {
            result = Z_BUF_ERROR;
            break;
        }
        if (result != Z_OK)
            break;
    }
    inflateEnd(&stream);
    if (result == Z_STREAM_END) {
        out.resize(produced);
        return Z_OK;
    }
    out.clear();
    // Two cases share Z_BUF_ERROR here. With produced above the cap the stream was too long and
    // the code is kept; otherwise inflate made no progress for want of input, which counts as
    // damaged data.
    if (result == Z_NEED_DICT || (result == Z_BUF_ERROR && produced <= cap))
        return Z_DATA_ERROR;  // a dictionary wanted, or the input ran out
    return result;
}

uint32_t Crc32(uint32_t crc, const void* data, size_t length)
{
    // zlib restarts at 0 for a null buffer; an empty block (an empty vector's
    // data() is null) must leave a running CRC as it is.
    if (length == 0)
        return crc;
    // crc32_z takes a size_t length, so no slicing is needed. Blocks can be chained by passing the
    // last result back in: 1234 and then 56789 give 0xCBF43926, the same as 123456789 in one call.
    return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), length));
}

}  // namespace ravelo
