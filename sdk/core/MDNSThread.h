#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/WakeEvent.h"
#include "sdk/core/AvailableService.h"
#include "sdk/core/DNSSDLibrary.h"
#include "sdk/core/Parameters.h"
#include "sdk/core/ZTLMessageThread.h"

namespace quelto {

class CMDNSThread;

// One browse (empty name) or one service found, with its three DNS-SD operations: the main one
// (the browse or the resolve), the address query and the TXT query. Ending the client ends them.
// Threads: the DNS-SD thread.
class CMDNSClient : public CAvailableService {
public:
    enum ESlot { MAIN = 0, ADDRESS = 1, TXT = 2 };
    static constexpr uint16_t kTxtBufferSize = 2048;

    CMDNSClient(CMDNSThread& thread, const std::string& name, const std::string& type, const std::string& domain);
    ~CMDNSClient() override;

    // Watches the reference's socket; a reference in the slot before is ended.
    void Open(ESlot slot, DNSServiceRef ref);
    void End(ESlot slot);
    DNSServiceRef Ref(ESlot slot) const { return m_refs[slot]; }
    int Socket(ESlot slot) const { return m_sockets[slot]; }
    // Changes with every Open, so that a poll's snapshot can tell a reference opened since.
    uint64_t Generation(ESlot slot) const { return m_generations[slot]; }
    // The items of a TXT record into the map: keys of up to 15 characters, values as long as the
    // record says; later records overwrite values and keep absent keys.
    void ReadTxt(uint16_t length, const void* record);
    // A TXT query's record data, kept in the 2048-byte buffer (at most 2047 bytes of it).
    void ReadTxtRecord(uint16_t length, const void* data);

    CMDNSThread& m_thread;

private:
    DNSServiceRef m_refs[3] = {nullptr, nullptr, nullptr};
    int m_sockets[3] = {-1, -1, -1};
    uint64_t m_generations[3] = {0, 0, 0};
    uint8_t m_txtBuffer[kTxtBufferSize] = {};
    uint16_t m_txtLength = 0;
};

// The DNS-SD worker: browses for the service types it is asked for, resolves each service found to
// host, port, IPv4 address and TXT record, and posts 0x200 (started), 0x204 (found or changed) and
// 0x205 (removed) to its owner. One thread watches at most 64 sockets; a pass waits at most 2 s for
// one of them (a request ends the wait), then sleeps 100 ms.
//
// Threads: Push from any thread; everything else, every DNS-SD call and callback, on the worker.
class CMDNSThread : public CZTLMessageThread {
public:
    static constexpr uint32_t kBaseId = 0x200;
    static constexpr uint32_t kBrowseRequest = 3;
    static constexpr size_t kMaxSockets = 64;
    static constexpr int64_t kWaitMicroseconds = 2000000;
    static constexpr int64_t kSleepMicroseconds = 100000;
    // Texts from the library are read up to their size in dns_sd.h (the terminator excluded).
    static constexpr size_t kMaxTextLength = kDNSServiceMaxDomainName - 1;

    explicit CMDNSThread(CBaseMessageQueue* owner);
    ~CMDNSThread() override;

    void Push(CMessage* message) override;
    // "%s (%s)" of the name and the hardware address in twelve hexadecimal digits.
    void SetRegistrationName(const std::string& name, uint64_t hardwareAddress);
    const std::string& GetRegistrationName() const { return m_registrationName; }
    void SetParameters(const CParameters& parameters) { m_parameters = parameters; }

    void OnStart() override;
    void OnIdle() override;
    CMessage* HandleMessage(CMessage* message) override;

    // The callbacks' work (public for the library's plain callbacks).
    void OnBrowseReply(DNSServiceFlags flags, const char* name, const char* type, const char* domain);
    void OnResolveReply(CMDNSClient& client, uint32_t interface, const char* fullName, const char* host,
                        uint16_t networkPort, uint16_t txtLength, const unsigned char* txt);
    void OnQueryReply(CMDNSClient& client, DNSServiceFlags flags, uint16_t recordType, uint16_t length,
                      const void* data);
    // A text of the library, bounded.
    static std::string Text(const char* text);

private:
    void StartBrowse(const std::string& type, const std::string& domain);
    CMDNSClient* FindClient(const std::string& name, const std::string& type, const std::string& domain);
    void RemoveClient(CMDNSClient* client);
    bool IsClient(const CMDNSClient* client) const;
    void Post(uint32_t n, const CAvailableService& service);

    uint16_t m_destinationModule = 0;
    uint32_t m_interface = 0;
    std::string m_registrationName = "Uninitialized";
    CParameters m_parameters;
    std::vector<std::unique_ptr<CMDNSClient>> m_clients;
    ravelo::platform::CWakeEvent m_wake;
    std::atomic<bool> m_stopping{false};
};

}  // namespace quelto
