#pragma once
// Reading a record from outside bytes as one step: a message cut short
// leaves the record as it was instead of half read.

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// Runs read on a copy of record and takes the copy only when the buffer held
// all of it; false otherwise.
template <class T, class F>
bool ReadWholeRecord(T& record, CTTBuffer& buffer, F&& read)
{
    T copy = record;
    read(copy);
    if (buffer.IsReadFailed())
        return false;
    record = copy;
    return true;
}

}  // namespace ravelo
