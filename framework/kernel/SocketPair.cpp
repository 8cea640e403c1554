#include "framework/kernel/SocketPair.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>

#include "framework/kernel/ErrorReport.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LittleEndian.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

using Clock = std::chrono::steady_clock;
using platform::kNoSocket;
using platform::SocketHandle;
using platform::WaitResult;

constexpr size_t kMaxLogText = 127;
// A payload is read in steps of this size, so that a header alone never
// makes the link allocate what its length claims.
constexpr uint32_t kReceiveStep = 1u << 20;

std::atomic<uint32_t> g_tickMs{1000};
std::atomic<uint32_t> g_keepAliveTicks{5};
std::atomic<uint32_t> g_giveUpTicks{30};
std::atomic<uint32_t> g_handshakeMs{5000};
std::atomic<uint32_t> g_maxPayload{CSocketPair::kDefaultMaxPayload};
std::atomic<uint32_t> g_nextReference{1};

// Never 0, which marks a message made in this process.
uint32_t NextReference()
{
    uint32_t reference = 0;
    while (reference == 0)
        reference = g_nextReference.fetch_add(1);
    return reference;
}

void Put16(uint8_t* p, uint16_t v) { PutLittleEndian<uint16_t>(p, v); }
void Put32(uint8_t* p, uint32_t v) { PutLittleEndian<uint32_t>(p, v); }
void Put64(uint8_t* p, int64_t v) { PutLittleEndian<int64_t>(p, v); }
uint16_t Get16(const uint8_t* p) { return GetLittleEndian<uint16_t>(p); }
uint32_t Get32(const uint8_t* p) { return GetLittleEndian<uint32_t>(p); }
int64_t Get64(const uint8_t* p) { return GetLittleEndian<int64_t>(p); }

void EncodeHeader(const CMessage& m, uint8_t (&h)[CSocketPair::kHeaderSize])
{
    Put16(h + 0, m.GetType());
    Put16(h + 2, m.GetDestModule());
    Put32(h + 4, m.GetDestKernel());
    Put64(h + 8, m.GetDestComputer());
    Put16(h + 16, m.GetSourceModule());
    Put32(h + 18, m.GetSourceKernel());
    Put64(h + 22, m.GetSourceComputer());
    Put32(h + 30, m.GetVersion());
    Put64(h + 34, m.GetContext());
    Put16(h + 42, m.GetOriginModule());
    Put32(h + 44, m.GetOriginKernel());
    Put64(h + 48, m.GetOriginComputer());
    h[56] = m.IsRequest() ? 1 : 0;
    h[57] = m.IsNoAnswer() ? 1 : 0;
    h[58] = m.GetReserved();
    Put32(h + 59, m.GetLength());
}

CMessage* DecodeHeader(const uint8_t (&h)[CSocketPair::kHeaderSize], int32_t& length)
{
    auto* m = new CMessage(Get16(h + 0), Get16(h + 2), Get32(h + 4), Get64(h + 8));
    m->SetSource(Get16(h + 16), Get32(h + 18), Get64(h + 22));
    m->SetContext(Get64(h + 34));
    m->SetOrigin(Get16(h + 42), Get32(h + 44), Get64(h + 48));
    // After SetSource, which stamps this program's version.
    m->SetFlags(h[56] != 0, h[57] != 0, h[58], Get32(h + 30));
    length = static_cast<int32_t>(Get32(h + 59));
    return m;
}

// What the links and the listener tell their own kernel; never taken from
// the network, where it could hand the kernel a socket number or remove
// another program's entry.
bool IsLinkNotification(uint16_t type) { return type >= CONNECTION_ACCEPT && type <= LINK_FAILED; }

}  // namespace

// --- Hello and description ---------------------------------------------------

