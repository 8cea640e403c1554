#include "framework/kernel/SocketPair.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include <arpa/inet.h>

#include "framework/kernel/ErrorReport.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LinkDelivery.h"
#include "framework/kernel/LittleEndian.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/RoutedMessage.h"
#include "framework/kernel/TextConversion.h"
#include "platform/FreedMemory.h"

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
// What a queued message costs beyond its body: the object and its queue slot.
constexpr uint64_t kMessageOverhead = 256;
// The send thread gathers what is queued into one send, up to so many
// messages or bytes.
constexpr size_t kMaxGathered = 256;
constexpr uint64_t kGatherBytes = 1u << 20;
// The receive thread reads ahead of the frame it reads, so that small frames
// come many in one read; a part of a frame at least kDirectRead bytes long
// is read straight into its message instead.
constexpr size_t kReadAheadSize = 64 * 1024;
constexpr size_t kDirectRead = kReadAheadSize / 2;
// A drop of the queued bytes by this much from their height returns the
// allocator's free pages to the system.
constexpr uint64_t kTrimDrop = 32ull << 20;

std::atomic<uint32_t> g_tickMs{1000};
std::atomic<uint32_t> g_keepAliveTicks{5};
std::atomic<uint32_t> g_giveUpTicks{30};
std::atomic<uint32_t> g_handshakeMs{5000};
std::atomic<uint32_t> g_stalledSendTicks{10};
std::atomic<uint32_t> g_maxPayload{CSocketPair::kDefaultMaxPayload};
std::atomic<CSocketPair::Coalescer> g_coalescer{nullptr};
// A full budget is looked at once per step: every message pushed meanwhile finds it full too.
constexpr int64_t kBudgetStepNs = 10'000'000;
std::atomic<int64_t> g_budgetLookedAtNs{0};
std::atomic<uint32_t> g_nextReference{1};

// Never 0, which marks a message made in this process.
uint32_t NextReference()
{
    uint32_t reference = 0;
    while (reference == 0)
        reference = g_nextReference.fetch_add(1);
    return reference;
}

std::mutex g_limitsLock;
SLinkLimits g_limits;  // guarded by g_limitsLock

SLinkLimits Limits()
{
    std::lock_guard<std::mutex> lock(g_limitsLock);
    return g_limits;
}

// Links alive in this process, in all and by peer address.
std::mutex g_linksLock;
uint32_t g_linkCount = 0;                       // guarded by g_linksLock
std::map<uint32_t, uint32_t> g_linksByAddress;  // guarded by g_linksLock
std::set<CSocketPair*> g_links;                 // guarded by g_linksLock

// Bytes the send queues of all links hold, and their height since the
// allocator last gave memory back.
std::atomic<uint64_t> g_sending{0};
std::atomic<uint64_t> g_sendingHeight{0};

void RaiseSendingHeight(uint64_t total)
{
    uint64_t height = g_sendingHeight.load();
    while (total > height && !g_sendingHeight.compare_exchange_weak(height, total)) {
    }
}

void LowerSending(uint64_t bytes)
{
    const uint64_t now = g_sending.fetch_sub(bytes) - bytes;
    uint64_t height = g_sendingHeight.load();
    if (height >= now + kTrimDrop && g_sendingHeight.compare_exchange_strong(height, now))
        platform::ReturnFreedMemory();
}

// Payload bytes that the receive threads of all links hold in frames not yet
// complete.
std::mutex g_receiveLock;
std::condition_variable g_receiveFreed;
uint64_t g_receiving = 0;  // guarded by g_receiveLock

// Waits at most waitMs for n bytes of the receive budget; a frame that is
// the only one under way may always take them, however large. False also
// when stop is set.
bool TakeReceiveBudget(uint64_t n, int waitMs, const std::atomic<bool>& stop)
{
    const uint64_t budget = Limits().receiveBudget;
    std::unique_lock<std::mutex> lock(g_receiveLock);
    const bool room = g_receiveFreed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
        return stop.load() || g_receiving == 0 || g_receiving + n <= budget;
    });
    if (!room || stop.load())
        return false;
    g_receiving += n;
    return true;
}

void ReturnReceiveBudget(uint64_t n)
{
    if (n == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(g_receiveLock);
        g_receiving -= std::min(n, g_receiving);
    }
    g_receiveFreed.notify_all();
}

// The receive budget a frame holds, returned when the frame is complete or
// given up.
class CBudgetHold {
public:
    explicit CBudgetHold(uint64_t bytes) : m_bytes(bytes) {}
    CBudgetHold(const CBudgetHold&) = delete;
    CBudgetHold& operator=(const CBudgetHold&) = delete;
    ~CBudgetHold() { ReturnReceiveBudget(m_bytes); }

private:
    uint64_t m_bytes;
};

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

}  // namespace

// What a link's received messages hold while they live in this program;
// shared by the link and its messages, which may outlive it.
struct SLinkBacklog {
    std::mutex lock;
    std::condition_variable changed;
    uint64_t bytes = 0;     // guarded by lock
    uint32_t messages = 0;  // guarded by lock
    bool stopped = false;   // guarded by lock; set when the link closes
    // Messages handed to the target that the kernel has not finished handling (CKernelTurn).
    std::atomic<uint32_t> atKernel{0};

    void Add(uint64_t n)
    {
        std::lock_guard<std::mutex> guard(lock);
        bytes += n;
        ++messages;
    }
    void Remove(uint64_t n)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            bytes -= std::min(n, bytes);
            messages -= messages > 0 ? 1 : 0;
        }
        changed.notify_all();
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopped = true;
        }
        changed.notify_all();
    }
};

