/*
 * Reads a comma-separated list of competitor ids from the parameters and selects the result rows
 * that match it and, if given, a class.
 */
#include "server/views/CompetitorFilter.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/Parameters.h"
#include "server/results/ResultRow.h"

namespace ravelo {

SCompetitorFilter SCompetitorFilter::Read(const CParameters& parameters)
{
    SCompetitorFilter filter;
    std::string text;
    // Without a value ids stays empty, which Passes takes as no restriction.
    if (!parameters.GetString("FilterCompetitors", text) || text.empty())
        return filter;
    size_t start = 0;
    while (start <= text.size()) {
        // The last id has no comma, so the end of the text stands in: "12,7" yields 12, then 7,
        // and start becomes 5, past the size of 4.
        const size_t comma = std::min(text.find(',', start), text.size());
        filter.ids.push_back(
            static_cast<uint32_t>(std::strtoul(text.substr(start, comma - start).c_str(), nullptr, 10)));
        start = comma + 1;
    }
    return filter;
}

bool SCompetitorFilter::Passes(uint32_t competitorId) const
{
    return ids.empty() || std::find(ids.begin(), ids.end(), competitorId) != ids.end();
}

std::vector<CResultRow*> SCompetitorFilter::Listed(const std::vector<CResultRow*>& rows,
                                                   const std::string& classFilter) const
{
    std::vector<CResultRow*> listed;
    for (CResultRow* row : rows) {
        // A row without a competitor can be listed only when no class is asked for.
        const CBaseCompetitor* competitor = row->GetCompetitor();
        if (Passes(row->GetCompetitorId()) &&
            (classFilter.empty() || (competitor != nullptr && competitor->m_class == classFilter)))
            listed.push_back(row);
    }
    return listed;
}

}  // namespace ravelo
