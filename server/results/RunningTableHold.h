#pragma once

#include "framework/data/Subjects.h"

namespace ravelo {

class CResultTable;

// Keeps the result table of the running active run built while no console or feed watches it,
// so that what only the table's timer step does (the automatic finish, the flag times that the
// finish charges) follows the passings whoever feeds them. An observer of the table like any
// other: the table is built on attaching and released on detaching when nobody else holds it.
//
// Lives on the result manager's thread; the tables it observes tell it when they go.
class CRunningTableHold : public CResultsObserver {
public:
    CRunningTableHold() = default;
    ~CRunningTableHold() override;
    CRunningTableHold(const CRunningTableHold&) = delete;
    CRunningTableHold& operator=(const CRunningTableHold&) = delete;

    // Holds active while it is running (none: holds nothing), letting go of any other table.
    void Follow(CResultTable* active);
    bool IsHolding(const CResultTable* table) const;
};

}  // namespace ravelo
