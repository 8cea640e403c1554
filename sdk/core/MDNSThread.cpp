#include "sdk/core/MDNSThread.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "platform/SocketPoll.h"
#include "sdk/core/Clocks.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

namespace {

constexpr uint16_t kRecordAddress = 1;
constexpr uint16_t kRecordTxt = 16;
constexpr uint16_t kClassInternet = 1;

void DNSSD_API BrowseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char* name,
                           const char* type, const char* domain, void* context)
{
    if (error == kDNSServiceErr_NoError)
        static_cast<CMDNSThread*>(context)->OnBrowseReply(flags, name, type, domain);
}

void DNSSD_API ResolveReply(DNSServiceRef, DNSServiceFlags, uint32_t interface, DNSServiceErrorType error,
                            const char* fullName, const char* host, uint16_t port, uint16_t txtLength,
                            const unsigned char* txt, void* context)
{
    if (error != kDNSServiceErr_NoError)
        return;
    auto* client = static_cast<CMDNSClient*>(context);
    client->m_thread.OnResolveReply(*client, interface, fullName, host, port, txtLength, txt);
}

void DNSSD_API QueryReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error, const char*,
                          uint16_t recordType, uint16_t, uint16_t length, const void* data, uint32_t, void* context)
{
    if (error != kDNSServiceErr_NoError)
        return;
    auto* client = static_cast<CMDNSClient*>(context);
    client->m_thread.OnQueryReply(*client, flags, recordType, length, data);
}

}  // namespace

CMDNSClient::CMDNSClient(CMDNSThread& thread, const std::string& name, const std::string& type,
                         const std::string& domain)
    : CAvailableService(name, type, domain), m_thread(thread)
{
}

CMDNSClient::~CMDNSClient()
{
    for (ESlot slot : {MAIN, ADDRESS, TXT})
        End(slot);
}

void CMDNSClient::Open(ESlot slot, DNSServiceRef ref)
{
    End(slot);
    m_refs[slot] = ref;
    m_sockets[slot] = dnssd::RefSockFD(ref);
    ++m_generations[slot];
}

void CMDNSClient::End(ESlot slot)
{
    if (m_refs[slot] != nullptr)
        dnssd::RefDeallocate(m_refs[slot]);
    m_refs[slot] = nullptr;
    m_sockets[slot] = -1;
}

void CMDNSClient::ReadTxt(uint16_t length, const void* record)
{
    if (record == nullptr)
        return;
    const uint16_t count = dnssd::TXTRecordGetCount(length, record);
    for (uint16_t i = 0; i < count; ++i) {
        char key[16] = {};
        uint8_t valueLength = 0;
        const void* value = nullptr;
        if (dnssd::TXTRecordGetItemAtIndex(length, record, i, sizeof key, key, &valueLength, &value) !=
            kDNSServiceErr_NoError)
            continue;
        key[sizeof key - 1] = '\0';
        m_txt[key] = value != nullptr ? std::string(static_cast<const char*>(value), valueLength) : std::string();
    }
}

void CMDNSClient::ReadTxtRecord(uint16_t length, const void* data)
{
    if (data == nullptr)
        return;
    m_txtLength = std::min<uint16_t>(length, kTxtBufferSize - 1);
    std::memcpy(m_txtBuffer, data, m_txtLength);
    ReadTxt(m_txtLength, m_txtBuffer);
}

CMDNSThread::CMDNSThread(CBaseMessageQueue* owner) : CZTLMessageThread(owner, "quelto mdns") {}

CMDNSThread::~CMDNSThread()
{
    // The worker may be waiting on the sockets: it ends its pass at once from now on.
    m_stopping.store(true);
    m_wake.Signal();
    Stop();
    m_clients.clear();
}

void CMDNSThread::Push(CMessage* message)
{
    CZTLMessageThread::Push(message);
    m_wake.Signal();
}

void CMDNSThread::SetRegistrationName(const std::string& name, uint64_t hardwareAddress)
{
    char address[16];
    FormatBoundedArgs(
        address, sizeof address, "%02X%02X%02X%02X%02X%02X", static_cast<unsigned>((hardwareAddress >> 40) & 0xFF),
        static_cast<unsigned>((hardwareAddress >> 32) & 0xFF), static_cast<unsigned>((hardwareAddress >> 24) & 0xFF),
        static_cast<unsigned>((hardwareAddress >> 16) & 0xFF), static_cast<unsigned>((hardwareAddress >> 8) & 0xFF),
        static_cast<unsigned>(hardwareAddress & 0xFF));
    m_registrationName = name + " (" + address + ")";
}

