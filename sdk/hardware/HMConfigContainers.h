#pragma once
// The hardware-manager client's nine configuration tables (ids and names as the hardware manager
// streams them), each an instance of the table templates reporting to its owner through the
// owner's slot of the kind; the device and I/O-terminal commands, which only the tables can
// address; the look-ups of the two transponder tables by label.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>

#include "sdk/hardware/HMCommObserver.h"
#include "sdk/objects/ModifyContainer.h"

namespace quelto {

// Base: a CZTLContainer or CModifyContainer of the kind; Notify: the owner's slot of the kind.
template <class Base, auto Notify>
class CConfigContainer : public Base {
public:
    using T = typename Base::Element;

    CConfigContainer(CHMCommObserver* owner, uint32_t baseId, const char* typeName)
        : Base(baseId, typeName), m_owner(owner)
    {
    }

    void NotifyChanges(uint32_t kind, uint32_t requestId) override
    {
        CCursorVector<T> copy = this->ReportedList(kind);
        (m_owner->*Notify)(kind, requestId, copy);
    }
    void ReplayTo(CHMCommObserver& observer)
    {
        Base::ReplayTo([&](CCursorVector<T>& list) { (observer.*Notify)(0, 0, list); });
    }

private:
    CHMCommObserver* m_owner;
};

class CDeviceContainer final
    : public CConfigContainer<CZTLContainer<int64_t, CHMDevice>, &CHMCommObserver::OnDevicesChanged> {
public:
    explicit CDeviceContainer(CHMCommObserver* owner) : CConfigContainer(owner, 0x30012, "device") {}

    // Every command but ConnectManual names a held device (false and nothing sent otherwise); a
    // command that is built reports true, also when there is no sink to take it.
    bool ConnectManual(uint32_t address, uint16_t port, uint32_t setupId, uint32_t loopId, uint32_t ioTerminalId,
                       uint32_t rfBaseStationId, uint8_t syncMethod);
    bool Disconnect(int64_t deviceId);
    bool Connect(int64_t deviceId, uint32_t setupId, uint32_t loopId, uint32_t ioTerminalId, uint32_t rfBaseStationId);
    bool Identify(int64_t deviceId);
    // Method 0 is refused while the device's sync-method lock is set.
    bool SetSyncMethod(int64_t deviceId, uint8_t method);
    bool SetAutoReconnect(int64_t deviceId, uint8_t on);
    bool SetMaster(int64_t deviceId, uint8_t on);
    bool SetCheckSyncPulse(int64_t deviceId, uint8_t on);

private:
    // u32 the device's setup id, u64 its id, then value.
    bool SendDeviceByte(uint32_t messageId, int64_t deviceId, uint8_t value);
};

class CIOTerminalContainer final
    : public CConfigContainer<CModifyContainer<uint32_t, CHMIOTerminal, CHMModifyIOTerminal>,
                              &CHMCommObserver::OnIOTerminalsChanged> {
public:
    explicit CIOTerminalContainer(CHMCommObserver* owner) : CConfigContainer(owner, 0x30022, "I/O terminal") {}

    // The caller has looked the terminal up and passes its two ids.
    bool SetOutputState(uint32_t setupId, uint32_t terminalId, uint8_t output, uint8_t state)
    {
        return SendOutput(0x30060, setupId, terminalId, output, state);
    }
    bool SetAnalogOutputDac(uint32_t setupId, uint32_t terminalId, uint8_t output, uint8_t dac)
    {
        return SendOutput(0x30061, setupId, terminalId, output, dac);
    }

private:
    bool SendOutput(uint32_t messageId, uint32_t setupId, uint32_t terminalId, uint8_t first, uint8_t second);
};

class CLoopContainer final
    : public CConfigContainer<CModifyContainer<uint32_t, CHMLoop, CHMModifyLoop>, &CHMCommObserver::OnLoopsChanged> {
public:
    explicit CLoopContainer(CHMCommObserver* owner) : CConfigContainer(owner, 0x30026, "loop") {}
};

class CLoopPresetContainer final
    : public CConfigContainer<CZTLContainer<uint32_t, CHMLoopPreset>, &CHMCommObserver::OnLoopPresetsChanged> {
public:
    explicit CLoopPresetContainer(CHMCommObserver* owner) : CConfigContainer(owner, 0x3011C, "decode-preset-group") {}
};

class CRFBaseStationContainer final
    : public CConfigContainer<CModifyContainer<uint32_t, CHMRFBaseStation, CHMModifyRFBaseStation>,
                              &CHMCommObserver::OnRFBaseStationsChanged> {
public:
    explicit CRFBaseStationContainer(CHMCommObserver* owner) : CConfigContainer(owner, 0x30204, "rfbasestation") {}
};

class CRFBaseStationGroupContainer final
    : public CConfigContainer<CModifyContainer<uint32_t, CHMRFBaseStationGroup, CHMModifyRFBaseStationGroup>,
                              &CHMCommObserver::OnRFBaseStationGroupsChanged> {
public:
    explicit CRFBaseStationGroupContainer(CHMCommObserver* owner)
        : CConfigContainer(owner, 0x30200, "RF base station group")
    {
    }
};

class CRFTransponderContainer final
    : public CConfigContainer<CModifyContainer<uint32_t, CHMRFTransponder, CHMModifyRFTransponder>,
                              &CHMCommObserver::OnRFTranspondersChanged> {
public:
    explicit CRFTransponderContainer(CHMCommObserver* owner) : CConfigContainer(owner, 0x30208, "rftransponder") {}

    // The first RF transponder in table order whose flags have bit 0 and whose label is the text
    // (case counts); null when none. Moves the table's cursor.
    CHMRFTransponder* FindByName(const char* text);
};

class CTransponderContainer final
    : public CConfigContainer<CModifyContainer<uint32_t, CHMTransponder, CHMModifyTransponder>,
                              &CHMCommObserver::OnTranspondersChanged> {
public:
    explicit CTransponderContainer(CHMCommObserver* owner) : CConfigContainer(owner, 0x30042, "transponder") {}

    // The one transponder whose flags have bit 7 and whose label is the text (case counts); null
    // when none or several match. Moves the table's cursor.
    CHMTransponder* FindByName(const char* text);
};

class CTransponderGroupContainer final
    : public CConfigContainer<CModifyContainer<uint32_t, CHMTransponderGroup, CHMModifyTransponderGroup>,
                              &CHMCommObserver::OnTransponderGroupsChanged> {
public:
    explicit CTransponderGroupContainer(CHMCommObserver* owner) : CConfigContainer(owner, 0x3003E, "transponder-group")
    {
    }
};

}  // namespace quelto
