/*
 * Runs the console's main module as a switchboard between the kernel and five client proxies.
 * OnInitialize builds the proxies, HandleMessage gives each incoming message to the proxy of the
 * module that sent it, and OnModuleChanged tells all of them about every change. Until
 * OnInitialize has run the proxies are null, so each use tests for null first. Commands for the
 * window leave through the function held by CommandSink, which the F11 key and a reset both call.
 */
#include "console/shell/Main.h"

#include "console/controls/ZTLDialog.h"
#include "console/shell/ConsoleModules.h"
#include "framework/kernel/Message.h"

namespace ravelo {

namespace {

constexpr uint16_t kFileServer = 1;
constexpr uint16_t kDecoderManager = 3;
constexpr uint16_t kDataManager = 4;
constexpr uint16_t kResultManager = 5;
constexpr uint16_t kN6DataManager = 19;
// The passings of every run: message 112 to the data manager.
constexpr uint16_t kPassingsRequest = 112;

// A plain function, so that the descriptor can hold a pointer to it; the new module belongs to
// whoever calls it.
CBaseModule* MakeMain() { return new CMain(); }

}  // namespace

ModuleDescriptor CMain::GetDescriptor() { return MakeConsoleModuleDescriptor(kModuleId, "Main Module", &MakeMain); }

// Returned by reference so that the same call both sets and reads the sink. It starts empty, and
// calling an empty std::function throws, hence the test before each call.
std::function<void(unsigned)>& CMain::CommandSink()
{
    static std::function<void(unsigned)> sink;
    return sink;
}

CMain::~CMain()
{
    // The data store's subjects outlive nothing that observes them here.
    m_dataStore.reset();
    // The proxies go in the reverse order of their creation, while the observer bases of this
    // object still exist.
    m_n6Comm.reset();
    m_wfComm.reset();
    m_dmComm.reset();
    m_rmComm.reset();
}

void CMain::OnInitialize()
{
    m_rmComm = std::make_unique<CRMComm>(this, 1);
    m_dmComm = std::make_unique<CDMComm>(this);
    m_wfComm = std::make_unique<CWFComm>(this);
    m_n6Comm = std::make_unique<CN6DataComm>(this);
    m_dataStore = std::make_unique<CClientDataComm>(this, nullptr);
    m_dataStore->GetData()->Open(kDataManager, 0x01000000, 1);
    CRMCommObserver::AttachComm(m_rmComm.get());
    // Both observer links need their proxies built, so they follow the creations above.
    m_dmComm->AddObserver(this);
    RegisterHotKey(kF11, true);
}

// Returns null for every message, as no reply is made here. A message for a proxy that is still
// null, or from a source not listed, is dropped.
CMessage* CMain::HandleMessage(CMessage* msg)
{
    switch (msg->GetSourceModule()) {
    case kFileServer:
        if (m_wfComm)
            m_wfComm->HandleMessage(*msg);
        break;
    case kDecoderManager:
        if (m_dmComm)
            m_dmComm->OnMessage(*msg);
        break;
    case kDataManager:
        if (m_dataStore)
            m_dataStore->OnMessage(*msg);
        break;
    case kResultManager:
        if (m_rmComm)
            m_rmComm->OnMessage(*msg);
        break;
    case kN6DataManager:
        if (m_n6Comm)
            m_n6Comm->OnMessage(*msg);
        break;
    case CMain::kModuleId:
        // Type 2: the pages go, and the client starts over as after a reset of its data.
        if (msg->GetType() == 2 && m_rmComm) {
            // Built on the stack and handed straight to the proxy, by the same entry that the
            // result manager's own messages take.
            CMessage restart(8, 0, 0, 0);
            m_rmComm->OnMessage(restart);
        }
        break;
    default:
        break;
    }
    return nullptr;
}

void CMain::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active)
{
    if (m_rmComm)
        m_rmComm->OnModuleChanged(moduleId, kernelId, computerId, active);
    if (m_dmComm)
        m_dmComm->OnModuleChanged(moduleId, kernelId, computerId, active);
    if (m_wfComm)
        m_wfComm->OnModuleChanged(moduleId, kernelId, computerId, active != 0);
    if (m_n6Comm)
        m_n6Comm->OnModuleChanged(moduleId, kernelId, computerId, active);
    if (m_dataStore)
        m_dataStore->GetData()->OnModuleChanged(moduleId, kernelId, computerId, static_cast<int>(active));
}

void CMain::OnKey(uint32_t key, int64_t)
{
    if (key == kF11 && CommandSink())
        CommandSink()(kToggleFullScreen);
}

void CMain::OnSubscribed()
{
    if (!m_dataStore)
        return;
    CData* data = m_dataStore->GetData();
    std::unique_ptr<CMessage> request = data->CreateMessage(kPassingsRequest);
    request->Write(0xFFFFFFFFu).Write(0u).Write(0xFFFFFFFFu);
    // The move leaves request empty, so everything must be written to it before this line.
    data->SendMessage(std::move(request));
}

void CMain::OnReset()
{
    // Full screen ends with the server's data.
    if (CommandSink())
        CommandSink()(0);
    CZTLDialog::CloseAllModalDialogs();
}

}  // namespace ravelo
