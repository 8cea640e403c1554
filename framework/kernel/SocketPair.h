#pragma once
// One end of a kernel link: a TCP connection over which two kernels exchange
// messages.
//
// On the wire: an 85-byte hello each way (SHello), then frames of a 63-byte
// little-endian header and the payload. A link that hears nothing sends a
// KEEP_ALIVE request every keepAliveTicks silent ticks, answers the peer's
// requests with an empty KEEP_ALIVE, and gives up after giveUpTicks.
//
// A received frame's source kernel and computer are the peer's, from its
// hello, whatever its header says (the module id is taken as sent), and the
// message carries the link's reference: the kernel decides what the peer may
// do from the link alone (KernelPeers.cpp).
//
// Remote password. A server with a password does not take a link from
// another computer at its word. Before it routes the peer's messages, obeys
// its kernel commands or tells anyone of it, the kernel asks for a proof
// (three kernel messages between the two kernels, module 0 to module 0, sent
// only when the server has a password):
//   LINK_CHALLENGE  server -> peer  u32 method (2), block of 32 random bytes,
//                                   block salt, u32 iterations of the
//                                   server's password verifier
//   LINK_PROOF      peer -> server  u32 method, block HMAC-SHA-256 keyed by
//                                   the verifier's key (LinkProof.h)
//   LINK_VERDICT    server -> peer  u32 1 accepted / 0 refused
// Until the proof is accepted the link is guarded: it passes only the proof
// up and sends only the challenge, the verdict and keep-alives; a peer that
// has not proved it within the handshake time is given up. One answer per
// link. After the verdict both kernels send their module configuration. The
// password itself never goes over a link, and hello and frames are those of
// every other link.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/kernel/ThreadCheck.h"
#include "framework/kernel/ZTLMessageQueue.h"
#include "platform/Semaphore.h"
#include "platform/Socket.h"

namespace ravelo {

class CLinkDelivery;
class CLinkLogLimiter;
class CMessage;
class CTTBuffer;
struct SLinkBacklog;

// Times of every link in this process; the defaults are those of the
// programs, tests shorten them.
struct SLinkTimings {
    uint32_t tickMs = 1000;       // one wait of the receive thread
    uint32_t keepAliveTicks = 5;  // silent ticks between keep-alive requests
    uint32_t giveUpTicks = 30;    // silent ticks after which the peer is given up
    uint32_t handshakeMs = 5000;  // each hello and the password proof
    // Ticks a link's peer may take no byte while more than its share of the
    // send budget waits for it; the peer's taking is what the system no
    // longer holds unsent for the link, so its own buffers do not lengthen it.
    uint32_t stalledSendTicks = 10;
};

// What the links of this process may hold and how much they may take; the
// defaults are those of the programs, tests lower them.
struct SLinkLimits {
    // Payload bytes being received, all links together, counted as
    // announced. A link whose frame would pass it stops reading until there
    // is room, and is given up when its frame is not complete within the
    // give-up time.
    uint64_t receiveBudget = 256ull << 20;
    // Bytes queued for sending on one link; past it the link is given up.
    uint64_t sendQueueBytes = 128ull << 20;
    // Bytes queued for sending, all links together. A link's share is the
    // budget over the links alive. When the budget is full, what waits for
    // the links over their share is coalesced (CSocketPair::SetCoalescer),
    // and of those only a link whose peer has taken nothing for the
    // stalled-send time is given up: a peer that reads, however slowly,
    // keeps its link.
    uint64_t sendBudget = 256ull << 20;
    // A link stops reading while more than this of its received messages
    // wait in this program (bytes, messages).
    uint64_t backlogBytes = 16ull << 20;
    uint32_t backlogMessages = 10000;
    // Links at once, in all and from one address.
    uint32_t maxLinks = 256;
    uint32_t maxLinksPerAddress = 32;
    // Log items (ADD_LOG, ADD_LOG_REMOTE) a link passes on: a second's worth
    // and a burst, each at most this large; the rest is dropped with one
    // summary line.
    uint32_t logItemsPerSecond = 100;
    uint32_t logItemBurst = 500;
    uint32_t maxLogItemBytes = 4096;
    // Error reports (ADD_LOG_ERROR) a link passes on: a minute's worth, and
    // each at most this large.
    uint32_t errorReportsPerMinute = 5;
    uint32_t maxErrorReportBytes = 256u << 10;
};

// The hello: what a kernel tells about itself when a link opens.
struct SHello {
    static constexpr uint32_t kSize = 85;
    static constexpr uint32_t kNameSize = 64;

