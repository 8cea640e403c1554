// The bytes an appliance sends on a stream, cut into chunks of varying size, through the SDK's
// reassembly, decompression and control handlers. With the first byte odd the stream is logged
// in first, so the handlers of a streaming connection see the rest.

#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sdk/core/EDSStreamClient.h"
#include "tests/sdk/support/StreamEvents.h"

using namespace quelto;

namespace {

std::string Frame(uint32_t id, const std::string& body)
{
    CMessage m(id, 0, 0, kStreamVersion);
    m.SetSessionId(5);
    m.WriteBlock(body.data(), body.size());
    return std::string(reinterpret_cast<const char*>(m.GetData()), m.GetDataLength());
}

const std::string& LoggedIn()
{
    static const std::string bytes = [] {
        std::string hello = std::string("\x03\0\0\0Box", 7) + std::string(8, '\x01');
        std::string result = std::string("\x01\0\0\0\0", 5) + std::string(kAccountBlockSize, '\x02');
        return Frame(STREAM_HELLO, hello) + Frame(STREAM_LOGIN, result);
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    ravelo::test::FakeSocket socket;
    CEDSStreamClient client(socket, 1, "fuzz");
    socket.SetDelegate(&client);
    client.Setup(0, "fuzz.test", "user", "password");
    client.OnTryOpen(socket);
    client.OnOpened(socket);
    std::string bytes = (data[0] & 1) != 0 ? LoggedIn() : std::string();
    bytes.append(reinterpret_cast<const char*>(data + 2), size - 2);
    uint32_t state = data[1] | 0x100u;
    for (size_t at = 0; at < bytes.size();) {
        state = state * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(1 + (state >> 16) % 97, bytes.size() - at);
        auto* chunk = new CMessage();
        chunk->WriteBlock(bytes.data() + at, n);
        client.OnData(socket, chunk);
        at += n;
        // Now and then a timer tick, so status reports, time requests and the stall run too.
        if ((state >> 8) % 16 == 0)
            client.Tick(static_cast<int64_t>(at) * 1000000, at);
    }
    // Every event reads as a whole message of its own.
    while (CMessage* event = socket.posted.Pop(false, 0)) {
        std::unique_ptr<CMessage> owned(event);
        ravelo::fuzz::Require(owned->GetId() >= kStreamEventBase, "events carry the base id");
        ravelo::fuzz::Require(owned->GetBodyLength() <= CTTBuffer::kMaxBodyLength, "events within the cap");
    }
    for (const std::string& frame : socket.sent)
        ravelo::fuzz::Require(frame.size() >= CMessage::kHeaderLength, "sent frames carry their header");
    return 0;
}
