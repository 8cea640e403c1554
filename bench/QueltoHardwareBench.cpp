// QueltoSDK's hardware-manager client, each figure beside a baseline from the same round:
//   a full load of 50,000 transponders fed to CHMComm until its observer hears it; beside reading
//   the same items out of the same message with the record readers alone (key words, a new object
//   that reads itself);
//   10^6 look-ups by label (FindByName, which walks the table) in a table of 500 transponders, an
//   event's field; beside a std::unordered_map from the labels to the objects;
//   200,000 passings in batches of 100 through CHMEventData to a counting observer, caching on and
//   off; beside the same batches into a bare CPassingContainer;
//   passings from the test appliance over TLS (100,000 live in batches of 100) through the socket
//   thread, CHMComm and CHMEventData to the observer, per second and batch latency from the
//   appliance's send; beside a bare OpenSSL reader of the same frames.
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BareTlsClient.h"
#include "bench/BenchSupport.h"
#include "sdk/hardware/HMComm.h"
#include "tests/sdk/support/ModuleBench.h"

using namespace ravelo::bench;
using namespace quelto;

namespace {

constexpr uint32_t kTransponders = 50000;
constexpr uint32_t kField = 500;
constexpr int kLookups = 1000000;
constexpr uint32_t kVersion = 0x1000042;

class CDropQueue : public CBaseMessageQueue {
public:
    void Push(CMessage* message) override { delete message; }
    uint64_t GetQueuedBytes() override { return 0; }
};

struct SCounter : CHMCommObserver {
    uint32_t heard = 0;
    void OnTranspondersChanged(uint32_t kind, uint32_t, CCursorVector<CHMTransponder>& list) override
    {
        if (kind == 0)
            heard = list.GetCount();
    }
};

std::unique_ptr<CMessage> FullLoad(uint32_t count)
{
    auto message = std::make_unique<CMessage>(0x30042, 3, 0, kVersion);
    message->Write(count);
    for (uint32_t i = 1; i <= count; ++i) {
        CHMTransponder transponder(5, i);
        transponder.m_block.flags = 0x80;
        std::snprintf(transponder.m_block.label, sizeof transponder.m_block.label, "T%u", i);
        transponder.Serialize(*message, false);
    }
    return message;
}

// The client started at the transponders' version, setup 5 subscribed and the kind wanted.
void Prepare(CHMComm& comm)
{
    auto* start = new CMessage(0x30001, 3, 0, kVersion);
    start->SetSource(3, 1);
    comm.OnMessage(start);
    comm.SetObjectDataRequested(true, 9);
    comm.SubscribeSystemSetup(5);
    auto* reply = new CMessage(0x30005, 3, 0, kVersion);
    reply->Write(uint32_t{5});
    reply->Rewind();
    comm.OnMessage(reply);
}

constexpr uint32_t kPassings = 200000;
constexpr uint32_t kBatch = 100;
constexpr uint32_t kPassingVersion = 0x1000045;
constexpr uint32_t kLivePassings = 100000;
// A frame of 100 passings: header, count, 68 bytes each.
constexpr size_t kLiveFrameBytes = 48 + 4 + kBatch * 68;

// Subscribes setup 5 when the module starts.
struct SSetupSwitch : CHMCommObserver {
    void OnModuleStarted() override { GetComm()->SubscribeSystemSetup(5); }
};

struct SPassingCounter : CHMEventDataObserver {
    uint64_t heard = 0;
    std::vector<int64_t> arrivals;  // one per added batch, steady clock ns
    void OnPassings(uint32_t kind, uint32_t, CCursorVector<CHMPassing>& list) override
    {
        heard += list.GetCount();
        if (kind == 1)
            arrivals.push_back(NowNs());
    }
};

// The added batches of the passings 1 to n, kBatch a message.
std::vector<std::unique_ptr<CMessage>> PassingBatches(uint32_t n)
{
    std::vector<std::unique_ptr<CMessage>> batches;
    for (uint32_t first = 1; first <= n; first += kBatch) {
        auto message = std::make_unique<CMessage>(0x30033, 3, 0, kPassingVersion);
        message->Write(kBatch);
        for (uint32_t id = first; id < first + kBatch; ++id) {
            CHMPassing passing(5, id);
            passing.m_block.transponderid = id % 7 + 1;
            message->Write(uint32_t{5}).Write(id);
            passing.Serialize(*message, false);
        }
        message->Rewind();
        batches.push_back(std::move(message));
    }
    return batches;
}

std::vector<std::unique_ptr<CMessage>> Copies(const std::vector<std::unique_ptr<CMessage>>& batches, uint32_t key)
{
    std::vector<std::unique_ptr<CMessage>> copies;
    for (const auto& batch : batches) {
        auto copy = std::make_unique<CMessage>();
        copy->Assign(*batch);
        copy->SetId(batch->GetId());
        copy->SetContextId(key);
        copies.push_back(std::move(copy));
    }
    return copies;
}

std::unique_ptr<CMessage> EmptyFullLoad()
{
    auto message = std::make_unique<CMessage>(0x30032, 3, 0, kPassingVersion);
    message->Write(uint32_t{0});
    message->Rewind();
    return message;
}

// Through the client as CHMComm hands messages over; beside the bare container.
void PassingsInProcess(CReport& report, const std::vector<std::unique_ptr<CMessage>>& batches)
{
    for (bool keep : {true, false}) {
        CDropQueue queue;
        CHMEventData client(1, queue);
        SPassingCounter counter;
        counter.AttachEventData(&client);
        client.SetConnection(1, kPassingVersion);
        client.SetTimeWindow(CHMEventData::kOpenTime, CHMEventData::kOpenTime, CParameters());
        client.SetSystemSetup(5, true);
        client.SetSubscriptionOptions(22, true, keep, 0);
        client.Subscribe(true, 22);
        client.OnMessage(EmptyFullLoad().release());
        auto copies = Copies(batches, 1);
        const double through = Millis([&] {
            for (auto& copy : copies) {
                client.m_dispatching = true;
                client.OnMessage(copy.release());
                client.m_dispatching = false;
                client.ApplyDeferredWindow();
            }
        });
        if (counter.heard != kPassings)
            std::fprintf(stderr, "the client reported %llu passings\n", static_cast<unsigned long long>(counter.heard));

        SPassingCounter owner;
        CPassingContainer bare(&owner);
        bare.SetOptions(true, keep, 0);
        auto empty = EmptyFullLoad();
        bare.HandleBatch(*empty);
        auto bareCopies = Copies(batches, 1);
        const double container = Millis([&] {
            // The message goes after its batch, as the client lets it go.
            for (auto& copy : bareCopies) {
                bare.HandleBatch(*copy);
                copy.reset();
            }
        });
        report.Add(keep ? "200,000 passings, caching on" : "200,000 passings, caching off", "ms", EBetter::kLower,
                   "the bare CPassingContainer", through, container);
    }
}

struct SStreamFigures {
    double perSecond = 0;
    double medianLatencyUs = 0;
};

SStreamFigures Figures(const std::vector<int64_t>& sent, const std::vector<int64_t>& arrived)
{
    SStreamFigures figures;
    if (sent.empty() || arrived.size() != sent.size())
        return figures;
    figures.perSecond = kLivePassings / (static_cast<double>(arrived.back() - sent.front()) / 1e9);
    std::vector<double> latencies;
    for (size_t i = 0; i < sent.size(); ++i)
        latencies.push_back(static_cast<double>(arrived[i] - sent[i]) / 1e3);
    figures.medianLatencyUs = Median(latencies);
    return figures;
}

const std::string kLive =
    "{\"cmd\": \"hm_live\", \"kind\": \"passing\", \"generate\": " + std::to_string(kLivePassings) +
    ", \"batch\": " + std::to_string(kBatch);

// The live passings through the SDK: socket thread, CHMComm, CHMEventData, the observer.
SStreamFigures PassingsFromTheAppliance()
{
    ravelo::test::ModuleBench bench;
    if (!bench.Ready())
        return {};
    CHMComm comm(bench.GetSender(), nullptr);
    SSetupSwitch setup;
    setup.AttachComm(&comm);
    bench.SetHandler([&](std::unique_ptr<CMessage> m) { comm.OnMessage(m.release()); });
    CHMEventData* events = comm.CreateEventData();
    events->SetTimeWindow(CHMEventData::kOpenTime, CHMEventData::kOpenTime, CParameters());
    SPassingCounter counter;
    counter.AttachEventData(events);
    events->SetSubscriptionOptions(22, true, false, 0);
    events->Subscribe(true, 22);
    auto& appliance = bench.Appliance();
    if (!appliance.Command(R"({"cmd": "hm_start"})") ||
        !bench.PumpUntil([&] { return events->Passings().IsAllDataReceived(); }))
        return {};
    appliance.Post(kLive + "}");
    bench.PumpUntil([&] { return counter.heard == kLivePassings; }, std::chrono::seconds(60));
    return Figures(appliance.LiveSendTimes(kLivePassings / kBatch), counter.arrivals);
}

// The same frames read by a plain OpenSSL client, each arrival when its last byte is in.
SStreamFigures PassingsReadBare()
{
    ravelo::test::TestCertificates certificates;
    ravelo::test::TestAppliance appliance(certificates);
    if (!appliance.Started())
        return {};
    CBareTlsClient client(appliance.Port());
    std::vector<int64_t> arrived;
    if (client.IsConnected()) {
        appliance.WaitNamed("connected");
        appliance.Post(kLive + ", \"unbound\": true}");
        std::vector<char> buffer(1 << 16);
        size_t total = 0;
        const size_t want = kLiveFrameBytes * (kLivePassings / kBatch);
        while (total < want) {
            const int n = client.Read(buffer.data(), static_cast<int>(buffer.size()));
            if (n <= 0)
                break;
            const size_t before = total / kLiveFrameBytes;
            total += static_cast<size_t>(n);
            const int64_t now = NowNs();
            for (size_t frame = before; frame < total / kLiveFrameBytes; ++frame)
                arrived.push_back(now);
        }
    }
    return Figures(appliance.LiveSendTimes(kLivePassings / kBatch), arrived);
}

}  // namespace

