/*
 * Keeps a stop's pit section results in slots by pit index, beside a separate pointer to the
 * newest one, which supplies the pit time.
 */
#include "server/results/PitResult.h"

#include "framework/data/Section.h"
#include "framework/data/Track.h"
#include "server/results/LapRow.h"
#include "server/results/ResultTable.h"
#include "server/results/SectionResult.h"

namespace ravelo {

CPitResult::CPitResult(CLapRow* lapRow, CResultTable* table) : m_lapRow(lapRow)
{
    // One empty slot per pit section of the run's track. Without a table or a track there are no
    // slots, yet results still reach m_latest.
    if (CTrack* track = table != nullptr ? table->GetRunTrack() : nullptr)
        m_sections.assign(static_cast<size_t>(track->m_pitSections.GetCount()), nullptr);
}

void CPitResult::SetPitPassing(int pitIndex, BaseSectionResult* result)
{
    if (result == nullptr || result->m_section == nullptr || result->m_section->m_pitIndex == CBaseSection::kNoIndex)
        return;
    // Set before the range test, so an index outside the slots still moves the pit time on.
    m_latest = result;
    if (pitIndex >= 0 && pitIndex < GetSlotCount())
        m_sections[static_cast<size_t>(pitIndex)] = result;
}

uint16_t CPitResult::GetLapCount() const { return m_lapRow != nullptr ? m_lapRow->m_lapCount : 0; }

int64_t CPitResult::GetPitTime() const { return m_latest != nullptr ? m_latest->Time() : kNoTime; }

BaseSectionResult* CPitResult::GetSectionResult(int index) const
{
    return index >= 0 && index < GetSlotCount() ? m_sections[static_cast<size_t>(index)] : nullptr;
}

}  // namespace ravelo
