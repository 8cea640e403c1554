// A competitor as the data messages carry it, read and written again.

#include "framework/data/BaseCompetitor.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ravelo::fuzz::ReadAndWriteAgain<ravelo::CBaseCompetitor>(data, size);
    return 0;
}
