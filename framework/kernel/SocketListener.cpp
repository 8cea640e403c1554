/*
 * Takes connections from the listening socket and passes each through two threads to the kernel's
 * queue. The accept thread drops those over the link limits and puts the rest in m_handoff; the
 * hello thread moves them to its own list, collects their hellos under a deadline and posts the
 * good ones. A socket has one owner at a time, and whoever holds it last without passing it on
 * closes it. Stop wakes both threads through m_stop and joins them before it closes what is left.
 */
#include "framework/kernel/SocketListener.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>

#include <poll.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/SocketPair.h"
#include "framework/kernel/ZTLMessageQueue.h"

namespace ravelo {

namespace {

using platform::kNoSocket;
using platform::SocketHandle;

// Steady time, so that setting the system clock neither expires nor prolongs a handshake.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CSocketListener::CSocketListener(CZTLMessageQueue* kernel) : m_kernel(kernel), m_acceptEnded(0, 100000) {}

CSocketListener::~CSocketListener() { Stop(); }

bool CSocketListener::Start(std::string& error)
{
    if (m_listening.load())
        return true;
    const Expected<SocketHandle> created = platform::CreateTcpSocket();
    if (!created) {
        error = "Could not start the Socket Listener: creating a new socket failed";
        return false;
    }
    const SocketHandle s = *created;
    // Without a package the port is 0, which lets the system pick a free one; BoundPort below then
    // tells which.
    const uint32_t programType = g_pPackage ? g_pPackage->GetProgramType() : CPackage::kProgramServer;
    const uint16_t port = g_pPackage ? g_pPackage->GetPort(programType, 255) : 0;
    Expected<void> listening = platform::BindTcp(s, port);
    if (listening)
        listening = platform::ListenTcp(s, kBacklog);
    if (!listening) {
        const int code = listening.error().code;
        platform::CloseSocket(s);
        DebugPrint("   - Connection service -NOT- started on port %d.\r\n", static_cast<int>(port));
        DebugPrint("     Reason: listen-socket error (%d).\r\n", code);
        error =
            "Could not start the Socket Listener on port " + std::to_string(port) + ": Error " + std::to_string(code);
        return false;
    }
    m_socket = s;
    m_port = platform::BoundPort(s).value_or(port);
    DebugPrint("   - Connection service started on port %d.\r\n", static_cast<int>(m_port));
    // A previous Stop leaves m_stop signalled. It is reset, and m_listening set, before the
    // threads start, since either would end them at once.
    m_stop.Reset();
    m_listening.store(true);
    m_helloThread = std::thread(&CSocketListener::HelloThread, this);
    m_acceptThread = std::thread(&CSocketListener::AcceptThread, this);
    return true;
}

void CSocketListener::Stop()
{
    // The exchange lets one call do the work; a later one, such as the destructor's after an
    // explicit Stop, returns here.
    if (!m_listening.exchange(false))
        return;
    m_stop.Signal();
    if (m_acceptThread.joinable()) {
        m_acceptEnded.Wait();
        m_acceptThread.join();
    }
    if (m_helloThread.joinable())
        m_helloThread.join();
    // Closed only after both joins, so that the accept thread cannot use a number the system has
    // already given to another socket.
    platform::CloseSocket(m_socket);
    m_socket = kNoSocket;
    // Connections accepted but not yet picked up by the hello thread are still owned by this list.
    std::lock_guard<std::mutex> lock(m_handoffLock);
    for (SPending& p : m_handoff)
        platform::CloseSocket(p.socket);
    m_handoff.clear();
    DebugPrint("   - Connection service stopped.\r\n");
}

void CSocketListener::AcceptThread()
{
    while (m_listening.load()) {
        const Expected<platform::WaitResult> w = platform::WaitReadable(m_socket, -1, &m_stop);
        if (w && *w == platform::WaitResult::kWoken)
            break;
        // A failed wait is carried on as a failed accept, so both share the error branch below.
        const Expected<platform::SAccepted> accepted =
            w ? platform::AcceptTcp(m_socket) : Expected<platform::SAccepted>(Unexpected(w.error()));
        if (!accepted) {
            // Out of descriptors and the like: not a reason to spin.
            const int error = accepted.error().code;
            // EAGAIN and ECONNABORTED concern a single connection and are retried at once. Other
            // errors pause on m_stop, so that Stop can cut the pause short.
            if (error != EAGAIN && error != ECONNABORTED)
                m_stop.WaitSignalled(100);
            continue;
        }
        // Over the link limits: refused before its hello costs anything.
        if (!CSocketPair::HasRoomFor(accepted->peerAddress)) {
            platform::CloseSocket(accepted->socket);
            NoteRefused();
            continue;
        }
        SPending pending;
        pending.socket = accepted->socket;
        pending.address = accepted->peerAddress;
        // The time runs from the accept and is not extended when part of a hello arrives.
        pending.deadlineMs = NowMs() + CSocketPair::GetTimings().handshakeMs;
        {
            std::lock_guard<std::mutex> lock(m_handoffLock);
            m_handoff.push_back(pending);
        }
        m_handoffSignal.Signal();
    }
    m_acceptEnded.Release();
}

void CSocketListener::HelloThread()
{
    std::vector<SPending> pending;
    std::vector<pollfd> fds;
    while (m_listening.load()) {
        fds.clear();
        // Slots 0 and 1 are the wake-ups, so pending[i] is polled at fds[i + 2]. Pending must not
        // change between the poll and the loop that reads the results.
        fds.push_back({m_stop.Handle(), POLLIN, 0});
        fds.push_back({m_handoffSignal.Handle(), POLLIN, 0});
        int64_t next = -1;
        for (const SPending& p : pending) {
            fds.push_back({p.socket, POLLIN, 0});
            next = next < 0 ? p.deadlineMs : std::min(next, p.deadlineMs);
        }
        // The poll sleeps until the earliest deadline: 1500 ms when that is 6000 and now is 4500,
        // 0 when it has passed, and without limit when nothing is pending.
        const int timeout = next < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, next - NowMs()));
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents != 0)
            break;
        const int64_t now = NowMs();
        std::vector<SPending> kept;
        for (size_t i = 0; i < pending.size(); ++i) {
            SPending& p = pending[i];
            bool done = false;
            if (fds[i + 2].revents != 0) {
                const Expected<size_t> n =
                    platform::ReceiveSome(p.socket, p.hello + p.received, sizeof p.hello - p.received);
                // A hello may come in parts: 40 bytes and later 45 fill the 85. A result of 0
                // bytes means the peer has closed, while EAGAIN keeps the connection waiting.
                if (n && *n > 0) {
                    p.received += *n;
                    if (p.received == sizeof p.hello) {
                        FinishHello(p);
                        done = true;
                    }
                } else if (n || n.error().code != EAGAIN) {
                    platform::CloseSocket(p.socket);
                    done = true;
                }
            }
            if (!done && now >= p.deadlineMs) {
                platform::CloseSocket(p.socket);
                done = true;
            }
            if (!done)
                kept.push_back(p);
        }
        pending.swap(kept);
        if (fds[1].revents != 0) {
            // Reset before the list is taken: a connection added afterwards signals again and is
            // not missed. The other order could wipe out its signal and leave it waiting.
            m_handoffSignal.Reset();
            std::lock_guard<std::mutex> lock(m_handoffLock);
            for (SPending& p : m_handoff)
                AddPending(pending, p);
            m_handoff.clear();
        }
    }
    for (SPending& p : pending)
        platform::CloseSocket(p.socket);
}

