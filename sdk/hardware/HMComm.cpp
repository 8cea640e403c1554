#include "sdk/hardware/HMComm.h"

#include <algorithm>
#include <type_traits>

#include "sdk/core/SdkLog.h"

namespace quelto {

namespace {

constexpr uint32_t kUpdateBelow = 90;
constexpr uint32_t kDeleteBelow = 50;
constexpr uint32_t kConnectBelow = 51;
constexpr uint32_t kDisconnectBelow = 31;

// The low three bits of the status flags: 2 and above is connected.
bool IsConnected(const CHMDevice& device) { return (device.m_block.statusflags & 0x7) >= 2; }

}  // namespace

CHMCommObserver::~CHMCommObserver()
{
    if (m_comm != nullptr)
        m_comm->RemoveObserver(this);
    m_comm = nullptr;
}

void CHMCommObserver::AttachComm(CHMComm* comm)
{
    if (m_comm != nullptr || comm == nullptr)
        return;
    m_comm = comm;
    comm->AddObserver(this);
}

CHMComm::CHMComm(CBaseMessageQueue& context, CTTLogWriter* logWriter) : m_context(context), m_logWriter(logWriter)
{
    Reset(false);
}

CHMComm::~CHMComm()
{
    Reset(false);
    m_eventData.DeleteAll();
    for (CHMCommObserver* observer : m_observers)
        if (observer != nullptr)
            observer->ForgetComm(this);
}

void CHMComm::Reset(bool forgetSetup)
{
    m_instance = kNoInstance;
    m_moduleVersion = kNoInstance;
    m_setupId = kNoSetup;
    m_setupRequest.Reset();
    m_devices.Clear(forgetSetup);
    m_ioTerminals.Clear(forgetSetup);
    m_loops.Clear(forgetSetup);
    m_loopPresets.Clear(forgetSetup);
    m_rfBaseStations.Clear(forgetSetup);
    m_rfBaseStationGroups.Clear(forgetSetup);
    m_rfTransponders.Clear(forgetSetup);
    m_transponders.Clear(forgetSetup);
    m_transponderGroups.Clear(forgetSetup);
    ForEachEventData([&](CHMEventData& client) { client.Clear(forgetSetup); });
    m_onlineDevices.clear();
}

void CHMComm::ForgetModule()
{
    m_instance = kNoInstance;
    m_setupId = kNoSetup;
    m_setupRequest.Reset();
    ForEachEventData([](CHMEventData& client) { client.ForgetSetup(); });
}

// -- messages ------------------------------------------------------------------------------------

void CHMComm::OnMessage(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    const uint32_t id = owned->GetId();
    switch (id) {
    case 0x30001:
        HandleModuleStarted(*owned);
        return;
    case 0x30002:
        HandleModuleStopped();
        return;
    case 0x30003:
        ForEachObserver([](CHMCommObserver& o) { o.OnModuleRestart(); });
        ForEachObserver([](CHMCommObserver& o) { o.OnModuleStopped(); });
        Reset(true);
        return;
    case 0x30005:
        OnSetupReply(*owned);
        return;
    case 0x30069: {
        uint32_t key = 0;
        owned->Rewind();
        owned->Read(key);
        m_settings->Serialize(*owned, true);
        return;
    }
    default:
        break;
    }
    if (RouteBatch(*owned))
        return;
    if (IsEventDataId(id)) {
        RouteEventData(std::move(owned));
        return;
    }
    WriteSdkLog("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", id, owned->GetSourceModule(),
                owned->GetDestinationModule());
}

void CHMComm::HandleModuleStarted(const CMessage& message)
{
    Reset(true);
    m_instance = message.GetSourceAddress();
    m_moduleVersion = message.GetVersion();
    const uint32_t v = m_moduleVersion;
    const bool rfKinds = v >= 0x1000043;
    // A module that does not serve a kind leaves its table without a sender, also when an earlier
    // module gave it one.
    auto connect = [&](auto& table, uint32_t version, bool served) {
        table.SetConnection(served ? &m_sink : nullptr, m_instance, 0, version);
    };
    connect(m_devices, std::min(v, 0x1000045u), true);
    connect(m_ioTerminals, std::min(v, 0x1000043u), true);
    connect(m_loops, std::min(v, 0x1000043u), true);
    connect(m_loopPresets, 0x1000043, rfKinds);
    connect(m_rfBaseStations, 0x1000043, rfKinds);
    connect(m_rfBaseStationGroups, 0x1000043, rfKinds);
    connect(m_rfTransponders, 0x1000043, rfKinds);
    connect(m_transponders, std::min(v, 0x1000042u), true);
    connect(m_transponderGroups, std::min(v, 0x1000042u), true);
    ForEachEventData([&](CHMEventData& client) {
        client.Clear(true);
        client.SetConnection(m_instance, m_moduleVersion);
    });
    ForEachObserver([](CHMCommObserver& o) { o.OnModuleStarted(); });
}

void CHMComm::HandleModuleStopped()
{
    ForEachObserver([](CHMCommObserver& o) { o.OnModuleStopped(); });
    Reset(true);
}

void CHMComm::OnSetupReply(CMessage& message)
{
    uint32_t setupId = kNoSetup;
    message.Rewind();
    message.Read(setupId);
    const uint32_t later = m_setupRequest.Answered(setupId);
    // Nothing is subscribed on a reply without its id; the request may be made again.
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The system-setup reply holds no id; it is dropped.\n");
        return;
    }
    m_setupId = setupId;
    auto pass = [&](auto& table) {
        if (table.IsWanted())
            table.SubscribeData(true, true, setupId);
    };
    pass(m_devices);
    pass(m_ioTerminals);
    pass(m_loops);
    pass(m_loopPresets);
    pass(m_rfBaseStations);
    pass(m_rfBaseStationGroups);
    pass(m_rfTransponders);
    pass(m_transponders);
    pass(m_transponderGroups);
    ForEachEventData([&](CHMEventData& client) { client.SetSystemSetup(setupId, true); });
    ForEachObserver([&](CHMCommObserver& o) { o.OnSystemSetupSubscribed(setupId); });
    // A switch asked for while the request was out.
    if (later != kNoSetup)
        SubscribeSystemSetup(later);
}

