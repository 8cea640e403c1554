#pragma once
// Reads a stored entity record as the reader of a list does (the leading id
// first, then the object from the field after it) and writes it back.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "framework/kernel/TTBuffer.h"
#include "tests/data/GoldenFile.h"

namespace ravelo::test {

// The object's stored form.
template <class T>
std::vector<uint8_t> Written(T& object)
{
    CTTBuffer out(64);
    object.Serialize(out, false);
    return BufferBytes(out);
}

// Reads the leading id into the id member, then the object from the rest.
template <class T, class Id>
void ReadWithId(CTTBuffer& in, T& object, Id T::*id)
{
    Id value{};
    in.Read(value);
    object.*id = value;
    object.Serialize(in, true);
}

// For records without an id of their own.
template <class T>
std::vector<uint8_t> ReadAndWriteBack(const std::vector<uint8_t>& bytes, T& object)
{
    CTTBuffer in(64);
    FillBuffer(in, bytes);
    object.Serialize(in, true);
    EXPECT_FALSE(in.IsReadFailed());
    EXPECT_EQ(in.GetRemaining(), 0u) << "bytes left unread";
    return Written(object);
}

// For records that begin with the id; Id is the id's stored type.
template <class T, class Id>
std::vector<uint8_t> ReadAndWriteBack(const std::vector<uint8_t>& bytes, T& object, Id T::*id)
{
    CTTBuffer in(64);
    FillBuffer(in, bytes);
    ReadWithId(in, object, id);
    EXPECT_FALSE(in.IsReadFailed());
    EXPECT_EQ(in.GetRemaining(), 0u) << "bytes left unread";
    return Written(object);
}

}  // namespace ravelo::test
