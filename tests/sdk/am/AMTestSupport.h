/*
 * Builds application-manager messages for tests and writes down what the client reports back. For
 * a batch, the script packs the items as hex, which is decoded and wrapped in a CMessage that
 * looks as if module 0x10 had sent it. On the other side the recorder turns callbacks into short
 * texts in the order they arrive, so a test can search for "switched 4" or count how often it
 * came.
 */
#pragma once
// Messages of module 0x10 packed by tests/sdk/appliance/am.py, the SDK's lines a call writes,
// and an observer of the application-manager client that records what it hears.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/appliance/AMComm.h"
#include "tests/sdk/support/ContainerBatches.h"
#include "tests/sdk/support/RecordingConnection.h"

namespace ravelo::test {

// The arguments go onto the command line as they are, so the caller does any quoting. A nonzero
// exit records a test failure but does not stop the test: whatever was printed is still returned.
inline std::string AmScript(const std::string& arguments)
{
    std::string output;
    const std::string command = "python3 " + std::string(RAVELO_SOURCE_DIR) + "/tests/sdk/appliance/am.py " + arguments;
    EXPECT_EQ(RunCommand(command, output), 0) << command;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// A message from module 0x10 with body bytes.
inline std::unique_ptr<quelto::CMessage> AmMessage(uint32_t id, const std::string& body, uint32_t version = 0x100000B,
                                                   uint32_t context = 0, uint32_t requestId = 0)
{
    auto message = std::make_unique<quelto::CMessage>(id, 0, 0, version);
    message->SetSource(0x10, 1);
    message->SetContextId(context);
    message->SetRequestId(requestId);
    message->WriteBlock(body.data(), body.size());
    // Reading has to start at the first body byte, not where the write ended.
    message->Rewind();
    return message;
}

// A batch of kind (systemsetup, competitor, log, session) as am.py packs it.
inline std::unique_ptr<quelto::CMessage> AmBatch(uint32_t id, const std::string& kind, const std::string& items,
                                                 uint32_t version = 0x100000B, uint32_t context = 0)
{
    // The version goes both to the script, in decimal (0x100000B as 16777227), and into the
    // message, so the packed layout and the version the reader sees agree. The single quotes keep
    // JSON items together as one argument, so items must not contain one.
    return AmMessage(id, FromHex(AmScript("batch " + kind + " " + std::to_string(version) + " '" + items + "'")),
                     version, context);
}

inline std::string BodyOf(const quelto::CTTBuffer& buffer)
{
    // The explicit length keeps zero bytes in the body.
    return std::string(reinterpret_cast<const char*>(buffer.GetBody()), buffer.GetBodyLength());
}

struct AmRecorder : quelto::CAMCommObserver {
    std::vector<std::string> events;
    std::vector<std::vector<uint32_t>> competitorLists;

    void OnReady() override { events.push_back("ready"); }
    void OnReset() override { events.push_back("reset"); }
    void OnRestart() override { events.push_back("restart"); }
    void OnSystemSetupSubscribed(int32_t id) override { events.push_back("subscribed " + std::to_string(id)); }
    void OnSystemSetupSwitched(int32_t id) override { events.push_back("switched " + std::to_string(id)); }
    void OnCompetitorsChanged(uint32_t kind, uint32_t requestId,
                              const quelto::CCursorVector<quelto::CAMCompetitor>& list) override
    {
        // The text holds the kind, then the count: a full list of 50 reads "competitors 0 50", one
        // inserted competitor "competitors 1 1". Tests compare these texts exactly.
        events.push_back("competitors " + std::to_string(kind) + " " + std::to_string(list.GetCount()));
        std::vector<uint32_t> ids;
        for (auto* c : list)
            ids.push_back(c->GetId());
        // Added for an empty list too, so the entries line up with the "competitors" events. Ids
        // are stored instead of pointers, so they stay readable whatever becomes of the objects.
        competitorLists.push_back(ids);
    }
    void OnSystemSetupsChanged(uint32_t kind, uint32_t requestId,
                               const quelto::CCursorVector<quelto::CAMSystemSetup>& list) override
    {
        events.push_back("setups " + std::to_string(kind) + " " + std::to_string(list.GetCount()));
    }
    void OnSystemSetupsReceived(uint32_t, const std::vector<quelto::CAMSystemSetup*>& list) override
    {
        events.push_back("received " + std::to_string(list.size()));
    }
    void OnDataBlocksChanged(uint32_t kind, uint32_t, const std::vector<quelto::CDataBlock*>& blocks) override
    {
        events.push_back("blocks " + std::to_string(kind) + " " + std::to_string(blocks.size()));
    }
    void OnTimezonesChanged(uint32_t kind, uint32_t, const std::vector<quelto::CAMTimezone*>& list) override
    {
        events.push_back("zones " + std::to_string(kind) + " " + std::to_string(list.size()));
    }
};

}  // namespace ravelo::test
