#include "platform/SocketPoll.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <time.h>

namespace ravelo::platform {

size_t CSocketPoll::Add(int fd, bool read, bool write)
{
    short events = 0;
    if (read)
        events |= POLLIN;
    if (write)
        events |= POLLOUT;
    m_fds.push_back({fd, events, 0});
    return m_fds.size() - 1;
}

Expected<int> CSocketPoll::Wait(int64_t timeoutMicroseconds)
{
    std::vector<pollfd> fds(m_fds.size());
    for (size_t i = 0; i < m_fds.size(); ++i)
        fds[i] = {m_fds[i].fd, m_fds[i].events, 0};
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::microseconds(timeoutMicroseconds < 0 ? 0 : timeoutMicroseconds);
    for (;;) {
        timespec limit{};
        timespec* wait = nullptr;
        if (timeoutMicroseconds >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
            const int64_t nanoseconds = left > 0 ? left : 0;
            limit.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
            limit.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
            wait = &limit;
        }
        const int ready = ::ppoll(fds.data(), fds.size(), wait, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Unexpected(errno, std::strerror(errno));
        for (size_t i = 0; i < m_fds.size(); ++i)
            m_fds[i].revents = fds[i].revents;
        return ready;
    }
}

bool CSocketPoll::IsReadable(size_t index) const { return (m_fds[index].revents & POLLIN) != 0; }

bool CSocketPoll::IsWritable(size_t index) const { return (m_fds[index].revents & POLLOUT) != 0; }

bool CSocketPoll::HasFailed(size_t index) const { return (m_fds[index].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0; }

}  // namespace ravelo::platform
