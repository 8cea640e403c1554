#pragma once
// The SDK's client of an appliance's hardware manager (module 3), configuration side: it follows the
// module's presence, subscribes one system setup, keeps that setup's configuration in nine tables
// and the settings record, checks the user's rights before every change, sends the device and I/O
// commands, commits or discards pending edits, owns the event-data clients and routes their
// messages to them by the context id, and reports every change to up to 64 observers.
//
// Every request carries the instance word of the last module-started message as its connection
// id. Each table remembers that its kind is wanted, so after a module (re)start and the next
// setup reply every wanted kind is asked for again without a new call.
//
// Threads: the thread that pumps the SDK object; nothing is locked. Observers are called from
// inside OnMessage or the call that caused the change.

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "sdk/core/TTLogWriter.h"
#include "sdk/core/ZTLMessageQueue.h"
#include "sdk/hardware/ContextSink.h"
#include "sdk/hardware/CursorMap.h"
#include "sdk/hardware/EditRights.h"
#include "sdk/hardware/HMConfigContainers.h"
#include "sdk/hardware/HMEventData.h"
#include "sdk/objects/HMHardwareManagerSettings.h"
#include "sdk/objects/SetupRequest.h"

namespace quelto {

class CHMComm final : public CHMCommObserver {
public:
    static constexpr uint32_t kObserverCount = 64;
    static constexpr uint32_t kSetupRequestVersion = 0x1000042;
    static constexpr uint32_t kNoInstance = 0xFFFFFFFF;

    // Access of IsObjectDataAllowed.
    enum EAccess : uint32_t { ACCESS_READ = 0, ACCESS_INSERT = 1, ACCESS_UPDATE = 2, ACCESS_DELETE = 3 };

    // context takes every message this client builds; logWriter may be null.
    CHMComm(CBaseMessageQueue& context, CTTLogWriter* logWriter);
    ~CHMComm() override;

    // Takes the message (a module-3 message of protocol 0x1000042 to 0x1000045).
    void OnMessage(CMessage* message);
    // Forgets the module (instance word, version, setup, a pending setup request), clears every
    // table and event-data client and empties the online devices.
    void Reset(bool forgetSetup);
    // The stream to the module went: no instance and no setup until it greets again, so that
    // nothing is requested on the next stream before the setup is confirmed there. Tables and
    // wishes stay.
    void ForgetModule();
    // The module stopped: every observer hears it, then the data go.
    void HandleModuleStopped();

    // -- observers -----------------------------------------------------------------------------
    // False when already registered or the table is full; a new observer first gets what the
    // loaded tables hold (kind 0, request id 0).
    bool AddObserver(CHMCommObserver* observer);
    bool RemoveObserver(CHMCommObserver* observer);

    // -- system setup and data -----------------------------------------------------------------
    // Nothing for the subscribed id or, while a request is pending, nothing now: an id asked for
    // meanwhile is subscribed when the reply names another.
    void SubscribeSystemSetup(uint32_t setupId);
    void UnsubscribeSystemSetup();
    uint32_t GetSystemSetupId() const { return m_setupId; }
    bool IsSetupRequestPending() const { return m_setupRequest.IsPending(); }
    // HM types 1 and 3 to 10; true when a request went out.
    bool SetObjectDataRequested(bool request, uint32_t type);
    bool IsObjectDataAllowed(uint32_t type, uint32_t access) const;
    // The whole table of the type has been received (false for an unknown type).
    bool IsObjectDataAvailable(uint32_t type);
    void SetUserLevel(uint32_t level);
    uint32_t GetUserLevel() const { return m_userLevel; }
    uint32_t GetInstance() const { return m_instance; }
    uint32_t GetModuleVersion() const { return m_moduleVersion; }

    bool IsDeviceDataAvailable() const { return m_devices.IsAllDataReceived(); }
    bool IsIOTerminalDataAvailable() const { return m_ioTerminals.IsAllDataReceived(); }
    bool IsLoopDataAvailable() const { return m_loops.IsAllDataReceived(); }
    bool IsRFBaseStationDataAvailable() const { return m_rfBaseStations.IsAllDataReceived(); }
    bool IsRFBaseStationGroupDataAvailable() const { return m_rfBaseStationGroups.IsAllDataReceived(); }
    bool IsRFTransponderDataAvailable() const { return m_rfTransponders.IsAllDataReceived(); }
    bool IsTransponderDataAvailable() const { return m_transponders.IsAllDataReceived(); }
    bool IsTransponderGroupDataAvailable() const { return m_transponderGroups.IsAllDataReceived(); }

