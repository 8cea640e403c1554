#pragma once
// The keys a row form wrote, for comparing against the keys a mask selects.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTObject.h"

namespace ravelo::test {

inline std::set<std::string> Keys(const CParameters& row)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : row.GetTexts())
        keys.insert(key);
    return keys;
}

struct MaskCase {
    uint32_t mask;
    std::set<std::string> keys;
};

// Writes the object's row form under each mask and checks the keys written.
inline void ExpectKeysPerMask(CTTObject& object, std::initializer_list<MaskCase> cases)
{
    for (const MaskCase& c : cases) {
        CParameters row;
        object.SerializeRow(row, false, c.mask);
        EXPECT_EQ(Keys(row), c.keys) << std::hex << c.mask;
    }
}

}  // namespace ravelo::test
