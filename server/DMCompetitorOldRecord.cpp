// The competitor records of data versions below 0x050D0000.

#include <algorithm>
#include <cstdio>

#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMCompetitor.h"
#include "server/DMFieldList.h"
#include "server/DMTextConversion.h"

namespace ravelo {

namespace {

// The layouts from 0x02020000 on differ only in which fields they hold. Newest first; a record
// takes the first layout whose version it reaches.
struct SCompetitorLayout {
    // A layout holds from this version up to the row above it: 0x03020290 takes the row
    // 0x0302028F, being below 0x03020292.
    uint32_t firstVersion;
    bool pairs;            // transponder and driver pairs instead of two lists
    bool gridComment;      // a grid comment after the start position
    bool selectedMain;     // the selected main transponder index after the points
    bool wideCorrections;  // correction laps and position as u32
    bool position;         // a correction position
    bool minimumLapTime;
    uint32_t skipped;  // bytes after the minimum lap time
    bool fitted;       // the additional texts follow the field list
    bool ninthIsGrid;  // a ninth additional text is the grid comment
};

// clang-format off
constexpr SCompetitorLayout kLayouts[] = {
    // first       pairs  grid   main   wide   pos    min    skip fitted ninth
    {0x05080000, false, true,  true,  false, true,  true,  0,  true,  false},
    {0x04020001, false, true,  false, false, true,  true,  0,  true,  false},
    {0x04000000, false, true,  false, false, true,  true,  10, true,  false},
    {0x03020293, false, true,  false, true,  true,  true,  36, true,  false},
    {0x03020292, true,  true,  false, true,  true,  true,  36, true,  false},
    {0x0302028F, true,  true,  false, true,  true,  true,  32, true,  false},
    {0x0302028D, true,  true,  false, true,  true,  true,  20, false, true},
    {0x0302028C, true,  true,  false, true,  true,  true,  12, false, true},
    {0x0301021B, true,  false, false, true,  true,  true,  12, false, true},
    {0x030101C9, true,  false, false, true,  true,  true,  0,  false, false},
    {0x030101C5, true,  false, false, true,  false, true,  0,  false, false},
    {0x02020000, true,  false, false, true,  false, false, 0,  false, false},
};
// clang-format on

constexpr uint32_t kFirstPersonLayoutVersion = 0x02000000;
// Below this version the person layout holds the points as a u32 with four more bytes after it,
// from it on as a double; both take eight bytes.
constexpr uint32_t kFirstDoublePointsVersion = 0x02010188;
// From this version on a stored status is taken as it stands.
constexpr uint32_t kFirstUnshiftedStatusVersion = 0x05090000;
constexpr const char* kGateName = "Gate$";
constexpr const char* kClassCompetitorName = "ClassCompetitor";

using listio::SkipBytes;
using listio::SkipText;

std::string Prefixed(char prefix, uint32_t number)
{
    // Room for the prefix, the ten digits of the largest u32 and the end mark. 'C' and 17 give
    // "C17".
    char text[16];
    std::snprintf(text, sizeof text, "%c%u", prefix, number);
    return text;
}

// Old status codes of the person layout.
uint8_t PersonStatus(uint8_t code)
{
    // These are not the final codes: AfterOldRecord shifts them again. Code 2 becomes 6 here, then
    // 7 and 8; code 3 becomes 4, then stays 4 and becomes 5.
    switch (code) {
    case 0:
    case 1:
        return 0;
    case 2:
        return 6;
    case 3:
        return 4;
    case 4:
        return 7;
    default:
        return static_cast<uint8_t>(code + 3);
    }
}

}  // namespace

uint8_t ShiftStatusCode(uint8_t status, uint8_t threshold)
{
    // With threshold 5, a 4 stays 4 and a 5 becomes 6.
    return status >= threshold ? static_cast<uint8_t>(status + 1) : status;
}

void CDMCompetitor::ReadTransponderPairs(CTTBuffer& buffer)
{
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        uint32_t transponder = 0;
        std::string driver;
        buffer.Read(transponder).ReadText(driver);
        // Tested before anything is stored, so a pair cut in half adds neither part.
        if (buffer.IsReadFailed())
            return;
        m_transponders.push_back(transponder);
        // Empty names are left out, so the two lists need not match by position: three pairs with
        // one unnamed driver give three transponders and two drivers.
        if (!driver.empty())
            m_drivers.push_back(driver);
    }
}