    // -- reading -------------------------------------------------------------------------------
    CHMDevice* GetDeviceHead() { return m_devices.GetHead(); }
    CHMDevice* GetDeviceNext() { return m_devices.GetNext(); }
    CHMDevice* FindDevice(int64_t id) const { return m_devices.Find(id); }
    uint32_t GetDeviceCount() const { return m_devices.GetCount(); }
    CHMIOTerminal* GetIOTerminalHead() { return m_ioTerminals.GetHead(); }
    CHMIOTerminal* GetIOTerminalNext() { return m_ioTerminals.GetNext(); }
    CHMIOTerminal* FindIOTerminal(uint32_t id) const { return m_ioTerminals.Find(id); }
    uint32_t GetIOTerminalCount() const { return m_ioTerminals.GetCount(); }
    CHMLoop* GetLoopHead() { return m_loops.GetHead(); }
    CHMLoop* GetLoopNext() { return m_loops.GetNext(); }
    CHMLoop* FindLoop(uint32_t id) const { return m_loops.Find(id); }
    uint32_t GetLoopCount() const { return m_loops.GetCount(); }
    CHMLoopPreset* GetLoopPresetHead() { return m_loopPresets.GetHead(); }
    CHMLoopPreset* GetLoopPresetNext() { return m_loopPresets.GetNext(); }
    CHMLoopPreset* FindLoopPreset(uint32_t id) const { return m_loopPresets.Find(id); }
    uint32_t GetLoopPresetCount() const { return m_loopPresets.GetCount(); }
    CHMRFBaseStation* GetRFBaseStationHead() { return m_rfBaseStations.GetHead(); }
    CHMRFBaseStation* GetRFBaseStationNext() { return m_rfBaseStations.GetNext(); }
    CHMRFBaseStation* FindRFBaseStation(uint32_t id) const { return m_rfBaseStations.Find(id); }
    uint32_t GetRFBaseStationCount() const { return m_rfBaseStations.GetCount(); }
    CHMRFBaseStationGroup* GetRFBaseStationGroupHead() { return m_rfBaseStationGroups.GetHead(); }
    CHMRFBaseStationGroup* GetRFBaseStationGroupNext() { return m_rfBaseStationGroups.GetNext(); }
    CHMRFBaseStationGroup* FindRFBaseStationGroup(uint32_t id) const { return m_rfBaseStationGroups.Find(id); }
    uint32_t GetRFBaseStationGroupCount() const { return m_rfBaseStationGroups.GetCount(); }
    CHMRFTransponder* GetRFTransponderHead() { return m_rfTransponders.GetHead(); }
    CHMRFTransponder* GetRFTransponderNext() { return m_rfTransponders.GetNext(); }
    CHMRFTransponder* FindRFTransponder(uint32_t id) const { return m_rfTransponders.Find(id); }
    uint32_t GetRFTransponderCount() const { return m_rfTransponders.GetCount(); }
    CHMRFTransponder* FindRFTransponderByName(const char* text) { return m_rfTransponders.FindByName(text); }
    CHMTransponder* GetTransponderHead() { return m_transponders.GetHead(); }
    CHMTransponder* GetTransponderNext() { return m_transponders.GetNext(); }
    CHMTransponder* FindTransponder(uint32_t id) const { return m_transponders.Find(id); }
    uint32_t GetTransponderCount() const { return m_transponders.GetCount(); }
    CHMTransponder* FindTransponderByName(const char* text) { return m_transponders.FindByName(text); }
    CHMTransponderGroup* GetTransponderGroupHead() { return m_transponderGroups.GetHead(); }
    CHMTransponderGroup* GetTransponderGroupNext() { return m_transponderGroups.GetNext(); }
    CHMTransponderGroup* FindTransponderGroup(uint32_t id) const { return m_transponderGroups.Find(id); }
    uint32_t GetTransponderGroupCount() const { return m_transponderGroups.GetCount(); }
    const CHMHardwareManagerSettings& GetSettings() const { return *m_settings; }

