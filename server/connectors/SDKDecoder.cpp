/*
 * Builds decoders from the appliance's device and loop records, keeps them current and logs
 * changes through the owner. InitFromAppliance or LoadFromSettings gives a decoder its id; the
 * update methods then refresh it from later records. BuildDecoderStatus folds flag bits into one
 * status record, and UpdateStatus compares that record with the last one kept. The flag and state
 * values written by the one are read by the other, so both must change together. Log lines quote
 * the name, description and address, so these have to be set before the connection state changes.
 */
#include "server/connectors/SDKDecoder.h"

#include <algorithm>
#include <cstdio>

#include "framework/kernel/TTBuffer.h"
#include "server/connectors/DecoderRecords.h"

namespace ravelo {

namespace {

constexpr const char* kTypeWord = "decoder";
constexpr const char* kNotConfigured = "lgobsLabel_NotConfigured_Decoder";

const char* SyncMethodText(uint8_t method) { return method == 1 ? "GPS" : method == 2 ? "NTP" : "RTC"; }

// Folds unknown methods into 0, which SyncMethodText shows as RTC. A step from 0 to 7 is therefore
// no change and logs nothing.
uint8_t SyncMethodOf(uint8_t method) { return method == 1 || method == 2 ? method : 0; }

// The state of a time source from its two lost bits and the sync state.
uint8_t SourceState(const kor_device& device, unsigned lostBit, unsigned lostLongBit)
{
    // The long-lost bit is tested first, so it wins when both bits are set. The results index the
    // texts in ReportStatusChanges: 0 lost for a long time, 1 lost, 2 OK.
    if ((device.statusflags >> lostLongBit) & 1)
        return 0;
    if ((device.statusflags >> lostBit) & 1)
        return 1;
    // Without a lost bit the source still counts as OK only from sync state 3 up; states 0 to 2
    // give 0.
    return DeviceSyncState(device) > 2 ? 2 : 0;
}

// Both bounds are allowed values: with 100 and 1000, 50 gives 100 and 5000 gives 1000.
template <class T>
T Clamp(T value, T low, T high)
{
    return std::min(std::max(value, low), high);
}

}  // namespace

bool IsDecoderDeviceType(uint32_t type) { return type == 49 || type == 51 || type == 52 || type == 55; }

// The lowest byte is printed first: 0x0100A8C0 gives 192.168.0.1. The longest text has 15
// characters, so 16 bytes hold it with its terminator.
std::string DottedAddress(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF, (address >> 16) & 0xFF,
                  address >> 24);
    return text;
}

uint16_t LoopLevel(const kor_loopstatus& status)
{
    // Four receiver slots: a 3-bit kind each in flag bits 2 to 13 (bit 0 marks a status to drop), one noise
    // byte each (255: none).
    auto levelOf = [&](uint32_t kind) -> std::optional<double> {
        // The first slot of the wanted kind with a usable noise byte decides. A slot holding 255
        // is passed over, so a later slot, or kind 2, can still supply the level.
        for (int slot = 0; slot < 4; ++slot)
            if (((status.flags >> (2 + 3 * slot)) & 0x7) == kind && status.noise[slot] != 255)
                return -(status.noise[slot] * 0.5);
        return std::nullopt;
    };
    std::optional<double> level = levelOf(1);
    if (!level)
        level = levelOf(2);
    if (!level)
        return 0;
    // A noise byte of 100 is -50, which gives -142.86 + 289 = 146.14 and is cut to 146. A byte of
    // 0 gives the highest level, 289.
    const double value = *level * 2.857142857142857 + 284 + 5;
    // Noise bytes from 203 up give a negative value. It has to become 0 before the cast, because
    // converting a negative double to an unsigned type is undefined.
    return value < 0 ? 0 : static_cast<uint16_t>(value);
}