std::string CMDNSThread::Text(const char* text)
{
    if (text == nullptr)
        return {};
    return std::string(text, strnlen(text, kMaxTextLength));
}

void CMDNSThread::OnStart() { NotifyOwner(new CMessage(kBaseId, m_destinationModule)); }

void CMDNSThread::OnIdle()
{
    if (m_stopping.load())
        return;
    struct SWatched {
        CMDNSClient* client;
        CMDNSClient::ESlot slot;
        uint64_t generation;
        size_t index;
    };
    ravelo::platform::CSocketPoll poll;
    poll.Add(m_wake.Descriptor(), true, false);
    std::vector<SWatched> watched;
    std::vector<int> distinct;
    for (const auto& client : m_clients) {
        for (CMDNSClient::ESlot slot : {CMDNSClient::MAIN, CMDNSClient::ADDRESS, CMDNSClient::TXT}) {
            const int fd = client->Socket(slot);
            if (fd < 0)
                continue;
            if (std::find(distinct.begin(), distinct.end(), fd) == distinct.end()) {
                if (distinct.size() >= kMaxSockets)
                    continue;
                distinct.push_back(fd);
            }
            watched.push_back({client.get(), slot, client->Generation(slot), poll.Add(fd, true, false)});
        }
    }
    const auto ready = poll.Wait(kWaitMicroseconds);
    if (m_stopping.load())
        return;
    m_wake.Clear();
    if (ready && *ready > 0) {
        for (const SWatched& w : watched) {
            if (!poll.IsReadable(w.index) && !poll.HasFailed(w.index))
                continue;
            // A callback before may have ended the client or replaced the reference.
            if (!IsClient(w.client) || w.client->Generation(w.slot) != w.generation || w.client->Ref(w.slot) == nullptr)
                continue;
            const DNSServiceErrorType error = dnssd::ProcessResult(w.client->Ref(w.slot));
            if (error == kDNSServiceErr_NoError)
                continue;
            if (w.slot == CMDNSClient::TXT)
                WriteLog("mdnserror", LOG_ERROR, 0, "DNSServiceProcessResult (type TXT) returned %d", error);
            else if (w.slot == CMDNSClient::ADDRESS)
                WriteLog("mdnserror", LOG_ERROR, 0, "DNSServiceProcessResult (type A) returned %d", error);
            else
                WriteLog("mdnserror", LOG_ERROR, 0, "DNSServiceProcessResult returned %d", error);
        }
    }
    WaitNotEmpty(MonotonicMicroseconds() + kSleepMicroseconds);
}

CMessage* CMDNSThread::HandleMessage(CMessage* message)
{
    std::unique_ptr<CMessage> request(message);
    // The empty message that wakes a stopping worker.
    if (!IsRunning() && request->GetId() == 0)
        return nullptr;
    if (request->GetId() != kBrowseRequest) {
        WriteLog("mdnserror", LOG_ERROR, 0, "Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", request->GetId(),
                 request->GetSourceModule(), request->GetDestinationModule());
        return nullptr;
    }
    uint8_t start = 0;
    std::string type;
    std::string domain;
    request->Read(start).Read(type).Read(domain);
    if (!request->IsReadFailed() && start == 1)
        StartBrowse(type, domain);
    return nullptr;
}

void CMDNSThread::StartBrowse(const std::string& type, const std::string& domain)
{
    if (CMDNSClient* existing = FindClient("", type, domain))
        RemoveClient(existing);
    WriteLog("mdnsstartbrowse", LOG_INFO, 0, "Starting to browse for '%s%s'", type.c_str(), domain.c_str());
    auto client = std::make_unique<CMDNSClient>(*this, "", type, domain);
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType error =
        dnssd::Browse(&ref, 0, m_interface, type.c_str(), domain.c_str(), BrowseReply, this);
    if (error != kDNSServiceErr_NoError || ref == nullptr) {
        WriteLog("mdnserror", LOG_ERROR, 0, "DNSServiceBrowse call failed %ld", static_cast<long>(error));
        return;
    }
    client->Open(CMDNSClient::MAIN, ref);
    m_clients.push_back(std::move(client));
}

