/*
 * Keeps a race's two derived lists: the loops that can be crossed and the order of the
 * competitors. Both hold plain pointers to objects the core owns.
 */
#include "Libraries/DecoderPage/Core.h"

#include <algorithm>

#include "Libraries/DecoderPage/TCompetitor.h"

namespace ravelo {

CCore::CCore() = default;

CCore::~CCore() = default;

void CCore::RebuildActiveLoops()
{
    // Must run again after loops are placed, replaced or destroyed, as the list keeps their
    // addresses.
    m_activeLoops.clear();
    auto add = [this](CLoop& loop) {
        if (loop.IsPlaced())
            m_activeLoops.push_back(&loop);
    };
    add(m_startFinishLoop);
    for (const std::unique_ptr<CLoop>& loop : m_loops)
        add(*loop);
    add(m_pitStartFinishLoop);
    add(m_pitInLoop);
    add(m_pitOutLoop);
}

void CCore::SortStandings()
{
    // Equal laps and times keep their former order.
    std::stable_sort(m_standings.begin(), m_standings.end(), [](const CTCompetitor* a, const CTCompetitor* b) {
        if (a->m_laps != b->m_laps)
            return a->m_laps > b->m_laps;
        return a->m_totalTime < b->m_totalTime;
    });
    m_redraw = 1;
}

}  // namespace ravelo
