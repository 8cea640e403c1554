#pragma once
// The hand edits of a merge's result list as position plans: the renumbering after removing
// rows, a row moved onto another's position (with the qualified flags of a position filter),
// and the tie marks of a points merge's totals. The list turns a plan into modify entries of
// the merge's change set. No threads of its own.
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace ravelo {

struct SMergeRowState {
    uint32_t rowId = 0;
    uint16_t position = 0;
    bool qualified = false;
};

struct SMergeRowChange {
    uint32_t rowId = 0;
    uint16_t position = 0;
    // -1 leaves the flag as it is.
    int qualified = -1;

    bool operator==(const SMergeRowChange&) const = default;
};

// Rows in the merge's order. The rows left after removing those named, sorted by position (equal
// positions keep their order), each with its new position 1, 2, 3 ...
std::vector<SMergeRowChange> RenumberAfterRemoval(const std::vector<SMergeRowState>& rows,
                                                  const std::set<uint32_t>& removed);

// The dragged row takes the target row's position P; with the dragged row at Q, rows with
// P <= position < Q move down one, rows with Q < position <= P up one. With a position filter
// (its maximum, taken as at least 0) every row that changes also gets qualified = (new position
// <= maximum).
// Nothing for the same row, or for a row id not among the rows.
std::vector<SMergeRowChange> MoveToPosition(const std::vector<SMergeRowState>& rows, uint32_t dragged, uint32_t target,
                                            std::optional<int> maxQualified);

// For totals in list order: true where a total is not 0 and equals the total just above or just
// below.
std::vector<bool> TiedTotals(const std::vector<double>& totals);

}  // namespace ravelo
