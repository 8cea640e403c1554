#pragma once
// The camera server's box records: a camera box and its live status, read and written over a
// CTTBuffer in the camera server's field order. The console stores and forwards their values.
// Plain data, no thread of its own.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CTTBuffer;

// The live status of a camera box.
class CBaseCameraStatus : public CTTObject {
public:
    CBaseCameraStatus() : CTTObject("camerastatus") {}
    void SerializeRow(CParameters&, bool, uint32_t) override {}
    void Serialize(CTTBuffer& buffer, bool read) override;

    std::array<uint32_t, 18> m_values1{};  // positions 1-18
    std::array<int64_t, 4> m_times{};      // 19-22
    std::array<uint32_t, 7> m_values2{};   // 23-29
    int64_t m_value30 = 0;
    std::array<uint32_t, 2> m_values3{};  // 31-32
    std::string m_text;
    int64_t m_value34 = 0;
    uint32_t m_value35 = 0;
    uint8_t m_value36 = 0;
};

// One camera box of the camera server, keyed by its id: the id is written first but read by the
// container that receives the box.
class CBaseCameraBox : public CTTObject {
public:
    explicit CBaseCameraBox(int64_t id = 0);
    void SerializeRow(CParameters&, bool, uint32_t) override {}
    void Serialize(CTTBuffer& buffer, bool read) override;
    // Bytes of a box body with empty texts and block, after the id.
    static constexpr uint32_t kMinBodySize = 200;

    int64_t m_id;
    uint32_t m_cameraId = 0x101;
    std::string m_name;
    uint8_t m_byteA = 0;
    uint8_t m_state = 1;  // 1 no camera, 2 setup, 3 recording
    std::string m_textA = "Unknown";
    std::string m_textB = "Unknown";
    uint32_t m_boxFlags = 2;
    std::array<uint32_t, 4> m_sizes{493, 659, 493, 659};
    int64_t m_scaleBits;  // the bits of a double
    uint32_t m_lineRate = 0;
    uint32_t m_valueL = 10000;
    std::array<uint32_t, 6> m_values15{0, 0, 16, 0, 0, 0xFFFFFFFF};
    std::array<uint32_t, 5> m_values21{};
    std::array<uint32_t, 8> m_values26{};
    uint32_t m_imageOffset = 0;
    uint32_t m_valueM = 1;
    std::array<uint32_t, 2> m_values36{};
    std::array<uint32_t, 4> m_values38{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint16_t m_valueN = 0;
    std::string m_textC;
    uint32_t m_valueO = 0;
    int64_t m_valueP = 0;
    std::vector<char> m_data;
    uint32_t m_valueQ = 20;
    uint32_t m_valueR = 800;
    std::string m_textD;
};

}  // namespace ravelo
