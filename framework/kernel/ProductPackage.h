#pragma once
// The package with this product's constant values: product id 22, version 5.15.1, product name
// "Ravelo". RaveloServer and RaveloConsole both create one; they differ only in the program type the
// host program stores after construction.

#include "framework/kernel/Package.h"

namespace ravelo {

class CProductPackage : public CPackage {
public:
    CProductPackage();

    // CPackage::Init, then the product's own default language texts; the language texts must be
    // initialised before.
    bool Init() override;
};

}  // namespace ravelo