SHello SHello::Own()
{
    SHello h;
    if (g_pPackage != nullptr) {
        h.protocolVersion = g_pPackage->GetProtocolVersion();
        h.productId = g_pPackage->GetProductId();
        h.programType = g_pPackage->GetProgramType();
        h.computerId = static_cast<int64_t>(g_pPackage->GetComputerId());
        h.kernelId = g_pPackage->GetProcessId();
        h.name = g_pPackage->GetHostName();
    }
    return h;
}

void SHello::Encode(uint8_t (&bytes)[kSize]) const
{
    std::memset(bytes, 0, sizeof bytes);
    Put32(bytes + 0, protocolVersion);
    bytes[4] = productId;
    Put32(bytes + 5, programType);
    Put64(bytes + 9, computerId);
    Put32(bytes + 17, kernelId);
    std::memcpy(bytes + 21, name.data(), std::min<size_t>(name.size(), kNameSize - 1));
}

SHello SHello::Decode(const uint8_t (&bytes)[kSize])
{
    SHello h;
    h.protocolVersion = Get32(bytes + 0);
    h.productId = bytes[4];
    h.programType = Get32(bytes + 5);
    h.computerId = Get64(bytes + 9);
    h.kernelId = Get32(bytes + 17);
    const char* name = reinterpret_cast<const char*>(bytes + 21);
    h.name.assign(name, strnlen(name, kNameSize));
    return h;
}

void SLinkDescription::Write(CTTBuffer& b) const
{
    b.Write(reference).Write(protocolVersion).Write(productId).Write(programType);
    b.WriteText(name);
    b.Write(computerId).Write(ip).Write(kernelId);
}

bool SLinkDescription::Read(CTTBuffer& b)
{
    b.Read(reference).Read(protocolVersion).Read(productId).Read(programType);
    b.ReadText(name);
    b.Read(computerId).Read(ip).Read(kernelId);
    return !b.IsReadFailed();
}

// --- Settings -------------------------------------------------------------------

void CSocketPair::SetTimings(const SLinkTimings& t)
{
    g_tickMs.store(std::max<uint32_t>(t.tickMs, 1));
    g_keepAliveTicks.store(std::max<uint32_t>(t.keepAliveTicks, 1));
    g_giveUpTicks.store(std::max<uint32_t>(t.giveUpTicks, 1));
    g_handshakeMs.store(std::max<uint32_t>(t.handshakeMs, 1));
}

SLinkTimings CSocketPair::GetTimings()
{
    return SLinkTimings{g_tickMs.load(), g_keepAliveTicks.load(), g_giveUpTicks.load(), g_handshakeMs.load()};
}

void CSocketPair::SetMaxPayload(uint32_t bytes) { g_maxPayload.store(std::min<uint32_t>(bytes, 0x7FFFFFFFu)); }

uint32_t CSocketPair::GetMaxPayload() { return g_maxPayload.load(); }

const char* CSocketPair::ProgramTypeName(uint32_t programType)
{
    switch (programType) {
    case 0:
        return "Data Server";
    case 1:
        return "Result Server";
    case 3:
        return "Console";
    default:
        return "";
    }
}

// --- Life cycle -------------------------------------------------------------------

CSocketPair::CSocketPair(uint8_t product, uint32_t programType, const std::string& name, int64_t computerId,
                         uint32_t ip, uint32_t kernelId, CZTLMessageQueue* target)
    : m_peerProduct(product),
      m_peerProgramType(programType),
      m_peerKernel(kernelId),
      m_peerName(name),
      m_peerIp(ip),
      m_peerComputer(computerId),
      m_senderEnded(0, kMaximumCount),
      m_receiverEnded(0, kMaximumCount),
      m_target(target),
      m_reference(NextReference())
{
}

CSocketPair::~CSocketPair() { Close(false); }

bool CSocketPair::Connect(uint16_t port)
{
    if (m_socket.load() != kNoSocket || m_connectThread.joinable() || m_closing.load())
        return false;
    m_port = port;
    m_connectThread = std::thread(&CSocketPair::ConnectThread, this);
    return true;
}

