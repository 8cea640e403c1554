// QueltoSDK's hardware-manager client, each figure beside a baseline from the same round:
//   a full load of 50,000 transponders fed to CHMComm until its observer hears it; beside reading
//   the same items out of the same message with the record readers alone (key words, a new object
//   that reads itself);
//   10^6 look-ups by label (FindByName, which walks the table) in a table of 500 transponders, an
//   event's field; beside a std::unordered_map from the labels to the objects.
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "sdk/hardware/HMComm.h"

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

}  // namespace

int main(int argc, char** argv)
{
    const SArguments arguments(argc, argv);
    CReport report("QueltoSDK hardware-manager client");
    const auto load = FullLoad(kTransponders);
    const auto field = FullLoad(kField);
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
    }
    report.Print();
    return 0;
}
