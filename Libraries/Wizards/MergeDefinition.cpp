/*
 * Holds the settings of a merge and turns them into the XML text stored with it. Load fills the
 * members from a stored merge through Parse, and Commit writes the result of BuildText into a new
 * or modified entry. The text is one MERGE element with a RESULTS child for each selected item and
 * one COLLECTOR for the overall rules, so BuildText and Parse must change together. Both use the
 * same two tables to go between numbers and words. m_comm has to be set before a stored merge can
 * be read or written.
 */
#include "Libraries/Wizards/MergeDefinition.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyMerge.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

int32_t Decimal(const std::string& text) { return std::atoi(text.c_str()); }

// Ids go out as upper-case hexadecimal without a prefix, for example 26 as "1A", and Parse reads
// them back with base 16. The eight digits of the largest id fit the buffer.
std::string Hex(uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(id));
    return text;
}

// An attribute that is there with a value.
bool Given(const CXmlDocument& document, const char* name, std::string& value)
{
    value = document.GetAttributeText(name);
    return !value.empty();
}

}  // namespace

// The words are what stored merges contain, so changing one here makes Parse miss it in texts
// already written. The numbers are the values of m_duplicate and m_method.
CMergeDefinition::CMergeDefinition()
    : m_uniqueIdentifiers{{0, "registration"}, {1, "firstname"},    {2, "lastname"},     {3, "no"},
                          {4, "class"},        {5, "noclass"},      {6, "name"},         {7, "additional1"},
                          {8, "additional2"},  {9, "additional3"},  {10, "additional4"}, {11, "additional5"},
                          {12, "additional6"}, {13, "additional7"}, {14, "additional8"}, {15, "driverregistration"}},
      m_methods{
          {kMethodMin, "min"}, {kMethodMax, "max"}, {kMethodAverage, "avg"}, {kMethodSum, "sum"}, {kMethodTeam, "team"}}
{
}

CMergeDefinition::~CMergeDefinition() = default;

void CMergeDefinition::Load(uint32_t mergeId, uint32_t eventId)
{
    m_eventId = eventId;
    m_mergeId = mergeId;
    // A new merge has nothing to read: beyond the ids, only its name and type get starting values.
    if (mergeId == kNoId) {
        m_name = g_pLanguages != nullptr ? g_pLanguages->Translate("lgLabel_New_Merge") : "lgLabel_New_Merge";
        m_type = kTypeBestLap;
        return;
    }
    CBaseMerge* merge = m_comm != nullptr ? m_comm->GetMerge(mergeId) : nullptr;
    if (merge == nullptr)
        return;
    m_name = merge->GetName();
    m_type = merge->m_kind;
    m_live = static_cast<int32_t>(merge->m_option);
    std::string text = merge->GetParameterString("XML");
    // A parameter can read as the literal "(NULL)"; taken as empty, it makes Parse return at once.
    if (text == "(NULL)")
        text.clear();
    Parse(text);
    m_eventId = merge->m_eventId;
}

// An id is held once: asking again gives the existing item, even when the list is full. Null means
// kMaxItems is reached. The items are held through unique_ptr, so the pointer stays good while the
// list grows, until RemoveItem takes that id.
CMergeSelectedItem* CMergeDefinition::AddItem(uint32_t id)
{
    for (const auto& item : m_items)
        if (item->m_id == id)
            return item.get();
    if (m_items.size() >= kMaxItems)
        return nullptr;
    return m_items.emplace_back(std::make_unique<CMergeSelectedItem>(id)).get();
}

void CMergeDefinition::RemoveItem(uint32_t id)
{
    std::erase_if(m_items, [id](const std::unique_ptr<CMergeSelectedItem>& item) { return item->m_id == id; });
}

std::string CMergeDefinition::QualifiedRunAttribute(uint32_t runId, const char* key) const
{
    CBaseRun* run = m_comm != nullptr ? m_comm->GetRun(runId) : nullptr;
    std::string value;
    if (run != nullptr)
        run->GetParameter(key, value);
    return value == "(NULL)" ? std::string() : value;
}