bool CDMCompetitor::ReadOldRecord(CTTBuffer& buffer, uint32_t version, const CDMFieldList* fields)
{
    // Stays true for the two oldest layouts, which have no row in the table.
    bool fitted = true;
    // The last row has the lowest version, so past this test find_if finds a row and its result
    // can be dereferenced. This relies on the table staying sorted, newest first.
    if (version >= kLayouts[std::size(kLayouts) - 1].firstVersion) {
        const SCompetitorLayout& layout =
            *std::find_if(std::begin(kLayouts), std::end(kLayouts),
                          [version](const SCompetitorLayout& l) { return version >= l.firstVersion; });
        fitted = layout.fitted;
        buffer.Read(m_id).ReadText(m_registration).ReadText(m_comment);
        if (layout.pairs) {
            ReadTransponderPairs(buffer);
        } else {
            listio::ReadValues(buffer, m_transponders);
            listio::ReadTexts(buffer, m_drivers);
        }
        listio::ReadTexts(buffer, m_additional);
        // Copied, not moved: the text also stays in the additional texts.
        if (layout.ninthIsGrid && m_additional.size() > 8)
            m_gridComment = m_additional[8];
        buffer.Read(m_flags).ReadText(m_number).ReadText(m_class).Read(m_startPosition);
        if (layout.gridComment)
            buffer.ReadText(m_gridComment);
        buffer.Read(m_status).ReadText(m_driverRegistration).ReadText(m_firstName).ReadText(m_lastName);
        fieldio::ReadDouble(buffer, m_points);
        if (layout.selectedMain)
            buffer.Read(m_selectedMainTransponderIndex);
        buffer.Read(m_correctionTotalTime);
        if (layout.wideCorrections) {
            uint32_t laps = 0;
            buffer.Read(laps);
            // Keeps the low 16 bits, so a stored 0xFFFFFFFF, a correction of minus one, still
            // comes out as -1.
            m_correctionLaps = static_cast<int16_t>(laps);
        } else {
            buffer.Read(m_correctionLaps);
        }
        buffer.Read(m_correctionBestLapTime);
        fieldio::ReadDouble(buffer, m_correctionPoints);
        if (layout.position) {
            if (layout.wideCorrections) {
                uint32_t position = 0;
                buffer.Read(position);
                m_correctionPosition = static_cast<int16_t>(position);
            } else {
                buffer.Read(m_correctionPosition);
            }
        }
        if (layout.minimumLapTime)
            buffer.Read(m_minimumLapTime);
        // Records follow each other without a gap, so these bytes must be passed for the next one
        // to start in the right place.
        SkipBytes(buffer, layout.skipped);
    } else if (version >= kFirstPersonLayoutVersion) {
        // The id is stored in two halves, the upper at the start of the record and the lower with
        // the first driver. Upper 3 and lower 5 make 0x00030005; without a driver the lower half
        // is 0.
        uint16_t upper = 0;
        uint16_t lower = 0;
        uint8_t oldStatus = 0;
        buffer.Read(upper).ReadText(m_registration).ReadText(m_comment);
        listio::ReadValues(buffer, m_transponders);
        listio::ReadTexts(buffer, m_additional);
        buffer.Read(m_flags).ReadText(m_number).ReadText(m_class).Read(m_startPosition).Read(oldStatus);
        m_status = PersonStatus(oldStatus);
        uint32_t drivers = 0;
        buffer.Read(drivers);
        // However many drivers are counted, one is read. Without any, the names, driver
        // registration and points keep their earlier values.
        if (drivers > 0 && !buffer.IsReadFailed()) {
            buffer.Read(lower).ReadText(m_driverRegistration);
            SkipText(buffer);
            listio::SkipValues(buffer);
            std::vector<std::string> front;
            listio::ReadTexts(buffer, front);
            // Each text goes to the very front, so a and b read before an existing c end up as b,
            // a, c.
            for (std::string& text : front)
                m_additional.insert(m_additional.begin(), std::move(text));
            buffer.ReadText(m_firstName).ReadText(m_lastName);
            if (version >= kFirstDoublePointsVersion) {
                fieldio::ReadDouble(buffer, m_points);
            } else {
                uint32_t points = 0;
                buffer.Read(points);
                m_points = static_cast<double>(points);
                // Passes the second half of the eight bytes that the points take up.
                SkipBytes(buffer, sizeof(uint32_t));
            }
        }
        m_id = (static_cast<uint32_t>(upper) << 16) | lower;
        // Compared before the texts are converted, as AfterOldRecord runs only further down.
        if (m_lastName == kGateName)
            m_lastName = kClassCompetitorName;
    } else {
        uint8_t hidden = 0;
        uint32_t oldNumber = 0;
        buffer.Read(m_id).Read(hidden);
        // Changes the hidden bit alone; the other flags keep their values.
        m_flags =
            hidden != 0 ? static_cast<uint8_t>(m_flags | kFlagHidden) : static_cast<uint8_t>(m_flags & ~kFlagHidden);
        // Passes 19 bytes in one go: four u32, one u8 and one u16.
        SkipBytes(buffer, 4 * sizeof(uint32_t) + sizeof(uint8_t) + sizeof(uint16_t));
        SkipText(buffer);
        SkipBytes(buffer, 2 * sizeof(uint32_t));
        buffer.Read(oldNumber);
        // This layout holds one number and no registrations, so both are made from it: 42 gives
        // "C42" and "D42".
        m_registration = Prefixed('C', oldNumber);
        m_driverRegistration = Prefixed('D', oldNumber);
        listio::ReadValues(buffer, m_transponders);
        TakeOldTexts(buffer);
        if (m_lastName == kGateName)
            m_lastName = kClassCompetitorName;
    }
    // The single test for all three layouts. A record cut short is refused before its texts or
    // status are converted.
    if (buffer.IsReadFailed())
        return false;
    AfterOldRecord(version, fitted, fields);
    return true;
}

