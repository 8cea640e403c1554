/*
 * Turns decoder records into what the decoder widgets show: list columns, cell texts, colours,
 * sort orders, tooltips and picture numbers. The functions keep no state of their own and read the
 * record, its latest status and the track passed in. Column keys tie the list part together:
 * DecoderListColumns hands them out, and DecoderListCellText, DecoderListCellColors and
 * CompareDecoders switch on them, so a new column needs its key in each. A decoder may have no
 * status yet, and most functions here choose a result for that case.
 */
#include "Libraries/DecoderPage/widgets/DecoderRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Libraries/DecoderPage/widgets/DecoderWidgetTexts.h"
#include "Libraries/DecoderPage/widgets/QRVImages.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMRecords.h"
#include "framework/views/DecoderLanguageTexts.h"

namespace ravelo {

namespace {

// The format must hold one conversion for a long long; a result longer than 63 characters is cut
// by snprintf.
std::string Format(const char* format, long long value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string FormatDouble(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string TimeOfDay(int64_t time)
{
    char text[64];
    FormatTime(text, sizeof text, time, false, 4, false);
    return text;
}

std::string TimeDifference(int64_t difference)
{
    // Equal times show a bare zero and skip the formatter.
    if (difference == 0)
        return "0";
    char text[64];
    FormatTimeDiff(text, sizeof text, difference, true, true, 4);
    return text;
}

// Only the kDMNoTime marker counts as unset; a time of 0 passes here, and callers that treat 0 as
// unknown test for it themselves.
bool Unset(int64_t value) { return value == kDMNoTime; }

// Null until the decoder has a status, so each caller has to decide what that means for it.
const CDMStatus* Status(const CDMDecoder& d) { return d.GetLatestStatus(); }

// The order of the track's timeline of the decoder, -1 when the track lacks it.
int TimelineOrder(const CDMDecoder& d, const CBaseTrack* track)
{
    const CBaseTimeline* timeline = track != nullptr ? track->GetTimeline(d.m_timelineId) : nullptr;
    return timeline != nullptr ? timeline->m_order : -1;
}

// Negative, zero or positive as a compares below, at or above b for the key; zero for keys that
// compare equal.
int CompareByKey(const CDMDecoder& a, const CDMDecoder& b, int key, const CBaseTrack* track)
{
    // Needs only the less-than operator, so the same lambda serves strings, numbers and flags.
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    const CDMStatus* sa = Status(a);
    const CDMStatus* sb = Status(b);
    // Keys 1, 62, 64, 65 and 67 are columns without a case, so they compare equal and
    // CompareDecoders falls back to connection and address.
    switch (key) {
    case 2:
        return cmp(a.m_name, b.m_name);
    case 3:
        return cmp(a.GetMacAddressText(), b.GetMacAddressText());
    case 4:
        return cmp(a.m_version, b.m_version);
    case 5:
        return cmp(a.m_firmwareDate, b.m_firmwareDate);
    case 6:
        return cmp(a.m_firmwareTime, b.m_firmwareTime);
    case 11:
        return cmp(a.GetIpAddressText(), b.GetIpAddressText());
    case 12:
        return cmp(a.m_subnetMask, b.m_subnetMask);
    case 13:
        return cmp(a.m_gateway, b.m_gateway);
    case 14:
        return cmp(a.m_dnsServer, b.m_dnsServer);
    case 21:
        return cmp(a.m_squelch, b.m_squelch);
    case 22:
        return cmp(a.m_gateTime, b.m_gateTime);
    case 23:
        return cmp(a.m_input1HoldOff, b.m_input1HoldOff);
    case 24:
        return cmp(a.m_input2HoldOff, b.m_input2HoldOff);
    case 25:
        return cmp(a.m_input3HoldOff, b.m_input3HoldOff);
    case 31: {
        // Without a track no timeline order exists, so the tie rules of CompareDecoders decide.
        if (track == nullptr)
            return 0;
        const int oa = TimelineOrder(a, track);
        const int ob = TimelineOrder(b, track);
        if (oa < 0 && ob < 0)
            return 0;
        // A missing timeline counts as the highest order: after an existing one in ascending order.
        if (oa < 0 || ob < 0)
            return oa < 0 ? 1 : -1;
        return cmp(oa, ob);
    }
    case 41:
        // A decoder without a status counts as locked, as IsGpsLocked defines it, and sorts with
        // the locked ones.
        return cmp(IsGpsLocked(a) ? 1 : 0, IsGpsLocked(b) ? 1 : 0);
    case 42:
        // For the status columns a missing status compares as 0, the same as a real reading of 0.
        return cmp(sa ? sa->m_satellites : 0, sb ? sb->m_satellites : 0);
    case 51:
        return cmp(sa ? sa->m_noise : 0, sb ? sb->m_noise : 0);
    case 52:
        return cmp(sa ? sa->m_temperature : 0, sb ? sb->m_temperature : 0);
    case 53:
        return cmp(sa ? sa->m_powerFlags & CDMStatus::kPowerAc : 0, sb ? sb->m_powerFlags & CDMStatus::kPowerAc : 0);
    case 54:
        return cmp(sa ? sa->m_powerFlags & CDMStatus::kPowerCharging : 0,
                   sb ? sb->m_powerFlags & CDMStatus::kPowerCharging : 0);
    case 55:
        return cmp(sa ? sa->m_voltage : 0, sb ? sb->m_voltage : 0);
    case 61:
    case 63:
    case 66: {
        const int64_t va = key == 61 ? a.m_sync.m_rtcSyncTime : key == 63 ? a.m_sync.m_utcSyncTime : a.m_sync.m_sync[2];
        const int64_t vb = key == 61 ? b.m_sync.m_rtcSyncTime : key == 63 ? b.m_sync.m_utcSyncTime : b.m_sync.m_sync[2];
        return Unset(va) || Unset(vb) ? 0 : cmp(va, vb);
    }
    default:
        return 0;
    }
}

// Pairs a problem bit with the language key of its message, for the table DecoderTooltipText walks
// in display order.
struct SProblem {
    uint32_t bit;
    const char* key;
};

}  // namespace

// No status counts as locked, so a decoder that has not reported yet raises no GPS alarm in the
// list.
bool IsGpsLocked(const CDMDecoder& d)
{
    const CDMStatus* s = Status(d);
    return s == nullptr || (GpsFlags(*s) & kStateOk) != 0;
}

// The kind must match first, then the name, then the rule of the mode. Names match in both
// directions: the filter "Dec" finds "Decoder 1", and so does the longer filter "Decoder 1
// finish". An empty filter finds every name.
bool DecoderMatchesListMode(const CDMDecoder& d, uint8_t deviceKind, int listMode, const std::string& filter)
{
    if (DeviceKind(d) != deviceKind)
        return false;
    if (d.m_name.find(filter) == std::string::npos && filter.find(d.m_name) == std::string::npos)
        return false;
    // Mode 5 is mode 2 narrowed to decoders that are not connected. Mode 3 is the one mode that
    // also lists hidden decoders, and an unknown mode lists none.
    switch (listMode) {
    case 1:
        return !IsHidden(d);
    case 2:
        return IsPresent(d) && !HasPort(d) && !IsHidden(d);
    case 3:
        return HasPort(d) && !IsConnected(d);
    case 4:
        return HasPort(d) && !IsHidden(d);
    case 5:
        return IsPresent(d) && !IsConnected(d) && !HasPort(d) && !IsHidden(d);
    default:
        return false;
    }
}

// A translation equal to the key is taken as missing, and the widget table is then searched before
// the dialog table. When neither has the key, the key itself is returned, so the caller gets
// something to show.
std::string DecoderWidgetText(const char* key)
{
    std::string text = TranslateDecoderText(key);
    if (text != key)
        return text;
    for (const LanguageTable& table : {DecoderWidgetLanguageTable(), DecoderDialogLanguageTable()})
        for (size_t i = 0; i < table.count; ++i)
            if (std::string_view(table.texts[i].key) == key)
                return table.texts[i].text;
    return text;
}

std::string DecoderWidgetText(const char* key, const std::string& fill)
{
    return FillPlaceholder(DecoderWidgetText(key), fill);
}

// Ordering for a sort: connection first, then the column, then the IP address. Ascending puts
// connected decoders in front and descending puts them at the end.
bool CompareDecoders(const CDMDecoder& a, const CDMDecoder& b, int key, bool ascending, const CBaseTrack* track)
{
    if (IsConnected(a) != IsConnected(b))
        return ascending ? IsConnected(a) : IsConnected(b);
    const int byKey = CompareByKey(a, b, key, track);
    if (byKey != 0)
        return ascending ? byKey < 0 : byKey > 0;
    if (a.m_ipAddress != b.m_ipAddress)
        return ascending ? a.m_ipAddress < b.m_ipAddress : a.m_ipAddress > b.m_ipAddress;
    // Full ties are ordered by the place of the records in memory, so the records must not move
    // during the sort; sort pointers to them. In descending order such ties count as equivalent.
    return ascending && &a < &b;
}

// The result is reference minus decoder, so it is positive when the decoder is behind. For the RTC
// both sides add m_sync[3] first: (5000 + 200) - (4000 + 100) = 1100. UTC times are subtracted as
// they are.
int64_t GetTimebaseDifference(const CDMDecoder& d, const CDMDecoder* reference, bool utc)
{
    if (reference == nullptr)
        return kDMNoTime;
    // Compared by id as well as by address because the reference may be another copy of the same
    // record. The reference differs from itself by 0 even while its times are unknown.
    if (reference == &d || reference->m_id == d.m_id)
        return 0;
    // Here a time of 0 counts as unknown too, unlike in Unset.
    const auto known = [](int64_t v) { return !Unset(v) && v != 0; };
    if (utc) {
        if (!known(reference->m_sync.m_utcSyncTime) || !known(d.m_sync.m_utcSyncTime))
            return kDMNoTime;
        return reference->m_sync.m_utcSyncTime - d.m_sync.m_utcSyncTime;
    }
    if (!known(reference->m_sync.m_rtcSyncTime) || !known(d.m_sync.m_rtcSyncTime))
        return kDMNoTime;
    return (reference->m_sync.m_rtcSyncTime + reference->m_sync.m_sync[3]) -
           (d.m_sync.m_rtcSyncTime + d.m_sync.m_sync[3]);
}

COLORREF TimebaseDifferenceColor(int64_t difference)
{
    // The marker has to be caught before the magnitude is taken, as it is not a difference.
    if (Unset(difference))
        return kDecoderRed;
    const int64_t magnitude = std::llabs(difference);
    if (magnitude > 0x7FFFFFFF)
        return kDecoderRed;
    // The sign does not matter and the limits belong to the higher band: 999 is green, 1000 and
    // -2999 are amber, 3000 is red.
    if (magnitude < 1000)
        return kDecoderGreen;
    return magnitude < 3000 ? kDecoderAmber : kDecoderRed;
}

// Gives one cell by column key; an unknown key gives an empty cell. The track, the reference and
// the comm in the context may each be null, and the cases that use them have a text or a value for
// that.
SDecoderCell DecoderListCellText(int key, const CDMDecoder& d, const SDecoderListContext& c)
{
    SDecoderCell cell;
    const CDMStatus* s = Status(d);
    const CBaseTimeline* timeline = c.track != nullptr ? c.track->GetTimeline(d.m_timelineId) : nullptr;
    const bool isReference = c.reference != nullptr && c.reference->m_id == d.m_id;
    const std::string notAvailable = DecoderWidgetText("lgLabel_Not_Available");
    // Text for the two hardware difference columns: the reference decoder is labelled as the
    // timebase, no reference leaves the cell empty, and an unknown time on either side reads as
    // not available.
    auto difference = [&](bool utc) {
        if (isReference)
            return DecoderWidgetText("lgLabel_Timebase");
        if (c.reference == nullptr)
            return std::string();
        const int64_t diff = GetTimebaseDifference(d, c.reference, utc);
        return Unset(diff) ? notAvailable : TimeDifference(diff);
    };
    switch (key) {
    case 1:
        cell.image = IsConnected(d) || c.listMode == 2 || c.listMode == 5 ? 3 : 4;
        cell.text = timeline != nullptr ? timeline->m_shortName : (c.track != nullptr ? "??" : "- ?? -");
        break;
    case 2:
        cell.text = d.m_name;
        break;
    case 3:
        cell.text = d.GetMacAddressText();
        break;
    case 4:
        cell.text = d.m_version;
        break;
    case 5:
        cell.text = d.m_firmwareDate;
        break;
    case 6:
        cell.text = d.m_firmwareTime;
        break;
    case 11:
        cell.text = d.GetIpAddressText();
        break;
    case 12:
        cell.text = d.GetSubnetMaskText();
        break;
    case 13:
        cell.text = d.GetGatewayText();
        break;
    case 14:
        cell.text = d.GetDnsServerText();
        break;
    case 21:
        cell.text = Format("%lld", d.m_squelch);
        break;
    case 22:
        cell.text = Format("%lld", d.m_gateTime);
        break;
    case 23:
        cell.text = Format("%lld", d.m_input1HoldOff);
        break;
    case 24:
        cell.text = Format("%lld", d.m_input2HoldOff);
        break;
    case 25:
        cell.text = Format("%lld", d.m_input3HoldOff);
        break;
    case 31:
        cell.text = timeline != nullptr ? timeline->m_name : "- ?? -";
        break;
    case 41:
        cell.text = IsGpsLocked(d) ? DecoderWidgetText("lgLabel_Ok") : notAvailable;
        cell.image = IsGpsLocked(d) ? 7 : 9;
        break;
    case 42:
        // A count of 0 leaves the cell empty, just as a missing status does.
        if (s != nullptr && s->m_satellites != 0)
            cell.text = Format("%lld", s->m_satellites);
        break;
    case 51:
        cell.text = Format("%lld", s != nullptr ? s->m_noise : 0);
        break;
    case 52:
        // The reading is in tenths, so 253 shows as 25. Readings up to 80 leave the cell empty.
        if (s != nullptr && s->m_temperature > 80)
            cell.text = FormatDouble("%.0f", s->m_temperature / 10.0);
        break;
    case 53:
    case 54: {
        const uint8_t bit = key == 53 ? CDMStatus::kPowerAc : CDMStatus::kPowerCharging;
        // Without a status the answer is No for both keys.
        cell.text = DecoderWidgetText(s != nullptr && (s->m_powerFlags & bit) != 0 ? "lgLabel_Yes" : "lgLabel_No");
        break;
    }
    case 55:
        // Tenths again, with one decimal kept: 126 shows as 12.6.
        if (s != nullptr && s->m_voltage > 80)
            cell.text = FormatDouble("%0.1f", s->m_voltage / 10.0);
        break;
    case 61:
        // The same sum of sync time and m_sync[3] that GetTimebaseDifference uses, so this column
        // and the difference column agree.
        cell.text =
            Unset(d.m_sync.m_rtcSyncTime) ? notAvailable : TimeOfDay(d.m_sync.m_rtcSyncTime + d.m_sync.m_sync[3]);
        break;
    case 62:
        cell.text = difference(false);
        break;
    case 63: {
        // Widened before the multiplication because the product does not fit in 32 bits: an offset
        // of 3600 already gives 3,600,000,000. Without a comm the UTC time is shown unshifted.
        const int64_t offset = c.comm != nullptr ? int64_t{c.comm->GetTimeBase().m_utcOffset} * 1000000 : 0;
        cell.text = Unset(d.m_sync.m_utcSyncTime) ? notAvailable : TimeOfDay(d.m_sync.m_utcSyncTime + offset);
        break;
    }
    case 64:
        cell.text = difference(true);
        break;
    case 65:
        cell.text = Unset(d.m_sync.m_sync[0]) ? std::string() : TimeOfDay(d.m_sync.m_sync[0]);
        break;
    case 66:
        // A stored value of 1500 shows as "1.500 ms".
        cell.text = Unset(d.m_sync.m_sync[2]) ? notAvailable : FormatDouble("%0.3f ms", d.m_sync.m_sync[2] / 1000.0);
        break;
    case 67: {
        if (isReference) {
            cell.text = DecoderWidgetText("lgLabel_Timebase");
        } else if (c.reference != nullptr) {
            // Combines three sync values into one time per decoder: m_sync[3] 100, m_sync[1] 5000
            // and m_sync[0] 4000 give 1100. If one of the three is unset the whole time is unset,
            // because the marker must not enter the sum.
            auto software = [](const CDMDecoder& x) {
                const SDMSyncBlock& b = x.m_sync;
                if (Unset(b.m_sync[3]) || Unset(b.m_sync[1]) || Unset(b.m_sync[0]))
                    return kDMNoTime;
                return b.m_sync[3] + b.m_sync[1] - b.m_sync[0];
            };
            const int64_t sr = software(*c.reference);
            const int64_t sd = software(d);
            // A combined time of exactly 0 is treated as missing, like an unset one.
            cell.text = Unset(sr) || Unset(sd) || sr == 0 || sd == 0 ? notAvailable : TimeDifference(sr - sd);
        }
        break;
    }
    default:
        break;
    }
    return cell;
}

// Starts with a grey text for absent or unconnected decoders; the checks after it replace both
// colours for their own keys. They must stay behind the grey step, or a warning on an unconnected
// decoder would lose its colour.
SCellColors DecoderListCellColors(int key, const CDMDecoder& d, const SDecoderListContext& c)
{
    SCellColors colors;
    if (c.listMode == 2 || c.listMode == 5) {
        if (!IsPresent(d))
            colors.text = kDecoderGrey;
    } else if (!IsConnected(d)) {
        colors.text = kDecoderLightGrey;
    }
    // Marks a decoder whose timeline the track lacks; with no track at all, every decoder is
    // marked in these two columns.
    if ((key == 1 || key == 31) && (c.track == nullptr || c.track->GetTimeline(d.m_timelineId) == nullptr))
        colors = {kDecoderRed, kDecoderWhite};
    // Needs a status, so a GPS decoder that has not reported yet keeps its normal colours.
    if (key == 41 && TimeSource(d) == kTimeSourceGps && Status(d) != nullptr && !IsGpsLocked(d))
        colors = {kDecoderRed, kDecoderWhite};
    // The difference appears as the background with white text. The reference is green without a
    // calculation, and key 64 selects the UTC times while key 62 selects the RTC times.
    if ((key == 62 || key == 64) && c.reference != nullptr) {
        if (c.reference->m_id == d.m_id)
            colors = {kDecoderWhite, kDecoderGreen};
        else
            colors = {kDecoderWhite, TimebaseDifferenceColor(GetTimebaseDifference(d, c.reference, key == 64))};
    }
    return colors;
}

std::vector<SDecoderColumn> DecoderListColumns(int listMode)
{
    static constexpr const char* kNet = "lgHeader_Network_Settings";
    static constexpr const char* kTiming = "lgHeader_Timing_Settings";
    static constexpr const char* kStatus = "lgHeader_Status";
    static constexpr const char* kSync = "lgHeader_Synchronization_Status";
    // Built once and copied from on each call. The order here is the order of the returned
    // columns, and the keys are what the cell, colour and compare functions switch on.
    static const std::vector<SDecoderColumn> kAll = {
        {1, "", "", 50, 0, true},
        {2, "lgLabel_Decoder", "", 130, 0, true},
        {3, "lgLabel_Serial_Number", "", 125, 1, true},
        {4, "lgLabel_Version", "", 60, 0, true},
        {5, "lgLabel_FirmwareDate", "", 110, 1, false},
        {6, "lgLabel_FirmwareTime", "", 110, 1, false},
        {11, "lgLabel_IPAddress", kNet, 110, 1, true},
        {12, "lgLabel_SubnetMask", kNet, 90, 1, false},
        {13, "lgLabel_Gateway", kNet, 90, 1, false},
        {14, "lgLabel_DNSServer", kNet, 90, 1, false},
        {21, "lgLabel_Squelch", kTiming, 90, 1, false},
        {22, "lgLabel_Gate", kTiming, 90, 1, false},
        {23, "lgLabel_Input1HoldOff", kTiming, 90, 1, false},
        {24, "lgLabel_Input2HoldOff", kTiming, 90, 1, false},
        {25, "lgLabel_Input3HoldOff", kTiming, 90, 1, false},
        {31, "lgLabel_Timeline", "lgHeader_Timeline", 90, 0, true},
        {41, "lgHeader_GPS", "lgHeader_GPS", 80, 0, true},
        {42, "lgLabel_Satellites", "lgHeader_GPS", 80, 0, false},
        {51, "lgLabel_NoiseLevel", kStatus, 80, 0, false},
        {52, "lgLabel_Temperature", kStatus, 80, 0, false},
        {53, "lgLabel_ACPower", kStatus, 80, 0, false},
        {54, "lgLabel_Charging", kStatus, 80, 0, false},
        {55, "lgLabel_Voltage", kStatus, 80, 0, false},
        {61, "lgLabel_HW_RTC_Sync", kSync, 90, 1, false},
        {62, "lgLabel_HW_RTC_Timebase_Diff", kSync, 90, 1, false},
        {63, "lgLabel_HW_UTC_Sync", kSync, 90, 1, false},
        {64, "lgLabel_HW_UTC_Timebase_Diff", kSync, 90, 1, false},
        {65, "lgLabel_Last_Sync", kSync, 90, 1, false},
        {66, "lgLabel_Network_Lag", kSync, 80, 1, false},
        {67, "lgLabel_SW_Timebase_Diff", kSync, 90, 1, false},
    };
    std::vector<SDecoderColumn> columns;
    // Mode 4 gets the whole table; the other modes stop at key 14, the last network column.
    for (const SDecoderColumn& column : kAll)
        if (column.key <= 14 || listMode == 4)
            columns.push_back(column);
    return columns;
}

std::string DecoderInfoTip(const CDMDecoder& d)
{
    std::string tip = d.m_name + " (" + d.m_description + ")\r\n" + d.GetMacAddressText() + "\r\n" + d.m_version +
                      "\r\n" + d.GetIpAddressText();
    // The tip is limited to 511 bytes, so a long description can push the later parts out.
    return tip.size() > 511 ? tip.substr(0, 511) : tip;
}

// These are the positions of the section captions in the label table of DecoderInfoText. Adding or
// moving a row there means changing these numbers and the row cases below as well.
bool IsInfoHeadingRow(int row) { return row == 0 || row == 5 || row == 8 || row == 10 || row == 14 || row == 16; }

// Column 0 gives the label of the row and any other column its value. Heading rows have no value
// and end in the default case, and a row outside the table gives an empty text in both columns.
std::string DecoderInfoText(int row, int column, const CDMDecoder& d, const CDMStatus* status,
                            const std::string& timezone)
{
    static constexpr const char* kLabels[kInfoRowCount] = {"lgLabel_General",
                                                           "lgLabel_Name",
                                                           "lgLabel_SerialNr",
                                                           "lgLabel_Version",
                                                           "lgLabel_Options",
                                                           "lgLabel_Network_Settings",
                                                           "lgLabel_IPAddress",
                                                           "lgLabel_Subnet_Mask",
                                                           "lgLabel_QRV_Track_Side_Box",
                                                           "lgLabel_Controller",
                                                           "lgLabel_GPS",
                                                           "lgLabel_Status",
                                                           "lgLabel_Satellites",
                                                           "lgLabel_Timezone",
                                                           "lgLabel_Synchronization",
                                                           "lgLabel_Status",
                                                           "lgLabel_Advanced",
                                                           "Squelch",
                                                           "Gate",
                                                           "Ph1 HoldOff",
                                                           "Ph2 HoldOff",
                                                           "Sync HoldOff"};
    if (row < 0 || row >= kInfoRowCount)
        return {};
    // The labels from row 17 on are plain texts, not language keys, so they are returned without a
    // lookup.
    if (column == 0)
        return row >= 17 ? kLabels[row] : DecoderWidgetText(kLabels[row]);
    const bool gps = TimeSource(d) == kTimeSourceGps;
    switch (row) {
    case 1:
        return d.m_name;
    case 2:
        return d.GetMacAddressText();
    case 3:
        return d.m_version;
    case 4:
        return d.GetFeatureText();
    case 6:
        return d.GetIpAddressText();
    case 7:
        return d.GetSubnetMaskText();
    case 9:
        return HasController(d) ? d.GetSecondMacAddressText() : std::string();
    case 11: {
        if (!gps)
            return {};
        // This row reads the decoder's own latest status, whereas the satellite row below uses the
        // status passed in. A decoder without a status reads as locked, in line with IsGpsLocked.
        const CDMStatus* latest = d.GetLatestStatus();
        if (latest == nullptr || (GpsFlags(*latest) & kStateOk) != 0)
            return "GPS module is attached and locked";
        if ((GpsFlags(*latest) & kStateWarning) != 0)
            return "GPS is selected but not locked";
        return "GPS is selected but the clock is not synchronized to GPS";
    }
    case 12:
        return gps && status != nullptr && status->m_satellites != 0 ? Format("%lld", status->m_satellites)
                                                                     : std::string();
    case 13:
        return gps ? timezone + " (" + DecoderWidgetText("lgLabel_System_Timezone") + ")" : std::string();
    case 15:
        return DecoderWidgetText("lgLabel_Ok");
    case 17:
        return Format("%lld", d.m_squelch);
    case 18:
        return Format("%lld ms", d.m_gateTime);
    case 19:
        return Format("%lld ms", d.m_input1HoldOff);
    case 20:
        return Format("%lld ms", d.m_input2HoldOff);
    case 21:
        return Format("%lld ms", d.m_input3HoldOff);
    default:
        return {};
    }
}

// In mode 2 with a reference timeline, decoders fall into two groups: 0 for those on that timeline
// and 0x100000000 for the others, so the first group has the smaller key. Decoders of kind 2, and
// all other modes, sort by IP address.
int64_t DecoderItemSortKey(const CDMDecoder& d, int listMode, const CBaseTimeline* reference)
{
    if (listMode == 2 && reference != nullptr && DeviceKind(d) != 2)
        return d.m_timelineId == reference->m_id ? 0 : int64_t{0x100000000};
    return static_cast<int64_t>(d.m_ipAddress);
}

// The upper half holds a group number and the order, the lower half is 0. Order 3 gives
// 0x0003000300000000, which is larger than any key of DecoderTimelineItemSortKey as long as orders
// stay below 0x10000.
int64_t TimelineItemSortKey(const CBaseTimeline& timeline)
{
    return static_cast<int64_t>(0x30000u | timeline.m_order) << 32;
}

// Decoders without a timeline share the lowest group and those with one are grouped by its order;
// the id in the lower half separates decoders of one timeline. Order 3 and id 7 give
// 0x0002000300000007. The shift binds tighter than the bitwise or, so the id is merged after the
// shift.
int64_t DecoderTimelineItemSortKey(const CDMDecoder& d, const CBaseTimeline* timeline)
{
    const uint32_t high = timeline != nullptr ? 0x20000u | timeline->m_order : 0x10000u;
    return static_cast<int64_t>(high) << 32 | d.m_id;
}

SDecoderType DecoderTypeInfo(uint8_t type)
{
    switch (type) {
    case 3:
        return {3, "lgLabel_QRV_Single_Loop_Type_2", "lgLabel_QRV_Single_Loop_Type_2_Extra", 1};
    case 6:
        return {6, "lgLabel_QRV_Extended_Loop_Or_Pro", "lgLabel_QRV_Extended_Loop_Or_Pro_Extra", 3};
    case 10:
        return {10, "lgLabel_QRV_Single_Loop_Type_3", "lgLabel_QRV_Single_Loop_Type_3_Extra", 5};
    case 32:
        return {32, "lgLabel_QRV_Track_Side_Box", "lgLabel_QRV_Track_Side_Box_Extra", 0};
    // An unknown type keeps its number in the result, so the caller can still tell which one it
    // was.
    default:
        return {type, "lgLabel_Unknown", "lgLabel_Unknown", 5};
    }
}

// The first matching state wins: no timeline 3, not connected 1, confirmed 2, problem 4, otherwise
// 0. A confirmed row therefore does not show its problems. The NTP state counts just for decoders
// that use NTP as their time source, and a missing status is no problem.
int TimelineRowOverlay(const CDMDecoder& d, bool hasTimeline, bool confirmed)
{
    if (!hasTimeline)
        return 3;
    if (!IsConnected(d))
        return 1;
    if (confirmed)
        return 2;
    const CDMStatus* s = Status(d);
    if (s != nullptr && (ProblemBits(*s) != 0 || (TimeSource(d) == kTimeSourceNtp && (NtpFlags(*s) & kStateOk) == 0) ||
                         (ClockFlags(*s) & kStateOk) == 0))
        return 4;
    return 0;
}

// Collects the messages as keys first and then joins the translations with commas. A missing
// status gives an empty text, and so does a status without problems.
std::string TimelineProblemText(const CDMDecoder& d)
{
    const CDMStatus* s = Status(d);
    if (s == nullptr)
        return {};
    std::vector<const char*> keys;
    // Without the ok bit, the warning bit decides between the milder and the harder message; the
    // NTP check below works the same way.
    if ((ClockFlags(*s) & kStateOk) == 0)
        keys.push_back((ClockFlags(*s) & kStateWarning) != 0 ? "lgLabel_Problem_ClockWarning"
                                                             : "lgLabel_Problem_ClockError");
    if ((ProblemBits(*s) & kProblemLoop) != 0)
        keys.push_back("lgLabel_Problem_LoopNotOK");
    if ((ProblemBits(*s) & kProblemSync) != 0)
        keys.push_back("lgLabel_Problem_SynchronizationNotOK");
    // NTP and GPS are judged only when they are the time source of the decoder, so the state of an
    // idle source is not reported.
    if (TimeSource(d) == kTimeSourceNtp && (NtpFlags(*s) & kStateOk) == 0)
        keys.push_back((NtpFlags(*s) & kStateWarning) != 0 ? "lgLabel_Problem_NTPWarning" : "lgLabel_Problem_NTPError");
    if (TimeSource(d) == kTimeSourceGps && (GpsFlags(*s) & kStateOk) == 0)
        keys.push_back("lgLabel_Problem_GPSNotOK");
    if ((ProblemBits(*s) & kProblemNoise) != 0)
        keys.push_back("lgLabel_Problem_NoiseNotOK");
    if ((ProblemBits(*s) & kProblemTemperature) != 0)
        keys.push_back("lgLabel_Problem_TemperatureNotOK");
    if ((ProblemBits(*s) & kProblemPower) != 0)
        keys.push_back("lgLabel_Problem_PowerNotOK");
    std::string text;
    for (const char* key : keys) {
        if (!text.empty())
            text += ", ";
        text += DecoderWidgetText(key);
    }
    return text;
}

std::string TimelineNoiseText(const CDMDecoder& d)
{
    const CDMStatus* s = Status(d);
    const long long noise = s != nullptr ? s->m_noise : 0;
    std::string text = DecoderWidgetText("lgLabel_Noise_Level") + ": " + std::to_string(noise);
    // Satellites are added just for GPS decoders, and a count of 255 leaves them out. Without a
    // status the noise reads 0.
    if (TimeSource(d) == kTimeSourceGps && s != nullptr && s->m_satellites != 255)
        text += " - " + DecoderWidgetText("lgLabel_Satellites") + ": " + std::to_string(s->m_satellites);
    return text;
}

// 16 stands for locked or not reported yet, 18 for a warning and 17 for neither bit set.
int GpsPicture(const CDMDecoder& d)
{
    const CDMStatus* s = Status(d);
    if (s == nullptr || (GpsFlags(*s) & kStateOk) != 0)
        return 16;
    return (GpsFlags(*s) & kStateWarning) != 0 ? 18 : 17;
}

// Writes one block per decoder: name with version, MAC and IP, then its problems and its ping
// boxes. The text stays empty only for an empty list, which gives the message that nothing is
// selected.
std::string DecoderTooltipText(const std::vector<const CDMDecoder*>& decoders, CDMComm* comm)
{
    static constexpr SProblem kOrder[] = {{kProblemLoop, "lgLabel_Problem_LoopNotOK"},
                                          {kProblemSync, "lgLabel_Problem_SynchronizationNotOK"},
                                          {kProblemNoise, "lgLabel_Problem_NoiseNotOK"},
                                          {kProblemTemperature, "lgLabel_Problem_TemperatureNotOK"},
                                          {kProblemPower, "lgLabel_Problem_PowerNotOK"}};
    std::string text;
    for (const CDMDecoder* d : decoders) {
        // Starts a new block on its own line unless the previous one already ended with a break.
        // Taking the last two characters is valid because any text present starts with the TYPE
        // line.
        if (!text.empty() && text.substr(text.size() - 2) != "\r\n")
            text += "\r\n";
        text += "TYPE\t" + d->m_name + " " + d->m_version + "\r\n";
        text += "MAC\t" + d->GetMacAddressText() + "\r\n";
        text += "IP\t" + d->GetIpAddressText() + "\r\n";
        if (!IsConnected(*d)) {
            text += DecoderWidgetText("lgLabel_Problem_ConnectionNotOK") + "\r\n";
            // An unconnected decoder gets just the connection message; its status and ping boxes
            // are skipped.
            continue;
        }
        if (const CDMStatus* s = Status(*d)) {
            if ((ClockFlags(*s) & kStateOk) == 0)
                text +=
                    "\r\n" + DecoderWidgetText((ClockFlags(*s) & kStateWarning) != 0 ? "lgLabel_Problem_ClockWarning"
                                                                                     : "lgLabel_Problem_ClockError");
            if ((NtpFlags(*s) & kStateOk) == 0 && TimeSource(*d) == kTimeSourceNtp)
                text += "\r\n" + DecoderWidgetText((NtpFlags(*s) & kStateWarning) != 0 ? "lgLabel_Problem_NTPWarning"
                                                                                       : "lgLabel_Problem_NTPError");
            if ((GpsFlags(*s) & kStateOk) == 0 && TimeSource(*d) == kTimeSourceGps)
                text += "\r\n" + DecoderWidgetText("lgLabel_Problem_GPSNotOK");
            if (ProblemBits(*s) != 0) {
                text += "\r\n";
                // A lost connection hides the other problem bits, so its message stands alone
                // here; the clock, NTP and GPS messages above are added regardless.
                if ((ProblemBits(*s) & kProblemConnection) != 0) {
                    text += DecoderWidgetText("lgLabel_Problem_ConnectionNotOK") + "\r\n";
                } else {
                    for (const SProblem& p : kOrder)
                        if ((ProblemBits(*s) & p.bit) != 0)
                            text += DecoderWidgetText(p.key) + "\r\n";
                }
            }
        }
        if (comm != nullptr) {
            // A fresh vector for each decoder keeps the boxes of one from showing up under the
            // next.
            std::vector<CDMPingBox*> boxes;
            comm->GetPingBoxesOfDecoder(d->m_id, true, boxes);
            for (const CDMPingBox* box : boxes)
                text += "\r\n" + box->GetText();
        }
    }
    return text.empty() ? DecoderWidgetText("lgLabel_No_Decoder_Selected") : text;
}

// With several decoders only the first decides the picture. The overlay starts as 1 for not
// connected and becomes 4 or 0 once connected, the same numbers that TimelineRowOverlay uses.
SPicture TrackItemNormalPicture(const std::vector<const CDMDecoder*>& decoders, unsigned style)
{
    if (decoders.empty())
        return (style & 2) != 0 ? SPicture{6, 3} : SPicture{5, 0};
    const CDMDecoder& d = *decoders.front();
    SPicture picture{CQRVImages::GetImageIndex(d.m_decoderType, IsConnected(d)), 1};
    if (IsConnected(d)) {
        const CDMStatus* s = Status(d);
        const bool problem = s != nullptr && (ProblemBits(*s) != 0 ||
                                              (TimeSource(d) == kTimeSourceNtp && (NtpFlags(*s) & kStateOk) == 0) ||
                                              (ClockFlags(*s) & kStateOk) == 0);
        picture.overlay = problem ? 4 : 0;
    }
    return picture;
}

// The worst state of all the decoders wins: 32 for a lost connection, 31 for a warning, 30 for
// neither and 33 for no decoder. The lost connection returns at once, while a warning is just
// remembered, because a later decoder may still be unconnected. Clock and NTP states do not count
// here.
int TrackItemCompactPicture(const std::vector<const CDMDecoder*>& decoders)
{
    if (decoders.empty())
        return 33;
    bool warning = false;
    for (const CDMDecoder* d : decoders) {
        const CDMStatus* s = Status(*d);
        if (!IsConnected(*d) || (s != nullptr && (ProblemBits(*s) & kProblemConnection) != 0))
            return 32;
        if (s != nullptr && ((ProblemBits(*s) & (kProblemLoop | kProblemSync | kProblemTemperature | kProblemNoise |
                                                 kProblemPower)) != 0 ||
                             ((GpsFlags(*s) & kStateOk) == 0 && TimeSource(*d) == kTimeSourceGps)))
            warning = true;
    }
    return warning ? 31 : 30;
}

SPictureSize TrackPictureSize(int64_t himetricWidth, int64_t himetricHeight)
{
    SPictureSize size{HimetricToPixels(himetricWidth), HimetricToPixels(himetricHeight)};
    if (size.height > 500) {
        // The width is scaled before the height is overwritten, since it needs the old height: 800
        // by 1000 becomes 400 by 500. The 64-bit product cannot overflow. A picture up to 500 high
        // keeps its size, however wide it is.
        size.width = static_cast<int>(int64_t{size.width} * 500 / size.height);
        size.height = 500;
    }
    return size;
}

SMarkerPlace MarkerPosition(double xPercent, double yPercent, int width, int height)
{
    // The product is cut to an integer before the division by 100, which cuts again: 12.5 percent
    // of 650 is 8125, then 81.
    return {static_cast<int>(width * xPercent) / 100, static_cast<int>(height * yPercent) / 100};
}

// Leaves 30 pixels of room at the far edge: 490 in an extent of 500 becomes 470. The outer maximum
// wins when the extent is below 30, so the result is then 0 and not negative.
int ClampMarker(int value, int extent) { return std::max(0, std::min(value, extent - 30)); }

}  // namespace ravelo
