#pragma once
// The client of the decoder manager (module 3): it binds to one instance in
// the system (one on this computer wins over one elsewhere), registers with
// it, mirrors its decoders, ports, loop-trigger boxes, appliances, I/O
// terminals, connection settings, time base and the passings it offers for
// restoring, tells its observers about every change, and sends requests and
// change sets back (DMCommRequests.cpp).
//
// The owner (a console's main module or track simulator, the server's data
// manager or result manager) hands it every module event of the kernel and
// every message whose source is module 3; only those of the bound instance
// count. Every message goes out through the owner's send operation.
//
// Thread: the owner module's thread; no locks. Observers attach and detach on
// that thread, also from inside a notification. The owner destroys the client
// after its observers have detached; the destruction tells nobody.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/Subjects.h"
#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/views/DMCommObserver.h"
#include "framework/views/DMDecoderList.h"
#include "framework/views/DMPortList.h"
#include "framework/views/DMRecords.h"

namespace ravelo {

class CBaseModule;
class CBasePassing;
class CBaseTimeline;
class CMessage;
class CTTBuffer;

// The time base the decoder manager uses (messages 64 and 256).
struct SDMTimeBase {
    uint8_t m_automatic = 0;
    uint32_t m_reserved = 0xFFFFFFFF;  // passed back as received
    int32_t m_utcOffset = 0;           // seconds
    std::string m_label;               // "%d GMT" with the offset in hours

    // False when the buffer ran out; the time base is then unchanged.
    bool Read(CTTBuffer& buffer);
};

// The appliance connection as message 288 reports it. The password is not
// kept: the client works with an empty text.
struct SDMConnectionSettings {
    std::string m_name;
    std::string m_host;
    uint32_t m_settingsValue = 0xFFFFFFFF;
    std::string m_userName;
    std::string m_password;
    uint32_t m_connected = 0;
    uint32_t m_applianceInUse = 0xFFFFFFFF;  // low 32 bits of the appliance id
    uint32_t m_connectValue = 0;             // as message 294 gave it
};

class CDMComm : public CSubjectCore<CDMComm, CDMCommObserver> {
public:
    static constexpr uint32_t kUnboundKernel = 0xFFFFFFFF;
    static constexpr int64_t kUnboundComputer = 0x7FFFFFFFFFFFFFFF;

    // Unbound, with an empty mirror; sends nothing.
    explicit CDMComm(CBaseModule* module);
    // Deletes the mirror and both restore lists; tells nobody.
    virtual ~CDMComm();
    CDMComm(const CDMComm&) = delete;
    CDMComm& operator=(const CDMComm&) = delete;

    // --- Binding and messages ------------------------------------------------
    // A module appeared (up not 0) or went away; module 3 binds the client, module 19 tells
    // which decoder source a server uses.
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t up);
    // A message whose source is module 3; the caller keeps it. Messages of
    // another instance than the bound one are ignored.
    virtual void OnMessage(CMessage& message);
    // Empties the mirror and unbinds, tells the observers (OnReset) and, with
    // askKernel, asks the kernel for its modules so that the next module
    // event binds the client again.
    void Reset(bool askKernel);

    bool IsBound() const { return m_boundComputer != kUnboundComputer; }
    bool IsRegistered() const { return m_registered != 0; }
    uint32_t GetBoundKernel() const { return m_boundKernel; }
    int64_t GetBoundComputer() const { return m_boundComputer; }
    // The value of the registration reply.
    uint32_t GetManagerValue() const { return m_managerValue; }
    // The bound decoder manager drives a timing appliance: its server hosts the N6 data manager
    // (module 19), which runs only beside the appliance connection. A console never reads the
    // server's own setting, so this is how it knows the source; false while unbound.
    bool IsApplianceSource() const;

    // --- Observers -----------------------------------------------------------
    void AddObserver(CDMCommObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CDMCommObserver* observer) { UnlinkBoth(this, observer); }
    // Calls call(observer) for every attached observer in order; an observer
    // attached during the walk is called later in it, one detached is not
    // called again.
    template <class F>
    void Notify(F&& call)
    {
        Walk(call);
    }

