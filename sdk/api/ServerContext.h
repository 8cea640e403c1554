#pragma once
// One client's attachment to an appliance over a connection: the context id with its binding
// (`CEDSClient`), the module clients it owns, the protocol check and routing of what the appliance
// sends it, the binding to a service, the switch of system setups, transponder texts and the
// context's own clock (the connection's offset, sync state and leap seconds as last told).
//
// `CServerContext` holds the application-manager and OS-manager clients; `CKORContext` adds the
// beacon-manager, graphics-manager, hardware-manager, mirror-manager and track-model clients and the
// `CKORSwitcher` that makes them follow the appliance's system-setup switches.
//
// Threads: the thread that pumps the SDK object; nothing is locked.

#include <cstdint>
#include <memory>
#include <string>

#include "sdk/appliance/AMComm.h"
#include "sdk/appliance/BMComm.h"
#include "sdk/appliance/OSComm.h"
#include "sdk/core/EDSClient.h"
#include "sdk/core/TTLogWriter.h"
#include "sdk/core/ZTLMessageQueue.h"
#include "sdk/hardware/ContextSink.h"
#include "sdk/hardware/HMComm.h"
#include "sdk/trackmodel/GMComm.h"
#include "sdk/trackmodel/MMComm.h"
#include "sdk/trackmodel/TMComm.h"

namespace quelto {

class CKORConnection;
class CKORSwitcher;

class CServerContext : public CBaseMessageQueue, public CTTLogWriter, public CEDSClient {
public:
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
    static constexpr uint32_t kOSTimeSyncMessage = 0x2006D;
    static constexpr uint32_t kOldOSVersion = 0x1000000;
    static constexpr uint32_t kOSTimeSyncVersion = 0x4060000;

    // connection and sdkQueue are not owned; the connection's id and user level are copied.
    CServerContext(uint32_t contextId, CKORConnection* connection, CBaseMessageQueue* sdkQueue);
    ~CServerContext() override;
    CServerContext(const CServerContext&) = delete;
    CServerContext& operator=(const CServerContext&) = delete;

    // What the module clients send: to the appliance by destination module (other ones are
    // dropped), 0xFFFF back through the SDK object's queue. Takes the message.
    void Push(CMessage* message) override;
    uint64_t GetQueuedBytes() override { return 0; }

    virtual void Reset() = 0;
    virtual void OnServiceBound(const std::string& userName, uint16_t level, int32_t serviceId, uint32_t serverVersion,
                                int64_t boundStamp);
    // On: binds to serviceId (-1: any), unbinding a bound one first; false when already bound to it.
    // Off: unbinds; false when not bound.
    bool SelectService(bool on, int32_t serviceId);
    // False unless the setup list is loaded, holds the id and it is not the one requested.
    bool SwitchSystemSetup(uint32_t setupId, bool stopFollowing);
    // The write exports' test: the subscribed setup is the appliance's active one.
    bool IsCurrentSystemSetup() const;
    uint32_t GetRequestedSystemSetup() const;
    bool IsFollowingSwitches() const;
    // Takes the message: skipped before the binding, then by source module and version to its client.
    void OnMessage(CMessage* message);
    virtual void OnModuleStopped(uint16_t module);
    virtual void NotifyConnect(bool online) {}
    virtual void NotifyConnectionState(int32_t state) {}
    virtual void NotifyTimeSync(bool synced, int64_t clockOffset, uint32_t syncSource);
    virtual void NotifyLeapSeconds(int64_t switchTime, uint8_t before, uint8_t after);
    virtual void CommitChanges(uint32_t requestId);
    virtual void RollbackChanges();

    // The clock of the context.
    bool IsSynced() override { return m_synced; }
    int64_t GetUTC() override;
    int64_t MonotonicToUTC(int64_t monotonic) override;
    int64_t GetGPS() override;
    uint32_t GetUTCSyncSource() override { return m_syncSource; }
    int64_t GpsToUtc(int64_t applianceTime) override;
    int64_t UtcToGps(int64_t utc) override;
    void OutputLogItem(CLogItem&) override {}

    CKORConnection* GetConnection() const { return m_connection; }
    CAMComm& AM() { return *m_am; }
    COSComm& OS() { return *m_os; }
    bool IsBound() const { return m_bound; }
    int64_t GetBoundStamp() const { return m_boundStamp; }
    uint32_t GetServerVersion() const { return m_serverVersion; }

protected:
    // The client of a served module that takes the message; false when the module is not served.
    virtual bool Route(uint16_t module, CMessage* message);
    virtual void SetRequestedSetup(uint32_t setupId) = 0;
    virtual CKORSwitcher* Switcher() const = 0;

