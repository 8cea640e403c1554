#pragma once
// The one timing appliance of the virtual decoder manager, over QueltoSDK's C interface: the SDK
// object, the appliance handle and the live event-data handle, the order in which they are set up,
// connected, subscribed and freed, the connection settings, and the appliance's devices and loops
// as decoders with ports and status.
//
// Thread: the module's thread for everything. The SDK runs callbacks only inside
// zev_sdk_messagequeue_process, which ProcessSdkMessages calls there; the one callback on an SDK
// thread (the message queue's) only posts message 8203 to the module.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QueltoSDK.h"
#include "server/connectors/SDKDecoder.h"
#include "server/connectors/SDKPassing.h"

namespace ravelo {

class CMessage;
class CTTBuffer;

// What the connector needs of its module.
class IKORConnectorOwner : public IDecoderOwner {
public:
    virtual void BroadcastMessage(const CMessage& message) = 0;
    // Hands message 8203 to the module's own thread; called on an SDK thread.
    virtual void PostSdkMessage() = 0;
    virtual std::string GetTextSetting(const std::string& key, const std::string& defaultValue) = 0;
    virtual void SetTextSetting(const std::string& key, const std::string& value) = 0;
    // Where the key of the protected password lives.
    virtual std::string PasswordKeyFile() = 0;
    virtual std::string SdkName() = 0;
};

// The appliance record of 289 to 292 from the SDK's record: its id (offset 0), its host name
// (26), the address word (8) and the type byte (282).
void WriteApplianceRecord(CTTBuffer& buffer, const zev_available_appliance& appliance);

class CKORConnector {
public:
    static constexpr uint32_t kAuthenticationFailed = 4;
    static constexpr int64_t kResendDayUs = 86400000000LL;
    static constexpr int64_t kRestartBackUs = 300000000LL;

    explicit CKORConnector(IKORConnectorOwner* owner);
    virtual ~CKORConnector();
    CKORConnector(const CKORConnector&) = delete;
    CKORConnector& operator=(const CKORConnector&) = delete;

    void InitSdk();
    // The server's zone as an IANA name (last step of InitSdk): the process's zone, else the Etc
    // zone of its bias.
    void ApplyTimeZone();
    const std::string& GetTimeZoneName() const { return m_timeZoneName; }
    // The Etc zone of a bias (UTC minus local time, microseconds) in whole hours. Etc zones count
    // west-positive: a bias of -1 h (UTC+1) is "Etc/GMT-1".
    static std::string EtcZoneName(int64_t biasUs);
    // Warns (without blocking the module) and logs when the appliance's zone offset is not the
    // server's.
    void CheckTimeZone();
    // The master gives the setup in use the server's zone name; sent with the next commit.
    void SetApplianceTimeZone();
    void MakeSlave();
    // Request 307: the event's sport as the appliance's sport code, set on the setup in use.
    void SetSport(uint32_t sport);
    uint32_t SetApplianceSport(uint32_t code, uint32_t sport);
    // The appliance's code of an event sport; -1 for none.
    static int32_t SportCode(uint32_t sport);
    static std::string GetSportName(uint32_t code);
    // Logs the first sync and offsets beyond a second (offset = appliance UTC minus the server's,
    // zone correction = appliance UTC minus its local time, microseconds).
    void SyncClock(int64_t offset, int64_t zoneCorrection);
    // The election among the servers on the appliance, through their entries in the setup's
    // "RaveloConnections" text; removeSelf leaves this server's entry out.
    void UpdateConnections(bool removeSelf);
    struct SConnectionEntry {
        uint32_t first = 0;
        uint32_t last = 0;
    };
    // The entries by id; a malformed text is an empty list.
    static std::map<std::string, SConnectionEntry> ReadConnectionList(const std::string& text);
    static std::string WriteConnectionList(const std::map<std::string, SConnectionEntry>& entries);
    void SetComputerId(std::string id) { m_computerId = std::move(id); }
    int32_t GetMasterState() const { return m_masterState; }
    void LoadSettings();
    void SaveSettings();

