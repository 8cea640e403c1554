/*
 * Applies competitor additions to a group at once when its list is loaded, and otherwise parks a
 * copy until the group reports its list. Add and Update both end in Apply, which chooses between
 * changing a held competitor and creating one. The two paths differ in who commits: after a direct
 * Apply the caller does, after a wait Update does it itself.
 */
#include "framework/views/RMGroupAdditions.h"

#include <algorithm>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/views/RMComm.h"

namespace ravelo {

CRMGroupAdditions::~CRMGroupAdditions() = default;

bool CRMGroupAdditions::Loaded(uint32_t groupId)
{
    CBaseEvent* group = m_comm->GetEvent(groupId);
    const CBaseCompetitorContainer* list = group != nullptr ? group->GetCompetitorContainer() : nullptr;
    return list != nullptr && list->IsLoaded();
}

void CRMGroupAdditions::Apply(uint32_t groupId, const CBaseCompetitor& competitor)
{
    CModifyCompetitor* target = nullptr;
    // An empty registration identifies nobody, so it leads to a new competitor even if the lookup
    // returned one.
    if (const CBaseCompetitor* found = m_comm->FindCompetitorByRegistration(groupId, competitor.m_registration);
        found != nullptr && !competitor.m_registration.empty())
        target = m_comm->ModifyCompetitor(groupId, found->m_id);
    else
        target = m_comm->NewCompetitor(groupId);
    if (target != nullptr)
        target->CopyFrom(competitor, true);
}

void CRMGroupAdditions::Add(uint32_t groupId, const CBaseCompetitor& competitor)
{
    if (Loaded(groupId)) {
        Apply(groupId, competitor);
        return;
    }
    CBaseEvent* group = m_comm->GetEvent(groupId);
    // An addition for an unknown group is dropped without a word to the caller.
    if (group == nullptr)
        return;
    auto copy = std::make_unique<CBaseCompetitor>();
    copy->CopyFrom(competitor, true);
    m_waiting.push_back({groupId, std::move(copy)});
    // Following the group keeps its subscription, and so its answer, coming after the caller
    // has let go of it.
    AttachSubject(group);
}

void CRMGroupAdditions::Update(int, CCompetitorsSubject* subject, int, int)
{
    auto* group = dynamic_cast<CBaseEvent*>(subject);
    if (group == nullptr || !Loaded(group->m_id))
        return;
    const uint32_t groupId = group->m_id;
    // The group's entries leave m_waiting before they are applied, so a nested Update finds
    // nothing to apply twice. With entries for groups 7, 7 and 9, the list of 7 takes two and
    // leaves the one for 9.
    std::vector<SWaiting> ready;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->groupId == groupId) {
            ready.push_back(std::move(*it));
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    if (ready.empty())
        return;
    for (const SWaiting& waiting : ready)
        Apply(groupId, *waiting.competitor);
    m_comm->Commit(0, 0);
    DetachSubject(group);
}

}  // namespace ravelo