    // -- changes: a subscribed setup, the user's level, then the table's own checks -------------
    // The id 0xFFFFFFFF leaves it to the appliance to assign one.
    CHMModifyIOTerminal* InsertIOTerminal(uint32_t id);
    CHMModifyIOTerminal* UpdateIOTerminal(uint32_t id);
    bool DeleteIOTerminal(uint32_t id);
    CHMModifyIOTerminal* GetModifyIOTerminal(const ZEV::CModifyIOTerminal* handle);
    CHMModifyLoop* InsertLoop(uint32_t id);
    CHMModifyLoop* UpdateLoop(uint32_t id);
    bool DeleteLoop(uint32_t id);
    CHMModifyLoop* GetModifyLoop(const ZEV::CModifyLoop* handle);
    // The station's group must be held; the new handle carries it.
    CHMModifyRFBaseStation* InsertRFBaseStation(uint32_t groupId, uint32_t id);
    CHMModifyRFBaseStation* UpdateRFBaseStation(uint32_t id);
    bool DeleteRFBaseStation(uint32_t id);
    CHMModifyRFBaseStation* GetModifyRFBaseStation(const ZEV::CModifyRFBaseStation* handle);
    CHMModifyRFBaseStationGroup* InsertRFBaseStationGroup(uint32_t id);
    CHMModifyRFBaseStationGroup* UpdateRFBaseStationGroup(uint32_t id);
    bool DeleteRFBaseStationGroup(uint32_t id);
    CHMModifyRFBaseStationGroup* GetModifyRFBaseStationGroup(const ZEV::CModifyRFBaseStationGroup* handle);
    CHMModifyRFTransponder* InsertRFTransponder(uint32_t id);
    CHMModifyRFTransponder* UpdateRFTransponder(uint32_t id);
    bool DeleteRFTransponder(uint32_t id);
    CHMModifyRFTransponder* GetModifyRFTransponder(const ZEV::CModifyRFTransponder* handle);
    CHMModifyTransponder* InsertTransponder(uint32_t id);
    CHMModifyTransponder* UpdateTransponder(uint32_t id);
    bool DeleteTransponder(uint32_t id);
    CHMModifyTransponder* GetModifyTransponder(const ZEV::CModifyTransponder* handle);
    CHMModifyTransponderGroup* InsertTransponderGroup(uint32_t id);
    CHMModifyTransponderGroup* UpdateTransponderGroup(uint32_t id);
    bool DeleteTransponderGroup(uint32_t id);
    CHMModifyTransponderGroup* GetModifyTransponderGroup(const ZEV::CModifyTransponderGroup* handle);

    // Every modifiable table's pending edits, sent as final commits; true.
    bool CommitChanges(uint32_t requestId);
    void DiscardChanges();

    // -- devices and I/O terminals ---------------------------------------------------------------
    bool ConnectDeviceManual(uint32_t address, uint16_t port, uint32_t loopId, uint32_t ioTerminalId,
                             uint32_t rfBaseStationId, uint8_t syncMethod);
    bool ConnectDevice(int64_t deviceId, uint32_t loopId, uint32_t ioTerminalId, uint32_t rfBaseStationId);
    bool DisconnectDevice(int64_t deviceId);
    bool SetDeviceSyncMethod(int64_t deviceId, uint8_t method) { return m_devices.SetSyncMethod(deviceId, method); }
    bool SetDeviceAutoReconnect(int64_t deviceId, bool on) { return m_devices.SetAutoReconnect(deviceId, on); }
    bool SetDeviceMaster(int64_t deviceId, bool on) { return m_devices.SetMaster(deviceId, on); }
    bool SetDeviceCheckSyncPulse(int64_t deviceId, bool on) { return m_devices.SetCheckSyncPulse(deviceId, on); }
    bool IdentifyDevice(int64_t deviceId) { return m_devices.Identify(deviceId); }
    bool SetIOTerminalOutputState(uint32_t terminalId, uint8_t output, uint8_t state);
    bool SetIOTerminalAnalogOutput(uint32_t terminalId, uint8_t output, uint8_t dac);
    // The devices last reported as connected.
    const std::set<int64_t>& GetOnlineDevices() const { return m_onlineDevices; }

    // -- event-data clients ----------------------------------------------------------------------
    // Owned here; the next key.
    CHMEventData* CreateEventData();
    bool RemoveEventData(uint32_t key);
    CHMEventData* FindEventData(uint32_t key) const { return m_eventData.Find(key); }
    // The ids routed to the event-data clients.
    static bool IsEventDataId(uint32_t id);