    // Requests; each returns the reply's payload writer or does the work and broadcasts.
    void Connect(CTTBuffer& request);
    void Disconnect();
    void WriteConnectionRecord(CTTBuffer& buffer) const;
    void WriteApplianceList(CTTBuffer& buffer);
    void WritePortList(CTTBuffer& buffer) const;
    void WriteDecoderList(CTTBuffer& buffer);
    uint32_t GetConnectionState() const;
    void ProcessSdkMessages();
    void AddPort(CTTBuffer& request);
    void DeletePort(CTTBuffer& request);
    void RestartLiveData(CTTBuffer& request);
    // The 5-second supervision.
    void Supervise();
    // Request 83: the chosen historical passings as one 80, then 82 and 341.
    void RestoreHistoricalPassings(CTTBuffer& request);
    // Request 94; every client hears the empty list.
    void ForgetHistoricalPassings();
    // The list of 82, as the decoder-manager clients read it: u32 count, then each held passing
    // of a configured decoder (passings, then I/O passings, each by appliance id) as its id and
    // buffer form. Request 82 is answered with it; it is broadcast whenever the held ones change.
    // Returns the count.
    uint32_t WriteRestoreList(CTTBuffer& buffer);
    // Request 324 (false when it did not read; nothing changes then) and reply 325.
    bool SetFlagSettings(CTTBuffer& request);
    void WriteFlagSettings(CTTBuffer& buffer) const;
    // Request 326.
    void SetCurrentFlag(uint32_t flag) { m_currentFlag = flag; }
    // Request 67 (master only): a loop on the appliance for a decoder it does not find by itself,
    // by device id or (-1) by address, its wish in the loop's user data.
    void CreateManualDecoder(CTTBuffer& request);
    // Request 78 (master only): the decoder's loop deleted on the appliance.
    void DeleteManualDecoder(CTTBuffer& request);
    static constexpr uint16_t kManualDecoderPort = 5411;
    static constexpr uint32_t kUnconnectedLoopMs = 20000;
    // Request 296: the appliance's competitors as 297.
    void SendCompetitorList();
    // Request 312 (master only): one competitor of the event with its transponder onto the appliance.
    void ExportCompetitor(CTTBuffer& request);
    // Request 304: transponder translations onto the appliance (master), 320 with 1, or 0 on a slave.
    void ImportTransponderTranslations(CTTBuffer& request);
    // Request 305: every translated transponder as 128 and 129.
    void ExportTransponderTranslations();
    // The payload of 93 with every transponder of the appliance that is incompatible with its
    // sport (none while not connected); returns the count.
    uint32_t WriteIncompatibleTransponders(CTTBuffer& buffer);
    // Request 327 and the complete loads: the valid I/O terminals.
    void WriteIOTerminalList(CTTBuffer& buffer, uint32_t mode);
    static constexpr uint16_t kTranslationAdd = 128;
    static constexpr uint16_t kTranslationModify = 129;
    static constexpr uint32_t kTransponderIncompatible = 1u << 9;
    // Requests 338 and 339: a manual event made or changed on the appliance; it comes back as 340.
    void InsertManualEvent(CTTBuffer& request);
    void UpdateManualEvent(CTTBuffer& request);

    bool HasHandle() const { return m_kor != nullptr; }
    void SetTickSource(std::function<uint32_t()> ticks) { m_ticks = std::move(ticks); }
    size_t GetDecoderCount() const { return m_decoders.size(); }
    size_t GetConfiguredCount() const { return m_configuredDecoders.size(); }