CDMStatus BuildDecoderStatus(const kor_device* device, const kor_loop* loop, const kor_devicestatus* deviceStatus,
                             const kor_loopstatus* loopStatus)
{
    CDMStatus status;
    // The loop status takes precedence for the decoder id, and only it brings a noise level. With
    // neither a loop status nor a device the id keeps the record's default.
    if (loopStatus != nullptr) {
        status.m_decoderId = loopStatus->loopid;
        status.m_noise = LoopLevel(*loopStatus);
    } else if (device != nullptr) {
        status.m_decoderId = device->loopid;
    }
    if (loop != nullptr && ((loop->statusflags >> 7) & 1))
        status.m_flags |= 8;
    if (device != nullptr) {
        // Flags 2, 4 and 8 are the bits that ReportStatusChanges logs as synchronization,
        // temperature and high noise errors.
        if (DeviceSyncState(*device) <= 2)
            status.m_flags |= 2;
        if ((device->statusflags >> 9) & 1)
            status.m_flags |= 4;
        // Bit 16 outranks bit 18, so a drift error hides a difference warning; 2 means the clock
        // is OK.
        status.m_value5 = ((device->statusflags >> 16) & 1) ? 0 : ((device->statusflags >> 18) & 1) ? 1 : 2;
        // Only the source in use gets a state. The other field keeps its default, and the report
        // skips it by the decoder's sync method.
        if (device->syncmethod == 1)
            status.m_syncState1 = SourceState(*device, 11, 12);
        else if (device->syncmethod == 2)
            status.m_syncState2 = SourceState(*device, 13, 14);
    }
    if (deviceStatus != nullptr) {
        // A reading of 127 is not taken over; the temperature then stays at the record's default.
        if (deviceStatus->temperature != 127)
            status.m_temperature = deviceStatus->temperature;
        status.m_voltage = deviceStatus->voltage;
        status.m_satellites = static_cast<uint8_t>(deviceStatus->gps / 4);
    }
    return status;
}

CSDKDecoder::CSDKDecoder(IDecoderOwner* owner) : m_owner(owner) {}

void CSDKDecoder::InitFromAppliance(const kor_device& device, const kor_loop* loop)
{
    // The loop's id is the key when there is a loop, otherwise the device's id. m_deviceId holds
    // the device's id in both cases.
    m_id = m_displayId = loop != nullptr ? loop->id : static_cast<uint32_t>(device.id);
    m_sync.m_method = 1;
    // Runs before the loop part because SetConnected below logs the address and device id that are
    // set here.
    UpdateFromDevice(device);
    m_notConfigured = loop != nullptr ? kFromLoop : kFromDevice;
    m_portId = kDMNone;
    if (loop != nullptr) {
        // A loop without a description shows its name instead, so log lines still identify it.
        m_description = loop->description[0] != '\0' ? loop->description : loop->name;
        m_name = m_deviceText = loop->name;
        m_enabled = LoopHasDevice(*loop) ? 1 : 0;
        if (m_connected != 0 && !LoopHasDevice(*loop))
            SetConnected(0);
    } else {
        m_name = m_owner != nullptr ? m_owner->Translate(kNotConfigured) : kNotConfigured;
        m_description = " ";
        m_enabled = 1;
    }
}

void CSDKDecoder::UpdateFromDevice(const kor_device& device)
{
    m_decoderType = device.type != 0 ? device.type : 48;
    m_deviceName = device.name;
    m_ipAddress = device.connectionip;
    m_subnetMask = device.ipaddress;
    m_deviceId = static_cast<uint32_t>(device.id);
    m_extraValue = device.version;
    // Must come before the assignment below: SetSyncMethod compares the new method with the stored
    // one and would otherwise never see a change.
    SetSyncMethod(device.syncmethod);
    m_sync.m_method = SyncMethodOf(device.syncmethod);
}

void CSDKDecoder::UpdateFromLoop(const kor_loop* loop)
{
    // Without a loop only the name and description change; the enabled and connected states stay
    // as they were.
    if (loop == nullptr) {
        RefreshDescription();
        m_description = " ";
        return;
    }
    m_description = loop->description[0] != '\0' ? loop->description : loop->name;
    m_name = m_deviceText = loop->name;
    m_enabled = LoopHasDevice(*loop) ? 1 : 0;
    if (m_connected != 0 && !LoopHasDevice(*loop))
        SetConnected(0);
}

