#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

class CParameters;
class CResultRow;

// The competitor ids of a view's "FilterCompetitors" text ("12,15"): cut at every ",", each piece
// read as a decimal number (a piece that is no number counts as id 0). An absent or empty text
// leaves the filter off, and then every competitor passes.
struct SCompetitorFilter {
    std::vector<uint32_t> ids;

    static SCompetitorFilter Read(const CParameters& parameters);
    bool IsInUse() const { return !ids.empty(); }
    bool Passes(uint32_t competitorId) const;
    // The rows, in their order, whose competitor passes and whose class is the class filter
    // exactly (same bytes); an empty class filter passes every class.
    std::vector<CResultRow*> Listed(const std::vector<CResultRow*>& rows, const std::string& classFilter) const;
};

}  // namespace ravelo
