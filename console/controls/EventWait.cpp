/*
 * Polls a condition while the window thread's events go on being handled, and waits for a host
 * lookup that way.
 */
#include "console/controls/EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include "platform/HostLookup.h"

namespace ravelo {

namespace {

constexpr int kResolveTimeoutMs = 3000;

}  // namespace

bool WaitProcessingEvents(int timeoutMs, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // done() is tested before the clock, so a timeoutMs of 0 still tests it once.
        if (clock.elapsed() >= timeoutMs)
            return false;
        // Handlers run from here, so callers can be re-entered before the wait ends.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

std::optional<uint32_t> ResolveHostWaiting(const std::string& host)
{
    const platform::CHostLookup lookup(host);
    WaitProcessingEvents(kResolveTimeoutMs, [&] { return lookup.IsDone(); });
    return lookup.GetAddress();
}

}  // namespace ravelo
