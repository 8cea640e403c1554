#include "Libraries/ResultPage/championship/Championship.h"

#include <iterator>
#include <utility>

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo::Championship {

namespace {

bool SameNoCase(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }

}  // namespace

CChampionship::CChampionship(CBaseModule* module, CRMComm* comm, int32_t serial, int32_t entityId)
    : m_pModule(module), m_pComm(comm), entityId(entityId), serial(serial)
{
    m_optionWords = {
        {"sort", {{0, "mostpoints"}, {1, "lesspoints"}}},
        {"tie",
         {{0, "mostrunswon"},
          {1, "mostroundswon"},
          {2, "lastrun"},
          {3, "lastround"},
          {4, "pointsallrounds"},
          {5, "pointslastround"},
          {6, "pointslastrun"}}},
        {"duplicate", {{0, "no"}, {1, "noclass"}, {2, "driverregistration"}, {3, "name"}}},
        {"validmethod", {{0, "all"}, {1, "validruns"}, {2, "validevents"}}},
        {"viewmode", {{0, "viewevent"}, {1, "viewrun"}, {2, "viewrunevent"}}},
    };
}

const std::string& CChampionship::GetOptionWord(const std::string& setting, int32_t value) const
{
    static const std::string kNone;
    const auto words = m_optionWords.find(setting);
    if (words == m_optionWords.end())
        return kNone;
    const auto word = words->second.find(value);
    return word != words->second.end() ? word->second : kNone;
}

bool CChampionship::FindOptionValue(const std::string& setting, const std::string& word, int32_t& value) const
{
    const auto words = m_optionWords.find(setting);
    if (words == m_optionWords.end())
        return false;
    for (const auto& [number, text] : words->second) {
        if (text == word) {
            value = number;
            return true;
        }
    }
    return false;
}

namespace {

constexpr const char* kOptions[] = {"duplicate", "sort", "tie", "validmethod", "viewmode"};
constexpr const char* kFooters[] = {"footer1", "footer2", "footer3"};

}  // namespace

void CChampionship::WriteXml(CXmlDocument& document) const
{
    document.AddElementUtf8("championship", "");
    document.SetAttributeText("id", id);
    document.SetAttributeText("name", name);
    document.SetAttributeText("season", season);
    document.SetAttributeText("class", classname);
    const int32_t values[] = {duplicate, sort, tie, validmethod, viewmode};
    for (size_t i = 0; i < std::size(kOptions); ++i) {
        const std::string& word = GetOptionWord(kOptions[i], values[i]);
        if (!word.empty())
            document.SetAttributeText(kOptions[i], word);
    }
    if (validmethod == kValidRuns || validmethod == kValidEvents)
        document.SetAttributeInt("validcount", validcount);
    if (validmethod == kValidRuns)
        document.SetAttributeInt("dqaszero", dqaszero ? 1 : 0);
    document.EnterElement();
    const std::string* footers[] = {&footer1, &footer2, &footer3};
    for (size_t i = 0; i < std::size(kFooters); ++i)
        document.AddElementUtf8(kFooters[i], *footers[i]);
    for (const auto& round : m_rounds.Items())
        round->WriteXml(document);
    document.LeaveElement();
}

void CChampionship::ReadXml(CXmlDocument& document)
{
    ClearRounds();
    ClearStandings();
    if (!document.FindElementUtf8("championship"))
        return;
    id = document.GetAttributeText("id");
    name = document.GetAttributeText("name");
    season = document.GetAttributeText("season");
    classname = document.GetAttributeText("class");
    int32_t* values[] = {&duplicate, &sort, &tie, &validmethod, &viewmode};
    for (size_t i = 0; i < std::size(kOptions); ++i)
        FindOptionValue(kOptions[i], document.GetAttributeText(kOptions[i]), *values[i]);
    if (validmethod == kValidRuns || validmethod == kValidEvents)
        validcount = ParseWholeNumber(document.GetAttributeText("validcount"));
    if (validmethod == kValidRuns) {
        const std::string zero = document.GetAttributeText("dqaszero");
        if (!zero.empty())
            dqaszero = ParseWholeNumber(zero) == 1;
    }
    document.EnterElement();
    std::string* footers[] = {&footer1, &footer2, &footer3};
    for (size_t i = 0; i < std::size(kFooters); ++i)
        if (document.FindElementUtf8(kFooters[i]))
            *footers[i] = WideStringToUtf8(document.GetElementText());
    while (document.FindElementUtf8("round")) {
        CRound* round = AddRound();
        round->ReadXml(document);
    }
    document.LeaveElement();
}

CRound* CChampionship::AddRound()
{
    CRound* round = m_rounds.Add();
    round->index = m_rounds.GetCount();
    return round;
}

int CChampionship::RemoveRound(const CRound* round) { return m_rounds.Remove(round) ? 1 : 0; }

bool CChampionship::Belongs(const CCompetitor& record, const CStandingsEntry& entry) const
{
    auto byNumberAndClass = [&] {
        return SameNoCase(record.no, entry.GetNo()) && SameNoCase(record.classname, entry.GetClass());
    };
    switch (duplicate) {
    case kDuplicateNo:
        return SameNoCase(record.no, entry.GetNo());
    case kDuplicateNoClass:
        return byNumberAndClass();
    case kDuplicateDriverRegistration:
        if (record.driverregistration.empty())
            return byNumberAndClass();
        return SameNoCase(record.driverregistration, entry.GetDriverRegistration());
    case kDuplicateName:
        return SameNoCase(record.firstname, entry.GetFirstName()) && SameNoCase(record.lastname, entry.GetLastName());
    default:
        return false;
    }
}

CStandingsEntry* CChampionship::FindOrAddStanding(const CCompetitor& record)
{
    for (const auto& entry : m_standings.Items())
        if (Belongs(record, *entry))
            return entry.get();
    return m_standings.Add();
}

void CChampionship::MoveStandingUp(int position)
{
    auto& entries = m_standings.Items();
    if (position <= 1 || position > static_cast<int>(entries.size()))
        return;
    const size_t at = static_cast<size_t>(position - 1);
    std::swap(entries[at], entries[at - 1]);
    const double net = entries[at - 1]->GetNetPoints(true);
    int32_t counter = 1;
    for (const auto& entry : entries) {
        if (entry->GetNetPoints(true) != net)
            continue;
        if (CPointsGroup* first = entry->Groups().Get(0); first != nullptr && first->competitor != nullptr)
            first->competitor->tiesolver = counter;
        ++counter;
    }
}

}  // namespace ravelo::Championship
