#pragma once
// The records of the decoder-manager protocol (module 3) as the server writes them: the decoder
// record and its extra record (messages 64, 65, 66, 71), the settings record of request 66, the
// connection record (288), the connect request (294) and the passing message (80). Every module 3
// of the server writes through these, so the decoder-manager clients read one layout.

#include <cstdint>
#include <string>

#include "framework/views/DMDecoder.h"

namespace ravelo {

class CBasePassing;
class CTTBuffer;

// The decoder record: every field of the decoder after nothing (decoder id first).
void WriteDecoderRecord(CTTBuffer& buffer, const CDMDecoder& decoder);
// The extra record that follows a decoder record in 64 and forms message 71.
void WriteDecoderExtraRecord(CTTBuffer& buffer, const CDMDecoder& decoder);
// The settings record of request 66 (after the decoder id), without clamps. False when the buffer
// ran out; the decoder is then unchanged.
bool ReadDecoderSettings(CTTBuffer& buffer, CDMDecoder& decoder);

// The connection record of 288. The password keeps its place in the layout but always goes out
// empty: clients never need it, and the record reaches every console.
struct SConnectionRecord {
    std::string hostName = "localhost";
    std::string hostAddress = "127.0.0.1";
    uint32_t applianceVersion = 0;
    std::string userName;
    uint32_t connected = 0;
    uint32_t applianceMac = 0;
    uint32_t allowN6ServerChanges = 0;

    void Write(CTTBuffer& buffer) const;
    // Reads past the password. False when the buffer ran out; the record is then unchanged.
    bool Read(CTTBuffer& buffer);
};

// The connect request of 294.
struct SConnectRequest {
    std::string hostName;
    std::string hostAddress;
    std::string userName;
    std::string password;
    uint8_t requestMaster = 0;
    uint32_t allowN6ServerChanges = 0;

    // False when the buffer ran out; the request is then unchanged.
    bool Read(CTTBuffer& buffer);
    void Write(CTTBuffer& buffer) const;
    // The connection record never hands the password out, so a console connects again with an
    // empty one: to the same host at the same address as the same user that means the stored
    // password. A host name is only a label: the password goes to no other address.
    void KeepStoredPassword(const std::string& storedHost, const std::string& storedAddress,
                            const std::string& storedUser, const std::string& storedPassword);
};

// Message 80 with one passing: u32 0xFFFFFFFF, u32 1, the passing in its buffer form.
void WriteSinglePassing(CTTBuffer& buffer, CBasePassing& passing);

}  // namespace ravelo
