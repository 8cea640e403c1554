// QueltoSDK's application-manager client, each beside a baseline doing the same work by the
// simplest direct means:
//   a full load of 10,000 competitors, then 1,000 changed batches of 10, through CAMComm's competitor
//   table with its GUID and transponder indexes; beside reading the same blocks out of the same
//   messages into a std::unordered_map by id, by GUID and by transponder;
//   10^6 FindTransponderOwner; beside a linear scan of the competitors;
//   10^6 time-zone corrections of the setup in use at random times; beside std::upper_bound over
//   the same switch table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "sdk/appliance/AMComm.h"

using namespace ravelo::bench;
using namespace quelto;

namespace {

// Plays the appliance's side towards a CAMComm by handing it ready-made messages, and times it
// against plain containers fed with the same data. Greet has to come first in each round; then
// come the competitor messages with the owner lookups, and the zone message with the corrections.
// Each comparison also checks that both sides reached the same result and reports a difference on
// stderr. All messages carry this version.
constexpr uint32_t kVersion = 0x100000B;
constexpr uint32_t kCompetitors = 10000;
// 1,000 batches of 10 make 10,000 changes, so each competitor is changed exactly once.
constexpr uint32_t kBatches = 1000;
constexpr uint32_t kBatchSize = 10;
constexpr uint32_t kLookups = 1000000;

// Takes ownership of what the client sends and drops it, so nothing is answered.
struct SNoSink : CMessageSink {
    void SendMessage(CMessage* message) override { delete message; }
};

// Only the last name and the main transponder depend on the generation; GUID and backup stay. Id 7
// in generation 3 has "Last7-3", 130007 and 500007. In generation 40 (ids 391 to 400) both numbers
// coincide, still with one owner.
CAMCompetitor Competitor(uint32_t id, uint32_t generation)
{
    CAMCompetitor c(kUnsetId, id);
    std::snprintf(c.m_block.guid, sizeof c.m_block.guid, "guid-%05u", id);
    std::snprintf(c.m_block.lastname, sizeof c.m_block.lastname, "Last%u-%u", id, generation);
    c.m_block.maintransponder = 100000 + id + generation * kCompetitors;
    c.m_block.backuptransponder = 500000 + id;
    // Sets bits 1 and 2, which the linear scan in main tests before it compares the main and the
    // backup number.
    c.m_block.flags = 3;
    return c;
}

std::unique_ptr<CMessage> Batch(uint32_t id, uint32_t first, uint32_t count, uint32_t generation)
{
    auto message = std::make_unique<CMessage>(id, 0, 0, kVersion);
    message->SetSource(0x10, 1);
    message->Write(count);
    for (uint32_t i = 0; i < count; ++i) {
        CAMCompetitor c = Competitor(first + i, generation);
        c.Serialize(*message, false);
    }
    // The receiver reads from the front, starting with the count.
    message->Rewind();
    return message;
}

// The full load must come first, as the batches change competitors it brought. Batch 0 covers ids
// 1 to 10 and batch 999 ids 9991 to 10000; generations start at 1, so each batch differs from the
// load.
std::vector<std::unique_ptr<CMessage>> Messages()
{
    std::vector<std::unique_ptr<CMessage>> messages;
    messages.push_back(Batch(0x100031, 1, kCompetitors, 0));
    for (uint32_t b = 0; b < kBatches; ++b)
        messages.push_back(Batch(0x100033, 1 + (b * kBatchSize) % kCompetitors, kBatchSize, 1 + b));
    return messages;
}

void Greet(CAMComm& comm)
{
    // Not deleted here: OnMessage takes the message over, as it does with the released pointers
    // elsewhere.
    auto* greeting = new CMessage(CAMComm::kGreeting, 0, 0, kVersion);
    greeting->SetSource(0x10, 1);
    comm.OnMessage(greeting);
    comm.SubscribeKind(true, AM_COMPETITORS);
}

// The baseline's reading: each item's block after the key words; the extras are passed over.
struct SMaps {
    // Holds the blocks themselves; the other two maps lead to an id to look up here.
    std::unordered_map<uint32_t, kor_competitor> byId;
    std::unordered_map<std::string, uint32_t> byGuid;
    std::unordered_map<uint32_t, uint32_t> byTransponder;

    void Take(CMessage& message)
    {
        message.Rewind();
        uint32_t count = 0;
        message.Read(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t setup = 0, id = 0;
            kor_competitor block;
            message.Read(setup).Read(id).ReadBlock(&block, sizeof block);
            // This skip and the reading of the parameters bring the position to the next item.
            // Without them the second competitor's key words would be read from the wrong place.
            message.Skip(20);
            CParameters user;
            user.Serialize(message, true);
            // try_emplace leaves an existing entry alone, so the old block is still there to name
            // the transponders to erase. For id 7 in the first batch 100007 goes and 110007 comes;
            // without the erasing, the old number would still find an owner.
            auto [at, made] = byId.try_emplace(id, block);
            if (!made) {
                byTransponder.erase(at->second.maintransponder);
                byTransponder.erase(at->second.backuptransponder);
                at->second = block;
            }
            byGuid[block.guid] = id;
            byTransponder[block.maintransponder] = id;
            byTransponder[block.backuptransponder] = id;
        }
    }
};

// A zone of 136 switches between +1 h and +2 h, twice a year from 1970.
void ZoneMessage(CAMComm& comm, std::vector<std::pair<int32_t, int32_t>>& table)
{
    auto message = std::make_unique<CMessage>(0x100004, 0, 0, kVersion);
    message->SetSource(0x10, 1);
    message->Write(uint32_t{1});
    char name[64] = "UTC";
    message->WriteBlock(name, sizeof name);
    message->Write(uint32_t{136});
    for (int32_t i = 0; i < 136; ++i) {
        // The step is half of 365.25 days in seconds. The last switch, 135 * 15778800 =
        // 2130138000, still fits in int32_t. Table and message are filled together, so both sides
        // search the same switches.
        table.emplace_back(i * 15778800, i % 2 == 0 ? 3600 : 7200);
        message->Write(table.back().first).Write(table.back().second);
    }
    comm.OnMessage(message.release());
}

}  // namespace

