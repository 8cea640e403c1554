// Sequences of console messages to the data manager (module 4) and the result manager (module 5)
// of one process, each input on a fresh data folder. The modules talk to each other as the
// kernel would carry it: what one sends to the other is handed to it, requests of module 5 are
// answered by module 4 at once, and what goes to consoles is dropped. The input is a list of
// messages: u8 target (bit 0: module 5, bit 1: a request), u16 type, u16 payload length, the
// payload; a short last one is cut. At the end each module's timer runs once and the modules go;
// both started again on the folder take what they left.

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "fuzz/FuzzSupport.h"
#include "server/DataManager.h"
#include "server/results/ResultManager.h"

using namespace ravelo;

namespace {

constexpr uint32_t kServerKernel = 100;
constexpr int64_t kServerComputer = 0x0000665544332211ll;
constexpr uint16_t kConsoleModule = 0x38;
constexpr uint32_t kConsoleKernel = 77;
constexpr int64_t kConsoleComputer = 0x0000112233445566ll;
// Messages the two modules may pass each other for one input message, so that a loop between
// them is cut rather than run for ever.
constexpr int kMaxPassedOn = 100000;

// Modules 4 and 5 on one folder, as one kernel holds them.
class CServerPair {
public:
    explicit CServerPair(const std::string& folder) : m_dm(folder), m_rm(folder)
    {
        Bind(m_dm, m_dmContainer, CDataManager::kModuleId);
        Bind(m_rm, m_rmContainer, CResultManager::kModuleId);
        m_rm.KernelSendRequest = [this](CMessage* msg) -> CMessage* {
            std::unique_ptr<CMessage> request(msg);
            request->Rewind();
            if (request->GetDestModule() != CDataManager::kModuleId)
                return nullptr;
            std::unique_ptr<CMessage> reply(m_dm.HandleMessage(request.get()));
            if (reply != nullptr) {
                reply->SetSource(CDataManager::kModuleId, kServerKernel, kServerComputer);
                reply->Rewind();
            }
            return reply.release();
        };
        m_dm.OnInitialize();
        m_rm.OnInitialize();
        m_dm.OnModuleChanged(CResultManager::kModuleId, kServerKernel, kServerComputer, 1);
        m_rm.OnModuleChanged(CDataManager::kModuleId, kServerKernel, kServerComputer, 1);
        Pump();
    }

    // A message of the console: to module 4 or 5, handled with all it sets off between them.
    void FromConsole(uint8_t target, uint16_t type, const uint8_t* payload, uint16_t length)
    {
        const uint16_t module = (target & 1) != 0 ? CResultManager::kModuleId : CDataManager::kModuleId;
        auto msg = std::make_unique<CMessage>(type, module, kServerKernel, kServerComputer);
        msg->SetSource(kConsoleModule, kConsoleKernel, kConsoleComputer);
        msg->SetFlags((target & 2) != 0, false, 0, msg->GetVersion());
        if (length > 0)
            msg->WriteRaw(payload, length);
        msg->Rewind();
        m_queue.push_back(std::move(msg));
        Pump();
    }

    void RunTimers()
    {
        m_rm.OnTimer();
        m_dm.OnTimer();
        Pump();
    }

private:
    void Bind(CBaseModule& module, std::unique_ptr<CModuleContainer>& container, uint16_t id)
    {
        container = std::make_unique<CModuleContainer>(id, kServerKernel, kServerComputer, nullptr, nullptr);
        module.SetContainer(container.get());
        module.SetModuleId(id);
        module.KernelSendMessage = [this, id](CMessage* msg) {
            std::unique_ptr<CMessage> owned(msg);
            // The kernel stamps the sender.
            owned->SetSource(id, kServerKernel, kServerComputer);
            owned->Rewind();
            m_queue.push_back(std::move(owned));
            return true;
        };
    }

    void Pump()
    {
        for (int passed = 0; !m_queue.empty() && passed < kMaxPassedOn; ++passed) {
            std::unique_ptr<CMessage> msg = std::move(m_queue.front());
            m_queue.pop_front();
            const bool local = msg->GetDestKernel() == kServerKernel && msg->GetDestComputer() == kServerComputer;
            CBaseModule* module = nullptr;
            if (local && msg->GetDestModule() == CDataManager::kModuleId)
                module = &m_dm;
            else if (local && msg->GetDestModule() == CResultManager::kModuleId)
                module = &m_rm;
            if (module == nullptr)
                continue;  // to a console, or a log item
            std::unique_ptr<CMessage> reply(module->HandleMessage(msg.get()));
            if (reply != nullptr) {
                reply->SetSource(msg->GetDestModule(), kServerKernel, kServerComputer);
                reply->Rewind();
                m_queue.push_back(std::move(reply));
            }
        }
        m_queue.clear();
    }

    // In this order: what the modules send as they go still has a queue, and their containers
    // outlive them.
    std::deque<std::unique_ptr<CMessage>> m_queue;
    std::unique_ptr<CModuleContainer> m_dmContainer;
    std::unique_ptr<CModuleContainer> m_rmContainer;
    CDataManager m_dm;
    CResultManager m_rm;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ravelo::test::TempFolder folder("fuzz-servers");
    const std::string shared = folder.Path() + "/";
    {
        CServerPair servers(shared);
        for (size_t at = 0; at + 5 <= size;) {
            const uint8_t target = data[at];
            uint16_t type = 0;
            uint16_t length = 0;
            std::memcpy(&type, data + at + 1, sizeof type);
            std::memcpy(&length, data + at + 3, sizeof length);
            at += 5;
            length = static_cast<uint16_t>(std::min<size_t>(length, size - at));
            servers.FromConsole(target, type, data + at, length);
            at += length;
        }
        servers.RunTimers();
    }
    // What was saved is what the next start reads: it must not take the module down.
    CServerPair again(shared);
    return 0;
}
