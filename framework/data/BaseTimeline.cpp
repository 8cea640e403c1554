/*
 * Holds the fixed table of timeline codes with its lookups, and moves single timelines to and from
 * rows and buffers. The lookups scan the table from the top, which is enough for eleven entries,
 * and signal a miss by null, 0 or an empty string instead of failing. The timeline methods do not
 * consult the table, so an id outside it is stored and written like any other.
 */
#include "framework/data/BaseTimeline.h"

#include "framework/data/FieldIo.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

namespace {

// clang-format off
constexpr TimelineCode kCodes[] = {
    {0x0101, 1, "SF"},
    {0x0401, 2, "Pit SF"},
    {0x0A01, 3, "Intermediate 1"},
    {0x0A02, 4, "Intermediate 2"},
    {0x0A03, 5, "Intermediate 3"},
    {0x0501, 6, "Pit In"},
    {0x0601, 7, "Pit Out"},
    {0x0102, 8, "SF Speed"},
    {0x0B01, 9, "Intermediate Speed 1"},
    {0x0B02, 10, "Intermediate Speed 2"},
    {0x0B03, 11, "Intermediate Speed 3"},
};
// clang-format on
constexpr int kCodeCount = static_cast<int>(sizeof(kCodes) / sizeof(kCodes[0]));

}  // namespace

// The pointer leads into the constant table itself: callers walk count entries from it and must
// not free it.
const TimelineCode* GetTimelineCodes(int& count)
{
    count = kCodeCount;
    return kCodes;
}

const TimelineCode* FindTimelineCode(uint32_t id)
{
    for (const TimelineCode& code : kCodes) {
        if (code.id == id)
            return &code;
    }
    return nullptr;
}

// Positions do not follow the numeric order of the ids: position 2 gives 0x0401, while position 8
// gives 0x0102. No entry has id 0, so 0 can only mean that nothing was found.
uint32_t GetTimelineIdAtPosition(int position)
{
    for (const TimelineCode& code : kCodes) {
        if (code.position == position)
            return code.id;
    }
    return 0;
}

std::string GetTimelineCodeName(uint32_t id)
{
    // The null test must come first, because building a std::string from a missing entry's name
    // would dereference null.
    const TimelineCode* code = FindTimelineCode(id);
    return code != nullptr ? std::string(code->name) : std::string();
}

CBaseTimeline::CBaseTimeline() = default;

CBaseTimeline::~CBaseTimeline() = default;

// A timeline named "SF" with id 0x0101 gives "SF     (257)"; an id of 0xFFFFFFFF would show as -1
// because of the signed cast.
std::string CBaseTimeline::GetDisplayName(bool withId) const
{
    if (!withId)
        return m_name;
    // The id as a signed decimal, as the lists have always shown it.
    return m_name + "     (" + std::to_string(static_cast<int32_t>(m_id)) + ")";
}

void CBaseTimeline::SerializeRow(CParameters& row, bool read, uint32_t mask)
{
    if (read) {
        fieldio::ReadRow(row, "id", m_id);
        fieldio::ReadRow(row, "name", m_name);
        fieldio::ReadRow(row, "shortname", m_shortName);
        fieldio::ReadRow(row, "order", m_order);
        fieldio::ReadRow(row, "distancefromsf", m_distanceFromSf);
        fieldio::ReadRow(row, "xpos", m_xPos);
        fieldio::ReadRow(row, "ypos", m_yPos);
        return;
    }
    // Mask 0x60 (0x20 + 0x40) writes just the two coordinates. Flags and overall order cannot
    // travel this way, so a timeline filled from a row keeps the ones it had.
    if (mask & kRowId)
        row.SetUInt("id", m_id);
    if (mask & kRowName)
        row.SetString("name", m_name);
    if (mask & kRowShortName)
        row.SetString("shortname", m_shortName);
    if (mask & kRowOrder)
        row.SetUInt8("order", m_order);
    if (mask & kRowDistance)
        row.SetDouble("distancefromsf", m_distanceFromSf);
    if (mask & kRowXPos)
        row.SetDouble("xpos", m_xPos);
    if (mask & kRowYPos)
        row.SetDouble("ypos", m_yPos);
}

void CBaseTimeline::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.Read(m_flags).ReadText(m_name).ReadText(m_shortName).Read(m_order).Read(m_overallOrder);
        fieldio::ReadDouble(buffer, m_distanceFromSf);
        fieldio::ReadDouble(buffer, m_xPos);
        fieldio::ReadDouble(buffer, m_yPos);
        return;
    }
    // Distance, x and y are three doubles in a row with nothing to tell them apart, so their
    // sequence must match the read branch exactly.
    buffer.Write(m_id).Write(m_flags).WriteText(m_name).WriteText(m_shortName).Write(m_order).Write(m_overallOrder);
    fieldio::WriteDouble(buffer, m_distanceFromSf);
    fieldio::WriteDouble(buffer, m_xPos);
    fieldio::WriteDouble(buffer, m_yPos);
}

}  // namespace ravelo
