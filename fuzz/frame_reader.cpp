// The bytes a kernel link reads: the peer's hello, then frames, each made a
// message as the receive thread makes it and read as the kernel reads the
// link notifications and log items it carries.

#include <cstring>
#include <memory>
#include <string>

#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/SocketPair.h"
#include "fuzz/FuzzSupport.h"

using namespace ravelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < SHello::kSize)
        return 0;
    uint8_t hello[SHello::kSize];
    std::memcpy(hello, data, sizeof hello);
    const SHello peer = SHello::Decode(hello);
    uint8_t again[SHello::kSize];
    peer.Encode(again);
    // A peer may fill all 64 bytes; this side writes at most 63 of them.
    fuzz::Require(SHello::Decode(again).name == peer.name.substr(0, SHello::kNameSize - 1), "hello name reads back");

    size_t at = SHello::kSize;
    while (at < size) {
        size_t used = 0;
        std::unique_ptr<CMessage> msg = CSocketPair::DecodeFrame(data + at, size - at, used);
        if (!msg)
            break;
        fuzz::Require(used >= CSocketPair::kHeaderSize && used <= size - at, "frame size within the bytes");
        fuzz::Require(msg->GetLength() == used - CSocketPair::kHeaderSize, "payload as announced");
        at += used;
        switch (msg->GetType()) {
        case ADD_LOG:
        case ADD_LOG_REMOTE: {
            uint32_t lead = 0;
            msg->Read(lead);
            CLogItem item;
            *msg >> item;
            break;
        }
        default: {
            SLinkDescription description;
            description.Read(*msg);
            break;
        }
        }
    }
    return 0;
}
