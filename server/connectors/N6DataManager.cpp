#include "server/connectors/N6DataManager.h"

#include <cstdio>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"
#include "server/ClientList.h"
#include "server/connectors/N6DataConnector.h"

namespace ravelo {

namespace {

constexpr uint16_t kDecoderManagerModule = 3;
constexpr uint16_t kResultManagerModule = 5;

}  // namespace

CBaseModule* CreateN6DataManagerModule() { return new CN6DataManager(); }

ModuleDescriptor GetN6DataManagerModule()
{
    ModuleDescriptor descriptor;
    descriptor.moduleId = CN6DataManager::kModuleId;
    std::snprintf(descriptor.name, sizeof descriptor.name, "%s", "N6 Data Manager");
    descriptor.threadFlag = 0;
    descriptor.factory = &CreateN6DataManagerModule;
    return descriptor;
}

CN6DataManager::CN6DataManager() = default;

CN6DataManager::~CN6DataManager()
{
    m_connector.reset();
    m_clients.reset();
    m_decoderClient.reset();
    if (m_resultClient != nullptr)
        DetachComm(m_resultClient.get());
    m_resultClient.reset();
}

void CN6DataManager::OnInitialize()
{
    RAVELO_CHECK_THREAD(m_thread);
    m_resultClient = std::make_unique<CRMComm>(this, 1);
    AttachComm(m_resultClient.get());
    m_decoderClient = std::make_unique<CDMComm>(this);
    m_clients = std::make_unique<CClientList>(this);
    m_connector = std::make_unique<CN6DataConnector>(m_resultClient.get(), m_decoderClient.get(), this);
    LogExportState(m_connector->GetExportEnabled());
}

void CN6DataManager::LogExportState(uint32_t enabled)
{
    WriteLog("n6compexport", std::string("Competitor Export to N6 is ") + (enabled != 0 ? "enabled" : "disabled"), 100,
             0);
}

CMessage* CN6DataManager::HandleMessage(CMessage* msg)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (msg == nullptr || m_connector == nullptr)
        return nullptr;
    if (msg->GetSourceModule() == kDecoderManagerModule) {
        m_decoderClient->OnMessage(*msg);
        return nullptr;
    }
    if (msg->GetSourceModule() == kResultManagerModule) {
        m_resultClient->OnMessage(*msg);
        return nullptr;
    }
    switch (msg->GetType()) {
    case kSetExport: {
        uint32_t enabled = 0;
        msg->Read(enabled);
        if (msg->IsReadFailed())
            return nullptr;
        m_connector->SetExportEnabled(enabled);
        LogExportState(enabled);
        CMessage state(kExportState, *msg);
        state.Write(m_connector->GetExportEnabled());
        m_clients->SendToClients(state, 0, 0, 0);
        return nullptr;
    }
    case kExportState: {
        auto* reply = new CMessage(kExportState, *msg);
        reply->Write(m_connector->GetExportEnabled());
        return reply;
    }
    default:
        DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", static_cast<unsigned>(msg->GetType()),
                   static_cast<unsigned>(msg->GetSourceModule()), static_cast<unsigned>(msg->GetDestModule()));
        return nullptr;
    }
}

void CN6DataManager::SendToClients(CMessage* msg, bool) { SendMessage(msg); }

void CN6DataManager::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (m_resultClient == nullptr)
        return;
    m_resultClient->OnModuleChanged(moduleId, kernelId, computerId, active);
    m_decoderClient->OnModuleChanged(moduleId, kernelId, computerId, active);
    if (moduleId != kConsoleMainModule)
        return;
    if (active != 0) {
        if (m_clients->FindClientByAddress(moduleId, kernelId, computerId, 0, 0, 0) == nullptr)
            m_clients->AddClientByAddress(moduleId, kernelId, computerId, 0, 0, 0);
    } else {
        m_clients->RemoveClientByAddress(moduleId, kernelId, computerId, 0, 0, 0);
    }
}

void CN6DataManager::OnReset()
{
    if (m_connector != nullptr)
        m_connector->ReleaseViews();
}

void CN6DataManager::OnActiveRunChanged(CBaseRun* run)
{
    if (m_connector != nullptr)
        m_connector->FollowRun(run);
}

}  // namespace ravelo
