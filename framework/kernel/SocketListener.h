#pragma once
// Accepts the kernel links of other programs on this program's kernel port
// (servers only; a console never listens). The accept thread only accepts;
// a second thread exchanges the hellos of all new connections at once, each
// within the handshake time, so that a peer that connects and says nothing
// holds up nobody. A connection whose hello has the own protocol version is
// handed to the kernel as CONNECTION_ACCEPT.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Semaphore.h"
#include "platform/Socket.h"

namespace ravelo {

class CZTLMessageQueue;

// Threads: Start and Stop on the kernel thread; the accept thread and the hello
// thread are its own; m_handoffLock guards the sockets handed from the first to
// the second.
class CSocketListener {
public:
    // Connections the system completes before the accept thread takes them:
    // under a burst of connections a short queue drops the connection
    // attempts of everyone, who then wait a second or more to try again.
    static constexpr int kBacklog = 128;
    // Connections whose hello is awaited at the same time, in all and from
    // one address. A newcomer that finds no room closes the oldest of its own
    // address, or when the table is full the oldest of the busiest address:
    // silent connections from one place lock out nobody else.
    static constexpr size_t kMaxPendingHellos = 64;
    static constexpr size_t kMaxPendingPerAddress = 8;

    explicit CSocketListener(CZTLMessageQueue* kernel);
    // Stops listening.
    virtual ~CSocketListener();

    CSocketListener(const CSocketListener&) = delete;
    CSocketListener& operator=(const CSocketListener&) = delete;

    // Listens on the package's kernel port for its program type; false with
    // error set when the port cannot be had. True at once while listening.
    bool Start(std::string& error);
    // Only while listening: ends both threads and closes every socket.
    void Stop();
    bool IsListening() const { return m_listening.load(); }
    uint16_t GetPort() const { return m_port; }

private:
    struct SPending {
        platform::SocketHandle socket = platform::kNoSocket;
        uint32_t address = 0;
        uint8_t hello[85] = {};
        size_t received = 0;
        int64_t deadlineMs = 0;
    };

    void AcceptThread();
    void HelloThread();
    // Takes p into pending, closing what must make room for it.
    static void AddPending(std::vector<SPending>& pending, const SPending& p);
    // Connections refused for the link limits are told once a second.
    void NoteRefused();
    // The peer's hello is complete: answer it and hand the socket on, or
    // close it.
    void FinishHello(SPending& pending);

    CZTLMessageQueue* m_kernel;
    platform::SocketHandle m_socket = platform::kNoSocket;
    std::atomic<bool> m_listening{false};
    platform::CSemaphore m_acceptEnded;

    uint16_t m_port = 0;
    platform::CSocketWake m_stop;
    platform::CSocketWake m_handoffSignal;
    std::mutex m_handoffLock;
    std::vector<SPending> m_handoff;
    std::thread m_acceptThread;
    std::thread m_helloThread;
    // Accept thread only.
    uint32_t m_refused = 0;
    int64_t m_refusedToldMs = 0;
};

}  // namespace ravelo
