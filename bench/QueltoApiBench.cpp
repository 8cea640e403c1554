// QueltoSDK's appliance handle through its C interface, each figure beside a baseline from the same
// round:
//   a table of 50,000 transponders from the test appliance over TLS: from kor_objectdata_subscribe
//   until kor_objectdata_is_available; beside a bare OpenSSL reader of the same full-load frame
//   (from asking the appliance until its last byte is in);
//   walking that table with kor_transponder_get_head / _get_next; beside iterating the
//   container's vector of objects;
//   200,000 live passings from the test appliance in batches of 100 and of 1,000 to an event-data
//   handle's passing callback, caching on and off, the caller pumping as the SDK wakes it:
//   passings per second from the first send to the last callback, p50 and p99 of each batch from
//   the appliance's send to its callback, and how far the resident memory rises while they stream
//   (its peak above what the process held before); beside a
//   bare OpenSSL reader of the same frames (each arrival when its last byte is in).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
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

constexpr uint32_t kLivePassings = 200000;
constexpr uint32_t kPassingKind = 6;
constexpr size_t kPassingBytes = 68;

double StatusMB(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return 0;
}
// Starts a new peak of resident memory at what the process holds now (what earlier runs freed
// handed back first, so that it is not reused unseen); that amount.
double ResetPeakRss()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusMB("VmRSS");
}
// How far the resident memory rose above the reset's amount at its peak, in MB.
double PeakRssGrowthMB(double atReset) { return StatusMB("VmHWM") - atReset; }

struct SStream {
    double perSecond = 0;
    double p50Us = 0;
    double p99Us = 0;
    double peakMB = 0;
};

SStream Figures(const std::vector<int64_t>& sent, const std::vector<int64_t>& arrived)
{
    SStream figures;
    if (sent.empty() || arrived.size() != sent.size())
        return figures;
    figures.perSecond = kLivePassings / (static_cast<double>(arrived.back() - sent.front()) / 1e9);
    std::vector<int64_t> latencies;
    for (size_t i = 0; i < sent.size(); ++i)
        latencies.push_back(arrived[i] - sent[i]);
    figures.p50Us = PercentileMicros(latencies, 0.5);
    figures.p99Us = PercentileMicros(latencies, 0.99);
    return figures;
}

std::string LiveCommand(uint32_t batch)
{
    return R"({"cmd": "hm_live", "kind": "passing", "generate": )" + std::to_string(kLivePassings) +
           R"(, "first": 1, "systemsetupid": 4, "batch": )" + std::to_string(batch);
}

// What the passing callback heard: the passings added and when each batch came.
struct SArrivals {
    uint64_t passings = 0;
    std::vector<int64_t> at;
};

void HearPassings(kor_eventdata_handle*, uint32_t kind, const kor_passing**, uint32_t count, void* context)
{
    auto& heard = *static_cast<SArrivals*>(context);
    if (kind != 1)
        return;
    heard.passings += count;
    heard.at.push_back(NowNs());
}

// The live passings through the whole SDK to a C caller's callback.
SStream PassingsToTheCallback(uint32_t batch, bool caching)
{
    HandleRig rig;
    if (!rig.appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 4}], "active": 4})") ||
        !rig.ConnectAndBind("operator") || !rig.appliance.Command(R"({"cmd": "hm_start"})") ||
        !rig.appliance.Command(R"({"cmd": "am_greet"})") ||
        !rig.Pump([&] { return rig.Handle().HM().GetSystemSetupId() == 4; }))
        return {};
    SArrivals heard;
    kor_eventdata_handle* events = kor_eventdata_handle_alloc_live(rig.handle, &heard);
    kor_notify_passing(events, HearPassings);
    if (!kor_eventdata_subscribe(events, kPassingKind, 0, caching) ||
        !rig.Pump([&] { return kor_eventdata_is_data_available(events, kPassingKind); }))
        return {};
    const double atReset = ResetPeakRss();
    rig.appliance.Post(LiveCommand(batch) + "}");
    std::vector<int64_t> sent;
    std::thread drain([&] { sent = rig.appliance.LiveSendTimes(kLivePassings / batch); });
    rig.Pump([&] { return heard.passings >= kLivePassings; }, std::chrono::seconds(120));
    drain.join();
    SStream figures = Figures(sent, heard.at);
    figures.peakMB = PeakRssGrowthMB(atReset);
    if (caching && kor_passing_get_count(events) != kLivePassings)
        std::fprintf(stderr, "the handle keeps %u passings\n", kor_passing_get_count(events));
    kor_eventdata_handle_dealloc(rig.handle, events);
    return figures;
}

// The same frames read by a plain OpenSSL client.
SStream PassingsReadBare(uint32_t batch)
{
    TestCertificates certificates;
    TestAppliance appliance(certificates);
    if (!appliance.Started())
        return {};
    CBareTlsClient client(appliance.Port());
    std::vector<int64_t> arrived;
    const size_t frameBytes = 48 + 4 + batch * kPassingBytes;
    const double atReset = ResetPeakRss();
    std::vector<int64_t> sent;
    if (client.IsConnected() && appliance.WaitNamed("connected")) {
        appliance.Post(LiveCommand(batch) + R"(, "unbound": true})");
        std::thread drain([&] { sent = appliance.LiveSendTimes(kLivePassings / batch); });
        std::vector<char> buffer(1 << 16);
        size_t total = 0;
        const size_t want = frameBytes * (kLivePassings / batch);
        while (total < want) {
            const int n = client.Read(buffer.data(), static_cast<int>(buffer.size()));
            if (n <= 0)
                break;
            const size_t before = total / frameBytes;
            total += static_cast<size_t>(n);
            const int64_t now = NowNs();
            for (size_t frame = before; frame < total / frameBytes; ++frame)
                arrived.push_back(now);
        }
        drain.join();
    }
    SStream figures = Figures(sent, arrived);
    figures.peakMB = PeakRssGrowthMB(atReset);
    return figures;
}

void StreamFigures(CReport& report)
{
    for (const uint32_t batch : {100u, 1000u}) {
        const SStream bare = PassingsReadBare(batch);
        for (const bool caching : {true, false}) {
            const SStream sdk = PassingsToTheCallback(batch, caching);
            const std::string name =
                "200,000 passings, batches of " + std::to_string(batch) + (caching ? ", caching" : ", no caching");
            const std::string baseline = "bare OpenSSL reader, batches of " + std::to_string(batch);
            report.Add(name + ": passings/s", "1/s", EBetter::kHigher, baseline, sdk.perSecond, bare.perSecond);
            report.Add(name + ": p50 send to callback", "us", EBetter::kLower, baseline, sdk.p50Us, bare.p50Us);
            report.Add(name + ": p99 send to callback", "us", EBetter::kLower, baseline, sdk.p99Us, bare.p99Us);
            report.Add(name + ": peak RSS growth", "MB", EBetter::kLower, baseline, sdk.peakMB, bare.peakMB);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const SArguments arguments(argc, argv);
    CReport report("QueltoSDK appliance handle");
    if (arguments.Runs("passings")) {
        for (int round = 0; round < arguments.rounds; ++round) {
            std::fprintf(stderr, "passing round %d\n", round + 1);
            StreamFigures(report);
        }
    }
    if (!arguments.Runs("transponders")) {
        report.Print();
        return 0;
    }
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