    // The SDK's callbacks land here (public for the C trampolines).
    void OnConnect(bool connected);
    void OnConnectionState(uint32_t state);
    void OnAppliance(uint32_t kind, const zev_available_appliance* appliance);
    void OnDevice(uint32_t kind, const kor_device** records, uint32_t count);
    void OnLoop(uint32_t kind, const kor_loop** records, uint32_t count);
    void OnSystemSetup(uint32_t kind);
    void OnDeviceStatus(uint32_t kind, const kor_devicestatus* status);
    void OnLoopStatus(uint32_t kind, const kor_loopstatus* status);
    void OnPassings(uint32_t kind, const kor_passing** passings, uint32_t count);
    void OnIOEvents(uint32_t kind, const kor_ioevent** events, uint32_t count);
    // Each trigger without its own flag, on a loop with a configured decoder, goes out as one 92.
    void OnPassingTriggers(uint32_t kind, const kor_passingtrigger** triggers, uint32_t count);
    void OnLoopTrigger(uint32_t kind, const kor_looptrigger* trigger);
    void OnManualEvents(uint32_t kind, const kor_manualevent** events, uint32_t count);
    void OnTransponders(uint32_t kind, const kor_transponder** transponders, uint32_t count);
    void OnIOTerminals(uint32_t kind, const kor_ioterminal** terminals, uint32_t count);
    // Table-level steps, public for the tests that drive them without an appliance.
    void CheckTimelineLoops();
    CSDKDecoder& AddDecoderForTest(std::unique_ptr<CSDKDecoder> decoder);
    void SetConnectedForTest(bool connected, uint32_t lastSetupChange);
    // A manual decoder's loop whose device was asked for at the tick, and how many wait.
    void AddUnconnectedLoopForTest(uint32_t loopId, uint32_t askedTick) { m_unconnectedLoops[loopId] = askedTick; }
    size_t GetUnconnectedLoopCount() const { return m_unconnectedLoops.size(); }

private:
    void SubscribeEventData();
    // A new live event-data handle whose history begins backUs before the appliance's time now.
    void OpenLiveData(int64_t backUs);
    void BuildAllDecoders();
    CSDKDecoder* GetOrCreateDecoderForDevice(const kor_device& device);
    CSDKDecoder* GetOrCreateDecoderForLoop(const kor_loop& loop);
    void ApplyConfiguredSettings(CSDKDecoder& decoder);
    void SendDecoder(uint16_t type, CSDKDecoder& decoder, const kor_device* device, const kor_loop* loop);
    void SendDecoderStatus(CSDKDecoder& decoder, const kor_device* device);
    void SendStatus(CSDKDecoder& decoder, const CDMStatus& status);
    void ClearDecoders();
    void RemoveLoopDecoder(uint32_t key);
    void BroadcastDecoder(uint16_t type, const CSDKDecoder& decoder);
    void BroadcastExtra(const CSDKDecoder& decoder);
    void BroadcastState();
    void BroadcastMasterState();
    void BroadcastConnectionRecord();
    void BroadcastPort(uint16_t type, const CSDKPort& port);
    const kor_device* DeviceServingLoop(uint32_t loopId) const;
    const kor_device* DeviceByLowId(uint32_t id) const;
    CSDKPort* PortForAddress(const std::string& host);
    void StoreConnectionSettings();
    uint32_t Now() const { return m_ticks(); }
    void StoreHistoricalPassing(const kor_passing& passing);
    // Logs the count and broadcasts the list (82) when passings are held; with always, also an
    // empty list.
    void CountHistoricalPassings(bool always = false);
    // A live or restored passing went out as 80: a resend of it is not held again.
    void Forwarded(const CSDKPassing& passing, bool io);
    static bool WasForwarded(const std::vector<uint32_t>& forwarded, uint32_t id);
    // The configured decoder of a loop; without one the event is dropped and the drop counted.
    CSDKDecoder* DecoderForEvent(uint32_t loopId);
    void ReportDrops();
    // A photocell or start passing of a configured decoder's input; null when the event is none.
    std::unique_ptr<CSDKPassing> MakeIOPassing(const kor_ioevent& event, bool resent) const;
    void HandleFlagInput(const kor_ioevent& event);
    // A loop of a manual decoder reported without device: the appliance is asked to connect it.
    void LinkLoop(const kor_loop& loop);
    // The loop into the first track solution's lap-counter slot of its channel; for channel 0 also
    // the first I/O terminal (made when there is none), whose id it returns; otherwise none.
    uint32_t SetUpLapCounter(const kor_loop& loop);
    // A loop reported with its device: a manual decoder's, or a new decoder of an ordinary loop.
    void AttachLoop(const kor_loop& loop);
    void AttachManualDecoder(const kor_loop& loop, int64_t id, const std::string& address);
    // Loops asked for a device more than 20 s ago that still have none are deleted.
    void DeleteStaleLoops();
    std::string LoopUserData(uint32_t loopId, const char* key) const;
    bool IsValidIOTerminal(const kor_ioterminal& terminal, uint32_t mode) const;