// Writes the tree in document order: a new element becomes the current one and takes the
// attributes that follow, EnterElement goes down to its children and LeaveElement back up. Each
// entry needs its exit, or later elements land at the wrong depth.
std::string CMergeDefinition::BuildText() const
{
    CXmlDocument document;
    document.AddElementUtf8("MERGE", "");
    document.EnterElement();
    for (const auto& item : m_items) {
        document.AddElementUtf8("RESULTS", "");
        document.SetAttributeText("id", Hex(item->m_id));
        // A missing FILTER child stands for no filter. The test must come before EnterElement, as
        // the continue skips the matching LeaveElement.
        if (item->m_filter == CMergeSelectedItem::kFilterAll)
            continue;
        document.EnterElement();
        document.AddElementUtf8("FILTER", "");
        switch (item->m_filter) {
        case CMergeSelectedItem::kFilterPoints:
        case CMergeSelectedItem::kFilterPosition:
            document.SetAttributeText("name", item->m_filter == CMergeSelectedItem::kFilterPoints ? "points" : "pos");
            document.SetAttributeInt("min", item->m_min);
            document.SetAttributeInt("max", item->m_max);
            break;
        case CMergeSelectedItem::kFilterClass:
            document.SetAttributeText("name", "field");
            document.SetAttributeText("field", "class");
            // Two classes A and B become value0="A" and value1="B". Parse counts up from 0 and
            // stops at the first gap, so the numbering has to be unbroken.
            for (size_t i = 0; i < item->m_values.size(); ++i)
                document.SetAttributeText("value" + std::to_string(i), item->m_values[i]);
            break;
        case CMergeSelectedItem::kFilterQualified: {
            document.SetAttributeText("name", "qualified");
            // A run's own qualification settings travel with the filter.
            if (m_comm == nullptr || m_comm->GetRun(item->m_id) == nullptr)
                break;
            if (std::string type = QualifiedRunAttribute(item->m_id, "type"); !type.empty())
                document.SetAttributeText("type", type);
            // atof gives 0 for an absent setting, and 0 is left out; a percentage of 107 is
            // written as "107.000000".
            const double percentage = std::atof(QualifiedRunAttribute(item->m_id, "percentage").c_str());
            if (percentage != 0) {
                char text[64];
                std::snprintf(text, sizeof text, "%lf", percentage);
                document.SetAttributeText("percentage", text);
            }
            for (const char* key : {"maxpos", "top"})
                if (std::string value = QualifiedRunAttribute(item->m_id, key); !value.empty())
                    document.SetAttributeText(key, value);
            break;
        }
        default:
            break;
        }
        document.LeaveElement();
    }
    document.AddElementUtf8("COLLECTOR", "");
    document.SetAttributeInt("descending", m_descending);
    document.SetAttributeInt("sameforall", m_sameForAll);
    document.SetAttributeInt("tiesolvertype", m_tieSolverType);
    if (auto found = m_uniqueIdentifiers.find(m_duplicate); found != m_uniqueIdentifiers.end())
        document.SetAttributeText("duplicate", found->second);
    if (auto found = m_methods.find(m_method); found != m_methods.end())
        document.SetAttributeText("method", found->second);
    if (m_bestX != -1)
        document.SetAttributeInt("bestx", m_bestX);
    // The requirement is a FILTER below COLLECTOR, and keep_not_qualified sits on it, so that flag
    // is stored only together with a requirement.
    if (m_requirement != kRequireNone) {
        document.EnterElement();
        document.AddElementUtf8("FILTER", "");
        const auto qualified = [&](const char* type) {
            document.SetAttributeText("name", "qualified");
            document.SetAttributeText("type", type);
        };
        switch (m_requirement) {
        case kRequireBestLap:
        case kRequireLaps:
        case kRequireLapsDown:
            qualified(m_requirement == kRequireBestLap ? "bestlaptime"
                      : m_requirement == kRequireLaps  ? "laps"
                                                       : "lapsdown");
            document.SetAttributeText("percentage", m_percentage);
            break;
        case kRequireBestLapTopX:
            qualified("bestlaptime_topx");
            document.SetAttributeText("percentage", m_percentage);
            document.SetAttributeInt("topx", m_topX);
            break;
        case kRequireMinLapTime: {
            qualified("minlaptime");
            char text[64] = "";
            // The text takes its decimals from TimeDecimals[0], so the precision of a stored time
            // follows that setting.
            FormatTime(text, sizeof text, m_minLapTime, false, static_cast<uint32_t>(TimeDecimals[0].load()), false);
            document.SetAttributeText("laptime", text);
            break;
        }
        case kRequireMinLaps:
            qualified("minlaps");
            document.SetAttributeInt("laps", m_minLaps);
            break;
        case kRequirePosition:
            document.SetAttributeText("name", "pos");
            document.SetAttributeText("min", "1");
            // The limit is the first position that no longer counts: 4 is written as min 1 and max
            // 3, and Parse adds the one back.
            document.SetAttributeInt("max", m_positionLimit - 1);
            break;
        default:
            break;
        }
        document.SetAttributeInt("keep_not_qualified", m_keepNotQualified);
        document.LeaveElement();
    }
    document.LeaveElement();
    return document.GetDocumentText();
}

