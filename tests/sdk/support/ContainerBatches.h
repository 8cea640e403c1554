#pragma once
// Table batches packed by tests/sdk/appliance/records.py from its record tables, and a sender that
// keeps what a container sends, for the tests of the SDK's containers.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sdk/core/Message.h"
#include "sdk/core/ZTLMessageQueue.h"
#include "sdk/objects/CursorVector.h"
#include "sdk/objects/MessageSink.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Command.h"

namespace ravelo::test {

// A message of id (version in the header) whose body records.py writes for the command line
// arguments; empty body on failure.
inline std::unique_ptr<quelto::CMessage> RecordsMessage(uint32_t id, uint32_t version, const std::string& arguments,
                                                        uint32_t requestId)
{
    std::string output;
    const std::string script = std::string(RAVELO_SOURCE_DIR) + "/tests/sdk/appliance/records.py";
    const std::string command = "python3 " + script + " " + arguments;
    EXPECT_EQ(RunCommand(command, output), 0) << command;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    const std::string body = FromHex(output);
    auto message = std::make_unique<quelto::CMessage>(id, 3, 0, version);
    message->SetRequestId(requestId);
    message->WriteBlock(body.data(), body.size());
    message->Rewind();
    return message;
}

// A message of id (version in the header) whose body is the batch of items (a JSON list of the
// kind's fields, unnamed ones at their defaults) as records.py packs it; empty body on failure.
inline std::unique_ptr<quelto::CMessage> PackedBatch(uint32_t id, const std::string& kind, uint32_t version,
                                                     const std::string& items, uint32_t requestId = 0)
{
    return RecordsMessage(id, version, "batch " + kind + " " + std::to_string(version) + " '" + items + "'", requestId);
}

// The same for the track model's kinds (a segment's "bitmask" as hex), from module 0x13 at its
// protocol 0x1000008.
inline std::unique_ptr<quelto::CMessage> PackedTrackBatch(uint32_t id, const std::string& kind,
                                                          const std::string& items, uint32_t requestId = 0)
{
    auto message = RecordsMessage(id, 0x1000008, "trackbatch " + kind + " '" + items + "'", requestId);
    message->SetSource(0x13, 0);
    return message;
}

// A notified list as its ids, "[1,2,3]".
template <class T>
std::string Ids(quelto::CCursorVector<T>& list)
{
    std::string out;
    for (T* item = list.GetHead(); item != nullptr; item = list.GetNext())
        out += (out.empty() ? "" : ",") + std::to_string(item->m_block.id);
    return "[" + out + "]";
}

// A notification as one line: "<what> <change kind> r<request id> [ids]".
template <class T>
std::string Line(const char* what, uint32_t kind, uint32_t requestId, quelto::CCursorVector<T>& list)
{
    return std::string(what) + " " + std::to_string(kind) + " r" + std::to_string(requestId) + " " + Ids(list);
}

// The shortest of runs timings of work() in seconds, for costs bounded by a ratio to a plain case
// of the same run.
template <class F>
double BestSeconds(F&& work, int runs = 3)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    return best;
}

class RecordingSink : public quelto::CMessageSink {
public:
    void SendMessage(quelto::CMessage* message) override { sent.emplace_back(message); }
    std::vector<std::unique_ptr<quelto::CMessage>> sent;
};

// A module client's sending queue that keeps what it is given.
class RecordingQueue : public quelto::CBaseMessageQueue {
public:
    void Push(quelto::CMessage* message) override { sent.emplace_back(message); }
    uint64_t GetQueuedBytes() override { return 0; }
    // The ids sent so far, and forgets them.
    std::vector<uint32_t> TakeIds()
    {
        std::vector<uint32_t> ids;
        for (const auto& m : sent)
            ids.push_back(m->GetId());
        sent.clear();
        return ids;
    }
    std::vector<std::unique_ptr<quelto::CMessage>> sent;
};

}  // namespace ravelo::test
