#pragma once
// A commit context for a page's new entity that another console's page is unlikely to use: the
// page knows its own addition by the context its add notice carries.
#include <random>

namespace ravelo {

inline int NewCommitContext()
{
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(1, 0x7FFFFFFF)(generator);
}

}  // namespace ravelo