void CDMCompetitor::AfterOldRecord(uint32_t version, bool fitted, const CDMFieldList* fields)
{
    if (version < kUtf8DataVersion) {
        ConvertToUtf8();
        // The inner shift must come first: 4 stays 4 and then becomes 5, and 5 becomes 6 and then
        // 7. The other way round, 4 would become 5 and then 6. Status 0 is never moved.
        m_status = ShiftStatusCode(ShiftStatusCode(m_status, 5), 1);
    } else if (version < kFirstUnshiftedStatusVersion) {
        m_status = ShiftStatusCode(m_status, 1);
    }
    std::erase(m_transponders, 0u);
    // Layouts whose additional texts do not follow the field list keep them as they were read.
    if (fitted && fields != nullptr)
        fields->FitValues(m_additional);
    // Runs after the conversion, so that the name is renewed from the converted texts.
    UpdateName();
}

bool CDMCompetitor::ReadOldDatabaseEntry(CTTBuffer& buffer)
{
    uint32_t oldNumber = 0;
    uint8_t hidden = 0;
    uint32_t transponder = 0;
    buffer.Read(oldNumber).Read(hidden);
    SkipBytes(buffer, sizeof(uint32_t));
    buffer.Read(transponder);
    SkipBytes(buffer, sizeof(uint32_t));
    TakeOldTexts(buffer);
    if (buffer.IsReadFailed())
        return false;
    m_flags = hidden != 0 ? static_cast<uint8_t>(m_flags | kFlagHidden) : static_cast<uint8_t>(m_flags & ~kFlagHidden);
    m_registration = Prefixed('C', oldNumber);
    m_driverRegistration = Prefixed('D', oldNumber);
    // A transponder 0 is added as well, and the texts are still as stored: dropping and converting
    // are left to AfterOldRecord, which this method does not call.
    m_transponders.push_back(transponder);
    return true;
}

bool CDMCompetitor::ReadPersonDatabaseEntry(CTTBuffer& buffer, std::vector<std::string>& personKeys)
{
    buffer.ReadText(m_registration);
    SkipBytes(buffer, sizeof(uint32_t) + sizeof(uint8_t));
    buffer.ReadText(m_number).ReadText(m_class);
    // This layout has no hidden mark, so the competitor is made visible whatever its flag was
    // before.
    m_flags = static_cast<uint8_t>(m_flags & ~kFlagHidden);
    listio::ReadValues(buffer, m_transponders);
    listio::ReadTexts(buffer, m_additional);
    // The driver's names are not in this entry; the keys go to the caller, who can find the person
    // records by them.
    listio::ReadTexts(buffer, personKeys);
    return !buffer.IsReadFailed();
}

void CDMCompetitor::TakeOldTexts(CTTBuffer& buffer)
{
    std::vector<std::string> texts;
    listio::ReadTexts(buffer, texts);
    // The order is that of the stored texts. Six texts fill these four and add two to the
    // additional ones; two texts leave last name and class unchanged.
    std::string* named[] = {&m_number, &m_firstName, &m_lastName, &m_class};
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i < std::size(named))
            *named[i] = std::move(texts[i]);
        else
            m_additional.push_back(std::move(texts[i]));
    }
}

void CDMCompetitor::ConvertToUtf8()
{
    // Holds the single texts of a competitor; the lists follow below. A text left out here would
    // stay in the ANSI code page after an old record is read.
    for (std::string* text : {&m_number, &m_class, &m_firstName, &m_lastName, &m_tla, &m_registration,
                              &m_driverRegistration, &m_comment, &m_gridComment})
        ConvertTextToUtf8(*text);
    for (std::string& text : m_additional)
        ConvertTextToUtf8(text);
    for (std::string& text : m_drivers)
        ConvertTextToUtf8(text);
}

}  // namespace ravelo
