#include "framework/kernel/TimeTexts.h"

#include <charconv>
#include <cstring>

namespace ravelo {

namespace {

constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
constexpr int64_t kDay = 86400000000;
constexpr int64_t kFiftyOneDays = 51 * kDay;

// Appends value in decimal, zero-padded to width digits.
char* AppendNumber(char* p, char* end, uint64_t value, int width) {
    char digits[24];
    char* last = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (int pad = width - static_cast<int>(last - digits); pad > 0 && p < end; --pad) *p++ = '0';
    for (char* d = digits; d < last && p < end; ++d) *p++ = *d;
    return p;
}

}  // namespace

char* FormatTime(char* buffer, size_t size, int64_t time, bool compact, uint32_t decimals,
                 bool totalSeconds) {
    if (decimals > 4) return nullptr;
    if (buffer == nullptr || size == 0) return buffer;
    std::memset(buffer, 0, size);
    if (time == kNoTime) return buffer;
    if (time >= kFiftyOneDays) time %= kDay;

    bool negative = time < 0;
    // Unsigned magnitude: the most negative time has no positive counterpart.
    uint64_t m = negative ? 0 - static_cast<uint64_t>(time) : static_cast<uint64_t>(time);
    uint64_t seconds = (m / 1000000) % 60;
    uint64_t minutes = (m / 60000000) % 60;
    uint64_t hours = m / 3600000000ULL;

    char text[64];
    char* p = text;
    char* end = text + sizeof text;
    if (totalSeconds) {
        p = AppendNumber(p, end, seconds + 60 * minutes + 3600 * hours, 1);
    } else {
        if (negative) *p++ = '-';
        if (!compact || hours != 0) {
            p = AppendNumber(p, end, hours, 1);
            *p++ = ':';
            p = AppendNumber(p, end, minutes, 2);
            *p++ = ':';
            p = AppendNumber(p, end, seconds, 2);
        } else if (minutes != 0) {
            p = AppendNumber(p, end, minutes, 1);
            *p++ = ':';
            p = AppendNumber(p, end, seconds, 2);
        } else {
            p = AppendNumber(p, end, seconds, 1);
        }
    }
    if (decimals > 0) {
        static const uint64_t kDivisors[] = {1, 100000, 10000, 1000, 100};
        uint64_t fraction = m % 1000000;
        *p++ = '.';
        p = AppendNumber(p, end, fraction / kDivisors[decimals], static_cast<int>(decimals));
    }
    size_t length = static_cast<size_t>(p - text);
    if (length > size - 1) length = size - 1;
    std::memcpy(buffer, text, length);
    return buffer;
}

}  // namespace ravelo
