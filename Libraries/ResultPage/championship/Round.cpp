/*
 * Moves a round between its objects and XML, and orders, renumbers and labels what it holds.
 * Reading and writing mirror each other: a round passes the document to its results and
 * competitors, and each competitor to its rows, entering an element before its children and
 * leaving it afterwards. Reading appends to the lists, so an object that is read again must be
 * emptied first, as CopyFrom does.
 */
#include "Libraries/ResultPage/championship/Round.h"

#include <algorithm>
#include <map>

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo::Championship {

// The -1 for an empty text keeps "no place" apart from a written "0"; KeepClasses relies on the
// difference when it renumbers.
int PositionOf(const std::string& text) { return text.empty() ? -1 : ParseWholeNumber(text); }

namespace {

std::string Text(const CXmlDocument& document, const char* name) { return document.GetAttributeText(name); }
int32_t Number(const CXmlDocument& document, const char* name) { return ParseWholeNumber(Text(document, name)); }

// The first count characters of a UTF-8 text (a character is its lead byte and what follows it).
std::string FirstCharacters(const std::string& text, int count)
{
    size_t end = 0;
    for (int n = 0; n < count && end < text.size(); ++n) {
        ++end;
        // Bytes of the form 10xxxxxx continue a character, so the cut never splits one: two
        // characters of "Émile" are three bytes, "Ém".
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

}  // namespace

std::string PointsText(double value)
{
    char buffer[16];
    return FormatDoubleShort(buffer, value);
}

void CResult::ReadXml(CXmlDocument& document)
{
    id = Number(document, "id");
    name = Text(document, "name");
    shortname = Text(document, "shortname");
    // The derived caption becomes an ordinary value that WriteXml stores, so a later change of
    // name does not alter it.
    if (shortname.empty())
        shortname = FirstCharacters(name, 2);
}

void CResult::WriteXml(CXmlDocument& document) const
{
    document.AddElementUtf8("result", "");
    document.SetAttributeText("name", name);
    document.SetAttributeText("shortname", shortname);
    document.SetAttributeInt("id", id);
}

void CResultRow::ReadXml(CXmlDocument& document)
{
    name = Text(document, "name");
    id = Number(document, "id");
    points = ParseDecimal(Text(document, "points").c_str());
    position = Text(document, "position");
    comments = Text(document, "comments");
    const std::string read = Text(document, "qualified");
    qualified = read.empty() ? 1 : ParseWholeNumber(read);
    // A stored 0 must survive both steps, since it marks a disqualification.
    if (qualified == -1)
        qualified = 1;
}

void CResultRow::WriteXml(CXmlDocument& document) const
{
    document.AddElementUtf8("resultrow", "");
    document.SetAttributeText("name", name);
    document.SetAttributeInt("id", id);
    document.SetAttributeText("points", PointsText(points));
    document.SetAttributeText("position", position);
    document.SetAttributeText("comments", comments);
    document.SetAttributeInt("qualified", qualified);
}

void CCompetitor::ReadXml(CXmlDocument& document)
{
    firstname = Text(document, "firstname");
    lastname = Text(document, "lastname");
    registration = Text(document, "registration");
    driverregistration = Text(document, "driverregistration");
    no = Text(document, "no");
    classname = Text(document, "class");
    transponder = Text(document, "transponder");
    position = Text(document, "position");
    const std::string tie = Text(document, "tiesolver");
    // An absent attribute leaves the field at its default 0, which matches WriteXml leaving out a
    // zero.
    if (!tie.empty())
        tiesolver = ParseWholeNumber(tie);
    document.EnterElement();
    while (document.FindElementUtf8("resultrow"))
        m_rows.Add()->ReadXml(document);
    document.LeaveElement();
}

void CCompetitor::WriteXml(CXmlDocument& document) const
{
    document.AddElementUtf8("competitor", "");
    document.SetAttributeText("firstname", firstname);
    document.SetAttributeText("lastname", lastname);
    document.SetAttributeText("registration", registration);
    document.SetAttributeText("driverregistration", driverregistration);
    document.SetAttributeText("no", no);
    document.SetAttributeText("class", classname);
    document.SetAttributeText("transponder", transponder);
    if (tiesolver != 0)
        document.SetAttributeInt("tiesolver", tiesolver);
    document.SetAttributeText("position", position);
    document.EnterElement();
    for (const auto& row : m_rows.Items())
        row->WriteXml(document);
    document.LeaveElement();
}

void CRound::ReadXml(CXmlDocument& document)
{
    name = Text(document, "name");
    importdate = Text(document, "importdate");
    date = Text(document, "date");
    date_iso_8601 = Text(document, "date_iso_8601");
    description = Text(document, "description");
    document.EnterElement();
    // Results are read first because the search moves forward through the siblings; WriteXml has
    // to keep the same order.
    while (document.FindElementUtf8("result"))
        m_results.Add()->ReadXml(document);
    while (document.FindElementUtf8("competitor"))
        m_competitors.Add()->ReadXml(document);
    document.LeaveElement();
}

void CRound::CopyFrom(const CRound& other)
{
    // Without this, copying a round onto itself would destroy and rebuild its records, leaving
    // callers' pointers to them dangling.
    if (&other == this)
        return;
    // Through the stored form, so that a copy holds exactly what the championship keeps.
    CXmlDocument written;
    other.WriteXml(written);
    CXmlDocument read;
    read.SetDocumentUtf8(written.GetDocumentText());
    // ReadXml only appends, so the old records go first; pointers to them end here.
    m_competitors.Clear();
    m_results.Clear();
    if (read.FindElementUtf8("round"))
        ReadXml(read);
    // The index is not part of the XML and has to be carried over separately.
    index = other.index;
}

void CRound::WriteXml(CXmlDocument& document) const
{
    document.AddElementUtf8("round", "");
    document.SetAttributeText("name", name);
    document.SetAttributeText("importdate", importdate);
    document.SetAttributeText("date", date);
    document.SetAttributeText("date_iso_8601", date_iso_8601);
    document.SetAttributeText("description", description);
    document.EnterElement();
    for (const auto& result : m_results.Items())
        result->WriteXml(document);
    for (const auto& record : m_competitors.Items())
        record->WriteXml(document);
    document.LeaveElement();
}

CResultRow* CCompetitor::FindResultRow(int32_t resultId) const
{
    for (const auto& row : m_rows.Items())
        if (row->id == resultId)
            return row.get();
    return nullptr;
}

CResultRow* CCompetitor::GetOrAddResultRow(int32_t resultId)
{
    if (CResultRow* row = FindResultRow(resultId))
        return row;
    // The new row has 0 points, no position and qualified 1. Rows are held by pointer, so adding
    // one leaves earlier row pointers valid.
    CResultRow* row = m_rows.Add();
    row->id = resultId;
    return row;
}

CCompetitor* CRound::GetNextCompetitor(const CCompetitor* record)
{
    // Only this form moves the list's cursor; passing a record leaves a running walk untouched.
    if (record == nullptr)
        return m_competitors.GetNext();
    const int index = m_competitors.IndexOf(record);
    return index < 0 ? nullptr : m_competitors.Get(index + 1);
}

CCompetitor* CRound::GetPreviousCompetitor(const CCompetitor* record) const
{
    const int index = m_competitors.IndexOf(record);
    // A null record also lands here; in an empty round the index becomes -1 and Get returns none.
    if (index < 0)
        return m_competitors.Get(m_competitors.GetCount() - 1);
    return m_competitors.Get(index - 1);
}

void CRound::KeepClasses(const std::vector<std::string>& classes)
{
    auto& records = m_competitors.Items();
    const size_t before = records.size();
    // Erasing destroys the records and does not adjust the list's cursor, so a walk has to start
    // again with GetFirstCompetitor.
    std::erase_if(records, [&](const std::unique_ptr<CCompetitor>& record) {
        return std::find(classes.begin(), classes.end(), record->classname) == classes.end();
    });
    // With nothing removed, the order and places stay as they are, gaps included.
    if (records.size() == before)
        return;
    // Places above 0 come first in ascending order; the others compare equal, so the stable sort
    // keeps their relative order.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        const int pa = a->GetPosition();
        const int pb = b->GetPosition();
        if ((pa > 0) != (pb > 0))
            return pa > 0;
        return pa > 0 && pa < pb;
    });
    int counter = 1;
    for (auto& record : records) {
        // Places "4", "" and "2" are sorted to "2", "4", "" and become "1", "2", "". Two records
        // sharing place 3 get different numbers.
        if (record->GetPosition() != -1)
            record->position = std::to_string(counter);
        ++counter;
    }
}

std::string RoundLabel(const CRound& round, bool nameShared)
{
    std::string results;
    // A shared name "Cup" with results "Heat" and "Final" gives "Cup - Heat, Final"; if no result
    // has a name, the plain round name remains.
    if (nameShared)
        for (const auto& result : round.Results().Items())
            if (!result->name.empty())
                results += (results.empty() ? "" : ", ") + result->name;
    return results.empty() ? round.name : round.name + " - " + results;
}

std::vector<std::string> RoundLabels(const std::vector<const CRound*>& rounds)
{
    std::map<std::string, int> names;
    // All names are counted before any label is made, because a round's name may be repeated only
    // by a later round. The pointers must not be null.
    for (const CRound* round : rounds)
        ++names[round->name];
    std::vector<std::string> labels;
    for (const CRound* round : rounds)
        labels.push_back(RoundLabel(*round, names[round->name] > 1));
    return labels;
}

}  // namespace ravelo::Championship
