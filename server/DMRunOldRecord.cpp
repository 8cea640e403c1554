// The run records of data versions below 0x050D0000, with the penalties of the 2.x layouts.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMAnnouncementContainer.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMFieldList.h"
#include "server/DMRange.h"
#include "server/DMRun.h"
#include "server/DMTextConversion.h"
#include "server/Penalty.h"

namespace ravelo {

namespace {

// The layouts from 0x03000000 on differ only in which fields they hold. Newest first; a record
// takes the first layout whose version it reaches.
struct SRunLayout {
    // Rows must stay in falling order, since a row ends where the one above it begins: version
    // 0x04030000 passes over 0x05090000 and 0x05080000 and takes 0x04020000.
    uint32_t firstVersion;
    bool skipAfterId;        // a skipped u32 after the id
    bool wideFlags;          // the flags word is a u32, else a u16
    bool finishMethod;       // stored after the date; else derived from distance and time
    bool qualification;      // qualification type, value and the further byte after the preamble
    uint32_t skipped;        // bytes before the text list
    bool currentParameters;  // the parameter set in its buffer form, else counted pairs
    bool children;           // announcements and competitors follow the ranges
};

// clang-format off
constexpr SRunLayout kLayouts[] = {
    // first       skip   wide   finish qual   skip  params children
    {0x05090000, false, true,  true,  true,  0,  true,  false},
    {0x05080000, false, false, true,  true,  0,  true,  false},
    {0x04020000, true,  false, true,  true,  4,  true,  false},
    {0x03030000, true,  false, true,  false, 10, true,  false},
    {0x03020291, true,  false, true,  false, 10, false, true},
    {0x0302028C, true,  false, true,  false, 13, false, true},
    {0x03000000, true,  false, false, false, 8,  false, true},
};
// clang-format on

// The layouts of 2.x share one tail: text list, ranges, penalties, announcements, competitors.
constexpr uint32_t kFirstTailVersion = 0x02000000;
// 2.0.x stores times as u32 in units of 100 µs, 2.1.x as i64 in µs; from 2.2 on no head is stored.
constexpr uint32_t kFirstWideTimeVersion = 0x02010000;
constexpr uint32_t kFirstHeadlessVersion = 0x02020000;
// The oldest layout's option bytes changed with 1.5.
constexpr uint32_t kFirstLaterOptionsVersion = 0x01050000;
constexpr uint32_t kLastChildrenVersion = 0x0302FFFF;
constexpr uint32_t kEventIdBit = 0x80000000;
constexpr int64_t kHundredMicroseconds = 100;
// Marks an absent value in the 32-bit fields of 2.0.x. It is tested before scaling, as 0xFFFFFFFF
// times 100 µs would otherwise pass for a time of about 119 hours.
constexpr uint32_t kNoValue32 = 0xFFFFFFFF;
constexpr uint8_t kStartLimit = 4;

// A start byte of the oldest layout as the run type; flag 0x20 set or cleared for a staggered
// start. False for a start byte that names no type.
bool ApplyStartByte(uint8_t start, bool clearFlag, uint8_t& type, uint32_t& flags)
{
    switch (start) {
    case 0:
    case 1:
        type = CBaseRun::kTypePractice;
        return true;
    case 2:
        type = CBaseRun::kTypeQualifying;
        return true;
    case 3:
        type = CBaseRun::kTypeRace;
        if (clearFlag)
            flags &= ~CBaseRun::kFlagStartFlag;
        return true;
    case 4:
        type = CBaseRun::kTypeRace;
        flags |= CBaseRun::kFlagStartFlag;
        return true;
    default:
        // Type and flags stay as they were. ReadOneHead drops the result, so such a run keeps the
        // type it had before the read.
        return false;
    }
}

// Bits are only added, so a record that ReadOneHead takes through both option parts ends with the
// bits of both state bytes. Values other than 1 and 2 add nothing.
void ApplyStateByte(uint8_t state, uint32_t& flags)
{
    if (state == 1)
        flags |= CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;
    else if (state == 2)
        flags |= CBaseRun::kFlagHasResults;
}

}  // namespace

void CPenalty::Read(CTTBuffer& buffer, uint32_t version)
{
    buffer.Read(m_first).Read(m_competitorId).Read(m_third).Read(m_kind);
    if (version >= kFirstWideTimeVersion) {
        buffer.Read(m_value);
    } else {
        uint32_t value = 0;
        buffer.Read(value);
        // The kind is read ahead of the value because it decides the unit: a stored 15000 becomes
        // 1500000 µs for a time, while 2 laps stay 2. The cast comes first so that the product is
        // formed in 64 bits.
        m_value = m_kind == kKindLaps ? value : static_cast<int64_t>(value) * kHundredMicroseconds;
    }
    buffer.ReadText(m_text);
    if (version < kUtf8DataVersion)
        ConvertTextToUtf8(m_text);
}

// Reads straight into the members, so a false return leaves the run partly filled. The version
// picks one of three paths: the table from 3.0 on, the 2.x tail, or the oldest layout. The steps
// after the failure test are shared and bring the ids, children, qualification and texts to their
// present form.
bool CDMRun::ReadOldRecord(CTTBuffer& buffer, uint32_t version, const CDMFieldList* runFields)
{
    uint32_t id = 0;
    bool children = false;
    // The penalties stand in the record before the competitors they correct, so they are kept here
    // until the competitors are loaded.
    std::vector<CPenalty> penalties;
    // The last row is the oldest, so this test guarantees that the search below finds a row and
    // does not dereference the end. Version 0x03020290, for example, takes the 0x0302028C row and
    // skips 13 bytes before the text list.
    if (version >= kLayouts[std::size(kLayouts) - 1].firstVersion) {
        const SRunLayout& layout = *std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                                 [version](const SRunLayout& l) { return version >= l.firstVersion; });
        children = layout.children;
        ReadLayoutHead(buffer, id, layout.skipAfterId, layout.wideFlags, layout.finishMethod);
        if (layout.qualification) {
            buffer.Read(m_qualificationType);
            fieldio::ReadDouble(buffer, m_qualificationValue);
            buffer.Read(m_spare);
        }
        listio::SkipBytes(buffer, layout.skipped);
        ReadFieldValues(buffer);
        if (layout.currentParameters) {
            ReadParameters(buffer);
        } else {
            m_parameters.Reset();
            m_parameters.ReadPairs(buffer);
        }
        ReadOldRanges(buffer, version, false);
        if (!layout.finishMethod) {
            const bool timed = m_raceTime != kNoTime;
            // A time alone ends the run on time, a distance alone on laps, both on time and laps,
            // and neither gives no finish method.
            m_finishMethod = m_raceDistance == kNoDistance ? (timed ? kFinishTime : kFinishNone)
                                                           : (timed ? kFinishTimeAndLaps : kFinishLaps);
        }
    } else if (version >= kFirstTailVersion) {
        children = true;
        if (version < kFirstHeadlessVersion)
            ReadTwoHead(buffer, version, id);
        ReadFieldValues(buffer);
        ReadOldRanges(buffer, version, false);
        uint32_t count = 0;
        buffer.Read(count);
        // The count comes from the record, so the loop also ends at the first failed read instead
        // of running through a damaged count.
        for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
            CPenalty penalty;
            penalty.Read(buffer, version);
            if (!buffer.IsReadFailed())
                penalties.push_back(std::move(penalty));
        }
    } else {
        children = true;
        ReadOneHead(buffer, version, id);
        ReadFieldValues(buffer);
        ReadOldRanges(buffer, version, true);
    }
    // The readers above return no result of their own. This one test covers them all, before the
    // ids are corrected or the children are touched.
    if (buffer.IsReadFailed())
        return false;

    // Old ids are untagged; before 3.0 event ids count from 0, before 2.0 run ids too.
    if (version >= kFirstTailVersion)
        m_flags |= kFlagAlwaysSet;
    // A 2.1 record with event id 0 gets 1 here and 0x80000001 below. A run without an event is
    // left out of both steps, so that it is not given one.
    if (version < kLayouts[std::size(kLayouts) - 1].firstVersion && m_eventId != kNoId)
        ++m_eventId;
    if (version < kFirstTailVersion)
        ++id;
    SetId(id);
    if (m_eventId != kNoId)
        m_eventId |= kEventIdBit;

    if (children) {
        // The competitors and announcements move to the object store with the next save, before
        // the list file is written and the older file goes.
        TakeOverChildren();
        // Both read on from where the previous reader stopped, and the announcements stand first
        // in the record, so the order is fixed.
        if (!GetAnnouncements()->Load(buffer, version) || !GetCompetitors()->Load(buffer, version))
            return false;
        for (const CPenalty& penalty : penalties)
            ApplyPenalty(penalty);
    }
    // This resets the qualification before deriving it, so it must not run for the newer layouts
    // that have read theirs from the buffer.
    if (version <= kLastChildrenVersion)
        QualificationFromParameters();
    if (runFields != nullptr)
        runFields->FitValues(m_fieldValues);
    // Comes after the event id has been shifted and tagged, so that the lookup works with its
    // final form.
    ResolveEventAndTrack();
    if (version < kUtf8DataVersion)
        ConvertToUtf8(version);
    return true;
}

