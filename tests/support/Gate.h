#pragma once
// A gate that threads of a test wait at until the test opens it: a busy module handler, a kernel
// that holds its queue, a peer that must not answer yet.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "tests/support/WaitUntil.h"

namespace ravelo::test {

class Gate {
public:
    explicit Gate(bool open = false) : m_open(open) {}
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // Waits while the gate is closed; notes that a thread came to it.
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    // True once a thread came to the gate (whether or not it passed), false when the time is up.
    bool WaitEntered(std::chrono::milliseconds timeout = kWaitTimeout)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_entered; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = false;
    }

private:
    std::mutex m_lock;  // guards m_open and m_entered
    std::condition_variable m_changed;
    bool m_open;
    bool m_entered = false;
};

}  // namespace ravelo::test
