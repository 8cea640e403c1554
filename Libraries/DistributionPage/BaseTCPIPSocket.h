#pragma once
// One accepted client of a CBaseTCPIPServer. The server thread owns it (in
// the server's client list), calls Write when the socket is writable and
// destroys it when it is dead; other threads reach it only through the
// server, under the client-list lock. The protocol is one-way: nothing a
// client sends is ever read as data.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Libraries/DistributionPage/WindowsSocket.h"

namespace ravelo {

class CTTBuffer;
class CTTLogWriter;

class CBaseTCPIPSocket {
public:
    // socket: the calls this client makes; the client owns them.
    CBaseTCPIPSocket(SocketHandle handle, uint32_t address, std::string name, CTTLogWriter* log,
                     std::unique_ptr<WindowsSocketInterface> socket);
    // Logs the close, shuts the socket down, drains and closes it.
    virtual ~CBaseTCPIPSocket();
    CBaseTCPIPSocket(const CBaseTCPIPSocket&) = delete;
    CBaseTCPIPSocket& operator=(const CBaseTCPIPSocket&) = delete;

    // Sends what is pending, on the server thread; 1 after a complete send.
    // The base has nothing to send.
    virtual int Write() { return 0; }
    // description, third counter, address, handle, second counter, first
    // counter.
    virtual void Serialize(CTTBuffer& out);
    // Nothing waits to be sent.
    virtual bool IsIdle() const { return true; }
    // On the server thread, at each pass: the client has taken nothing for its stall time while
    // data waited for it (logged once); the server then closes it. The base never stalls.
    virtual bool HasStalled(std::chrono::steady_clock::time_point now)
    {
        (void)now;
        return false;
    }

    // Key "socket", priority 100.
    void Log(const std::string& text);

    SocketHandle GetHandle() const { return m_handle; }
    uint32_t GetAddress() const { return m_address; }
    bool IsOpen() const { return m_open.load() != 0; }
    // Marks the client for removal at the server's next pass.
    void MarkClosed() { m_open.store(0); }
    // Set by an owner once a client's first data is queued.
    bool IsReady() const { return m_ready.load(); }
    void SetReady(bool ready) { m_ready.store(ready); }
    // The one-shot mark of a client that nobody has been told of yet.
    bool TakeNewFlag() { return m_new.exchange(false); }
    // Nobody has taken the mark yet.
    bool IsNew() const { return m_new.load(); }

protected:
    struct SPeerProgress {
        bool stalled = false;
        size_t inSystem = 0;  // bytes the system still holds for the peer
    };
    // Server thread only. Whether the peer has taken nothing for the stall time while bytes
    // waited for it (here, with waitingHere, or in the system's send queue). What it took is
    // what was sent less what the system still holds: bytes handed to the socket are no
    // progress, since a peer that reads nothing has megabytes taken into the queues.
    SPeerProgress CheckPeerProgress(std::chrono::steady_clock::time_point now, std::chrono::milliseconds stallTime,
                                    uint64_t sent, bool waitingHere);

    WindowsSocketInterface& Socket() { return *m_socket; }
    CTTLogWriter* GetLog() const { return m_log; }

    std::string m_description;
    // Written by the server thread, read by the status writer.
    std::atomic<uint32_t> m_counter1{0};
    std::atomic<uint32_t> m_counter2{0};
    std::atomic<uint32_t> m_counter3{0};
    // Guards what a derived class queues.
    std::mutex m_lock;

private:
    std::atomic<uint32_t> m_open{1};
    std::atomic<bool> m_ready{true};
    std::atomic<bool> m_new{true};
    SocketHandle m_handle;
    uint32_t m_address;
    std::string m_name;
    CTTLogWriter* m_log;
    std::unique_ptr<WindowsSocketInterface> m_socket;
    // Server thread only: when the peer last took something (or nothing waited), and the most
    // it had taken then.
    std::chrono::steady_clock::time_point m_progressAt = std::chrono::steady_clock::now();
    uint64_t m_takenAtCheck = 0;
};

}  // namespace ravelo
