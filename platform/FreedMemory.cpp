/*
 * Trims the heap through glibc; with another C library ReturnFreedMemory does nothing.
 */
#include "platform/FreedMemory.h"

#include <malloc.h>

namespace ravelo::platform {

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace ravelo::platform
