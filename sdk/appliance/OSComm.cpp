#include "sdk/appliance/OSComm.h"

#include <algorithm>
#include <vector>

#include "sdk/core/AvailableService.h"

namespace quelto {

COSCommObserver::~COSCommObserver()
{
    if (m_comm != nullptr)
        m_comm->RemoveObserver(this);
}

void COSCommObserver::AttachTo(COSComm& comm)
{
    if (m_comm != nullptr)
        return;
    m_comm = &comm;
    if (!comm.AddObserver(this))
        m_comm = nullptr;
}

COSComm::COSComm(CMessageSink* sink)
    : m_sink(sink),
      m_appliance(std::make_unique<CApplianceContainer>(*this)),
      m_backups(std::make_unique<CBackupContainer>(*this)),
      m_coreDumps(std::make_unique<CCoreDumpContainer>(*this)),
      m_firmware(std::make_unique<CFirmwareContainer>(*this)),
      m_time(std::make_unique<CTimeContainer>(*this))
{
    Reset();
}

COSComm::~COSComm()
{
    Reset();
    m_appliance.reset();
    m_backups.reset();
    m_coreDumps.reset();
    m_firmware.reset();
    m_time.reset();
    for (COSCommObserver*& observer : m_observers) {
        if (observer != nullptr)
            observer->OnDetached(*this);
        observer = nullptr;
    }
}

template <class F>
void COSComm::Broadcast(F&& call)
{
    // By index: an observer may leave the table while it is called.
    for (size_t i = 0; i < m_observers.size(); ++i)
        if (COSCommObserver* observer = m_observers[i])
            call(*observer);
}

bool COSComm::AddObserver(COSCommObserver* observer)
{
    if (observer == nullptr || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        return false;
    auto free = std::find(m_observers.begin(), m_observers.end(), nullptr);
    if (free == m_observers.end())
        return false;
    *free = observer;
    if (observer->m_comm == nullptr)
        observer->m_comm = this;
    ReplayTo(*observer);
    return true;
}

bool COSComm::RemoveObserver(COSCommObserver* observer)
{
    auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (observer == nullptr || found == m_observers.end())
        return false;
    *found = nullptr;
    if (observer->m_comm == this)
        observer->m_comm = nullptr;
    return true;
}

void COSComm::ReplayTo(COSCommObserver& observer)
{
    m_backups->ReplayTo(observer);
    m_coreDumps->ReplayTo(observer);
    m_firmware->ReplayTo(observer);
}

void COSComm::SetUser(const std::string& name, int32_t level)
{
    m_userName = name;
    m_userLevel = level;
}

void COSComm::Send(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    if (m_sink != nullptr)
        m_sink->SendMessage(owned.release());
}

bool COSComm::SetUTCSyncSource(uint8_t option, uint32_t source)
{
    if (!CanChangeTimeSync()) {
        WriteSdkLog("[SDK] The user is not allowed to change the time-synchronization settings.\n");
        return false;
    }
    return m_time->SetUTCSyncSource(option, source);
}

// -- life cycle ----------------------------------------------------------------------------------

void COSComm::ResetModule()
{
    Broadcast([](COSCommObserver& o) { o.OnReset(); });
    Reset();
}

void COSComm::Reset()
{
    m_connectionId = -1;
    m_greetingWord = 0xFFFFFFFF;
    m_greetingText.clear();
    m_stateWords = {};
    m_greetingFlag = 0;
    m_appliance->Clear();
    m_backups->Clear(true);
    m_coreDumps->Clear(true);
    m_firmware->Clear(true);
    m_time->Clear();
    m_hostInfo.reset();
    m_network.reset();
    m_openVPN.reset();
    m_secondOpenVPN.reset();
    m_openVPNStatus.reset();
    m_secondOpenVPNStatus.reset();
    m_info.reset();
    m_arbitration.reset();
    m_hardware.reset();
    m_directoryUsage.clear();
}

void COSComm::OnGreeting(CMessage& message)
{
    std::string text;
    uint32_t word = 0;
    uint8_t flag = 0;
    message.Read(text).Read(word).Read(flag);
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The greeting 0x%08X does not hold its fields; it is dropped.\n", message.GetId());
        return;
    }
    m_greetingText = std::move(text);
    m_greetingWord = word;
    m_greetingFlag = flag;
    m_connectionId = static_cast<int32_t>(message.GetSourceAddress());
    const auto connection = static_cast<uint32_t>(m_connectionId);
    m_appliance->Configure(m_sink, connection);
    m_time->Configure(m_sink, connection);
    m_backups->Configure(m_sink, connection);
    m_coreDumps->Configure(m_sink, connection);
    m_firmware->Configure(m_sink, connection);
    m_backups->Resubscribe();
    m_coreDumps->Resubscribe();
    m_firmware->Resubscribe();
    m_appliance->Resubscribe();
    m_backups->ResubscribeStatus();
    m_firmware->ResubscribeStatus();
    m_time->Resubscribe();
    Broadcast([](COSCommObserver& o) { o.OnReady(); });
}

// -- messages ------------------------------------------------------------------------------------

template <class T>
void COSComm::OnSingleRecord(std::unique_ptr<T>& record, CMessage& message, uint32_t kind,
                             void (COSCommObserver::*slot)(uint32_t, uint32_t, T*))
{
    if (!ReadHeldRecord(record, message))
        return;
    const uint32_t requestId = message.GetRequestId();
    T* held = record.get();
    Broadcast([&](COSCommObserver& o) { (o.*slot)(kind, requestId, held); });
}

void COSComm::OnService(CMessage& message, bool added)
{
    CAvailableService service;
    if (!service.ReadComplete(message)) {
        WriteSdkLog("[SDK] The service message 0x%08X does not hold its service; it is dropped.\n", message.GetId());
        return;
    }
    Broadcast([&](COSCommObserver& o) {
        if (added)
            o.OnServiceAdded(service);
        else
            o.OnServiceRemoved(service);
    });
}

void COSComm::OnStateWords(CMessage& message)
{
    std::array<uint32_t, 4> words{};
    for (uint32_t& word : words)
        message.Read(word);
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The state message 0x%08X does not hold its four words; it is dropped.\n", message.GetId());
        return;
    }
    m_stateWords = words;
    Broadcast([&](COSCommObserver& o) { o.OnStateWordsReceived(words[0], words[1], words[2], words[3]); });
}

