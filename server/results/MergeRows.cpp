/*
 * Gives the merge calculation two views of its data: a row's cursor-walked cells as a list that
 * can be indexed, and a competitor's text chosen by a key name.
 */
#include "server/results/MergeRows.h"

#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

// The pointers still belong to the row. A caller that is itself walking this row with
// GetNextModifyCell loses its place, so the two must not be nested.
std::vector<CModifyMergeCell*> CellsOf(const CModifyMergeRow& row)
{
    // The cursor of the walk is the only thing that changes.
    auto& walked = const_cast<CModifyMergeRow&>(row);
    std::vector<CModifyMergeCell*> cells;
    cells.reserve(static_cast<size_t>(row.GetModifyCellCount()));
    for (CModifyMergeCell* cell = walked.GetFirstModifyCell(); cell != nullptr; cell = walked.GetNextModifyCell())
        cells.push_back(cell);
    return cells;
}

std::string GetCompetitorKey(const CBaseCompetitor& competitor, const std::string& name)
{
    if (name == "registration")
        return competitor.GetRegistration();
    if (name == "driverregistration")
        return competitor.GetDriverRegistration();
    if (name == "firstname")
        return competitor.GetFirstName();
    if (name == "lastname")
        return competitor.GetLastName();
    if (name == "name")
        return competitor.GetFirstName() + " " + competitor.GetLastName();
    if (name == "no")
        return competitor.GetNumber();
    if (name == "class")
        return competitor.GetClass();
    if (name == "noclass")
        return competitor.GetNumber() + competitor.GetClass();
    const std::string prefix = "additional";
    if (name.size() >= 10 && name.compare(0, prefix.size(), prefix) == 0) {
        const uint32_t n = ParseUnsignedWholeNumber(std::string_view(name).substr(prefix.size()));
        // The name counts from 1 and the field index from 0, so "additional3" reads index 2. Zero
        // would wrap in n - 1, and a number above INT32_MAX would not fit the int.
        if (n == 0 || n > static_cast<uint32_t>(INT32_MAX))
            return {};
        return competitor.GetAdditionalField(static_cast<int>(n - 1));
    }
    return {};
}

}  // namespace ravelo
