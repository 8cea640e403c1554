/*
 * Narrows the ranked rows of a merge by the filter element the document currently stands on. Apply
 * picks a rule from the name attribute: a range of positions, a range of points, a set of field
 * values or a qualifying limit on laps or lap time. Each rule turns its attributes into a test,
 * and one shared step then removes the failing rows or, where the rule allows it, only marks them.
 * The position and qualifying rules also return a short text for their limit. Limits are worked
 * out before any row is removed, and percentage limits expect the best row first.
 */
#include "server/results/MergeFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/Utf.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

constexpr int64_t kNoTime = CBaseMergeCell::kNoTime;
constexpr int kMaxValues = 32;

// Percentages are shown whole, without a decimal point, so the locale plays no part.
std::string Percent(double p)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.0f", p);
    return buffer;
}

std::string TimeText(int64_t time)
{
    char buffer[64];
    FormatTime(buffer, sizeof buffer, time, true, 1, false);
    return buffer;
}

std::string Description(std::string text)
{
    CutUtf8(text, CMergeFilter::kMaxDescription);
    return text;
}

// Removes the rows that fail, or with keep marks them not qualified.
template <class Fails>
void Disqualify(MergeRows& rows, bool keep, Fails fails)
{
    // Marked rows stay in the list with m_rowByte at 0. In both modes m_position is left as it
    // was, so a later position filter still sees the original ranks.
    if (keep) {
        for (auto& row : rows)
            if (fails(*row))
                row->m_rowByte = 0;
        return;
    }
    std::erase_if(rows, [&](const std::unique_ptr<CModifyMergeRow>& row) { return fails(*row); });
}

const CBaseMergeCell& Total(const CModifyMergeRow& row) { return *row.GetModifyTotal(); }

}  // namespace

CMergeFilter::CMergeFilter(CXmlDocument& document, CBaseDataCommInterface* data) : m_document(document), m_data(data) {}

std::string CMergeFilter::Attribute(const char* name) const { return m_document.GetAttributeText(name); }

// The result is empty without a data interface or run; both callers then use the label
// lgLabel_NotClassified.
std::string CMergeFilter::ClassifiedText() const
{
    std::string text;
    if (m_data != nullptr)
        if (CBaseRun* run = m_data->GetRun(kClassifiedTextRun))
            run->GetParameter("ClassifiedText", text);
    return text;
}

std::string CMergeFilter::Apply(MergeRows& rows)
{
    const std::string name = Attribute("name");
    if (name == "pos")
        return ApplyPosition(rows);
    if (name == "points")
        ApplyPoints(rows);
    else if (name == "field")
        ApplyField(rows);
    else if (name == "qualified")
        return ApplyQualified(rows);
    return {};
}

std::string CMergeFilter::ApplyPosition(MergeRows& rows)
{
    uint16_t min = static_cast<uint16_t>(ParseWholeNumber(Attribute("min")));
    if (min == 0)
        min = 1;
    const uint16_t max = static_cast<uint16_t>(ParseWholeNumber(Attribute("max")));
    const bool keep = ParseWholeNumber(Attribute("keep_not_qualified")) != 0;
    std::string text = ClassifiedText();
    if (text.empty())
        text = TranslateDataText("lgLabel_NotClassified");
    // Both bounds are part of the range: 2 to 5 leaves positions 2, 3, 4 and 5. The test uses the
    // stored position, not the place in the list.
    Disqualify(rows, keep, [&](const CModifyMergeRow& row) { return row.m_position < min || row.m_position > max; });
    return Description(text + " (" + TranslateDataText("lgLabel_From_Pos") + " " + std::to_string(max) + ")");
}

void CMergeFilter::ApplyPoints(MergeRows& rows)
{
    const double min = ParseDouble(Attribute("min").c_str());
    const double max = ParseDouble(Attribute("max").c_str());
    Disqualify(rows, false, [&](const CModifyMergeRow& row) {
        const double points = Total(row).m_points;
        return points < min || points > max;
    });
}

void CMergeFilter::ApplyField(MergeRows& rows)
{
    const std::string field = Attribute("field");
    if (field != "class" && field != "firstname" && field != "lastname" &&
        field.find("additional") == std::string::npos)
        return;
    std::vector<std::string> values;
    // Values are read from value0 up to value31, stopping at the first empty one. value0 and
    // value2 without value1 give just value0.
    for (int i = 0; i < kMaxValues; ++i) {
        std::string value = Attribute(("value" + std::to_string(i)).c_str());
        if (value.empty())
            break;
        values.push_back(std::move(value));
    }
    // An empty list would match no row and remove them all, so the filter does nothing instead.
    if (values.empty())
        return;
    Disqualify(rows, false, [&](const CModifyMergeRow& row) {
        return std::find(values.begin(), values.end(), GetCompetitorKey(row, field)) == values.end();
    });
}

