/*
 * Computes championship standings from the results of several rounds, and reads and writes the
 * championship as XML. Calculate is the centre: it clears the standings, lets BuildEntries join
 * the rounds' competitor records into entries, adds up and drops points, sorts, and sets tie
 * flags, positions and gaps. GetStandingsXml then writes that outcome. The entries point into
 * records and results held by the rounds, so the rounds have to outlive the standings. A tie order
 * set by hand is kept in a competitor record and so survives the rebuilding of the entries.
 */
#include "Libraries/ResultPage/championship/Championship.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo::Championship {

namespace {

bool SameNoCase(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }

}  // namespace

CChampionship::CChampionship(CBaseModule* module, CRMComm* comm, int32_t serial, int32_t entityId)
    : m_pModule(module), m_pComm(comm), entityId(entityId), serial(serial)
{
    // The numbers have to agree with the constants tested elsewhere, such as kValidRuns and
    // kMostRunsWon. A changed word is no longer recognised in files already written.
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
    // Returned by reference for an unknown setting or number, so it has to be static; WriteXml
    // then leaves the attribute out.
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
    // value is written only on a match, so in ReadXml a missing or unknown word leaves the setting
    // as it was.
    for (const auto& [number, text] : words->second) {
        if (text == word) {
            value = number;
            return true;
        }
    }
    return false;
}

