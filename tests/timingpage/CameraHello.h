#pragma once
// A camera server's hello as the proxy receives it from module 521 of a remote kernel: its name
// "Finish PC", the product, 127.0.0.5 as its own address and the hello value.

#include <cstdint>

#include "Libraries/TimingPage/camera/CMComm.h"
#include "framework/kernel/Message.h"

namespace ravelo::test {

inline void SendCameraHello(CCMComm& camera, uint32_t kernel, int64_t computer, uint32_t value = 0, uint8_t product = 9)
{
    CMessage m(0, 0x38, 0, 0);
    m.SetSource(CCMComm::kModuleId, kernel, computer);
    m.WriteText("Finish PC").WriteText("").Write(product).Write(uint32_t{0x0500007F}).Write(value);
    m.WriteText("");
    for (int i = 0; i < 9; ++i)
        m.Write(uint32_t{0});
    m.Rewind();
    camera.HandleMessage(m);
}

}  // namespace ravelo::test
