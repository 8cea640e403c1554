#pragma once
// Championships for the tests, written as tables: rounds of competitor records, each record with
// its round place, tie order and one row (points, place, qualified) per result of its round.

#include <algorithm>
#include <string>
#include <vector>

#include "Libraries/ResultPage/championship/Championship.h"

namespace ravelo::Championship {

struct SRow {
    double points;
    const char* place;
    int qualified = 1;
};

struct SRecord {
    const char* no;
    const char* roundPlace;
    std::vector<SRow> rows;  // one per result of the round, in order
    int tieOrder = 0;
};

// Rounds of records; every round has as many results as its widest record has rows.
inline CChampionship Season(const std::vector<std::vector<SRecord>>& rounds, int tie = CChampionship::kMostRunsWon,
                            int sort = CChampionship::kMostPoints)
{
    CChampionship c(nullptr, nullptr, 1, -1);
    c.duplicate = CChampionship::kDuplicateNo;
    c.tie = tie;
    c.sort = sort;
    int nextResult = 1;
    for (const auto& records : rounds) {
        CRound* round = c.AddRound();
        size_t results = 0;
        for (const SRecord& r : records)
            results = std::max(results, r.rows.size());
        std::vector<int> ids;
        for (size_t k = 0; k < results; ++k) {
            CResult* result = round->AddResult();
            result->id = nextResult++;
            ids.push_back(result->id);
        }
        for (const SRecord& r : records) {
            CCompetitor* record = round->AddCompetitor();
            record->no = r.no;
            record->position = r.roundPlace;
            record->tiesolver = r.tieOrder;
            for (size_t k = 0; k < r.rows.size(); ++k) {
                CResultRow* row = record->GetOrAddResultRow(ids[k]);
                row->points = r.rows[k].points;
                row->position = r.rows[k].place;
                row->qualified = r.rows[k].qualified;
            }
        }
    }
    return c;
}

}  // namespace ravelo::Championship
