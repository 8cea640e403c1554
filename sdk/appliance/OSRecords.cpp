#include "sdk/appliance/OSRecords.h"

#include <algorithm>

#include "platform/HostLookup.h"
#include "platform/Socket.h"
#include "sdk/core/Parameters.h"

namespace quelto {

void OSHardware::Serialize(CTTBuffer& buffer, bool read)
{
    const bool wide = buffer.GetVersion() > kOSManagerVersion;
    uint8_t slot[8] = {};
    if (read) {
        buffer.ReadBlock(slot, sizeof slot);
        if (wide)
            std::memcpy(&m_block, slot, sizeof slot);
        else
            std::memcpy(&m_block, slot, 1);
        return;
    }
    std::memcpy(slot, &m_block, wide ? sizeof slot : 1);
    buffer.WriteBlock(slot, sizeof slot);
}

void COSDirectoryUsage::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.ReadBlock(&m_block, sizeof m_block);
        return;
    }
    buffer.Write(m_block.key);
    buffer.WriteBlock(&m_block, sizeof m_block);
}

void COSFirmware::Serialize(CTTBuffer& buffer, bool read)
{
    COSListItem::Serialize(buffer, read);
    if (read)
        buffer.Read(m_text1).Read(m_text2);
    else
        buffer.Write(m_text1).Write(m_text2);
}

void COSNetwork::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.WriteBlock(&m_block, sizeof m_block);
        return;
    }
    const SNetworkBlock before = m_block;
    buffer.ReadBlock(&m_block, sizeof m_block);
    m_settingsChanged = before.flags != m_block.flags || before.ipaddress != m_block.ipaddress ||
                        before.networkmask != m_block.networkmask || before.gateway != m_block.gateway ||
                        before.dnsserver != m_block.dnsserver;
}

namespace {

uint32_t ResolvedAddress(const CParameters& parameters, const char* key)
{
    return ravelo::platform::ResolveIPv4(parameters.GetValue(key)).value_or(0);
}

// A present key's text, cut to leave the field's terminator.
template <size_t N>
void ReadCutText(const CParameters& parameters, const char* key, char (&field)[N])
{
    std::string text;
    if (!parameters.Exists(key) || !parameters.GetString(key, text))
        return;
    const size_t n = std::min(text.size(), N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), n);
}

std::string FieldText(const char* field, size_t n) { return std::string(field, strnlen(field, n)); }

}  // namespace

void COSNetwork::SerializeParameters(CParameters& parameters, bool read)
{
    if (!read) {
        parameters.SetInt("dhcpactive", IsDHCPActive());
        parameters.SetString("ipaddress", ravelo::platform::DottedAddress(m_block.ipaddress));
        parameters.SetString("networkmask", ravelo::platform::DottedAddress(m_block.networkmask));
        parameters.SetString("gateway", ravelo::platform::DottedAddress(m_block.gateway));
        parameters.SetString("dnsserver", ravelo::platform::DottedAddress(m_block.dnsserver));
        parameters.SetString("proxyhostname", FieldText(m_block.proxyhostname, sizeof m_block.proxyhostname));
        parameters.SetInt("proxyport", m_block.proxyport);
        parameters.SetString("proxyusername", FieldText(m_block.proxyusername, sizeof m_block.proxyusername));
        parameters.SetString("proxypassword", FieldText(m_block.proxypassword, sizeof m_block.proxypassword));
        return;
    }
    int32_t dhcp = 0;
    m_block.flags = parameters.GetInt("dhcpactive", dhcp) && dhcp != 0 ? 1 : 0;
    m_block.ipaddress = ResolvedAddress(parameters, "ipaddress");
    m_block.networkmask = ResolvedAddress(parameters, "networkmask");
    m_block.gateway = ResolvedAddress(parameters, "gateway");
    m_block.dnsserver = ResolvedAddress(parameters, "dnsserver");
    ReadCutText(parameters, "proxyhostname", m_block.proxyhostname);
    uint32_t port = 0;
    if (parameters.GetUInt("proxyport", port))
        m_block.proxyport = static_cast<int32_t>(port);
    ReadCutText(parameters, "proxyusername", m_block.proxyusername);
    ReadCutText(parameters, "proxypassword", m_block.proxypassword);
}

}  // namespace quelto