// Works on the members as they stand without resetting them first, so a text without a MERGE
// element changes nothing.
void CMergeDefinition::Parse(const std::string& text)
{
    CXmlDocument document;
    document.SetDocumentUtf8(text);
    if (!document.FindElement(u"MERGE"))
        return;
    document.EnterElement();
    while (document.FindElement(u"RESULTS")) {
        const auto id = static_cast<uint32_t>(std::strtoul(document.GetAttributeText("id").c_str(), nullptr, 16));
        // Null means the list is full, and a failed EnterElement means there is no filter to read.
        // Neither has gone down a level, so the loop goes on without LeaveElement.
        CMergeSelectedItem* item = AddItem(id);
        if (item == nullptr || !document.EnterElement())
            continue;
        if (document.FindElement(u"FILTER")) {
            const std::string name = document.GetAttributeText("name");
            if (name == "pos" || name == "points") {
                item->m_filter =
                    name == "pos" ? CMergeSelectedItem::kFilterPosition : CMergeSelectedItem::kFilterPoints;
                item->m_min = Decimal(document.GetAttributeText("min"));
                item->m_max = Decimal(document.GetAttributeText("max"));
            } else if (name == "qualified") {
                // Only the kind is read: the settings beside it are taken from the run again
                // whenever BuildText writes.
                item->m_filter = CMergeSelectedItem::kFilterQualified;
            } else if (name == "field") {
                item->m_field = document.GetAttributeText("field");
                item->m_filter =
                    item->m_field == "class" ? CMergeSelectedItem::kFilterClass : CMergeSelectedItem::kFilterField;
                std::string value;
                for (int i = 0; Given(document, ("value" + std::to_string(i)).c_str(), value); ++i)
                    item->m_values.push_back(value);
            }
        }
        document.LeaveElement();
    }
    if (!document.FindElement(u"COLLECTOR"))
        return;
    std::string value;
    if (Given(document, "descending", value))
        m_descending = Decimal(value);
    if (Given(document, "tiesolvertype", value))
        m_tieSolverType = Decimal(value);
    if (Given(document, "sameforall", value))
        m_sameForAll = Decimal(value);
    if (Given(document, "bestx", value))
        m_bestX = Decimal(value);
    // Text that matches no entry, such as that of an absent attribute, leaves key unchanged.
    const auto keyOf = [](const std::map<int32_t, std::string>& table, const std::string& text, int32_t& key) {
        for (const auto& [k, t] : table)
            if (t == text)
                key = k;
    };
    keyOf(m_uniqueIdentifiers, document.GetAttributeText("duplicate"), m_duplicate);
    keyOf(m_methods, document.GetAttributeText("method"), m_method);
    // A collector without a FILTER names no requirement; the members for it stay as they are,
    // m_keepNotQualified included.
    if (!document.EnterElement() || !document.FindElement(u"FILTER"))
        return;
    const std::string name = document.GetAttributeText("name");
    if (name == "qualified") {
        const std::string type = document.GetAttributeText("type");
        if (type == "bestlaptime" || type == "bestlaptime_topx" || type == "laps" || type == "lapsdown") {
            m_requirement = type == "bestlaptime"        ? kRequireBestLap
                            : type == "bestlaptime_topx" ? kRequireBestLapTopX
                            : type == "laps"             ? kRequireLaps
                                                         : kRequireLapsDown;
            m_percentage = document.GetAttributeText("percentage");
            if (m_requirement == kRequireBestLapTopX)
                m_topX = Decimal(document.GetAttributeText("topx"));
        } else if (type == "minlaptime") {
            m_requirement = kRequireMinLapTime;
            m_minLapTime = ParseTime(document.GetAttributeText("laptime").c_str());
        } else if (type == "minlaps") {
            m_requirement = kRequireMinLaps;
            m_minLaps = Decimal(document.GetAttributeText("laps"));
        }
    } else if (name == "pos") {
        m_requirement = kRequirePosition;
        m_positionLimit = Decimal(document.GetAttributeText("max")) + 1;
    }
    // Where there is a FILTER, an absent attribute means 0, not the former value.
    m_keepNotQualified = Given(document, "keep_not_qualified", value) ? Decimal(value) : 0;
}

// Hands the definition to the data client as one entry. True means the entry was passed on; the
// outcome of the client's Commit is not looked at here.
bool CMergeDefinition::Commit(int calculate, int live)
{
    if (m_comm == nullptr)
        return false;
    CModifyMerge* entry = nullptr;
    if (m_mergeId == kNoId) {
        entry = m_comm->NewMerge();
        // Only a new merge gets its event here; for a stored one the entry's event is left alone.
        if (entry != nullptr)
            entry->m_eventId = m_eventId;
    } else {
        entry = m_comm->ModifyMerge(m_comm->GetMerge(m_mergeId));
    }
    if (entry == nullptr)
        return false;
    entry->m_name = m_name;
    entry->m_kind = static_cast<uint8_t>(m_type);
    entry->m_parameters.SetString("XML", BuildText());
    // Each commit drops the calculated mark, and the calculate argument alone decides whether
    // kFlagCalculate is set. The complement works on int, hence the cast back to eight bits.
    entry->m_flags = static_cast<uint8_t>(entry->m_flags & ~kFlagCalculated);
    if (calculate != 0)
        entry->m_flags |= kFlagCalculate;
    else
        entry->m_flags = static_cast<uint8_t>(entry->m_flags & ~kFlagCalculate);
    entry->m_option = static_cast<uint32_t>(live);
    m_comm->Commit(m_commitContext, 0);
    return true;
}

}  // namespace ravelo
