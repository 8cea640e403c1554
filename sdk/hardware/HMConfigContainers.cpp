/*
 * Builds the device and I/O-terminal commands as messages and hands them to the table's sink, and
 * looks up the two transponder tables by label. The device commands that name a device use the
 * table's own entry as a gate, and most also take the setup id they write from it. The true they
 * return means a message was built and passed on, not that the appliance carried it out. The
 * single-byte device settings share one sender, as do the two terminal outputs.
 */
#include "sdk/hardware/HMConfigContainers.h"

#include <cstring>

#include "sdk/objects/DeviceInfoRecords.h"

namespace quelto {

namespace {

template <class T>
bool LabelIs(const T& item, const char* text)
{
    // The field size bounds the comparison, so a label that fills its field without a terminating
    // zero is still compared within bounds. A text longer than the field matches on its leading
    // bytes alone. The text must not be null.
    return std::strncmp(item.m_block.label, text, sizeof item.m_block.label) == 0;
}

}  // namespace

bool CDeviceContainer::ConnectManual(uint32_t address, uint16_t port, uint32_t setupId, uint32_t loopId,
                                     uint32_t ioTerminalId, uint32_t rfBaseStationId, uint8_t syncMethod)
{
    // No look-up here: the target is named by address and port and need not be in the table, so
    // the setup id must come from the caller.
    auto message = NewMessage(0x3004E);
    HMDeviceConnectParams(address, port, setupId, loopId, ioTerminalId, rfBaseStationId, syncMethod)
        .Serialize(*message, false);
    Send(std::move(message));
    return true;
}

bool CDeviceContainer::Disconnect(int64_t deviceId)
{
    const CHMDevice* device = Find(deviceId);
    if (device == nullptr)
        return false;
    auto message = NewMessage(0x30050);
    message->Write(device->m_block.systemsetupid).Write(static_cast<uint64_t>(deviceId));
    Send(std::move(message));
    return true;
}

bool CDeviceContainer::Connect(int64_t deviceId, uint32_t setupId, uint32_t loopId, uint32_t ioTerminalId,
                               uint32_t rfBaseStationId)
{
    // The look-up only proves that the device is held; the setup id written is the caller's,
    // unlike in Disconnect, which takes the device's own.
    if (Find(deviceId) == nullptr)
        return false;
    auto message = NewMessage(0x30051);
    message->Write(setupId).Write(static_cast<uint64_t>(deviceId));
    message->Write(loopId).Write(ioTerminalId).Write(rfBaseStationId);
    Send(std::move(message));
    return true;
}

bool CDeviceContainer::Identify(int64_t deviceId)
{
    const CHMDevice* device = Find(deviceId);
    if (device == nullptr)
        return false;
    auto message = NewMessage(0x30053);
    message->Write(device->m_block.systemsetupid).Write(static_cast<uint64_t>(deviceId));
    message->Write(uint32_t{42}).Write(uint64_t{0});
    Send(std::move(message));
    return true;
}

bool CDeviceContainer::SetSyncMethod(int64_t deviceId, uint8_t method)
{
    const CHMDevice* device = Find(deviceId);
    // An unknown device passes this test and is refused by the look-up in SendDeviceByte. On a
    // locked device method 0 returns false here, while method 1 is still sent.
    if (device != nullptr && method == 0 && device->IsSyncMethodLocked())
        return false;
    return SendDeviceByte(0x30125, deviceId, method);
}

bool CDeviceContainer::SetAutoReconnect(int64_t deviceId, uint8_t on) { return SendDeviceByte(0x30126, deviceId, on); }

bool CDeviceContainer::SetMaster(int64_t deviceId, uint8_t on) { return SendDeviceByte(0x30127, deviceId, on); }

bool CDeviceContainer::SetCheckSyncPulse(int64_t deviceId, uint8_t on) { return SendDeviceByte(0x30128, deviceId, on); }

bool CDeviceContainer::SendDeviceByte(uint32_t messageId, int64_t deviceId, uint8_t value)
{
    const CHMDevice* device = Find(deviceId);
    if (device == nullptr)
        return false;
    auto message = NewMessage(messageId);
    message->Write(device->m_block.systemsetupid).Write(static_cast<uint64_t>(deviceId)).Write(value);
    Send(std::move(message));
    return true;
}

bool CIOTerminalContainer::SendOutput(uint32_t messageId, uint32_t setupId, uint32_t terminalId, uint8_t first,
                                      uint8_t second)
{
    auto message = NewMessage(messageId);
    message->Write(setupId).Write(terminalId).Write(first).Write(second);
    Send(std::move(message));
    return true;
}

CHMRFTransponder* CRFTransponderContainer::FindByName(const char* text)
{
    // The walk uses the table's one cursor and stops at the match, so a caller in the middle of
    // its own GetHead/GetNext walk loses its place.
    for (CHMRFTransponder* item = GetHead(); item != nullptr; item = GetNext())
        if ((item->m_block.flags & 0x1) != 0 && LabelIs(*item, text))
            return item;
    return nullptr;
}

CHMTransponder* CTransponderContainer::FindByName(const char* text)
{
    CHMTransponder* found = nullptr;
    for (CHMTransponder* item = GetHead(); item != nullptr; item = GetNext()) {
        if ((item->m_block.flags & 0x80) == 0 || !LabelIs(*item, text))
            continue;
        // A second match makes the label ambiguous: with matches at the second and fifth entries,
        // found is set at the second and the fifth returns null.
        if (found != nullptr)
            return nullptr;
        found = item;
    }
    return found;
}

}  // namespace quelto