// A ninth connection from one address replaces the oldest of its eight. If eight addresses hold 8
// each, the table of 64 is full, and a newcomer from another address closes the oldest of the
// numerically lowest, as ties keep the first one found.
void CSocketListener::AddPending(std::vector<SPending>& pending, const SPending& p)
{
    std::map<uint32_t, size_t> byAddress;
    for (const SPending& q : pending)
        ++byAddress[q.address];
    uint32_t crowded = p.address;
    bool makeRoom = byAddress[p.address] >= kMaxPendingPerAddress;
    if (!makeRoom && pending.size() >= kMaxPendingHellos) {
        makeRoom = true;
        for (const auto& [address, count] : byAddress)
            if (count > byAddress[crowded])
                crowded = address;
    }
    if (makeRoom) {
        // pending is in the order of arrival: the first of that address is its oldest.
        const auto oldest =
            std::find_if(pending.begin(), pending.end(), [&](const SPending& q) { return q.address == crowded; });
        if (oldest != pending.end()) {
            platform::CloseSocket(oldest->socket);
            pending.erase(oldest);
        }
    }
    pending.push_back(p);
}

void CSocketListener::NoteRefused()
{
    ++m_refused;
    const int64_t now = NowMs();
    // Refusals at 5000, 5300, 5900 and 6100 ms give a message for 1 at 5000 and one for 3 at 6100.
    // No timer runs, so a count left over waits for the next refusal.
    if (now - m_refusedToldMs < 1000 || m_kernel == nullptr)
        return;
    m_refusedToldMs = now;
    const std::string text = "Refused " + std::to_string(m_refused) + " connections over the link limits";
    m_refused = 0;
    auto* msg = new CMessage(ADD_LOG, 0, 0, 0);
    CLogItem item("linkrefused", text, 50, 0);
    *msg << item;
    m_kernel->Push(msg);
}

void CSocketListener::FinishHello(SPending& p)
{
    // Decode takes an array of exactly SHello::kSize bytes, so the size of SPending::hello has to
    // match it.
    const SHello peer = SHello::Decode(p.hello);
    const SHello self = SHello::Own();
    uint8_t own[SHello::kSize];
    self.Encode(own);
    // The answer goes out before the versions are compared, so a peer of another version still
    // learns this program's. A partial send counts as a failure.
    const Expected<size_t> sent = platform::SendSome(p.socket, own, sizeof own, nullptr, 0);
    if (sent.value_or(0) != sizeof own || peer.protocolVersion != self.protocolVersion || m_kernel == nullptr) {
        platform::CloseSocket(p.socket);
        return;
    }
    auto* accept = new CMessage(CONNECTION_ACCEPT, 0, 0, 0);
    accept->Write(peer.protocolVersion).Write(peer.productId).Write(peer.programType);
    accept->WriteText(peer.name);
    accept->Write(peer.computerId).Write(p.address).Write(peer.kernelId);
    // From here the message carries the socket to the kernel, and the listener no longer closes
    // it.
    accept->Write(static_cast<uint32_t>(p.socket));
    m_kernel->Push(accept);
}

}  // namespace ravelo
