#pragma once

#include "framework/data/BaseCompetitor.h"

namespace ravelo {

// Change copy of a competitor.
class CModifyCompetitor : public CBaseCompetitor {
public:
    CModifyCompetitor() = default;
    // Everything but hascorrections. The transponders keep their whole
    // values: the top bits hold the kind or, for some subsystems, a driver
    // number, and an edit must not lose them.
    CModifyCompetitor& operator=(const CBaseCompetitor& source);
};

}  // namespace ravelo
