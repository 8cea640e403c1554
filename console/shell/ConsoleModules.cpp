#include "console/shell/ConsoleModules.h"

#include <algorithm>
#include <cstring>

#include "console/controls/ZTLDialog.h"
#include "framework/data/BaseEvent.h"
#include "framework/kernel/Message.h"

namespace ravelo {

namespace {

constexpr uint16_t kDecoderManagerModule = 3;
constexpr uint16_t kResultManagerModule = 5;
constexpr uint16_t kEventMessage = 50;

template <class T>
CBaseModule* Make()
{
    return new T();
}

}  // namespace

ModuleDescriptor MakeConsoleModuleDescriptor(uint16_t id, const char* name, ModuleDescriptor::Factory factory)
{
    ModuleDescriptor descriptor;
    descriptor.moduleId = id;
    std::memcpy(descriptor.name, name, std::min(std::strlen(name), sizeof descriptor.name));
    // On the window thread.
    descriptor.threadFlag = 1;
    descriptor.factory = factory;
    return descriptor;
}

void CSinglePageModule::OnInitialize()
{
    // The clients send through the module: they are made once the kernel's callbacks are bound.
    m_rmComm = std::make_unique<CRMComm>(this, 1);
    AttachComm(m_rmComm.get());
    if (m_withDecoderManager)
        m_dmComm = std::make_unique<CDMComm>(this);
}

CMessage* CSinglePageModule::HandleMessage(CMessage* msg)
{
    const uint16_t source = msg->GetSourceModule();
    if (source == kResultManagerModule && m_rmComm) {
        Rewrite(*msg);
        m_rmComm->OnMessage(*msg);
    } else if (source == kDecoderManagerModule && m_dmComm) {
        m_dmComm->OnMessage(*msg);
    }
    return nullptr;
}

void CSinglePageModule::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active)
{
    if (m_rmComm)
        m_rmComm->OnModuleChanged(moduleId, kernelId, computerId, active);
    if (m_dmComm)
        m_dmComm->OnModuleChanged(moduleId, kernelId, computerId, active);
}

void CSinglePageModule::OnReset() { CZTLDialog::CloseAllModalDialogs(); }

ModuleDescriptor CDiagnostics::GetDescriptor()
{
    return MakeConsoleModuleDescriptor(0x108, "Diagnostics Module", &Make<CDiagnostics>);
}

void CDiagnostics::RewriteEventMessage(CMessage& msg)
{
    msg.SetPosition(0);
    uint32_t id = 0;
    uint32_t eventId = 0;
    msg.Read(id).Read(eventId);
    CBaseEvent event;
    event.Serialize(msg, true);
    if (msg.IsReadFailed()) {
        msg.SetPosition(0);
        return;
    }
    event.m_id = id;
    event.m_flags = static_cast<uint8_t>(event.m_flags & ~CBaseEvent::kFlagActive);
    // The write form starts with the id.
    msg.SetPosition(0);
    event.Serialize(msg, false);
    msg.SetPosition(0);
}

void CDiagnostics::Rewrite(CMessage& msg)
{
    if (msg.GetType() == kEventMessage)
        RewriteEventMessage(msg);
}

ModuleDescriptor CResultMonitor::GetDescriptor()
{
    return MakeConsoleModuleDescriptor(0x106, "Result Monitor Module", &Make<CResultMonitor>);
}

ModuleDescriptor CTrackSimulator::GetDescriptor()
{
    return MakeConsoleModuleDescriptor(0x205, "TrackSimulator Module", &Make<CTrackSimulator>);
}

ModuleDescriptor CAnnouncer::GetDescriptor()
{
    return MakeConsoleModuleDescriptor(0x208, "Announcer Module", &Make<CAnnouncer>);
}

}  // namespace ravelo
