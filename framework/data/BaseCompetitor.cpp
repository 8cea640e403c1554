/*
 * Holds the data of one competitor and converts it to and from three forms, a row, a buffer and
 * XML attributes, and to a tab-separated line. Transponders, drivers and additional texts are
 * lists addressed by index: reading past the end gives an empty text or 0, while the setters grow
 * the list. The main transponder is kept as an index into the transponder list, so code that
 * reorders or shortens that list has to set the index again. The full name is derived from first
 * and last name by UpdateName.
 */
#include "framework/data/BaseCompetitor.h"

#include <algorithm>

#include "framework/data/DataLanguageTexts.h"
#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

// The array length is tied to kAdditionalFields: if that constant is raised, a key must be added
// for each new field, or the remaining entries are null pointers.
constexpr const char* kAdditionalKeys[CBaseCompetitor::kAdditionalFields] = {
    "additional1", "additional2", "additional3", "additional4",
    "additional5", "additional6", "additional7", "additional8",
};

// "additional1" for the first additional text, and on.
std::string AdditionalXmlKey(size_t index) { return "additional" + std::to_string(index + 1); }

// Index into a list that may grow by index: false for indexes that would
// make it absurdly long.
bool IndexAllowed(long long index)
{
    // Taking a long long lets the check accept both int and unsigned indexes without a large
    // unsigned value turning negative.
    return index >= 0 && index <= static_cast<long long>(CBaseCompetitor::kMaxListIndex);
}

std::string TransponderText(uint32_t value)
{
    char text[32];
    FormatTransponderNumber(text, sizeof text, value);
    return text;
}

// Decimal reading as atoi does it, kept to the low 16 bits.
uint16_t ParseStartPosition(const std::string& text)
{
    const SIntegerPrefix number = ReadIntegerPrefix(text);
    // Out-of-range input wraps instead of failing: "-1" gives 65535 and "65537" gives 1.
    return static_cast<uint16_t>(number.negative ? 0u - number.wrapped : number.wrapped);
}

}  // namespace

CBaseCompetitor::CBaseCompetitor() : CTTObject("competitor") {}

CBaseCompetitor::~CBaseCompetitor() = default;

std::string CBaseCompetitor::GetAdditionalField(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_additional.size())
        return std::string();
    return m_additional[static_cast<size_t>(index)];
}

void CBaseCompetitor::SetAdditional(int index, const std::string& text)
{
    if (!IndexAllowed(index))
        return;
    // Places skipped on the way are filled with empty texts: index 3 on an empty list makes four
    // entries, the first three empty.
    if (static_cast<size_t>(index) >= m_additional.size())
        m_additional.resize(static_cast<size_t>(index) + 1);
    m_additional[static_cast<size_t>(index)] = text;
}

std::string CBaseCompetitor::GetDriverName(uint8_t index) const
{
    if (index >= m_drivers.size())
        return std::string();
    return m_drivers[index];
}

void CBaseCompetitor::SetDriverName(uint8_t index, const std::string& text)
{
    // An empty text is ignored, so this method can neither clear a name nor lengthen the list with
    // a blank one.
    if (text.empty())
        return;
    if (index >= m_drivers.size())
        m_drivers.resize(static_cast<size_t>(index) + 1);
    m_drivers[index] = text;
}

std::string CBaseCompetitor::GetDriverDisplayName(uint8_t index) const
{
    if (index == kFullName)
        return m_name;
    std::string driver = GetDriverName(index);
    if (!driver.empty())
        return driver;
    if (m_drivers.empty())
        return m_name;
    return "?? " + TranslateDataText("lgLabel_Driver") + " " + std::to_string(static_cast<int>(index) + 1) + " ??";
}

// Joins the two parts with a blank only when both are there, so a missing first or last name
// leaves no stray blank.
void CBaseCompetitor::UpdateName()
{
    if (m_firstName.empty()) {
        m_name = m_lastName;
        return;
    }
    m_name = m_firstName;
    if (!m_lastName.empty())
        m_name += " " + m_lastName;
}

// Splits the stored value into its number, which is returned, and its kind, which is given only if
// the caller passes a pointer. An index outside the list is treated like a stored 0.
uint32_t CBaseCompetitor::GetTransponder(int index, uint8_t* kind) const
{
    uint32_t value = 0;
    if (index >= 0 && static_cast<size_t>(index) < m_transponders.size())
        value = m_transponders[static_cast<size_t>(index)];
    if (kind != nullptr)
        *kind = GetTransponderKind(value);
    return GetTransponderNumber(value);
}

