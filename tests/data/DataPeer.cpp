// The scripted data modules of the data link tests: a server program in its
// own process whose module 4 serves the data protocol as the data manager
// does (value A 0x01000000) and whose module 5 as a result manager does
// (value A 0x01010000). What they receive they write to stdout; what they
// send comes from the full data set file and from stdin.
//
//   DataPeer --type 0 --modules 4[,5] --dataset <file> [--tick ms] [--handshake ms]
//
// Lines written, each beginning with the module id:
//   "<id> got 0 from <kernel> B <b> A <a> accepted|refused"
//   "<id> got 1 from <kernel>", "<id> got 3 from <kernel>"
//   "<id> got <type> from <kernel> ctx <lo> <hi> <payload hex>" for anything else
//   "<id> sent <type> to <n>" after a stdin line "<id> send <type> <lo> <hi> <hex>",
//   which goes to every subscribed client.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DataProgram.h"
#include "StoreTestObjects.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;

std::vector<uint8_t> g_dataset;

class ScriptedDataModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        const std::string id = std::to_string(GetModuleId());
        const std::string from = " from " + std::to_string(msg->GetSourceKernel());
        switch (msg->GetType()) {
        case kCommand:
            RunCommand(*msg);
            return nullptr;
        case DATA_SUBSCRIBE: {
            uint32_t b = 0;
            uint32_t a = 0;
            msg->Read(b).Read(a);
            const bool accepted = a == Served();
            Say(id + " got 0" + from + " B " + std::to_string(b) + " A " + std::to_string(a) +
                (accepted ? " accepted" : " refused"));
            if (!accepted)
                return new CMessage(DATA_REFUSED, *msg);
            m_clients.push_back(msg->GetSource());
            auto* answer = new CMessage(DATA_SUBSCRIBE, *msg);
            answer->WriteText("data-host-" + id);
            return answer;
        }
        case DATA_RELOAD:
            Say(id + " got 1" + from);
            std::erase(m_clients, msg->GetSource());
            return nullptr;
        case DATA_FULL_SET: {
            Say(id + " got 3" + from);
            auto* answer = new CMessage(DATA_FULL_SET, *msg);
            answer->WriteRaw(g_dataset.data(), static_cast<uint32_t>(g_dataset.size()));
            return answer;
        }
        default:
            Say(id + " got " + std::to_string(msg->GetType()) + from + " ctx " + std::to_string(ContextLow(*msg)) +
                " " + std::to_string(ContextHigh(*msg)) + " " + HexBytes(msg->GetData(), msg->GetLength()));
            return nullptr;
        }
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }

private:
    uint32_t Served() const { return GetModuleId() == 5 ? CData::kResultManagerValue : CData::kDataManagerValue; }

    void RunCommand(CMessage& msg)
    {
        std::string line;
        msg.ReadText(line);
        std::istringstream in(line);
        std::string verb;
        unsigned type = 0;
        uint32_t lo = 0;
        uint32_t hi = 0;
        std::string hex;
        in >> verb >> type >> lo >> hi >> hex;
        if (verb != "send")
            return;
        const std::string payload = FromHex(hex);
        for (const SMessageAddress& client : m_clients) {
            auto* m = new CMessage(static_cast<uint16_t>(type), client.module, client.kernel, client.computer);
            m->SetContext(static_cast<int64_t>((static_cast<uint64_t>(hi) << 32) | lo));
            m->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
            SendMessage(m);
        }
        Say(std::to_string(GetModuleId()) + " sent " + std::to_string(type) + " to " +
            std::to_string(m_clients.size()));
    }

    std::vector<SMessageAddress> m_clients;
};

CBaseModule* MakeScripted() { return new ScriptedDataModule(); }

}  // namespace

int main(int argc, char** argv)
{
    const auto args = ParseArguments(argc, argv);
    if (auto it = args.find("--dataset"); it != args.end()) {
        std::ifstream in(it->second, std::ios::binary);
        g_dataset.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<uint16_t> modules;
    std::istringstream list(args.count("--modules") ? args.at("--modules") : "4");
    for (std::string id; std::getline(list, id, ',');)
        modules.push_back(static_cast<uint16_t>(std::stoul(id, nullptr, 0)));
    return RunProgram(args, modules, &MakeScripted);
}
