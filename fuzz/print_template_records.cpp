// The print templates' stream primitives as the record readers take them: short strings, floats
// and font records in any order from a stream of any length. The first byte of the input picks
// the order of the reads; the rest is the stream. A read never leaves the buffer; what reads
// whole writes back to the same bytes, but for the forms the writer does not make: font face names
// cut to 31 characters or not UTF-8, and a short string in the long form below 255 bytes.

#include <cstring>
#include <string>
#include <vector>

#include "Libraries/Printing/PrintDatablock.h"
#include "fuzz/FuzzSupport.h"

using namespace ravelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t order = data[0];
    CTTBuffer buffer(64);
    if (size > 1)
        buffer.WriteRaw(data + 1, static_cast<uint32_t>(size - 1));
    buffer.SetLength(static_cast<uint32_t>(size - 1));
    buffer.Rewind();
    CPrintDatablock again;
    bool rewritten = false;
    for (int step = 0; step < 8 && !buffer.IsReadFailed() && buffer.GetRemaining() > 0; ++step) {
        switch ((order >> (step % 4 * 2)) & 3) {
        case 0: {
            const uint32_t before = buffer.GetPosition();
            std::string text;
            buffer.ReadShortString(text);
            if (!buffer.IsReadFailed()) {
                const uint32_t start = again.GetLength();
                again.WriteShortString(text);
                const uint32_t length = buffer.GetPosition() - before;
                rewritten = rewritten || again.GetLength() - start != length ||
                            std::memcmp(again.GetData() + start, buffer.GetData() + before, length) != 0;
            }
            break;
        }
        case 1: {
            float value = 0;
            buffer.ReadFloat(value);
            if (!buffer.IsReadFailed())
                again.WriteFloat(value);
            break;
        }
        case 2: {
            const uint32_t before = buffer.GetPosition();
            const LOGFONTW font = ReadFontRecord(buffer);
            ravelo::fuzz::Require(font.lfFaceName.size() <= kFaceNameMax, "a face name beyond 31 characters");
            if (!buffer.IsReadFailed()) {
                const uint32_t start = again.GetLength();
                WriteFontRecord(again, font);
                // A face name cut to 31 characters, or one that is no UTF-8, comes back changed.
                const uint32_t length = buffer.GetPosition() - before;
                rewritten = rewritten || again.GetLength() - start != length ||
                            std::memcmp(again.GetData() + start, buffer.GetData() + before, length) != 0;
            }
            break;
        }
        default: {
            uint32_t value = 0;
            buffer.Read(value);
            if (!buffer.IsReadFailed())
                again.Write(value);
            break;
        }
        }
    }
    ravelo::fuzz::Require(buffer.GetPosition() <= buffer.GetLength(), "a read past the stream");
    if (!buffer.IsReadFailed() && !rewritten) {
        const uint32_t n = again.GetLength();
        ravelo::fuzz::Require(n == buffer.GetPosition() && std::memcmp(again.GetData(), buffer.GetData(), n) == 0,
                              "the stream does not write back to its bytes");
    }
    return 0;
}