// Returns the stored value whole, without the split into kind and number that GetTransponder
// makes, so the two results should not be compared directly.
uint32_t CBaseCompetitor::GetMainTransponder() const
{
    if (m_selectedMainTransponderIndex >= m_transponders.size())
        return 0;
    return m_transponders[m_selectedMainTransponderIndex];
}

uint8_t CBaseCompetitor::FindTransponder(uint32_t value) const
{
    // Only the first 255 places have an index that fits the answer.
    const size_t limit = std::min<size_t>(m_transponders.size(), kNotFound);
    for (size_t i = 0; i < limit; ++i) {
        if (m_transponders[i] == value)
            return static_cast<uint8_t>(i);
    }
    return kNotFound;
}

// Falls back to index 0 for a value that is not in the list, which makes the first transponder the
// main one.
uint8_t CBaseCompetitor::MainIndexOf(uint32_t value) const
{
    const uint8_t index = FindTransponder(value);
    return index == kNotFound ? 0 : index;
}

// Ignores a value that is already anywhere in the list, even at the same index, so no transponder
// is entered twice this way. Places skipped when the list grows hold 0, which is why 0 itself is
// refused as a value: index 2 on a list of one gives the old value, 0 and the new value.
void CBaseCompetitor::SetTransponder(unsigned index, uint32_t value)
{
    if (value == 0 || !IndexAllowed(index))
        return;
    if (std::find(m_transponders.begin(), m_transponders.end(), value) != m_transponders.end())
        return;
    if (index >= m_transponders.size())
        m_transponders.resize(static_cast<size_t>(index) + 1, 0);
    m_transponders[index] = value;
}

// Overwrites the place without looking for duplicates, unlike SetTransponder; a caller that needs
// distinct values has to check first.
void CBaseCompetitor::PutTransponder(unsigned index, uint32_t value)
{
    if (value == 0 || !IndexAllowed(index))
        return;
    if (index >= m_transponders.size())
        m_transponders.resize(static_cast<size_t>(index) + 1, 0);
    m_transponders[index] = value;
}

void CBaseCompetitor::RemoveTransponder(uint32_t value)
{
    auto it = std::find(m_transponders.begin(), m_transponders.end(), value);
    if (it == m_transponders.end())
        return;
    // The main value has to be fetched before the erase, while the index still fits the list. With
    // 11, 22, 33 and 33 as main (index 2), removing 11 leaves 22, 33 and the index becomes 1.
    // Removing the main one itself selects the first that is left.
    const uint32_t main = GetMainTransponder();
    m_transponders.erase(it);
    m_selectedMainTransponderIndex = MainIndexOf(main);
}

void CBaseCompetitor::ClearTransponders()
{
    m_transponders.clear();
    m_selectedMainTransponderIndex = 0;
}

// The selection changes even when the answer is false: a value not in the list selects the first
// transponder. On an empty list only 0 gives true.
bool CBaseCompetitor::SetMainTransponder(uint32_t value)
{
    m_selectedMainTransponderIndex = MainIndexOf(value);
    return GetMainTransponder() == value;
}

void CBaseCompetitor::CopyFrom(const CBaseCompetitor& source, bool withTransponders)
{
    // Needed for more than speed: with the same object on both sides, clearing the transponders
    // below would empty the source before it is read.
    if (this == &source)
        return;
    // Id, comment, status, start position, grid comment, points, corrections, minimum lap time and
    // flags are not copied and keep their values.
    m_number = source.m_number;
    m_class = source.m_class;
    m_firstName = source.m_firstName;
    m_lastName = source.m_lastName;
    m_name = source.GetDriverDisplayName(kFullName);
    m_tla = source.m_tla;
    m_registration = source.m_registration;
    m_driverRegistration = source.m_driverRegistration;
    m_selectedMainTransponderIndex = source.m_selectedMainTransponderIndex;
    m_additional = source.m_additional;
    if (withTransponders) {
        m_transponders.clear();
        // Only the number part is taken over, so the copies lose the kind held in the source's
        // values.
        for (uint32_t value : source.m_transponders)
            m_transponders.push_back(GetTransponderNumber(value));
        m_drivers = source.m_drivers;
    }
}

