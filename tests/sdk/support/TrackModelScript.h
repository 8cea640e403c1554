#pragma once
// The track-model tests' common parts: an observer that writes what the client reports as lines,
// the scripted track of tests/sdk/appliance/tm.py and the routes routes.py works out for it.

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "sdk/trackmodel/TMComm.h"
#include "tests/sdk/support/ContainerBatches.h"
#include "tests/sdk/support/ScriptJson.h"

namespace ravelo::test {

// Each report as one line: "sector 2 r0 [21,22]" (kind, request id, ids of the list).
class TMRecorder : public quelto::CTMCommObserver {
public:
    void OnModuleStarted() override { lines.push_back("started"); }
    void OnModuleStopped() override { lines.push_back("stopped"); }
    void OnModuleReset() override { lines.push_back("reset"); }
    void OnSystemSetupSubscribed(uint32_t setupId) override { lines.push_back("setup " + std::to_string(setupId)); }
    void OnSectorsChanged(uint32_t kind, uint32_t requestId,
                          const quelto::CCursorVector<quelto::CTMSector>& list) override
    {
        Add("sector", kind, requestId, list);
        if (during)
            during();
    }
    void OnSegmentsChanged(uint32_t kind, uint32_t requestId,
                           const quelto::CCursorVector<quelto::CTMSegment>& list) override
    {
        Add("segment", kind, requestId, list);
    }

    std::vector<std::string> lines;
    // Called inside every sector report, after its line is written.
    std::function<void()> during;

private:
    template <class T>
    void Add(const char* what, uint32_t kind, uint32_t requestId, const quelto::CCursorVector<T>& list)
    {
        quelto::CCursorVector<T> copy = list;
        lines.push_back(Line(what, kind, requestId, copy));
    }
};

inline Json::Value TrackScript(const std::string& arguments)
{
    Json::Value parsed = ScriptJson("tm.py", arguments);
    EXPECT_FALSE(parsed.isNull()) << "tm.py " << arguments;
    return parsed;
}

// The scripted track, kind name -> items.
inline Json::Value ScriptedTrack() { return TrackScript("track"); }

// routes.py's answer for the scripted track, with segment lengths changed ({"104": 450}).
inline Json::Value ScriptedRoutes(const std::string& lengths = "")
{
    return TrackScript(lengths.empty() ? "routes" : "routes '" + lengths + "'");
}

// Every sector's route ids and length, and every sequence's list, as expected.
inline void ExpectRoutes(quelto::CTMComm& comm, const Json::Value& expected)
{
    ASSERT_EQ(expected["sectors"].size(), 4u);
    auto ids = [](const Json::Value& list) {
        std::vector<uint32_t> out;
        for (const Json::Value& id : list)
            out.push_back(id.asUInt());
        return out;
    };
    for (const std::string& key : expected["sectors"].getMemberNames()) {
        SCOPED_TRACE("sector " + key);
        quelto::CTMSector* sector = comm.FindSector(static_cast<uint32_t>(std::stoul(key)));
        ASSERT_NE(sector, nullptr);
        EXPECT_EQ(sector->SequenceSegments().Ids(), ids(expected["sectors"][key]["ids"]));
        EXPECT_EQ(sector->GetLength(), expected["sectors"][key]["length"].asInt64());
    }
    for (const std::string& key : expected["sequences"].getMemberNames()) {
        SCOPED_TRACE("sequence " + key);
        quelto::CTMSequence* sequence = comm.FindSequence(static_cast<uint32_t>(std::stoul(key)));
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(sequence->SequenceSegments().Ids(), ids(expected["sequences"][key]));
    }
}

}  // namespace ravelo::test