    IKORConnectorOwner* m_owner;
    zev_sdk* m_sdk = nullptr;
    kor_handle* m_kor = nullptr;
    kor_eventdata_handle* m_eventData = nullptr;
    std::string m_hostName = "localhost";
    std::string m_hostAddress = "localhost";
    std::string m_userName;  // the appliance's factory login is empty
    std::string m_password;
    bool m_passwordStoredPlain = false;
    uint8_t m_requestMaster = 255;
    uint32_t m_connected = 0;
    uint32_t m_firstSyncPending = 1;
    uint32_t m_allowN6ServerChanges = 0;
    uint32_t m_nextPortId = 0;
    uint32_t m_lastSetupChangeTick = 0xFFFFFFFF;
    int32_t m_masterState = 0;
    std::string m_timeZoneName;
    std::string m_computerId;
    uint32_t m_applianceVersion = 0xFFFFFFFF;
    int32_t m_roleRequest = 0;
    uint32_t m_applianceMac = 0xFFFFFFFF;
    int32_t m_ioTerminalId = -1;
    uint32_t m_restrictAutomaticFlags = 0;
    int32_t m_channelFlags[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t m_currentFlag = 0;
    std::map<uint32_t, std::unique_ptr<CSDKDecoder>> m_configuredDecoders;
    std::map<uint32_t, std::unique_ptr<CSDKDecoder>> m_decoders;
    std::map<uint32_t, std::unique_ptr<CSDKPort>> m_ports;
    bool m_authFailurePending = false;
    // Resent passings and I/O passings held until an operator restores them, by appliance id.
    std::map<uint32_t, std::unique_ptr<CSDKPassing>> m_historicalPassings;
    std::map<uint32_t, std::unique_ptr<CSDKPassing>> m_historicalIOPassings;
    // The appliance's time at which the live handle was asked for: what the appliance made from
    // then on is live, also when it comes in the handle's history; what it made before that and
    // never sent live was made while no stream was up, and waits for the operator.
    static constexpr int64_t kNoStream = INT64_MAX;
    int64_t m_liveFromUtc = kNoStream;
    // The appliance ids of the passings and I/O events that went out as 80, and the appliance
    // (its MAC) they belong to: every reconnect resends the whole window, and what the data
    // manager has already stored must not be offered for restoring a second time.
    // Sorted; the appliance numbers its events upwards, so an id goes on at the end nearly
    // always, and a day's race takes 4 bytes a passing.
    std::vector<uint32_t> m_forwardedPassings;
    std::vector<uint32_t> m_forwardedIOPassings;
    uint32_t m_forwardedMac = 0xFFFFFFFF;
    // Events dropped per loop without a configured decoder, and the count last logged.
    std::map<uint32_t, uint64_t> m_drops;
    std::map<uint32_t, uint64_t> m_dropsLogged;
    // Loops of manual decoders by id, with the tick at which their device was asked for.
    std::map<uint32_t, uint32_t> m_unconnectedLoops;
    std::function<uint32_t()> m_ticks;
};

}  // namespace ravelo