bool CSocketPair::Attach(SocketHandle s)
{
    if (m_socket.load() != kNoSocket || m_closing.load() || m_connectThread.joinable()) {
        platform::CloseSocket(s);
        return false;
    }
    m_running.store(true);
    platform::SetKeepAlive(s, false);
    platform::SetLingerOff(s);
    platform::SetNoDelay(s, true);
    m_socket.store(s);
    // Before anything the peer sends: the kernel takes the link as opened
    // before it reads the peer's first message.
    Notify(CONNECTION_OPENED);
    StartTransfer();
    Log("connectionaccept", "Connection accepted from", 100);
    return true;
}

void CSocketPair::Close(bool notify)
{
    if (m_closing.exchange(true))
        return;
    m_running.store(false);
    platform::ShutdownSocket(m_socket.load());
    m_wake.Signal();
    if (m_connectThread.joinable())
        m_connectThread.join();
    // The connect thread may have started the transfer before it saw us.
    const SocketHandle s = m_socket.load();
    platform::ShutdownSocket(s);

    CZTLMessageQueue::Push(new CMessage(0, 0, 0, 0));
    if (m_sendThread.joinable()) {
        m_senderEnded.Wait();
        m_sendThread.join();
    }
    if (s != kNoSocket)
        Log("socketclosed", "Closed socket to", 100);
    // The socket is closed only once no thread can use its number any more.
    if (m_receiveThread.joinable()) {
        m_receiverEnded.Wait();
        m_receiveThread.join();
    }
    m_socket.store(kNoSocket);
    platform::CloseSocket(s);
    if (notify)
        Notify(CONNECTION_CLOSED);
}

void CSocketPair::StartTransfer()
{
    m_silentTicks = 0;
    m_sendThread = std::thread(&CSocketPair::SendThread, this);
    m_receiveThread = std::thread(&CSocketPair::ReceiveThread, this);
}

// --- Notifications ---------------------------------------------------------------

SLinkDescription CSocketPair::Describe() const
{
    SLinkDescription d;
    d.reference = m_reference;
    d.protocolVersion = m_peerProtocol;
    d.productId = m_peerProduct;
    d.programType = m_peerProgramType;
    d.name = m_peerName;
    d.computerId = m_peerComputer;
    d.ip = m_peerIp;
    d.kernelId = m_peerKernel;
    return d;
}

void CSocketPair::Notify(uint16_t type)
{
    if (m_target == nullptr)
        return;
    auto* msg = new CMessage(type, 0, 0, 0);
    Describe().Write(*msg);
    m_target->Push(msg);
}

void CSocketPair::Log(const char* key, const std::string& text, uint8_t priority)
{
    if (m_target == nullptr)
        return;
    char address[32];
    FormatIpAddress(address, sizeof address, m_peerIp);
    const SocketHandle s = m_socket.load();
    char number[16];
    std::snprintf(number, sizeof number, "0x%04X", static_cast<unsigned>(s < 0 ? 0xFFFF : s));
    std::string line = text + " " + ProgramTypeName(m_peerProgramType) + " [" + m_peerName + ", " + address + ", " +
                       number + "]";
    if (line.size() > kMaxLogText)
        line.resize(kMaxLogText);
    CLogItem item(key, line, priority, static_cast<uint32_t>(s));
    auto* msg = new CMessage(ADD_LOG, 0, 0, 0);
    *msg << item;
    m_target->Push(msg);
}

// --- Connect thread --------------------------------------------------------------

bool CSocketPair::ReadForHandshake(uint8_t* data, size_t size)
{
    const SocketHandle s = m_socket.load();
    const auto deadline = Clock::now() + std::chrono::milliseconds(GetTimings().handshakeMs);
    size_t got = 0;
    while (got < size) {
        const Expected<size_t> n = platform::ReceiveSome(s, data + got, size - got);
        if (n && *n > 0) {
            got += *n;
            continue;
        }
        if (n || n.error().code != EAGAIN)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        const Expected<WaitResult> wait = platform::WaitReadable(s, static_cast<int>(left), &m_wake);
        if (!wait || *wait != WaitResult::kReady)
            return false;
    }
    return true;
}

