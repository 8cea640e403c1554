/*
 * Works out what a list cell shows for one passing or competitor: text by column key, colours, row
 * picture and menu entries. Nothing is kept between calls, so a repaint after a change shows the
 * new state at once. Flag passings take their own path, because the low byte of their calculated
 * bits is a flag code, while other passings use bit 0 of it as a mark. Pictures and colours are
 * built in layers where a later test replaces an earlier one, so the order of the tests is the
 * order of priority. A menu command goes back through ApplyPassingCommand, which changes the
 * caller's bit byte.
 */
#include "Libraries/DecoderPage/diagnostics/DiagnosticCells.h"

#include <cstdio>
#include <ctime>

#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"

namespace ravelo {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kLightGrey = RGB(240, 240, 240);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(222, 50, 50);
constexpr COLORREF kPureRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(23, 145, 217);
constexpr COLORREF kGreen = RGB(84, 177, 39);

// Bits of a timeline's m_flags that colour column 1. Blue is tested first, so it wins when both
// are set.
constexpr uint8_t kTimelineFlagBlue = 0x04;
constexpr uint8_t kTimelineFlagGreen = 0x02;
// From this number up, the transponder cell gets blue text. The unassigned value 0xFFFFFFFF lies
// above it and is coloured too.
constexpr uint32_t kFirstUnregisteredTransponder = 0x6000000;

// Indexed by the result of GetPassingFlagName, so the order matters. The empty entry at 5 keeps
// the later names in their places and shows as an empty cell.
constexpr const char* kFlagNames[] = {
    "lgLabel_Warmup_Flag",   "lgLabel_Green_Flag",  "lgLabel_Yellow_Flag",
    "lgLabel_YellowNC_Flag", "lgLabel_Red_Flag",    "",
    "lglabel_White_Flag",    "lgLabel_Finish_Flag", "lgLabel_Extra_Flag",
};

bool IsFlag(const CBasePassing& p) { return p.GetKind() == CBasePassing::kKindFlag; }
bool IsInvalid(const CBasePassing& p) { return (p.m_bits & CBasePassing::kBitInvalid) != 0; }
// Has a meaning only for passings that are not flags: in a flag's code, bit 0 is part of the code.
// Callers rule flags out first.
bool IsMarked(const CBasePassing& p) { return (p.m_calculatedBits & 1u) != 0; }
uint32_t FlagCode(const CBasePassing& p) { return p.m_calculatedBits & 0xFFu; }

std::string Time(int64_t time) { return FormatPassingTime(time, true); }

std::string Number(long long value) { return std::to_string(value); }

const CBaseTimeline* FindTimeline(const CBaseTrack* track, const CBasePassing& p)
{
    return track != nullptr ? track->GetTimeline(p.m_timelineId) : nullptr;
}

}  // namespace

std::string FormatPassingTime(int64_t time, bool compact)
{
    char text[64];
    // The setting is read once per call, so a change of decimals shows with the next repaint.
    const int decimals = TimeDecimals[0].load();
    return FormatTime(text, sizeof text, time, compact, static_cast<uint32_t>(decimals), false) != nullptr
               ? std::string(text)
               : std::string();
}

std::string FormatLocalTime(int64_t seconds, const char* pattern)
{
    if (seconds < 0)
        return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    // localtime_r fills this local struct instead of a shared one, which keeps the function usable
    // from several threads.
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return {};
    // strftime gives 0 both for an empty result and for one that does not fit: grow until the
    // pattern's text fits, within reason.
    for (size_t size = 128; size <= 4096; size *= 2) {
        std::string text(size, '\0');
        // The length leaves out the closing NUL, so the resize cuts that and the unused rest. A
        // pattern with an empty result runs through all sizes up to 4096 and ends in the empty
        // return.
        const size_t length = std::strftime(text.data(), text.size(), pattern, &local);
        if (length > 0) {
            text.resize(length);
            return text;
        }
    }
    return {};
}

std::string GetPassingFlagName(uint32_t calculatedBits)
{
    const uint32_t s = calculatedBits & 0xFFu;
    // Codes below 8 index the table directly; above that, bits 3 to 5 choose. Code 4 gives index 4
    // (red), 8 gives 5 + 1 = 6 (white), 24 gives 5 + 3 = 8 (extra), and 32 gives 5 + 4 = 9, past
    // the table, so "32" is shown.
    const uint32_t index = s < 8 ? s : 5 + ((s >> 3) & 7u);
    if (index >= std::size(kFlagNames))
        return Number(s);
    return kFlagNames[index][0] != '\0' ? DiagnosticsText(kFlagNames[index]) : std::string();
}

