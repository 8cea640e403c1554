/*
 * Begin resets the state for a walk, Add takes the passings one at a time, and GetSummary turns
 * the totals into text. Add compares a passing that takes part with the last one that did, so the
 * result depends on the order of the calls. Rows are appended in twos, the earlier-added passing
 * first, so GetSummary halves the row count to get the pairs.
 */
#include "Libraries/DecoderPage/diagnostics/OutOfSequenceRow.h"

#include <QString>

#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "framework/data/BasePassing.h"

namespace ravelo {

void COutOfSequenceCheck::Begin(uint32_t transponder, uint32_t timeline, bool skipSmall)
{
    m_rows.clear();
    m_transponder = transponder;
    m_timeline = timeline;
    m_threshold = skipSmall ? kSkipThreshold : 0;
    m_sum = 0;
    m_maximum = 0;
    m_maximumIndex = 0;
    m_previous.reset();
}

void COutOfSequenceCheck::Add(const CBasePassing& p)
{
    const bool takesPart = m_transponder != kAll ? p.GetTransponder() == m_transponder
                                                 : m_timeline == kAll || p.m_timelineId == m_timeline;
    if (!takesPart)
        return;
    if (m_previous.has_value() && p.m_timeOfDay < m_previous->m_timeOfDay) {
        const int64_t d = m_previous->m_timeOfDay - p.m_timeOfDay;
        // The difference must exceed the threshold: with small ones skipped, exactly 50000 µs adds
        // no rows.
        if (d > m_threshold) {
            m_rows.push_back({*m_previous, COutOfSequenceRow::kNoValue});
            m_rows.push_back({p, d});
            m_sum += static_cast<double>(d);
            if (d > m_maximum) {
                m_maximum = d;
                // The row count after both pushes: the third pair stores 6, which the summary
                // shows as #3.
                m_maximumIndex = m_rows.size();
            }
        }
    }
    // Moves on after a reversal too: of 10 s, 8 s, 9 s only 8 s is reported, as 9 s is compared
    // with 8 s.
    m_previous = p;
}

std::string COutOfSequenceCheck::GetSummary() const
{
    if (m_rows.empty())
        return DiagnosticsText("lgLabel_NoOutOfSequences");
    const size_t pairs = m_rows.size() / 2;
    const std::string seconds = DiagnosticsText("lgLabel_Sec");
    return QString::asprintf("%s: %d\r\n%s: %0.3f %s\r\n%s: %0.3f %s (#%ld)", DiagnosticsText("lgLabel_Count").c_str(),
                             static_cast<int>(pairs), DiagnosticsText("lgLabel_AverageDiff").c_str(),
                             m_sum / static_cast<double>(pairs) / 1000000.0, seconds.c_str(),
                             DiagnosticsText("lgLabel_MaxDiff").c_str(), static_cast<double>(m_maximum) / 1000000.0,
                             seconds.c_str(), static_cast<long>(m_maximumIndex / 2))
        .toStdString();
}

}  // namespace ravelo
