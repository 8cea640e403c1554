#include "server/results/RunningTableHold.h"

#include "server/results/ResultTable.h"

namespace ravelo {

CRunningTableHold::~CRunningTableHold() = default;

void CRunningTableHold::Follow(CResultTable* active)
{
    CResultTable* target = active != nullptr && active->IsActive() ? active : nullptr;
    if (target != nullptr && IsHolding(target))
        return;
    DetachAllSubjects(this);
    if (target == nullptr)
        return;
    AttachSubject(target);
    // A run without event or track cannot be built; the next step tries again.
    if (!IsHolding(target))
        DetachSubject(target);
}

bool CRunningTableHold::IsHolding(const CResultTable* table) const
{
    if (table == nullptr)
        return false;
    const CResultsSubject& subject = *table;
    return subject.HasObserver(const_cast<CRunningTableHold*>(this));
}

}  // namespace ravelo
