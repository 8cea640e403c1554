// A competitor as the data messages carry it, read and written again.

#include <cstring>

#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/TTBuffer.h"
#include "fuzz/FuzzSupport.h"

using namespace ravelo;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTTBuffer buffer(64);
    if (size > 0)
        buffer.WriteRaw(data, static_cast<uint32_t>(size));
    buffer.SetLength(static_cast<uint32_t>(size));
    buffer.Rewind();
    CBaseCompetitor competitor;
    competitor.Serialize(buffer, true);
    CTTBuffer written(64);
    competitor.Serialize(written, false);
    return 0;
}
