#include "platform/ThreadName.h"

#include <pthread.h>

namespace ravelo::platform {

void SetCurrentThreadName(const std::string& name)
{
    // Longer names are refused, not cut.
    const std::string cut = name.substr(0, 15);
    ::pthread_setname_np(::pthread_self(), cut.c_str());
}

}  // namespace ravelo::platform
