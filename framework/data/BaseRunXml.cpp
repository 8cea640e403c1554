// The XML form of a run: attributes of one element of a run file.

#include <cmath>
#include <cstdio>
#include <string>

#include "framework/data/BaseRun.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/XmlDocument.h"
#include "platform/LocalZone.h"

namespace ravelo {

namespace {

// Time values in this form are microseconds, while m_dateTime and the zone offsets are seconds;
// this factor converts between them.
constexpr int64_t kMicros = 1000000;
constexpr int64_t kDayMicros = 86400 * kMicros;
constexpr int64_t kHourMicros = 3600 * kMicros;

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// The whole part of a double as "%d", kept inside the 32-bit range.
std::string WholeNumberText(double value)
{
    int64_t whole = 0;
    // The limits are tested before the cast, since converting a double that does not fit the
    // integer type is undefined. The fraction is cut off, not rounded: 3.9 gives "3", -3.9 gives
    // "-3" and 5e9 gives "2147483647".
    if (std::isnan(value))
        whole = 0;
    else if (value >= 2147483647.0)
        whole = 2147483647;
    else if (value <= -2147483648.0)
        whole = -2147483648LL;
    else
        whole = static_cast<int64_t>(value);
    return std::to_string(whole);
}

// A double holding microseconds as a time value; NaN and values beyond the
// range give no time.
int64_t MicrosOf(double value)
{
    // The condition is written as a negation so that NaN, for which both comparisons are false,
    // also ends up here. The limits lie just inside the 64-bit range, and the value returned
    // equals kNoTime.
    if (!(value > -9.2e18 && value < 9.2e18))
        return 0x7FFFFFFFFFFFFFFF;
    return static_cast<int64_t>(value);
}

std::string TimeText(int64_t time, bool compact, uint32_t decimals)
{
    char text[64];
    FormatTime(text, sizeof text, time, compact, decimals, false);
    return text;
}

// The local date and time of a run start, as the run file shows it. The
// zone offset is that of the run's own day, so a summer run written in
// winter keeps its hour when it is read back.
void LocalDateTimeTexts(uint32_t seconds, std::string& date, std::string& time)
{
    // The sum is made in 64 bits so that it can go below zero: 0 seconds with an offset of -3600
    // gives -3600 rather than wrapping.
    const int64_t local = (static_cast<int64_t>(seconds) + platform::LocalZoneOffsetAt(seconds)) * kMicros;
    char text[64];
    FormatDate(text, sizeof text, local);
    date = text;
    int64_t ofDay = local % kDayMicros;
    // The remainder keeps the sign of a negative time. For -3600 seconds it is -3600000000, and
    // adding a day gives 82800000000, which is 23 hours.
    if (ofDay < 0)
        ofDay += kDayMicros;
    time = TimeText(ofDay, false, 0);
}

// The UTC moment of a local date and time. Local midnight plus the time of
// day is off by the zone change on days when daylight saving time begins or
// ends; the difference of the offsets at midnight and at the result puts
// that right.
int64_t ReadLocalDateTime(const std::string& date, const std::string& time)
{
    const int64_t midnight = date.empty() ? 0 : ParseDate(date.c_str());
    // LocalDateTimeTexts writes the time of day without decimals, so the fraction is appended
    // before parsing.
    const int64_t ofDay = time.empty() ? 0 : ParseTime((time + ".000").c_str());
    int64_t moment = midnight + ofDay;
    // Without a date there is no day whose offsets could be compared, and the time of day stands
    // alone.
    if (!date.empty() && midnight != 0) {
        const int64_t before = platform::LocalZoneOffsetAt(midnight / kMicros);
        const int64_t after = platform::LocalZoneOffsetAt(moment / kMicros);
        // Example: the offset grows from 3600 to 7200 during the night and the text says 12:00.
        // Midnight is 23:00 UTC, twelve hours later is 11:00 UTC, which is already 13:00 local;
        // adding 3600 - 7200 seconds gives 10:00 UTC, the wanted 12:00.
        moment += (before - after) * kMicros;
    }
    return moment / kMicros;
}

}  // namespace

// Reading treats an empty attribute text as absent. Name, short name, date, time, type and start
// method are assigned regardless; the other members keep their value when their attribute is
// absent. Id, event id, result status, parameters, ranges and named blocks are not part of this
// form.
void CBaseRun::SerializeXml(CXmlDocument& document, bool read)
{
    if (!read) {
        document.SetAttributeText("name", m_name);
        document.SetAttributeText("shortname", m_shortName);
        std::string date;
        std::string time;
        LocalDateTimeTexts(m_dateTime, date, time);
        document.SetAttributeText("date", date);
        document.SetAttributeText("time", time);
        // A type code outside the three constants is written as "practice", and reading maps
        // unknown text to the same type.
        const char* type = m_type == kTypeRace ? "race" : m_type == kTypeQualifying ? "qualify" : "practice";
        document.SetAttributeText("type", type);
        const char* start = (m_flags & kFlagStartStaggered) ? "staggered"
                            : (m_flags & kFlagStartFlag)    ? "flag"
                                                            : "firstpassing";
        document.SetAttributeText("startmethod", start);
        // A run without a minimum writes no attribute, so the no-value constant never appears as a
        // time in the file. Race time and distance below follow the same rule.
        if (m_minimumLapTime != kNoTime)
            document.SetAttributeText("minimumlaptime", TimeText(m_minimumLapTime, true, 3));
        // The attribute has the opposite sense of the flag: when time counts during red the clock
        // is not stopped, so a set flag writes "no".
        document.SetAttributeText("stopclockduringred", YesNo((m_flags & kFlagTimeDuringRed) == 0));
        document.SetAttributeText("countlapsred", YesNo((m_flags & kFlagLapsDuringRed) != 0));
        document.SetAttributeText("countpitstopsred", YesNo((m_flags & kFlagPitStopsDuringRed) != 0));
        document.SetAttributeText("deletepassingsduringred", YesNo((m_flags & kFlagDeletePassingsDuringRed) != 0));
        document.SetAttributeText("countallsectiontimes", YesNo((m_flags & kFlagAllSectionTimes) != 0));
        document.SetAttributeText("copygroupcompetitor", YesNo((m_flags & kFlagNoCopyFromGroup) != 0));
        // Reading "laptimefromgreen" sets both bits, so that bit has to be tested first or the run
        // would be written back as "lap".
        const char* countFirst = (m_flags & kFlagFirstLapFromGreen) ? "laptimefromgreen"
                                 : (m_flags & kFlagCountFirstLap)   ? "lap"
                                                                    : "none";
        document.SetAttributeText("countfirst", countFirst);
        const char* finish = GetFinishMethodText(m_finishMethod);
        document.SetAttributeText("autofinishmethod", finish != nullptr ? finish : "none");
        if (m_raceTime != kNoTime)
            document.SetAttributeText("autofinishtime", TimeText(m_raceTime, true, 3));
        if (m_raceDistance != kNoDistance)
            document.SetAttributeText("autofinishlaps", std::to_string(m_raceDistance));
        document.SetAttributeText("onlyshowcountdown", YesNo((m_flags & kFlagOnlyCountdown) != 0));
        const char* criterion = GetQualificationTypeText(m_qualificationType);
        document.SetAttributeText("qualificationtype", criterion != nullptr ? criterion : "none");
        std::string value;
        // The type decides how the number is written. For "none" and unknown codes the text stays
        // empty.
        switch (m_qualificationType) {
        case kQualificationMaxPosition:
        case kQualificationMinLaps:
        case kQualificationDiffLeaderLaps:
            value = WholeNumberText(m_qualificationValue);
            break;
        case kQualificationMaxBestLapTime:
        case kQualificationMaxAvgBestLapTime:
        case kQualificationMinLeaderLapsUp:
        case kQualificationMinLeaderLapsDown: {
            char text[64];
            FormatDouble(text, sizeof text, m_qualificationValue);
            value = text;
            break;
        }
        case kQualificationMinLapTime:
            // For this type the double holds microseconds, so it is brought into the integer range
            // before it is formatted as a time.
            value = TimeText(MicrosOf(m_qualificationValue), true, 3);
            break;
        default:
            break;
        }
        document.SetAttributeText("qualificationvalue", value);
        return;
    }

    m_name = document.GetAttributeText("name");
    m_shortName = document.GetAttributeText("shortname");
    m_dateTime =
        static_cast<uint32_t>(ReadLocalDateTime(document.GetAttributeText("date"), document.GetAttributeText("time")));

    const std::string type = document.GetAttributeText("type");
    m_type = type == "race" ? kTypeRace : type == "qualify" ? kTypeQualifying : kTypePractice;

    // Just the two start bits are cleared; active, deleted and the other state bits of the run
    // survive reading. Any text but the two tested here, also an absent one, means the start flag.
    m_flags &= ~(kFlagStartFlag | kFlagStartStaggered);
    const std::string start = document.GetAttributeText("startmethod");
    if (start == "staggered")
        m_flags |= kFlagStartStaggered;
    else if (start != "firstpassing")
        m_flags |= kFlagStartFlag;

    const std::string minimum = document.GetAttributeText("minimumlaptime");
    if (!minimum.empty()) {
        m_minimumLapTime = ParseTime(minimum.c_str());
        // A minimum above one hour counts as none: 3600000000 is kept, 3600001000 becomes kNoTime.
        if (m_minimumLapTime > kHourMicros)
            m_minimumLapTime = kNoTime;
    }

    // Present text sets the flag when it equals setWhen and clears it otherwise, so a misspelt
    // "yes" clears. The first call passes "no" because of that attribute's opposite sense.
    auto readFlag = [&](const char* name, uint32_t flag, const char* setWhen) {
        const std::string text = document.GetAttributeText(name);
        if (!text.empty())
            SetFlag(flag, text == setWhen);
    };
    readFlag("stopclockduringred", kFlagTimeDuringRed, "no");
    readFlag("countlapsred", kFlagLapsDuringRed, "yes");
    readFlag("countpitstopsred", kFlagPitStopsDuringRed, "yes");
    readFlag("deletepassingsduringred", kFlagDeletePassingsDuringRed, "yes");
    readFlag("countallsectiontimes", kFlagAllSectionTimes, "yes");
    readFlag("onlyshowcountdown", kFlagOnlyCountdown, "yes");
    const std::string copy = document.GetAttributeText("copygroupcompetitor");
    if (!copy.empty())
        SetFlag(kFlagNoCopyFromGroup, copy != "no");
    const std::string countFirst = document.GetAttributeText("countfirst");
    if (!countFirst.empty()) {
        // Clearing both bits first lets "none" turn off an earlier choice and keeps "lap" from
        // leaving the green-flag bit behind.
        m_flags &= ~(kFlagCountFirstLap | kFlagFirstLapFromGreen);
        if (countFirst == "lap")
            m_flags |= kFlagCountFirstLap;
        else if (countFirst == "laptimefromgreen")
            m_flags |= kFlagCountFirstLap | kFlagFirstLapFromGreen;
    }

    const std::string finish = document.GetAttributeText("autofinishmethod");
    if (!finish.empty())
        m_finishMethod = GetFinishMethodCode(finish);
    const std::string raceTime = document.GetAttributeText("autofinishtime");
    if (!raceTime.empty())
        m_raceTime = ParseTime(raceTime.c_str());
    const std::string raceLaps = document.GetAttributeText("autofinishlaps");
    if (!raceLaps.empty())
        m_raceDistance = static_cast<uint16_t>(ParseWholeNumber(raceLaps));

    const std::string criterion = document.GetAttributeText("qualificationtype");
    const std::string value = document.GetAttributeText("qualificationvalue");
    // Type and value are taken as a pair: if either text is empty, both members keep what they
    // held.
    if (!criterion.empty() && !value.empty()) {
        m_qualificationType = GetQualificationTypeCode(criterion);
        switch (m_qualificationType) {
        case kQualificationMaxPosition:
        case kQualificationMinLeaderLapsUp:
        case kQualificationMinLeaderLapsDown:
        case kQualificationMinLaps:
        case kQualificationDiffLeaderLaps:
            m_qualificationValue = ParseWholeNumber(value);
            break;
        case kQualificationMaxBestLapTime:
        case kQualificationMaxAvgBestLapTime:
            m_qualificationValue = ParseDouble(value.c_str());
            break;
        case kQualificationMinLapTime:
            // The time is kept as microseconds in a double, which holds whole numbers exactly up
            // to 2^53, about 285 years.
            m_qualificationValue = static_cast<double>(ParseTime(value.c_str()));
            break;
        // "none" and unknown text arrive here with type 0, and the old value stays in place.
        default:
            break;
        }
    }
}

}  // namespace ravelo
