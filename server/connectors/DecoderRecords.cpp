/*
 * Turns the decoder-manager records into buffer bytes and back. The writers chain the fields
 * straight into the buffer, so the order of the calls is the layout. The readers go through
 * ReadWholeRecord, so a buffer that ends early leaves the target as it was.
 */
#include "server/connectors/DecoderRecords.h"

#include "framework/data/BasePassing.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/WholeRecord.h"

namespace ravelo {

void WriteDecoderRecord(CTTBuffer& buffer, const CDMDecoder& d)
{
    // A reader has to take the fields in this same order and width. Inserting, dropping or
    // swapping one line shifts all the fields after it.
    buffer.Write(d.m_id)
        .Write(d.m_displayId)
        .Write(d.m_portId)
        .Write(d.m_secondDeviceId)
        .Write(d.m_value4)
        .WriteText(d.m_description)
        .Write(d.m_value6)
        .Write(d.m_timelineId)
        .Write(d.m_secondTimelineId)
        .Write(d.m_connected)
        .Write(d.m_enabled)
        .Write(d.m_value11)
        .Write(d.m_value12)
        .Write(d.m_decoderType)
        .WriteText(d.m_name)
        .Write(d.m_notConfigured)
        .WriteText(d.m_version)
        .WriteText(d.m_firmwareDate)
        .WriteText(d.m_firmwareTime)
        .Write(d.m_value19)
        .Write(d.m_value20)
        .Write(d.m_value21)
        .Write(d.m_features)
        .Write(d.m_gateTime)
        .Write(d.m_squelch)
        .Write(d.m_input1HoldOff)
        .Write(d.m_input2HoldOff)
        .Write(d.m_input3HoldOff)
        .Write(d.m_value28)
        .Write(d.m_value29)
        .Write(d.m_value30)
        .Write(d.m_value31)
        .Write(d.m_ipAddress)
        .Write(d.m_subnetMask)
        .Write(d.m_gateway)
        .Write(d.m_dnsServer)
        .Write(d.m_loopTriggerChoice)
        .Write(d.m_value37)
        .Write(d.m_value38)
        .Write(d.m_photocell1Function)
        .Write(d.m_photocell2Function)
        .Write(d.m_externalStartFunction)
        .Write(d.m_value42)
        .Write(d.m_deviceId);
}

void WriteDecoderExtraRecord(CTTBuffer& buffer, const CDMDecoder& decoder)
{
    const SDMSyncBlock& s = decoder.m_sync;
    for (int64_t value : s.m_sync)
        buffer.Write(value);
    buffer.Write(s.m_method).Write(s.m_rtcSyncTime).Write(s.m_utcSyncTime);
}

// The settings come in their own order, which is not that of WriteDecoderRecord: here the
// timelines lead and m_value28 ends the record. A field added to one layout therefore does not
// belong in the other by itself.
bool ReadDecoderSettings(CTTBuffer& buffer, CDMDecoder& decoder)
{
    // The reference narrows the decoder to its SDMDecoderFields part, so the read works on the
    // plain fields and the rest of the decoder, such as its sync block, stays out of it.
    SDMDecoderFields& fields = decoder;
    return ReadWholeRecord(fields, buffer, [&](SDMDecoderFields& f) {
        buffer.Read(f.m_timelineId)
            .Read(f.m_secondTimelineId)
            .Read(f.m_value6)
            .ReadText(f.m_description)
            .Read(f.m_gateTime)
            .Read(f.m_squelch)
            .Read(f.m_input1HoldOff)
            .Read(f.m_input2HoldOff)
            .Read(f.m_input3HoldOff)
            .Read(f.m_value31)
            .Read(f.m_ipAddress)
            .Read(f.m_subnetMask)
            .Read(f.m_gateway)
            .Read(f.m_dnsServer)
            .Read(f.m_loopTriggerChoice)
            .Read(f.m_value37)
            .Read(f.m_photocell1Function)
            .Read(f.m_photocell2Function)
            .Read(f.m_externalStartFunction)
            .Read(f.m_value42)
            .Read(f.m_value28);
    });
}

void SConnectionRecord::Write(CTTBuffer& buffer) const
{
    buffer.WriteText(hostName)
        .WriteText(hostAddress)
        .Write(applianceVersion)
        .WriteText(userName)
        .WriteText(std::string())
        .Write(connected)
        .Write(applianceMac)
        .Write(allowN6ServerChanges);
}

bool SConnectionRecord::Read(CTTBuffer& buffer)
{
    return ReadWholeRecord(*this, buffer, [&](SConnectionRecord& r) {
        // The password text is read into a local that is dropped at once. Leaving the read out
        // would make connected start in the middle of the text.
        std::string password;
        buffer.ReadText(r.hostName)
            .ReadText(r.hostAddress)
            .Read(r.applianceVersion)
            .ReadText(r.userName)
            .ReadText(password)
            .Read(r.connected)
            .Read(r.applianceMac)
            .Read(r.allowN6ServerChanges);
    });
}

bool SConnectRequest::Read(CTTBuffer& buffer)
{
    return ReadWholeRecord(*this, buffer, [&](SConnectRequest& r) {
        buffer.ReadText(r.hostName)
            .ReadText(r.hostAddress)
            .ReadText(r.userName)
            .ReadText(r.password)
            .Read(r.requestMaster)
            .Read(r.allowN6ServerChanges);
    });
}

void SConnectRequest::KeepStoredPassword(const std::string& storedHost, const std::string& storedAddress,
                                         const std::string& storedUser, const std::string& storedPassword)
{
    if (password.empty() && hostName == storedHost && hostAddress == storedAddress && userName == storedUser)
        password = storedPassword;
}

void SConnectRequest::Write(CTTBuffer& buffer) const
{
    buffer.WriteText(hostName)
        .WriteText(hostAddress)
        .WriteText(userName)
        .WriteText(password)
        .Write(requestMaster)
        .Write(allowN6ServerChanges);
}

void WriteSinglePassing(CTTBuffer& buffer, CBasePassing& passing)
{
    // The second word is the number of passings that follow, here one;
    // CKORConnector::RestoreHistoricalPassings writes the same head with a larger count.
    buffer.Write(static_cast<uint32_t>(0xFFFFFFFF)).Write(static_cast<uint32_t>(1));
    passing.Serialize(buffer, false);
}

}  // namespace ravelo
