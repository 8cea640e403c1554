// A scripted decoder manager (module 3) and N6 data manager (module 19) in a
// server program of their own, for the link tests of their clients. What the
// modules receive they write to stdout; module 3 answers a registration with
// its manager value and sends what stdin tells it to every registered client.
//
//   DMPeer --type 0 --modules 3[,19] [--tick ms] [--handshake ms]
//
// Lines written, each beginning with the module id:
//   "<id> got <type> from <kernel> <payload hex>"
//   "3 sent <type> to <n>" after a stdin line "3 send <type> <hex>"
//   "3 sent 80 to <n>" after a stdin line "3 passings <count> <transponder>": count messages 80
//   of one passing each, transponders counting up from the one given, as fast as they go
// Module 19 answers 599 with its export switch and takes 596 as the new
// switch, which it announces with 599.

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/BasePassing.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMMessages.h"
#include "tests/data/DataProgram.h"
#include "tests/data/StoreTestObjects.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;

constexpr uint32_t kManagerValue = 0x0301;

class ScriptedManager : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand) {
            RunCommand(*msg);
            return nullptr;
        }
        Say(std::to_string(GetModuleId()) + " got " + std::to_string(msg->GetType()) + " from " +
            std::to_string(msg->GetSourceKernel()) + " " + HexBytes(msg->GetData(), msg->GetLength()));
        return GetModuleId() == N6_DATA_MANAGER_MODULE ? AnswerN6(*msg) : AnswerDecoderManager(*msg);
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }

private:
    CMessage* AnswerDecoderManager(CMessage& msg)
    {
        switch (msg.GetType()) {
        case DM_REGISTER: {
            m_clients.push_back(msg.GetSource());
            auto* reply = new CMessage(DM_REGISTER, msg);
            reply->Write(kManagerValue).WriteText("scripted");
            return reply;
        }
        case DM_UNREGISTER:
            std::erase(m_clients, msg.GetSource());
            return nullptr;
        default:
            return nullptr;
        }
    }

    CMessage* AnswerN6(CMessage& msg)
    {
        if (msg.GetType() == N6_SET_EXPORT_SWITCH)
            msg.Read(m_exportSwitch);
        if (msg.GetType() != N6_EXPORT_SWITCH && msg.GetType() != N6_SET_EXPORT_SWITCH)
            return nullptr;
        auto* answer = new CMessage(N6_EXPORT_SWITCH, msg);
        answer->Write(m_exportSwitch);
        return answer;
    }

    void RunCommand(CMessage& msg)
    {
        std::string line;
        msg.ReadText(line);
        std::istringstream in(line);
        std::string verb;
        unsigned type = 0;
        std::string hex;
        in >> verb >> type >> hex;
        if (verb == "passings") {
            SendPassings(type, static_cast<uint32_t>(std::stoul(hex)));
            return;
        }
        if (verb != "send")
            return;
        SendToAll(static_cast<uint16_t>(type), FromHex(hex));
        Say(std::to_string(GetModuleId()) + " sent " + std::to_string(type) + " to " +
            std::to_string(m_clients.size()));
    }

    void SendToAll(uint16_t type, const std::string& payload)
    {
        for (const SMessageAddress& client : m_clients) {
            auto* m = new CMessage(type, client.module, client.kernel, client.computer);
            m->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
            SendMessage(m);
        }
    }

    void SendPassings(unsigned count, uint32_t transponder)
    {
        for (unsigned i = 0; i < count; ++i) {
            CTTBuffer buffer(96);
            buffer.Write(uint32_t{0}).Write(uint32_t{1});
            CBasePassing passing(i + 1);
            passing.m_transponder = transponder + i;
            passing.m_timelineId = 1;
            passing.SetTime(int64_t{1000} * (i + 1));
            passing.Serialize(buffer, false);
            SendToAll(DM_PASSINGS, std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()));
        }
        Say(std::to_string(GetModuleId()) + " sent " + std::to_string(DM_PASSINGS) + " to " +
            std::to_string(m_clients.size()));
    }

    std::vector<SMessageAddress> m_clients;
    uint32_t m_exportSwitch = 0;
};

CBaseModule* MakeScripted() { return new ScriptedManager(); }

}  // namespace

int main(int argc, char** argv)
{
    const auto args = ParseArguments(argc, argv);
    std::vector<uint16_t> modules;
    std::istringstream list(args.count("--modules") ? args.at("--modules") : "3");
    for (std::string id; std::getline(list, id, ',');)
        modules.push_back(static_cast<uint16_t>(std::stoul(id, nullptr, 0)));
    return RunProgram(args, modules, &MakeScripted);
}