void CDMRun::ReadLayoutHead(CTTBuffer& buffer, uint32_t& id, bool skipAfterId, bool wideFlags, bool finishMethod)
{
    buffer.Read(id);
    if (skipAfterId)
        listio::SkipBytes(buffer, sizeof(uint32_t));
    if (wideFlags) {
        buffer.Read(m_flags);
    } else {
        uint16_t flags = 0;
        buffer.Read(flags);
        m_flags = flags;
    }
    buffer.Read(m_eventId).ReadText(m_name).Read(m_dateTime);
    // The method stands between the date and the distance. Reading it from a layout that lacks it
    // would shift every later field.
    if (finishMethod)
        buffer.Read(m_finishMethod);
    buffer.Read(m_raceDistance).Read(m_raceTime).Read(m_minimumLapTime).Read(m_type).ReadText(m_shortName);
}

void CDMRun::ReadTwoHead(CTTBuffer& buffer, uint32_t version, uint32_t& id)
{
    const bool wide = version >= kFirstWideTimeVersion;
    uint16_t flags = 0;
    uint8_t kind = 0;
    buffer.Read(id);
    listio::SkipBytes(buffer, sizeof(uint32_t));
    buffer.Read(flags).Read(m_eventId).ReadText(m_name).Read(m_dateTime).Read(m_raceDistance);
    m_flags = flags;
    int64_t qualification = kNoTime;
    bool qualified = false;
    if (wide) {
        buffer.Read(m_raceTime).Read(m_minimumLapTime).Read(m_type).ReadText(m_shortName).Read(kind);
        buffer.Read(qualification);
        qualified = qualification != kNoTime;
    } else {
        uint32_t raceTime = 0;
        uint32_t minimumLapTime = 0;
        uint32_t value = 0;
        buffer.Read(raceTime).Read(minimumLapTime).Read(m_type).ReadText(m_shortName).Read(kind).Read(value);
        m_raceTime = raceTime == kNoValue32 ? kNoTime : static_cast<int64_t>(raceTime) * kHundredMicroseconds;
        // Here 0 also means no minimum, while a race time of 0 is kept as 0. A stored 50000
        // becomes 5000000 µs, five seconds.
        m_minimumLapTime = minimumLapTime == 0 || minimumLapTime == kNoValue32
                               ? kNoTime
                               : static_cast<int64_t>(minimumLapTime) * kHundredMicroseconds;
        qualified = value != kNoValue32;
        qualification = value;
    }
    listio::SkipBytes(buffer, sizeof(uint32_t));
    // The trailing u32 has been skipped by now, so a run without a qualification also leaves the
    // buffer at the text list.
    if (buffer.IsReadFailed() || !qualified)
        return;
    static constexpr const char* kKeys[] = {"BestLaptime", "LeaderLaps", "Position"};
    if (kind >= std::size(kKeys))
        return;
    if (wide)
        m_parameters.SetInt64(kKeys[kind], qualification);
    else
        m_parameters.SetInt(kKeys[kind], static_cast<int32_t>(qualification));
}

