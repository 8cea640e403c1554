#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// One end of a message route.
struct SMessageAddress {
    uint16_t module = 0;   // 0 is the kernel of the addressed program
    uint32_t kernel = 0;   // process id; 0 in a destination = this program
    int64_t computer = 0;  // adapter hardware address; 0 in a destination = this PC

    bool operator==(const SMessageAddress&) const = default;
};

// Kernel message: the payload is the buffer itself, plus a routing header.
//
// Who owns a message, two rules side by side:
// - Queues and the threads behind them: the creator owns a message until it
//   posts it; a queue owns what it holds; a message thread's HandleMessage
//   and the kernel's commands consume what they get and delete it.
// - Modules: a module's HandleMessage never deletes its argument, and the
//   reply it returns belongs to its caller.
// Signatures the system fixes (Post, HandleMessage) keep their raw CMessage*
// and the callee adopts it into a std::unique_ptr on its first line; a
// function that passes a message on along some paths and deletes it along
// others takes a std::unique_ptr.
//
// Threads: a message belongs to one thread at a time, whoever holds it; Post and
// Push hand it over together with its ownership.
class CMessage : public CTTBuffer {
public:
    static constexpr uint32_t kInitialPayloadSize = kCachedBodySize;

    // Message objects (and those of small derived classes) come from block
    // caches: they are made on one thread and deleted on another at a high
    // rate.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    CMessage(uint16_t type, uint16_t destModule, uint32_t destKernel, int64_t destComputer);
    // A reply routed back to the request's source.
    CMessage(uint16_t type, const CMessage& request);
    // other sent on to another destination: its type, context and origin, and its payload held
    // with it (see ShareBody) without a body of this message's own ever taken; the rest as a new
    // message's.
    CMessage(const CMessage& other, uint16_t destModule, uint32_t destKernel, int64_t destComputer);
    ~CMessage() override = default;

    // Also stamps this program's version (the package's; 0 without one).
    void SetSource(uint16_t module, uint32_t kernel, int64_t computer);
    void SetOrigin(uint16_t module, uint32_t kernel, int64_t computer);
    void SetDestination(uint16_t module, uint32_t kernel, int64_t computer);
    void SetFlags(bool request, bool noAnswer, uint8_t reserved, uint32_t version);

    // Payload = exact copy of other's used bytes; context and origin copied;
    // type, destination, source, version and flags stay this message's own.
    void CopyBody(const CMessage& other);
    // The same, holding other's payload with it (see CTTBuffer::ShareBody): a message to many.
    void ShareBody(const CMessage& other);

    // The message-trace line at the given package time; empty for a timer
    // event from the kernel.
    std::string Describe(int64_t now) const;
    // The same at the package clock's current time (0 without a package).
    std::string Describe() const;

    uint16_t GetType() const { return m_type; }
    void SetType(uint16_t type) { m_type = type; }

    const SMessageAddress& GetDestination() const { return m_destination; }
    uint16_t GetDestModule() const { return m_destination.module; }
    uint32_t GetDestKernel() const { return m_destination.kernel; }
    int64_t GetDestComputer() const { return m_destination.computer; }

    const SMessageAddress& GetSource() const { return m_source; }
    uint16_t GetSourceModule() const { return m_source.module; }
    uint32_t GetSourceKernel() const { return m_source.kernel; }
    int64_t GetSourceComputer() const { return m_source.computer; }

    const SMessageAddress& GetOrigin() const { return m_origin; }
    uint16_t GetOriginModule() const { return m_origin.module; }
    uint32_t GetOriginKernel() const { return m_origin.kernel; }
    int64_t GetOriginComputer() const { return m_origin.computer; }

    uint32_t GetVersion() const { return m_version; }
    int64_t GetContext() const { return m_context; }
    void SetContext(int64_t context) { m_context = context; }
    bool IsRequest() const { return m_request; }
    bool IsNoAnswer() const { return m_noAnswer; }
    uint8_t GetReserved() const { return m_reserved; }

    // The reference of the kernel link this message came in on, 0 for one
    // made in this process. Set by the link's receive thread, never sent:
    // who sent a message is what its link says.
    uint32_t GetArrivalLink() const { return m_arrivalLink; }
    void SetArrivalLink(uint32_t reference) { m_arrivalLink = reference; }
    bool CameOverLink() const { return m_arrivalLink != 0; }

    // Names of the message trace: kernel message types and well-known
    // modules; "----" for anything else.
    static const char* GetTypeName(uint16_t type);
    static const char* GetModuleName(uint16_t module);

private:
    uint16_t m_type = 0;
    SMessageAddress m_destination;
    SMessageAddress m_source;
    uint32_t m_version = 0;
    int64_t m_context = 0;
    bool m_request = false;
    bool m_noAnswer = false;
    uint8_t m_reserved = 0;
    SMessageAddress m_origin;
    uint32_t m_arrivalLink = 0;
    // The next older message while this one waits in a queue's pushed list (a message is in one
    // queue at most: the queue owns it). Only CZTLMessageQueue touches it.
    friend class CZTLMessageQueue;
    CMessage* m_queueNext = nullptr;
};

}  // namespace ravelo
