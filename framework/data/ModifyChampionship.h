#pragma once

#include "framework/data/BaseChampionship.h"

namespace ravelo {

// Change copy of a championship: its definition and the two carried texts.
class CModifyChampionship : public CBaseChampionship {
public:
    CModifyChampionship() = default;
    CModifyChampionship& operator=(const CBaseChampionship& source)
    {
        CBaseChampionship::operator=(source);
        return *this;
    }
};

}  // namespace ravelo
