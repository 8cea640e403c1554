/*
 * Pairs photocell rows with transponder rows whose times lie close together, using a queue of
 * fixed length in which each new row or placeholder pushes out the oldest entry. Rows are compared
 * on entering and on leaving, and a photocell row that leaves unpaired waits in m_pending for
 * later transponder rows. Fill must run before Add, which does nothing while there are no slots.
 * The queue holds plain pointers, so a row must outlive its stay in both the slots and m_pending.
 */
#include "server/results/PassingQueue.h"

#include <algorithm>
#include <cstdlib>

#include "server/results/LapRow.h"

namespace ravelo {

CPassingQueue::CPassingQueue(int windowMs, int separationMs)
    : m_window(windowMs), m_separation(separationMs), m_placeholder(std::make_unique<CLapRow>())
{
}

CPassingQueue::~CPassingQueue() = default;

void CPassingQueue::Fill()
{
    if (m_window == 0)
        return;
    // Five slots per second of window, rounded down: 2000 ms gives 10 and 300 ms gives 1. A
    // negative window gives none instead of a huge unsigned size.
    const int slots = m_window / 1000.0 * 5 > 0 ? static_cast<int>(m_window / 1000.0 * 5) : 0;
    m_slots.assign(static_cast<size_t>(slots), m_placeholder.get());
    m_waiting = 0;
    m_pending.clear();
    m_anyTransponder = false;
}

bool CPassingQueue::Match(CLapRow* photocell, CLapRow* row)
{
    if (m_window == 0 || photocell->m_photocellTime == CLapRow::kNoTime || row->m_timeOfDay == CLapRow::kNoTime)
        return false;
    const int64_t difference = photocell->m_photocellTime - row->m_timeOfDay;
    // The separation is scaled by 1000 to the unit of the row times: 500 allows a difference of up
    // to 500000 either way, limit included.
    if (std::llabs(difference) > static_cast<int64_t>(m_separation) * 1000)
        return false;
    row->m_photocellTime = photocell->m_photocellTime;
    photocell->m_matchState = 1;
    m_changed.Add(row, true);
    return true;
}

void CPassingQueue::Add(CLapRow* row, bool photocell)
{
    if (m_slots.empty())
        return;
    // The flag must agree with row->IsPhotocell(), because Leave goes by the latter when it takes
    // m_waiting down again.
    if (photocell) {
        ++m_waiting;
        row->m_matchState = 0;
    }
    // Entering comes before the shift so that the row still meets the oldest slot's row.
    Enter(row);
    Shift(row);
    if (photocell)
        return;
    if (row->m_timeOfDay != CLapRow::kNoTime && (!m_anyTransponder || row->m_timeOfDay > m_newestTransponder)) {
        m_newestTransponder = row->m_timeOfDay;
        m_anyTransponder = true;
        // Kept, every unpaired photocell row of a run would be tested against each later row.
        const int64_t oldest = m_newestTransponder - static_cast<int64_t>(m_separation) * 1000;
        std::erase_if(m_pending, [oldest](const CLapRow* pending) { return pending->m_photocellTime < oldest; });
    }
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        CLapRow* pending = *it;
        if (Match(pending, row)) {
            it = m_pending.erase(it);
            // Leave had filled in the photocell's own time as a substitute; now that a transponder
            // row is found, it is withdrawn.
            pending->m_timeOfDay = CLapRow::kNoTime;
            m_changed.Add(pending, true);
        } else {
            ++it;
        }
    }
}

void CPassingQueue::Step()
{
    if (!m_slots.empty())
        Shift(m_placeholder.get());
}

void CPassingQueue::Flush()
{
    const size_t count = m_slots.size();
    // Each shift removes one entry and adds one, so as many placeholders as slots push out every
    // row.
    for (size_t i = 0; i < count; ++i)
        Shift(m_placeholder.get());
}

void CPassingQueue::Shift(CLapRow* row)
{
    CLapRow* oldest = m_slots.front();
    m_slots.pop_front();
    m_slots.push_back(row);
    Leave(oldest);
}

void CPassingQueue::Enter(CLapRow* row)
{
    if (IsPlaceholder(row) || m_window == 0)
        return;
    for (CLapRow* slot : m_slots) {
        if (IsPlaceholder(slot) || slot == row)
            continue;
        if (row->IsPhotocell()) {
            if (slot->m_timeOfDay != CLapRow::kNoTime)
                Match(row, slot);
        } else if (slot->IsPhotocell()) {
            Match(slot, row);
        }
    }
}

void CPassingQueue::Leave(CLapRow* row)
{
    if (IsPlaceholder(row) || m_window == 0)
        return;
    if (!row->IsPhotocell()) {
        for (CLapRow* slot : m_slots)
            if (!IsPlaceholder(slot) && slot != row && slot->IsPhotocell())
                Match(slot, row);
        return;
    }
    // Last comparison with the rows still queued, before the photocell row is declared unpaired.
    for (CLapRow* slot : m_slots)
        if (!IsPlaceholder(slot) && slot != row && slot->m_timeOfDay != CLapRow::kNoTime)
            Match(row, slot);
    --m_waiting;
    if (row->m_matchState == 0) {
        row->m_matchState = 3;
        row->m_timeOfDay = row->m_photocellTime;
        m_changed.Add(row, true);
    }
    // A row paired in the queue has state 1 and stays out of the list; the search prevents a
    // second entry.
    if ((row->m_matchState == 2 || row->m_matchState == 3) &&
        std::find(m_pending.begin(), m_pending.end(), row) == m_pending.end())
        m_pending.push_back(row);
}

}  // namespace ravelo
