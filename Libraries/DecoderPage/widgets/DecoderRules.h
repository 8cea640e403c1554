#pragma once
// What the decoder widgets decide without drawing: which decoders a list admits, how rows sort,
// the texts and colours of the decoder list's cells, the sort keys of the list-box items, the
// problem texts of a decoder's status, the tooltip text of a track-overview marker and the pictures
// of a marker. No Qt here: the tests call these without an application.
//
// Decoder fields under the names the widgets use (the client's copy, framework/views/DMDecoder.h):
// present = m_enabled, hidden = m_value11, device kind = m_notConfigured, time source =
// m_sync.m_method (1 GPS, 2 NTP), controller id = m_secondDeviceId, option word = m_features.
// Of a status record: GPS flags = m_syncState1, NTP flags = m_syncState2, clock flags = m_value5
// (bit 1 OK, bit 0 warning in each), problem bits = m_flags. Of the settings: network mode =
// m_value30 (1 fixed address, 2 DHCP), wireless photocells = m_value28, loop-trigger count =
// m_loopTriggerChoice, type name = m_name, third description text = m_firmwareDate.
//
// Thread: the GUI thread, like the decoder-manager client whose copies these read.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/views/DMDecoder.h"

namespace ravelo {

class CBaseTimeline;
class CBaseTrack;
class CDMComm;

using COLORREF = uint32_t;

// The state colours every decoder widget shares (COLORREF: red in the low byte).
inline constexpr COLORREF kDecoderGreen = 84 | (177 << 8) | (39 << 16);
inline constexpr COLORREF kDecoderAmber = 224 | (166 << 8) | (31 << 16);
inline constexpr COLORREF kDecoderYellow = 255 | (231 << 8) | (15 << 16);
inline constexpr COLORREF kDecoderRed = 222 | (50 << 8) | (50 << 16);
inline constexpr COLORREF kDecoderLightGrey = 192 | (192 << 8) | (192 << 16);
inline constexpr COLORREF kDecoderGrey = 128 | (128 << 8) | (128 << 16);
inline constexpr COLORREF kDecoderBlack = 0;
inline constexpr COLORREF kDecoderWhite = 0xFFFFFF;

// Status bits.
inline constexpr uint32_t kProblemLoop = 0x01;
inline constexpr uint32_t kProblemSync = 0x02;
inline constexpr uint32_t kProblemTemperature = 0x04;
inline constexpr uint32_t kProblemNoise = 0x08;
inline constexpr uint32_t kProblemConnection = 0x10;
inline constexpr uint32_t kProblemPower = 0x20;
inline constexpr uint8_t kStateOk = 0x02;
inline constexpr uint8_t kStateWarning = 0x01;
inline constexpr uint8_t kTimeSourceGps = 1;
inline constexpr uint8_t kTimeSourceNtp = 2;

inline bool HasPort(const CDMDecoder& d) { return d.m_portId != kDMNone; }
inline bool IsConnected(const CDMDecoder& d) { return d.m_connected != 0; }
inline bool IsPresent(const CDMDecoder& d) { return d.m_enabled != 0; }
inline bool IsHidden(const CDMDecoder& d) { return d.m_value11 != 0; }
inline uint8_t DecoderNetworkMode(const CDMDecoder& d) { return d.m_value30; }
inline uint8_t DeviceKind(const CDMDecoder& d) { return d.m_notConfigured; }
inline uint8_t TimeSource(const CDMDecoder& d) { return d.m_sync.m_method; }
inline bool HasController(const CDMDecoder& d) { return d.m_secondDeviceId != kDMNone; }
inline uint8_t GpsFlags(const CDMStatus& s) { return s.m_syncState1; }
inline uint8_t NtpFlags(const CDMStatus& s) { return s.m_syncState2; }
inline uint8_t ClockFlags(const CDMStatus& s) { return s.m_value5; }
inline uint32_t ProblemBits(const CDMStatus& s) { return s.m_flags; }
// GPS locked, also without a status record.
bool IsGpsLocked(const CDMDecoder& d);

// The list modes: 1 every decoder not hidden; 2 present, without port, not hidden; 3 with a port,
// not connected; 4 with a port, not hidden; 5 present, not connected, without port, not hidden.
// The device kind must match and the filter be found in the display name, or the display name in
// the filter.
bool DecoderMatchesListMode(const CDMDecoder& decoder, uint8_t deviceKind, int listMode, const std::string& filter);

// The translated text of a language key (the widgets' English texts behind the language files).
std::string DecoderWidgetText(const char* key);
// The key's text with "%s" filled in.
std::string DecoderWidgetText(const char* key, const std::string& fill);

// --- The decoder list -------------------------------------------------------------------------
struct SDecoderListContext {
    const CDMComm* comm = nullptr;
    const CDMDecoder* reference = nullptr;  // the timebase decoder, when held
    const CBaseTrack* track = nullptr;
    int listMode = 1;
};

// True when a goes before b for the sort column key and direction.
bool CompareDecoders(const CDMDecoder& a, const CDMDecoder& b, int key, bool ascending, const CBaseTrack* track);
// Microseconds; kDMNoTime when unknown.
int64_t GetTimebaseDifference(const CDMDecoder& decoder, const CDMDecoder* reference, bool utc);

struct SDecoderCell {
    std::string text;
    int image = -1;  // index into the list's 16 x 16 strip, -1 none
};
SDecoderCell DecoderListCellText(int key, const CDMDecoder& decoder, const SDecoderListContext& context);

struct SCellColors {
    COLORREF text = kDecoderBlack;
    COLORREF back = kDecoderWhite;
    bool operator==(const SCellColors&) const = default;
};
SCellColors DecoderListCellColors(int key, const CDMDecoder& decoder, const SDecoderListContext& context);
// The background of a timebase difference: below 1000 µs green, below 3000 amber, else red.
COLORREF TimebaseDifferenceColor(int64_t difference);

// One column of the decoder list.
struct SDecoderColumn {
    int key;
    const char* caption;
    const char* group;
    int width;
    int align;  // 0 left, 1 right
    bool shown;
};
// Keys 1 to 14, and in list mode 4 also 21 to 67.
std::vector<SDecoderColumn> DecoderListColumns(int listMode);

// The info tip of a row.
std::string DecoderInfoTip(const CDMDecoder& decoder);

// --- The decoder information list -------------------------------------------------------------
inline constexpr int kInfoRowCount = 22;
bool IsInfoHeadingRow(int row);
// Label (column 0) or value (column 1) of a row; the status copy is the last one received.
std::string DecoderInfoText(int row, int column, const CDMDecoder& decoder, const CDMStatus* status,
                            const std::string& timezone);

// --- List-box items -----------------------------------------------------------------------------
int64_t DecoderItemSortKey(const CDMDecoder& decoder, int listMode, const CBaseTimeline* reference);
int64_t TimelineItemSortKey(const CBaseTimeline& timeline);
// timeline: the track's timeline of the decoder, null when the track lacks it.
int64_t DecoderTimelineItemSortKey(const CDMDecoder& decoder, const CBaseTimeline* timeline);

struct SDecoderType {
    uint8_t type;
    const char* nameKey;
    const char* descriptionKey;
    int image;
};
SDecoderType DecoderTypeInfo(uint8_t type);

// The overlay of a timeline-box decoder row: 3 no timeline, 1 not connected, 2 confirmed,
// 4 a problem, else 0.
int TimelineRowOverlay(const CDMDecoder& decoder, bool hasTimeline, bool confirmed);
// The problem texts of the row, joined by ", "; empty without status.
std::string TimelineProblemText(const CDMDecoder& decoder);
// "Noise level: n" or with the satellites.
std::string TimelineNoiseText(const CDMDecoder& decoder);
// The GPS picture of a GPS decoder: 16 locked, 18 warning, 17 else.
int GpsPicture(const CDMDecoder& decoder);

// --- Track overview ----------------------------------------------------------------------------
// The tooltip text of a marker's decoders (language keys translated, "\r\n" line breaks).
std::string DecoderTooltipText(const std::vector<const CDMDecoder*>& decoders, CDMComm* comm);

struct SPicture {
    int picture;
    int overlay;
    bool operator==(const SPicture&) const = default;
};
// The first decoder decides; style bit 2 gives picture 6 with overlay 3 to an empty marker.
SPicture TrackItemNormalPicture(const std::vector<const CDMDecoder*>& decoders, unsigned style);
// 32 error, 31 warning, 33 no decoders, 30 otherwise.
int TrackItemCompactPicture(const std::vector<const CDMDecoder*>& decoders);

// HIMETRIC (hundredths of a millimetre) and pixels at 96 DPI.
inline int64_t PixelsToHimetric(int64_t px) { return (px * 2540 + 48) / 96; }
inline int HimetricToPixels(int64_t himetric) { return static_cast<int>(himetric * 96 / 2540); }
struct SPictureSize {
    int width;
    int height;
    bool operator==(const SPictureSize&) const = default;
};
// Pixels of a HIMETRIC size, at most 500 high (the width scaled by the same ratio).
SPictureSize TrackPictureSize(int64_t himetricWidth, int64_t himetricHeight);
// The marker's left and top on a layout of the size.
struct SMarkerPlace {
    int x;
    int y;
    bool operator==(const SMarkerPlace&) const = default;
};
SMarkerPlace MarkerPosition(double xPercent, double yPercent, int width, int height);
// A dragged marker's left (or top), kept 30 pixels inside the layout.
int ClampMarker(int value, int extent);

}  // namespace ravelo
