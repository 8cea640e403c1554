// QueltoSDK's appliance handle through its C interface, each figure beside a baseline from the same
// round:
//   a table of 50,000 transponders from the test appliance over TLS: from kor_objectdata_subscribe
//   until kor_objectdata_is_available; beside a bare OpenSSL reader of the same full-load frame
//   (from asking the appliance until its last byte is in);
//   walking that table with kor_transponder_get_head / _get_next; beside iterating the
//   container's vector of objects.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "QueltoSDK.h"
#include "bench/BareTlsClient.h"
#include "bench/BenchSupport.h"
#include "tests/sdk/support/HandleRig.h"

using namespace ravelo::bench;
using namespace ravelo::test;

namespace {

constexpr uint32_t kTransponders = 50000;
constexpr uint32_t kTransponderKind = 7;
constexpr int kWalks = 20;
const std::string kGenerate = R"({"cmd": "hm_tables", "generate": {"transponder": {"count": )" +
                              std::to_string(kTransponders) + R"(, "systemsetupid": 4}}})";

// The bare reader's time for the full load at the version the SDK asked for, in ms; 0 when it
// could not be read.
double ReadBare(uint32_t version)
{
    TestCertificates certificates;
    TestAppliance appliance(certificates);
    if (!appliance.Started() || !appliance.Command(kGenerate))
        return 0;
    CBareTlsClient client(appliance.Port());
    if (!client.IsConnected() || !appliance.WaitNamed("connected"))
        return 0;
    const std::string send = R"({"cmd": "hm_table_send", "kind": "transponder", "systemsetupid": 4, "version": )" +
                             std::to_string(version) + "}";
    // A first send packs and keeps the load; the second is timed.
    for (int pass = 0; pass < 2; ++pass) {
        const int64_t start = NowNs();
        appliance.Post(send);
        const auto sent = appliance.WaitNamed("hm_table_sent", std::chrono::seconds(60));
        if (!sent)
            return 0;
        const size_t want = (*sent)["bytes"].asUInt64();
        std::vector<char> buffer(1 << 16);
        size_t total = 0;
        int64_t end = 0;
        while (total < want) {
            const int n = client.Read(buffer.data(), static_cast<int>(buffer.size()));
            if (n <= 0)
                return 0;
            total += static_cast<size_t>(n);
            end = NowNs();
        }
        if (pass == 1)
            return static_cast<double>(end - start) / 1e6;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const SArguments arguments(argc, argv);
    CReport report("QueltoSDK appliance handle");
    HandleRig rig;
    if (!rig.appliance.Command(kGenerate) ||
        !rig.appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 4}], "active": 4})") ||
        !rig.ConnectAndBind("operator") || !rig.appliance.Command(R"({"cmd": "hm_start"})") ||
        !rig.appliance.Command(R"({"cmd": "am_greet"})") ||
        !rig.Pump([&] { return rig.Handle().HM().GetSystemSetupId() == 4; })) {
        std::fprintf(stderr, "the handle did not get setup 4 served\n");
        return 1;
    }
    kor_handle* h = rig.handle;
    const auto loaded = [&] { return kor_objectdata_is_available(h, kTransponderKind); };
    // A first load makes the appliance pack and keep the table.
    kor_objectdata_subscribe(h, kTransponderKind);
    if (!rig.Pump(loaded) || kor_transponder_get_count(h) != kTransponders) {
        std::fprintf(stderr, "the table did not come whole\n");
        return 1;
    }
    const auto request = rig.appliance.WaitFrame(0x30042);
    const uint32_t version = request ? (*request)["version"].asUInt() : 0x1000045;
    kor_objectdata_unsubscribe(h, kTransponderKind);

    for (int round = 0; round < arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round + 1);
        const double subscribed = Millis([&] {
            kor_objectdata_subscribe(h, kTransponderKind);
            rig.Pump(loaded, std::chrono::seconds(60));
        });
        if (kor_transponder_get_count(h) != kTransponders)
            std::fprintf(stderr, "the table holds %u transponders\n", kor_transponder_get_count(h));
        report.Add("50,000 transponders, subscribe to available", "ms", EBetter::kLower,
                   "a bare OpenSSL reader of the frame", subscribed, ReadBare(version));

        uint64_t sum = 0;
        const double walked = Millis([&] {
            for (int i = 0; i < kWalks; ++i)
                for (const kor_transponder* t = kor_transponder_get_head(h); t != nullptr;
                     t = kor_transponder_get_next(h))
                    sum += t->id;
        });
        const double iterated = Millis([&] {
            for (int i = 0; i < kWalks; ++i)
                for (const quelto::CHMTransponder* t : rig.Handle().HM().Transponders().GetItems())
                    sum += t->m_block.id;
        });
        report.Add("20 walks of 50,000 by get_head/get_next", "ms", EBetter::kLower, "iterating the container's vector",
                   walked, iterated);
        if (sum == 0)
            std::fprintf(stderr, "nothing was walked\n");
        kor_objectdata_unsubscribe(h, kTransponderKind);
    }
    report.Print();
    return 0;
}
