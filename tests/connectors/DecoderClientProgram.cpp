// The console side of the N6 link's server tests: a program with one module (0x38) on a kernel
// link to the server, which sends what its standard input says to module 3 and prints every message
// module 3 sends it. Passings are printed one per line with their delay since the geotrigger's time.
//
//   DecoderClientProgram --type 3 --connect <kernel port>
//   stdin:  56 send <type> <hex payload>
//   stdout: "READY ...", "MODULE3 UP", "got <type> <hex payload>",
//           "passing <id> <transponder> <decoder id> <timeline id> <utc time> <delay us>" per passing of
//           an 80, then the 80 itself as "got 80 <hex payload>"

#include <chrono>
#include <sstream>

#include "framework/data/BasePassing.h"
#include "framework/views/DMMessages.h"
#include "tests/data/DataProgram.h"
#include "tests/data/StoreTestObjects.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;

int64_t NowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class ClientModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand && msg->GetSourceModule() == 0x7777) {
            RunCommand(*msg);
            return nullptr;
        }
        if (msg->GetSourceModule() != DECODER_MANAGER_MODULE)
            return nullptr;
        if (msg->GetType() == DM_PASSINGS)
            PrintPassings(*msg);
        Say("got " + std::to_string(msg->GetType()) + " " + HexBytes(msg->GetData(), msg->GetLength()));
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        if (moduleId != DECODER_MANAGER_MODULE || active == 0)
            return;
        m_kernel = kernelId;
        m_computer = computerId;
        Say("MODULE3 UP");
    }

private:
    void RunCommand(CMessage& command)
    {
        std::string line;
        command.ReadText(line);
        std::istringstream in(line);
        std::string verb;
        unsigned type = 0;
        std::string hex;
        in >> verb >> type >> hex;
        if (verb != "send")
            return;
        auto* msg = new CMessage(static_cast<uint16_t>(type), DECODER_MANAGER_MODULE, m_kernel, m_computer);
        const std::string payload = FromHex(hex);
        msg->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        SendMessage(msg);
    }
    void PrintPassings(CMessage& msg)
    {
        const int64_t now = NowMicros();
        uint32_t marker = 0;
        uint32_t count = 0;
        msg.Read(marker).Read(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            msg.Read(id);
            CBasePassing p(id);
            p.Serialize(msg, true);
            if (msg.IsReadFailed())
                break;
            Say("passing " + std::to_string(p.m_id) + " " + std::to_string(p.m_transponder) + " " +
                std::to_string(p.m_decoderId) + " " + std::to_string(p.m_timelineId) + " " +
                std::to_string(p.m_utcTime) + " " + std::to_string(now - p.m_utcTime));
        }
    }

    uint32_t m_kernel = 0;
    int64_t m_computer = 0;
};

CBaseModule* MakeClient() { return new ClientModule(); }

}  // namespace

int main(int argc, char** argv) { return RunProgram(ParseArguments(argc, argv), {0x38}, &MakeClient); }
