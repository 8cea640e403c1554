#pragma once

#include <cstddef>
#include <cstdint>

namespace ravelo {

// The track files the simulator carries, by resource id (15009 oval, 15010 road,
// 15048 multiloop); null for an id it does not carry.
struct SBuiltInTrack {
    int m_id;
    const uint8_t* m_data;
    size_t m_size;
};
const SBuiltInTrack* FindBuiltInTrack(int id);

}  // namespace ravelo
