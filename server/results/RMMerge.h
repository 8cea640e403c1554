#pragma once

#include "framework/data/Merge.h"

namespace ravelo {

class CBaseModule;
class CData;

// The result manager's merge. Its subscribers and its hooks belong to the merge calculation;
// until then it is the store's merge as it is. Used only on the result manager's thread.
class CRMMerge : public CMerge {
public:
    CRMMerge(CBaseModule* module, CData* data) : CMerge(module, data) {}
};

}  // namespace ravelo