    CContextSink m_sink{*this};

private:
    void SendBinding(bool bind);

    CKORConnection* m_connection;
    CBaseMessageQueue* m_sdkQueue;
    std::unique_ptr<CAMComm> m_am;
    std::unique_ptr<COSComm> m_os;
    bool m_bound = false;
    uint32_t m_serverVersion = 0;
    int64_t m_boundStamp = kNoTime;
    int64_t m_lastStamp = kNoTime;
    int64_t m_clockOffset = 0;
    bool m_synced = false;
    uint32_t m_syncSource = 0;
    int64_t m_leapSwitch = 0;
    uint8_t m_leapBefore = 0;
    uint8_t m_leapAfter = 0;
};

class CKORContext : public CServerContext {
public:
    CKORContext(uint32_t contextId, CKORConnection* connection, CBaseMessageQueue* sdkQueue);
    ~CKORContext() override;

    void Reset() override;
    // The stream went: the modules are asked for nothing until they greet on the next one.
    void OnLinkLost();
    void OnServiceBound(const std::string& userName, uint16_t level, int32_t serviceId, uint32_t serverVersion,
                        int64_t boundStamp) override;
    void OnModuleStopped(uint16_t module) override;
    void CommitChanges(uint32_t requestId) override;
    void RollbackChanges() override;

    // A known transponder with its label bit (0x80) gives its label, else the id text of type 0.
    std::string TransponderToText(uint32_t id) const;
    bool HasTransponderLabel(uint32_t id) const;
    // The transponder of that label, else the text as an id; 0 gives -1.
    uint32_t TextToTransponder(const char* text);
    // Label bit 0x01; without one the id in decimal ("" for 0 and -1).
    std::string RFTransponderToText(uint32_t id) const;
    bool HasRFTransponderLabel(uint32_t id) const;
    // -1 for an empty text and for 0.
    uint32_t TextToRFTransponder(const char* text);

    CBMComm& BM() { return *m_bm; }
    CGMComm& GM() { return *m_gm; }
    CHMComm& HM() { return *m_hm; }
    CMMComm& MM() { return *m_mm; }
    CTMComm& TM() { return *m_tm; }
    CKORSwitcher& GetSwitcher() { return *m_switcher; }

protected:
    bool Route(uint16_t module, CMessage* message) override;
    void SetRequestedSetup(uint32_t setupId) override;
    CKORSwitcher* Switcher() const override { return m_switcher.get(); }

private:
    std::unique_ptr<CBMComm> m_bm;
    std::unique_ptr<CGMComm> m_gm;
    std::unique_ptr<CHMComm> m_hm;
    std::unique_ptr<CMMComm> m_mm;
    std::unique_ptr<CTMComm> m_tm;
    std::unique_ptr<CKORSwitcher> m_switcher;
};

// Follows the appliance's system-setup switches for the module clients of one context.
class CKORSwitcher final : public CAMCommObserver,
                           public CBMCommObserver,
                           public CHMCommObserver,
                           public CTMCommObserver {
public:
    CKORSwitcher(CAMComm& am, CBMComm& bm, CHMComm& hm, CMMComm& mm, CTMComm& tm);
    ~CKORSwitcher() override;

    // The application manager confirmed setup n: each module client bound to its module follows.
    void OnSystemSetupSubscribed(int32_t setupId) override;
    // The appliance's active setup changed to n.
    void OnSystemSetupSwitched(int32_t setupId) override;
    // A module's first message: it subscribes the current setup when the list holds it.
    void OnModuleStarted() override;
    // The mirror manager greeted: the same for it.
    void OnMirrorReady();

    uint32_t GetRequestedSetup() const { return m_requested; }
    void SetRequestedSetup(uint32_t setupId) { m_requested = setupId; }
    bool IsFollowing() const { return m_following; }
    void StopFollowing() { m_following = false; }

private:
    // The current setup, when the loaded list holds it; kNoSetup otherwise.
    uint32_t CurrentListedSetup() const;

    // The mirror manager's slots share names with the application manager's: a member hears them.
    class CMirrorFollower final : public CMMCommObserver {
    public:
        explicit CMirrorFollower(CKORSwitcher& switcher) : m_switcher(switcher) {}
        void OnReady() override { m_switcher.OnMirrorReady(); }

    private:
        CKORSwitcher& m_switcher;
    };

    CAMComm& m_am;
    CBMComm& m_bm;
    CHMComm& m_hm;
    CMMComm& m_mm;
    CTMComm& m_tm;
    CMirrorFollower m_mirror{*this};
    bool m_following = true;
    uint32_t m_requested = kNoSetup;
};

}  // namespace quelto
