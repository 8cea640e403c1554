#pragma once
// A season of random points for the championship benches: rounds of results with competitors of
// two classes, the points and places drawn from a fixed seed, best runs counting.

#include <string>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/Round.h"

namespace ravelo::Championship {

inline CChampionship Season(int rounds, int competitors, int results)
{
    CChampionship c(nullptr, nullptr, 1, -1);
    c.validmethod = CChampionship::kValidRuns;
    c.validcount = rounds * results - 2;
    unsigned seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int r = 0; r < rounds; ++r) {
        CRound* round = c.AddRound();
        for (int k = 0; k < results; ++k)
            round->AddResult()->id = r * 10 + k;
        for (int n = 0; n < competitors; ++n) {
            CCompetitor* record = round->AddCompetitor();
            record->no = std::to_string(n + 1);
            record->classname = n % 2 == 0 ? "Pro" : "Am";
            record->position = std::to_string(1 + next() % competitors);
            for (int k = 0; k < results; ++k) {
                CResultRow* row = record->GetOrAddResultRow(r * 10 + k);
                row->points = static_cast<double>(next() % 26);
                row->position = std::to_string(1 + next() % competitors);
            }
        }
    }
    return c;
}

}  // namespace ravelo::Championship
