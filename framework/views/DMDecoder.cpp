#include "framework/views/DMDecoder.h"

#include <array>

#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/WholeRecord.h"

namespace ravelo {

namespace {

std::string IpText(uint32_t address)
{
    char text[32];
    return FormatIpAddress(text, sizeof text, address);
}

}  // namespace

// --- Status ----------------------------------------------------------------

bool CDMStatus::Read(CTTBuffer& buffer)
{
    return ReadWholeRecord(*this, buffer, [&](CDMStatus& s) {
        buffer.Read(s.m_decoderId)
            .Read(s.m_noise)
            .Read(s.m_syncState1)
            .Read(s.m_syncState2)
            .Read(s.m_value5)
            .Read(s.m_temperature)
            .Read(s.m_powerFlags)
            .Read(s.m_voltage)
            .Read(s.m_satellites)
            .Read(s.m_value10)
            .Read(s.m_value11)
            .Read(s.m_flags);
    });
}

void CDMStatus::Write(CTTBuffer& buffer) const
{
    buffer.Write(m_decoderId)
        .Write(m_noise)
        .Write(m_syncState1)
        .Write(m_syncState2)
        .Write(m_value5)
        .Write(m_temperature)
        .Write(m_powerFlags)
        .Write(m_voltage)
        .Write(m_satellites)
        .Write(m_value10)
        .Write(m_value11)
        .Write(m_flags);
}

// --- Decoder ---------------------------------------------------------------

CDMDecoder::CDMDecoder(uint32_t id) { m_id = id; }

CDMDecoder::~CDMDecoder() = default;

void CDMDecoder::WriteSettings(CTTBuffer& buffer) const
{
    buffer.Write(m_id)
        .Write(m_timelineId)
        .Write(m_secondTimelineId)
        .Write(m_value6)
        .WriteText(m_description)
        .Write(m_gateTime)
        .Write(m_squelch)
        .Write(m_input1HoldOff)
        .Write(m_input2HoldOff)
        .Write(m_input3HoldOff)
        .Write(m_value31)
        .Write(m_ipAddress)
        .Write(m_subnetMask)
        .Write(m_gateway)
        .Write(m_dnsServer)
        .Write(m_loopTriggerChoice)
        .Write(m_value37)
        .Write(m_photocell1Function)
        .Write(m_photocell2Function)
        .Write(m_externalStartFunction)
        .Write(m_value42)
        .Write(m_value28);
}

bool CDMDecoder::ReadFullForm(CTTBuffer& buffer)
{
    SDMDecoderFields& fields = *this;
    if (!ReadWholeRecord(fields, buffer, [&](SDMDecoderFields& f) {
            buffer.Read(f.m_displayId)
                .Read(f.m_portId)
                .Read(f.m_secondDeviceId)
                .Read(f.m_value4)
                .ReadText(f.m_description)
                .Read(f.m_value6)
                .Read(f.m_timelineId)
                .Read(f.m_secondTimelineId)
                .Read(f.m_connected)
                .Read(f.m_enabled)
                .Read(f.m_value11)
                .Read(f.m_value12)
                .Read(f.m_decoderType)
                .ReadText(f.m_name)
                .Read(f.m_notConfigured)
                .ReadText(f.m_version)
                .ReadText(f.m_firmwareDate)
                .ReadText(f.m_firmwareTime)
                .Read(f.m_value19)
                .Read(f.m_value20)
                .Read(f.m_value21)
                .Read(f.m_features)
                .Read(f.m_gateTime)
                .Read(f.m_squelch)
                .Read(f.m_input1HoldOff)
                .Read(f.m_input2HoldOff)
                .Read(f.m_input3HoldOff)
                .Read(f.m_value28)
                .Read(f.m_value29)
                .Read(f.m_value30)
                .Read(f.m_value31)
                .Read(f.m_ipAddress)
                .Read(f.m_subnetMask)
                .Read(f.m_gateway)
                .Read(f.m_dnsServer)
                .Read(f.m_loopTriggerChoice)
                .Read(f.m_value37)
                .Read(f.m_value38)
                .Read(f.m_photocell1Function)
                .Read(f.m_photocell2Function)
                .Read(f.m_externalStartFunction)
                .Read(f.m_value42)
                .Read(f.m_deviceId);
        }))
        return false;
    if (m_connected == 0)
        ClearStatus();
    return true;
}

bool CDMDecoder::ReadSyncBlock(CTTBuffer& buffer)
{
    return ReadWholeRecord(m_sync, buffer, [&](SDMSyncBlock& s) {
        for (int64_t& value : s.m_sync)
            buffer.Read(value);
        buffer.Read(s.m_method).Read(s.m_rtcSyncTime).Read(s.m_utcSyncTime);
    });
}

void CDMDecoder::AddStatus(const CDMStatus& status)
{
    m_history.push_back(status);
    while (m_history.size() > kMaxStatusHistory)
        m_history.pop_front();
}

bool CDMDecoder::IsGpsOk() const
{
    const CDMStatus* latest = GetLatestStatus();
    return latest == nullptr || (latest->m_flags & CDMStatus::kFlagGpsOk) != 0;
}

std::string CDMDecoder::GetMacAddressText() const { return DecoderMacText(m_deviceId); }

std::string CDMDecoder::GetSecondMacAddressText() const { return DecoderMacText(m_secondDeviceId); }

std::string CDMDecoder::GetIpAddressText() const { return IpText(m_ipAddress); }

std::string CDMDecoder::GetSubnetMaskText() const { return IpText(m_subnetMask); }

std::string CDMDecoder::GetGatewayText() const { return IpText(m_gateway); }

std::string CDMDecoder::GetDnsServerText() const { return IpText(m_dnsServer); }

std::string CDMDecoder::GetFeatureText() const
{
    struct SWord {
        uint32_t bit;
        const char* word;
    };
    static constexpr std::array<SWord, 5> kWords = {{
        {kFeatureGps, "gps"},
        {kFeatureGprs, "gprs"},
        {kFeatureModem, "modem"},
        {kFeatureFlash, "flash"},
        {kFeatureDevelopment, "dev"},
    }};
    std::string text;
    for (const SWord& w : kWords) {
        if ((m_features & w.bit) == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += w.word;
    }
    return text;
}

// --- Change copy -----------------------------------------------------------

CModifyDecoder::CModifyDecoder(const CDMDecoder& from) : CDMDecoder(from.m_id)
{
    const CDMDecoder fresh(from.m_id);
    static_cast<SDMDecoderFields&>(*this) = from;
    m_value12 = fresh.m_value12;
    m_notConfigured = fresh.m_notConfigured;
    m_value38 = fresh.m_value38;
    m_deviceId = fresh.m_deviceId;
    m_sync = from.m_sync;
    m_sync.m_method = fresh.m_sync.m_method;
    m_sync.m_sync[0] = fresh.m_sync.m_sync[0];
    m_sync.m_rtcSyncTime = fresh.m_sync.m_rtcSyncTime;
    m_sync.m_utcSyncTime = fresh.m_sync.m_utcSyncTime;
}

std::string DecoderMacText(uint32_t id)
{
    char text[32];
    return FormatDecoderMac(text, sizeof text, id, true);
}

}  // namespace ravelo
