#pragma once
// The camera server's frame records: date data, frames with their line headers, and frame events,
// each read and written over a CTTBuffer in the camera server's field order. Plain data, no thread
// of its own: whoever holds a record uses it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CTTBuffer;

// The no-value marker of camera times.
constexpr int64_t kCameraTimeUnset = 0x7FFFFFFFFFFFFFFF;
// Neither 0 nor the marker.
constexpr bool IsCameraTimeSet(int64_t time) { return time != 0 && time != kCameraTimeUnset; }
// An offset that is unset counts as 0.
constexpr int64_t CameraOffset(int64_t offset) { return offset == kCameraTimeUnset ? 0 : offset; }

// The references of relative times: addend A, RTC reference R and UTC reference U.
struct STimeReference {
    int64_t addend = 0;
    int64_t rtc = 0;
    int64_t utc = 0;
};

// Keyed date data; the key is written first but read by whoever receives the record.
class CBaseDateData : public CTTObject {
public:
    explicit CBaseDateData(uint32_t key = 0) : m_key(key) {}
    void SerializeRow(CParameters&, bool, uint32_t) override {}
    // Writing puts the key first; reading starts after it.
    void Serialize(CTTBuffer& buffer, bool read) override;
    // Bytes of the smallest body after the key.
    static constexpr uint32_t kBodySize = 16;

    uint32_t m_key;
    uint32_t m_value1 = 0;
    uint32_t m_value2 = 0;
    int64_t m_value3 = 0;
};

// The header of one image line: 32 bytes in the line-header block of its frame.
class CBaseFrameHeaderInfo : public CTTObject {
public:
    static constexpr uint32_t kSize = 32;
    void SerializeRow(CParameters&, bool, uint32_t) override {}
    void Serialize(CTTBuffer& buffer, bool read) override;

    // UTC time plus the UTC offset when the UTC time is set, else RTC time plus the RTC offset.
    int64_t GetLineTime() const;
    // The line's time shown against the references (see STimeReference); a result of 0 or less
    // falls back to the line time.
    int64_t GetRelativeTime(const STimeReference& reference) const;

    int64_t m_lineNumber = 0;
    int64_t m_rtc = kCameraTimeUnset;
    int64_t m_utc = kCameraTimeUnset;
    uint8_t m_changeLevel = 0;
    uint8_t m_status = 0;
    uint8_t m_gateCountDown = 0;
    uint8_t m_baseLine = 0;
    uint16_t m_exposure = 0;
    uint8_t m_gain = 0;
    uint8_t m_light = 0;
    // Not on the wire.
    uint32_t m_lineIndex = 0;
    int64_t m_rtcOffset = 0;
    int64_t m_utcOffset = 0;
};

// One image strip of a camera with its timing.
class CBaseFrameData : public CTTObject {
public:
    explicit CBaseFrameData(uint32_t frameNumber = 0);
    CBaseFrameData(const CBaseFrameData& other);
    // Copies every wire field and decodes the line headers anew; assigning to itself does nothing.
    CBaseFrameData& operator=(const CBaseFrameData& other);
    void SerializeRow(CParameters&, bool, uint32_t) override {}
    // The two reserved positions are written as an empty block and 0. Reading decodes the line
    // headers.
    void Serialize(CTTBuffer& buffer, bool read) override;
    // Bytes of a frame with empty texts and blocks: the least a count of frames can claim each.
    static constexpr uint32_t kMinWireSize = 144;

    // Frees the previous list and reads the block as 32-byte records; a shorter rest is ignored.
    void DecodeLineHeaders();
    const std::vector<std::unique_ptr<CBaseFrameHeaderInfo>>& GetLineHeaders() const { return m_lines; }
    // UTC begin plus the UTC offset when UTC begin is set, else RTC begin plus the RTC offset.
    int64_t GetFrameTime() const;
    // begin <= time <= end in the base (0 RTC, 1 UTC).
    bool Covers(uint32_t timeBase, int64_t time) const;

    uint32_t m_frameNumber;
    int64_t m_exposureTime = 0;
    uint32_t m_gain = 0;
    uint32_t m_valueA = 0;
    uint32_t m_lineRate = 0xFFFFFFFF;
    uint32_t m_cameraId = 0x101;
    std::string m_cameraName;
    int64_t m_valueB = -1;
    int64_t m_valueC = -1;
    int64_t m_rtcBegin = kCameraTimeUnset;
    int64_t m_utcBegin = kCameraTimeUnset;
    int64_t m_rtcEnd = kCameraTimeUnset;
    int64_t m_utcEnd = kCameraTimeUnset;
    int64_t m_valueD = kCameraTimeUnset;
    int64_t m_rtcOffset = 0;
    int64_t m_utcOffset = 0;
    uint32_t m_frameFlags = 0;
    std::vector<char> m_image;
    uint32_t m_imageType = 0;
    std::vector<char> m_secondImage;
    uint32_t m_valueE = 0;
    uint32_t m_valueF = 0;
    uint32_t m_valueG = 0;
    std::vector<char> m_lineHeaderBlock;
    // Not on the wire.
    uint32_t m_span = 1;

private:
    std::vector<std::unique_ptr<CBaseFrameHeaderInfo>> m_lines;
};

// Event kinds of the table the viewer draws by.
enum ECameraEventKind : uint8_t {
    kEventCameraTrigger = 0,
    kEventCameraTrigger1 = 1,
    kEventDrawnTrigger = 2,
    kEventDrawnTrigger3 = 3,
    kEventTransponder = 4,
    kEventPhotocell = 5,
    kEventPhotocell6 = 6,
    kEventManual = 7,
    kEventDetectionPoint = 8,
    kEventViewedPassing = 9,
    kEventLabelled = 11,
    kEventBeginTrigger = 12,
    kEventEndTrigger = 14,
};

// One time mark of a camera.
class CBaseFrameDataEvent : public CTTObject {
public:
    explicit CBaseFrameDataEvent(uint32_t eventId = 0xFFFFFFFF) : m_eventId(eventId) {}
    void SerializeRow(CParameters&, bool, uint32_t) override {}
    void Serialize(CTTBuffer& buffer, bool read) override;
    static constexpr uint32_t kMinWireSize = 53;

    // The time shown against the references (see CBaseFrameHeaderInfo::GetRelativeTime).
    int64_t GetDisplayTime(const STimeReference& reference) const;

    uint32_t m_eventId;
    int64_t m_rtc = kCameraTimeUnset;
    int64_t m_utc = kCameraTimeUnset;
    uint8_t m_kind = 0;
    uint32_t m_valueH = 0xFFFFFFFF;
    uint32_t m_valueI = 0;
    int64_t m_valueJ = 0;
    uint32_t m_valueK = 0;
    uint32_t m_transponder = 0;
    uint32_t m_level = 0;
    std::string m_text;
};

// Difference a - b in the base both share: UTC when both have a set UTC time, else RTC.
int64_t CameraTimeDifference(int64_t rtcA, int64_t utcA, int64_t rtcB, int64_t utcB);

}  // namespace ravelo
