#pragma once
// Waiting on many descriptors at once (poll, so there is no descriptor
// limit), with a time-out finer than a millisecond.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Expected.h"

namespace ravelo::platform {

// Filled anew before every wait; used by one thread.
class CSocketPoll {
public:
    // The entry's index; read and write say what to wait for. Hang-ups and
    // errors are always reported.
    size_t Add(int fd, bool read, bool write);
    void Clear() { m_fds.clear(); }
    size_t Size() const { return m_fds.size(); }

    // The number of entries with something to report (0 on time-out); a
    // negative time-out waits without a limit. Interrupted waits resume.
    Expected<int> Wait(int64_t timeoutMicroseconds);

    bool IsReadable(size_t index) const;
    bool IsWritable(size_t index) const;
    // Error, hang-up or an invalid descriptor.
    bool HasFailed(size_t index) const;

private:
    struct SEntry {
        int fd;
        short events;
        short revents;
    };
    std::vector<SEntry> m_fds;
};

}  // namespace ravelo::platform