    // --- The mirror ----------------------------------------------------------
    CDMDecoder* GetDecoder(uint32_t id) const { return m_decoders->GetDecoder(id); }
    CDMDecoder* GetFirstDecoder() { return m_decoders->GetFirst(); }
    CDMDecoder* GetNextDecoder() { return m_decoders->GetNext(); }
    CDMDecoder* GetDecoderAt(int index) { return m_decoders->GetAt(index); }
    int GetDecoderCount() const { return m_decoders->GetCount(); }
    CDMPort* GetPort(uint32_t id) const { return m_ports->GetPort(id); }
    CDMPortList& GetPortList() { return *m_ports; }
    CDMDecoderList& GetDecoderList() { return *m_decoders; }
    // Appends, in key order, the boxes of the decoder (with onlyFlagged only
    // those whose flag byte is set).
    void GetPingBoxesOfDecoder(uint32_t decoderId, bool onlyFlagged, std::vector<CDMPingBox*>& boxes);
    CObjectMap<std::string, CDMPingBox>& GetPingBoxes() { return m_pingBoxes; }
    CObjectMap<uint32_t, CDMIOTerminal>& GetIOTerminals() { return m_ioTerminals; }
    CObjectMap<uint64_t, CKORAppliance>& GetAppliances() { return m_appliances; }
    CObjectVector<CBasePassing>& GetRestoreCandidates() { return m_restoreCandidates; }
    CObjectVector<CBasePassing>& GetRestoreQueue() { return m_restoreQueue; }
    const SDMTimeBase& GetTimeBase() const { return m_timeBase; }
    const SDMConnectionSettings& GetConnectionSettings() const { return m_connection; }
    uint32_t GetConnectionState() const { return m_connectionState; }
    // The appliance link is up and allows changes (both of the last 288): manual passings then go
    // to the appliance (338, 339) instead of the result manager.
    bool AllowsApplianceChanges() const { return m_connection.m_connected != 0 && m_connection.m_connectValue != 0; }
    // The value of message 306.
    uint32_t GetReportedValue() const { return m_reportedValue; }

    // Reads the time base of messages 64 and 256 into the mirror.
    void ReadTimeBase(CTTBuffer& buffer);

    // --- Requests (DMCommRequests.cpp) ----------------------------------------
    // A message of the type to module 3 at the bound address, empty payload.
    std::unique_ptr<CMessage> NewRequest(uint16_t type) const;
    // Through the owner module, which owns the message from here; false when
    // it could not be sent.
    bool Send(std::unique_ptr<CMessage> message);

    void RequestDecoderRefresh();
    void RequestPorts();
    void DeletePort(uint32_t portId);
    void RequestManualSync();
    void RequestDecoders();
    // Puts the held decoder on the timeline.
    void ConnectDecoder(uint32_t decoderId, const CBaseTimeline& timeline);
    // A decoder the operator named, on the timeline.
    void ConnectNewDecoder(const std::string& name, const CBaseTimeline& timeline);
    void PowerOffDecoder(uint32_t decoderId);
    void ResetDecoder(uint32_t decoderId);
    void ClearDecoderMemory(uint32_t decoderId);
    void RequestPingBoxes();
    void DeleteDecoder(uint32_t decoderId);
    void RequestRestoreList();
    void SwitchDecoderFirmware(uint32_t decoderId, uint32_t firmware);
    // Deletes the restore candidates first.
    void RequestRestorePassings();
    // The answer is message 113.
    void RequestDecoderDisplay(uint32_t displayId, uint32_t selectKey, uint32_t enterKey);
    void SetTimeBase(uint8_t automatic, uint32_t reserved, int32_t utcOffset, const std::string& label);
    void RequestConnectionSettings();
    void RequestAppliances();
    void RequestConnectionState();
    void ConnectAppliance(const std::string& name, const std::string& host, const std::string& userName,
                          const std::string& password, uint8_t flag, uint32_t connectValue);
    void DisconnectAppliance();
    // The answer is message 297.
    void RequestApplianceCompetitors();
    // Transponder to translated value, in ascending transponder order; the
    // answer is message 320.
    void WriteTransponderTranslations(const std::map<uint32_t, uint32_t>& translations);
    void ImportApplianceTransponders();
    // The answer is message 310.
    void RequestTrackData();
    // The answer is message 92.
    void RequestManualPassing();
    void SetIOEventSettings(uint32_t terminalId, uint32_t enabled, const std::array<uint32_t, 8>& channelFunctions);
    // The answer is message 325.
    void RequestIOEventSettings();
    void RequestIOTerminals();
    void InsertManualEvent(int64_t time);
    void UpdateManualEvent(int64_t time, uint32_t a, uint32_t b, uint8_t c, uint8_t d, uint8_t e);

    // --- Change sets and Commit ------------------------------------------------
    // A copy of the held decoder for editing, on the decoder change set; null
    // when the decoder is not held.
    CModifyDecoder* ModifyDecoder(uint32_t decoderId) { return m_decoders->ModifyDecoder(decoderId); }
    CModifyPort* NewPort() { return m_ports->NewPort(); }
    // A copy of the held port for editing; null when the port is not held.
    CModifyPort* ModifyPort(uint32_t portId) { return m_ports->ModifyPort(portId); }
    CDMPort* FindPortByHost(const std::string& host) { return m_ports->FindPortByHost(host); }
    // Attaches a held network decoder without a port through a TCP/IP port
    // for its IP address, then commits; anything else does nothing.
    void ConnectTcpDecoder(uint32_t decoderId);
    // A new serial port (the value in its last field), then Commit; 1.
    int AddSerialPort(uint8_t serialPort, uint32_t value);
    // The port with that host text, or a new TCP/IP port, made active, then
    // Commit; 1.
    int AddTcpPort(const std::string& host, uint32_t tcpPort);
    // Moves a restore candidate to the end of the restore queue.
    void QueueRestorePassing(CBasePassing* passing);
    // Sends the port change set (33, 34), the decoder change set (66) and the
    // restore queue (83), in this order, and empties each once sent.
    void Commit();

