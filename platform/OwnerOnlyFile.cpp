#include "platform/OwnerOnlyFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelo::platform {

Expected<void> WriteOwnerOnlyFile(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Unexpected(errno, path + ": " + std::strerror(errno));
    // An existing file keeps its mode through O_CREAT: narrow it before the bytes go in.
    if (::fchmod(fd, 0600) != 0) {
        const int error = errno;
        ::close(fd);
        return Unexpected(error, path + ": " + std::strerror(error));
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            return Unexpected(error, path + ": " + std::strerror(error));
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0)
        return Unexpected(errno, path + ": " + std::strerror(errno));
    return {};
}

}  // namespace ravelo::platform