void CBaseCompetitor::SerializeRow(CParameters& row, bool read, uint32_t mask)
{
    // The mask is not looked at when reading.
    if (read) {
        fieldio::ReadRow(row, "id", m_id);
        fieldio::ReadRow(row, "number", m_number);
        fieldio::ReadRow(row, "class", m_class);
        fieldio::ReadRow(row, "firstname", m_firstName);
        fieldio::ReadRow(row, "lastname", m_lastName);
        fieldio::ReadRow(row, "registration", m_registration);
        fieldio::ReadRow(row, "driverregistration", m_driverRegistration);
        fieldio::ReadRow(row, "comment", m_comment);
        fieldio::ReadRow(row, "status", m_status);
        fieldio::ReadRow(row, "selectedmaintransponderindex", m_selectedMainTransponderIndex);
        fieldio::ReadRow(row, "startposition", m_startPosition);
        fieldio::ReadRow(row, "gridcomment", m_gridComment);
        fieldio::ReadRow(row, "points", m_points);
        fieldio::ReadRow(row, "correctiontotaltime", m_correctionTotalTime);
        fieldio::ReadRow(row, "correctionbestlaptime", m_correctionBestLapTime);
        fieldio::ReadRow(row, "correctionlaps", m_correctionLaps);
        fieldio::ReadRow(row, "correctionpoints", m_correctionPoints);
        fieldio::ReadRow(row, "correctionposition", m_correctionPosition);
        fieldio::ReadRow(row, "minimumlaptime", m_minimumLapTime);
        // A row always names the first transponder; without the key it is
        // "none given".
        uint32_t transponder = kTransponderNotGiven;
        fieldio::ReadRow(row, "transponder", transponder);
        // Just the first place is replaced; further transponders stay as they are, since a row has
        // a field for one only.
        if (m_transponders.empty())
            m_transponders.push_back(transponder);
        else
            m_transponders[0] = transponder;
        // Only into additional texts that exist: the list never grows here.
        for (size_t i = 0; i < kAdditionalFields && i < m_additional.size(); ++i)
            fieldio::ReadRow(row, kAdditionalKeys[i], m_additional[i]);
        return;
    }
    if (mask & kRowId)
        row.SetUInt("id", m_id);
    if (mask & kRowNumber)
        row.SetString("number", m_number);
    if (mask & kRowClass)
        row.SetString("class", m_class);
    if (mask & kRowFirstName)
        row.SetString("firstname", m_firstName);
    if (mask & kRowLastName)
        row.SetString("lastname", m_lastName);
    if (mask & kRowRegistration)
        row.SetString("registration", m_registration);
    if (mask & kRowDriverRegistration)
        row.SetString("driverregistration", m_driverRegistration);
    if (mask & kRowComment)
        row.SetString("comment", m_comment);
    if (mask & kRowStatus)
        row.SetUInt8("status", m_status);
    if (mask & kRowSelectedMainTransponder)
        row.SetUInt8("selectedmaintransponderindex", m_selectedMainTransponderIndex);
    if (mask & kRowStartPosition)
        row.SetUInt16("startposition", m_startPosition);
    if (mask & kRowGridComment)
        row.SetString("gridcomment", m_gridComment);
    if (mask & kRowPoints)
        row.SetDouble("points", m_points);
    // This field has no counterpart in the read branch, so reading a row leaves m_hasCorrections
    // unchanged.
    if (mask & kRowHasCorrections)
        row.SetInt("hascorrections", m_hasCorrections);
    if (mask & kRowCorrectionTotalTime)
        row.SetInt64("correctiontotaltime", m_correctionTotalTime);
    if (mask & kRowCorrectionBestLapTime)
        row.SetInt64("correctionbestlaptime", m_correctionBestLapTime);
    if (mask & kRowCorrectionLaps)
        row.SetInt16("correctionlaps", m_correctionLaps);
    if (mask & kRowCorrectionPoints)
        row.SetDouble("correctionpoints", m_correctionPoints);
    if (mask & kRowCorrectionPosition)
        row.SetInt16("correctionposition", m_correctionPosition);
    if (mask & kRowMinimumLapTime)
        row.SetInt64("minimumlaptime", m_minimumLapTime);
    // With an empty list the key is left out, which the read branch turns into
    // kTransponderNotGiven.
    if ((mask & kRowTransponder) && !m_transponders.empty())
        row.SetUInt("transponder", m_transponders[0]);
    for (size_t i = 0; i < kAdditionalFields && i < m_additional.size(); ++i) {
        // The bits of the additional texts follow each other from kRowAdditional1 up, so i = 2
        // tests that bit shifted by two and writes "additional3".
        if (mask & (kRowAdditional1 << i))
            row.SetString(kAdditionalKeys[i], m_additional[i]);
    }
}