    // The decoder manager's TCP port for a decoder type.
    static uint32_t TcpPortForDecoderType(uint32_t decoderType);
    // The lines of message 297's records; a field holding a comma, a double
    // quote or a line break is quoted, with its quotes doubled.
    static std::string CompetitorLine(int32_t mainTransponder, const std::array<std::string, 19>& texts);

private:
    using Handler = void (CDMComm::*)(CMessage&);
    struct SRoute {
        uint16_t type;
        Handler handler;
    };
    static const SRoute kRoutes[];

    bool IsFromBound(const CMessage& message) const;
    // Unbinds and empties what a reset empties.
    void ClearMirror();
    void Bind(uint32_t kernelId, int64_t computerId);
    void SendEmpty(uint16_t type);
    void SendId(uint16_t type, uint32_t id);
    // Sends type with the decoder id when the decoder is held.
    void SendForDecoder(uint16_t type, uint32_t decoderId);
    void SendRestoreQueue();
    // Reads count passings (id, buffer form) with their time of day from UTC;
    // stops at the first one cut short.
    void ReadPassings(CMessage& message, uint32_t count, CObjectVector<CBasePassing>& passings);

    // Incoming messages (DMCommReceive.cpp), one per type of the table.
    void OnRegistration(CMessage& message);
    void OnUnregister(CMessage& message);
    void OnRegistrationRefused(CMessage& message);
    void OnPortMessage(CMessage& message);
    void OnDecoderMessage(CMessage& message);
    void OnPingBoxList(CMessage& message);
    void OnPingBoxAdded(CMessage& message);
    void OnPingBoxChanged(CMessage& message);
    void OnPassings(CMessage& message);
    void OnStatus(CMessage& message);
    void OnRestoreList(CMessage& message);
    void OnMessage84(CMessage& message);
    void OnNotice90(CMessage& message);
    void OnNotice91(CMessage& message);
    void OnPassing(CMessage& message);
    void OnIncompatibleTransponders(CMessage& message);
    void OnDecoderDisplayData(CMessage& message);
    void OnTimeBase(CMessage& message);
    void OnMessage274(CMessage& message);
    void OnMessage275(CMessage& message);
    void OnConnectionSettings(CMessage& message);
    void OnApplianceList(CMessage& message);
    void OnApplianceAdded(CMessage& message);
    void OnApplianceChanged(CMessage& message);
    void OnApplianceRemoved(CMessage& message);
    void OnConnectionState(CMessage& message);
    void OnApplianceCompetitors(CMessage& message);
    void OnReportedValue(CMessage& message);
    void OnTrackData(CMessage& message);
    void OnLoopTrigger(CMessage& message);
    void OnTranslationsWritten(CMessage& message);
    void OnIOEventSettings(CMessage& message);
    void OnIOTerminalList(CMessage& message);
    void OnIOTerminalAdded(CMessage& message);
    void OnIOTerminalChanged(CMessage& message);
    void OnIOTerminalRemoved(CMessage& message);
    void OnOperatorMessage(CMessage& message);
    void OnManualEvent(CMessage& message);
    void OnRestoreDone(CMessage& message);

    // A box read from name and body, stored under its key: the held box of the
    // key takes the values in place. Null when the message was cut short.
    CDMPingBox* StorePingBox(CMessage& message);
    // The same for an appliance under its id.
    CKORAppliance* StoreAppliance(uint64_t id, CMessage& message);

    CBaseModule* m_module;  // the owner, not owned
    uint32_t m_boundKernel = kUnboundKernel;
    int64_t m_boundComputer = kUnboundComputer;
    uint32_t m_registered = 0;
    uint32_t m_managerValue = 0;
    std::set<std::pair<int64_t, uint32_t>> m_applianceKernels;  // (computer, kernel) with module 19 up
    SDMTimeBase m_timeBase;
    CObjectMap<std::string, CDMPingBox> m_pingBoxes;    // owning; name + MAC text of the decoder
    CObjectMap<uint32_t, CDMIOTerminal> m_ioTerminals;  // owning
    CObjectVector<CBasePassing> m_restoreCandidates;    // owning
    CObjectVector<CBasePassing> m_restoreQueue;         // owning; moved from the candidates
    CObjectMap<uint64_t, CKORAppliance> m_appliances;   // owning
    uint32_t m_connectionState = 0;
    SDMConnectionSettings m_connection;
    uint32_t m_reportedValue = 0;
    std::unique_ptr<CDMPortList> m_ports;
    std::unique_ptr<CDMDecoderList> m_decoders;
};

}  // namespace ravelo