bool CHMComm::RouteBatch(CMessage& message)
{
    return m_devices.HandleBatch(message) || m_ioTerminals.HandleBatch(message) || m_loops.HandleBatch(message) ||
           m_loopPresets.HandleBatch(message) || m_rfBaseStations.HandleBatch(message) ||
           m_rfBaseStationGroups.HandleBatch(message) || m_rfTransponders.HandleBatch(message) ||
           m_transponders.HandleBatch(message) || m_transponderGroups.HandleBatch(message);
}

bool CHMComm::IsEventDataId(uint32_t id)
{
    static constexpr std::pair<uint32_t, uint32_t> kRanges[] = {
        {0x3000A, 0x30011}, {0x30016, 0x3001F}, {0x3002A, 0x30035}, {0x30046, 0x3004D},
        {0x30055, 0x3005F}, {0x30062, 0x30063}, {0x3006A, 0x3006F}, {0x30100, 0x3010B},
        {0x30115, 0x30117}, {0x30120, 0x30124}, {0x3012A, 0x3012A}, {0x3020C, 0x3021A},
    };
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [&](const auto& r) { return id >= r.first && id <= r.second; });
}

void CHMComm::RouteEventData(std::unique_ptr<CMessage> message)
{
    const uint32_t key = message->GetContextId();
    CHMEventData* client = m_eventData.Find(key);
    if (client == nullptr) {
        WriteSdkLog("[SDK] Received message 0x%08X for unknown container (%u)\n", message->GetId(), key);
        return;
    }
    client->m_dispatching = true;
    client->OnMessage(message.release());
    client->m_dispatching = false;
    client->ApplyDeferredWindow();
}

// -- observers -----------------------------------------------------------------------------------

