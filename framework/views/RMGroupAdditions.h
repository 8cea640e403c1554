#pragma once
// Competitors added to a group on behalf of one of its runs. The group's list is looked up for
// the registration first, so that a competitor the group already holds is updated and not copied
// a second time; while the console does not hold the group's whole list yet (its subscription's
// answer has not arrived), the addition waits for it and is committed when it comes.
//
// Thread: the client's owner thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseCompetitor;
class CRMComm;

class CRMGroupAdditions : public CCompetitorsObserver {
public:
    explicit CRMGroupAdditions(CRMComm* comm) : m_comm(comm) {}
    ~CRMGroupAdditions() override;
    CRMGroupAdditions(const CRMGroupAdditions&) = delete;
    CRMGroupAdditions& operator=(const CRMGroupAdditions&) = delete;

    // With the group's list at hand the change copy is made now and goes with the caller's next
    // commit; otherwise a copy waits for the list.
    void Add(uint32_t groupId, const CBaseCompetitor& competitor);
    int GetWaitingCount() const { return static_cast<int>(m_waiting.size()); }

    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;

private:
    struct SWaiting {
        uint32_t groupId;
        std::unique_ptr<CBaseCompetitor> competitor;
    };
    bool Loaded(uint32_t groupId);
    void Apply(uint32_t groupId, const CBaseCompetitor& competitor);

    CRMComm* m_comm;  // not owned; outlives this
    std::vector<SWaiting> m_waiting;
};

}  // namespace ravelo
