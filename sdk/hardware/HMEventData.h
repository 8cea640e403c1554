#pragma once
// The hardware manager's event-data client: one per event-data handle, kept by CHMComm under its
// context id. It owns one store per event kind, asks the appliance for the kinds its handle wants
// (again after every setup answer and time-window change), hands every event-data message to the
// store of its id and passes every change the stores report on to its one observer. Edits of
// CAN messages, manual events, passings and transponder activities are checked against the user
// level and the subscribed setup first.
//
// Threads: the thread that pumps the SDK object; nothing is locked. CHMComm marks the client as
// dispatching while a message is in hand: a time window asked for then is applied after the
// message, a clear (or destruction) then ends the process.

#include <cstdint>
#include <vector>

#include "sdk/core/Message.h"
#include "sdk/core/Parameters.h"
#include "sdk/core/ZTLMessageQueue.h"
#include "sdk/hardware/ContextSink.h"
#include "sdk/hardware/DeviceInfoContainer.h"
#include "sdk/hardware/EventContainers.h"
#include "sdk/hardware/HitGroupContainer.h"
#include "sdk/hardware/InterfaceDiagnosticsContainer.h"
#include "sdk/hardware/PassingContainer.h"
#include "sdk/hardware/RFBaseStationInfoContainer.h"
#include "sdk/objects/HMDevice.h"

namespace quelto {

class CHMEventData final : public CHMEventDataObserver {
public:
    static constexpr int64_t kOpenTime = INT64_MAX;
    // Access of IsAllowed.
    enum EAccess : uint32_t { ACCESS_READ = 0, ACCESS_INSERT = 1, ACCESS_UPDATE = 2, ACCESS_DELETE = 3 };

    CHMEventData(uint32_t key, CBaseMessageQueue& sender);
    CHMEventData(const CHMEventData&) = delete;
    CHMEventData& operator=(const CHMEventData&) = delete;
    ~CHMEventData() override;