void CSDKDecoder::RefreshDescription()
{
    // Only a decoder made from a device alone gets the not-configured label; one made from a loop
    // gets an empty name.
    m_name = m_notConfigured == kFromDevice ? (m_owner != nullptr ? m_owner->Translate(kNotConfigured) : kNotConfigured)
                                            : std::string();
}

void CSDKDecoder::SetConnected(uint32_t state)
{
    if (state == m_connected)
        return;
    // The state is stored even without an owner; only the log line is dropped.
    m_connected = state;
    if (m_owner == nullptr)
        return;
    // snprintf cuts longer texts to 511 characters, so long names shorten the log line and cannot
    // overrun the buffer.
    char text[512];
    const std::string address = DottedAddress(m_ipAddress);
    if (state != 0) {
        std::snprintf(text, sizeof text, "%s %s (%s) succesfully connected to '%s'", kTypeWord, address.c_str(),
                      m_name.c_str(), m_description.c_str());
        m_owner->LogItem("decoderconnect", text, 100, m_deviceId);
        return;
    }
    // The port id selects the wording: with no port it is a plain disconnect, otherwise a lost
    // connection that names the port.
    if (m_portId == kDMNone)
        std::snprintf(text, sizeof text, "%s %s (%s) disconnected from '%s'", kTypeWord, address.c_str(),
                      m_name.c_str(), m_description.c_str());
    else
        std::snprintf(text, sizeof text, "Lost connection to %s %s (%s) on port %d", kTypeWord, address.c_str(),
                      m_name.c_str(), static_cast<int>(m_portId));
    m_owner->LogItem("decoderdisconnect", text, 100, m_deviceId);
}

// Only logs the change; storing the method is left to the caller. A decoder that is not connected
// logs nothing.
void CSDKDecoder::SetSyncMethod(uint8_t method)
{
    const uint8_t now = SyncMethodOf(method);
    if (m_connected == 0 || now == m_sync.m_method || m_owner == nullptr)
        return;
    m_owner->LogItem("syncchange",
                     std::string("Synchronization method changed from ") + SyncMethodText(m_sync.m_method) + " to " +
                         SyncMethodText(now) + " for decoder '" + m_description + "' (" + m_name + ")",
                     100, m_deviceId);
}

void CSDKDecoder::Write(CTTBuffer& buffer) const { WriteDecoderRecord(buffer, *this); }

bool CSDKDecoder::ReadSettings(CTTBuffer& buffer)
{
    if (!ReadDecoderSettings(buffer, *this))
        return false;
    // Only types 4 and 6 keep a second timeline; for the others the value just read is replaced by
    // 0xFFFF.
    if (m_decoderType != 4 && m_decoderType != 6)
        m_secondTimelineId = 0xFFFF;
    // Out-of-range values are moved to the nearest limit and do not fail the request: a gate time
    // of 50 becomes 100.
    m_gateTime = Clamp<uint32_t>(m_gateTime, 100, 1000);
    m_squelch = std::min<uint16_t>(m_squelch, 200);
    m_input1HoldOff = Clamp<uint32_t>(m_input1HoldOff, 20, 10000);
    m_input2HoldOff = Clamp<uint32_t>(m_input2HoldOff, 20, 10000);
    m_input3HoldOff = Clamp<uint32_t>(m_input3HoldOff, 20, 120000);
    return true;
}

bool CSDKDecoder::LoadFromSettings(const std::string& path)
{
    // -1 doubles as the missing marker, so an id of 0xFFFFFFFF cannot be told from no entry. The
    // owner must not be null here or in SaveToSettings.
    const int id = m_owner->GetIntSetting(path + "/DecoderID", -1);
    if (id == -1)
        return false;
    m_id = m_displayId = static_cast<uint32_t>(id);
    // A missing timeline becomes 0xFFFFFFFF; SaveToSettings writes that as -1, which loads as the
    // same value.
    m_timelineId = static_cast<uint32_t>(m_owner->GetIntSetting(path + "/TimelineID", -1));
    m_photocell1Function = static_cast<uint32_t>(m_owner->GetIntSetting(path + "/Photocell1Input", 1));
    m_photocell2Function = static_cast<uint32_t>(m_owner->GetIntSetting(path + "/Photocell2Input", 0));
    m_externalStartFunction = static_cast<uint32_t>(m_owner->GetIntSetting(path + "/StartPulseInput", 2));
    return true;
}