std::string GetPassingCellText(const CBasePassing& p, const CBaseTrack* track, int key)
{
    const bool flag = IsFlag(p);
    switch (key) {
    case 0:
        return Number(p.m_id);
    case 1:
        if (flag || track == nullptr)
            return {};
        if (const CBaseTimeline* timeline = FindTimeline(track, p))
            return timeline->GetName();
        return "??";
    case 2: {
        if (flag)
            return GetPassingFlagName(p.m_calculatedBits);
        // Must come before the formatting, which would otherwise turn the unassigned value into a
        // number.
        if (p.GetTransponder() == 0xFFFFFFFFu)
            return "Unassigned";
        char text[32];
        return FormatTransponderNumber(text, sizeof text, p.GetTransponder());
    }
    case 3:
        return Time(p.m_timeOfDay);
    case 7:
        return Time(p.m_rtcTime);
    case 8:
        return Time(p.m_utcTime);
    case 9:
        return Time(p.m_offsetTime);
    case 10:
        return Time(p.m_utcOffsetTime);
    case 4:
        return flag ? std::string() : Number(p.m_hits);
    case 5:
        return flag ? std::string() : Number(p.m_strength);
    case 6:
        return flag ? std::string() : Number(p.m_noise);
    case 11:
        // The time of day counts microseconds, and FormatLocalTime takes whole seconds.
        return FormatLocalTime(p.m_timeOfDay / 1000000, "%d/%m/%Y");
    case 12: {
        // Only the low 24 bits of the decoder id vary in the address: 0x012345 gives
        // 02-7A-3C-01-23-45. Values up to 256 show nothing.
        const uint32_t low = p.m_decoderId & 0xFFFFFFu;
        if (flag || low <= 256)
            return {};
        char text[32];
        std::snprintf(text, sizeof text, "02-7A-3C-%02X-%02X-%02X", (low >> 16) & 0xFFu, (low >> 8) & 0xFFu,
                      low & 0xFFu);
        return text;
    }
    case 13:
        if (flag)
            return {};
        return p.m_driver == CBasePassing::kNoDriver ? std::string("-") : Number(p.m_driver);
    default:
        return {};
    }
}

int GetPassingRowImage(const CBasePassing& p)
{
    if (IsFlag(p))
        return p.IsDeleted() ? 4 : -1;
    // Later tests overrule earlier ones: deleted before invalid, marked, photocell and manual. A
    // marked photocell passing gets 5, and the same passing once deleted gets 4.
    int image = -1;
    const bool manual = p.GetKind() == CBasePassing::kKindManual;
    if (manual)
        image = 1;
    if (p.IsPhotocell())
        image = 2;
    if (IsMarked(p))
        image = 5;
    // A manual passing that is invalid keeps the picture chosen so far.
    if (IsInvalid(p) && !manual)
        image = 17;
    if (p.IsDeleted())
        image = 4;
    return image;
}

