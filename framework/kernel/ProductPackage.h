#pragma once
// The package with this product's constant values: product id 22, version 5.15.1, product name
// "Ravelo". RaveloServer and RaveloConsole both create one; they differ only in the program type the
// host program stores after construction.

#include <cstdint>
#include <map>

#include "framework/kernel/Package.h"

namespace ravelo {

class CProductPackage : public CPackage {
public:
    CProductPackage();

    // CPackage::Init, then the product's own default language texts; the language texts must be
    // initialised before.
    bool Init() override;

    // Non-zero when the table of product values holds a non-zero value under the key. Value 8201
    // marks an appliance edition: the decoders are devices of a timing appliance.
    uint32_t HasValue(int key) const;
    // Set once by the edition's start-up, before the windows exist.
    void SetValue(int key, uint32_t value) { m_values[key] = value; }

    static constexpr int kValueApplianceMode = 8201;

private:
    std::map<int, uint32_t> m_values;
};

}  // namespace ravelo