void CDMRun::ReadOneHead(CTTBuffer& buffer, uint32_t version, uint32_t& id)
{
    uint8_t deleted = 0;
    uint32_t raceTime = 0;
    uint32_t minimumLapTime = 0;
    buffer.Read(id);
    listio::SkipBytes(buffer, sizeof(uint32_t));
    buffer.Read(deleted).Read(m_eventId).ReadText(m_name).Read(m_dateTime).Read(m_raceDistance);
    buffer.Read(raceTime).Read(minimumLapTime);
    m_raceTime = static_cast<int64_t>(raceTime) * kHundredMicroseconds;
    m_minimumLapTime = static_cast<int64_t>(minimumLapTime) * kHundredMicroseconds;
    // Only the bits the record names are set.
    m_flags = deleted != 0 ? kFlagDeleted : 0;
    uint8_t value = 0;
    bool later = version >= kFirstLaterOptionsVersion;
    if (!later) {
        buffer.Read(value);
        SetFlag(kFlagCountFirstLap, value != 0);
        buffer.Read(value);
        SetFlag(kFlagAlwaysSet, value != 0);
        buffer.Read(value);
        ApplyStateByte(value, m_flags);
        uint8_t start = 0;
        buffer.Read(start);
        // A start byte above 4 names no start, and the later options are then read from the next
        // byte on, even for a version below 1.5. With 0 to 4 the options end after the short name.
        later = start > kStartLimit;
        if (!later) {
            ApplyStartByte(start, true, m_type, m_flags);
            buffer.Read(value).ReadText(m_shortName);
        }
    }
    if (!later)
        return;
    uint8_t start = 0;
    uint32_t options = 0;
    buffer.Read(value).ReadText(m_shortName).Read(value);
    ApplyStateByte(value, m_flags);
    buffer.Read(start);
    ApplyStartByte(start, false, m_type, m_flags);
    buffer.ReadText(m_shortName).Read(options);
    // Options 0x13 give all three flags, 0x02 only kFlagAlwaysSet. ReadOldRecord forces that flag
    // for records from 2.0 on, but here it follows the record.
    SetFlag(kFlagCountFirstLap, (options & 0x01) != 0);
    SetFlag(kFlagAlwaysSet, (options & 0x02) != 0);
    SetFlag(kFlagStartStaggered, (options & 0x10) != 0);
}

