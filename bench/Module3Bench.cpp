// Module 3 over QueltoSDK, figures each beside a baseline of the same run:
//   - 200 loops added on the Python test appliance (tests/sdk/appliance) for 200 devices it already
//     serves, through the SDK into the virtual decoder manager, which makes a decoder of each and
//     broadcasts 65, 71 and 81 to five subscribers: time from the appliance's command to the last
//     81 handed to the kernel; baseline: the same 200 decoders' 65, 71 and 81 broadcast by
//     CDecoderManagerModule::Broadcast alone to the same five subscribers.
//   - how long 294 (connect) and 295 (disconnect) hold module 3's thread; baseline: a 293 request,
//     which reads the state only.
// This program plays the module's thread: it handles 8203 whenever the SDK's queue asks for it.
// Run: Module3Bench

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/views/DMMessages.h"
#include "server/connectors/DecoderRecords.h"
#include "server/connectors/VirtualDecoderManager.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/EnvironmentGuard.h"

using namespace ravelo;
using namespace ravelo::test;
using Clock = std::chrono::steady_clock;

namespace {

// Serves as the count of devices and of loops and as the highest loop id, since both tables below
// number their loops from 1 to kLoops. With kSubscribers it sets the end of the timed part: 200
// loops times 5 subscribers is 1000 messages 81.
constexpr int kLoops = 200;
constexpr int kSubscribers = 5;
constexpr uint32_t kKernel = 100;
constexpr int64_t kComputer = 0x0000665544332211ll;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Stands in for the module's surroundings: both outgoing callbacks are replaced, so nothing leaves
// the process. Only sdkWaiting may be set from another thread; the two counters are plain, so
// KernelSendMessage has to run on the thread that reads them.
struct SBench {
    // Declared before module, so it is destroyed after it; module is given its address.
    CModuleContainer container{CDecoderManagerModule::kModuleId, kKernel, kComputer, nullptr, nullptr};
    CVirtualDecoderManager module;
    std::atomic<bool> sdkWaiting{false};
    size_t statuses = 0;
    size_t sent = 0;