// The buffer has no field names, so both branches must list the same fields in the same order and
// widths; a field added to one has to be added to the other at the same place. The id is the
// exception: it is written first, but reading starts after it.
void CBaseCompetitor::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        uint32_t reserved = 0;
        buffer.ReadText(m_registration).ReadText(m_comment);
        listio::ReadValues(buffer, m_transponders);
        listio::ReadTexts(buffer, m_drivers);
        // Skips the four bytes that the writer fills with 0 between drivers and additional texts;
        // without this step all later fields would be read from the wrong place.
        buffer.Read(reserved);
        listio::ReadTexts(buffer, m_additional);
        buffer.Read(m_flags)
            .ReadText(m_number)
            .ReadText(m_class)
            .Read(m_startPosition)
            .ReadText(m_gridComment)
            .Read(m_status)
            .Read(m_selectedMainTransponderIndex)
            .ReadText(m_driverRegistration)
            .ReadText(m_firstName)
            .ReadText(m_lastName);
        fieldio::ReadDouble(buffer, m_points);
        buffer.ReadText(m_tla).Read(m_correctionTotalTime).Read(m_correctionLaps).Read(m_correctionBestLapTime);
        fieldio::ReadDouble(buffer, m_correctionPoints);
        buffer.Read(m_correctionPosition).Read(m_minimumLapTime);
        // The full name is not part of the buffer and has to be rebuilt from the parts just read.
        UpdateName();
        return;
    }
    buffer.Write(m_id).WriteText(m_registration).WriteText(m_comment);
    listio::WriteValues(buffer, m_transponders);
    listio::WriteTexts(buffer, m_drivers);
    buffer.Write(static_cast<uint32_t>(0));
    listio::WriteTexts(buffer, m_additional);
    buffer.Write(m_flags)
        .WriteText(m_number)
        .WriteText(m_class)
        .Write(m_startPosition)
        .WriteText(m_gridComment)
        .Write(m_status)
        .Write(m_selectedMainTransponderIndex)
        .WriteText(m_driverRegistration)
        .WriteText(m_firstName)
        .WriteText(m_lastName);
    fieldio::WriteDouble(buffer, m_points);
    buffer.WriteText(m_tla).Write(m_correctionTotalTime).Write(m_correctionLaps).Write(m_correctionBestLapTime);
    fieldio::WriteDouble(buffer, m_correctionPoints);
    buffer.Write(m_correctionPosition).Write(m_minimumLapTime);
}