bool CHMComm::AddObserver(CHMCommObserver* observer)
{
    if (observer == nullptr || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        return false;
    auto free = std::find(m_observers.begin(), m_observers.end(), nullptr);
    if (free == m_observers.end())
        return false;
    *free = observer;
    m_ioTerminals.ReplayTo(*observer);
    m_loops.ReplayTo(*observer);
    m_loopPresets.ReplayTo(*observer);
    m_rfBaseStationGroups.ReplayTo(*observer);
    m_rfBaseStations.ReplayTo(*observer);
    m_devices.ReplayTo(*observer);
    m_rfTransponders.ReplayTo(*observer);
    m_transponderGroups.ReplayTo(*observer);
    m_transponders.ReplayTo(*observer);
    return true;
}

bool CHMComm::RemoveObserver(CHMCommObserver* observer)
{
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (observer == nullptr || it == m_observers.end())
        return false;
    *it = nullptr;
    return true;
}

void CHMComm::OnDevicesChanged(uint32_t kind, uint32_t requestId, CCursorVector<CHMDevice>& list)
{
    std::vector<const CHMDevice*> gone;
    for (CHMDevice* device = list.GetHead(); device != nullptr; device = list.GetNext()) {
        const auto id = static_cast<int64_t>(device->m_block.id);
        if (kind == 0 || kind == 1) {
            if (IsConnected(*device))
                m_onlineDevices.insert(id);
        } else if (kind == 2) {
            if (IsConnected(*device))
                m_onlineDevices.insert(id);
            else if (m_onlineDevices.erase(id) != 0)
                gone.push_back(device);
        } else if (kind == 3 && m_onlineDevices.erase(id) != 0) {
            gone.push_back(device);
        }
    }
    if (!gone.empty())
        ForEachEventData([&](CHMEventData& client) { client.RemoveDevices(gone); });
    Forward(&CHMCommObserver::OnDevicesChanged, kind, requestId, list);
}

// -- system setup and data -----------------------------------------------------------------------

void CHMComm::SubscribeSystemSetup(uint32_t setupId)
{
    if (!m_setupRequest.MayAsk(setupId) || setupId == m_setupId)
        return;
    if (m_setupId != kNoSetup)
        UnsubscribeSystemSetup();
    m_setupRequest.Asked(setupId);
    auto* message = new CMessage(0x30005, 3, m_instance, kSetupRequestVersion);
    message->SetRequestId(0);
    message->SetContextId(0);
    message->Write(setupId);
    m_context.Push(message);
}

void CHMComm::UnsubscribeSystemSetup()
{
    m_setupId = kNoSetup;
    m_rfTransponders.Clear(true);
    m_transponderGroups.Clear(true);
    m_transponders.Clear(true);
    m_ioTerminals.Clear(true);
    m_loops.Clear(true);
    m_loopPresets.Clear(true);
    m_rfBaseStations.Clear(true);
    m_rfBaseStationGroups.Clear(true);
    m_devices.Clear(true);
    ForEachEventData([](CHMEventData& client) { client.Clear(true); });
}

template <class F>
bool CHMComm::WithTable(uint32_t type, F&& f)
{
    switch (type) {
    case 1:
        return f(m_devices);
    case 3:
        return f(m_ioTerminals);
    case 4:
        return f(m_loops);
    case 5:
        return f(m_loopPresets);
    case 6:
        return f(m_rfBaseStations);
    case 7:
        return f(m_rfBaseStationGroups);
    case 8:
        return f(m_rfTransponders);
    case 9:
        return f(m_transponders);
    case 10:
        return f(m_transponderGroups);
    default:
        return false;
    }
}

bool CHMComm::SetObjectDataRequested(bool request, uint32_t type)
{
    return WithTable(type, [&](auto& table) { return table.SubscribeData(request, true, m_setupId); });
}

bool CHMComm::IsObjectDataAvailable(uint32_t type)
{
    return WithTable(type, [](auto& table) { return table.IsAllDataReceived(); });
}

bool CHMComm::IsObjectDataAllowed(uint32_t type, uint32_t access) const
{
    if (m_setupId == kNoSetup || access > ACCESS_DELETE || type == 0 || type == 2 || type > 10)
        return false;
    if (access == ACCESS_READ)
        return true;
    if (type == 1 || type == 5)
        return false;
    return m_userLevel < (access == ACCESS_DELETE ? kDeleteBelow : kUpdateBelow);
}

void CHMComm::SetUserLevel(uint32_t level)
{
    m_userLevel = level;
    ForEachEventData([&](CHMEventData& client) { client.SetUserLevel(level); });
}

// -- changes -------------------------------------------------------------------------------------

template <class Table>
auto* CHMComm::InsertInto(Table& table, uint32_t id, const char* refusal)
{
    using Handle = std::remove_pointer_t<decltype(table.Insert(0, 0, false))>;
    if (!MayChange(kUpdateBelow, refusal))
        return static_cast<Handle*>(nullptr);
    return table.Insert(m_setupId, id, id != kUnsetId);
}

// Update, delete and get-modify of a kind: a subscribed setup, the level, then the table.
#define RAVELO_HM_EDITS(Kind, Table, Handle, Public, Name)                                                          \
    Handle* CHMComm::Update##Kind(uint32_t id)                                                                      \
    {                                                                                                               \
        return MayChange(kUpdateBelow, "update " Name) ? Table.Update(id) : nullptr;                                \
    }                                                                                                               \
    bool CHMComm::Delete##Kind(uint32_t id) { return MayChange(kDeleteBelow, "delete " Name) && Table.Delete(id); } \
    Handle* CHMComm::GetModify##Kind(const Public* handle)                                                          \
    {                                                                                                               \
        return MayChange(kUpdateBelow, "update " Name) ? Table.GetModifyHandle(handle) : nullptr;                   \
    }
#define RAVELO_HM_CHANGES(Kind, Table, Handle, Public, Name)                                     \
    Handle* CHMComm::Insert##Kind(uint32_t id) { return InsertInto(Table, id, "insert " Name); } \
    RAVELO_HM_EDITS(Kind, Table, Handle, Public, Name)

RAVELO_HM_CHANGES(IOTerminal, m_ioTerminals, CHMModifyIOTerminal, ZEV::CModifyIOTerminal, "an I/O terminal")
RAVELO_HM_CHANGES(Loop, m_loops, CHMModifyLoop, ZEV::CModifyLoop, "a loop")
RAVELO_HM_CHANGES(RFBaseStationGroup, m_rfBaseStationGroups, CHMModifyRFBaseStationGroup,
                  ZEV::CModifyRFBaseStationGroup, "an RF base station group")
RAVELO_HM_CHANGES(RFTransponder, m_rfTransponders, CHMModifyRFTransponder, ZEV::CModifyRFTransponder,
                  "a RF transponder")
RAVELO_HM_CHANGES(Transponder, m_transponders, CHMModifyTransponder, ZEV::CModifyTransponder, "a transponder")
RAVELO_HM_CHANGES(TransponderGroup, m_transponderGroups, CHMModifyTransponderGroup, ZEV::CModifyTransponderGroup,
                  "a transponder-group")
RAVELO_HM_EDITS(RFBaseStation, m_rfBaseStations, CHMModifyRFBaseStation, ZEV::CModifyRFBaseStation,
                "an RF base station")
#undef RAVELO_HM_CHANGES
#undef RAVELO_HM_EDITS

CHMModifyRFBaseStation* CHMComm::InsertRFBaseStation(uint32_t groupId, uint32_t id)
{
    if (!MayChange(kUpdateBelow, "insert an RF base station"))
        return nullptr;
    if (m_rfBaseStationGroups.Find(groupId) == nullptr) {
        if (m_logWriter != nullptr)
            m_logWriter->WriteLog("rfbasestationinsert", 3, 0,
                                  "Cannot insert RF Base Station (%d), RF Base Station Group (%d) not found",
                                  static_cast<int>(id), static_cast<int>(groupId));
        return nullptr;
    }
    CHMModifyRFBaseStation* handle = m_rfBaseStations.Insert(m_setupId, id, id != kUnsetId);
    if (handle != nullptr)
        handle->GetObject().m_block.groupid = groupId;
    return handle;
}

bool CHMComm::CommitChanges(uint32_t requestId)
{
    m_ioTerminals.Commit(requestId, true);
    m_loops.Commit(requestId, true);
    m_rfBaseStations.Commit(requestId, true);
    m_rfBaseStationGroups.Commit(requestId, true);
    m_rfTransponders.Commit(requestId, true);
    m_transponderGroups.Commit(requestId, true);
    m_transponders.Commit(requestId, true);
    return true;
}

void CHMComm::DiscardChanges()
{
    m_ioTerminals.ClearModify();
    m_loops.ClearModify();
    m_rfBaseStations.ClearModify();
    m_rfBaseStationGroups.ClearModify();
    m_rfTransponders.ClearModify();
    m_transponderGroups.ClearModify();
    m_transponders.ClearModify();
}

// -- devices and I/O terminals -------------------------------------------------------------------

bool CHMComm::ConnectDeviceManual(uint32_t address, uint16_t port, uint32_t loopId, uint32_t ioTerminalId,
                                  uint32_t rfBaseStationId, uint8_t syncMethod)
{
    if (m_userLevel >= kConnectBelow) {
        WriteSdkLog("[SDK] The user is not allowed to connect a device.\n");
        return false;
    }
    m_devices.ConnectManual(address, port, m_setupId, loopId, ioTerminalId, rfBaseStationId, syncMethod);
    return true;
}

bool CHMComm::ConnectDevice(int64_t deviceId, uint32_t loopId, uint32_t ioTerminalId, uint32_t rfBaseStationId)
{
    return m_devices.Connect(deviceId, m_setupId, loopId, ioTerminalId, rfBaseStationId);
}

bool CHMComm::DisconnectDevice(int64_t deviceId)
{
    if (m_userLevel >= kDisconnectBelow) {
        WriteSdkLog("[SDK] The user is not allowed to disconnect a device.\n");
        return false;
    }
    return m_devices.Disconnect(deviceId);
}

bool CHMComm::SetIOTerminalOutputState(uint32_t terminalId, uint8_t output, uint8_t state)
{
    if (!MayChange(kUpdateBelow, "change the state of an I/O terminal"))
        return false;
    const CHMIOTerminal* terminal = m_ioTerminals.Find(terminalId);
    if (terminal == nullptr) {
        WriteSdkLog("[SDK] The I/O terminal '%u' is not found.\n", terminalId);
        return false;
    }
    return m_ioTerminals.SetOutputState(terminal->m_block.systemsetupid, terminal->m_block.id, output, state);
}

bool CHMComm::SetIOTerminalAnalogOutput(uint32_t terminalId, uint8_t output, uint8_t dac)
{
    if (!MayChange(kUpdateBelow, "change the state of an I/O terminal"))
        return false;
    const CHMIOTerminal* terminal = m_ioTerminals.Find(terminalId);
    if (terminal == nullptr) {
        WriteSdkLog("[SDK] The I/O terminal '%u' is not found.\n", terminalId);
        return false;
    }
    return m_ioTerminals.SetAnalogOutputDac(terminal->m_block.systemsetupid, terminal->m_block.id, output, dac);
}

// -- event-data clients --------------------------------------------------------------------------

CHMEventData* CHMComm::CreateEventData()
{
    const uint32_t key = m_nextKey++;
    auto* client = new CHMEventData(key, m_context);
    m_eventData.Set(key, client);
    client->SetUserLevel(m_userLevel);
    if (m_instance != kNoInstance)
        client->SetConnection(m_instance, m_moduleVersion);
    if (m_setupId != kNoSetup)
        client->SetSystemSetup(m_setupId, true);
    return client;
}

bool CHMComm::RemoveEventData(uint32_t key)
{
    CHMEventData* client = m_eventData.Find(key);
    if (client == nullptr)
        return false;
    if (m_instance != kNoInstance && m_setupId != kNoSetup)
        client->SetSystemSetup(m_setupId, false);
    return m_eventData.EraseDelete(key);
}

}  // namespace quelto