    uint32_t protocolVersion = 0;
    uint8_t productId = 255;
    uint32_t programType = 3;
    int64_t computerId = 0;
    uint32_t kernelId = 0;
    std::string name;

    // This program's, from the package.
    static SHello Own();
    void Encode(uint8_t (&bytes)[kSize]) const;
    // The name up to its first zero byte.
    static SHello Decode(const uint8_t (&bytes)[kSize]);
};

// Payload of the notifications a link posts to its kernel.
struct SLinkDescription {
    uint32_t reference = 0;
    uint32_t protocolVersion = 0;
    uint8_t productId = 255;
    uint32_t programType = 3;
    std::string name;
    int64_t computerId = 0;
    uint32_t ip = 0;
    uint32_t kernelId = 0;

    void Write(CTTBuffer& buffer) const;
    // False when the payload is short.
    bool Read(CTTBuffer& buffer);
};

// Threads: made, started, closed and deleted on the kernel thread (a test
// may stand in for it); Push (the queue) from any thread. A link runs up to
// three threads of its own: the connect thread of an outgoing link (connect
// and hellos, then it starts the other two), the send thread (pops the queue
// and writes frames) and the receive thread (reads frames, keep-alives and
// the proof deadline, and pushes what it reads to the target, or a peer
// module's message straight to a module here: SetDelivery). Once the send
// thread runs, the socket is written under the write lock: by the send thread,
// or by PushNow on its caller's thread for a frame with nothing before it. The peer's
// description is written before the notification that hands the link to
// the kernel and read only after it; the flags are atomic.
class CSocketPair : public CZTLMessageQueue {
public:
    static constexpr uint32_t kHeaderSize = 63;
    static constexpr uint32_t kDefaultMaxPayload = 64u << 20;
    static constexpr uint32_t kUnknownKernel = 0xFFFFFFFFu;
    static constexpr int64_t kUnknownComputer = 0x7FFFFFFFFFFFFFFFll;

    static void SetTimings(const SLinkTimings& timings);
    static SLinkTimings GetTimings();
    static void SetLimits(const SLinkLimits& limits);
    static SLinkLimits GetLimits();
    // Whether one more link to or from address (network byte order) stays
    // within the limits.
    static bool HasRoomFor(uint32_t address);
    // Payload bytes that links are receiving now.
    static uint64_t GetReceivingBytes();
    // Bytes that the send queues of all links hold now (QueuedSize of each).
    static uint64_t GetSendingBytes();
    // A running link whose peer has not taken all it was sent yet.
    struct SBusyPeer {
        int64_t computerId;
        uint32_t kernelId;
        // Nothing taken for the stalled-send time: a peer that may never read again.
        bool stalled;
    };
    // Every such link holding more than moreThan bytes, in one walk under the link lock: a sender
    // that can hold back what it sends (a view's row changes) asks before it sends. What a link
    // holds counts its send queue and the messages on their way to it (CRoutedMessage).
    static std::vector<SBusyPeer> GetBusyPeers(uint64_t moreThan = 0);
    // A program's address behind a link.
    struct SPeer {
        int64_t computerId;
        uint32_t kernelId;
    };
    // The notice a drained link sends: a message of this type to this module of this program,
    // carrying i64 computer id and u32 kernel id of the peer.
    struct SDrainNotice {
        uint16_t module;
        uint16_t type;
    };
    // The links of these peers tell once when they hold atMost bytes or fewer (counted as for
    // GetBusyPeers): the notice goes to the kernel's queue from the thread that drained the link,
    // at once for a link that holds no more now. One watch per link; a new one replaces it. A
    // sender that holds back what it sends asks to be told when to go on.
    static void WatchDrain(const std::vector<SPeer>& peers, uint64_t atMost, SDrainNotice notice);
    // Merges what waits for one slow peer into less, so that the peer ends up where every
    // message would have left it (newer rows of a view replacing older ones, say); messages it
    // does not know stay as they are, in their order. Runs on the link's send thread, on the
    // messages the send thread has not taken yet, when the send budget is full and the link
    // holds more than its share, or when the link holds half its send-queue limit. Null (the
    // default): nothing is merged.
    using Coalescer = void (*)(std::vector<std::unique_ptr<CMessage>>& waiting);
    static void SetCoalescer(Coalescer coalescer);
    // A received frame whose payload length is above this ends the link; one
    // of 0 or below carries no payload.
    static void SetMaxPayload(uint32_t bytes);
    static uint32_t GetMaxPayload();

