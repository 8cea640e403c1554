#include "framework/data/BaseCompetitorContainer.h"

namespace ravelo {

CBaseCompetitorContainer::CBaseCompetitorContainer() = default;

CBaseCompetitorContainer::~CBaseCompetitorContainer()
{
    m_transponderIndex.clear();
    m_changed.Clear();
    m_deleted.Clear();
    m_competitors.RemoveAll();
}

CBaseCompetitor* CBaseCompetitorContainer::FindByNumber(const std::string& number, const CBaseCompetitor* except) const
{
    CObjectMap<uint32_t, CBaseCompetitor>::Position position;
    for (CBaseCompetitor* c = m_competitors.GetFirst(position); c != nullptr; c = m_competitors.GetNext(position)) {
        if (c != except && c->m_number == number)
            return c;
    }
    return nullptr;
}

CBaseCompetitor* CBaseCompetitorContainer::FindByRegistration(const std::string& registration) const
{
    // A caller-held walk, so that a walk of the owner's in progress keeps its place.
    CObjectMap<uint32_t, CBaseCompetitor>::Position position;
    for (CBaseCompetitor* c = m_competitors.GetFirst(position); c != nullptr; c = m_competitors.GetNext(position)) {
        if (c->m_registration == registration)
            return c;
    }
    return nullptr;
}

CBaseCompetitor* CBaseCompetitorContainer::FindByTransponder(uint32_t number) const
{
    if (number == 0 || number == kTransponderNotGiven)
        return nullptr;
    const uint32_t key = GetTransponderNumber(number);
    if (key == 0)
        return nullptr;
    auto it = m_transponderIndex.find(key);
    return it != m_transponderIndex.end() ? it->second : nullptr;
}

void CBaseCompetitorContainer::RebuildTransponderIndex()
{
    m_transponderIndex.clear();
    CObjectMap<uint32_t, CBaseCompetitor>::Position position;
    for (CBaseCompetitor* c = m_competitors.GetFirst(position); c != nullptr; c = m_competitors.GetNext(position)) {
        for (uint32_t value : c->m_transponders) {
            if (value == 0 || value == kTransponderNotGiven)
                continue;
            const uint32_t key = GetTransponderNumber(value);
            if (key != 0)
                m_transponderIndex[key] = c;
        }
    }
}

}  // namespace ravelo