namespace {

// The order has to match the value arrays in WriteXml and ReadXml, which are paired with these
// names by index.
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
    // The loop above has just set validmethod, so this test cannot move before it.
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

// Reports the entries as the last Calculate left them; after ReadXml, which clears the standings,
// the competitors list is empty until Calculate has run.
std::string CChampionship::GetStandingsXml()
{
    CXmlDocument document;
    document.AddElementUtf8("championship", "");
    document.SetAttributeText("id", id);
    document.SetAttributeText("name", name);
    document.SetAttributeText("season", season);
    document.SetAttributeText("class", classname);
    document.SetAttributeInt("layout", viewmode);
    const bool anyFooter = !footer1.empty() || !footer2.empty() || !footer3.empty();
    // The three lines keep their places when only some are filled: with just footer2 set to x, the
    // text is a line break, x and a line break.
    document.SetAttributeText("footer", anyFooter ? footer1 + "\n" + footer2 + "\n" + footer3 : std::string());
    document.AddElementUtf8("events", "");
    document.EnterElement();
    for (const auto& round : m_rounds.Items()) {
        document.AddElementUtf8("event", "");
        document.SetAttributeText("name", round->name);
        document.SetAttributeText("date", round->date);
        document.SetAttributeText("date_iso_8601", round->date_iso_8601);
        document.EnterElement();
        for (int r = 0; r < round->GetResultCount(); ++r) {
            document.AddElementUtf8("result", "");
            document.SetAttributeText("name", round->GetResult(r)->name);
            document.SetAttributeText("shortname", round->GetResult(r)->shortname);
        }
        document.LeaveElement();
    }
    document.LeaveElement();
    document.AddElementUtf8("competitors", "");
    document.EnterElement();
    for (const auto& entry : m_standings.Items()) {
        document.AddElementUtf8("competitor", "");
        document.SetAttributeText("no", entry->GetNo());
        document.SetAttributeText("firstname", entry->GetFirstName());
        document.SetAttributeText("lastname", entry->GetLastName());
        document.SetAttributeText("class", entry->GetClass());
        document.SetAttributeInt("position", entry->position);
        document.SetAttributeText("total", PointsText(entry->GetNetPoints(true)));
        if (validmethod != kValidAll)
            document.SetAttributeText("dropped", PointsText(entry->dropped));
        document.SetAttributeText("diff", PointsText(entry->gapToLeader));
        document.SetAttributeText("gap", PointsText(entry->gapToPrevious));
        document.EnterElement();
        for (const auto& round : m_rounds.Items()) {
            const CPointsGroup* group = entry->GetGroupForRound(round.get());
            // Written even without a group, as are the result elements below, so a competitor's
            // events and results match the events list at the top one for one.
            document.AddElementUtf8("event", "");
            if (group != nullptr) {
                document.SetAttributeText("points", PointsText(group->total));
                document.SetAttributeText("position", group->GetPositionText());
                if (group->valid == 0)
                    document.SetAttributeText("dropped", "true");
            }
            document.EnterElement();
            for (int r = 0; r < round->GetResultCount(); ++r) {
                const CPointsItem* item = group != nullptr ? group->FindItemForResult(round->GetResult(r)) : nullptr;
                document.AddElementUtf8("result", "");
                if (item != nullptr) {
                    document.SetAttributeText("points", PointsText(item->row->points));
                    document.SetAttributeText("position", item->GetPositionText());
                    if (item->valid == 0)
                        document.SetAttributeText("dropped", "true");
                }
            }
            document.LeaveElement();
        }
        document.LeaveElement();
    }
    document.LeaveElement();
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + document.GetDocumentText();
}

CRound* CChampionship::AddRound() { return AddRound(std::make_unique<CRound>()); }

CRound* CChampionship::AddRound(std::unique_ptr<CRound> round)
{
    CRound* added = m_rounds.Add(std::move(round));
    added->index = m_rounds.GetCount();
    return added;
}

int CChampionship::RemoveRound(const CRound* round) { return m_rounds.Remove(round) ? 1 : 0; }

bool CChampionship::Belongs(const CCompetitor& record, const CStandingsEntry& entry) const
{
    auto byNumberAndClass = [&] {
        return SameNoCase(record.no, entry.GetNo()) && SameNoCase(record.classname, entry.GetClass());
    };
    // CEntryIndex repeats these comparisons as keys, so a change to one case needs the same change
    // there.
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

// Swaps the entry at the 1-based position with the one above, then writes tie orders 1, 2, 3 ...
// in list order to the entries with the same net points. If the third and fourth both have 50 and
// no others do, MoveStandingUp(4) gives the former fourth 1 and the former third 2. Positions and
// flags are not renewed here; the next Calculate does that, and it follows the tie orders only
// where the chosen rule does not separate a pair.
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

namespace {

// A place for the rules that prefer the smaller one: places below 1 (none, -1) after every real one.
int PlaceKey(int place) { return place >= 1 ? place : INT_MAX; }

// As in the other comparisons here, -1 puts a first, 1 puts b first and 0 leaves them undecided.
// Places 2 and -1 give -1, since a missing place counts as INT_MAX.
int ByPlace(int a, int b)
{
    const int ka = PlaceKey(a);
    const int kb = PlaceKey(b);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// More first.
int ByCount(int a, int b) { return a > b ? -1 : (a < b ? 1 : 0); }

int ByPoints(double a, double b, bool descending)
{
    if (a == b)
        return 0;
    // For 30 against 20 this gives -1 when descending and 1 when not.
    return (a > b) == descending ? -1 : 1;
}

CPointsItem* LastItem(const CStandingsEntry& entry)
{
    const CPointsGroup* group = entry.GetLastGroup();
    return group != nullptr ? group->GetLastItem() : nullptr;
}

const CCompetitor* FirstRecord(const CStandingsEntry& entry)
{
    const CPointsGroup* group = entry.Groups().Get(0);
    return group != nullptr ? group->competitor : nullptr;
}

int TieOrder(const CStandingsEntry& entry)
{
    // 0 stands for no tie order, also when the entry has no group or record.
    const CCompetitor* record = FirstRecord(entry);
    return record != nullptr ? record->tiesolver : 0;
}

// A merge sort that asks the comparison only of elements of the list, whatever it answers.
template <typename T, typename Less>
void MergeSort(std::vector<T>& items, Less less)
{
    std::vector<T> buffer(items.size());
    // Runs of width 1, 2, 4 ... are merged in pairs. std::stable_sort would need a strict weak
    // ordering, which Rank does not guarantee: if a beats b by tie order while the rules put b
    // before c and c before a, the three go in a circle. Here such answers affect the resulting
    // order only, since the indices are bounded without them.
    for (size_t width = 1; width < items.size(); width *= 2) {
        for (size_t low = 0; low < items.size(); low += 2 * width) {
            // Clamping covers an unpaired tail: with 5 items and width 2, the run at 4 has mid and
            // high at 5 and is just copied, so the buffer is complete before the swap.
            const size_t mid = std::min(low + width, items.size());
            const size_t high = std::min(low + 2 * width, items.size());
            size_t i = low;
            size_t j = mid;
            size_t k = low;
            // On equality the left item is taken, so equal items keep their order.
            while (i < mid && j < high)
                buffer[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid)
                buffer[k++] = items[i++];
            while (j < high)
                buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
}

}  // namespace

// Gives -1 when the rule puts a first, 1 for b and 0 when it does not separate them. Missing
// groups or items also give 0 in the last-run and last-round rules, so the decision passes on.
int CChampionship::ApplyRule(int rule, const CStandingsEntry& a, const CStandingsEntry& b, bool descending) const
{
    switch (rule) {
    case kMostRunsWon:
    case kMostRoundsWon: {
        const auto& pa = rule == kMostRunsWon ? a.runPlaces : a.roundPlaces;
        const auto& pb = rule == kMostRunsWon ? b.runPlaces : b.roundPlaces;
        // First places are compared before seconds and thirds: counts of 2, 0, 1 lose to 2, 1, 0
        // at the second place.
        for (int place = 1; place <= 3; ++place)
            if (const int order = ByCount(pa.at(place), pb.at(place)); order != 0)
                return order;
        return 0;
    }
    case kLastRun: {
        const CPointsItem* ia = LastItem(a);
        const CPointsItem* ib = LastItem(b);
        return ia != nullptr && ib != nullptr ? ByPlace(ia->GetPosition(), ib->GetPosition()) : 0;
    }
    case kLastRound: {
        const auto& ga = a.Groups().Items();
        const auto& gb = b.Groups().Items();
        // Goes back from the last group of each entry. Where the rounds differ the later one wins,
        // so an entry with rounds 1 and 3 beats one with 1 and 2; in the same round the better
        // place wins. If one list runs out first, the pair stays undecided.
        for (size_t i = ga.size(), j = gb.size(); i > 0 && j > 0; --i, --j) {
            const CPointsGroup& x = *ga[i - 1];
            const CPointsGroup& y = *gb[j - 1];
            const int rx = x.round != nullptr ? x.round->index : 0;
            const int ry = y.round != nullptr ? y.round->index : 0;
            if (rx != ry)
                return rx > ry ? -1 : 1;
            if (const int order = ByPlace(x.GetPosition(), y.GetPosition()); order != 0)
                return order;
        }
        return 0;
    }
    case kPointsAllRounds:
        // worstRound is the smallest group total, which is the best round when fewer points win,
        // so each direction compares best rounds.
        return descending ? ByPoints(a.bestRound, b.bestRound, true) : ByPoints(a.worstRound, b.worstRound, false);
    case kPointsLastRound: {
        const CPointsGroup* ga = a.GetLastGroup();
        const CPointsGroup* gb = b.GetLastGroup();
        return ga != nullptr && gb != nullptr ? ByPoints(ga->total, gb->total, descending) : 0;
    }
    case kPointsLastRun: {
        const CPointsItem* ia = LastItem(a);
        const CPointsItem* ib = LastItem(b);
        return ia != nullptr && ib != nullptr && ia->row != nullptr && ib->row != nullptr
                   ? ByPoints(ia->row->points, ib->row->points, descending)
                   : 0;
    }
    default:
        return 0;
    }
}

// Net points decide first, then the rules, the tie orders and at last the competitor number. The
// result also says which of these decided, and SetTieFlags relies on that to tell ties settled by
// a rule from the others.
CChampionship::SRank CChampionship::Rank(const CStandingsEntry& a, const CStandingsEntry& b, bool descending) const
{
    if (&a == &b)
        return {};
    if (const int order = ByPoints(a.GetNetPoints(true), b.GetNetPoints(true), descending); order != 0)
        return {order, kByPoints};
    const int ta = TieOrder(a);
    const int tb = TieOrder(b);
    const bool tieOrders = ta != 0 && tb != 0;
    // From the chosen rule on; with tie orders on both, the first rule that does not separate
    // hands over to them.
    for (int rule = tie; rule >= kMostRunsWon && rule <= kPointsLastRun; ++rule) {
        // With tie at 2 the rules 2 to 6 are tried in turn, but when both entries have a tie order
        // only rule 2 is.
        if (const int order = ApplyRule(rule, a, b, descending); order != 0)
            return {order, kByRule};
        if (tieOrders)
            break;
    }
    if (tieOrders && ta != tb)
        return {ta < tb ? -1 : 1, kByTieOrder};
    // Compared as text, so 10 comes before 9.
    const int numbers = a.GetNo().compare(b.GetNo());  // bytes as unsigned characters
    if (numbers != 0)
        return {numbers < 0 ? -1 : 1, kByNumber};
    return {0, kSame};
}

namespace {

std::string Upper(std::string text)
{
    MakeUpper(text);
    return text;
}

}  // namespace

// The entries by the keys the duplicate rule compares (letter case aside), so that joining a
// record looks at the entries of its key only; an entry whose most common values change is filed
// again. In each bucket the entries stand in the order of the standings list.
class CChampionship::CEntryIndex {
public:
    explicit CEntryIndex(int duplicate) : m_duplicate(duplicate) {}

    // The first entry the record belongs to; null when there is none.
    CStandingsEntry* Find(const CCompetitor& record) const
    {
        // The keys have to be built as in Refile, or entries are not found again. The tab keeps
        // the parts apart: number 1 with class 2A must not share a key with number 12 and class A.
        switch (m_duplicate) {
        case kDuplicateNo:
            return First(0, Upper(record.no));
        case kDuplicateNoClass:
            return First(0, Upper(record.no) + "\t" + Upper(record.classname));
        case kDuplicateName:
            return First(0, Upper(record.firstname) + "\t" + Upper(record.lastname));
        case kDuplicateDriverRegistration:
            // Kind 1 holds registrations, kind 0 number and class. A record with a registration
            // looks only in kind 1, even if an entry with its number and class exists.
            return record.driverregistration.empty() ? First(0, Upper(record.no) + "\t" + Upper(record.classname))
                                                     : First(1, Upper(record.driverregistration));
        default:
            return nullptr;
        }
    }
    void Add(CStandingsEntry* entry, int ordinal)
    {
        m_filed[entry] = {ordinal, {}, {}};
        Refile(entry);
    }
    // After the entry's records changed.
    void Refile(CStandingsEntry* entry)
    {
        SFiled& filed = m_filed[entry];
        std::string keys[2];
        switch (m_duplicate) {
        case kDuplicateNo:
            keys[0] = Upper(entry->GetNo());
            break;
        case kDuplicateNoClass:
        case kDuplicateDriverRegistration:
            keys[0] = Upper(entry->GetNo()) + "\t" + Upper(entry->GetClass());
            // The entry stands under number and class too, for records without a registration; an
            // entry without a registration gets no key of kind 1.
            if (m_duplicate == kDuplicateDriverRegistration && !entry->GetDriverRegistration().empty())
                keys[1] = "=" + Upper(entry->GetDriverRegistration());
            break;
        case kDuplicateName:
            keys[0] = Upper(entry->GetFirstName()) + "\t" + Upper(entry->GetLastName());
            break;
        default:
            return;
        }
        for (int k = 0; k < 2; ++k) {
            if (keys[k] == filed.keys[k])
                continue;
            if (!filed.keys[k].empty() || filed.filed[k])
                m_buckets[k][filed.keys[k]].erase(filed.ordinal);
            filed.keys[k] = keys[k];
            filed.filed[k] = k == 0 || !keys[k].empty();
            if (filed.filed[k])
                m_buckets[k][keys[k]][filed.ordinal] = entry;
        }
        // An empty key equals the initial one and is skipped by the loop, so a new entry with an
        // empty number under kDuplicateNo is filed here.
        if (!filed.filed[0]) {
            m_buckets[0][keys[0]][filed.ordinal] = entry;
            filed.filed[0] = true;
        }
    }

private:
    // Keeps the keys an entry stands under, since its getters may already give new values when
    // Refile has to take it out of the old bucket.
    struct SFiled {
        int ordinal = 0;
        std::string keys[2];
        bool filed[2] = {false, false};
    };
    CStandingsEntry* First(int kind, const std::string& key) const
    {
        const auto bucket = m_buckets[kind].find(kind == 1 ? "=" + key : key);
        // The inner map is ordered by ordinal, so its first element is the earliest entry in the
        // standings, as in the loop of FindOrAddStanding. A bucket emptied by Refile stays in the
        // map, hence the second test.
        return bucket != m_buckets[kind].end() && !bucket->second.empty() ? bucket->second.begin()->second : nullptr;
    }

    const int m_duplicate;
    std::unordered_map<std::string, std::map<int, CStandingsEntry*>> m_buckets[2];
    std::unordered_map<CStandingsEntry*, SFiled> m_filed;
};

void CChampionship::BuildEntries()
{
    CEntryIndex index(duplicate);
    for (const auto& round : m_rounds.Items()) {
        for (const auto& record : round->Competitors().Items()) {
            CStandingsEntry* entry = index.Find(*record);
            if (entry == nullptr) {
                entry = m_standings.Add();
                index.Add(entry, m_standings.GetCount());
            }
            CPointsGroup* group = entry->AddGroup(record.get(), round.get());
            // The new record can change the values the entry's key is built from, so the entry is
            // filed again before the next record is looked up. A new entry was filed by Add before
            // it had any record.
            index.Refile(entry);
            for (int r = 0; r < round->GetResultCount(); ++r) {
                CResult* result = round->GetResult(r);
                if (CResultRow* row = record->FindResultRow(result->id)) {
                    CPointsItem* item = group->Items().Add();
                    item->row = row;
                    item->result = result;
                }
            }
        }
    }
}

void CChampionship::DropResults(CStandingsEntry& entry, bool descending) const
{
    // A count of 0 or less keeps nothing, so every result is dropped.
    const size_t keep = validcount > 0 ? static_cast<size_t>(validcount) : 0;
    if (validmethod == kValidEvents) {
        std::vector<CPointsGroup*> groups;
        for (const auto& group : entry.Groups().Items())
            groups.push_back(group.get());
        // Best first, so the worst end up past the count: totals 30, 10, 20 with a count of 2 sort
        // to 30, 20, 10 when most points win, and 10 is dropped.
        std::stable_sort(groups.begin(), groups.end(), [descending](const CPointsGroup* x, const CPointsGroup* y) {
            return ByPoints(x->total, y->total, descending) < 0;
        });
        for (size_t i = keep; i < groups.size(); ++i) {
            groups[i]->valid = 0;
            entry.dropped += groups[i]->total;
        }
    } else if (validmethod == kValidRuns) {
        std::vector<CPointsItem*> items;
        for (const auto& group : entry.Groups().Items())
            for (const auto& item : group->Items().Items())
                items.push_back(item.get());
        const bool zero = dqaszero;
        std::stable_sort(items.begin(), items.end(), [descending, zero](const CPointsItem* x, const CPointsItem* y) {
            // With dqaszero, runs whose row has qualified 0 come first and use up the count. With
            // a count of 2, most points winning and runs of 25, 18 and one with qualified 0, that
            // one and 25 stay and 18 is dropped.
            if (zero && (x->row->qualified == 0) != (y->row->qualified == 0))
                return x->row->qualified == 0;
            // Both runs have qualified 0 here and count as equal; a sort needs false both ways for
            // that.
            if (zero && x->row->qualified == 0)
                return false;
            return ByPoints(x->row->points, y->row->points, descending) < 0;
        });
        for (size_t i = keep; i < items.size(); ++i) {
            items[i]->valid = 0;
            entry.dropped += items[i]->GetPoints(zero);
        }
    }
}

void CChampionship::SetTieFlags(bool descending)
{
    // Each entry tied on net points with a neighbour is marked tied; it counts as decided by a rule
    // when a rule separates it from every neighbour it is tied with.
    auto& entries = m_standings.Items();
    std::vector<int> ruled(entries.size(), 0);
    std::vector<int> ties(entries.size(), 0);
    // Only neighbours are compared, so the entries have to be sorted already.
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        const SRank rank = Rank(*entries[i], *entries[i + 1], descending);
        if (rank.by == kByPoints)
            continue;
        ++ties[i];
        ++ties[i + 1];
        if (rank.by == kByRule) {
            ++ruled[i];
            ++ruled[i + 1];
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i]->tied = ties[i] > 0 ? 1 : 0;
        // If A, B and C share their points, a rule separates A from B and the number B from C,
        // then ties are 1, 2, 1 and ruled 1, 1, 0, so only A counts as decided.
        entries[i]->decidedByRule = ties[i] > 0 && ruled[i] == ties[i] ? 1 : 0;
    }
}

void CChampionship::Calculate()
{
    ClearStandings();
    BuildEntries();
    const bool descending = sort == kMostPoints;
    for (const auto& entry : m_standings.Items()) {
        for (const auto& group : entry->Groups().Items()) {
            for (const auto& item : group->Items().Items())
                group->total += item->GetPoints(dqaszero);
            entry->bestRound = std::max(entry->bestRound, group->total);
            entry->worstRound = std::min(entry->worstRound, group->total);
            entry->total += group->total;
            // Counted before DropResults, so places in runs and rounds that are dropped still
            // count for the win rules.
            for (const auto& item : group->Items().Items())
                if (const int place = item->GetPosition(); place >= 1 && place <= 3)
                    ++entry->runPlaces[place];
            if (const int place = group->GetPosition(); place >= 1 && place <= 3)
                ++entry->roundPlaces[place];
        }
        DropResults(*entry, descending);
    }
    auto& entries = m_standings.Items();
    if (sort == kMostPoints || sort == kLessPoints) {
        std::vector<CStandingsEntry*> order;
        for (const auto& entry : entries)
            order.push_back(entry.get());
        MergeSort(order, [&](const CStandingsEntry* x, const CStandingsEntry* y) {
            return CompareStandings(*x, *y, descending);
        });
        std::vector<std::unique_ptr<CStandingsEntry>> sorted;
        for (CStandingsEntry* entry : order) {
            // Slots already moved out hold null and match no later entry, so each entry is moved
            // once.
            auto it = std::find_if(entries.begin(), entries.end(), [entry](const auto& e) { return e.get() == entry; });
            sorted.push_back(std::move(*it));
        }
        entries.swap(sorted);
    }
    // Has to follow the sort, as it compares neighbours, and precede the loop below, which clears
    // tie orders that Rank reads.
    SetTieFlags(descending);
    int32_t position = 1;
    for (const auto& entry : entries) {
        entry->position = position++;
        // Where a rule settles the tie, an order set by hand is cleared, so it plays no part in
        // the next calculation.
        if (entry->tied != 0 && entry->decidedByRule != 0)
            if (const CPointsGroup* first = entry->Groups().Get(0); first != nullptr && first->competitor != nullptr)
                first->competitor->tiesolver = 0;
    }
    if (entries.empty())
        return;
    const double leader = entries.front()->GetNetPoints(true);
    double previous = leader;
    for (const auto& entry : entries) {
        const double net = entry->GetNetPoints(true);
        // Net points of 50, 45, 40 give gaps to the leader of 0, 5, 10 and to the previous entry
        // of 0, 5, 5; when fewest points win, the gaps are 0 or negative.
        entry->gapToLeader = leader - net;
        entry->gapToPrevious = previous - net;
        previous = net;
    }
}

}  // namespace ravelo::Championship
