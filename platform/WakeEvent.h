#pragma once
// A descriptor that a poll waits on beside sockets, so that another thread can end the wait.

namespace ravelo::platform {

// Threads: Signal from any thread; the descriptor and Clear on the waiting thread.
class CWakeEvent {
public:
    CWakeEvent();
    ~CWakeEvent();
    CWakeEvent(const CWakeEvent&) = delete;
    CWakeEvent& operator=(const CWakeEvent&) = delete;

    // -1 when no descriptor could be made (a poll then simply times out).
    int Descriptor() const { return m_fd; }
    void Signal();
    void Clear();

private:
    int m_fd = -1;
};

}  // namespace ravelo::platform
