// The console side of the data link tests: a console program whose main
// module owns a data store (its typed loader with the test entities) that
// follows a data module, and writes to stdout what the store tells.
//
//   DataClientProgram --type 3 --follow <module> --value-a <A> --value-b <B> [--connect port]
//
// Lines written:
//   "log <line>"            each store log line (StoreTestObjects.h), as it happens
//   "log kernel ALL_MODULES"  the store asked the kernel for its modules
//   "follow <computer hex> tracks=<n> events=<n>"   the followed instance changed
//   "commit true|false"     the result of a commit
//   the lines of "dump", ending with "end dump"
// Commands on stdin (after the module id 56): "newevent <name>", "modifyevent
// <id>", "commit <lo> <hi>", "dump"; "connect <port>" links to a server.

#include <cstdint>
#include <sstream>
#include <string>

#include "DataProgram.h"
#include "StoreTestObjects.h"
#include "framework/data/BaseDataComm.h"
#include "framework/kernel/KernelMessages.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;

constexpr uint16_t kMainModule = 0x38;

uint16_t g_follow = 4;
uint32_t g_valueA = CData::kDataManagerValue;
uint32_t g_valueB = 1;

class ClientModule : public CBaseModule {
public:
    ClientModule() : m_observers(*m_comm.GetData()) {}

    void OnInitialize() override
    {
        auto send = KernelSendMessage;
        KernelSendMessage = [send](CMessage* m) {
            if (m->GetType() == ALL_MODULES && m->GetDestModule() == 0)
                Note("kernel ALL_MODULES");
            return send(m);
        };
        m_comm.GetData()->Open(g_follow, g_valueA, g_valueB);
        Flush();
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        CData& data = *m_comm.GetData();
        const int64_t before = data.GetModuleComputerId();
        data.OnModuleChanged(moduleId, kernelId, computerId, static_cast<int>(active));
        Flush();
        if (data.GetModuleComputerId() != before)
            Say("follow " + Hex64(data.GetModuleComputerId()) + " tracks=" +
                std::to_string(Count(&CBaseDataComm::GetFirstTrack, &CBaseDataComm::GetNextTrack)) + " events=" +
                std::to_string(Count(&CBaseDataComm::GetFirstEvent, &CBaseDataComm::GetNextEvent)));
    }
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand)
            RunCommand(*msg);
        else if (msg->GetSourceModule() == g_follow)
            m_comm.OnMessage(*msg);
        Flush();
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }

private:
    template <class T>
    int Count(T* (CBaseDataComm::*first)(), T* (CBaseDataComm::*next)())
    {
        CData& data = *m_comm.GetData();
        int n = 0;
        for (T* o = (data.*first)(); o != nullptr; o = (data.*next)())
            ++n;
        return n;
    }

    void Flush()
    {
        for (const std::string& line : StoreLog())
            Say("log " + line);
        StoreLog().clear();
    }

    void RunCommand(CMessage& msg)
    {
        std::string line;
        msg.ReadText(line);
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        CData& data = *m_comm.GetData();
        if (verb == "newevent") {
            std::string name;
            in >> name;
            data.NewEvent(nullptr)->m_name = name;
        } else if (verb == "modifyevent") {
            std::string id;
            in >> id;
            if (CBaseEvent* event = data.GetEvent(static_cast<unsigned>(std::stoul(id, nullptr, 0))))
                data.ModifyEvent(event);
        } else if (verb == "commit") {
            int lo = 0;
            int hi = 0;
            in >> lo >> hi;
            Say(std::string("commit ") + (data.Commit(lo, hi) ? "true" : "false"));
        } else if (verb == "dump") {
            Dump(data);
        }
    }

    void Dump(CData& data)
    {
        Say("host " + data.GetServerHostName() + " subscribed=" + std::to_string(data.IsSubscribed()) +
            " loaded=" + std::to_string(m_comm.IsLoaded()));
        Say("fields " + std::to_string(data.GetFieldCount(0)) + " " + std::to_string(data.GetFieldCount(1)) + " " +
            std::to_string(data.GetFieldCount(2)) + " " + std::to_string(data.GetFieldCount(3)));
        for (CBaseTrack* t = data.GetFirstTrack(); t != nullptr; t = data.GetNextTrack())
            Say("track " + HexId(t->m_id) + " " + t->m_name + " timelines=" + std::to_string(t->GetTimelineCount()) +
                " sections=" + std::to_string(t->GetSectionCount()) + " records=" +
                std::to_string(t->GetTrackRecordCount()));
        for (CBaseEvent* e = data.GetFirstEvent(); e != nullptr; e = data.GetNextEvent()) {
            CBaseEvent* root = data.GetRootEvent(e);
            Say("event " + HexId(e->m_id) + " " + e->m_name + " root=" + (root ? HexId(root->m_id) : "none"));
        }
        for (CBaseRun* r = data.GetFirstRun(); r != nullptr; r = data.GetNextRun())
            Say("run " + HexId(r->m_id) + " " + r->m_name + " ranges=" + std::to_string(r->GetRangeCount()));
        for (CBaseMerge* m = data.GetFirstMerge(); m != nullptr; m = data.GetNextMerge())
            Say("merge " + HexId(m->m_id) + " " + m->m_name + " runs=" + std::to_string(m->GetRunCount()));
        for (CBaseTxTranslation* t = data.GetFirstTxTranslation(); t != nullptr; t = data.GetNextTxTranslation())
            Say("translation " + HexId(t->m_id) + " " + t->m_text);
        for (CBaseNotification* n = data.GetFirstNotification(); n != nullptr; n = data.GetNextNotification())
            Say("notification " + HexId(n->m_id) + " " + n->m_text);
        if (CBaseChampionship* c = data.GetChampionship(4))
            Say("championship 4 " + c->m_definition);
        for (const auto& [name, value] : data.GetParameterSet().GetTexts())
            Say("setting " + name + "=" + value);
        Say(std::string("default track ") + (data.GetDefaultTrack() ? HexId(data.GetDefaultTrack()->m_id) : "none"));
        Say(std::string("default run ") + (data.GetDefaultRun() ? HexId(data.GetDefaultRun()->m_id) : "none"));
        Say(std::string("active run ") + (data.GetActiveRun() ? HexId(data.GetActiveRun()->m_id) : "none"));
        Say("end dump");
    }

    LoggingCallback m_callback;
    TestDataComm m_comm{this, &m_callback};
    StoreObservers m_observers;
};

CBaseModule* MakeClient() { return new ClientModule(); }

} // namespace

int main(int argc, char** argv)
{
    const auto args = ParseArguments(argc, argv);
    g_follow = static_cast<uint16_t>(Number(args, "--follow", g_follow));
    g_valueA = Number(args, "--value-a", g_valueA);
    g_valueB = Number(args, "--value-b", g_valueB);
    return RunProgram(args, {kMainModule}, &MakeClient);
}
