/*
 * Wraps a non-blocking eventfd counter: Signal adds one, Clear reads the sum and resets it to 0,
 * so three signals before a Clear make a single wake-up, and Clear without a signal returns at
 * once.
 */
#include "platform/WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace ravelo::platform {

CWakeEvent::CWakeEvent() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CWakeEvent::~CWakeEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CWakeEvent::Signal()
{
    const uint64_t one = 1;
    if (m_fd >= 0) [[maybe_unused]]
        const auto written = ::write(m_fd, &one, sizeof one);
}

void CWakeEvent::Clear()
{
    uint64_t count = 0;
    if (m_fd >= 0) [[maybe_unused]]
        const auto read = ::read(m_fd, &count, sizeof count);
}

}  // namespace ravelo::platform
