#pragma once

#include "framework/data/BaseRun.h"

namespace ravelo {

// Change copy of a run: a deep copy of its data, ranges and named blocks
// included; track, event and containers stay with the shared run.
class CModifyRun : public CBaseRun {
public:
    CModifyRun() = default;
    CModifyRun& operator=(const CBaseRun& source);
    // The copy carries no named block: the run's are dropped at the commit.
    void RemoveNamedBlocks() { m_namedBlocks.clear(); }
};

}  // namespace ravelo