namespace {
constexpr double kMaxPercentage = 10000.0;
}  // namespace

std::string CMergeFilter::ApplyQualified(MergeRows& rows)
{
    if (rows.empty())
        return {};
    const std::string classified = ClassifiedText();
    const std::string text = TranslateDataText(classified.empty() ? "lgLabel_NotClassified" : classified.c_str());
    const std::string type = Attribute("type");
    const double p = ParseDouble(Attribute("percentage").c_str());
    const bool keep = ParseWholeNumber(Attribute("keep_not_qualified")) != 0;
    // Refers to the first row's total. It must be read before Disqualify runs, which may erase
    // that row.
    const CBaseMergeCell& leader = Total(*rows.front());
    // A percentage beyond any sane one (or none that is a number) filters nothing: it would go
    // into an integer conversion.
    const bool byPercentage =
        type == "laps" || type == "lapsdown" || type == "bestlaptime" || type == "bestlaptime_topx";
    // Written as a negated range because comparisons with NaN are false, so NaN is turned away
    // here too.
    if (byPercentage && !(p >= 0 && p <= kMaxPercentage))
        return {};

    if (type == "laps" || type == "lapsdown" || type == "minlaps") {
        int limit = 0;
        std::string description;
        const std::string laps = TranslateDataText("lgHeader_Laps");
        if (type == "minlaps") {
            limit = ParseWholeNumber(Attribute("minlaps"));
            description = text + " (" + std::to_string(limit) + " " + laps + ")";
        } else {
            // A leader with 25 laps at 75 percent gives 18.75: laps rounds up to 19, lapsdown cuts
            // to 18.
            const double exact = leader.m_laps * p / 100.0;
            limit = static_cast<int>(type == "laps" ? std::ceil(exact) : std::trunc(exact));
            description = text + " (" + Percent(p) + "% = " + std::to_string(limit) + " " + laps + ")";
        }
        Disqualify(rows, keep, [&](const CModifyMergeRow& row) { return static_cast<int>(Total(row).m_laps) < limit; });
        return Description(description);
    }

    int64_t limit = 0;
    std::string description;
    if (type == "bestlaptime") {
        // A leader without a lap gives a limit of 0, and the check on limit below then leaves the
        // rows alone.
        const int64_t best = leader.m_bestLapTime == kNoTime ? 0 : leader.m_bestLapTime;
        // The time is divided first, in whole numbers: 60050 at 107 percent gives 600 * 107 =
        // 64200.
        limit = static_cast<int64_t>(static_cast<double>(best / 100) * p);
        description = text + " (" + Percent(p) + "% = " + TimeText(limit) + ")";
    } else if (type == "bestlaptime_topx") {
        const size_t topx = static_cast<size_t>(std::max(1, ParseWholeNumber(Attribute("topx"))));
        const size_t n = std::min(topx, rows.size());
        int64_t sum = 0;
        int used = 0;
        // Looks at the first n rows only. One without a lap is skipped and not replaced, so a topx
        // of 3 with one such row averages two laps, and the description shows 2.
        for (size_t i = 0; i < n; ++i) {
            const int64_t best = Total(*rows[i]).m_bestLapTime;
            if (best == kNoTime)
                continue;
            sum += best;
            ++used;
        }
        const int64_t average = used == 0 ? 0 : sum / used;
        limit = static_cast<int64_t>(static_cast<double>(average / 100) * p);
        description = text + " (" + Percent(p) + "% " + TranslateDataText("lgLabel_Top_X") + " " +
                      std::to_string(used) + " = " + TimeText(limit) + ")";
    } else if (type == "minbestlaptime") {
        ParseInteger(Attribute("time"), limit);
        description = text + " (" + TimeText(limit) + ")";
    } else {
        return {};
    }
    if (limit <= 0)
        return {};
    // A time equal to the limit still qualifies.
    Disqualify(rows, keep, [&](const CModifyMergeRow& row) { return Total(row).m_bestLapTime > limit; });
    return Description(description);
}

}  // namespace ravelo