void CSocketPair::ConnectThread()
{
    uint32_t address = m_peerIp;
    if (g_pPackage != nullptr && address == g_pPackage->GetIpAddress())
        address = htonl(0x7F000001u);
    const Expected<SocketHandle> created = platform::CreateTcpSocket();
    const SocketHandle s = created.value_or(kNoSocket);
    // No limit of its own: the connect ends when the system's ends or Close wakes it.
    if (created && platform::ConnectTcp(s, address, m_port, -1, &m_wake)) {
        platform::SetNoDelay(s, true);
        m_socket.store(s);
        uint8_t hello[SHello::kSize];
        const SHello own = SHello::Own();
        own.Encode(hello);
        std::string failure;
        uint8_t peer[SHello::kSize] = {};
        if (SendAll(hello, sizeof hello, nullptr, 0, failure) && ReadForHandshake(peer, 4))
            m_peerProtocol = Get32(peer);
        bool opened = false;
        if (m_peerProtocol != 0 && m_peerProtocol == own.protocolVersion) {
            if (ReadForHandshake(peer + 4, SHello::kSize - 4)) {
                const SHello h = SHello::Decode(peer);
                m_peerProduct = h.productId;
                m_peerProgramType = h.programType;
                m_peerComputer = h.computerId;
                m_peerKernel = h.kernelId;
                m_peerName = h.name;
                opened = true;
            } else {
                // Half a hello is no answer at all.
                m_peerProtocol = 0;
            }
        }
        if (opened && !m_closing.load()) {
            m_running.store(true);
            Notify(LINK_OPENED);
            // Both before the receiver posts the peer's first message.
            Notify(CONNECTION_OPENED);
            StartTransfer();
            Log("socketopened", "Socket opened connection to", 100);
            return;
        }
        if (!m_closing.load())
            Log("socketopenfailed", "Socket Failed to open connection (version mismatch)", 50);
        m_socket.store(kNoSocket);
        platform::CloseSocket(s);
    } else {
        platform::CloseSocket(s);
    }
    Notify(LINK_FAILED);
}

// --- Send thread -----------------------------------------------------------------

bool CSocketPair::PassesGuardOut(const CMessage& msg) const
{
    if (IsTrusted())
        return true;
    const uint16_t type = msg.GetType();
    return msg.GetSourceModule() == 0 && (type == KEEP_ALIVE || type == LINK_CHALLENGE || type == LINK_VERDICT);
}

void CSocketPair::SendThread()
{
    for (;;) {
        CMessage* msg = Pop(true);
        if (m_closing.load()) {
            delete msg;
            break;
        }
        if (msg == nullptr)
            continue;
        // After a failure the socket is left to the receive side to give up.
        if (m_running.load() && PassesGuardOut(*msg)) {
            std::string failure;
            if (!SendFrame(*msg, failure)) {
                if (m_running.load())
                    Log("failsent", "Failed to sent on socket [" + failure + "]", 50);
                if (!m_closing.load())
                    m_running.store(false);
            }
        }
        // Sent or not, an error report has gone as far as this program takes it.
        if (msg->GetType() == ADD_LOG_ERROR)
            NoteErrorReportPassedOn();
        delete msg;
    }
    m_senderEnded.Release();
}

