#pragma once
// A chart image of the graphics manager: the public record (`ZEV::CGFXChartImage`) and the image
// bytes, which the module encodes and the SDK hands on unchanged.
//
// Binary form: i64 time created, u32 request id, u16 width, u16 height, u8 type, 7 reserved bytes
// (kept as read), u32 length N, N bytes.
//
// Threads: none; built and freed by the graphics-manager client within one message.

#include <cstdint>
#include <memory>

#include "sdk/core/TTObject.h"

namespace quelto {

namespace ZEV {

class CGFXChartImage {
public:
    virtual ~CGFXChartImage() = default;

    int64_t timecreatedutc = 0;
    uint32_t requestid = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t type = 0;
};

}  // namespace ZEV

class CGMChartImage final : public CTTObject, public ZEV::CGFXChartImage {
public:
    static constexpr uint32_t kBlockSize = 24;

    CGMChartImage() { m_typeName = "chartimage"; }

    // A read replaces the bytes; a length beyond what the body holds fails (read-failure flag
    // set) and leaves the record as it was. Length 0 leaves no bytes.
    void Serialize(CTTBuffer& buffer, bool read) override;
    // Keys under the set's mask bits: "requestid" 0x1, "type" 0x2, "width" 0x8, "height" 0x10,
    // "timecreatedutc" 0x20, "imagedata" 0x40 (only with bytes); reading takes the keys present.
    void SerializeParameters(CParameters& parameters, bool read) override;

    // Null when the image has no bytes.
    const uint8_t* GetData() const { return m_data.get(); }
    uint32_t GetLength() const { return m_length; }
    void SetData(const void* data, uint32_t length);

    uint8_t m_reserved[7] = {};

private:
    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_length = 0;
};

}  // namespace quelto
