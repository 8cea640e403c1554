/*
 * Turns SIGTERM and SIGINT into data that a main loop reads from a signalfd descriptor. One signal
 * set feeds both the thread's mask and the descriptor, so what is blocked is also what can be
 * read. Take hands out one signal per call; with m_fd at -1 it answers 0 and Release does nothing.
 */
#include "platform/TerminationSignals.h"

#include <cerrno>
#include <csignal>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace ravelo::platform {

namespace {

sigset_t TerminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

CTerminationSignals::~CTerminationSignals() { Release(); }

bool CTerminationSignals::Block()
{
    if (m_fd >= 0)
        return true;
    const sigset_t set = TerminationSet();
    // Masked before the descriptor exists, so a signal arriving in between stays pending and is
    // read later.
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return false;
    m_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return false;
    }
    return true;
}

void CTerminationSignals::Release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

int CTerminationSignals::Take()
{
    if (m_fd < 0)
        return 0;
    signalfd_siginfo info{};
    for (;;) {
        const ssize_t n = ::read(m_fd, &info, sizeof info);
        if (n == static_cast<ssize_t>(sizeof info))
            return static_cast<int>(info.ssi_signo);
        if (n < 0 && errno == EINTR)
            continue;
        return 0;
    }
}

}  // namespace ravelo::platform