    // -- what the tables report (passed on to every observer in table order) ---------------------
    void OnDevicesChanged(uint32_t kind, uint32_t requestId, CCursorVector<CHMDevice>& list) override;
    void OnIOTerminalsChanged(uint32_t kind, uint32_t requestId, CCursorVector<CHMIOTerminal>& list) override
    {
        Forward(&CHMCommObserver::OnIOTerminalsChanged, kind, requestId, list);
    }
    void OnLoopsChanged(uint32_t kind, uint32_t requestId, CCursorVector<CHMLoop>& list) override
    {
        Forward(&CHMCommObserver::OnLoopsChanged, kind, requestId, list);
    }
    void OnLoopPresetsChanged(uint32_t kind, uint32_t requestId, CCursorVector<CHMLoopPreset>& list) override
    {
        Forward(&CHMCommObserver::OnLoopPresetsChanged, kind, requestId, list);
    }
    void OnRFBaseStationsChanged(uint32_t kind, uint32_t requestId, CCursorVector<CHMRFBaseStation>& list) override
    {
        Forward(&CHMCommObserver::OnRFBaseStationsChanged, kind, requestId, list);
    }
    void OnRFBaseStationGroupsChanged(uint32_t kind, uint32_t requestId,
                                      CCursorVector<CHMRFBaseStationGroup>& list) override
    {
        Forward(&CHMCommObserver::OnRFBaseStationGroupsChanged, kind, requestId, list);
    }
    void OnRFTranspondersChanged(uint32_t kind, uint32_t requestId, CCursorVector<CHMRFTransponder>& list) override
    {
        Forward(&CHMCommObserver::OnRFTranspondersChanged, kind, requestId, list);
    }
    void OnTranspondersChanged(uint32_t kind, uint32_t requestId, CCursorVector<CHMTransponder>& list) override
    {
        Forward(&CHMCommObserver::OnTranspondersChanged, kind, requestId, list);
    }
    void OnTransponderGroupsChanged(uint32_t kind, uint32_t requestId,
                                    CCursorVector<CHMTransponderGroup>& list) override
    {
        Forward(&CHMCommObserver::OnTransponderGroupsChanged, kind, requestId, list);
    }

    // The tables, for the C interface's reads and the tests.
    CDeviceContainer& Devices() { return m_devices; }
    CIOTerminalContainer& IOTerminals() { return m_ioTerminals; }
    CLoopContainer& Loops() { return m_loops; }
    CLoopPresetContainer& LoopPresets() { return m_loopPresets; }
    CRFBaseStationContainer& RFBaseStations() { return m_rfBaseStations; }
    CRFBaseStationGroupContainer& RFBaseStationGroups() { return m_rfBaseStationGroups; }
    CRFTransponderContainer& RFTransponders() { return m_rfTransponders; }
    CTransponderContainer& Transponders() { return m_transponders; }
    CTransponderGroupContainer& TransponderGroups() { return m_transponderGroups; }

private:
    template <class T>
    void Forward(void (CHMCommObserver::*slot)(uint32_t, uint32_t, CCursorVector<T>&), uint32_t kind,
                 uint32_t requestId, CCursorVector<T>& list)
    {
        for (CHMCommObserver* observer : m_observers)
            if (observer != nullptr)
                (observer->*slot)(kind, requestId, list);
    }
    template <class F>
    void ForEachObserver(F&& f)
    {
        for (CHMCommObserver* observer : m_observers)
            if (observer != nullptr)
                f(*observer);
    }
    // Over the keys held when the walk starts: a callback may release or add clients.
    template <class F>
    void ForEachEventData(F&& f)
    {
        for (uint32_t key : m_eventData.GetKeys())
            if (CHMEventData* client = m_eventData.Find(key))
                f(*client);
    }

    void HandleModuleStarted(const CMessage& message);
    void OnSetupReply(CMessage& message);
    bool RouteBatch(CMessage& message);
    void RouteEventData(std::unique_ptr<CMessage> message);
    // Subscribed setup and the level's threshold, logging the first that fails.
    bool MayChange(uint32_t threshold, const char* refusal) const
    {
        return quelto::MayChange(m_setupId, m_userLevel, threshold, refusal);
    }
    template <class Table>
    auto* InsertInto(Table& table, uint32_t id, const char* refusal);
    // The configuration tables by HM type; null for another type.
    template <class F>
    bool WithTable(uint32_t type, F&& f);

    uint32_t m_setupId = kNoSetup;
    std::array<CHMCommObserver*, kObserverCount> m_observers{};
    CBaseMessageQueue& m_context;
    CContextSink m_sink{m_context};
    CTTLogWriter* m_logWriter;
    uint32_t m_userLevel = 100;
    CSetupRequest m_setupRequest;
    uint32_t m_nextKey = 0;
    CCursorMap<uint32_t, CHMEventData> m_eventData;
    std::unique_ptr<CHMHardwareManagerSettings> m_settings = std::make_unique<CHMHardwareManagerSettings>();
    CDeviceContainer m_devices{this};
    CIOTerminalContainer m_ioTerminals{this};
    CLoopContainer m_loops{this};
    CLoopPresetContainer m_loopPresets{this};
    CRFBaseStationContainer m_rfBaseStations{this};
    CRFBaseStationGroupContainer m_rfBaseStationGroups{this};
    CRFTransponderContainer m_rfTransponders{this};
    CTransponderContainer m_transponders{this};
    CTransponderGroupContainer m_transponderGroups{this};
    std::set<int64_t> m_onlineDevices;
    uint32_t m_instance = kNoInstance;
    uint32_t m_moduleVersion = kNoInstance;
};

}  // namespace quelto