int main(int argc, char** argv)
{
    SetSdkLogToStderr(false);
    const SArguments arguments(argc, argv);
    CReport report("QueltoSDK application-manager client");
    for (int round = 0; round < arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round + 1);
        // Declared before the client that keeps its address, so it outlives it. A new client each
        // round makes every load start empty.
        SNoSink sink;
        CAMComm comm(&sink);
        Greet(comm);
        // The owner lookups need the loaded table, so asking for either figure runs both.
        if (arguments.Runs("competitors") || arguments.Runs("owners")) {
            auto messages = Messages();
            // A second set, because OnMessage uses its messages up while the baseline still has to
            // read its own. Both are built before the clock starts.
            auto owned = Messages();
            int64_t start = NowNs();
            for (auto& m : owned)
                comm.OnMessage(m.release());
            const double ms = static_cast<double>(NowNs() - start) / 1e6;
            SMaps maps;
            start = NowNs();
            for (auto& m : messages)
                maps.Take(*m);
            const double base = static_cast<double>(NowNs() - start) / 1e6;
            if (comm.Competitors().GetCount() != kCompetitors || maps.byId.size() != kCompetitors)
                std::fprintf(stderr, "competitors lost\n");
            report.Add("10,000 competitors + 1,000 batches of 10", "ms", EBetter::kLower, "three unordered_maps", ms,
                       base);

            std::mt19937 random(3);
            std::vector<uint32_t> numbers(kLookups);
            // Draws from 500000 to 510099. The backups are 500001 to 510000, so 100 of the 10,100
            // possible numbers have no owner and misses are timed too.
            for (uint32_t& n : numbers)
                n = 500000 + random() % (kCompetitors + 100);
            uint64_t found = 0;
            start = NowNs();
            for (uint32_t n : numbers)
                found += comm.FindTransponderOwner(n) != nullptr;
            const double lookups = static_cast<double>(NowNs() - start) / 1e6;
            // Points into the client's own items, so the table must not change while the scan
            // runs.
            std::vector<const kor_competitor*> flat;
            for (auto* c : comm.Competitors().GetItems())
                flat.push_back(&c->m_block);
            uint64_t scanned = 0;
            start = NowNs();
            for (uint32_t n : numbers)
                for (const kor_competitor* c : flat)
                    if (((c->flags & 1) != 0 && c->maintransponder == n) ||
                        ((c->flags & 2) != 0 && c->backuptransponder == n)) {
                        // Stops at the first match, so that a number counts once, like the single
                        // owner the client returns.
                        ++scanned;
                        break;
                    }
            const double scan = static_cast<double>(NowNs() - start) / 1e6;
            if (found != scanned)
                std::fprintf(stderr, "owners differ: %llu %llu\n", static_cast<unsigned long long>(found),
                             static_cast<unsigned long long>(scanned));
            report.Add("10^6 FindTransponderOwner", "ms", EBetter::kLower, "linear scan", lookups, scan);
        }
        if (arguments.Runs("zones")) {
            std::vector<std::pair<int32_t, int32_t>> table;
            ZoneMessage(comm, table);
            std::mt19937_64 random(5);
            // Microseconds from 1970 up to 2145916800 s, which is 136 * 15778800: one step past
            // the last switch.
            std::vector<int64_t> times(kLookups);
            for (int64_t& t : times)
                t = static_cast<int64_t>(random() % (uint64_t{2145916800} * 1000000));
            int64_t sum = 0;
            int64_t start = NowNs();
            for (int64_t t : times)
                sum += comm.GetTimezoneCorrection(t);
            const double ms = static_cast<double>(NowNs() - start) / 1e6;
            int64_t expected = 0;
            start = NowNs();
            for (int64_t t : times) {
                const int64_t seconds = t / 1000000;
                // Finds the first switch after the time; the one before it is in force. 20,000,000
                // s lies between 15778800 and 31557600, so the offset is 7200 s. The first switch
                // is at 0, so these times do not reach the begin() case.
                auto at = std::upper_bound(table.begin(), table.end(), seconds,
                                           [](int64_t s, const auto& entry) { return s < entry.first; });
                // Widened before multiplying, since 7200 * 1000000 does not fit in 32 bits.
                expected += int64_t{(at == table.begin() ? at : at - 1)->second} * 1000000;
            }
            const double base = static_cast<double>(NowNs() - start) / 1e6;
            if (sum != expected)
                std::fprintf(stderr, "corrections differ\n");
            report.Add("10^6 time-zone corrections", "ms", EBetter::kLower, "upper_bound over the table", ms, base);
        }
    }
    report.Print();
    return 0;
}