bool CSocketPair::SendAll(const uint8_t* head, size_t headSize, const uint8_t* data, size_t size, std::string& failure)
{
    const SocketHandle s = m_socket.load();
    while (headSize + size > 0) {
        const Expected<size_t> sent = headSize > 0 ? platform::SendSome(s, head, headSize, data, size)
                                                   : platform::SendSome(s, data, size, nullptr, 0);
        if (sent && *sent > 0) {
            size_t n = *sent;
            const size_t fromHead = std::min(n, headSize);
            head += fromHead;
            headSize -= fromHead;
            n -= fromHead;
            data += n;
            size -= n;
            continue;
        }
        if (!sent && sent.error().code == EAGAIN) {
            const Expected<WaitResult> w = platform::WaitWritable(s, -1, &m_wake);
            if (w && *w == WaitResult::kReady)
                continue;
            failure = !w ? "Select" : "Socket closed";
            return false;
        }
        if (!m_closing.load())
            m_running.store(false);
        failure = "send: socket closed";
        return false;
    }
    return true;
}

bool CSocketPair::SendFrame(const CMessage& msg, std::string& failure)
{
    const Expected<WaitResult> writable = platform::WaitWritable(m_socket.load(), -1, &m_wake);
    if (!writable || *writable != WaitResult::kReady) {
        failure = !writable ? "Select" : "Socket closed";
        return false;
    }
    uint8_t header[kHeaderSize];
    EncodeHeader(msg, header);
    const uint8_t* payload = msg.GetData();
    const uint32_t length = msg.GetLength();
    // The header goes with the first chunk: one segment for a small message.
    uint32_t sent = std::min(length, kSendChunk);
    if (!SendAll(header, sizeof header, payload, sent, failure))
        return false;
    while (sent < length) {
        const uint32_t chunk = std::min(length - sent, kSendChunk);
        if (!SendAll(nullptr, 0, payload + sent, chunk, failure))
            return false;
        sent += chunk;
    }
    return true;
}

// --- Receive thread --------------------------------------------------------------

bool CSocketPair::PassesGuardIn(const CMessage& msg) const
{
    if (IsTrusted())
        return true;
    return msg.GetType() == LINK_PROOF && msg.GetSourceModule() == 0 && msg.GetDestModule() == 0;
}

void CSocketPair::PushKeepAlive(bool request)
{
    auto* msg = new CMessage(KEEP_ALIVE, 0, m_peerKernel, m_peerComputer);
    msg->SetSource(0, OwnKernelId(), OwnComputerId());
    if (request)
        msg->Write(static_cast<uint32_t>(1));
    Push(msg);
}

void CSocketPair::GiveUp()
{
    m_running.store(false);
    Log("connectionnoresponse", "No response from the socket", 50);
}

CSocketPair::ReadResult CSocketPair::ReadExact(uint8_t* data, size_t size)
{
    const SocketHandle s = m_socket.load();
    size_t got = 0;
    while (got < size) {
        const Expected<size_t> n = platform::ReceiveSome(s, data + got, size - got);
        if (n && *n > 0) {
            got += *n;
            m_silentTicks = 0;
            continue;
        }
        if (n || n.error().code != EAGAIN)
            return ReadResult::kClosed;
        const Expected<WaitResult> wait = platform::WaitReadable(s, static_cast<int>(GetTimings().tickMs), &m_wake);
        if (!wait)
            return ReadResult::kClosed;
        switch (*wait) {
        case WaitResult::kReady:
        case WaitResult::kException:
            break;
        case WaitResult::kTimeout:
            // A peer that stops within a frame is as silent as one between frames.
            if (++m_silentTicks >= GetTimings().giveUpTicks)
                return ReadResult::kSilent;
            break;
        case WaitResult::kWoken:
            return ReadResult::kWoken;
        }
    }
    return ReadResult::kDone;
}

