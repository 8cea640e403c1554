#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/R5Parser.h"
#include "platform/Semaphore.h"
#include "platform/UdpSocket.h"

namespace ravelo {

class CKernelInfo;
class CR5Record;
class CZTLMessageQueue;

// Server discovery: finds the other kernels of the local network by UDP broadcast and answers
// their searches. A search is an R5 record of type 1 whose fields 1 to 14 are empty and whose
// field 15 holds the search id; every kernel that hears it (the searcher too) broadcasts an answer
// describing itself. Answers to the current search become CKernelInfo objects, posted to the
// kernel's queue as AVAILABLE_KERNEL.
//
// Broadcast address and port come from RAVELO_DISCOVERY_BROADCAST and RAVELO_DISCOVERY_PORT
// (platform/Overrides.h) when set, else 255.255.255.255 and 5701; they are read by Start.
//
// Threads: Start, Stop and Resolve on the kernel thread; the service thread owns
// the socket, the parser and the known kernels.
class CUDPServer : public CR5Parser {
public:
    static constexpr uint16_t kPort = 5701;
    static constexpr uint32_t kBroadcastAddress = 0xFFFFFFFFu;  // 255.255.255.255
    static constexpr uint16_t kRecordType = 1;
    static constexpr uint8_t kFirstTag = 1;
    static constexpr uint8_t kSearchIdTag = 15;
    static constexpr size_t kMaxDatagram = 1024;
    // Kernels kept at most; a newcomer takes the place of the one that missed
    // the most searches, and is not taken while every one answers.
    static constexpr int kMaxKnownKernels = 256;
    // Searches of one sender answered within a second; an answer is larger
    // than the search, so answering every datagram would amplify a flood.
    static constexpr uint32_t kAnswersPerSender = 4;
    // Senders whose answers are counted at one time.
    static constexpr size_t kMaxCountedSenders = 256;

    // Found kernels go to queue, which must outlive the service.
    explicit CUDPServer(CZTLMessageQueue* kernelQueue);
    ~CUDPServer() override;

    // Opens the socket and starts the service thread; false with error set when the socket cannot
    // be opened or bound (or an override is not valid).
    bool Start(std::string& error);
    // Ends the service thread and waits for it.
    void Stop();
    // Asks for a search round: sent on the thread's next loop pass, which this starts at once.
    void Resolve();

    // Besides searches on request, one search whenever this much time has passed since the last
    // one; zero (the default) turns it off.
    void SetSearchInterval(std::chrono::milliseconds interval);

    // What Start settled on.
    uint16_t GetPort() const { return m_port; }
    uint32_t GetBroadcast() const { return m_broadcast; }  // network byte order
    bool IsRunning() const { return m_running.load(); }

    // Computer id << 16 | port.
    static int64_t MakeKey(int64_t computerId, uint16_t port);
    // Kernels known now; any thread.
    int GetKnownCount() const { return m_knownCount.load(); }

protected:
    void OnRecord(uint32_t user) override;

private:
    void ThreadMain();
    void ReceiveDatagram();
    void SendSearch();
    void Answer(CR5Record& search);
    // The service's own current search, heard for the first time: answered
    // whatever the sender's count, so that the program finds itself.
    bool IsOwnSearch(CR5Record& search);
    // Counts an answer to sender; false when its share of this second is used.
    bool MayAnswer(uint32_t sender);
    // Makes room for one more known kernel; false when none may go.
    bool MakeRoomForKernel();
    void TakeAnswer(CR5Record& answer, uint32_t sender);
    void Broadcast(const std::vector<uint8_t>& bytes);
    void PostFound(CKernelInfo& info);
    bool ReadSettings(std::string& reason);

    CZTLMessageQueue* m_kernelQueue;
    platform::CUdpSocket m_socket;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_searchRequested{true};
    platform::CSemaphore m_stopSemaphore;
    std::thread m_thread;
    int64_t m_searchId = 0;
    CObjectMap<int64_t, CKernelInfo> m_known;  // owning
    struct SAnswered {
        std::chrono::steady_clock::time_point since;
        uint32_t count = 0;
    };
    std::map<uint32_t, SAnswered> m_answered;  // by sender address
    bool m_ownSearchAnswered = false;
    std::atomic<int> m_knownCount{0};
    std::atomic<int64_t> m_searchIntervalMs{0};
    std::chrono::steady_clock::time_point m_lastSearch{};
    uint16_t m_port = kPort;
    uint32_t m_broadcast = kBroadcastAddress;
};

}  // namespace ravelo
