/*
 * Keeps one map from class name to marker index, filled from two sides: GetImage computes an index
 * for a name it has not met, and Learn overwrites it with the one a "ClassCompetitor" carries.
 * AttachEvent and Update both feed Learn by walking the event's whole container.
 */
#include "framework/views/RMClassInfo.h"

#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/kernel/Compression.h"

namespace ravelo {

uint8_t CRMClassInfo::GetImage(const std::string& className)
{
    const auto it = m_images.find(className);
    if (it != m_images.end())
        return it->second;
    // The mask keeps the low three bits: a CRC ending in hex D gives 5.
    const uint8_t image = static_cast<uint8_t>(Crc32(0, className.data(), className.size()) & 7u);
    m_images.emplace(className, image);
    return image;
}

void CRMClassInfo::Learn(const CBaseCompetitor& competitor)
{
    if (competitor.GetLastName() != "ClassCompetitor")
        return;
    const uint16_t laps = static_cast<uint16_t>(competitor.m_correctionLaps);
    // Correction laps 3 store index 2. The assignment replaces an index GetImage computed earlier,
    // which emplace would keep.
    if (laps >= 1)
        m_images[competitor.GetClass()] = static_cast<uint8_t>(laps - 1);
}

void CRMClassInfo::AttachEvent(CBaseEvent* event)
{
    if (event == nullptr)
        return;
    // A second call for the same event only learns again.
    if (!IsAttachedTo(event))
        AttachSubject(event);
    LearnAll(event->GetCompetitorContainer());
}

void CRMClassInfo::Update(int action, CCompetitorsSubject* subject, int, int)
{
    if (action < 0 || action > 2)
        return;
    if (auto* event = dynamic_cast<CBaseEvent*>(subject))
        LearnAll(event->GetCompetitorContainer());
}

void CRMClassInfo::LearnAll(CBaseCompetitorContainer* container)
{
    if (container == nullptr)
        return;
    CObjectMap<uint32_t, CBaseCompetitor>& competitors = container->GetCompetitors();
    CObjectMap<uint32_t, CBaseCompetitor>::Position at;
    for (CBaseCompetitor* c = competitors.GetFirst(at); c != nullptr; c = competitors.GetNext(at))
        Learn(*c);
}

}  // namespace ravelo
