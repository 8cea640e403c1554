#pragma once

#include "server/results/RMMerge.h"

namespace ravelo {

class CBaseModule;
class CData;
class CMessage;

// A merge of the result manager with its calculation. The calculation is not here yet: the
// table holds the merge and takes the resumption of its collection (0x8030) without effect.
// Used only on the result manager's thread.
class CMergeTable : public CRMMerge {
public:
    CMergeTable(CBaseModule* module, CData* data) : CRMMerge(module, data) {}

    // 0x8030 posted to the module itself, the merge id read.
    void OnResumeCollection(CMessage&) {}
};

}  // namespace ravelo