int main(int argc, char** argv)
{
    const SArguments arguments(argc, argv);
    CReport report("QueltoSDK hardware-manager client");
    const auto load = FullLoad(kTransponders);
    const auto field = FullLoad(kField);
    const auto passingBatches = PassingBatches(kPassings);
    for (int round = 0; round < arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round + 1);
        CDropQueue queue;
        CHMComm comm(queue, nullptr);
        SCounter counter;
        counter.AttachComm(&comm);
        Prepare(comm);
        auto copy = std::make_unique<CMessage>();
        copy->Assign(*load);
        copy->SetId(0x30042);
        const double fed = Millis([&] {
            comm.OnMessage(copy.release());
            if (counter.heard != kTransponders)
                std::fprintf(stderr, "the full load was not heard whole\n");
        });
        std::vector<std::unique_ptr<CHMTransponder>> bare;
        const double readers = Millis([&] {
            load->Rewind();
            uint32_t count = 0;
            load->Read(count);
            bare.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t setup = 0, id = 0;
                load->Read(setup).Read(id);
                auto transponder = std::make_unique<CHMTransponder>(setup, id);
                transponder->Serialize(*load, true);
                bare.push_back(std::move(transponder));
            }
        });
        report.Add("50,000 transponders, full load to the observer", "ms", EBetter::kLower, "the record readers alone",
                   fed, readers);

        CHMComm small(queue, nullptr);
        Prepare(small);
        auto fieldCopy = std::make_unique<CMessage>();
        fieldCopy->Assign(*field);
        fieldCopy->SetId(0x30042);
        small.OnMessage(fieldCopy.release());
        std::vector<std::string> labels;
        for (int i = 0; i < kLookups; ++i)
            labels.push_back("T" + std::to_string(uint64_t{static_cast<uint32_t>(i)} * 7919 % kField + 1));
        size_t found = 0;
        const double walk = Millis([&] {
            for (int i = 0; i < kLookups; ++i)
                found += small.FindTransponderByName(labels[i].c_str()) != nullptr;
        });
        std::unordered_map<std::string, CHMTransponder*> byLabel;
        for (CHMTransponder* t = small.GetTransponderHead(); t != nullptr; t = small.GetTransponderNext())
            byLabel.emplace(t->m_block.label, t);
        const double hashed = Millis([&] {
            for (int i = 0; i < kLookups; ++i)
                found += byLabel.find(labels[i]) != byLabel.end();
        });
        if (found != static_cast<size_t>(2 * kLookups))
            std::fprintf(stderr, "a label was not found\n");
        report.Add("10^6 FindByName in 500 transponders", "ms", EBetter::kLower, "std::unordered_map of the labels",
                   walk, hashed);

        PassingsInProcess(report, passingBatches);
        const SStreamFigures sdk = PassingsFromTheAppliance();
        const SStreamFigures reader = PassingsReadBare();
        report.Add("live passings from the appliance", "1/s", EBetter::kHigher, "a bare OpenSSL reader", sdk.perSecond,
                   reader.perSecond);
        report.Add("live batch latency from its send, median", "us", EBetter::kLower, "a bare OpenSSL reader",
                   sdk.medianLatencyUs, reader.medianLatencyUs);
    }
    report.Print();
    return 0;
}
