#pragma once
// What the SDK's record targets share: the input as the binary form of a record behind its key
// (which the batch reader takes), read into a new record; a read that fails must leave it as a new
// one, and what a read takes is written, read again and must come back the same.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "sdk/core/Message.h"

namespace ravelo::fuzz {

// make() gives a new record, same(a, b) compares two; keyBytes are the key words a written record
// starts with. The record that read the input, or null when the read failed.
template <class Make, class Same>
auto RecordRoundTrip(const Make& make, const Same& same, size_t keyBytes, uint32_t version, const uint8_t* data,
                     size_t size) -> decltype(make())
{
    quelto::CMessage input(0x30041, 3, 0, version);
    input.WriteBlock(data, size);
    input.Rewind();
    auto read = make();
    read->Serialize(input, true);
    if (input.IsReadFailed()) {
        Require(same(*read, *make()), "a record that does not fit leaves the object as it was");
        return nullptr;
    }
    quelto::CMessage written(0x30041, 3, 0, version);
    read->Serialize(written, false);
    written.Rewind();
    written.Skip(keyBytes);
    auto again = make();
    again->Serialize(written, true);
    Require(!written.IsReadFailed() && written.AtEnd(), "a written record reads back whole");
    Require(same(*read, *again), "a written record reads back the same");
    return read;
}

}  // namespace ravelo::fuzz
