#pragma once

#include "framework/data/BaseTxTranslation.h"

namespace ravelo {

// Change copy of a transponder translation.
class CModifyTxTranslation : public CBaseTxTranslation {
public:
    CModifyTxTranslation() = default;
    CModifyTxTranslation& operator=(const CBaseTxTranslation& source)
    {
        CBaseTxTranslation::operator=(source);
        return *this;
    }
};

}  // namespace ravelo
