#include "framework/kernel/UDPServer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelInfo.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/R5Record.h"
#include "framework/kernel/ZTLMessageQueue.h"
#include "platform/Overrides.h"

namespace ravelo {

namespace {

using namespace std::chrono_literals;

constexpr auto kPassWait = 1000ms;
constexpr auto kSendWait = 1000ms;
constexpr uint8_t kLastTag = CUDPServer::kSearchIdTag;

std::string Format(const char* format, int value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

CUDPServer::CUDPServer(CZTLMessageQueue* kernelQueue) : m_kernelQueue(kernelQueue), m_stopSemaphore(0, 100000) {}

CUDPServer::~CUDPServer()
{
    Stop();
    m_known.RemoveAll();
}

int64_t CUDPServer::MakeKey(int64_t computerId, uint16_t port)
{
    return static_cast<int64_t>((static_cast<uint64_t>(computerId) << 16) | port);
}

void CUDPServer::SetSearchInterval(std::chrono::milliseconds interval)
{
    m_searchIntervalMs.store(std::max<int64_t>(0, interval.count()));
    m_socket.Wake();
}

bool CUDPServer::ReadSettings(std::string& reason)
{
    m_broadcast = kBroadcastAddress;
    m_port = kPort;
    if (auto text = platform::EnvironmentValue(platform::kEnvDiscoveryBroadcast)) {
        // A broken value must not fall back to the network-wide default: whoever set it wanted
        // the datagrams kept somewhere else.
        auto address = platform::ParseIpv4(*text);
        if (!address) {
            reason = std::string(platform::kEnvDiscoveryBroadcast) + " is not an IPv4 address: " + *text;
            return false;
        }
        m_broadcast = *address;
    }
    if (auto text = platform::EnvironmentValue(platform::kEnvDiscoveryPort)) {
        unsigned value = 0;
        const char* end = text->data() + text->size();
        auto [last, error] = std::from_chars(text->data(), end, value);
        if (error != std::errc() || last != end || value == 0 || value > 0xFFFF) {
            reason = std::string(platform::kEnvDiscoveryPort) + " is not a port number: " + *text;
            return false;
        }
        m_port = static_cast<uint16_t>(value);
    }
    return true;
}

bool CUDPServer::Start(std::string& error)
{
    if (m_running.load())
        return true;
    // A thread that ended on its own is still to be collected.
    if (m_thread.joinable())
        m_thread.join();

    std::string reason;
    if (ReadSettings(reason)) {
        if (m_socket.Open() != 0)
            reason = "creating a new socket failed";
        else if (m_socket.SetBroadcast(true) != 0)
            reason = "setsockopt SO_BROADCAST failed";
        else if (m_socket.SetReuseAddress(true) != 0)
            reason = "setsockopt SO_REUSEADDR failed";
        else if (int code = m_socket.Bind(m_port); code != 0)
            reason = Format("bind failed (err=%d)", code);
    }
    if (!reason.empty()) {
        m_socket.Close();
        DebugPrint("OpenServerSocket: %s\r\n", reason.c_str());
        DebugPrint("   - Error while starting multicast server-resolving service.\r\n");
        error = "Could not start the UDP Server: " + reason;
        return false;
    }
    DebugPrint("   - Multicast server-resolving service started.\r\n");
    // Set here, not by the thread: a Stop right after Start must find it set, or the thread
    // would never be told to end.
    m_running.store(true);
    m_thread = std::thread(&CUDPServer::ThreadMain, this);
    return true;
}

void CUDPServer::Stop()
{
    if (!m_running.exchange(false)) {
        if (m_thread.joinable())
            m_thread.join();
        return;
    }
    // The thread closes nothing: closing the socket under its wait could hand the descriptor to
    // another file. It is woken instead, and the socket closed once the thread is gone.
    m_socket.Wake();
    m_stopSemaphore.Wait();
    if (m_thread.joinable())
        m_thread.join();
    m_socket.Close();
    DebugPrint("   - Multicast server-resolving service stopped.\r\n");
}

void CUDPServer::Resolve()
{
    m_searchRequested.store(true);
    m_socket.Wake();
}

void CUDPServer::ThreadMain()
{
    while (m_running.load()) {
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kPassWait);
        const int64_t intervalMs = m_searchIntervalMs.load();
        if (intervalMs > 0) {
            auto due = m_lastSearch + std::chrono::milliseconds(intervalMs);
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
            wait = std::clamp(left, 0ms, wait);
        }
        const auto result = m_socket.WaitReadable(wait);
        if (!result)
            break;
        if (!m_running.load())
            break;
        if (*result == platform::WaitResult::kReady)
            ReceiveDatagram();
        if (intervalMs > 0 && std::chrono::steady_clock::now() - m_lastSearch >= std::chrono::milliseconds(intervalMs))
            m_searchRequested.store(true);
        if (m_searchRequested.exchange(false))
            SendSearch();
    }
    m_stopSemaphore.Release();
}

void CUDPServer::ReceiveDatagram()
{
    uint8_t bytes[kMaxDatagram];
    uint32_t sender = 0;
    uint16_t senderPort = 0;
    int error = 0;
    const long size = m_socket.Receive(bytes, sizeof bytes, sender, senderPort, error);
    if (size <= 0 || static_cast<size_t>(size) > kMaxDatagram)
        return;
    Feed(bytes, static_cast<size_t>(size), sender);
    // Every datagram stands alone. A record it left open must not swallow the next datagram
    // (another sender's, perhaps): an escape byte right before an end byte closes it as a record
    // that cannot be decoded. With nothing open, both bytes are skipped as noise.
    static constexpr uint8_t kCloseOpenRecord[] = {kEscapeByte, kEndByte};
    Feed(kCloseOpenRecord, sizeof kCloseOpenRecord, sender);
}

void CUDPServer::SendSearch()
{
    m_searchId = g_pPackage != nullptr ? g_pPackage->GetCurrentTime() : CPackage::GetSteadyMicroseconds();
    m_lastSearch = std::chrono::steady_clock::now();
    m_ownSearchAnswered = false;

    CObjectMap<int64_t, CKernelInfo>::Position position;
    for (CKernelInfo* info = m_known.GetFirst(position); info != nullptr; info = m_known.GetNext(position)) {
        info->SetMissCount(info->GetMissCount() + 1);
        if (info->GetMissCount() >= CKernelInfo::kMaxMissCount)
            PostFound(*info);
    }

    CR5Record* search = BeginRecord(kRecordType, 0);
    if (search == nullptr)
        return;
    for (uint8_t tag = kFirstTag; tag <= kLastTag; ++tag)
        search->AddField(tag);
    search->AddField(kSearchIdTag)->Write(m_searchId);
    Broadcast(FinishRecord());
}

void CUDPServer::OnRecord(uint32_t user)
{
    while (CR5Record* popped = PopRecord()) {
        std::unique_ptr<CR5Record> record(popped);
        if (record->GetRecordType() != kRecordType || record->GetFieldCount() == 0)
            continue;
        if (record->FirstField()->GetLength() > 0)
            TakeAnswer(*record, user);
        else if (IsOwnSearch(*record) || MayAnswer(user))
            Answer(*record);
    }
}

bool CUDPServer::IsOwnSearch(CR5Record& search)
{
    CR5Field* field = search.GetField(kSearchIdTag);
    uint64_t searchId = 0;
    if (field == nullptr || m_ownSearchAnswered)
        return false;
    field->ClearReadFailed();
    field->Read(searchId);
    field->Rewind();
    if (field->IsReadFailed() || static_cast<int64_t>(searchId) != m_searchId)
        return false;
    m_ownSearchAnswered = true;
    return true;
}

bool CUDPServer::MayAnswer(uint32_t sender)
{
    const auto now = std::chrono::steady_clock::now();
    auto counted = m_answered.find(sender);
    if (counted == m_answered.end()) {
        if (m_answered.size() >= kMaxCountedSenders)
            std::erase_if(m_answered, [&](const auto& entry) { return now - entry.second.since >= 1s; });
        if (m_answered.size() >= kMaxCountedSenders)
            return false;
        counted = m_answered.emplace(sender, SAnswered{now, 0}).first;
    }
    SAnswered& answered = counted->second;
    if (now - answered.since >= 1s)
        answered = SAnswered{now, 0};
    if (answered.count >= kAnswersPerSender)
        return false;
    ++answered.count;
    return true;
}

void CUDPServer::Answer(CR5Record& search)
{
    if (g_pPackage == nullptr)
        return;
    const CPackage& package = *g_pPackage;
    const uint32_t languageId = g_pLanguages != nullptr ? g_pLanguages->GetLanguageId() : CLanguages::kEnglishId;

    CR5Record* answer = BeginRecord(kRecordType, 0);
    if (answer == nullptr)
        return;
    bool good = true;
    for (CR5Field* asked = search.FirstField(); asked != nullptr && good; asked = search.NextField()) {
        const uint8_t tag = asked->GetTag();
        if (tag < kFirstTag || tag > kLastTag)
            continue;
        CR5Field& field = *answer->AddField(tag);
        switch (tag) {
        case 1:
            field.WriteText(package.GetHostName());
            break;
        case 2: {
            const uint32_t address = package.GetIpAddress();
            field.WriteRaw(&address, sizeof address);  // kept in network byte order
            break;
        }
        case 3: {
            const uint32_t netmask = package.GetNetmask();
            field.WriteRaw(&netmask, sizeof netmask);
            break;
        }
        case 4:
            field.Write(static_cast<uint32_t>(package.GetPort(package.GetProgramType(), 255)));
            break;
        case 5:
            field.Write(package.GetComputerId());
            break;
        case 6:
            field.Write(package.GetProductId());
            break;
        case 7:
            field.Write(languageId);
            break;
        case 8:
            field.Write(package.GetProtocolVersion());
            break;
        case 9:
            field.Write(package.GetProductVersion());
            break;
        case 10:
            field.Write(package.GetProgramType());
            break;
        case 11:
            field.WriteText(package.GetApplicationName());
            break;
        case 12:
            field.WriteText(package.GetVersionText());
            break;
        case 13:
        case 14:
            field.WriteText("");
            break;
        case kSearchIdTag: {
            // A search id that is not all there cannot be echoed: no answer.
            uint64_t searchId = 0;
            asked->ClearReadFailed();
            asked->Read(searchId);
            good = !asked->IsReadFailed();
            field.Write(searchId);
            break;
        }
        default:
            break;
        }
    }
    std::vector<uint8_t> bytes = FinishRecord();
    if (good)
        Broadcast(bytes);
}

void CUDPServer::TakeAnswer(CR5Record& answer, uint32_t sender)
{
    auto info = std::make_unique<CKernelInfo>(0);
    uint64_t echoedId = 0;
    for (CR5Field* field = answer.FirstField(); field != nullptr; field = answer.NextField()) {
        std::string text;
        uint32_t u32 = 0;
        uint64_t u64 = 0;
        uint8_t u8 = 0;
        // Every read is checked against the field's own size: a length that points past the
        // field drops the answer rather than reading what lies behind it.
        field->ClearReadFailed();
        switch (field->GetTag()) {
        case 1:
            field->ReadText(text);
            info->SetName(text);
            break;
        case 2:
            field->ReadRaw(&u32, sizeof u32);
            info->SetAddress(u32);
            break;
        case 3:
            field->ReadRaw(&u32, sizeof u32);
            info->SetNetmask(u32);
            break;
        case 4:
            field->Read(u32);
            info->SetPort(static_cast<uint16_t>(u32 & 0xFFFF));
            break;
        case 5:
            field->Read(u64);
            info->SetComputerId(static_cast<int64_t>(u64));
            break;
        case 6:
            field->Read(u8);
            info->SetProductId(u8);
            break;
        case 7:
            field->Read(u32);
            info->SetLanguageId(u32);
            break;
        case 8:
            field->Read(u32);
            info->SetProtocolVersion(u32);
            break;
        case 9:
            field->Read(u32);
            info->SetProductVersion(u32);
            break;
        case 10:
            field->Read(u32);
            info->SetProgramType(u32);
            break;
        case 11:
            field->ReadText(text);
            info->SetApplicationName(text);
            break;
        case 12:
            field->ReadText(text);
            info->SetVersionText(text);
            break;
        case 13:
            field->ReadText(text);
            info->SetThirdText(text);
            break;
        case 14:
            field->ReadText(text);
            info->SetFourthText(text);
            break;
        case kSearchIdTag:
            field->Read(echoedId);
            break;
        default:
            break;
        }
        if (field->IsReadFailed())
            return;
    }

    info->SetAddress(sender);
    if (info->GetProductId() == 0 || static_cast<int64_t>(echoedId) != m_searchId)
        return;
    info->SetKey(MakeKey(info->GetComputerId(), info->GetPort()));
    info->SetMissCount(0);

    if (CKernelInfo* known = m_known.Lookup(info->GetKey())) {
        CTTBuffer copy(256);
        info->Serialize(copy, false);
        copy.Rewind();
        known->Serialize(copy, true);
        PostFound(*known);
        return;
    }
    if (!MakeRoomForKernel())
        return;
    CKernelInfo* stored = info.release();
    m_known.SetAt(stored->GetKey(), stored);
    m_knownCount.store(m_known.GetCount());
    PostFound(*stored);
}

bool CUDPServer::MakeRoomForKernel()
{
    if (m_known.GetCount() < kMaxKnownKernels)
        return true;
    CKernelInfo* missing = nullptr;
    CObjectMap<int64_t, CKernelInfo>::Position position;
    for (CKernelInfo* info = m_known.GetFirst(position); info != nullptr; info = m_known.GetNext(position)) {
        if (missing == nullptr || info->GetMissCount() > missing->GetMissCount())
            missing = info;
    }
    if (missing == nullptr || missing->GetMissCount() == 0)
        return false;
    const int64_t key = missing->GetKey();
    m_known.RemoveKey(key);
    delete missing;
    m_knownCount.store(m_known.GetCount());
    return true;
}

void CUDPServer::Broadcast(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return;
    // A failed send is left to the next search round.
    const auto writable = m_socket.WaitWritable(kSendWait);
    if (writable && *writable == platform::WaitResult::kReady)
        m_socket.SendTo(m_broadcast, m_port, bytes.data(), bytes.size());
}

void CUDPServer::PostFound(CKernelInfo& info)
{
    if (m_kernelQueue == nullptr)
        return;
    auto* msg = new CMessage(AVAILABLE_KERNEL, 0, 0, 0);
    *msg << info;
    m_kernelQueue->Push(msg);
}

}  // namespace ravelo