void CBaseCompetitor::SerializeXml(CXmlDocument& document, bool read)
{
    if (read) {
        // These attributes are assigned without asking whether they exist, while names, points,
        // start position, hidden and the lists keep their old values when their attribute is
        // absent.
        m_number = document.GetAttributeText("no");
        m_class = document.GetAttributeText("class");
        if (document.HasAttribute(u"firstname"))
            m_firstName = document.GetAttributeText("firstname");
        if (document.HasAttribute(u"lastname"))
            m_lastName = document.GetAttributeText("lastname");
        m_registration = document.GetAttributeText("registration");
        m_driverRegistration = document.GetAttributeText("driverregistration");
        if (document.HasAttribute(u"points"))
            m_points = ParseDouble(document.GetAttributeText("points").c_str());
        if (document.HasAttribute(u"startpos"))
            m_startPosition = ParseStartPosition(document.GetAttributeText("startpos"));
        if (document.HasAttribute(u"hidden")) {
            // Only the exact text "yes" sets the flag; any other text clears it. The other flag
            // bits are kept.
            if (document.GetAttributeText("hidden") == "yes")
                m_flags |= kFlagHidden;
            else
                m_flags &= static_cast<uint8_t>(~kFlagHidden);
        }
        // Only the texts present change; the list grows to hold them and never shrinks.
        for (size_t i = 0; i < std::max(kXmlAdditionalTexts, m_additional.size()); ++i) {
            const std::string key = AdditionalXmlKey(i);
            if (!document.HasAttribute(Utf8StringToWide(key).c_str()))
                continue;
            // Growing the list cannot prolong the loop: a list this short means that i is still
            // below kXmlAdditionalTexts. If "additional3" is the only one present, an empty list
            // gets three entries, the first two empty.
            if (m_additional.size() <= i)
                m_additional.resize(i + 1);
            m_additional[i] = document.GetAttributeText(key);
        }
        if (document.HasAttribute(u"transponders")) {
            m_transponders.clear();
            std::string rest = document.GetAttributeText("transponders");
            bool end = false;
            for (;;) {
                std::string piece = SplitFirstToken(rest, ",", end);
                if (end)
                    break;
                // The writer joins with ", ": the blank is not part of a number.
                TrimLeft(piece);
                TrimRight(piece);
                // A piece that parses to 0 is dropped and the ones after it move up, so positions
                // in the list can differ from those in the text.
                const uint32_t number = ParseTransponderNumber(piece.c_str());
                if (number != 0)
                    m_transponders.push_back(number);
            }
        }
        if (document.HasAttribute(u"drivers")) {
            m_drivers.clear();
            // Every piece, the last one too: an empty text is one driver without a name.
            const std::string text = document.GetAttributeText("drivers");
            size_t start = 0;
            // The separator is comma and blank together, hence the step of 2. For "A, B" the comma
            // is at 1: "A" is taken, start becomes 3, and "B" is added after the loop. "A,B" stays
            // one name.
            for (size_t comma = text.find(", "); comma != std::string::npos; comma = text.find(", ", start)) {
                m_drivers.push_back(text.substr(start, comma - start));
                start = comma + 2;
            }
            m_drivers.push_back(text.substr(start));
        }
        // Has to come after the transponders, because the value is looked up in the list just
        // read. The attribute holds the transponder and not its index, so it still fits when
        // dropped pieces have shifted the places; one that is not found selects the first.
        if (document.HasAttribute(u"selectedmaintransponder")) {
            const uint32_t main = ParseTransponderNumber(document.GetAttributeText("selectedmaintransponder").c_str());
            m_selectedMainTransponderIndex = MainIndexOf(main);
        }
        return;
    }
    char points[16];
    FormatDoubleShort(points, m_points);
    document.SetAttributeText("no", m_number);
    document.SetAttributeText("class", m_class);
    document.SetAttributeText("firstname", m_firstName);
    document.SetAttributeText("lastname", m_lastName);
    document.SetAttributeText("registration", m_registration);
    document.SetAttributeText("driverregistration", m_driverRegistration);
    document.SetAttributeText("points", points);
    document.SetAttributeText("startpos", std::to_string(m_startPosition));
    document.SetAttributeText("hidden", (m_flags & kFlagHidden) ? "yes" : "no");
    for (size_t i = 0; i < m_additional.size(); ++i) {
        // Empty texts can be left out without moving the others, as the key carries the position:
        // if only the second text is filled, "additional2" alone is written and is read back to
        // index 1.
        if (!m_additional[i].empty())
            document.SetAttributeText(AdditionalXmlKey(i), m_additional[i]);
    }
    if (!m_transponders.empty()) {
        std::string text;
        for (size_t i = 0; i < m_transponders.size(); ++i) {
            if (i > 0)
                text += ", ";
            text += TransponderText(m_transponders[i]);
        }
        document.SetAttributeText("transponders", text);
    }
    std::string drivers;
    for (size_t i = 0; i < m_drivers.size(); ++i) {
        if (i > 0)
            drivers += ", ";
        drivers += m_drivers[i];
    }
    // A single driver without a name gives an empty text and so no attribute; two such drivers
    // give ", ", which is written and read back as two empty names.
    if (!drivers.empty())
        document.SetAttributeText("drivers", drivers);
    const uint32_t main = GetMainTransponder();
    // A main value of 0, from an empty list or a skipped place, names no transponder, so the
    // attribute is left out.
    if (m_selectedMainTransponderIndex < m_transponders.size() && main != 0)
        document.SetAttributeText("selectedmaintransponder", TransponderText(main));
}

// Nine columns come first in a fixed order, then one for each additional text. The tab after the
// last name is written even when no additional texts follow.
std::string CBaseCompetitor::ToTextLine() const
{
    // Stands in 0 for a missing first or second transponder, so the columns after it keep their
    // places. The transponder columns hold the stored values as plain decimals, not the formatted
    // text used in XML.
    auto value = [this](size_t i) { return i < m_transponders.size() ? m_transponders[i] : 0u; };
    std::string line;
    line += m_registration + "\t";
    line += m_driverRegistration + "\t";
    line += m_number + "\t";
    line += m_class + "\t";
    line += std::to_string(value(0)) + "\t";
    line += std::to_string(value(1)) + "\t";
    line += std::to_string(GetMainTransponder()) + "\t";
    line += m_firstName + "\t";
    line += m_lastName + "\t";
    for (size_t i = 0; i < m_additional.size(); ++i) {
        if (i > 0)
            line += "\t";
        line += m_additional[i];
    }
    return line;
}

}  // namespace ravelo
