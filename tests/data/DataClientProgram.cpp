// The console side of the data link tests: a console program whose main
// module owns a data store (its typed loader with the test entities) that
// follows a data module, and writes to stdout what the store tells.
//
//   DataClientProgram --type 3 --follow <module> --value-a <A> --value-b <B> [--connect port]
//
// Lines written besides those of StoreClientModule.h:
//   "commit true|false"     the result of a commit
//   the lines of "dump", ending with "end dump"
// Commands on stdin (after the module id 56): "newevent <name>", "modifyevent
// <id>", "commit <lo> <hi>", "dump"; "connect <port>" links to a server.

#include <cstdint>
#include <sstream>
#include <string>

#include "StoreClientModule.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;

constexpr uint16_t kMainModule = 0x38;

SFollow g_follow;

class ClientModule : public StoreClientModule<TestDataComm> {
public:
    ClientModule() : StoreClientModule(g_follow) {}

private:
    void RunCommand(const std::string& verb, std::istringstream& in) override
    {
        CData& data = Data();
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
                " sections=" + std::to_string(t->GetSectionCount()) +
                " records=" + std::to_string(t->GetTrackRecordCount()));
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
};

CBaseModule* MakeClient() { return new ClientModule(); }

}  // namespace

int main(int argc, char** argv)
{
    const auto args = ParseArguments(argc, argv);
    g_follow.module = static_cast<uint16_t>(Number(args, "--follow", g_follow.module));
    g_follow.valueA = Number(args, "--value-a", g_follow.valueA);
    g_follow.valueB = Number(args, "--value-b", g_follow.valueB);
    return RunProgram(args, {kMainModule}, &MakeClient);
}
