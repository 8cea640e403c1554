/*
 * Reads a points scheme from XML, writes it back, and turns a finishing row into points. Load lets
 * ReadXml fill a copy and takes it over on success. GetPoints first finds the value for the
 * position, from the table or by the ascending or descending rule, and then lets the row's status
 * replace it. Methods and points of the status keys sit in two maps under the same keys, both
 * filled by the constructor.
 */
#include "framework/data/PointsScheme.h"

#include <cmath>

#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

// In sorted order, the same in which WriteXml emits these keys from its map.
constexpr const char* kOtherKeys[] = {"DNF", "DNS", "DQ", "NOT_CLASSIFIED"};

int Whole(const CXmlDocument& document, const char* name) { return ParseWholeNumber(document.GetAttributeText(name)); }

// A comma stands for the point when the text has no point: files written under a comma locale.
double Decimal(const CXmlDocument& document, const char* name)
{
    // "12,5" becomes "12.5", while "1,234.5" already has a point and goes to the parser unchanged.
    std::string text = document.GetAttributeText(name);
    if (text.find('.') == std::string::npos) {
        const size_t comma = text.find(',');
        if (comma != std::string::npos)
            text[comma] = '.';
    }
    return ParseDecimal(text.c_str());
}

std::string Short(double value)
{
    char buffer[16];
    return FormatDoubleShort(buffer, value);
}

}  // namespace

CPointsScheme::CPointsScheme()
{
    // Until a file or a setter changes this, a DQ row earns nothing and the other keys keep the
    // position's points. The zero points matter only once a method is set to fixed.
    m_otherMethods = {
        {"DNF", kMethodPosition}, {"DNS", kMethodPosition}, {"DQ", kMethodNone}, {"NOT_CLASSIFIED", kMethodPosition}};
    m_otherPoints = {{"DNF", 0.0}, {"DNS", 0.0}, {"DQ", 0.0}, {"NOT_CLASSIFIED", 0.0}};
}

const char* CPointsScheme::PointsStatusKey(uint8_t status)
{
    switch (status) {
    case 2:
    case 4:
    case 5:
        return "DNF";
    case 3:
    case 7:
        return "DQ";
    case 6:
        return "DNS";
    // A status without a key, such as 0 or 1, leaves GetPoints to go by the classified flag.
    default:
        return "";
    }
}

Expected<void> CPointsScheme::Load(const std::string& fileName, const std::string& xmlUtf8)
{
    // Set before the copy is made, so the move below carries the same name back; it stays set even
    // when the text is refused.
    m_fileName = fileName;
    // Read into a copy that replaces this scheme only when the whole file was read: a refused
    // file leaves nothing half-loaded.
    CPointsScheme read(*this);
    Expected<void> outcome = read.ReadXml(xmlUtf8);
    if (outcome)
        *this = std::move(read);
    return outcome;
}