void CMDNSThread::OnBrowseReply(DNSServiceFlags flags, const char* name, const char* type, const char* domain)
{
    const std::string n = Text(name);
    const std::string t = Text(type);
    const std::string d = Text(domain);
    CMDNSClient* existing = FindClient(n, t, d);
    if ((flags & kDNSServiceFlagsAdd) == 0) {
        if (existing != nullptr) {
            Post(5, *existing);
            RemoveClient(existing);
        }
        return;
    }
    if (existing != nullptr) {
        Post(4, *existing);
        return;
    }
    auto client = std::make_unique<CMDNSClient>(*this, n, t, d);
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType error =
        dnssd::Resolve(&ref, 0, m_interface, n.c_str(), t.c_str(), d.c_str(), ResolveReply, client.get());
    if (error != kDNSServiceErr_NoError || ref == nullptr) {
        WriteLog("mdnserror", LOG_ERROR, 0, "DNSServiceResolve call failed %ld", static_cast<long>(error));
        return;
    }
    client->Open(CMDNSClient::MAIN, ref);
    m_clients.push_back(std::move(client));
}

void CMDNSThread::OnResolveReply(CMDNSClient& client, uint32_t interface, const char* fullName, const char* host,
                                 uint16_t networkPort, uint16_t txtLength, const unsigned char* txt)
{
    // The resolve is one-shot.
    client.End(CMDNSClient::MAIN);
    const std::string hostText = Text(host);
    const std::string fullText = Text(fullName);
    if (client.Ref(CMDNSClient::ADDRESS) == nullptr) {
        DNSServiceRef ref = nullptr;
        const DNSServiceErrorType error = dnssd::QueryRecord(&ref, 0, interface, hostText.c_str(), kRecordAddress,
                                                             kClassInternet, QueryReply, &client);
        if (error != kDNSServiceErr_NoError || ref == nullptr)
            WriteLog("mdnserror", LOG_ERROR, 0, "DNSServiceQueryRecord (type A) call failed %ld",
                     static_cast<long>(error));
        else
            client.Open(CMDNSClient::ADDRESS, ref);
    }
    if (client.Ref(CMDNSClient::TXT) == nullptr) {
        DNSServiceRef ref = nullptr;
        const DNSServiceErrorType error = dnssd::QueryRecord(&ref, kDNSServiceFlagsLongLivedQuery, 0, fullText.c_str(),
                                                             kRecordTxt, kClassInternet, QueryReply, &client);
        if (error != kDNSServiceErr_NoError || ref == nullptr)
            WriteLog("mdnserror", LOG_ERROR, 0, "DNSServiceQueryRecord (type TXT) call failed %ld",
                     static_cast<long>(error));
        else
            client.Open(CMDNSClient::TXT, ref);
    }
    client.m_host = hostText;
    client.m_port = ntohs(networkPort);
    client.ReadTxt(txtLength, txt);
}

void CMDNSThread::OnQueryReply(CMDNSClient& client, DNSServiceFlags flags, uint16_t recordType, uint16_t length,
                               const void* data)
{
    if ((flags & kDNSServiceFlagsAdd) == 0)
        return;
    if (recordType == kRecordAddress) {
        // Four bytes or nothing: a shorter record leaves the address as it was.
        if (data == nullptr || length < 4)
            return;
        std::memcpy(&client.m_address, data, 4);
    } else if (recordType == kRecordTxt) {
        client.ReadTxtRecord(length, data);
    } else {
        return;
    }
    Post(4, client);
}

CMDNSClient* CMDNSThread::FindClient(const std::string& name, const std::string& type, const std::string& domain)
{
    for (const auto& client : m_clients)
        if (client->m_name == name && client->m_type == type && client->m_domain == domain)
            return client.get();
    return nullptr;
}

bool CMDNSThread::IsClient(const CMDNSClient* client) const
{
    return std::any_of(m_clients.begin(), m_clients.end(), [&](const auto& c) { return c.get() == client; });
}

void CMDNSThread::RemoveClient(CMDNSClient* client)
{
    m_clients.erase(
        std::remove_if(m_clients.begin(), m_clients.end(), [&](const auto& c) { return c.get() == client; }),
        m_clients.end());
}

void CMDNSThread::Post(uint32_t n, const CAvailableService& service)
{
    auto* message = new CMessage(kBaseId + n, m_destinationModule);
    const_cast<CAvailableService&>(service).Serialize(*message, false);
    NotifyOwner(message);
}

}  // namespace quelto