CMessage* CSocketPair::ReceiveMessage()
{
    const SLinkTimings timings = GetTimings();
    const Expected<WaitResult> wait = platform::WaitReadable(m_socket.load(), static_cast<int>(timings.tickMs), &m_wake);
    if (!wait) {
        const int error = wait.error().code;
        Log("failselect", "Failed to poll socket: [" + std::to_string(error) + "]", 50);
        // A socket number that is no socket any more will never recover.
        if (error == EBADF && !m_closing.load())
            m_running.store(false);
        return nullptr;
    }
    switch (*wait) {
    case WaitResult::kTimeout:
        ++m_silentTicks;
        if (m_silentTicks >= timings.giveUpTicks)
            GiveUp();
        else if (m_silentTicks % timings.keepAliveTicks == 0)
            PushKeepAlive(true);
        return nullptr;
    case WaitResult::kWoken:
        return nullptr;
    case WaitResult::kReady:
    case WaitResult::kException:
        break;
    }

    auto fail = [this](ReadResult r) {
        if (r == ReadResult::kSilent)
            GiveUp();
        else if (!m_closing.load())
            m_running.store(false);
    };
    uint8_t header[kHeaderSize];
    ReadResult r = ReadExact(header, sizeof header);
    if (r != ReadResult::kDone) {
        fail(r);
        return nullptr;
    }
    int32_t length = 0;
    CMessage* msg = DecodeHeader(header, length);
    // A length of 0 or below: no payload bytes follow.
    length = std::max<int32_t>(length, 0);
    if (static_cast<uint32_t>(length) > GetMaxPayload()) {
        delete msg;
        Log("failreceive", "Refused a frame of " + std::to_string(length) + " payload bytes", 50);
        if (!m_closing.load())
            m_running.store(false);
        return nullptr;
    }
    uint32_t done = 0;
    while (done < static_cast<uint32_t>(length)) {
        const uint32_t step = std::min(static_cast<uint32_t>(length) - done, kReceiveStep);
        msg->SetPosition(done);
        if (!msg->Grow(step)) {
            r = ReadResult::kClosed;
            break;
        }
        r = ReadExact(msg->GetData() + done, step);
        if (r != ReadResult::kDone)
            break;
        done += step;
    }
    if (r != ReadResult::kDone) {
        delete msg;
        fail(r);
        return nullptr;
    }
    msg->SetLength(static_cast<uint32_t>(length));
    msg->Rewind();
    return msg;
}

void CSocketPair::ReceiveThread()
{
    const auto proofDeadline = Clock::now() + std::chrono::milliseconds(GetTimings().handshakeMs);
    while (m_running.load() && !m_closing.load()) {
        if (IsGuarded() && !IsProven() && Clock::now() >= proofDeadline) {
            m_running.store(false);
            Log("connectionnoproof", "No proof of the remote password from the socket", 50);
            break;
        }
        CMessage* msg = ReceiveMessage();
        if (msg == nullptr)
            continue;
        m_silentTicks = 0;
        if (msg->GetType() == KEEP_ALIVE && msg->GetSourceModule() == 0) {
            if (msg->GetLength() > 0)
                PushKeepAlive(false);
            delete msg;
            continue;
        }
        const bool forKernel = msg->GetDestModule() == 0;
        if (!PassesGuardIn(*msg) || (forKernel && IsLinkNotification(msg->GetType()))) {
            delete msg;
            continue;
        }
        // Whatever the header claims, the frame comes from the program at
        // the other end: only its module id is taken as sent.
        const uint32_t version = msg->GetVersion();
        msg->SetSource(msg->GetSourceModule(), m_peerKernel, m_peerComputer);
        msg->SetFlags(msg->IsRequest(), msg->IsNoAnswer(), msg->GetReserved(), version);
        msg->SetArrivalLink(m_reference);
        if (m_target != nullptr)
            m_target->Push(msg);
        else
            delete msg;
    }
    m_receiverEnded.Release();
    if (!m_closing.load() && m_target != nullptr) {
        auto* close = new CMessage(CONNECTION_CLOSE, 0, 0, 0);
        close->Write(m_peerComputer).Write(m_peerKernel);
        // Not part of what a kernel sends: tells the kernel which link died,
        // so that a newer link of the same program is left alone.
        close->Write(m_reference);
        m_target->Push(close);
    }
}

}  // namespace ravelo