// Starts from the values Load copied in, so an absent assigntype or status key keeps what the
// scheme held before.
Expected<void> CPointsScheme::ReadXml(const std::string& xmlUtf8)
{
    Expected<void> outcome;
    CXmlDocument document;
    if (!document.SetDocumentUtf8(xmlUtf8)) {
        outcome = Unexpected(std::string("Not an XML text"));
    } else if (!document.FindElementUtf8("POINTS")) {
        outcome = Unexpected(std::string("No POINTS element"));
    } else {
        m_name = document.GetAttributeText("name");
        const std::string assign = document.GetAttributeText("assigntype");
        if (!assign.empty())
            m_assignType = ParseWholeNumber(assign);
        document.EnterElement();
        bool valid = true;
        while (document.FindElementUtf8("POS")) {
            const int position = Whole(document, "pos");
            if (position < 1 || position > kMaxPosition) {
                valid = false;
                outcome = Unexpected(std::string("Invalid position"));
                break;
            }
            const double points = Decimal(document, "points");
            if (!std::isfinite(points)) {
                valid = false;
                outcome = Unexpected(std::string("Invalid points"));
                break;
            }
            // This cuts as well as grows, which is why positions must ascend: 1 then 3 gives three
            // entries with 0 for position 2, but 3 then 1 would leave only position 1. Reading
            // position 1 first also cuts off the tail of an older, longer table.
            m_positionPoints.resize(static_cast<size_t>(position), 0.0);
            m_positionPoints[static_cast<size_t>(position - 1)] = points;
        }
        if (valid && document.FindElementUtf8("OTHER")) {
            document.EnterElement();
            for (const char* key : kOtherKeys) {
                if (!document.FindElementUtf8(key))
                    continue;
                const double points = Decimal(document, "points");
                if (!std::isfinite(points)) {
                    outcome = Unexpected(std::string("Invalid points"));
                    break;
                }
                m_otherMethods[key] = Whole(document, "method");
                m_otherPoints[key] = points;
            }
        }
    }
    // The two computed types take a translated label in place of the name in the file. This also
    // runs after an error, but Load then discards the copy.
    if (m_assignType == kAssignAscending)
        m_name = TranslateDataText("lgLabel_Ascending_Points");
    else if (m_assignType == kAssignDescending)
        m_name = TranslateDataText("lgLabel_Descending_Points");
    return outcome;
}

std::vector<char> CPointsScheme::WriteXml() const
{
    CXmlDocument document;
    document.AddElementUtf8("POINTS", "");
    document.SetAttributeText("name", m_name);
    document.SetAttributeInt("assigntype", m_assignType);
    document.EnterElement();
    for (size_t i = 0; i < m_positionPoints.size(); ++i) {
        document.AddElementUtf8("POS", "");
        document.SetAttributeInt("pos", static_cast<int>(i + 1));
        document.SetAttributeText("points", Short(m_positionPoints[i]));
    }
    document.AddElementUtf8("OTHER", "");
    document.EnterElement();
    // The methods map decides what is written: a key with a method but no points gets 0, and one
    // with points but no method is left out.
    for (const auto& [key, method] : m_otherMethods) {
        document.AddElementUtf8(key, "");
        document.SetAttributeInt("method", method);
        document.SetAttributeText("points", Short(GetOtherPoints(key)));
    }
    document.LeaveElement();
    document.LeaveElement();
    const std::string text = document.GetDocumentText();
    return std::vector<char>(text.begin(), text.end());
}

int CPointsScheme::GetOtherMethod(const std::string& key) const
{
    auto found = m_otherMethods.find(key);
    return found != m_otherMethods.end() ? found->second : -1;
}

double CPointsScheme::GetOtherPoints(const std::string& key) const
{
    auto found = m_otherPoints.find(key);
    return found != m_otherPoints.end() ? found->second : 0.0;
}

double CPointsScheme::GetPoints(int position, uint8_t status, int count, bool classified) const
{
    double points = position >= 1 && position <= static_cast<int>(m_positionPoints.size())
                        ? m_positionPoints[static_cast<size_t>(position - 1)]
                        : 0.0;
    // Both rules ignore the table: position 3 of 10 rows earns 3 ascending and 10 - 3 + 1 = 8
    // descending.
    if (m_assignType == kAssignAscending)
        points = static_cast<double>(position);
    else if (m_assignType == kAssignDescending)
        points = static_cast<double>(count - position + 1);

    std::string key = PointsStatusKey(status);
    auto method = key.empty() ? m_otherMethods.end() : m_otherMethods.find(key);
    // The status key goes first, so an unclassified DNF row follows the DNF method. NOT_CLASSIFIED
    // serves only unclassified rows for which no method was found.
    if (method == m_otherMethods.end() && !classified) {
        key = "NOT_CLASSIFIED";
        method = m_otherMethods.find(key);
    }
    // A classified row without a method of its own keeps the points worked out above.
    if (method == m_otherMethods.end())
        return points;
    if (method->second == kMethodNone)
        return 0.0;
    if (method->second == kMethodFixed)
        return GetOtherPoints(key);
    return points;
}

}  // namespace ravelo
