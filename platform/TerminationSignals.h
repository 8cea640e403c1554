#pragma once

namespace ravelo::platform {

// SIGTERM and SIGINT as ordinary events of a program's main loop instead of asynchronous
// handlers: the signals are blocked and read from a descriptor (signalfd), so that a request to
// end arrives at a well-defined place and the program can shut down in order.
//
// Block() must run before the program starts any thread: threads inherit the blocked set, and
// a signal that some thread does not block would be handled there with the default action.
class CTerminationSignals {
public:
    CTerminationSignals() = default;
    ~CTerminationSignals();
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

    // Blocks SIGTERM and SIGINT for the calling thread and opens the descriptor; false when
    // that fails (the signals then keep their default action).
    bool Block();
    // Closes the descriptor. The signals stay blocked: unblocking would let one that came
    // meanwhile end the program with the default action at its very end.
    void Release();

    // Readable when a signal is pending; -1 when not blocked.
    int GetDescriptor() const { return m_fd; }
    // The number of a pending signal, taken; 0 when none is pending. Never waits.
    int Take();

private:
    int m_fd = -1;
};

}  // namespace ravelo::platform