    // ip in network byte order; target receives the notifications, the log
    // items and every received message. Not running, no socket.
    CSocketPair(uint8_t product, uint32_t programType, const std::string& name, int64_t computerId, uint32_t ip,
                uint32_t kernelId, CZTLMessageQueue* target);
    // Closes without notification; the queue deletes what is still queued.
    ~CSocketPair() override;

    // Outgoing link: starts the connect thread; false when there is a socket
    // already, the thread is under way or cannot be made.
    bool Connect(uint16_t port);
    // Incoming link, for a socket whose hellos the listener exchanged. False
    // (and s closed) when the link has a socket already; false too when its
    // threads cannot be made, and the link then asks to be removed as a dead
    // one does.
    bool Attach(platform::SocketHandle s);
    // Queues a message for sending. Past the link's send-queue limit the
    // message is dropped and the link given up. With the send budget full,
    // the links over their share coalesce what waits for them, and those
    // whose peers have taken nothing for the stalled-send time are given up,
    // the largest first (this one too, its message dropped). A link given up
    // drops what it is pushed.
    void Push(CMessage* msg) override;
    // As Push, but the send thread is not woken yet: WakeHeld wakes it once for everything held
    // since, so that a batch the kernel routes goes out in one wake and one write. True when
    // this is the first message held since the last WakeHeld. Kernel thread only.
    bool PushHeld(CMessage* msg);
    void WakeHeld();
    // As Push, but with nothing else held for the link the frame is written on the calling
    // thread at once, without a wake of the send thread; what the socket does not take of it
    // the send thread writes before anything else. Any thread: the socket is written under the
    // write lock, which this only tries, so the caller never waits for a slow peer.
    void PushNow(CMessage* msg);
    // Ends the threads and closes the socket; with notify, CONNECTION_CLOSED
    // follows. Nothing when closing has begun already.
    void Close(bool notify);
    // A message of that type with the link description, to the target.
    void Notify(uint16_t type);
    // An ADD_LOG for module 0 to the target; text and peer cut to 127.
    void Log(const char* key, const std::string& text, uint8_t priority);

    // What the receive thread may hand straight to a module (CLinkDelivery) rather than to the
    // target; it outlives the link. Set by the kernel once the link is trusted and announced.
    void SetDelivery(CLinkDelivery* delivery) { m_delivery.store(delivery); }
    // Held by the kernel while it handles a message it took from a link: until every such
    // message is handled the link hands nothing past the kernel, so that a link's messages keep
    // their order. Empty for any other message, and for one handled before.
    class CKernelTurn {
    public:
        explicit CKernelTurn(CMessage* msg);
        ~CKernelTurn();
        CKernelTurn(const CKernelTurn&) = delete;
        CKernelTurn& operator=(const CKernelTurn&) = delete;

    private:
        std::shared_ptr<SLinkBacklog> m_backlog;
    };

    // The peer runs on this computer (same computer id, reached over
    // loopback or this computer's own address); set by the kernel.
    void SetLocalPeer(bool local) { m_localPeer.store(local); }
    bool IsLocalPeer() const { return m_localPeer.load(); }

