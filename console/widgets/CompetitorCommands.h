#pragma once
// The competitor commands the run result list and the report lists share: modify the selected
// competitors in the car/driver dialog, and delete them after the operator's yes.
#include <cstdint>

namespace ravelo {

class CRMListCtrl;

// Loads every selected competitor still in the run into the car/driver dialog, then runs it once.
void ModifySelectedCompetitors(CRMListCtrl& list, uint32_t runId);
// Asks first; unless answered No, deletes the selected competitors in one commit.
void DeleteSelectedCompetitors(CRMListCtrl& list, uint32_t runId);

}  // namespace ravelo
