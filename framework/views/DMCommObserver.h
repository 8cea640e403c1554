#pragma once
// What the decoder-manager client tells about the decoder manager's state:
// one operation per change, each empty until an observer overrides it.
// Objects marked "during the call" are deleted right after the walk; an
// observer that needs one later copies it.
//
// Thread: the thread of the module that owns the client; observers attach
// and detach on it, also from inside a notification.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/Subjects.h"
#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CBasePassing;
class CDMComm;
class CDMDecoder;
class CDMIOTerminal;
class CDMLoopTrigger;
class CDMPingBox;
class CDMPort;
class CKORAppliance;
struct CDMNotice90;
struct CDMNotice91;
struct CDMStatus;

class CDMCommObserver : public CObserverCore<CDMComm, CDMCommObserver> {
public:
    CDMCommObserver() = default;
    // Detached from every client it is attached to.
    virtual ~CDMCommObserver();
    CDMCommObserver(const CDMCommObserver&) = delete;
    CDMCommObserver& operator=(const CDMCommObserver&) = delete;

    // Both sides, each only when not yet linked; a null client is ignored.
    void AttachComm(CDMComm* comm);
    void DetachComm(CDMComm* comm);

    // Registration and reset.
    virtual void OnRegistrationRefused() {}
    virtual void OnRegistered() {}
    virtual void OnReset() {}
    // Ports.
    virtual void OnPortsLoaded() {}
    virtual void OnPortAdded(CDMPort*) {}
    virtual void OnPortChanged(CDMPort*) {}
    virtual void OnPortRemoved(CDMPort*) {}  // during the call
    // Decoders.
    virtual void OnDecodersLoaded() {}
    virtual void OnDecoderAdded(CDMDecoder*) {}
    virtual void OnDecoderChanged(CDMDecoder*) {}
    virtual void OnDecoderTimelineChanged(CDMDecoder*, uint32_t /*previousTimelineId*/) {}
    virtual void OnDecoderSecondTimelineChanged(CDMDecoder*, uint32_t /*previousTimelineId*/) {}
    virtual void OnDecoderSyncChanged(CDMDecoder*) {}
    // Loop-trigger boxes.
    virtual void OnPingBoxesLoaded() {}
    virtual void OnPingBoxAdded(CDMPingBox*) {}
    virtual void OnPingBoxChanged(CDMPingBox*) {}
    virtual void OnDecoderDisplayData(uint32_t, const std::vector<char>&) {}
    // Passings and reports, each during the call.
    virtual void OnPassings(CObjectVector<CBasePassing>*) {}
    virtual void OnPassing(CBasePassing*) {}
    virtual void OnNotice90(CDMNotice90*) {}
    virtual void OnNotice91(CDMNotice91*) {}
    virtual void OnDecoderStatus(CDMStatus*) {}
    virtual void OnIncompatibleTransponders(std::vector<uint32_t> /*transponders*/) {}
    virtual void OnRestorePassings() {}
    virtual void OnMessage84(uint32_t, uint32_t, uint32_t) {}
    virtual void OnMessage274(uint8_t, uint32_t) {}
    virtual void OnMessage275(uint32_t, int64_t) {}
    virtual void OnOperatorMessage(const std::string&) {}
    virtual void OnRestoreDone() {}
    // The appliance connection.
    virtual void OnConnectionState(uint32_t) {}
    // The password is always empty here: the client never hands it on.
    virtual void OnConnectionSettings(const std::string& /*name*/, const std::string& /*host*/,
                                      const std::string& /*userName*/, const std::string& /*password*/,
                                      uint32_t /*connected*/, uint32_t /*applianceInUse*/, uint32_t /*connectValue*/)
    {
    }
    virtual void OnIOEventSettings(uint32_t /*terminalId*/, uint32_t /*enabled*/,
                                   const std::array<uint32_t, 8>& /*channelFunctions*/)
    {
    }
    // Appliances.
    virtual void OnAppliancesLoaded() {}
    virtual void OnApplianceAdded(CKORAppliance*) {}
    virtual void OnApplianceChanged(CKORAppliance*) {}
    virtual void OnApplianceRemoved(CKORAppliance*) {}  // during the call
    // One comma-separated line per competitor.
    virtual void OnApplianceCompetitors(std::vector<std::string> /*lines*/) {}
    virtual void OnManagerValue(uint32_t) {}
    virtual void OnTrackData(const std::vector<char>&) {}
    virtual void OnLoopTrigger(CDMLoopTrigger*) {}  // during the call
    virtual void OnTranslationsWritten(uint32_t) {}
    // kind 1 inserted, 2 changed.
    virtual void OnManualEvent(int64_t /*time*/, uint32_t, uint32_t, uint32_t /*kind*/, bool, bool, bool) {}
    // I/O terminals.
    virtual void OnIOTerminalsLoaded() {}
    virtual void OnIOTerminalAdded(CDMIOTerminal*) {}
    virtual void OnIOTerminalChanged(CDMIOTerminal*) {}
    virtual void OnIOTerminalRemoved(CDMIOTerminal*) {}  // during the call

    // A client that goes away tells nobody; its observers only lose it.
    void SubjectGone(CDMComm*) {}
};

}  // namespace ravelo
