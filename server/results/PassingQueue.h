#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CLapRow;

// Pairs photocell rows with transponder rows of one run: a fixed delay line of window ÷ 1000 × 5
// slots (the table steps it every 200 ms, so a row leaves at the latest after the window); while
// two rows are in it together and lie within the separation, the transponder row takes the
// photocell's time. A photocell row that leaves unpaired becomes a row of its own and waits in
// the pending list for a later partner. The queue holds the table's rows without owning them.
//
// One per result table; result manager's thread only.
class CPassingQueue {
public:
    // Milliseconds: the track's "photocelltimeout" (0 disables the queue) and
    // "photocellseparation" (the largest difference of a pair).
    CPassingQueue(int windowMs, int separationMs);
    virtual ~CPassingQueue();
    CPassingQueue(const CPassingQueue&) = delete;
    CPassingQueue& operator=(const CPassingQueue&) = delete;

    // The slots, all placeholders; nothing for window 0.
    void Fill();
    // A new row enters and the oldest leaves; photocell: a photocell row without competitor.
    void Add(CLapRow* row, bool photocell);
    // The oldest slot leaves and a placeholder takes a new one.
    void Step();
    // Every slot leaves in turn.
    void Flush();

    // Rows whose times changed since the table last collected them; the table empties it.
    CObjectVector<CLapRow>& GetChanged() { return m_changed; }
    const std::vector<CLapRow*>& GetPending() const { return m_pending; }
    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    int GetWaiting() const { return m_waiting; }

private:
    bool Match(CLapRow* photocell, CLapRow* row);
    void Enter(CLapRow* row);
    void Leave(CLapRow* row);
    // The oldest slot leaves, the row takes a slot at the other end.
    void Shift(CLapRow* row);
    bool IsPlaceholder(const CLapRow* row) const { return row == m_placeholder.get(); }

    std::deque<CLapRow*> m_slots;     // oldest first; not owned (placeholder aside)
    std::vector<CLapRow*> m_pending;  // not owned
    // The latest time of a transponder row so far: a pending row further back than the
    // separation pairs with no row in order any more (a late one recalculates the run).
    int64_t m_newestTransponder = 0;
    bool m_anyTransponder = false;
    CObjectVector<CLapRow> m_changed;  // not owned
    int m_window;
    int m_separation;
    int m_waiting = 0;
    std::unique_ptr<CLapRow> m_placeholder;
};

}  // namespace ravelo
