#pragma once
// The decoder manager's smaller records: loop-trigger boxes, loop-trigger
// events, timing appliances, the appliance's I/O terminals and the two
// notices it passes on. Each reader starts where the message's key ends.
//
// Thread: the thread of the module that owns the decoder-manager client.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CTTBuffer;

// A loop-trigger box of a decoder. Its key in the client is the name
// followed by the decoder's MAC text.
class CDMPingBox {
public:
    // Longest text GetText gives, in bytes.
    static constexpr size_t kMaxText = 254;

    explicit CDMPingBox(std::string name = {}) : m_name(std::move(name)) {}
    virtual ~CDMPingBox();
    CDMPingBox(const CDMPingBox&) = default;
    CDMPingBox& operator=(const CDMPingBox&) = default;

    // The body, which follows the name in the messages. False when the
    // buffer ran out; the box is then unchanged.
    bool ReadBody(CTTBuffer& buffer);
    // "Loop trigger: <name>\tStrength: <n>\tTemperature: <n / 10>" in the
    // display language.
    std::string GetText() const;
    std::string GetKey() const;

    std::string m_name;
    uint32_t m_decoderId = 0;
    int64_t m_timeA = 0x7FFFFFFFFFFFFFFF;
    int64_t m_timeB = 0;
    int64_t m_timeC = 0;
    uint16_t m_value5 = 0;
    uint16_t m_strength = 0;
    uint16_t m_temperature = 20;  // tenths of a degree
    uint8_t m_value8 = 0;
    uint32_t m_value9 = 0;
    uint8_t m_value10 = 0;
    uint8_t m_flag = 0;
};

// The key of a box: the name immediately followed by the decoder's MAC text.
std::string PingBoxKey(const std::string& name, uint32_t decoderId);

// One loop-trigger event of the appliance; no row form.
class CDMLoopTrigger : public CTTObject {
public:
    CDMLoopTrigger();
    ~CDMLoopTrigger() override;

    void SerializeRow(CParameters& row, bool read, uint32_t flags) override;
    void Serialize(CTTBuffer& buffer, bool read) override;

    int64_t m_utcTime = 0;  // microseconds
    int64_t m_secondTime = 0;
    uint32_t m_id = 0;
    uint32_t m_systemSetupId = 0;
    uint32_t m_triggerId = 0;
    uint32_t m_loopId = 0;
    double m_strength = 0;     // the appliance's value / 100
    double m_temperature = 0;  // the appliance's value / 10
    uint16_t m_flags = 0;
    uint32_t m_timelineId = 0xFFFFFFFF;
};

// A timing appliance the decoder manager found; keyed by its 64-bit id.
class CKORAppliance {
public:
    explicit CKORAppliance(uint64_t id = 0) : m_id(id) {}
    virtual ~CKORAppliance();
    CKORAppliance(const CKORAppliance&) = default;
    CKORAppliance& operator=(const CKORAppliance&) = default;

    // False when the buffer ran out; the appliance is then unchanged.
    bool ReadBody(CTTBuffer& buffer);

    uint64_t m_id;
    std::string m_name;
    uint32_t m_value = 0;
    uint8_t m_state = 255;
};

// An I/O terminal of the appliance.
class CDMIOTerminal {
public:
    explicit CDMIOTerminal(uint32_t id = 0) : m_id(id) {}
    virtual ~CDMIOTerminal();

    // The whole form, id first. False when the buffer ran out; the terminal
    // is then unchanged.
    bool Read(CTTBuffer& buffer);
    // The two texts that follow the id.
    bool ReadTexts(CTTBuffer& buffer);

    uint32_t m_id;
    std::string m_name;
    std::string m_secondText;
};

// The payload of message 90, passed on uninterpreted.
struct CDMNotice90 {
    // The body, after the two head values. False when the buffer ran out.
    bool ReadBody(CTTBuffer& buffer);

    uint32_t m_head1 = 0;
    uint32_t m_head2 = 0;
    uint16_t m_first = 0;
    int64_t m_valueA = 0x7FFFFFFFFFFFFFFF;
    int64_t m_valueB = 0x7FFFFFFFFFFFFFFF;
    uint16_t m_second = 0;
    int64_t m_valueC = 0;
    uint32_t m_valueD = 0xFFFFFFFF;
    uint32_t m_valueE = 0;
    uint32_t m_valueF = 0;
    uint32_t m_valueG = 0;
};

// The payload of message 91, passed on uninterpreted.
struct CDMNotice91 {
    // The body, after the head value. False when the buffer ran out.
    bool ReadBody(CTTBuffer& buffer);

    uint32_t m_head = 0;
    uint32_t m_valueA = 0xFFFFFFFF;
    uint16_t m_value16a = 0;
    uint8_t m_value8 = 0;
    uint16_t m_value16b = 0;
    uint32_t m_values[6] = {};
    int64_t m_value64a = 0;
    uint16_t m_value16c = 0;
    int64_t m_value64b = 0;
    int64_t m_value64c = 0;
};

}  // namespace ravelo
