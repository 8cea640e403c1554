#pragma once
// The SDK's client of an appliance's graphics manager (module 0x2A, protocol 0x1000004): it
// follows the module's greeting, stop and restart and hands every chart image the module sends to
// up to 16 observers, for the call only. It sends nothing.
//
// Threads: the thread that pumps the SDK object; observers are called from inside OnMessage.

#include <array>
#include <cstdint>
#include <vector>

#include "sdk/core/Message.h"
#include "sdk/core/TTObject.h"

namespace quelto {

namespace ZEV {

// A chart image's public record: 24 bytes as they travel, all zero when made.
struct SGFXChartImageBlock {
    int64_t timecreatedutc;
    uint32_t requestid;
    uint16_t width;
    uint16_t height;
    uint8_t type;
    uint8_t reserved[7];
};
static_assert(sizeof(SGFXChartImageBlock) == 24);

class CGFXChartImage {
public:
    virtual ~CGFXChartImage() = default;
    SGFXChartImageBlock m_block{};
};

}  // namespace ZEV

class CGMChartImage final : public CTTObject, public ZEV::CGFXChartImage {
public:
    CGMChartImage() { m_typeName = "chartimage"; }

    // The 24-byte block, u32 length and the image bytes; reading replaces the bytes, and a record
    // that does not fit leaves the image as it was.
    void Serialize(CTTBuffer& buffer, bool read) override;
    // "requestid" (mask 0x1), "type" (0x2), "width" (0x8), "height" (0x10), "timecreatedutc"
    // (0x20), "imagedata" (0x40, only with bytes); reading keeps what is absent.
    void SerializeParameters(CParameters& parameters, bool read) override;

    std::vector<uint8_t> m_data;
};

class CGMComm;

class CGMCommObserver {
public:
    CGMCommObserver() = default;
    CGMCommObserver(const CGMCommObserver&) = delete;
    CGMCommObserver& operator=(const CGMCommObserver&) = delete;
    // Unregisters from its client.
    virtual ~CGMCommObserver();

    virtual void OnReady() {}
    virtual void OnReset() {}
    virtual void OnRestart() {}
    // The image lives for the call only.
    virtual void OnChartImage(uint32_t, CGMChartImage&) {}

private:
    friend class CGMComm;
    CGMComm* m_comm = nullptr;
};

class CGMComm final {
public:
    static constexpr uint16_t kModule = 0x2A;
    static constexpr uint32_t kVersion = 0x1000004;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr size_t kObserverCount = 16;

    CGMComm() = default;
    ~CGMComm();
    CGMComm(const CGMComm&) = delete;
    CGMComm& operator=(const CGMComm&) = delete;

    // Takes the message; an id without a handler is logged.
    void OnMessage(CMessage* message);
    // The observers hear OnReset, then the module is forgotten.
    void Reset();
    // The module forgotten without telling anyone (the context's own reset).
    void ForgetModule() { m_connectionId = kNone; }

    bool AddObserver(CGMCommObserver* observer);
    bool RemoveObserver(CGMCommObserver* observer);
    uint32_t GetConnectionId() const { return m_connectionId; }

private:
    template <class Call>
    void Tell(Call call)
    {
        for (CGMCommObserver* observer : m_observers)
            if (observer != nullptr)
                call(*observer);
    }

    uint32_t m_connectionId = kNone;
    std::array<CGMCommObserver*, kObserverCount> m_observers{};
};

}  // namespace quelto
