#pragma once
// The keys a row form wrote, for comparing against the keys a mask selects.

#include <set>
#include <string>

#include "framework/kernel/Parameters.h"

namespace ravelo::testing {

inline std::set<std::string> Keys(const CParameters& row)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : row.GetTexts())
        keys.insert(key);
    return keys;
}

} // namespace ravelo::testing