    // -- what the stores report, passed on to the observer -----------------------------------------
    void OnCANMessageBoxDiagnostics(uint32_t kind, CCANMessageBoxDiagnostics* record) override;
    void OnDeviceFirmwareUpdateInfo(uint32_t kind, CDeviceFirmwareUpdateInfo* record) override;
    void OnDeviceGPSInfo(uint32_t kind, CDeviceGPSInfo* record) override;
    void OnDeviceLogInfo(uint32_t kind, CDeviceLogInfo* record) override;
    void OnLoopReceiverInfos(uint32_t kind, CCursorVector<CLoopReceiverInfo>& list) override;
    void OnDeviceNTPInfo(uint32_t kind, CDeviceNTPInfo* record) override;
    void OnDeviceResendDataInfo(uint32_t kind, CDeviceResendDataInfo* record) override;
    void OnDeviceSystemInfo(uint32_t kind, CDeviceSystemInfo* record) override;
    void OnDeviceVersionInfo(uint32_t kind, CDeviceVersionInfo* record) override;
    void OnDeviceConnectionInfo(uint32_t kind, CDeviceConnectionInfo* record) override;
    void OnLatencyHistogram(uint32_t kind, CLatencyHistogram* record) override;
    void OnHitGroups(uint32_t kind, uint32_t requestId, CCursorVector<CHitGroup>& list) override;
    void OnPassingInfo(uint32_t kind, CPassingInfo* record) override;
    void OnRFBaseStationDiagnostics(uint32_t kind, CRFBaseStationDiagnostics* record) override;
    void OnRFBaseStationReceiverInfo(uint32_t kind, CRFBaseStationReceiverInfo* record) override;
    void OnRFBaseStationReceiverDiagnostics(uint32_t kind, CRFBaseStationReceiverDiagnostics* record) override;
    void OnRFBaseStationTransponderDiagnostics(uint32_t kind,
                                               CRFBaseStationTransponderDiagnosticsGroup* record) override;
    void OnDMKInterfaceDiagnostics(uint32_t kind, DMKInterfaceDiagnostics* record) override;
    void OnCurrentDeviceStatus(uint32_t kind, CHMDeviceStatus* record) override;
    void OnCurrentDriverInfo(uint32_t kind, CHMDriverInfo* record) override;
    void OnCurrentIOStatus(uint32_t kind, CHMIOStatus* record) override;
    void OnCurrentLoopStatus(uint32_t kind, CHMLoopStatus* record) override;
    void OnCurrentLoopTrigger(uint32_t kind, CHMLoopTrigger* record) override;
    void OnCurrentTransponderStatus(uint32_t kind, CHMTransponderStatus* record) override;
    void OnCANMessages(uint32_t kind, uint32_t requestId, CCursorVector<CHMCANMessage>& list) override;
    void OnDateActivities(uint32_t kind, uint32_t requestId, CCursorVector<CDateActivity>& list) override;
    void OnDeviceStatuses(uint32_t kind, uint32_t requestId, CCursorVector<CHMDeviceStatus>& list) override;
    void OnDriverInfos(uint32_t kind, uint32_t requestId, CCursorVector<CHMDriverInfo>& list) override;
    void OnIOEvents(uint32_t kind, uint32_t requestId, CCursorVector<CHMIOEvent>& list) override;
    void OnIOStatuses(uint32_t kind, uint32_t requestId, CCursorVector<CHMIOStatus>& list) override;
    void OnLoopTriggers(uint32_t kind, uint32_t requestId, CCursorVector<CHMLoopTrigger>& list) override;
    void OnLoopStatuses(uint32_t kind, uint32_t requestId, CCursorVector<CHMLoopStatus>& list) override;
    void OnManualEvents(uint32_t kind, uint32_t requestId, CCursorVector<CHMManualEvent>& list) override;
    void OnPassings(uint32_t kind, uint32_t requestId, CCursorVector<CHMPassing>& list) override;
    void OnPassingTriggers(uint32_t kind, uint32_t requestId, CCursorVector<CHMPassingTrigger>& list) override;
    void OnRFTransponderGPSInfos(uint32_t kind, uint32_t requestId,
                                 CCursorVector<CHMRFTransponderGPSInfo>& list) override;
    void OnRFTransponderSpeedInfos(uint32_t kind, uint32_t requestId,
                                   CCursorVector<CHMRFTransponderSpeedInfo>& list) override;
    void OnTransponderActivities(uint32_t kind, uint32_t requestId, CCursorVector<CTransponderActivity>& list) override;
    void OnTransponderStatuses(uint32_t kind, uint32_t requestId, CCursorVector<CHMTransponderStatus>& list) override;
    void OnDeviceStatusRequestEnd(uint32_t kind, uint32_t requestId, uint32_t first, uint32_t second) override;
    void OnDeviceStatusRequestItems(uint32_t kind, uint32_t requestId, CCursorVector<CHMDeviceStatus>& list) override;
    void OnIOEventRequestEnd(uint32_t kind, uint32_t requestId, uint32_t first, uint32_t second) override;
    void OnIOEventRequestItems(uint32_t kind, uint32_t requestId, CCursorVector<CHMIOEvent>& list) override;
    void OnPassingRequestEnd(uint32_t kind, uint32_t requestId, uint32_t first, uint32_t second) override;
    void OnPassingRequestItems(uint32_t kind, uint32_t requestId, CCursorVector<CHMPassing>& list) override;

    // One observer; false when it is registered already or the entry is taken. A new observer
    // hears at once what every loaded store holds.
    bool AddObserver(CHMEventDataObserver* observer);
    bool RemoveObserver(CHMEventDataObserver* observer);

    // -- wiring (CHMComm and the handle) -------------------------------------------------------
    // Takes the message and destroys it before returning.
    void OnMessage(CMessage* message);
    void Clear(bool forgetSetup);
    // Nothing is requested until a setup is given again; what is held and wished stays.
    void ForgetSetup() { m_setupId = kNoSetup; }
    void SetConnection(uint32_t connectionId, uint32_t moduleVersion);
    // The re-subscription pass; a pass with on false also forgets what was wanted.
    void SetSystemSetup(uint32_t setupId, bool on);
    void SetTimeWindow(int64_t begin, int64_t end, const CParameters& parameters);
    // A window asked for while dispatching, once the message is handled (CHMComm).
    void ApplyDeferredWindow();
    void SetUserLevel(uint32_t level) { m_userLevel = level; }
    // The devices the configuration client saw go away (a null entry ends the list).
    void RemoveDevices(const std::vector<const CHMDevice*>& devices);

    // -- subscriptions and rights -------------------------------------------------------------
    void SetSubscriptionOptions(uint32_t requestNumber, bool indexFlag, bool keepItems, uint32_t requestedLimit);
    bool Subscribe(bool on, uint32_t requestNumber);
    bool IsAllowed(uint32_t requestNumber, uint32_t access) const;