namespace {

// A message received over a link; it counts in the link's backlog from the
// time it is handed on until it is deleted, wherever it went.
class CReceivedMessage final : public CMessage {
public:
    CReceivedMessage(uint16_t type, uint16_t destModule, uint32_t destKernel, int64_t destComputer,
                     std::shared_ptr<SLinkBacklog> backlog)
        : CMessage(type, destModule, destKernel, destComputer), m_backlog(std::move(backlog))
    {
    }
    ~CReceivedMessage() override
    {
        if (m_counted != 0)
            m_backlog->Remove(m_counted);
    }
    void Count()
    {
        m_counted = GetCapacity() + kMessageOverhead;
        m_backlog->Add(m_counted);
    }
    // Receive thread, before the push to the kernel.
    void HandToKernel()
    {
        m_atKernel = true;
        m_backlog->atKernel.fetch_add(1);
    }
    // Kernel thread, once: the backlog whose count the kernel holds, or null.
    std::shared_ptr<SLinkBacklog> TakeKernelTurn() { return std::exchange(m_atKernel, false) ? m_backlog : nullptr; }

private:
    std::shared_ptr<SLinkBacklog> m_backlog;
    uint64_t m_counted = 0;
    bool m_atKernel = false;
};

// With a backlog, the message counts in it once handed on (CReceivedMessage).
CMessage* DecodeHeader(const uint8_t (&h)[CSocketPair::kHeaderSize], int32_t& length,
                       const std::shared_ptr<SLinkBacklog>& backlog = nullptr)
{
    CMessage* m = backlog ? new CReceivedMessage(Get16(h + 0), Get16(h + 2), Get32(h + 4), Get64(h + 8), backlog)
                          : new CMessage(Get16(h + 0), Get16(h + 2), Get32(h + 4), Get64(h + 8));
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

CSocketPair::CKernelTurn::CKernelTurn(CMessage* msg)
{
    if (msg == nullptr || !msg->CameOverLink())
        return;
    if (auto* received = dynamic_cast<CReceivedMessage*>(msg))
        m_backlog = received->TakeKernelTurn();
}

CSocketPair::CKernelTurn::~CKernelTurn()
{
    if (m_backlog != nullptr)
        m_backlog->atKernel.fetch_sub(1);
}

// --- Log traffic of a link ---------------------------------------------------------

// Every log item a peer sends is written, synced and sent on to every other
// link; every error report becomes a file. A peer gets a rate of each and a
// size for each; what passes them is counted and told in one line.
class CLinkLogLimiter {
public:
    // True when msg is no log traffic or passes the caps.
    bool Admit(const CMessage& msg, Clock::time_point now, const SLinkLimits& limits)
    {
        const uint16_t type = msg.GetType();
        if (type != ADD_LOG && type != ADD_LOG_REMOTE && type != ADD_LOG_ERROR)
            return true;
        Refill(now, limits);
        const bool report = type == ADD_LOG_ERROR;
        double& tokens = report ? m_reportTokens : m_itemTokens;
        const uint32_t maxBytes = report ? limits.maxErrorReportBytes : limits.maxLogItemBytes;
        if (msg.GetLength() <= maxBytes && tokens >= 1.0) {
            tokens -= 1.0;
            return true;
        }
        if (m_droppedItems == 0 && m_droppedReports == 0)
            m_firstDrop = now;
        ++(report ? m_droppedReports : m_droppedItems);
        return false;
    }
    // The line about what was dropped, a second after the first drop that
    // it tells of (or at once with force); empty when nothing was dropped.
    std::string TakeSummary(Clock::time_point now, bool force)
    {
        if (m_droppedItems == 0 && m_droppedReports == 0)
            return {};
        if (!force && now - m_firstDrop < std::chrono::seconds(1))
            return {};
        std::string text = "Dropped " + std::to_string(m_droppedItems) + " log items and " +
                           std::to_string(m_droppedReports) + " error reports over the caps from";
        m_droppedItems = 0;
        m_droppedReports = 0;
        return text;
    }

private:
    void Refill(Clock::time_point now, const SLinkLimits& limits)
    {
        if (!m_started) {
            m_started = true;
            m_itemTokens = limits.logItemBurst;
            m_reportTokens = limits.errorReportsPerMinute;
            m_last = now;
            return;
        }
        const double seconds = std::chrono::duration<double>(now - m_last).count();
        m_last = now;
        m_itemTokens = std::min<double>(limits.logItemBurst, m_itemTokens + seconds * limits.logItemsPerSecond);
        m_reportTokens = std::min<double>(limits.errorReportsPerMinute,
                                          m_reportTokens + seconds * limits.errorReportsPerMinute / 60.0);
    }

    bool m_started = false;
    double m_itemTokens = 0;
    double m_reportTokens = 0;
    Clock::time_point m_last;
    Clock::time_point m_firstDrop;
    uint32_t m_droppedItems = 0;
    uint32_t m_droppedReports = 0;
};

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
    g_stalledSendTicks.store(std::max<uint32_t>(t.stalledSendTicks, 1));
}

SLinkTimings CSocketPair::GetTimings()
{
    return SLinkTimings{g_tickMs.load(), g_keepAliveTicks.load(), g_giveUpTicks.load(), g_handshakeMs.load(),
                        g_stalledSendTicks.load()};
}

void CSocketPair::SetLimits(const SLinkLimits& limits)
{
    std::lock_guard<std::mutex> lock(g_limitsLock);
    g_limits = limits;
}

SLinkLimits CSocketPair::GetLimits() { return Limits(); }

bool CSocketPair::HasRoomFor(uint32_t address)
{
    const SLinkLimits limits = Limits();
    std::lock_guard<std::mutex> lock(g_linksLock);
    const auto counted = g_linksByAddress.find(address);
    const uint32_t fromAddress = counted == g_linksByAddress.end() ? 0 : counted->second;
    return g_linkCount < limits.maxLinks && fromAddress < limits.maxLinksPerAddress;
}

uint64_t CSocketPair::GetReceivingBytes()
{
    std::lock_guard<std::mutex> lock(g_receiveLock);
    return g_receiving;
}

uint64_t CSocketPair::GetSendingBytes() { return g_sending.load(); }

namespace {

int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

std::vector<CSocketPair::SBusyPeer> CSocketPair::GetBusyPeers(uint64_t moreThan)
{
    const SLinkTimings timings = GetTimings();
    const int64_t stalledBefore = SteadyNs() - int64_t{timings.tickMs} * timings.stalledSendTicks * 1'000'000;
    std::vector<SBusyPeer> busy;
    std::lock_guard<std::mutex> lock(g_linksLock);
    for (const CSocketPair* link : g_links) {
        // A running link has its peer's description written.
        if (!link->m_running.load() || link->HeldBytes() <= moreThan)
            continue;
        busy.push_back({link->m_peerComputer, link->m_peerKernel, link->IsStalled(stalledBefore)});
    }
    return busy;
}

bool CSocketPair::IsStalled(int64_t stalledBeforeNs) const
{
    const int64_t taken = m_peerTookNs.load();
    return m_sendWaiting.load() && taken != 0 && taken < stalledBeforeNs;
}

void CSocketPair::NoteSocketTook(size_t n)
{
    m_takenNs.store(SteadyNs());
    // A peer that had taken all it was sent is not behind: its clock starts with these bytes.
    if (static_cast<int64_t>(m_socketTook.fetch_add(n)) <= m_peerTook.load())
        m_peerTookNs.store(SteadyNs());
    NotePeerProgress();
}

void CSocketPair::NotePeerProgress()
{
    const Expected<size_t> unsent = platform::UnsentBytes(m_socket.load());
    if (!unsent) {
        // Without the system's count the socket taking bytes is the peer's progress.
        m_peerTookNs.store(m_takenNs.load());
        return;
    }
    const int64_t took = static_cast<int64_t>(m_socketTook.load()) - static_cast<int64_t>(*unsent);
    if (took > m_peerTook.load()) {
        m_peerTook.store(took);
        m_peerTookNs.store(SteadyNs());
    }
}

void CSocketPair::SetCoalescer(Coalescer coalescer) { g_coalescer.store(coalescer); }

void CSocketPair::WatchDrain(const std::vector<SPeer>& peers, uint64_t atMost, SDrainNotice notice)
{
    if (peers.empty())
        return;
    const auto before = [](const SPeer& a, const SPeer& b) {
        return a.computerId != b.computerId ? a.computerId < b.computerId : a.kernelId < b.kernelId;
    };
    std::vector<SPeer> sorted = peers;
    std::sort(sorted.begin(), sorted.end(), before);
    std::vector<CSocketPair*> watched;
    std::vector<std::pair<CZTLMessageQueue*, std::unique_ptr<CMessage>>> notices;
    {
        std::lock_guard<std::mutex> lock(g_linksLock);
        for (CSocketPair* link : g_links) {
            if (!link->m_running.load() || !std::binary_search(sorted.begin(), sorted.end(),
                                                               SPeer{link->m_peerComputer, link->m_peerKernel}, before))
                continue;
            link->m_drainAtMost.store(atMost);
            link->m_drainNotice.store(uint32_t{notice.module} << 16 | notice.type);
            link->m_drainArmed.store(true);
            watched.push_back(link);
        }
        // A link that drained before it was armed has no send left to tell: it tells here. The
        // send thread may take the watch first; the notice goes once either way.
        for (CSocketPair* link : watched)
            if (std::unique_ptr<CMessage> drained = link->DrainNotice())
                notices.emplace_back(link->m_target, std::move(drained));
    }
    // The kernel's queue outlives its links; pushed outside the link lock.
    for (auto& [target, drained] : notices)
        target->Push(drained.release());
}

uint64_t CSocketPair::HeldBytes() const
{
    const std::atomic<int64_t>* routed = m_routed.load();
    const int64_t onTheWay = routed != nullptr ? routed->load() : 0;
    return m_queuedBytes.load() + static_cast<uint64_t>(std::max<int64_t>(onTheWay, 0));
}

std::unique_ptr<CMessage> CSocketPair::DrainNotice()
{
    if (!m_drainArmed.load() || HeldBytes() > m_drainAtMost.load() || !m_drainArmed.exchange(false))
        return nullptr;
    if (m_target == nullptr || !m_running.load())
        return nullptr;
    const uint32_t notice = m_drainNotice.load();
    const auto module = static_cast<uint16_t>(notice >> 16);
    auto drained = std::make_unique<CMessage>(static_cast<uint16_t>(notice & 0xFFFF), module, 0, 0);
    // From the module itself, as the other messages it posts to itself.
    drained->SetSource(module, 0, 0);
    drained->Write(m_peerComputer).Write(m_peerKernel);
    return drained;
}

uint64_t CSocketPair::SendShare(const SLinkLimits& limits)
{
    std::lock_guard<std::mutex> lock(g_linksLock);
    return limits.sendBudget / std::max<uint32_t>(g_linkCount, 1);
}

uint64_t CSocketPair::QueuedSize(const CMessage& msg) { return msg.GetCapacity() + kMessageOverhead; }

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
      m_reference(NextReference()),
      m_backlog(std::make_shared<SLinkBacklog>()),
      m_logLimiter(std::make_unique<CLinkLogLimiter>()),
      m_countedAddress(ip)
{
    std::lock_guard<std::mutex> lock(g_linksLock);
    ++g_linkCount;
    ++g_linksByAddress[m_countedAddress];
    g_links.insert(this);
}

namespace {

void UncountAddress(uint32_t address)
{
    if (--g_linksByAddress[address] == 0)
        g_linksByAddress.erase(address);
}

}  // namespace

CSocketPair::~CSocketPair()
{
    {
        std::lock_guard<std::mutex> lock(g_linksLock);
        g_links.erase(this);
    }
    Close(false);
    // What the peer never took goes now, off the counts.
    uint64_t left = 0;
    while (CMessage* msg = Pop(false)) {
        left += QueuedSize(*msg);
        delete msg;
    }
    ReturnQueued(left);
    bool lastGivenUp = false;
    {
        std::lock_guard<std::mutex> lock(g_linksLock);
        --g_linkCount;
        UncountAddress(m_countedAddress);
        if (m_sendGivenUp.load())
            lastGivenUp = std::none_of(g_links.begin(), g_links.end(),
                                       [](const CSocketPair* link) { return link->m_sendGivenUp.load(); });
    }
    // A message queued to many links is freed by the last of them, after the drops of the counts
    // that gave memory back: once the last given-up link has gone, what they held goes back too.
    if (lastGivenUp)
        platform::ReturnFreedMemory();
}

bool CSocketPair::Connect(uint16_t port)
{
    if (m_socket.load() != kNoSocket || m_connectThread.joinable() || m_closing.load())
        return false;
    m_port = port;
    try {
        m_connectThread = std::thread(&CSocketPair::ConnectThread, this);
    } catch (const std::system_error&) {
        Log("linkthreadsfailed", "Could not start the connect thread for", 50);
        return false;
    }
    return true;
}

bool CSocketPair::Attach(SocketHandle s)
{
    if (m_socket.load() != kNoSocket || m_closing.load() || m_connectThread.joinable()) {
        platform::CloseSocket(s);
        return false;
    }
    if (const Expected<uint32_t> from = platform::PeerAddress(s); from && *from != m_countedAddress) {
        std::lock_guard<std::mutex> lock(g_linksLock);
        UncountAddress(m_countedAddress);
        m_countedAddress = *from;
        ++g_linksByAddress[m_countedAddress];
    }
    m_running.store(true);
    m_peerTookNs.store(SteadyNs());
    platform::SetKeepAlive(s, false);
    platform::SetLingerOff(s);
    platform::SetNoDelay(s, true);
    m_socket.store(s);
    // Before anything the peer sends: the kernel takes the link as opened
    // before it reads the peer's first message.
    Notify(CONNECTION_OPENED);
    if (!StartTransfer())
        return false;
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
    m_sendWake.Signal();
    // A receive thread that waits for room is let go.
    m_backlog->Stop();
    g_receiveFreed.notify_all();
    if (m_connectThread.joinable())
        m_connectThread.join();
    // The connect thread may have started the transfer before it saw us.
    const SocketHandle s = m_socket.load();
    platform::ShutdownSocket(s);

    // The wake-up counts as held as every message the send thread takes.
    auto* wake = new CMessage(0, 0, 0, 0);
    m_queuedBytes.fetch_add(QueuedSize(*wake));
    g_sending.fetch_add(QueuedSize(*wake));
    CZTLMessageQueue::Push(wake);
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
    {
        // A PushNow under way writes to the number before it is closed, never after.
        std::lock_guard<std::mutex> writing(m_writeLock);
        m_socket.store(kNoSocket);
    }
    platform::CloseSocket(s);
    if (notify)
        Notify(CONNECTION_CLOSED);
}

bool CSocketPair::StartTransfer()
{
    m_silentTicks = 0;
    // The peer is known by now.
    m_routed.store(CRoutedMessage::CounterFor(m_peerComputer, m_peerKernel));
    try {
        m_sendThread = std::thread(&CSocketPair::SendThread, this);
        m_receiveThread = std::thread(&CSocketPair::ReceiveThread, this);
    } catch (const std::system_error&) {
        // Out of threads: this link is refused, the program goes on. Close
        // ends a send thread that did start.
        m_running.store(false);
        Log("linkthreadsfailed", "Could not start the threads of the link to", 50);
        PostClose();
        return false;
    }
    return true;
}

void CSocketPair::PostClose()
{
    if (m_closing.load() || m_target == nullptr)
        return;
    auto* close = new CMessage(CONNECTION_CLOSE, 0, 0, 0);
    close->Write(m_peerComputer).Write(m_peerKernel);
    // Not part of what a kernel sends: tells the kernel which link died,
    // so that a newer link of the same program is left alone.
    close->Write(m_reference);
    m_target->Push(close);
}

void CSocketPair::Push(CMessage* msg)
{
    if (Admit(msg))
        CZTLMessageQueue::Push(msg);
}

bool CSocketPair::PushHeld(CMessage* msg)
{
    if (!Admit(msg))
        return false;
    PushQuiet(msg);
    return m_heldSignals++ == 0;
}

void CSocketPair::WakeHeld() { Signal(std::exchange(m_heldSignals, 0)); }

void CSocketPair::PushNow(CMessage* msg)
{
    if (!Admit(msg))
        return;
    const uint64_t size = QueuedSize(*msg);
    std::unique_lock<std::mutex> writing(m_writeLock, std::try_to_lock);
    // Counted alone, nothing is queued, coalesced, being written or left over before it: written
    // now, it keeps its place. A message pushed meanwhile by another thread races it either way.
    const bool alone = writing.owns_lock() && m_writesDirect && m_tail == nullptr && m_queuedBytes.load() == size;
    if (!alone || !m_running.load() || m_closing.load() || !PassesGuardOut(*msg)) {
        if (writing.owns_lock())
            writing.unlock();
        CZTLMessageQueue::Push(msg);
        return;
    }
    WriteNow(std::unique_ptr<CMessage>(msg), size);
    const bool tailLeft = m_tail != nullptr;
    writing.unlock();
    if (tailLeft)
        WakeConsumer();
}

void CSocketPair::WriteNow(std::unique_ptr<CMessage> msg, uint64_t counted)
{
    EncodeHeader(*msg, m_tailHeader);
    const platform::SSendPiece pieces[2] = {{m_tailHeader, kHeaderSize}, {msg->GetData(), msg->GetLength()}};
    const size_t frame = kHeaderSize + msg->GetLength();
    const SocketHandle s = m_socket.load();
    const Expected<size_t> sent = platform::SendGathered(s, pieces, msg->GetLength() > 0 ? 2 : 1);
    if (sent && *sent > 0)
        NoteSocketTook(*sent);
    if ((sent && *sent < frame) || (!sent && sent.error().code == EAGAIN)) {
        m_tail = std::move(msg);
        m_tailDone = sent ? *sent : 0;
        m_tailCounted = counted;
        return;
    }
    if (!sent) {
        const std::string failure = SendFailure(s);
        if (m_running.load())
            Log("failsent", "Failed to sent on socket [" + failure + "]", 50);
        if (!m_closing.load())
            m_running.store(false);
    }
    if (msg->GetType() == ADD_LOG_ERROR)
        NoteErrorReportPassedOn();
    msg.reset();
    ReturnQueued(counted);
}

bool CSocketPair::SendTail(std::string& failure)
{
    RAVELO_CHECK_THREAD(m_sendingThread);
    if (m_tail == nullptr)
        return true;
    std::vector<platform::SSendPiece> pieces;
    if (m_tailDone < kHeaderSize)
        pieces.push_back({m_tailHeader + m_tailDone, kHeaderSize - m_tailDone});
    const size_t payloadDone = m_tailDone > kHeaderSize ? m_tailDone - kHeaderSize : 0;
    if (m_tail->GetLength() > payloadDone)
        pieces.push_back({m_tail->GetData() + payloadDone, m_tail->GetLength() - payloadDone});
    // After a failure the socket is left to the receive side to give up.
    const bool sent = !m_running.load() || SendPieces(pieces, failure);
    if (m_tail->GetType() == ADD_LOG_ERROR)
        NoteErrorReportPassedOn();
    m_tail.reset();
    return sent;
}

bool CSocketPair::Admit(CMessage* msg)
{
    if (msg == nullptr)
        return false;
    if (m_sendGivenUp.load()) {
        delete msg;
        return false;
    }
    const uint64_t size = QueuedSize(*msg);
    const uint64_t queued = m_queuedBytes.fetch_add(size) + size;
    const uint64_t total = g_sending.fetch_add(size) + size;
    RaiseSendingHeight(total);
    const SLinkLimits limits = Limits();
    if (queued > limits.sendQueueBytes) {
        delete msg;
        ReturnQueued(size);
        // A peer that does not take what it is sent is given up, once.
        GiveUpSending("sendqueuefull", "Send queue over its limit, link given up:");
        return false;
    }
    if (queued > limits.sendQueueBytes / 2)
        AskToCoalesce();
    if (const uint64_t share = m_stalledShare.load(); share != 0 && queued > share && m_stalledShare.exchange(0) != 0)
        m_sendWake.Signal();
    if (total > limits.sendBudget)
        GiveUpLinksOverShare(limits);
    if (m_sendGivenUp.load()) {
        delete msg;
        ReturnQueued(size);
        return false;
    }
    // Counted in the queue from now on.
    if (auto* routed = dynamic_cast<CRoutedMessage*>(msg))
        routed->EndCount();
    return true;
}

void CSocketPair::ReturnQueued(uint64_t bytes)
{
    if (bytes == 0)
        return;
    m_queuedBytes.fetch_sub(bytes);
    LowerSending(bytes);
    if (std::unique_ptr<CMessage> drained = DrainNotice())
        m_target->Push(drained.release());
}

void CSocketPair::GiveUpSending(const char* key, const char* text)
{
    if (m_sendGivenUp.exchange(true))
        return;
    if (m_running.exchange(false) && !m_closing.load())
        Log(key, text, 50);
    m_wake.Signal();
    m_sendWake.Signal();
}

void CSocketPair::GiveUpLinksOverShare(const SLinkLimits& limits)
{
    const int64_t now = SteadyNs();
    int64_t looked = g_budgetLookedAtNs.load();
    if (now - looked < kBudgetStepNs || !g_budgetLookedAtNs.compare_exchange_strong(looked, now))
        return;
    const SLinkTimings timings = GetTimings();
    const int64_t stalledBefore = now - int64_t{timings.tickMs} * timings.stalledSendTicks * 1'000'000;
    std::lock_guard<std::mutex> lock(g_linksLock);
    const uint64_t share = limits.sendBudget / std::max<uint32_t>(g_linkCount, 1);
    std::vector<std::pair<uint64_t, CSocketPair*>> over;
    for (CSocketPair* link : g_links) {
        const uint64_t queued = link->m_queuedBytes.load();
        if (queued > share && link->m_running.load())
            over.emplace_back(queued, link);
    }
    std::sort(over.begin(), over.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // What a link given up holds is on its way out: it counts as freed. One
    // that runs has its peer's description written, which its log line reads.
    uint64_t kept = g_sending.load();
    for (const auto& [queued, link] : over) {
        if (!link->IsStalled(stalledBefore)) {
            // A slow reader is never given up for the budget; what waits for it shrinks.
            link->AskToCoalesce();
            continue;
        }
        if (kept <= limits.sendBudget)
            continue;
        kept -= std::min(kept, queued);
        link->GiveUpSending("sendbudgetfull", "Send budget full and the queue over its share, link given up:");
    }
}

void CSocketPair::AskToCoalesce()
{
    // Once per budget step at most: each pass walks all that waits.
    if (g_coalescer.load() == nullptr || SteadyNs() - m_coalescedNs.load() < kBudgetStepNs ||
        m_coalesceWanted.exchange(true))
        return;
    m_sendWake.Signal();
}

void CSocketPair::Coalesce()
{
    RAVELO_CHECK_THREAD(m_sendingThread);
    const Coalescer coalescer = g_coalescer.load();
    if (coalescer == nullptr)
        return;
    std::vector<std::unique_ptr<CMessage>> waiting;
    waiting.reserve(m_waiting.size());
    for (std::unique_ptr<CMessage>& msg : m_waiting)
        waiting.push_back(std::move(msg));
    m_waiting.clear();
    while (CMessage* msg = TryPop())
        waiting.emplace_back(msg);
    uint64_t before = 0;
    for (const std::unique_ptr<CMessage>& msg : waiting)
        before += QueuedSize(*msg);
    coalescer(waiting);
    uint64_t after = 0;
    for (std::unique_ptr<CMessage>& msg : waiting) {
        if (msg == nullptr)
            continue;
        after += QueuedSize(*msg);
        m_waiting.push_back(std::move(msg));
    }
    m_coalescedNs.store(SteadyNs());
    // The merged messages are counted before the ones they replace go off the counts.
    m_queuedBytes.fetch_add(after);
    RaiseSendingHeight(g_sending.fetch_add(after) + after);
    ReturnQueued(before);
}

CMessage* CSocketPair::NextToSend(bool wait)
{
    if (!m_waiting.empty()) {
        CMessage* msg = m_waiting.front().release();
        m_waiting.pop_front();
        return msg;
    }
    return wait ? Pop(true) : TryPop();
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
    std::string line =
        text + " " + ProgramTypeName(m_peerProgramType) + " [" + m_peerName + ", " + address + ", " + number + "]";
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
        std::vector<platform::SSendPiece> pieces{{hello, sizeof hello}};
        if (SendPieces(pieces, failure) && ReadForHandshake(peer, 4))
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
        } else if (m_peerProtocol != 0 && ReadForHandshake(peer + 4, SHello::kSize - 4)) {
            // A program of another version: its product still tells whether the conflict is
            // one of this product.
            m_peerProduct = SHello::Decode(peer).productId;
        }
        if (opened && !m_closing.load()) {
            m_running.store(true);
            m_peerTookNs.store(SteadyNs());
            Notify(LINK_OPENED);
            // Both before the receiver posts the peer's first message.
            Notify(CONNECTION_OPENED);
            if (StartTransfer())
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
    m_sendingThread.Bind();
    {
        std::lock_guard<std::mutex> writing(m_writeLock);
        m_writesDirect = true;
    }
    std::vector<std::unique_ptr<CMessage>> batch;
    std::vector<const CMessage*> frames;
    // Bytes of the batch: held until its messages are deleted.
    uint64_t held = 0;
    for (;;) {
        // What has been queued meanwhile goes out with it, in one send.
        batch.clear();
        ReturnQueued(std::exchange(held, 0));
        uint64_t bytes = 0;
        if (m_coalesceWanted.exchange(false))
            Coalesce();
        for (CMessage* msg = NextToSend(true); msg != nullptr; msg = NextToSend(false)) {
            if (batch.empty())
                m_takenNs.store(SteadyNs());
            batch.emplace_back(msg);
            held += QueuedSize(*msg);
            bytes += kHeaderSize + msg->GetLength();
            if (batch.size() == kMaxGathered || bytes >= kGatherBytes)
                break;
        }
        if (m_closing.load())
            break;
        frames.clear();
        for (const std::unique_ptr<CMessage>& msg : batch) {
            // After a failure the socket is left to the receive side to give up.
            if (m_running.load() && PassesGuardOut(*msg))
                frames.push_back(msg.get());
        }
        std::string failure;
        bool sent = true;
        uint64_t tail = 0;
        {
            std::lock_guard<std::mutex> writing(m_writeLock);
            tail = m_tail != nullptr ? std::exchange(m_tailCounted, 0) : 0;
            sent = SendTail(failure) && (frames.empty() || SendFrames(frames, failure));
        }
        ReturnQueued(tail);
        if (!sent) {
            if (m_running.load())
                Log("failsent", "Failed to sent on socket [" + failure + "]", 50);
            if (!m_closing.load())
                m_running.store(false);
        }
        // Sent or not, an error report has gone as far as this program takes it.
        for (const std::unique_ptr<CMessage>& msg : batch) {
            if (msg->GetType() == ADD_LOG_ERROR)
                NoteErrorReportPassedOn();
        }
    }
    batch.clear();
    for (const std::unique_ptr<CMessage>& msg : m_waiting)
        held += QueuedSize(*msg);
    m_waiting.clear();
    {
        std::lock_guard<std::mutex> writing(m_writeLock);
        m_writesDirect = false;
        held += std::exchange(m_tailCounted, 0);
        m_tail.reset();
    }
    ReturnQueued(held);
    m_senderEnded.Release();
}

bool CSocketPair::SendPieces(std::vector<platform::SSendPiece>& pieces, std::string& failure)
{
    RAVELO_CHECK_THREAD(m_sendingThread);
    const SocketHandle s = m_socket.load();
    size_t first = 0;
    while (first < pieces.size()) {
        const Expected<size_t> sent = platform::SendGathered(s, pieces.data() + first, pieces.size() - first);
        if (sent && *sent > 0) {
            NoteSocketTook(*sent);
            size_t n = *sent;
            while (first < pieces.size() && n >= pieces[first].size)
                n -= pieces[first++].size;
            if (n > 0) {
                pieces[first].data = static_cast<const uint8_t*>(pieces[first].data) + n;
                pieces[first].size -= n;
            }
            continue;
        }
        if (!sent && sent.error().code == EAGAIN) {
            if (WaitToSend(failure))
                continue;
            return false;
        }
        if (!m_closing.load())
            m_running.store(false);
        failure = SendFailure(s);
        return false;
    }
    return true;
}

std::string CSocketPair::SendFailure(SocketHandle s)
{
    // A socket the peer broke reports it on a poll, as it did before any send.
    const Expected<WaitResult> state = platform::WaitWritable(s, 0, nullptr);
    return state && *state == WaitResult::kException ? "Socket closed" : "send: socket closed";
}

bool CSocketPair::WaitToSend(std::string& failure)
{
    m_sendWaiting.store(true);
    const bool ready = WaitForRoom(failure);
    m_stalledShare.store(0);
    m_sendWaiting.store(false);
    return ready;
}

bool CSocketPair::WaitForRoom(std::string& failure)
{
    const SLinkTimings timings = GetTimings();
    const int64_t giveUpNs = int64_t{timings.tickMs} * timings.giveUpTicks * 1'000'000;
    const int64_t stalledNs = int64_t{timings.tickMs} * timings.stalledSendTicks * 1'000'000;
    for (;;) {
        // Both count from the peer's last progress, which may be before the socket stopped
        // taking bytes; what the peer takes meanwhile starts them again.
        NotePeerProgress();
        const int64_t since = m_peerTookNs.load();
        // Woken by the stalled-send time, not only by the tick.
        const int64_t untilStalledMs = (since + stalledNs - SteadyNs()) / 1'000'000 + 1;
        const int wait = static_cast<int>(untilStalledMs > 0 ? std::min<int64_t>(timings.tickMs, untilStalledMs)
                                                             : int64_t{timings.tickMs});
        const Expected<WaitResult> w = platform::WaitWritable(m_socket.load(), wait, &m_sendWake);
        if (w && *w == WaitResult::kReady)
            return true;
        if (!w || *w == WaitResult::kException) {
            failure = !w ? "Select" : "Socket closed";
            return false;
        }
        // Whoever signals sets its flag first (closing, running, coalescing): the flags read
        // after the reset tell what was asked.
        if (*w == WaitResult::kWoken)
            m_sendWake.Reset();
        if (!m_running.load() || m_closing.load()) {
            failure = "Link closed";
            return false;
        }
        // What waits behind the frames being written shrinks while they wait.
        if (m_coalesceWanted.exchange(false))
            Coalesce();
        // Data waits and the peer takes none of it (timed out or woken: the socket took nothing).
        NotePeerProgress();
        const int64_t silent = SteadyNs() - m_peerTookNs.load();
        if (silent >= giveUpNs) {
            failure = "Peer takes no bytes";
            return false;
        }
        // More than its share of the budget waits on a peer that takes nothing.
        const SLinkLimits limits = Limits();
        const uint64_t share = SendShare(limits);
        if (silent >= stalledNs && m_queuedBytes.load() > share) {
            m_stalledShare.store(0);
            failure = "Peer takes no bytes, more than its share waits";
            if (g_sending.load() > limits.sendBudget)
                GiveUpSending("sendbudgetfull", "Send budget full and the queue over its share, link given up:");
            m_sendGivenUp.store(true);
            return false;
        }
        if (silent >= stalledNs) {
            // Past the stalled-send time with less than its share waiting: the message that takes
            // the queue over it ends the wait, not the next tick.
            m_stalledShare.store(std::max<uint64_t>(share, 1));
            if (m_queuedBytes.load() > share)
                m_sendWake.Signal();  // admitted before the watch was set
        }
    }
}

bool CSocketPair::SendFrames(const std::vector<const CMessage*>& messages, std::string& failure)
{
    RAVELO_CHECK_THREAD(m_sendingThread);
    struct SHeader {
        uint8_t bytes[kHeaderSize];
    };
    std::vector<SHeader> headers(messages.size());
    std::vector<platform::SSendPiece> pieces;
    pieces.reserve(2 * messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        EncodeHeader(*messages[i], headers[i].bytes);
        pieces.push_back({headers[i].bytes, kHeaderSize});
        if (messages[i]->GetLength() > 0)
            pieces.push_back({messages[i]->GetData(), messages[i]->GetLength()});
    }
    return SendPieces(pieces, failure);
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
    RAVELO_CHECK_THREAD(m_receivingThread);
    auto* msg = new CMessage(KEEP_ALIVE, 0, m_peerKernel, m_peerComputer);
    msg->SetSource(0, OwnKernelId(), OwnComputerId());
    if (request)
        msg->Write(static_cast<uint32_t>(1));
    Push(msg);
}

void CSocketPair::GiveUp()
{
    RAVELO_CHECK_THREAD(m_receivingThread);
    m_running.store(false);
    Log("connectionnoresponse", "No response from the socket", 50);
}

Expected<size_t> CSocketPair::ReadAhead()
{
    RAVELO_CHECK_THREAD(m_receivingThread);
    m_aheadStart = 0;
    m_aheadEnd = 0;
    const Expected<size_t> n = platform::ReceiveSome(m_socket.load(), m_readAhead.data(), m_readAhead.size());
    if (n)
        m_aheadEnd = *n;
    return n;
}

size_t CSocketPair::TakeReadAhead(uint8_t* data, size_t size)
{
    const size_t n = std::min(size, m_aheadEnd - m_aheadStart);
    if (n > 0) {
        std::memcpy(data, m_readAhead.data() + m_aheadStart, n);
        m_aheadStart += n;
    }
    return n;
}

CSocketPair::ReadResult CSocketPair::ReadExact(uint8_t* data, size_t size, Clock::time_point deadline)
{
    RAVELO_CHECK_THREAD(m_receivingThread);
    const SocketHandle s = m_socket.load();
    size_t got = TakeReadAhead(data, size);
    while (got < size) {
        // The read-ahead is empty here.
        const size_t missing = size - got;
        const bool direct = missing >= kDirectRead;
        const Expected<size_t> n = direct ? platform::ReceiveSome(s, data + got, missing) : ReadAhead();
        if (n && *n > 0) {
            got += direct ? *n : TakeReadAhead(data + got, missing);
            m_silentTicks = 0;
            continue;
        }
        if (n || n.error().code != EAGAIN)
            return ReadResult::kClosed;
        // A byte now and then does not keep a frame open for ever.
        if (Clock::now() >= deadline)
            return ReadResult::kTooSlow;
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

CSocketPair::ReadResult CSocketPair::ReceivePayload(CMessage& msg, uint32_t length, Clock::time_point deadline)
{
    if (length == 0)
        return ReadResult::kDone;
    // The announced length is taken from the receive budget of all links
    // before a byte of it is read, so that every frame under way can end;
    // the body grows by one step as its bytes come, to exactly what
    // SetLength keeps.
    const int tickMs = static_cast<int>(GetTimings().tickMs);
    while (!TakeReceiveBudget(length, tickMs, m_closing)) {
        if (!m_running.load() || m_closing.load())
            return ReadResult::kWoken;
        if (Clock::now() >= deadline)
            return ReadResult::kTooSlow;
    }
    CBudgetHold held(length);
    const uint32_t step = msg.GetGrowthStep();
    const uint64_t full = uint64_t{length} + step - length % step;
    uint32_t done = 0;
    while (done < length) {
        const uint32_t chunk = std::min(length - done, kReceiveStep);
        const uint64_t capacity = done + chunk == length ? full : uint64_t{done} + chunk;
        msg.Reserve(static_cast<uint32_t>(std::min<uint64_t>(capacity, 0xFFFFFFFFu)));
        msg.SetPosition(done);
        msg.Grow(chunk);
        const ReadResult r = ReadExact(msg.GetData() + done, chunk, deadline);
        if (r != ReadResult::kDone)
            return r;
        done += chunk;
    }
    return ReadResult::kDone;
}

bool CSocketPair::WaitForFrame(const SLinkTimings& timings)
{
    RAVELO_CHECK_THREAD(m_receivingThread);
    const Expected<WaitResult> wait =
        platform::WaitReadable(m_socket.load(), static_cast<int>(timings.tickMs), &m_wake);
    if (!wait) {
        const int error = wait.error().code;
        Log("failselect", "Failed to poll socket: [" + std::to_string(error) + "]", 50);
        // A socket number that is no socket any more will never recover.
        if (error == EBADF && !m_closing.load())
            m_running.store(false);
        return false;
    }
    switch (*wait) {
    case WaitResult::kTimeout:
        ++m_silentTicks;
        if (m_silentTicks >= timings.giveUpTicks)
            GiveUp();
        else if (m_silentTicks % timings.keepAliveTicks == 0)
            PushKeepAlive(true);
        return false;
    case WaitResult::kWoken:
        return false;
    case WaitResult::kReady:
    case WaitResult::kException:
        break;
    }
    return true;
}

CMessage* CSocketPair::ReceiveMessage()
{
    RAVELO_CHECK_THREAD(m_receivingThread);
    const SLinkTimings timings = GetTimings();
    auto fail = [this](ReadResult r) {
        if (r == ReadResult::kSilent) {
            GiveUp();
        } else if (r == ReadResult::kTooSlow) {
            m_running.store(false);
            Log("connectionslowframe", "No complete frame in time from the socket", 50);
        } else if (!m_closing.load()) {
            m_running.store(false);
        }
    };
    // Between frames: what has come is read at once; only a socket that has
    // nothing is waited on.
    if (m_aheadStart == m_aheadEnd) {
        const Expected<size_t> n = ReadAhead();
        if (n ? *n == 0 : n.error().code != EAGAIN) {
            fail(ReadResult::kClosed);
            return nullptr;
        }
        if (n)
            m_silentTicks = 0;
        else if (!WaitForFrame(timings))
            return nullptr;
    }

    // A frame, once begun, is complete within the time a silent peer has.
    const auto deadline = Clock::now() + std::chrono::milliseconds(uint64_t{timings.tickMs} * timings.giveUpTicks);
    uint8_t header[kHeaderSize];
    ReadResult r = ReadExact(header, sizeof header, deadline);
    if (r != ReadResult::kDone) {
        fail(r);
        return nullptr;
    }
    int32_t length = 0;
    std::unique_ptr<CMessage> msg(DecodeHeader(header, length, m_backlog));
    // A length of 0 or below: no payload bytes follow.
    length = std::max<int32_t>(length, 0);
    if (static_cast<uint32_t>(length) > GetMaxPayload()) {
        Log("failreceive", "Refused a frame of " + std::to_string(length) + " payload bytes", 50);
        if (!m_closing.load())
            m_running.store(false);
        return nullptr;
    }
    r = ReceivePayload(*msg, static_cast<uint32_t>(length), deadline);
    if (r != ReadResult::kDone) {
        fail(r);
        return nullptr;
    }
    msg->SetLength(static_cast<uint32_t>(length));
    msg->Rewind();
    return msg.release();
}

std::unique_ptr<CMessage> CSocketPair::DecodeFrame(const uint8_t* data, size_t size, size_t& used)
{
    used = 0;
    if (size < kHeaderSize)
        return nullptr;
    uint8_t header[kHeaderSize];
    std::memcpy(header, data, kHeaderSize);
    int32_t length = 0;
    std::unique_ptr<CMessage> msg(DecodeHeader(header, length));
    length = std::max<int32_t>(length, 0);
    if (static_cast<uint32_t>(length) > GetMaxPayload())
        return nullptr;
    if (size - kHeaderSize < static_cast<uint32_t>(length))
        return nullptr;
    if (length > 0) {
        msg->Grow(static_cast<uint32_t>(length));
        std::memcpy(msg->GetData(), data + kHeaderSize, static_cast<size_t>(length));
    }
    msg->SetLength(static_cast<uint32_t>(length));
    msg->Rewind();
    used = kHeaderSize + static_cast<size_t>(length);
    return msg;
}

bool CSocketPair::WaitForBacklog()
{
    const SLinkLimits limits = Limits();
    const auto tick = std::chrono::milliseconds(GetTimings().tickMs);
    std::unique_lock<std::mutex> lock(m_backlog->lock);
    while (m_backlog->bytes > limits.backlogBytes || m_backlog->messages > limits.backlogMessages) {
        if (m_backlog->stopped || !m_running.load() || m_closing.load())
            return false;
        m_backlog->changed.wait_for(lock, tick);
    }
    return !m_backlog->stopped;
}

bool CSocketPair::PassesLogLimits(const CMessage& msg) { return m_logLimiter->Admit(msg, Clock::now(), Limits()); }

void CSocketPair::ReceiveThread()
{
    m_receivingThread.Bind();
    m_readAhead.resize(kReadAheadSize);
    const auto proofDeadline = Clock::now() + std::chrono::milliseconds(GetTimings().handshakeMs);
    while (m_running.load() && !m_closing.load()) {
        if (IsGuarded() && !IsProven() && Clock::now() >= proofDeadline) {
            m_running.store(false);
            Log("connectionnoproof", "No proof of the remote password from the socket", 50);
            break;
        }
        // The program is behind with what this peer sent: it is not read
        // from until the program has caught up.
        if (!WaitForBacklog())
            break;
        const std::string dropped = m_logLimiter->TakeSummary(Clock::now(), false);
        if (!dropped.empty())
            Log("logdropped", dropped, 50);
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
        if (!PassesGuardIn(*msg) || (forKernel && IsLinkNotification(msg->GetType())) || !PassesLogLimits(*msg)) {
            delete msg;
            continue;
        }
        // Whatever the header claims, the frame comes from the program at
        // the other end: only its module id is taken as sent.
        const uint32_t version = msg->GetVersion();
        msg->SetSource(msg->GetSourceModule(), m_peerKernel, m_peerComputer);
        msg->SetFlags(msg->IsRequest(), msg->IsNoAnswer(), msg->GetReserved(), version);
        msg->SetArrivalLink(m_reference);
        if (m_target != nullptr) {
            auto* received = static_cast<CReceivedMessage*>(msg);
            received->Count();
            // Past the kernel only behind everything the kernel has of this link.
            CLinkDelivery* delivery = m_delivery.load();
            if (delivery != nullptr && m_backlog->atKernel.load() == 0 && delivery->Deliver(msg))
                continue;
            received->HandToKernel();
            m_target->Push(msg);
        } else {
            delete msg;
        }
    }
    const std::string dropped = m_logLimiter->TakeSummary(Clock::now(), true);
    if (!dropped.empty())
        Log("logdropped", dropped, 50);
    std::vector<uint8_t>().swap(m_readAhead);
    m_receiverEnded.Release();
    PostClose();
}

}  // namespace ravelo
