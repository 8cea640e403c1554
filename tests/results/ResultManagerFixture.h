#pragma once
// The result manager on the test thread: bound to a stand-in container that records what it
// sends and answers its synchronous requests from a script, started on a temporary shared
// folder, following a data manager (module 4 on the same kernel) that has sent the full data
// set of tests/data/golden/dataset.bin. Messages of the data manager and of client modules are
// built here and handed to the module as its container would.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/TrackDefinition.h"
#include "framework/kernel/Message.h"
#include "server/ClientList.h"
#include "server/results/ResultManager.h"
#include "tests/data/GoldenFile.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {

constexpr uint32_t kServerKernel = 4100;
constexpr int64_t kClientComputer = 0x0000CC0000DD00EEll;

struct SClientAddress {
    uint16_t module;
    uint32_t kernel;
    int64_t computer;
};
constexpr SClientAddress kClientA{0x38, 7001, kClientComputer};
constexpr SClientAddress kClientB{0x39, 7001, kClientComputer};
constexpr SClientAddress kClientC{0x38, 7002, kClientComputer};

// Ids of the golden data set.
constexpr uint32_t kGoldenTrack = 0x21;
constexpr uint32_t kGoldenRun = 0x40000005;
constexpr uint32_t kGoldenEvent = 0x80000007;
constexpr uint32_t kGoldenMerge = 0x20000003;
// The objects AddOwnObjects adds: a root event on its own track, and a run of it.
constexpr uint32_t kOwnTrack = 0x31;
constexpr uint32_t kOwnEvent = 0x80000031;
constexpr uint32_t kOwnRun = 0x40000031;

inline std::vector<uint8_t> BytesOf(const CMessage& m) { return {m.GetData(), m.GetData() + m.GetLength()}; }

inline std::vector<uint8_t> Serialized(CTTObject& object)
{
    CTTBuffer buffer(64);
    object.Serialize(buffer, false);
    return BufferBytes(buffer);
}

