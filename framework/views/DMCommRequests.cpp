// The sending half of the decoder-manager client: requests, the port and
// decoder change sets, and the restore queue that Commit sends.

#include <memory>

#include "framework/data/BasePassing.h"
#include "framework/data/BaseTimeline.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"

namespace ravelo {

std::unique_ptr<CMessage> CDMComm::NewRequest(uint16_t type) const
{
    return std::make_unique<CMessage>(type, DECODER_MANAGER_MODULE, m_boundKernel, m_boundComputer);
}

bool CDMComm::Send(std::unique_ptr<CMessage> message)
{
    if (m_module == nullptr || message == nullptr)
        return false;
    return m_module->SendMessage(message.release());
}

void CDMComm::SendEmpty(uint16_t type) { Send(NewRequest(type)); }

void CDMComm::SendId(uint16_t type, uint32_t id)
{
    std::unique_ptr<CMessage> message = NewRequest(type);
    message->Write(id);
    Send(std::move(message));
}

void CDMComm::SendForDecoder(uint16_t type, uint32_t decoderId)
{
    if (GetDecoder(decoderId) != nullptr)
        SendId(type, decoderId);
}

// --- Requests ------------------------------------------------------------------

void CDMComm::RequestDecoderRefresh() { SendEmpty(DM_DECODER_REFRESH); }

void CDMComm::RequestPorts() { SendEmpty(DM_PORT_LIST); }

void CDMComm::DeletePort(uint32_t portId)
{
    // The mirror changes when the manager's 35 comes back.
    if (GetPort(portId) != nullptr)
        SendId(DM_PORT_DELETE, portId);
}

void CDMComm::RequestManualSync() { SendEmpty(DM_MANUAL_SYNC); }

void CDMComm::RequestDecoders() { SendEmpty(DM_DECODER_LIST); }

namespace {

void WriteTimeline(CMessage& message, const CBaseTimeline& timeline)
{
    message.WriteText(timeline.m_shortName)
        .WriteText(timeline.m_name)
        .Write(static_cast<uint32_t>((timeline.m_flags & CBaseTimeline::kFlagInPit) != 0 ? 1 : 0))
        .Write(timeline.m_order)
        .Write(static_cast<uint32_t>((timeline.m_flags & CBaseTimeline::kFlagLapCounter) != 0 ? 1 : 0));
}

}  // namespace

void CDMComm::ConnectDecoder(uint32_t decoderId, const CBaseTimeline& timeline)
{
    if (GetDecoder(decoderId) == nullptr)
        return;
    std::unique_ptr<CMessage> message = NewRequest(DM_DECODER_CONNECT);
    message->Write(decoderId).WriteText(std::string());
    WriteTimeline(*message, timeline);
    Send(std::move(message));
}

void CDMComm::ConnectNewDecoder(const std::string& name, const CBaseTimeline& timeline)
{
    std::unique_ptr<CMessage> message = NewRequest(DM_DECODER_CONNECT);
    message->Write(kDMNone).WriteText(name);
    WriteTimeline(*message, timeline);
    Send(std::move(message));
}

void CDMComm::PowerOffDecoder(uint32_t decoderId) { SendForDecoder(DM_DECODER_POWER_OFF, decoderId); }

void CDMComm::ResetDecoder(uint32_t decoderId) { SendForDecoder(DM_DECODER_RESET, decoderId); }

void CDMComm::ClearDecoderMemory(uint32_t decoderId) { SendForDecoder(DM_DECODER_CLEAR_MEMORY, decoderId); }

void CDMComm::RequestPingBoxes() { SendEmpty(DM_PINGBOX_LIST); }

void CDMComm::DeleteDecoder(uint32_t decoderId) { SendForDecoder(DM_DECODER_DELETE, decoderId); }

void CDMComm::RequestRestoreList() { SendEmpty(DM_RESTORE_LIST); }

void CDMComm::SwitchDecoderFirmware(uint32_t decoderId, uint32_t firmware)
{
    std::unique_ptr<CMessage> message = NewRequest(DM_SWITCH_FIRMWARE);
    message->Write(decoderId).Write(firmware);
    Send(std::move(message));
}

void CDMComm::RequestRestorePassings()
{
    m_restoreCandidates.RemoveAll();
    SendEmpty(DM_RESTORE_PASSINGS);
}

void CDMComm::RequestDecoderDisplay(uint32_t displayId, uint32_t selectKey, uint32_t enterKey)
{
    std::unique_ptr<CMessage> message = NewRequest(DM_DECODER_DISPLAY);
    message->Write(displayId).Write(selectKey).Write(enterKey);
    Send(std::move(message));
}

void CDMComm::SetTimeBase(uint8_t automatic, uint32_t reserved, int32_t utcOffset, const std::string& label)
{
    std::unique_ptr<CMessage> message = NewRequest(DM_TIME_BASE);
    message->Write(automatic).Write(reserved).Write(utcOffset).WriteText(label);
    Send(std::move(message));
}

void CDMComm::RequestConnectionSettings() { SendEmpty(DM_CONNECTION_SETTINGS); }

void CDMComm::RequestAppliances() { SendEmpty(DM_APPLIANCE_LIST); }

void CDMComm::RequestConnectionState() { SendEmpty(DM_CONNECTION_STATE); }

void CDMComm::ConnectAppliance(const std::string& name, const std::string& host, const std::string& userName,
                               const std::string& password, uint8_t flag, uint32_t connectValue)
{
    std::unique_ptr<CMessage> message = NewRequest(DM_APPLIANCE_CONNECT);
    message->WriteText(name).WriteText(host).WriteText(userName).WriteText(password).Write(flag).Write(connectValue);
    Send(std::move(message));
}

void CDMComm::DisconnectAppliance() { SendEmpty(DM_APPLIANCE_DISCONNECT); }

void CDMComm::RequestApplianceCompetitors() { SendEmpty(DM_APPLIANCE_COMPETITORS_REQUEST); }

void CDMComm::WriteTransponderTranslations(const std::map<uint32_t, uint32_t>& translations)
{
    std::unique_ptr<CMessage> message = NewRequest(DM_WRITE_TRANSLATIONS);
    message->Write(static_cast<uint32_t>(translations.size()));
    for (const auto& [transponder, value] : translations)
        message->Write(transponder).Write(value);
    Send(std::move(message));
}

void CDMComm::ImportApplianceTransponders() { SendEmpty(DM_IMPORT_TRANSPONDERS); }

void CDMComm::RequestTrackData() { SendEmpty(DM_TRACK_DATA_REQUEST); }

void CDMComm::RequestManualPassing() { SendEmpty(DM_MANUAL_PASSING); }

void CDMComm::SetIOEventSettings(uint32_t terminalId, uint32_t enabled, const std::array<uint32_t, 8>& channelFunctions)
{
    std::unique_ptr<CMessage> message = NewRequest(DM_SET_IO_EVENT_SETTINGS);
    message->Write(terminalId).Write(enabled);
    for (uint32_t f : channelFunctions)
        message->Write(f);
    Send(std::move(message));
}

void CDMComm::RequestIOEventSettings() { SendEmpty(DM_IO_EVENT_SETTINGS); }

void CDMComm::RequestIOTerminals() { SendEmpty(DM_IO_TERMINAL_LIST); }

void CDMComm::InsertManualEvent(int64_t time)
{
    std::unique_ptr<CMessage> message = NewRequest(DM_INSERT_MANUAL_EVENT);
    message->Write(time);
    Send(std::move(message));
}

void CDMComm::UpdateManualEvent(int64_t time, uint32_t a, uint32_t b, uint8_t c, uint8_t d, uint8_t e)
{
    std::unique_ptr<CMessage> message = NewRequest(DM_UPDATE_MANUAL_EVENT);
    message->Write(time).Write(a).Write(b).Write(c).Write(d).Write(e);
    Send(std::move(message));
}

// --- Change sets and Commit -------------------------------------------------------

uint32_t CDMComm::TcpPortForDecoderType(uint32_t decoderType)
{
    const int32_t type = static_cast<int32_t>(decoderType);
    if (type < 18)
        return 5400;
    if (type == 23)
        return 5409;
    if (type >= 48)
        return 5411;
    return 5403;
}

void CDMComm::ConnectTcpDecoder(uint32_t decoderId)
{
    const CDMDecoder* decoder = GetDecoder(decoderId);
    if (decoder == nullptr || decoder->m_portId != kDMNone)
        return;
    const std::string host = decoder->GetIpAddressText();
    CModifyPort* port = nullptr;
    if (const CDMPort* held = FindPortByHost(host)) {
        port = ModifyPort(held->m_id);
    } else {
        port = NewPort();
        port->m_type = CDMPort::kTypeTcp;
        port->m_host = host;
        port->m_tcpPort = TcpPortForDecoderType(decoder->m_decoderType);
    }
    port->m_active = 1;
    Commit();
}

int CDMComm::AddSerialPort(uint8_t serialPort, uint32_t value)
{
    CModifyPort* port = NewPort();
    port->m_type = CDMPort::kTypeSerial;
    port->m_serialPort = serialPort;
    port->m_value14 = value;
    port->m_active = 1;
    Commit();
    return 1;
}

int CDMComm::AddTcpPort(const std::string& host, uint32_t tcpPort)
{
    CModifyPort* port = nullptr;
    if (const CDMPort* held = FindPortByHost(host)) {
        port = ModifyPort(held->m_id);
    } else {
        port = NewPort();
        port->m_type = CDMPort::kTypeTcp;
        port->m_host = host;
        port->m_tcpPort = tcpPort;
    }
    port->m_active = 1;
    Commit();
    return 1;
}

void CDMComm::QueueRestorePassing(CBasePassing* passing)
{
    if (passing != nullptr && m_restoreCandidates.Remove(passing))
        m_restoreQueue.Add(passing);
}

void CDMComm::Commit()
{
    m_ports->Commit();
    m_decoders->Commit();
    SendRestoreQueue();
}

void CDMComm::SendRestoreQueue()
{
    const int count = m_restoreQueue.GetCount();
    if (count == 0)
        return;
    // The appliance connector keeps held-back passings apart by whether they
    // carry a transponder, not by decoder.
    const bool byTransponder = IsApplianceSource() || (g_pPackage != nullptr && g_pPackage->IsKORConnectionEnabled());
    std::unique_ptr<CMessage> message = NewRequest(DM_RESTORE);
    message->Write(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        const CBasePassing* passing = m_restoreQueue.GetAt(static_cast<unsigned>(i));
        const uint32_t a =
            byTransponder ? (passing->GetTransponder() != 0 ? 1u : 0u) : passing->m_decoderId & 0xFFFFFFu;
        message->Write(a).Write(passing->m_decoderPassingId);
    }
    // The manager sends the passings again as message 80: once carried, they
    // must not go a second time.
    if (Send(std::move(message)))
        m_restoreQueue.RemoveAll();
}

}  // namespace ravelo
