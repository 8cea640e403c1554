/*
 * Turns hand edits of a result list into plans: row ids with the positions they are to take. The
 * functions share no state and leave their inputs untouched, so a plan holds only for the rows it
 * was worked out from. A removal names every row that is left; a move names only the rows that
 * shift and the dragged one.
 */
#include "Libraries/ResultPage/MergeRowEdits.h"

#include <algorithm>

namespace ravelo {

std::vector<SMergeRowChange> RenumberAfterRemoval(const std::vector<SMergeRowState>& rows,
                                                  const std::set<uint32_t>& removed)
{
    std::vector<SMergeRowState> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SMergeRowState& a, const SMergeRowState& b) { return a.position < b.position; });
    std::vector<SMergeRowChange> changes;
    // The count of rows already kept gives the number, so gaps close: without the row at 2,
    // positions 1, 2, 3 become 1, 2.
    for (const SMergeRowState& row : sorted)
        if (removed.count(row.rowId) == 0)
            changes.push_back({row.rowId, static_cast<uint16_t>(changes.size() + 1), -1});
    return changes;
}

std::vector<SMergeRowChange> MoveToPosition(const std::vector<SMergeRowState>& rows, uint32_t dragged, uint32_t target,
                                            std::optional<int> maxQualified)
{
    const auto find = [&rows](uint32_t id) {
        return std::find_if(rows.begin(), rows.end(), [id](const SMergeRowState& r) { return r.rowId == id; });
    };
    const auto from = find(dragged);
    const auto onto = find(target);
    if (dragged == target || from == rows.end() || onto == rows.end())
        return {};
    const int p = onto->position;
    const int q = from->position;
    const int limit = std::max(maxQualified.value_or(0), 0);
    const auto change = [&](const SMergeRowState& row, int position) {
        return SMergeRowChange{row.rowId, static_cast<uint16_t>(position),
                               maxQualified.has_value() ? static_cast<int>(position <= limit) : -1};
    };
    std::vector<SMergeRowChange> changes;
    for (const SMergeRowState& row : rows) {
        if (row.rowId == dragged)
            continue;
        // With P = 2 and Q = 5 the rows at 2, 3 and 4 go to 3, 4 and 5; with P = 5 and Q = 2 those
        // at 3, 4 and 5 go to 2, 3 and 4. Other rows that share Q with the dragged one stay put.
        if (p <= row.position && row.position < q)
            changes.push_back(change(row, row.position + 1));
        else if (q < row.position && row.position <= p)
            changes.push_back(change(row, row.position - 1));
    }
    changes.push_back(change(*from, p));
    return changes;
}

std::vector<bool> TiedTotals(const std::vector<double>& totals)
{
    std::vector<bool> tied(totals.size(), false);
    for (size_t i = 0; i < totals.size(); ++i) {
        if (totals[i] == 0.0)
            continue;
        tied[i] = (i > 0 && totals[i - 1] == totals[i]) || (i + 1 < totals.size() && totals[i + 1] == totals[i]);
    }
    return tied;
}

}  // namespace ravelo
