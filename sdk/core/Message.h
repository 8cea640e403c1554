#pragma once

#include <array>
#include <cstdint>

#include "sdk/core/TTBuffer.h"

namespace quelto {

// A buffer whose header routes it: the appliance stream's wire header (word 12 the message id,
// 16 context, 20 request, 24 connection, 28 client, 32/36 destination and source address, 40/42
// destination and source module, 44 flags, 46 final flags). A stack of three saved headers wraps a
// message under an internal header between threads.
//
// Ownership: one owner at a time; handing a message to a queue or a handler that takes it passes
// it on, and the last owner deletes it. Threads: none of its own.
class CMessage : public CTTBuffer {
public:
    explicit CMessage(uint32_t id = 0, uint16_t destinationModule = 0, uint32_t destinationAddress = 0,
                      uint32_t version = 0);

    uint32_t GetId() const { return Word32(12); }
    void SetId(uint32_t id) { SetWord32(12, id); }
    uint32_t GetContextId() const { return Word32(16); }
    void SetContextId(uint32_t id) { SetWord32(16, id); }
    uint32_t GetRequestId() const { return Word32(20); }
    void SetRequestId(uint32_t id) { SetWord32(20, id); }
    uint32_t GetConnectionId() const { return Word32(24); }
    void SetConnectionId(uint32_t id) { SetWord32(24, id); }
    uint32_t GetClientId() const { return Word32(28); }
    void SetClientId(uint32_t id) { SetWord32(28, id); }
    uint32_t GetDestinationAddress() const { return Word32(32); }
    uint16_t GetDestinationModule() const { return Word16(40); }
    // Also clears the destination address.
    void SetDestination(uint16_t module);
    uint16_t GetSourceModule() const { return Word16(42); }
    uint32_t GetSourceAddress() const { return Word32(36); }
    void SetSource(uint16_t module, uint32_t address);
    bool IsFinal() const { return (Word16(46) & 1) != 0; }
    void SetFinal(bool final);
    int64_t GetTimestamp() const { return m_timestamp; }
    void SetTimestamp(int64_t microseconds) { m_timestamp = microseconds; }

    // Saves the header and starts a wrapper header with this id (destination and version cleared);
    // a fourth push only warns.
    void PushHeader(uint32_t id);
    // Restores the header saved last; with none saved only warns.
    void PopHeader();
    int GetSavedHeaderCount() const { return m_saved; }

    // Body, flags, version and request id; the cursor at the body start.
    void Assign(const CMessage& other);

private:
    std::array<std::array<uint8_t, kHeaderLength>, 3> m_stack{};
    int m_saved = 0;
    int64_t m_timestamp = 0;
};

}  // namespace quelto
