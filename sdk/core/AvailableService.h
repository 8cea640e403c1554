#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "sdk/core/TTObject.h"

namespace quelto {

// One DNS-SD service as the discovery thread reports it. Message form (little-endian): the key as
// two u32 (low first), name, type, domain, host, IPv4 address (network order), port (host order),
// u32 TXT count, then key and value texts in key order. Reading stops at the first entry that is
// not all there.
class CAvailableService : public CTTObject {
public:
    CAvailableService() = default;
    CAvailableService(const std::string& name, const std::string& type, const std::string& domain);

    void Serialize(CTTBuffer& buffer, bool read) override;
    // The read form; false when the body ends before every field and announced TXT entry.
    bool ReadComplete(CTTBuffer& buffer);

    // The hexadecimal number between "(" and ")" of an instance name; 0 without one.
    static uint64_t KeyOfName(const std::string& name);

    uint64_t m_key = 0;
    std::string m_name;
    std::string m_type;
    std::string m_domain = "local";
    std::string m_host;
    uint32_t m_address = 0x0100007F;
    uint16_t m_port = 0;
    std::map<std::string, std::string> m_txt;
};

}  // namespace quelto
