/*
 * Runs a one-page console module between the kernel's callbacks and its window. OnInitialize makes
 * the window and the clients, HandleMessage feeds each client by the message's source, and the
 * other callbacks pass keys, log items and module states on to the window. The page comes and goes
 * with the data: OnSubscribed adds it, OnReady starts it and OnReset drops it, all three deferred
 * so that they do not cut in on an open dialog's loop. The concrete modules add their descriptors,
 * and the diagnostics module also rewrites event messages on their way in.
 */
#include "console/shell/ConsoleModules.h"

#include <algorithm>
#include <cstring>

#include "console/controls/ModalLoops.h"
#include "console/controls/ZTLDialog.h"
#include "console/shell/ConsoleWindow.h"
#include "console/shell/FrameLibraryDialog.h"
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
    // A name longer than the field is cut to the field's size, so the copy stays inside the
    // descriptor.
    std::memcpy(descriptor.name, name, std::min(std::strlen(name), sizeof descriptor.name));
    // On the window thread.
    descriptor.threadFlag = 1;
    descriptor.factory = factory;
    return descriptor;
}

CSinglePageModule::~CSinglePageModule()
{
    // The window goes before the clients because its page was given raw pointers to them. Left to
    // the members' own order the clients would go first, as they are declared after the window.
    if (m_childWnd) {
        m_childWnd->SavePlacement();
        m_childWnd.reset();
    }
    m_dmComm.reset();
    m_rmComm.reset();
}

void CSinglePageModule::OnInitialize()
{
    // The clients send through the module: they are made once the kernel's callbacks are bound.
    m_childWnd = std::make_unique<CFrameLibraryChildWnd>();
    m_rmComm = std::make_unique<CRMComm>(this, 1);
    AttachComm(m_rmComm.get());
    if (m_withDecoderManager)
        m_dmComm = std::make_unique<CDMComm>(this);
    IConsoleWindow* window = ConsoleMainWindow();
    m_childWnd->SetSection(m_frameName);
    m_childWnd->Create(m_frameName, QRect(), window != nullptr ? window->GetMdiArea() : nullptr);
    // Needs the result manager's client already made: the container is given that client's data.
    m_childWnd->CreatePageContainer(this, m_rmComm->GetData(), nullptr);
    m_childWnd->GetContainer()->SetModuleText(m_titleKey);
}

CMessage* CSinglePageModule::HandleMessage(CMessage* msg)
{
    const uint16_t source = msg->GetSourceModule();
    if (source == kResultManagerModule && m_rmComm) {
        // The client must read the rewritten form, so this comes before OnMessage. Decoder manager
        // messages are not rewritten.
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
    if (m_childWnd)
        m_childWnd->OnModuleState(moduleId, kernelId, computerId, static_cast<int>(active));
}

void CSinglePageModule::OnLogItem(const CLogItem& item)
{
    if (m_childWnd)
        m_childWnd->OnLogItem(item);
}

void CSinglePageModule::OnKey(uint32_t key, int64_t time)
{
    if (m_childWnd)
        m_childWnd->OnHotKey(static_cast<int>(key), time);
}

// Without a window nothing can object, so the module agrees to close.
bool CSinglePageModule::OnShutdownRequested() { return !m_childWnd || m_childWnd->CanClose(); }

void CSinglePageModule::OnSubscribed()
{
    if (!m_childWnd)
        return;
    // Behind a reset whose page waits for the dialogs' loops.
    AfterWaitingWork(m_childWnd.get(), [this] {
        // A subscription accepted again while the page stands (a link that came back is answered
        // more than once) keeps that one page.
        if (!m_childWnd->HasPages()) {
            SPageServices services;
            services.module = this;
            services.rmComm = m_rmComm.get();
            services.dmComm = m_dmComm.get();
            if (std::unique_ptr<CFrameLibraryPage> page = MakePage(m_pageKind, services))
                m_childWnd->AddPage(std::move(page));
        }
        m_childWnd->OnConsoleReady();
    });
}

void CSinglePageModule::OnReset()
{
    CZTLDialog::CloseAllModalDialogs();
    // A dialog may live on the page's stack: the page goes once the dialogs' loops have returned.
    if (m_childWnd)
        AfterModalLoops(m_childWnd.get(), [this] { m_childWnd->ResetPages(); });
}

void CSinglePageModule::OnReady()
{
    // Waits the same way as OnSubscribed, so the pages are not started ahead of a reset still held
    // back by a dialog.
    if (m_childWnd)
        AfterWaitingWork(m_childWnd.get(), [this] { m_childWnd->StartPages(); });
}

void CSinglePageModule::OnActiveRunChanged(CBaseRun* run)
{
    if (m_childWnd)
        m_childWnd->OnActiveRunChanged(run);
}

ModuleDescriptor CDiagnostics::GetDescriptor()
{
    return MakeConsoleModuleDescriptor(0x108, "Diagnostics Module", &Make<CDiagnostics>);
}

void CDiagnostics::RewriteEventMessage(CMessage& msg)
{
    msg.SetPosition(0);
    uint32_t id = 0;
    uint32_t eventId = 0;
    // Two 32-bit values stand before the event: the first becomes its id below, the second is read
    // only to step over it.
    msg.Read(id).Read(eventId);
    CBaseEvent event;
    event.Serialize(msg, true);
    // A message that cannot be read in this form is rewound and reaches the client with its
    // content untouched.
    if (msg.IsReadFailed()) {
        msg.SetPosition(0);
        return;
    }
    event.m_id = id;
    // Clears one bit and keeps the rest: flags 0x07 become 0x05. The cast is needed because the
    // operators widen the byte to int.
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