// Every entry is read before any is applied, so a cut body changes no record.
void COSComm::OnDirectoryUsage(CMessage& message)
{
    constexpr uint32_t kEntryBytes = 4 + sizeof(SDirectoryUsageBlock);
    uint32_t count = 0;
    message.Read(count);
    std::vector<COSDirectoryUsage> entries;
    if (!message.IsReadFailed() && count <= message.GetRemaining() / kEntryBytes) {
        entries.reserve(count);
        for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
            uint32_t key = 0;
            message.Read(key);
            entries.emplace_back(key);
            entries.back().Serialize(message, true);
        }
    }
    if (message.IsReadFailed() || entries.size() != count) {
        WriteSdkLog("[SDK] The directory-usage message does not hold its %u entries; it is dropped.\n", count);
        return;
    }
    for (COSDirectoryUsage& entry : entries) {
        // The entry's key word is the one in front of its block.
        auto& held = m_directoryUsage[entry.m_block.key];
        const uint32_t key = entry.m_block.key;
        if (!held)
            held = std::make_unique<COSDirectoryUsage>(key);
        *held = entry;
    }
    const uint32_t requestId = message.GetRequestId();
    Broadcast([&](COSCommObserver& o) { o.OnDirectoryUsageReceived(requestId); });
}

void COSComm::OnMessage(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    if (owned == nullptr)
        return;
    owned->Rewind();
    Dispatch(*owned);
}

void COSComm::Dispatch(CMessage& m)
{
    const uint32_t id = m.GetId();
    if (id >= 0x20020 && id <= 0x20029)
        return;  // file transfers: no interface opens one, so none is kept
    switch (id) {
    case 0x20001:
        return OnGreeting(m);
    case 0x20002:
        return ResetModule();
    case 0x20005:
        return OnService(m, true);
    case 0x20006:
        return OnService(m, false);
    case 0x20007:
        m_stateWords = {};
        return Broadcast([](COSCommObserver& o) { o.OnStateWordsCleared(); });
    case 0x20008:
        return OnStateWords(m);
    case 0x20009:
        return Broadcast([](COSCommObserver& o) { o.OnModuleNotice(); });
    case 0x2002A:
        return m_firmware->OnFullLoad(m);
    case 0x2002B:
        return m_firmware->OnItemsAdded(m);
    case 0x2002C:
        return m_firmware->OnItemsChanged(m);
    case 0x2002D:
        return m_firmware->OnItemsRemoved(m);
    case 0x20030:
        return OnSingleRecord(m_hostInfo, m, 0, &COSCommObserver::OnHostInfoReceived);
    case 0x20031:
        return OnSingleRecord(m_hostInfo, m, 2, &COSCommObserver::OnHostInfoReceived);
    case 0x20032:
        return OnSingleRecord(m_network, m, 0, &COSCommObserver::OnNetworkReceived);
    case 0x20033:
        return OnSingleRecord(m_network, m, 2, &COSCommObserver::OnNetworkReceived);
    case 0x20034:
    case 0x20035:
        return m_time->OnTimeSync(m);
    case 0x20036:
        return OnSingleRecord(m_openVPN, m, 0, &COSCommObserver::OnOpenVPNReceived);
    case 0x20037:
        return OnSingleRecord(m_openVPN, m, 2, &COSCommObserver::OnOpenVPNReceived);
    case 0x20038:
        return OnSingleRecord(m_openVPNStatus, m, 0, &COSCommObserver::OnOpenVPNStatusReceived);
    case 0x20050:
        if (ReadHeldRecord(m_info, m)) {
            const uint32_t requestId = m.GetRequestId();
            Broadcast([&](COSCommObserver& o) { o.OnInfoReceived(requestId, m_info.get()); });
        }
        return;
    case 0x20051:
        return m_time->OnTimeSyncInfo(m);
    case 0x20052:
        return m_time->OnGPSInfo(m);
    case 0x20053:
        return m_time->OnNTPInfo(m);
    case 0x20054:
        return m_time->OnLeapSeconds(m);
    case 0x20055:
        return m_backups->OnFullLoad(m);
    case 0x20056:
        return m_backups->OnItemsAdded(m);
    case 0x20057:
        return m_backups->OnItemsChanged(m);
    case 0x20058:
        return m_backups->OnItemsRemoved(m);
    case 0x2005C:
        return m_coreDumps->OnFullLoad(m);
    case 0x2005D:
        return m_coreDumps->OnItemsAdded(m);
    case 0x2005F:
        return m_coreDumps->OnItemsRemoved(m);
    case 0x20064:
        return m_appliance->OnApplianceStatus(m);
    case 0x20065:
        return m_firmware->OnStatus(m);
    case 0x20066:
        return m_backups->OnStatus(m);
    case 0x20067:
        return OnSingleRecord(m_secondOpenVPN, m, 0, &COSCommObserver::OnSecondOpenVPNReceived);
    case 0x20068:
        return OnSingleRecord(m_secondOpenVPN, m, 2, &COSCommObserver::OnSecondOpenVPNReceived);
    case 0x20069:
        return OnSingleRecord(m_secondOpenVPNStatus, m, 0, &COSCommObserver::OnSecondOpenVPNStatusReceived);
    case 0x2006A:
        return OnSingleRecord(m_arbitration, m, 0, &COSCommObserver::OnArbitrationReceived);
    case 0x2006B:
        return OnSingleRecord(m_arbitration, m, 2, &COSCommObserver::OnArbitrationReceived);
    case 0x2006C:
        return OnDirectoryUsage(m);
    case 0x2006D:
        return OnSingleRecord(m_hardware, m, 0, &COSCommObserver::OnHardwareReceived);
    default:
        WriteSdkLog("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", id, m.GetSourceModule(),
                    m.GetDestinationModule());
    }
}

