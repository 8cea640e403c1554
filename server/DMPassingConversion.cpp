// The conversion of passing files of every earlier layout into the current one.

#include <cstring>
#include <limits>
#include <optional>

#include "framework/kernel/TTBuffer.h"
#include "server/DMPassing.h"
#include "server/DMPassingList.h"

namespace ravelo {

namespace {

constexpr int64_t kNoTime = std::numeric_limits<int64_t>::max();
constexpr int64_t kMicrosecondsPerDay = 86400000000;
constexpr uint32_t kSecondsPerDay = 86400;

// Little-endian fields of one record.
class CRecord {
public:
    explicit CRecord(const uint8_t* data) : m_data(data) {}
    template <class T>
    T At(int offset) const
    {
        T value{};
        std::memcpy(&value, m_data + offset, sizeof value);
        return value;
    }

private:
    const uint8_t* m_data;
};

// Offsets of the layouts from version 3.0.0 on; -1 where a layout has no such field.
struct SLayout {
    uint32_t size;
    int decoderPassingId, decoderId, timelineId, transponder, rtc, utc, offset;
    int utcOffsetMicros, utcOffsetSeconds, extra, unkeyed;
    int hits, strength, passingBits, noise;
};

// clang-format off
constexpr SLayout kLayout35 = {35, -1, 5, -1, 9, 13, -1, 21, -1, -1, -1, -1, 29, 31, 33, 34};
constexpr SLayout kLayout39 = {39, 5, 9, -1, 13, 17, -1, 25, -1, -1, -1, -1, 33, 35, 37, 38};
constexpr SLayout kLayout47 = {47, 5, 9, -1, 13, 17, 25, 33, -1, -1, -1, -1, 41, 43, 45, 46};
constexpr SLayout kLayout55 = {55, 5, 9, 13, 21, 25, 33, 41, -1, -1, -1, -1, 49, 51, 53, 54};
constexpr SLayout kLayout63 = {63, 5, 9, 13, 21, 25, 33, 41, 49, -1, -1, -1, 57, 59, 61, 62};
constexpr SLayout kLayout71 = {71, 5, 9, 13, 21, 25, 33, 41, 49, -1, 57, -1, 65, 67, 69, 70};
constexpr SLayout kLayout59 = {59, 5, 9, 13, 17, 21, 29, 37, -1, 45, -1, 49, 53, 55, 57, 58};
// clang-format on

enum class EOld { kNoVersion, kB, kC, kFixed };

struct SFormat {
    EOld kind;
    uint32_t size;
    const SLayout* layout;
};

SFormat FormatOf(uint32_t version)
{
    if (version < 0x02000000)
        return {EOld::kNoVersion, 25, nullptr};
    if (version <= 0x0200FFFF)
        return {EOld::kB, 23, nullptr};
    if (version <= 0x02FFFFFF)
        return {EOld::kC, 23, nullptr};
    if (version == 0x03000000)
        return {EOld::kFixed, 35, &kLayout35};
    if (version == 0x03000001)
        return {EOld::kFixed, 39, &kLayout39};
    if (version == 0x03000002)
        return {EOld::kFixed, 47, &kLayout47};
    if (version == 0x03000003)
        return {EOld::kFixed, 55, &kLayout55};
    if (version <= 0x0300FFFF)
        return {EOld::kFixed, 63, &kLayout63};
    if (version <= 0x03FFFFFF)
        return {EOld::kFixed, 71, &kLayout71};
    return {EOld::kFixed, 59, &kLayout59};
}

void TimelineRule(CBasePassing& passing)
{
    passing.m_timelineId = (passing.m_passingBits & 6) == 6 ? 0x0401u : 0x0101u;
}

int64_t DayTime(uint32_t date, uint32_t tenthsOfMilliseconds)
{
    return (static_cast<int64_t>(date / kSecondsPerDay) * (kMicrosecondsPerDay / 100) + tenthsOfMilliseconds) * 100;
}

void ReadNoVersion(const CRecord& r, CBasePassing& p)
{
    p.m_id = r.At<uint32_t>(0);
    p.m_decoderId = r.At<uint8_t>(8);
    p.m_transponder = r.At<uint32_t>(9);
    p.m_rtcTime = DayTime(r.At<uint32_t>(4), r.At<uint32_t>(13));
    p.m_hits = r.At<uint16_t>(17);
    p.m_strength = r.At<uint16_t>(19);
    p.m_passingBits = r.At<uint8_t>(21);
    p.m_utcTime = 0;
    p.m_offsetTime = 0;
    p.m_bits = 0;
    static constexpr uint8_t kFlagOfCode[] = {0, 1, 2, 4, 16, 8, 32, 0, 0};
    const uint8_t code = r.At<uint8_t>(23);
    if (code >= 1) {
        p.m_bits = CBasePassing::kKindFlag;
        if (code <= 8 && code != 7)
            p.m_passingBits = kFlagOfCode[code];
    }
    const uint8_t flags = r.At<uint8_t>(24);
    if (flags & 0x02)
        p.m_bits |= 0x01;
    if (flags & 0x04)
        p.m_bits |= 0x04;
    if (flags & 0x08)
        p.m_bits |= 0x08;
    if (flags & 0x10)
        p.m_bits |= 0x0C;
    if (flags & 0x20)
        p.m_bits |= 0x02;
}

void ReadB(const CRecord& r, CBasePassing& p)
{
    p.m_id = r.At<uint32_t>(0);
    p.m_rtcTime = DayTime(r.At<uint32_t>(4), r.At<uint32_t>(14));
    p.m_bits = r.At<uint8_t>(8);
    p.m_decoderId = r.At<uint8_t>(9);
    p.m_transponder = r.At<uint32_t>(10);
    p.m_hits = r.At<uint16_t>(18);
    p.m_strength = r.At<uint16_t>(20);
    p.m_utcTime = 0;
    p.m_offsetTime = 0;
    const uint8_t code = r.At<uint8_t>(22);
    switch (code) {
    case 3:
        p.m_passingBits = 4;
        break;
    case 4:
        p.m_passingBits = 8;
        break;
    case 8:
        p.m_passingBits = 16;
        break;
    case 12:
        p.m_passingBits = 24;
        break;
    default:
        p.m_passingBits = code;
        break;
    }
    TimelineRule(p);
}

void ReadC(const CRecord& r, CBasePassing& p)
{
    p.m_id = r.At<uint32_t>(0);
    p.m_bits = r.At<uint8_t>(4);
    p.m_decoderId = r.At<uint8_t>(5);
    p.m_transponder = r.At<uint32_t>(6);
    p.m_rtcTime = r.At<int64_t>(10);
    p.m_hits = r.At<uint16_t>(18);
    p.m_strength = r.At<uint16_t>(20);
    p.m_passingBits = r.At<uint8_t>(22);
    p.m_utcTime = 0;
    p.m_offsetTime = 0;
    TimelineRule(p);
}

void ReadFixed(const CRecord& r, const SLayout& l, CBasePassing& p)
{
    p.m_id = r.At<uint32_t>(0);
    p.m_bits = r.At<uint8_t>(4);
    if (l.decoderPassingId >= 0)
        p.m_decoderPassingId = r.At<uint32_t>(l.decoderPassingId);
    p.m_decoderId = r.At<uint32_t>(l.decoderId);
    if (l.timelineId >= 0)
        p.m_timelineId = r.At<uint32_t>(l.timelineId);
    p.m_transponder = r.At<uint32_t>(l.transponder);
    p.m_rtcTime = r.At<int64_t>(l.rtc);
    p.m_utcTime = l.utc >= 0 ? r.At<int64_t>(l.utc) : 0;
    p.m_offsetTime = r.At<int64_t>(l.offset);
    if (l.utcOffsetMicros >= 0)
        p.m_utcOffsetTime = r.At<int64_t>(l.utcOffsetMicros);
    if (l.utcOffsetSeconds >= 0)
        p.m_utcOffsetTime = static_cast<int64_t>(r.At<int32_t>(l.utcOffsetSeconds)) * 1000000;
    if (l.extra >= 0)
        p.m_reserved = static_cast<uint32_t>(r.At<uint64_t>(l.extra));
    if (l.unkeyed >= 0)
        p.m_reserved = r.At<uint32_t>(l.unkeyed);
    p.m_hits = r.At<uint16_t>(l.hits);
    p.m_strength = r.At<uint16_t>(l.strength);
    p.m_passingBits = r.At<uint8_t>(l.passingBits);
    p.m_noise = r.At<uint8_t>(l.noise);
    if (l.size == 39)
        p.m_utcOffsetTime = 0;
    if (l.size == 35 || l.size == 39 || l.size == 47)
        TimelineRule(p);
    if (l.size == 47 && p.m_utcTime != 0)
        p.m_utcOffsetTime = static_cast<int32_t>(static_cast<uint32_t>(p.m_offsetTime));
}

// A time of an older file that holds a value: not the largest or smallest 64-bit number, which
// mark a time never set.
bool IsSetTime(int64_t t) { return t != kNoTime && t != std::numeric_limits<int64_t>::min(); }

// a + b when both are set times and the sum is one too; empty otherwise, so that an unset or
// extreme time never takes part in the fixes.
std::optional<int64_t> PlusTime(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (!IsSetTime(a) || !IsSetTime(b) || __builtin_add_overflow(a, b, &sum) || !IsSetTime(sum))
        return std::nullopt;
    return sum;
}

// previous + step - offset, the flag's rtctime in the terms of the previous passing.
std::optional<int64_t> MovedFlagTime(int64_t previous, int64_t step, int64_t offset)
{
    const std::optional<int64_t> moved = PlusTime(previous, step);
    return moved && IsSetTime(offset) ? PlusTime(*moved, -offset) : std::nullopt;
}

// The time fixes of layouts from 3.0.0 on; previous is the time of the last passing that is not
// a flag (kNoTime before the first, and after one whose time is unset or out of range).
void FixTimes(CBasePassing& p, int64_t& previous)
{
    if (p.GetKind() == CBasePassing::kKindFlag) {
        if (previous == kNoTime)
            return;
        // The moved flag lies 1 ms from the previous passing in the same terms, offset included.
        const std::optional<int64_t> t = PlusTime(p.m_rtcTime, p.m_offsetTime);
        if (!t)
            return;
        std::optional<int64_t> moved;
        if (*t == PlusTime(previous, -10) && p.m_passingBits == 16)
            moved = MovedFlagTime(previous, -1000, p.m_offsetTime);
        else if (*t == PlusTime(previous, 10) && p.m_passingBits == 0)
            moved = MovedFlagTime(previous, 1000, p.m_offsetTime);
        else if (*t == PlusTime(previous, -100) && p.m_passingBits == 16)
            moved = MovedFlagTime(previous, -1000, p.m_offsetTime);
        if (moved)
            p.m_rtcTime = *moved;
        return;
    }
    if (IsSetTime(p.m_rtcTime))
        p.m_rtcTime = p.m_rtcTime / 100 * 100;
    if (IsSetTime(p.m_utcTime))
        p.m_utcTime = p.m_utcTime / 100 * 100;
    previous = PlusTime(p.m_rtcTime, p.m_offsetTime).value_or(kNoTime);
}

}  // namespace

uint32_t CDMPassingList::ConvertRecords(const uint8_t* data, size_t length, CTTBuffer& out)
{
    uint32_t version = 0;
    if (length >= 4)
        std::memcpy(&version, data, sizeof version);
    if (version == CDMPassing::kFileVersion) {
        // An older name of a current file: its records as they are.
        const size_t whole = length > 4 ? (length - 4) / CDMPassing::kRecordSize : 0;
        out.Write(version);
        out.WriteRaw(data + 4, static_cast<uint32_t>(whole * CDMPassing::kRecordSize));
        return static_cast<uint32_t>(whole);
    }
    const SFormat format = FormatOf(version);
    const size_t start = format.kind == EOld::kNoVersion ? 0 : 4;
    const size_t count = length > start ? (length - start) / format.size : 0;
    out.Write(CDMPassing::kFileVersion);
    // One passing for all records: what a layout does not hold stays from the record before.
    CDMPassing passing;
    int64_t previous = kNoTime;
    for (size_t i = 0; i < count; ++i) {
        const CRecord record(data + start + i * format.size);
        switch (format.kind) {
        case EOld::kNoVersion:
            ReadNoVersion(record, passing);
            break;
        case EOld::kB:
            ReadB(record, passing);
            break;
        case EOld::kC:
            ReadC(record, passing);
            break;
        case EOld::kFixed:
            ReadFixed(record, *format.layout, passing);
            FixTimes(passing, previous);
            break;
        }
        // The index of a record is its passing's id.
        CDMPassing written = passing;
        written.m_id = static_cast<uint32_t>(i);
        written.WriteRecord(out);
    }
    return static_cast<uint32_t>(count);
}

}  // namespace ravelo
