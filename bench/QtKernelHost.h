#pragma once
// The console's side of a kernel in a benchmark: notifications wake the window thread with one
// event each (the frame's message 0x4C8), which drains them; window-thread modules run there.
//
// Threads: the window thread, but Wake.

#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QEvent>

#include "bench/BenchSupport.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"

namespace ravelo::test {

constexpr QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x4C8);
// An event of the benchmark's own that the receiver also takes.
constexpr QEvent::Type kTimedEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// Receives the wake event and hands it to a function (the frame's 0x4C8 handler).
class CReceiver : public QObject {
public:
    std::function<void(QEvent*)> handle;
    bool event(QEvent* e) override
    {
        if (e->type() == kWakeEvent || e->type() == kTimedEvent) {
            handle(e);
            return true;
        }
        return QObject::event(e);
    }
};

// The console's side of the kernel: one coalesced event wakes the window thread, which drains.
class CQtHost : public CKernelObserver {
public:
    explicit CQtHost(CReceiver& receiver) : m_receiver(receiver)
    {
        receiver.handle = [this](QEvent*) { Drain(); };
    }
    ~CQtHost() override
    {
        delete m_kernel;
        m_kernel = nullptr;
    }
    void Wake() override
    {
        // One event per wake, as the console's frame gets them.
        QCoreApplication::postEvent(&m_receiver, new QEvent(kWakeEvent));
    }
    void Drain()
    {
        while (CMessage* note = Pop(false)) {
            Dispatch(note);
            delete note;
        }
    }
    void OnKernelReady(int64_t value) override
    {
        // Without a kernel the notifications are the benchmark's: they carry their time.
        if (m_kernel == nullptr)
            latencies.push_back(bench::NowNs() - value);
        else
            ready = true;
    }
    void OnModuleMessages(uint16_t moduleId) override
    {
        if (m_kernel != nullptr)
            if (CModuleContainer* c = m_kernel->FindModule(moduleId))
                c->ProcessMessages(false);
    }
    void OnModuleInitialized(uint16_t) override { ++initialized; }
    void OnAllModulesStopped() override { stopped = true; }
    CKernelThread& Kernel() { return *static_cast<CKernelThread*>(m_kernel); }

    std::vector<int64_t> latencies;
    bool ready = false;
    int initialized = 0;
    bool stopped = false;

private:
    CReceiver& m_receiver;
};

// Serves the window thread's events until done.
inline void SpinUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace ravelo::test