void CSDKDecoder::SaveToSettings(const std::string& path) const
{
    m_owner->SetIntSetting(path + "/DecoderID", static_cast<int>(m_id));
    m_owner->SetIntSetting(path + "/TimelineID", static_cast<int>(m_timelineId));
    m_owner->SetIntSetting(path + "/Photocell1Input", static_cast<int>(m_photocell1Function));
    m_owner->SetIntSetting(path + "/Photocell2Input", static_cast<int>(m_photocell2Function));
    m_owner->SetIntSetting(path + "/StartPulseInput", static_cast<int>(m_externalStartFunction));
}

std::string CSDKDecoder::Continuation() const
{
    return std::string(kTypeWord) + " '" + m_description + "' (" + m_name + ")";
}

void CSDKDecoder::UpdateStatus(const CDMStatus& status)
{
    // The report compares with m_lastStatus, so it has to run before the new record replaces it.
    ReportStatusChanges(status);
    // The record is kept while disconnected too. A change that arrives then is not logged, and
    // after a reconnect only differences from this record are.
    m_lastStatus = status;
}

void CSDKDecoder::ReportStatusChanges(const CDMStatus& now) const
{
    if (m_connected == 0 || m_owner == nullptr)
        return;
    // Null for the first record, which makes every applicable state count as changed.
    const CDMStatus* before = m_lastStatus ? &*m_lastStatus : nullptr;
    const std::string tail = Continuation();
    struct SSource {
        bool applies;
        uint8_t CDMStatus::*field;
        const char* texts[3];  // by state 0, 1, 2
    };
    const SSource sources[] = {
        {m_sync.m_method == 1,
         &CDMStatus::m_syncState1,
         {"GPS signal lost for a long time by ", "GPS signal lost by ", "GPS signal OK for "}},
        {m_sync.m_method == 2,
         &CDMStatus::m_syncState2,
         {"NTP server lost for a long time by ", "NTP server lost by ", "NTP server OK for "}},
        {true, &CDMStatus::m_value5, {"Clock drift error for ", "Clock difference warning for ", "Clock OK for "}},
    };
    for (const SSource& s : sources) {
        const uint8_t state = now.*s.field;
        // The last test also protects the index: texts has entries for 0 to 2 only.
        if (!s.applies || (before != nullptr && before->*s.field == state) || state > 2)
            continue;
        m_owner->LogItem("decodererror", s.texts[state] + tail, state == 2 ? 100 : 50, m_deviceId);
    }
    struct SError {
        uint32_t bit;
        const char* text;
    };
    const SError errors[] = {{2, "Synchronization error"}, {8, "High noise error"}, {4, "Temperature error"}};
    for (const SError& e : errors) {
        // Each bit is compared alone: flags going from 2 to 10 log only that the high noise error
        // came on. A first record logs all three, the clear ones as off.
        const bool on = (now.m_flags & e.bit) != 0;
        if (before != nullptr && ((before->m_flags & e.bit) != 0) == on)
            continue;
        m_owner->LogItem(on ? "erroron" : "erroroff", std::string(e.text) + (on ? " on" : " off") + " for " + tail, 100,
                         m_deviceId);
    }
}

CSDKPort CSDKPort::ForDecoder(uint32_t id, const CDMDecoder& decoder)
{
    CSDKPort port(id);
    port.m_type = kTypeTcp;
    port.m_active = 1;
    // The address is copied as text, so a later change of the decoder's address does not reach
    // this port.
    port.m_host = DottedAddress(decoder.m_ipAddress);
    port.m_tcpPort = decoder.m_value38;
    return port;
}

}  // namespace ravelo
