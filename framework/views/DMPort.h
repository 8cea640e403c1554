#pragma once
// A connection through which the decoder manager reaches decoders: a serial
// port or a TCP/IP connection. The full form (id first) goes with the
// client's changes; the manager's messages carry the id and then the body.
//
// Thread: the thread of the module that owns the decoder-manager client.

#include <cstdint>
#include <string>

namespace ravelo {

class CTTBuffer;

class CDMPort {
public:
    static constexpr uint8_t kTypeSerial = 0;
    static constexpr uint8_t kTypeTcp = 1;

    explicit CDMPort(uint32_t id = 0) : m_id(id) {}
    virtual ~CDMPort();
    CDMPort(const CDMPort&) = default;
    CDMPort& operator=(const CDMPort&) = default;

    // False when the buffer ran out; the port is then unchanged.
    bool ReadBody(CTTBuffer& buffer);
    void WriteFullForm(CTTBuffer& buffer) const;

    uint32_t m_id;
    uint8_t m_type = kTypeSerial;
    uint32_t m_active = 0;
    uint32_t m_value3 = 1;
    uint8_t m_serialPort = 1;  // COM port number
    uint32_t m_baudRate = 9600;
    uint8_t m_dataBits = 8;
    uint8_t m_parity = 0;
    uint8_t m_stopBits = 0;
    std::string m_host;  // IP address text of a TCP/IP port
    uint32_t m_tcpPort = 5400;
    std::string m_text2;
    std::string m_text3;
    uint32_t m_value13 = 0;
    uint32_t m_value14 = 0;
};

// The change copy of a port; a copy for change takes every field.
class CModifyPort : public CDMPort {
public:
    explicit CModifyPort(uint32_t id = 0) : CDMPort(id) {}
    explicit CModifyPort(const CDMPort& from) : CDMPort(from) {}
};

}  // namespace ravelo
