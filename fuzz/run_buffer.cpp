// A run as the data messages carry it, read and written again.

#include "framework/data/BaseRun.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ravelo::fuzz::ReadAndWriteAgain<ravelo::CBaseRun>(data, size);
    return 0;
}
