/*
 * Turns the XML text of a points scheme into lookup tables and answers from them what a position
 * earns. Load fills the position table and overwrites the category defaults set by the
 * constructor. GetPoints first works out the points of the position, from the table or by
 * counting, and then lets the competitor's category replace them.
 */
#include "server/results/PointsSchemeLite.h"

#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

constexpr const char* kCategories[] = {"DNF", "DNS", "DQ", "NOT_CLASSIFIED"};

int Whole(const CXmlDocument& document, const char* name) { return ParseWholeNumber(document.GetAttributeText(name)); }

double Decimal(const CXmlDocument& document, const char* name)
{
    return ParseDecimal(document.GetAttributeText(name).c_str());
}

}  // namespace

CPointsSchemeLite::CPointsSchemeLite()
{
    // The keys must match kCategories and the texts CategoryOf returns, since GetPoints finds the
    // method by them. A category absent from the XML keeps its entry from here, so DQ earns
    // nothing by default.
    m_categoryMethods = {
        {"DNF", kMethodPosition}, {"DNS", kMethodPosition}, {"DQ", kMethodNone}, {"NOT_CLASSIFIED", kMethodPosition}};
    m_categoryPoints = {{"DNF", 0.0}, {"DNS", 0.0}, {"DQ", 0.0}, {"NOT_CLASSIFIED", 0.0}};
}

const char* CPointsSchemeLite::CategoryOf(uint8_t status)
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
    default:
        return "";
    }
}

Expected<void> CPointsSchemeLite::Load(const std::string& xmlUtf8)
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
            // Checked before the resize: position - 1 can then not fall below entry 0, nor can the
            // table grow past kMaxPosition entries.
            if (position < 1 || position > kMaxPosition) {
                valid = false;
                outcome = Unexpected(std::string("Invalid position"));
                break;
            }
            // Positions skipped in the text earn 0.0: pos 1 followed by pos 3 leaves three
            // entries, the second worth nothing.
            m_positionPoints.resize(static_cast<size_t>(position), 0.0);
            m_positionPoints[static_cast<size_t>(position - 1)] = Decimal(document, "points");
        }
        if (valid && document.FindElementUtf8("OTHER")) {
            document.EnterElement();
            for (const char* category : kCategories) {
                if (!document.FindElementUtf8(category))
                    continue;
                m_categoryMethods[category] = Whole(document, "method");
                m_categoryPoints[category] = Decimal(document, "points");
            }
        }
    }
    // Reached after a failed read too. The two counting types take a translated name in place of
    // the one in the XML.
    if (m_assignType == kAssignAscending)
        m_name = TranslateDataText("lgLabel_Ascending_Points");
    else if (m_assignType == kAssignDescending)
        m_name = TranslateDataText("lgLabel_Descending_Points");
    return outcome;
}

double CPointsSchemeLite::GetPoints(int i, uint8_t status, int n, int classified) const
{
    double points =
        i >= 1 && i <= static_cast<int>(m_positionPoints.size()) ? m_positionPoints[static_cast<size_t>(i - 1)] : 0.0;
    // Counting replaces the table value: with n = 10, position 3 earns 3 ascending and 10 - 3 + 1
    // = 8 descending.
    if (m_assignType == kAssignAscending)
        points = static_cast<double>(i);
    else if (m_assignType == kAssignDescending)
        points = static_cast<double>(n - i + 1);

    std::string key = CategoryOf(status);
    auto method = key.empty() ? m_categoryMethods.end() : m_categoryMethods.find(key);
    // The status category goes first: status 2 stays DNF even with classified 0, while status 0
    // with classified 0 becomes NOT_CLASSIFIED.
    if (method == m_categoryMethods.end() && classified == 0) {
        key = "NOT_CLASSIFIED";
        method = m_categoryMethods.find(key);
    }
    if (method == m_categoryMethods.end())
        return points;
    if (method->second == kMethodNone)
        return 0.0;
    if (method->second == kMethodFixed) {
        auto fixed = m_categoryPoints.find(key);
        return fixed != m_categoryPoints.end() ? fixed->second : 0.0;
    }
    return points;
}

}  // namespace ravelo