class ResultManagerFixture : public ::testing::Test {
public:
    ResultManagerFixture()
    {
        m_sent.Bind(m_manager, CResultManager::kModuleId, kServerKernel, kTestComputer);
        m_manager.KernelSendRequest = [this](CMessage* m) -> CMessage* {
            std::unique_ptr<CMessage> request(m);
            request->Rewind();
            m_requests.push_back(request->GetType());
            return answer ? answer(*request) : nullptr;
        };
        m_manager.OnInitialize();
        m_manager.OnModuleChanged(4, kServerKernel, kTestComputer, 1);
        Deliver(*FromDataManager(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("dm-host"); }));
        const std::vector<uint8_t> golden = ReadGolden("dataset.bin");
        Deliver(*FromDataManager(
            DATA_FULL_SET, [&](CMessage& m) { m.WriteRaw(golden.data(), static_cast<uint32_t>(golden.size())); }));
        Clear();
    }

    // The answer of the data manager to a child request: the owner id and empty lists.
    static CMessage* EmptyChildren(CMessage& request)
    {
        uint32_t id = 0;
        request.Read(id);
        auto* reply = new CMessage(request.GetType(), request);
        reply->Write(id).Write(static_cast<uint32_t>(0));
        if (request.GetType() == RUN_SUBSCRIBE)
            reply->Write(static_cast<uint32_t>(0));
        return reply;
    }

    static std::unique_ptr<CMessage> Message(uint16_t type, uint16_t module, uint32_t kernel, int64_t computer,
                                             const std::function<void(CMessage&)>& fill, int ctx1, int ctx2)
    {
        auto m = std::make_unique<CMessage>(type, CResultManager::kModuleId, kServerKernel, kTestComputer);
        m->SetSource(module, kernel, computer);
        m->SetContext(MakeContext(ctx1, ctx2));
        if (fill)
            fill(*m);
        m->Rewind();
        return m;
    }
    static std::unique_ptr<CMessage> FromDataManager(uint16_t type, const std::function<void(CMessage&)>& fill = {},
                                                     int ctx1 = 0, int ctx2 = 0)
    {
        return Message(type, 4, kServerKernel, kTestComputer, fill, ctx1, ctx2);
    }
    static std::unique_ptr<CMessage> FromClient(const SClientAddress& client, uint16_t type,
                                                const std::function<void(CMessage&)>& fill = {}, int ctx1 = 0,
                                                int ctx2 = 0)
    {
        return Message(type, client.module, client.kernel, client.computer, fill, ctx1, ctx2);
    }
    static std::function<void(CMessage&)> Raw(const std::vector<uint8_t>& bytes)
    {
        return [bytes](CMessage& m) { m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size())); };
    }
    static std::function<void(CMessage&)> Id(uint32_t id)
    {
        return [id](CMessage& m) { m.Write(id); };
    }

    // The module's reply, rewound; null for none.
    std::unique_ptr<CMessage> Deliver(CMessage& message)
    {
        std::unique_ptr<CMessage> reply(m_manager.HandleMessage(&message));
        if (reply != nullptr)
            reply->Rewind();
        return reply;
    }
    std::unique_ptr<CMessage> Deliver(std::unique_ptr<CMessage> message) { return Deliver(*message); }

    std::unique_ptr<CMessage> Subscribe(const SClientAddress& client, uint32_t flag,
                                        uint32_t protocol = CResultManager::kProtocol)
    {
        return Deliver(FromClient(client, DATA_SUBSCRIBE, [&](CMessage& m) { m.Write(flag).Write(protocol); }));
    }

    // What was sent to an address (kernel requests and log items left out), in order.
    std::vector<CMessage*> SentTo(uint16_t module, uint32_t kernel, int64_t computer) const
    {
        std::vector<CMessage*> out;
        for (CMessage* m : m_sent.Messages())
            if (m->GetDestModule() == module && m->GetDestKernel() == kernel && m->GetDestComputer() == computer)
                out.push_back(m);
        return out;
    }
    std::vector<CMessage*> SentTo(const SClientAddress& client) const
    {
        return SentTo(client.module, client.kernel, client.computer);
    }
    std::vector<CMessage*> SentToDataManager() const { return SentTo(4, kServerKernel, kTestComputer); }
    static std::vector<uint16_t> Types(const std::vector<CMessage*>& messages)
    {
        std::vector<uint16_t> types;
        for (const CMessage* m : messages)
            types.push_back(m->GetType());
        return types;
    }

    bool InMain(const SClientAddress& c)
    {
        return m_manager.GetMainClients().FindClientByAddress(c.module, c.kernel, c.computer, 0, 0, 0) != nullptr;
    }
    bool InDataOnly(const SClientAddress& c)
    {
        return m_manager.GetDataOnlyClients().FindClientByAddress(c.module, c.kernel, c.computer, 0, 0, 0) != nullptr;
    }

    CData& Data() { return *m_manager.GetData(); }
    CResultTable* Table(uint32_t runId) { return dynamic_cast<CResultTable*>(Data().GetRun(runId)); }

    // A track, a root event on it and a run of that event, added by the data manager.
    void AddOwnObjects()
    {
        m_track.m_id = kOwnTrack;
        m_track.SetLength(1200.0);
        m_event.m_id = kOwnEvent;
        m_event.m_trackId = kOwnTrack;
        OwnRun(m_run);
        Deliver(FromDataManager(TRACK_ADD, Raw(Serialized(m_track))));
        Deliver(FromDataManager(EVENT_ADD, Raw(Serialized(m_event))));
        Deliver(FromDataManager(RUN_ADD, Raw(Serialized(m_run))));
        Clear();
    }

    // The layout's timelines and sections as the data manager adds them, in file order, on
    // the track of AddOwnObjects.
    void LoadTrackLayout(const std::string& path)
    {
        CTrackDefinition definition("Tracks\\resultrow.xml");
        ASSERT_TRUE(definition.Load(path));
        int order = 0;
        for (CModifyTimeline* t = definition.GetFirstTimeline(); t != nullptr; t = definition.GetNextTimeline()) {
            t->m_order = static_cast<uint8_t>(order++);
            Deliver(FromDataManager(TIMELINE_ADD, [&](CMessage& m) {
                m.Write(kOwnTrack);
                t->Serialize(m, false);
            }));
        }
        order = 0;
        for (CModifySection* s = definition.GetFirstSection(); s != nullptr; s = definition.GetNextSection()) {
            s->m_order = static_cast<uint8_t>(order++);
            Deliver(FromDataManager(SECTION_ADD, [&](CMessage& m) {
                m.Write(kOwnTrack);
                s->Serialize(m, false);
            }));
        }
    }

    // The run that AddOwnObjects adds.
    static void OwnRun(CBaseRun& run)
    {
        run.m_id = kOwnRun;
        run.m_eventId = kOwnEvent;
        run.SetIgnoredTimelines({0x0101, 0x0102});
    }

    void Clear()
    {
        m_sent.Clear();
        m_requests.clear();
    }

    TestEnvironment m_env{CPackage::kProgramServer};
    TempFolder m_shared{"results"};
    SentMessages m_sent;
    // Scripted answers to the module's synchronous requests; null: no answer.
    std::function<CMessage*(CMessage&)> answer = &EmptyChildren;
    std::vector<uint16_t> m_requests;
    // After the recorder and the answers: the module's views and tables still send as it goes.
    CResultManager m_manager{m_shared.Path()};
    CBaseTrack m_track;
    CBaseEvent m_event;
    CBaseRun m_run;
};

}  // namespace ravelo::test