    // Password guard: set before Attach on a link that must prove the
    // password, cleared for good by SetProven.
    void RequireProof() { m_guarded.store(true); }
    bool IsGuarded() const { return m_guarded.load(); }
    bool IsProven() const { return m_proven.load(); }
    void SetProven() { m_proven.store(true); }
    // The kernel may tell others of the peer and hand it messages.
    bool IsTrusted() const { return !IsGuarded() || IsProven(); }
    // The challenge under way (kernel thread only); taken once.
    void SetNonce(std::vector<char> nonce) { m_nonce = std::move(nonce); }
    std::vector<char> TakeNonce() { return std::move(m_nonce); }
    // The peer's challenge is answered once per link (kernel thread only):
    // true the first time.
    bool TakeChallengeTurn() { return !std::exchange(m_challengeAnswered, true); }

    SLinkDescription Describe() const;
    uint32_t GetReference() const { return m_reference; }
    bool IsRunning() const { return m_running.load(); }
    bool IsClosing() const { return m_closing.load(); }
    uint8_t GetPeerProductId() const { return m_peerProduct; }
    uint32_t GetPeerProgramType() const { return m_peerProgramType; }
    uint32_t GetPeerKernelId() const { return m_peerKernel; }
    const std::string& GetPeerName() const { return m_peerName; }
    uint32_t GetPeerIpAddress() const { return m_peerIp; }
    // Target port of a link this program opened; 0 for an accepted one.
    uint16_t GetPort() const { return m_port; }
    int64_t GetPeerComputerId() const { return m_peerComputer; }
    uint32_t GetPeerProtocolVersion() const { return m_peerProtocol; }
    platform::SocketHandle GetSocket() const { return m_socket.load(); }

    // Name of a program type in log lines ("Data Server", "Result Server",
    // "Console"; empty for any other).
    static const char* ProgramTypeName(uint32_t programType);

    // One frame from bytes in memory, read as the receive thread reads one
    // from the socket: the message made ready for reading, and used = the
    // frame's size. Null when the bytes hold no complete frame yet (used 0)
    // or the frame is refused (used = the bytes to drop, 0 when the link
    // would end).
    static std::unique_ptr<CMessage> DecodeFrame(const uint8_t* data, size_t size, size_t& used);
    // Bytes a queued message counts against the send-queue limit.
    static uint64_t QueuedSize(const CMessage& msg);

private:
    enum class ReadResult { kDone, kClosed, kSilent, kWoken, kTooSlow };

    void ConnectThread();
    void SendThread();
    void ReceiveThread();
    // False when the threads cannot be made; the link is then not running
    // and has asked the target to remove it.
    bool StartTransfer();
    // The CONNECTION_CLOSE that tells the target this link died.
    void PostClose();

