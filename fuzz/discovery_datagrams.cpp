// Datagrams on the discovery port, taken as the discovery service takes
// them: searches are answered (the socket is not open, so nothing leaves),
// answers become known kernels, whose table stays within its limit.

#include <memory>

#include "framework/kernel/Message.h"
#include "framework/kernel/UDPServer.h"
#include "framework/kernel/ZTLMessageQueue.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/KernelTestHost.h"

using namespace ravelo;

namespace {

struct SDiscovery {
    ravelo::test::TestEnvironment environment;
    CZTLMessageQueue found;
    CUDPServer service{&found};
};

SDiscovery* g_discovery = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_discovery = new SDiscovery();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > CUDPServer::kMaxDatagram)
        return 0;
    CUDPServer& service = g_discovery->service;
    service.Feed(data, size, 0x0100007Fu);
    // As the service closes what a datagram left open.
    static constexpr uint8_t kCloseOpenRecord[] = {0x8D, 0x8F};
    service.Feed(kCloseOpenRecord, sizeof kCloseOpenRecord, 0x0100007Fu);
    fuzz::Require(service.GetKnownCount() <= CUDPServer::kMaxKnownKernels, "known kernels within the limit");
    g_discovery->found.Clear();
    return 0;
}
