#include "platform/RandomBytes.h"

#include <sys/random.h>

#include <cerrno>

namespace ravelo::platform {

Expected<void> FillRandomBytes(void* buffer, size_t size)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Unexpected(errno, "getrandom");
        }
        filled += static_cast<size_t>(got);
    }
    return {};
}

}  // namespace ravelo::platform
