// QueltoSDK's track-model client: a track of 200 loops and 500 sequence segments (a main sequence
// round the loops, a second one of short cuts over two and three loops) with 40 sectors, half of
// them routed every way and half by the first way found. A one-segment change goes through CTMComm;
// the figure is the time from the message to the last OnSectorsChanged. Beside it the simplest
// route computation: a plain breadth-first search of the same graph for every sector, summing
// the segments' lengths. A plain program: each figure is the median of the rounds.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "sdk/core/Message.h"
#include "sdk/trackmodel/TMComm.h"

using namespace ravelo::bench;
using namespace quelto;

namespace {

// One list of edges feeds both sides of the comparison. Load turns it into record batches for
// CTMComm, and main indexes the same edges by entry loop for SearchSector. The track must be
// loaded before the rounds start; then each client round sends a new length for segment 7 and
// reads the time that SLastSectors noted. The search rounds make the same change in a plain array
// of lengths. A track that fails to load or a change without a sector report ends the program with
// 1.
constexpr uint32_t kLoops = 200;
constexpr uint32_t kShortCuts2 = 200;
constexpr uint32_t kShortCuts3 = 100;
constexpr uint32_t kSectors = 40;
constexpr uint32_t kSolution = 1;
constexpr int kRounds = 200;

struct SEdge {
    uint32_t id, sequence, order, entry, exit;
};

// The main sequence (11) round the ring, then the short cuts (12).
std::vector<SEdge> Edges()
{
    std::vector<SEdge> edges;
    // Ids run on through the three loops: 1 to 200, 201 to 400, 401 to 500. Id minus one is
    // therefore the index into the edges and lengths, which Load and SearchSector rely on. The
    // remainder closes the ring, so the edge from loop 199 leads to 0.
    for (uint32_t i = 0; i < kLoops; ++i)
        edges.push_back({i + 1, 11, i, i, (i + 1) % kLoops});
    for (uint32_t i = 0; i < kShortCuts2; ++i)
        edges.push_back({kLoops + i + 1, 12, i, i, (i + 2) % kLoops});
    // The order goes on from 200 within sequence 12, after the cuts over two loops. These cuts
    // start at even loops only; the last runs from 198 to 1.
    for (uint32_t i = 0; i < kShortCuts3; ++i)
        edges.push_back({kLoops + kShortCuts2 + i + 1, 12, kShortCuts2 + i, i * 2, (i * 2 + 3) % kLoops});
    return edges;
}

template <class T>
std::unique_ptr<CMessage> Batch(uint32_t id, uint32_t count, const std::function<void(uint32_t, T&)>& fill)
{
    // Records are numbered from 1 before fill runs, so fill sets just what differs. With a count
    // of 0 fill is never called and may be empty.
    auto message = std::make_unique<CMessage>(id, 0, 0, kTMVersion);
    message->SetSource(kTMModule, 0);
    message->Write(count);
    for (uint32_t i = 0; i < count; ++i) {
        T record(0, i + 1);
        fill(i, record);
        record.Serialize(*message, false);
    }
    // Writing leaves the position at the end; the receiver has to read from the start.
    message->Rewind();
    return message;
}

// The word is written for the setup subscription alone; other ids go out without a body.
CMessage* Message(uint32_t id, uint32_t word = 0)
{
    auto* message = new CMessage(id, 0, 0, kTMVersion);
    message->SetSource(kTMModule, 0);
    if (id == CTMComm::kSubscribeSetup)
        message->Write(word);
    message->Rewind();
    return message;
}

// Segment i + 1 under sequence segment i + 1, 100 + i long.
std::unique_ptr<CMessage> SegmentChange(uint32_t id, int64_t length)
{
    return Batch<CTMSegment>(0x13001C, 1, [&](uint32_t, CTMSegment& s) {
        // Replaces the number 1 that Batch gave to its single record.
        s.m_block.id = id;
        s.m_block.length = length;
    });
}

// Each report overwrites the time, so after a change it holds the last one. Zero means no report
// came, which is why main clears it before each round.
struct SLastSectors : CTMCommObserver {
    int64_t at = 0;
    void OnSectorsChanged(uint32_t, uint32_t, const CCursorVector<CTMSector>&) override { at = NowNs(); }
};

void Load(CTMComm& comm, const std::vector<SEdge>& edges)
{
    comm.OnMessage(Message(CTMComm::kStarted));
    // Relies on the kinds from kSectors to kGroups being consecutive numbers.
    for (uint32_t kind = CTMComm::kSectors; kind <= CTMComm::kGroups; ++kind)
        comm.RequestObjectData(true, kind);
    comm.SubscribeSystemSetup(0);
    comm.OnMessage(Message(CTMComm::kSubscribeSetup, 0));
    const auto count = static_cast<uint32_t>(edges.size());
    comm.OnMessage(Batch<CTMTrackSolutionGroup>(0x130016, 0, {}).release());
    comm.OnMessage(Batch<CTMTrackSolution>(0x130006, 1, [](uint32_t, CTMTrackSolution&) {}).release());
    // Segment i + 1 gets length 100 + i; main fills its array for the search with the same values.
    comm.OnMessage(
        Batch<CTMSegment>(0x13001A, count, [](uint32_t i, CTMSegment& s) { s.m_block.length = 100 + i; }).release());
    comm.OnMessage(Batch<CTMSequence>(0x13000A, 2, [](uint32_t i, CTMSequence& s) {
                       // Ids 11 and 12 are the sequence numbers that Edges gives its edges.
                       s.m_block.id = 11 + i;
                       s.m_block.tracksolutionid = kSolution;
                       s.m_block.weight = i + 1;
                   }).release());
    comm.OnMessage(Batch<CTMSequenceSegment>(0x13000E, count, [&](uint32_t i, CTMSequenceSegment& p) {
                       p.m_block.tracksolutionid = kSolution;
                       p.m_block.sequenceid = edges[i].sequence;
                       p.m_block.segmentid = i + 1;
                       p.m_block.order = edges[i].order;
                       p.m_block.entryloopid = edges[i].entry;
                       p.m_block.exitloopid = edges[i].exit;
                   }).release());
    comm.OnMessage(Batch<CTMSector>(0x130012, kSectors, [](uint32_t i, CTMSector& s) {
                       s.m_block.tracksolutionid = kSolution;
                       s.m_block.order = i;
                       // Even sectors get 0 and odd ones 8, which makes two groups of 20.
                       s.m_block.flags = i % 2 == 0 ? 0 : 8;
                       s.m_block.entryloopid = i * 5;
                       s.m_block.exitloopid = i * 5 + 5;
                   }).release());
}

// Breadth-first from the sector's entry loop: the edges of the first path found to its exit loop
// and the sum of their segments' lengths.
int64_t SearchSector(const std::map<uint32_t, std::vector<const SEdge*>>& out, const std::vector<int64_t>& lengths,
                     uint32_t entry, uint32_t exit, std::vector<uint32_t>& ids)
{
    // Holds the edge by which each loop was first reached. The entry loop has null, which ends the
    // walk back.
    std::map<uint32_t, const SEdge*> via;
    std::deque<uint32_t> queue{entry};
    via[entry] = nullptr;
    while (!queue.empty() && via.find(exit) == via.end()) {
        const uint32_t loop = queue.front();
        queue.pop_front();
        const auto found = out.find(loop);
        if (found == out.end())
            continue;
        // emplace refuses a loop already reached, so the first edge found stays and no loop is
        // queued twice.
        for (const SEdge* edge : found->second)
            if (via.emplace(edge->exit, edge).second)
                queue.push_back(edge->exit);
    }
    ids.clear();
    int64_t length = 0;
    // Walks back from the exit; an unreached exit gives no ids and length 0. From loop 0 to 5,
    // loop 2 is reached by edge 201 and loop 5 by edge 402, so the sum is 300 + 501 = 801.
    for (auto step = via.find(exit); step != via.end() && step->second != nullptr;
         step = via.find(step->second->entry)) {
        ids.push_back(step->second->id);
        length += lengths[step->second->id - 1];
    }
    // The ids were gathered from exit to entry.
    std::reverse(ids.begin(), ids.end());
    return length;
}

// Sorts its own copy and needs at least one value. For an even count it takes the upper of the two
// middle ones, index 100 of 200, and turns nanoseconds into microseconds.
double Median(std::vector<int64_t> ns)
{
    std::sort(ns.begin(), ns.end());
    return static_cast<double>(ns[ns.size() / 2]) / 1000.0;
}

}  // namespace