    // -- edits --------------------------------------------------------------------------------
    CHMModifyCANMessage* InsertCANMessage();
    CHMModifyManualEvent* InsertManualEvent();
    CHMModifyManualEvent* UpdateManualEvent(uint32_t id);
    CHMModifyPassing* UpdatePassing(uint32_t id);
    CModifyTransponderActivity* UpdateTransponderActivity(uint32_t id);
    void CommitChanges(uint32_t requestId);
    void DiscardChanges();

    // -- reads: the stores' own walks, look-ups and all-data flags ----------------------------------
    CCANMessageContainer& CANMessages() { return m_canMessages; }
    CDateActivityContainer& DateActivities() { return m_dateActivities; }
    CDeviceInfoContainer& DeviceInfo() { return m_deviceInfo; }
    CHitGroupContainer& HitGroups() { return m_hitGroups; }
    CRFBaseStationInfoContainer& RFBaseStationInfo() { return m_rfBaseStationInfo; }
    CInterfaceDiagnosticsContainer& InterfaceDiagnostics() { return m_interfaceDiagnostics; }
    CDeviceStatusContainer& DeviceStatuses() { return m_deviceStatuses; }
    CDriverInfoContainer& DriverInfos() { return m_driverInfos; }
    CIOEventContainer& IOEvents() { return m_ioEvents; }
    CIOStatusContainer& IOStatuses() { return m_ioStatuses; }
    CLoopTriggerContainer& LoopTriggers() { return m_loopTriggers; }
    CLoopStatusContainer& LoopStatuses() { return m_loopStatuses; }
    CManualEventContainer& ManualEvents() { return m_manualEvents; }
    CPassingContainer& Passings() { return m_passings; }
    CPassingTriggerContainer& PassingTriggers() { return m_passingTriggers; }
    CRFTransponderGPSInfoContainer& GPSInfos() { return m_gpsInfos; }
    CRFTransponderSpeedInfoContainer& SpeedInfos() { return m_speedInfos; }
    CTransponderActivityContainer& TransponderActivities() { return m_transponderActivities; }
    CTransponderStatusContainer& TransponderStatuses() { return m_transponderStatuses; }

    uint32_t GetKey() const { return m_key; }
    uint32_t GetSystemSetupId() const { return m_setupId; }
    uint32_t GetUserLevel() const { return m_userLevel; }
    bool IsReady() const { return m_ready; }
    bool m_dispatching = false;

private:
    template <class... A>
    void Forward(void (CHMEventDataObserver::*slot)(A...), A... args)
    {
        for (uint32_t n = 0; n < kObserverCount; ++n)
            if (m_observers[n] != nullptr)
                (m_observers[n]->*slot)(args...);
    }
    // Every store with one call, in the order given by the caller's list.
    template <class F>
    void ForEachStore(F&& f);

    static constexpr uint32_t kObserverCount = 1;
    CHMEventDataObserver* m_observers[kObserverCount] = {};
    uint32_t m_key;
    CContextSink m_sink;
    uint32_t m_setupId = kNoSetup;
    int64_t m_begin = kOpenTime;
    int64_t m_end = kOpenTime;
    CParameters m_parameters;
    bool m_ready = false;
    uint32_t m_userLevel = 100;
    bool m_deferredChange = false;
    int64_t m_deferredBegin = kOpenTime;
    int64_t m_deferredEnd = kOpenTime;
    CParameters m_deferredParameters;

    CCANMessageContainer m_canMessages{this};
    CDateActivityContainer m_dateActivities{this};
    CDeviceInfoContainer m_deviceInfo{this};
    CDeviceStatusContainer m_deviceStatuses{this};
    CDriverInfoContainer m_driverInfos{this};
    CHitGroupContainer m_hitGroups{this};
    CIOEventContainer m_ioEvents{this};
    CIOStatusContainer m_ioStatuses{this};
    CLoopTriggerContainer m_loopTriggers{this};
    CLoopStatusContainer m_loopStatuses{this};
    CManualEventContainer m_manualEvents{this};
    CPassingContainer m_passings{this};
    CPassingTriggerContainer m_passingTriggers{this};
    CRFBaseStationInfoContainer m_rfBaseStationInfo{this};
    CRFTransponderGPSInfoContainer m_gpsInfos{this};
    CRFTransponderSpeedInfoContainer m_speedInfos{this};
    CTransponderActivityContainer m_transponderActivities{this};
    CTransponderStatusContainer m_transponderStatuses{this};
    CInterfaceDiagnosticsContainer m_interfaceDiagnostics{this, &m_sink, m_key};
};

}  // namespace quelto
