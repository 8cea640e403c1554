#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/ModifyMergeRow.h"

namespace ravelo {

class CBaseCompetitor;

// The rows of a merge while it is calculated, in their current order; the list owns them and
// a removed row is deleted. Each row's own total cell and cells (GetModifyTotal,
// AddModifyCell) hold the values.
using MergeRows = std::vector<std::unique_ptr<CModifyMergeRow>>;

// The row's own cells in the order they were added. Walks the row's cell cursor.
std::vector<CModifyMergeCell*> CellsOf(const CModifyMergeRow& row);

// The competitor text that "duplicate" and the field filter name: "registration",
// "driverregistration", "firstname", "lastname", "name", "no", "class", "noclass" or
// "additional%u" (1-based, at least 10 characters); any other name gives the empty text.
std::string GetCompetitorKey(const CBaseCompetitor& competitor, const std::string& name);

// Statuses 4 to 7 (DNF, DNS, DQ) are out in race and points merges; a practice merge keeps 5.
inline bool IsOutStatus(uint8_t status) { return status >= 4 && status <= 7; }
inline bool IsPracticeOutStatus(uint8_t status) { return status == 4 || status == 6 || status == 7; }

}  // namespace ravelo