// -- the containers' reports to every observer ---------------------------------------------------

void COSComm::OnBackupsChanged(uint32_t kind, uint32_t requestId, CCursorVector<COSBackup>& list)
{
    Broadcast([&](COSCommObserver& o) { o.OnBackupsChanged(kind, requestId, list); });
}
void COSComm::OnCoreDumpsChanged(uint32_t kind, uint32_t requestId, CCursorVector<COSCoreDump>& list)
{
    Broadcast([&](COSCommObserver& o) { o.OnCoreDumpsChanged(kind, requestId, list); });
}
void COSComm::OnFirmwaresChanged(uint32_t kind, uint32_t requestId, CCursorVector<COSFirmware>& list)
{
    Broadcast([&](COSCommObserver& o) { o.OnFirmwaresChanged(kind, requestId, list); });
}
void COSComm::OnApplianceStatusChanged(uint32_t kind, COSApplianceStatus* record)
{
    Broadcast([&](COSCommObserver& o) { o.OnApplianceStatusChanged(kind, record); });
}
void COSComm::OnBackupStatusChanged(uint32_t kind, COSBackupStatus* record)
{
    Broadcast([&](COSCommObserver& o) { o.OnBackupStatusChanged(kind, record); });
}
void COSComm::OnFirmwareStatusChanged(uint32_t kind, COSFirmwareStatus* record)
{
    Broadcast([&](COSCommObserver& o) { o.OnFirmwareStatusChanged(kind, record); });
}
void COSComm::OnFileUploadChanged(uint32_t kind, COSFileUpload* record)
{
    Broadcast([&](COSCommObserver& o) { o.OnFileUploadChanged(kind, record); });
}
void COSComm::OnFileDownloadChanged(uint32_t kind, COSFileDownload* record)
{
    Broadcast([&](COSCommObserver& o) { o.OnFileDownloadChanged(kind, record); });
}
void COSComm::OnTimeSyncChanged(uint32_t kind, uint32_t requestId, COSTimeSync* record)
{
    Broadcast([&](COSCommObserver& o) { o.OnTimeSyncChanged(kind, requestId, record); });
}
void COSComm::OnLeapSecondsChanged(uint32_t kind, COSLeapSecondsInfo* record)
{
    Broadcast([&](COSCommObserver& o) { o.OnLeapSecondsChanged(kind, record); });
}
void COSComm::OnTimeSyncInfoChanged(uint32_t kind, COSTimeSyncInfo* record)
{
    Broadcast([&](COSCommObserver& o) { o.OnTimeSyncInfoChanged(kind, record); });
}
void COSComm::OnGPSInfoChanged(uint32_t kind, COSGPSInfo* record)
{
    Broadcast([&](COSCommObserver& o) { o.OnGPSInfoChanged(kind, record); });
}
void COSComm::OnNTPInfoChanged(uint32_t kind, COSNTPInfo* record)
{
    Broadcast([&](COSCommObserver& o) { o.OnNTPInfoChanged(kind, record); });
}

}  // namespace quelto
