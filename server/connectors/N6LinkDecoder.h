#pragma once
// A timing line of the N6 server as a decoder of module 3: its id is the line id, its name the
// line's name. It is connected (and has port 1) while a client has put it on a timeline.
//
// Thread: the N6 link manager's module thread.

#include <cstdint>
#include <string>

#include "framework/views/DMDecoder.h"

namespace ravelo {

class CTTBuffer;

class N6LinkDecoder : public CDMDecoder {
public:
    static constexpr uint32_t kDecoderType = 39;

    N6LinkDecoder();

    void SetLine(uint32_t lineId, const std::string& lineName);
    void SetActive(bool active);
    // The settings record of request 66, as it comes (no clamps); then the loop-3 timeline is
    // 0xFFFF. False when the buffer ran out; the decoder is then unchanged.
    bool ReadSettings(CTTBuffer& buffer);
    void CopyFrom(const N6LinkDecoder& other);
    // The decoder record of messages 64, 65 and 66.
    void Write(CTTBuffer& buffer) const;
};

}  // namespace ravelo