int main()
{
    const std::vector<SEdge> edges = Edges();
    CTMComm comm(nullptr);
    Load(comm, edges);
    SLastSectors last;
    // Attached after loading, so reports from the load do not reach it.
    last.Attach(comm);
    if (comm.SequenceSegments().GetCount() != edges.size() || comm.Sectors().GetCount() != kSectors) {
        std::fprintf(stderr, "the track did not load\n");
        return 1;
    }

    std::vector<int64_t> client;
    for (int round = 0; round < kRounds; ++round) {
        // Segment 7 was loaded with length 106 and then alternates between 100 and 101, so each
        // round brings a real change.
        auto change = SegmentChange(7, 100 + round % 2);
        last.at = 0;
        const int64_t start = NowNs();
        comm.OnMessage(change.release());
        // Tested straight after OnMessage, so the report has to come before that call returns.
        if (last.at == 0) {
            std::fprintf(stderr, "no sector report\n");
            return 1;
        }
        client.push_back(last.at - start);
    }

    // Points into edges, which must not change or go away while the search runs.
    std::map<uint32_t, std::vector<const SEdge*>> out;
    for (const SEdge& edge : edges)
        out[edge.entry].push_back(&edge);
    std::vector<int64_t> lengths(edges.size());
    for (size_t i = 0; i < lengths.size(); ++i)
        lengths[i] = 100 + static_cast<int64_t>(i);
    std::vector<int64_t> search;
    // Printed as a checksum, so the compiler cannot leave out the searches.
    int64_t sum = 0;
    std::vector<uint32_t> ids;
    for (int round = 0; round < kRounds; ++round) {
        // Index 6 is segment 7, the one the client rounds change.
        lengths[6] = 100 + round % 2;
        const int64_t start = NowNs();
        for (uint32_t i = 0; i < kSectors; ++i)
            sum += SearchSector(out, lengths, i * 5, i * 5 + 5, ids);
        search.push_back(NowNs() - start);
    }

    const double ours = Median(client);
    const double base = Median(search);
    std::printf("track of %u loops, %zu sequence segments, %u sectors; one segment changed (median of %d)\n", kLoops,
                edges.size(), kSectors, kRounds);
    std::printf("  CTMComm to the last OnSectorsChanged   %10.1f us\n", ours);
    std::printf("  breadth-first search of every sector   %10.1f us   (ratio %.1f; checksum %lld)\n", base, ours / base,
                static_cast<long long>(sum % 1000));
    return 0;
}
