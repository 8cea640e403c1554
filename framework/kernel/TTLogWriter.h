#pragma once

#include <cstdint>
#include <string>

namespace ravelo {

// What a writer of log items offers; CBaseModule implements it.
class CTTLogWriter {
public:
    virtual ~CTTLogWriter() = default;
    virtual void WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t userField) = 0;
};

}  // namespace ravelo
