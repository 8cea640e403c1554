#include "sdk/core/SDKAvailableAppliance.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quelto {

namespace {

// "0x..." hexadecimal, else decimal; nothing when the text holds no whole number.
bool ReadNumber(const std::string& text, uint32_t& value)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = text.c_str() + (hex ? 2 : 0);
    if (*digits == '\0')
        return false;
    char* end = nullptr;
    const unsigned long long read = std::strtoull(digits, &end, hex ? 16 : 10);
    if (end == nullptr || *end != '\0')
        return false;
    value = static_cast<uint32_t>(read);
    return true;
}

const std::string* TxtValue(const CAvailableService& service, const char* key)
{
    const auto found = service.m_txt.find(key);
    return found == service.m_txt.end() ? nullptr : &found->second;
}

}  // namespace

std::string CSDKAvailableAppliance::CompatibleVersionText()
{
    char text[32];
    std::snprintf(text, sizeof text, "%04X%04X%04X%04X%04X%04X", 10, 6, 66, 4, 2, 8);
    return text;
}

bool CSDKAvailableAppliance::IsCompatible(uint8_t type, uint32_t sdkKind, const std::string& versionText)
{
    return type <= 1 && (sdkKind == 1 || sdkKind == 2) && versionText == CompatibleVersionText();
}

uint32_t CSDKAvailableAppliance::GetFlags() const
{
    uint32_t flags = 0;
    std::memcpy(&flags, m_record.data() + kFlagsOffset, sizeof flags);
    return flags;
}

void CSDKAvailableAppliance::SetFlags(uint32_t flags)
{
    std::memcpy(m_record.data() + kFlagsOffset, &flags, sizeof flags);
}

void CSDKAvailableAppliance::SetFlag(uint32_t bit, bool on) { SetFlags(on ? GetFlags() | bit : GetFlags() & ~bit); }

void CSDKAvailableAppliance::PutText(size_t offset, size_t width, const std::string& text)
{
    std::memset(m_record.data() + offset, 0, width);
    if (text.size() < width)
        std::memcpy(m_record.data() + offset, text.data(), text.size());
}

void CSDKAvailableAppliance::FillFromService(const CAvailableService& service, uint32_t sdkKind)
{
    std::memcpy(m_record.data(), &service.m_key, sizeof service.m_key);
    std::memcpy(m_record.data() + kAddressOffset, &service.m_address, sizeof service.m_address);
    const struct {
        const char* key;
        size_t offset;
    } numbers[] = {{"mod", kModelOffset}, {"bld", kBuildOffset}};
    for (const auto& n : numbers) {
        uint32_t value = 0;
        if (const std::string* text = TxtValue(service, n.key); text != nullptr && ReadNumber(*text, value))
            std::memcpy(m_record.data() + n.offset, &value, sizeof value);
    }
    uint16_t port = 0;
    std::memcpy(&port, m_record.data() + kPortOffset, sizeof port);
    if (port != kStreamPort)
        std::memcpy(m_record.data() + kPortOffset, &service.m_port, sizeof service.m_port);
    if (const std::string* host = TxtValue(service, "hst")) {
        std::string domain = service.m_domain;
        PutText(kFullHostOffset, 64, *host + "." + domain);
        PutText(kHostOffset, 32, *host);
    }
    const struct {
        const char* key;
        size_t offset;
        size_t width;
    } texts[] = {{"rel", kReleaseOffset, 32}, {"sys", kSystemOffset, 64}, {"tim", kTimeOffset, 64}};
    for (const auto& t : texts)
        if (const std::string* text = TxtValue(service, t.key))
            PutText(t.offset, t.width, *text);
    uint32_t type = 0;
    if (const std::string* text = TxtValue(service, "typ"); text != nullptr && ReadNumber(*text, type))
        m_record[kTypeOffset] = static_cast<uint8_t>(type);
    const std::string* version = TxtValue(service, "ver");
    const std::string* status = TxtValue(service, "sts");
    SetFlag(kCompatible, IsCompatible(GetType(), sdkKind, version == nullptr ? std::string() : *version));
    SetFlag(kAnnounced, true);
    SetFlag(kRelease, status == nullptr || *status == "release");
}

void CSDKAvailableAppliance::FillFromAppliance(const CSMAvailableAppliance& appliance, const std::string& versionText,
                                               uint32_t sdkKind)
{
    const bool announced = (GetFlags() & kAnnounced) != 0;
    m_record = appliance.m_record;
    SetFlag(kAnnounced, announced);
    SetFlag(kCompatible, IsCompatible(GetType(), sdkKind, versionText));
}

}  // namespace quelto