void CDMRun::ReadOldRanges(CTTBuffer& buffer, uint32_t version, bool skipAfterEach)
{
    DeleteRanges();
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        // Owned here until it is fully read, so the early return below frees a range that was cut
        // short. Ranges added before it stay with the run.
        auto range = std::make_unique<CDMRange>();
        range->ReadRecord(buffer, version);
        if (skipAfterEach)
            listio::SkipBytes(buffer, sizeof(uint32_t));
        if (buffer.IsReadFailed())
            return;
        AddRange(range.release());
    }
}

// The competitors must be loaded first; a penalty whose competitor is not found is dropped.
// Corrections are assigned, not added up, so of two penalties of one kind for the same competitor
// the later one counts.
void CDMRun::ApplyPenalty(const CPenalty& penalty)
{
    CBaseCompetitor* competitor = GetCompetitors()->GetCompetitor(penalty.m_competitorId);
    if (competitor == nullptr)
        return;
    switch (penalty.m_kind) {
    case CPenalty::kKindTotalTime:
        competitor->m_correctionTotalTime = penalty.m_value;
        break;
    case CPenalty::kKindLaps:
        competitor->m_correctionLaps = static_cast<int16_t>(penalty.m_value);
        break;
    case CPenalty::kKindBestLapTime:
        competitor->m_correctionBestLapTime = penalty.m_value;
        break;
    default:
        break;
    }
}

void CDMRun::QualificationFromParameters()
{
    // Up to 3.2 the percentage was stored as the bytes of a double in an integer.
    if (int64_t bits = 0; m_parameters.GetInt64("percentage", bits)) {
        double percentage = 0.0;
        // Copies the bit pattern instead of converting the number: 0x4059000000000000 becomes
        // 100.0, where a cast would give about 4.6e18. The result goes back into the set as a
        // double for the read below.
        std::memcpy(&percentage, &bits, sizeof percentage);
        m_parameters.SetDouble("percentage", percentage);
    }
    double percentage = 0.0;
    (void)m_parameters.GetDouble("percentage", percentage);
    const std::string type = GetParameterString("type");
    const auto parameter = [this](const char* key) { return GetParameterInt64(key); };
    // These values stand when the type is empty or matches no branch below.
    m_qualificationType = kQualificationNone;
    m_qualificationValue = 0.0;
    if (type == "position") {
        m_qualificationType = kQualificationMaxPosition;
        m_qualificationValue = static_cast<uint16_t>(parameter("maxpos"));
    } else if (type == "bestlaptime") {
        m_qualificationType = kQualificationMaxBestLapTime;
        m_qualificationValue = percentage;
    } else if (type == "bestlaptime_topx") {
        m_qualificationType = kQualificationMaxAvgBestLapTime;
        // Packs two numbers into one: topx 5 with percentage 107 gives 5107.0. They can be told
        // apart again only while the percentage stays below 1000.
        m_qualificationValue = static_cast<int32_t>(parameter("topx")) * 1000.0 + percentage;
    } else if (type == "minbestlaptime") {
        m_qualificationType = kQualificationMinLapTime;
        m_qualificationValue = static_cast<double>(parameter("time"));
    } else if (type == "laps") {
        m_qualificationType = kQualificationMinLeaderLapsUp;
        m_qualificationValue = percentage;
    } else if (type == "lapsdown") {
        m_qualificationType = kQualificationMinLeaderLapsDown;
        m_qualificationValue = percentage;
    } else if (type == "minlaps") {
        m_qualificationType = kQualificationMinLaps;
        m_qualificationValue = static_cast<int32_t>(parameter("minlaps"));
    }
}

void CDMRun::ConvertToUtf8(uint32_t version)
{
    LogConversionToUtf8(m_owner, "Run", version, m_id);
    ConvertTextToUtf8(m_name);
    ConvertTextToUtf8(m_shortName);
    ConvertTextsToUtf8(m_fieldValues);
    ConvertParametersToUtf8(m_parameters);
    // Comes last, so that the stored value is rewritten from texts that are already converted.
    RewriteStoredValue();
}

}  // namespace ravelo