    // The frames of the messages, in order, in as few gathered sends as the
    // socket takes them.
    bool SendFrames(const std::vector<const CMessage*>& messages, std::string& failure);
    // PushNow's write, under the write lock: msg's frame as far as the socket takes it at once,
    // the rest left as the tail.
    void WriteNow(std::unique_ptr<CMessage> msg, uint64_t counted);
    // Send thread, under the write lock: the tail PushNow left, before any other frame.
    bool SendTail(std::string& failure);
    // What a failed send tells; the link stops running unless it closes anyway.
    std::string SendFailure(platform::SocketHandle s);
    // Every byte of the pieces, in order; the pieces are used up.
    bool SendPieces(std::vector<platform::SSendPiece>& pieces, std::string& failure);
    // Until the socket takes bytes; false (failure set) when it fails, the
    // link stops running, or the peer takes nothing for the give-up time.
    bool WaitToSend(std::string& failure);
    bool WaitForRoom(std::string& failure);
    // One message or null; Algorithms of the receive side.
    CMessage* ReceiveMessage();
    // Between frames with nothing read: waits a tick for the socket; false
    // when there is nothing to read (a silent tick counted, woken, or the
    // wait failed).
    bool WaitForFrame(const SLinkTimings& timings);
    // The payload of a frame whose header is read, within the frame's time.
    ReadResult ReceivePayload(CMessage& msg, uint32_t length, std::chrono::steady_clock::time_point deadline);
    // Exactly size bytes, the read-ahead first; silent ticks count while the
    // peer sends nothing, and nothing is read after deadline.
    ReadResult ReadExact(uint8_t* data, size_t size, std::chrono::steady_clock::time_point deadline);
    // One read into the read-ahead buffer, which is empty.
    Expected<size_t> ReadAhead();
    // Moves up to size bytes of the read-ahead to data; returns how many.
    size_t TakeReadAhead(uint8_t* data, size_t size);
    // While more of this link's messages wait in the program than the
    // limits let it have: false when the link stops meanwhile.
    bool WaitForBacklog();
    // Log traffic over the link's caps is dropped here.
    bool PassesLogLimits(const CMessage& msg);
    // The hello bytes within the handshake time.
    bool ReadForHandshake(uint8_t* data, size_t size);
    bool PassesGuardIn(const CMessage& msg) const;
    bool PassesGuardOut(const CMessage& msg) const;
    void PushKeepAlive(bool request);
    void GiveUp();
    // Stops the link for what waits on it; logged once. Any thread.
    void GiveUpSending(const char* key, const char* text);
    // With the budget full: the links over their share coalesce what waits for them, and the
    // stalled ones among them are given up, the largest first, until what the others hold fits
    // the budget. At most once per kBudgetStepNs; takes the process's link lock.
    static void GiveUpLinksOverShare(const SLinkLimits& limits);
    // The peer has taken nothing for the stalled-send time while the send thread waits to write.
    bool IsStalled(int64_t stalledBeforeNs) const;
    // Counts n bytes the socket took, and what the peer has taken of all (m_peerTook).
    void NoteSocketTook(size_t n);
    void NotePeerProgress();
    // The send thread merges what waits when it next looks (the coalescer's).
    void AskToCoalesce();
    // Send thread: what waits in the queue moves to m_waiting and the coalescer merges it; the
    // counts follow.
    void Coalesce();
    // Send thread: the next message to write, m_waiting first; as Pop with wait, or TryPop.
    CMessage* NextToSend(bool wait);
    // What this link may hold while the budget is full; takes the link lock.
    static uint64_t SendShare(const SLinkLimits& limits);
    // Bytes of sent or dropped messages, deleted by now, off the counts; a watch whose link has
    // drained gives its notice.
    void ReturnQueued(uint64_t bytes);
    // Queued and routed toward this link; under the link lock or on a thread that uses the link.
    uint64_t HeldBytes() const;
    // The watch's notice (for the target) when the link holds at most its bound, once per
    // watch; null otherwise.
    std::unique_ptr<CMessage> DrainNotice();
    // The budget's checks of Push: false when msg is null or was dropped (and deleted).
    bool Admit(CMessage* msg);

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_closing{false};
    uint8_t m_peerProduct;
    uint32_t m_peerProgramType;
    uint32_t m_peerKernel;
    std::string m_peerName;
    uint32_t m_peerIp;
    uint16_t m_port = 0;
    int64_t m_peerComputer;
    uint32_t m_peerProtocol = 0;
    std::atomic<platform::SocketHandle> m_socket{platform::kNoSocket};
    uint32_t m_silentTicks = 0;
    platform::CSemaphore m_senderEnded;
    platform::CSemaphore m_receiverEnded;
    CZTLMessageQueue* m_target;