SCellColors GetPassingCellColors(const CBasePassing& p, const CBaseTrack* track, int key)
{
    // Base colours first, then flag, deleted or invalid state, timeline and transponder. Each
    // layer may replace both colours or just one, so moving a block changes which one wins.
    SCellColors c{kWhite, kBlack};
    if (key == 0)
        c = {kLightGrey, kBlack};
    else if (p.IsPhotocell())
        c = {RGB(255, 255, 0), kGrey};
    const bool flag = IsFlag(p);
    if (flag) {
        const uint32_t s = FlagCode(p);
        switch (s & 7u) {
        case 0:
            // With bit 0x20 clear the group can only be 0 to 3: codes 0, 8, 16 and 24 give purple,
            // light grey, black and grey. With the bit set the base colours stay.
            if ((s & 0x20u) == 0) {
                constexpr SCellColors kByGroup[] = {
                    {RGB(128, 39, 197), kWhite}, {RGB(230, 230, 230), kBlack}, {kBlack, kWhite}, {kGrey, kWhite}};
                if (const uint32_t group = (s >> 3) & 7u; group < std::size(kByGroup))
                    c = kByGroup[group];
            }
            break;
        case 1:
            c.background = kGreen;
            break;
        case 2:
            c.background = RGB(255, 231, 15);
            break;
        case 3:
            c.background = RGB(226, 199, 0);
            break;
        case 4:
            c.background = kRed;
            break;
        default:
            break;
        }
    }
    // Deleted replaces the flag colours as well and goes on to the column rules below. Invalid
    // shows in the time column only.
    if (p.IsDeleted()) {
        c = {kSilver, kPureRed};
    } else if (IsInvalid(p) && key == 3) {
        return {kSilver, kPureRed};
    }
    // Runs after the deleted colours, so the timeline cell of a deleted passing still takes the
    // colours of a flagged timeline.
    if (key == 1 && p.GetKind() == CBasePassing::kKindTransponder) {
        if (const CBaseTimeline* timeline = FindTimeline(track, p)) {
            if ((timeline->m_flags & kTimelineFlagBlue) != 0)
                c = {kBlue, kWhite};
            else if ((timeline->m_flags & kTimelineFlagGreen) != 0)
                c = {kGreen, kWhite};
        }
    }
    // A mark replaces both colours; a high number changes just the text, so the background of an
    // earlier layer stays.
    if (key == 2) {
        if (!flag && IsMarked(p))
            c = {kRed, kBlack};
        else if (p.GetTransponder() >= kFirstUnregisteredTransponder)
            c.text = kBlue;
    }
    return c;
}

std::vector<SPassingMenuItem> GetPassingMenuItems(const CBasePassing& p)
{
    std::vector<SPassingMenuItem> items;
    if (p.IsDeleted())
        items.push_back({kUndeletePassings, "lgMenu_Undelete_Passings", 19});
    else
        items.push_back({kDeletePassings, "lgMenu_Delete_Passings", 5});
    if (!IsFlag(p)) {
        if (IsInvalid(p))
            items.push_back({kValidatePassings, "lgMenu_Validate_Passings", 18});
        else
            items.push_back({kInvalidatePassings, "lgMenu_Invalidate_Passings", 15});
    }
    return items;
}

// Takes commands of the passing list only: the competitor list reuses the same numbers, and
// kNewCompetitor (34000) would be read as delete here. For an unknown command the bits stay as
// they were.
bool ApplyPassingCommand(unsigned command, uint8_t& bits)
{
    switch (command) {
    case kDeletePassings:
        bits |= CBasePassing::kBitDeleted;
        return true;
    case kUndeletePassings:
        // The complement is computed as int, and the cast brings it back to the byte.
        bits &= static_cast<uint8_t>(~CBasePassing::kBitDeleted);
        return true;
    case kInvalidatePassings:
        bits |= CBasePassing::kBitInvalid;
        return true;
    case kValidatePassings:
        bits &= static_cast<uint8_t>(~CBasePassing::kBitInvalid);
        return true;
    default:
        return false;
    }
}

std::string GetCompetitorCellText(const CBaseCompetitor& c, int column)
{
    switch (column) {
    case 0: {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", c.m_id);
        return text;
    }
    case 1:
        // The dashes depend on the registration, not on the number: without a registration the
        // number is not shown.
        return c.GetRegistration().empty() ? std::string("----") : c.GetNumber();
    case 2:
        return c.GetFirstName() + " " + c.GetLastName();
    case 3:
        return c.GetClass();
    case 4: {
        if (c.GetTransponderCount() == 0)
            return "-";
        const uint32_t first = c.m_transponders.front();
        // Tested on the raw value, before the mask below can change the pattern of ones.
        if (first == 0xFFFFFFFFu)
            return "Unassigned";
        char text[32];
        return FormatTransponderNumber(text, sizeof text, first & kTransponderNumberMask);
    }
    case 5:
        return c.GetRegistration();
    default: {
        // Column 8 reads custom field 2. A column below 6 wraps to a huge index here, so the test
        // for column >= 6 must stay in front of the access.
        const size_t index = static_cast<size_t>(column - 6);
        return column >= 6 && index < c.m_additional.size() ? c.m_additional[index] : std::string();
    }
    }
}

SCellColors GetCompetitorCellColors(const CBaseCompetitor& c, int column)
{
    // Column 0 keeps its light grey even for a hidden competitor.
    if (c.IsHidden() && column != 0)
        return {kSilver, kPureRed};
    return column >= 1 && column <= 5 ? SCellColors{kWhite, kBlack} : SCellColors{kLightGrey, kBlack};
}

}  // namespace ravelo