    SBench()
    {
        // The container, the id and both callbacks are in place before OnInitialize, so a message
        // sent from there on already meets them.
        module.SetContainer(&container);
        module.SetModuleId(CDecoderManagerModule::kModuleId);
        // Takes ownership of each message, counts it and frees it. Returning true reports it as
        // sent, so the figures end at this hand-over and hold no transport time.
        module.KernelSendMessage = [this](CMessage* msg) {
            ++sent;
            statuses += msg->GetType() == DM_STATUS ? 1 : 0;
            delete msg;
            return true;
        };
        // Keeps only the fact that something waits: the message is dropped and Pump builds its
        // own. Several calls before Pump looks again merge into one drain.
        module.ThreadSendMessage = [this](CMessage* msg) {
            sdkWaiting = true;
            delete msg;
            return true;
        };
        module.OnInitialize();
        for (uint32_t i = 0; i < kSubscribers; ++i) {
            CMessage subscribe(DM_REGISTER, CDecoderManagerModule::kModuleId, kKernel, kComputer);
            // Only the kernel number tells the subscribers apart: 101 to 105.
            subscribe.SetSource(0x38, kKernel + 1 + i, kComputer);
            subscribe.Write(DM_CLIENT_PROTOCOL);
            subscribe.Rewind();
            delete module.HandleMessage(&subscribe);
        }
    }
    // Rewinds first, because writing the message left its position at the end. The returned reply
    // belongs to the caller.
    CMessage* Handle(CMessage& message)
    {
        message.Rewind();
        return module.HandleMessage(&message);
    }
    // Drains the SDK's queue as the module's thread would, until the condition holds.
    template <class Done>
    bool Pump(Done done, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const auto end = Clock::now() + limit;
        // The condition is tested before the time limit, so one that already holds succeeds
        // whatever the limit. Both are tested only between drains, so a long drain can run past
        // the limit.
        while (!done()) {
            if (Clock::now() > end)
                return false;
            // The flag is cleared before the drain, not after it: a notice that arrives during the
            // drain sets it again and gets another round, where clearing afterwards would lose it.
            if (sdkWaiting.exchange(false)) {
                CMessage drain(CVirtualDecoderManager::kSdkMessage, CDecoderManagerModule::kModuleId, kKernel,
                               kComputer);
                delete Handle(drain);
            } else {
                // This pause is part of the measured path time, so a longer one would show up in
                // the result.
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        }
        return true;
    }
    uint32_t State()
    {
        CMessage request(DM_CONNECTION_STATE, CDecoderManagerModule::kModuleId, kKernel, kComputer);
        std::unique_ptr<CMessage> reply(Handle(request));
        uint32_t state = 0;
        reply->Rewind();
        reply->Read(state);
        return state;
    }
};

// Device i has id 10000 + i and points at loop i, while the loop table stays empty. Device 200,
// for instance, has id 10200, loopid 200 and connectionip 167772360. The module therefore starts
// without decoders, which main checks before it sends the batch.
std::string Tables()
{
    std::string devices;
    for (int i = 1; i <= kLoops; ++i)
        devices += (i > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(10000 + i) +
                   R"(, "systemsetupid": 5, "type": 51, "statusflags": 3, "syncmethod": 1, "loopid": )" +
                   std::to_string(i) + R"(, "connectionip": )" + std::to_string(0x0A000000 + i) + "}";
    return R"({"cmd": "hm_tables", "tables": {"device": [)" + devices + R"(], "loop": []}})";
}

// The ids 1 to 200 match the loopid values of Tables, and setup 5 is the active one. All loops
// travel in one batch, so a single command starts the whole measured run.
std::string AddedLoops()
{
    std::string loops;
    for (int i = 1; i <= kLoops; ++i)
        loops += (i > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(i) +
                 R"(, "systemsetupid": 5, "statusflags": 1, "name": "L)" + std::to_string(i) + R"("})";
    return R"({"cmd": "hm_batch", "kind": "loop", "op": 1, "items": [)" + loops + "]}";
}

}  // namespace

int main()
{
    TestCertificates certificates;
    // The guards stand before bench, so they outlive it and the variables stay set while the
    // module exists.
    EnvironmentGuard ca("QUELTO_CA_FILE", certificates.CaFile());
    EnvironmentGuard data("RAVELO_DATA_DIR", certificates.Folder());
    TestAppliance appliance(certificates);
    // The conditions run in order and stop at the first failure, so the setups and tables are in
    // place before the SDK connects.
    if (!appliance.Started() ||
        !appliance.Command(R"({"cmd": "config", "time_offset_us": )" +
                           std::to_string(TestAppliance::RealClockOffsetUs()) +
                           R"(, "on_bound": [{"cmd": "am_greet"}, {"cmd": "hm_start"}]})") ||
        !appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 5, "description": "Track"}], "active": 5})") ||
        !appliance.Command(Tables())) {
        std::fprintf(stderr, "the test appliance did not start\n");
        return 1;
    }
    SBench bench;
    SConnectRequest connect;
    connect.hostName = "appliance";
    connect.hostAddress = "127.0.0.1:" + std::to_string(appliance.Port());
    connect.userName = "operator";
    connect.password = "secret";
    CMessage request(DM_APPLIANCE_CONNECT, CDecoderManagerModule::kModuleId, kKernel, kComputer);
    connect.Write(request);
    // Covers the handling of the request only; the wait for the streaming state comes after the
    // clock is read.
    const auto connectStart = Clock::now();
    delete bench.Handle(request);
    const double connectUs = Micros(Clock::now() - connectStart);
    // A decoder count of zero also holds before any connection, so it is the state that does the
    // waiting here.
    if (!bench.Pump(
            [&] { return bench.State() == 5 && bench.module.Connector().GetDecoderCount() == 0 && bench.sent > 0; })) {
        std::fprintf(stderr, "no streaming state\n");
        return 1;
    }
    // Let the complete loads land before the batch.
    bench.Pump([] { return false; }, std::chrono::seconds(1));

    // Only the growth from here counts, so a status sent during the loading does not end the run
    // early.
    const size_t before = bench.statuses;
    // Built before the clock starts, to keep the string work out of the figure.
    const std::string added = AddedLoops();
    const auto sendStart = Clock::now();
    appliance.Post(added);
    // Checked after a drain has returned, so the time includes the rest of the drain that brought
    // the 1000th status.
    if (!bench.Pump([&] { return bench.statuses - before >= static_cast<size_t>(kLoops * kSubscribers); })) {
        std::fprintf(stderr, "only %zu status messages\n", bench.statuses - before);
        return 1;
    }
    const double pathUs = Micros(Clock::now() - sendStart);

    // Baseline: the same decoders' three messages through Broadcast alone.
    std::vector<std::unique_ptr<CSDKDecoder>> decoders;
    // The decoders are made outside the timed part, with the same ids 1 to 200 as the loops.
    for (int i = 1; i <= kLoops; ++i) {
        auto d = std::make_unique<CSDKDecoder>(&bench.module);
        d->m_id = d->m_displayId = static_cast<uint32_t>(i);
        decoders.push_back(std::move(d));
    }
    // The time includes building and filling the messages as well as the 600 Broadcast calls,
    // which make 3000 messages for five subscribers.
    const auto broadcastStart = Clock::now();
    for (const auto& d : decoders) {
        CMessage added65(DM_DECODER_ADD, 0, 0, 0);
        d->Write(added65);
        bench.module.Broadcast(added65);
        CMessage extra(DM_DECODER_SYNC, 0, 0, 0);
        extra.Write(d->m_id);
        WriteDecoderExtraRecord(extra, *d);
        bench.module.Broadcast(extra);
        CMessage status(DM_STATUS, 0, 0, 0);
        CDMStatus record;
        record.m_decoderId = d->m_id;
        record.Write(status);
        bench.module.Broadcast(status);
    }
    const double broadcastUs = Micros(Clock::now() - broadcastStart);

    // Comes after the baseline, so the broadcasts run with the link and the added decoders still
    // in place.
    CMessage disconnect(DM_APPLIANCE_DISCONNECT, CDecoderManagerModule::kModuleId, kKernel, kComputer);
    const auto disconnectStart = Clock::now();
    delete bench.Handle(disconnect);
    const double disconnectUs = Micros(Clock::now() - disconnectStart);
    // A single call after the disconnect, not an average; it includes creating the request and
    // reading the reply.
    const auto stateStart = Clock::now();
    bench.State();
    const double stateUs = Micros(Clock::now() - stateStart);

    std::printf("200 added loops to the last 81 at 5 subscribers: %10.1f us  (Broadcast alone: %10.1f us, x%.1f)\n",
                pathUs, broadcastUs, pathUs / broadcastUs);
    std::printf("294 holds module 3's thread:                    %10.1f us  (293 request: %10.1f us)\n", connectUs,
                stateUs);
    std::printf("295 holds module 3's thread:                    %10.1f us  (293 request: %10.1f us)\n", disconnectUs,
                stateUs);
    return 0;
}