    const uint32_t m_reference;
    platform::CSocketWake m_wake;
    // The send thread's, while it waits for the socket: closing, giving up and coalescing.
    platform::CSocketWake m_sendWake;
    std::thread m_connectThread;
    std::thread m_sendThread;
    std::thread m_receiveThread;
    std::atomic<bool> m_localPeer{false};
    std::atomic<bool> m_guarded{false};
    std::atomic<bool> m_proven{false};
    std::vector<char> m_nonce;
    bool m_challengeAnswered = false;
    uint32_t m_unprovenTicks = 0;
    // The thread that writes to the socket (the connect thread during the
    // hellos, then the send thread) and the receive thread.
    [[no_unique_address]] CThreadCheck m_sendingThread;
    [[no_unique_address]] CThreadCheck m_receivingThread;
    // Bytes held for the send thread (QueuedSize of each), from the push
    // until the message is deleted.
    std::atomic<uint64_t> m_queuedBytes{0};
    // Bytes routed toward the peer but not in the queue yet (CRoutedMessage), found once the
    // peer is known, under the link lock.
    std::atomic<const std::atomic<int64_t>*> m_routed{nullptr};
    // The drain watch (WatchDrain): armed until its notice goes; the bound and the notice are
    // written before it is armed.
    std::atomic<bool> m_drainArmed{false};
    std::atomic<uint64_t> m_drainAtMost{0};
    std::atomic<uint32_t> m_drainNotice{0};  // module << 16 | type
    // Steady-clock nanoseconds at which the peer last took bytes or the send thread took a batch.
    std::atomic<int64_t> m_takenNs{0};
    // The peer's own progress: bytes the socket took in all, and, of those, what the system no
    // longer holds unsent for the link when last looked at, with the steady time it last grew.
    // The system's buffers take seconds of sends after the peer stopped reading: the stalled-send
    // time counts from the peer's progress, not from the socket taking bytes.
    std::atomic<uint64_t> m_socketTook{0};
    std::atomic<int64_t> m_peerTook{0};
    std::atomic<int64_t> m_peerTookNs{0};
    std::atomic<bool> m_sendGivenUp{false};
    // The send thread waits for the socket to take bytes.
    std::atomic<bool> m_sendWaiting{false};
    // Set by the waiting send thread once its peer has taken nothing for the stalled-send time
    // while no more than this share waits (0: not watching): a message admitted over it wakes
    // the wait.
    std::atomic<uint64_t> m_stalledShare{0};
    std::atomic<bool> m_coalesceWanted{false};
    std::atomic<int64_t> m_coalescedNs{0};  // steady time of the last pass
    // Send thread only (and the destructor, after it): messages taken from the queue to be
    // coalesced, older than everything still queued; counted as queued.
    std::deque<std::unique_ptr<CMessage>> m_waiting;
    // Taken by whoever writes frames to the socket once the send thread runs: the send thread for
    // every batch, PushNow (tried, never waited for) for a frame with nothing held before it.
    // Guards the tail, the direct-write switch and the socket's closing.
    std::mutex m_writeLock;
    // PushNow may write: from the start of the send thread until its end.
    bool m_writesDirect = false;
    // The frame PushNow began and the socket did not take whole: its header and message, the
    // bytes of it written, and what it counts as queued until it is written.
    std::unique_ptr<CMessage> m_tail;
    uint8_t m_tailHeader[kHeaderSize] = {};
    size_t m_tailDone = 0;
    uint64_t m_tailCounted = 0;
    // Messages PushHeld queued without their signals; kernel thread only.
    uint32_t m_heldSignals = 0;
    // Received messages of this link that still live in the program.
    std::shared_ptr<SLinkBacklog> m_backlog;
    std::atomic<CLinkDelivery*> m_delivery{nullptr};
    // Receive thread only.
    std::unique_ptr<CLinkLogLimiter> m_logLimiter;
    // Receive thread only: bytes read from the socket beyond the frame being
    // read, m_readAhead[m_aheadStart, m_aheadEnd), so that many small frames
    // come in one read.
    std::vector<uint8_t> m_readAhead;
    size_t m_aheadStart = 0;
    size_t m_aheadEnd = 0;
    // The address this link counts under in the per-address link count:
    // the peer's, and for an incoming link where its connection came from
    // (a computer's links may come from several addresses). Guarded by the
    // process's link count lock.
    uint32_t m_countedAddress;
};

}  // namespace ravelo
