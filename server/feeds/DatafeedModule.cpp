/*
 * Routes three kinds of input to the feeds: console messages, the result manager's run changes and
 * the timer. Messages from the result manager go to the client, which reports back through
 * OnReady, OnReset and Update; these decide which run each feed follows. Console messages and the
 * periodic status requests share one path, ForwardToFeeds, which broadcasts what a feed answers.
 * The timer does nothing until OnReady has set the connected flag, and OnReset clears it again.
 */
#include "server/feeds/DatafeedModule.h"

#include <cstdio>

#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "platform/SerialLine.h"
#include "server/ClientList.h"
#include "server/feeds/DFSerialPort.h"
#include "server/feeds/MultiloopFeed.h"
#include "server/feeds/PracticeFeed.h"
#include "server/feeds/RISFeed.h"
#include "server/feeds/ScoreboardFeed.h"

namespace ravelo {

CBaseModule* CreateDataFeedModule() { return new CDatafeedModule(); }

ModuleDescriptor GetDataFeedModule()
{
    ModuleDescriptor descriptor;
    descriptor.moduleId = CDatafeedModule::kModuleId;
    std::snprintf(descriptor.name, sizeof descriptor.name, "%s", "Data feed");
    descriptor.threadFlag = 0;
    descriptor.factory = &CreateDataFeedModule;
    return descriptor;
}

CDatafeedModule::CDatafeedModule() = default;

CDatafeedModule::~CDatafeedModule()
{
    // The order follows who refers to whom. The run observer is removed while the client still
    // exists; the feeds and the practice feed hold references to the client, and the practice feed
    // also to the subscribers, so these two are released only after them.
    DetachRuns();
    // In list order; each writes its settings as it goes.
    for (std::unique_ptr<CDataFeed>& feed : m_feeds)
        feed.reset();
    m_feeds.clear();
    m_practice.reset();
    m_subscribers.reset();
    if (m_comm != nullptr)
        DetachComm(m_comm.get());
    m_comm.reset();
}

// --- Start ---------------------------------------------------------------------------------

void CDatafeedModule::OnInitialize()
{
    RAVELO_CHECK_THREAD(m_thread);
    m_comm = std::make_unique<CRMComm>(this, 1);
    m_subscribers = std::make_unique<CClientList>(this);
    m_feeds.push_back(CreateScoreboardFeed(*this, *m_comm));
    m_feeds.push_back(CreateMultiloopFeed(*this, *m_comm));
    m_feeds.push_back(CreateRISFeed(*this, *m_comm));
    AttachComm(m_comm.get());
    m_practice = std::make_unique<CPracticeFeed>(*this, *m_comm, *m_subscribers);
    // COMn takes bit n, so COM1 gives 0x2, COM31 gives 0x80000000 and bit 0 stays clear. A port 32
    // would shift past the width of the 32-bit mask. The probing happens once, so a device that
    // appears later is not in the mask.
    for (int port = 1; port <= kHighestComPort; ++port) {
        if (ProbeComPort(port))
            m_comPortMask |= 1u << port;
    }
    RegisterTimer(kTimerPeriodMs);
}

bool CDatafeedModule::ProbeComPort(int port) { return platform::ProbeSerialDevice(ComPortDevicePath(*this, port)); }

// --- Messages ------------------------------------------------------------------------------

CMessage* CDatafeedModule::HandleMessage(CMessage* msg)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (msg == nullptr || m_comm == nullptr)
        return nullptr;
    // Must stay ahead of the switch: whatever the result manager sends belongs to the client, even
    // if its type number equals one of the console types below.
    if (msg->GetSourceModule() == kResultManagerModule) {
        m_comm->OnMessage(*msg);
        return nullptr;
    }
    const uint16_t type = msg->GetType();
    switch (type) {
    case kSubscribe:
        return OnSubscribe(*msg);
    case kUnsubscribe:
        m_subscribers->RemoveClient(*msg, 0, 0, 0);
        return nullptr;
    case kScoreboardApply:
    case kMultiloopApply:
    case kRISApply:
        LogSettingsSource(*msg);
        ForwardToFeeds(type, *msg);
        return nullptr;
    default:
        break;
    }
    if ((type >= kScoreboardStatus && type <= kResetScoreboard) || (type >= kMultiloopStatus && type <= kRepeatRates) ||
        (type >= kRISStatus && type <= kRISApply)) {
        ForwardToFeeds(type, *msg);
        return nullptr;
    }
    DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", static_cast<unsigned>(type),
               static_cast<unsigned>(msg->GetSourceModule()), static_cast<unsigned>(msg->GetDestModule()));
    return nullptr;
}

// The subscriber is added first, then the reply is filled in a fixed order: host name, port mask,
// address count, addresses. Without a package the name is empty and the count is 0, so the layout
// stays the same.
CMessage* CDatafeedModule::OnSubscribe(CMessage& request)
{
    m_subscribers->AddClient(request, 0, 0, 0);
    auto* reply = new CMessage(kSubscribe, request);
    reply->WriteText(g_pPackage != nullptr ? g_pPackage->GetHostName() : std::string());
    reply->Write(m_comPortMask);
    const std::vector<uint32_t> addresses =
        g_pPackage != nullptr ? g_pPackage->GetAddressList() : std::vector<uint32_t>();
    reply->Write(static_cast<uint32_t>(addresses.size()));
    for (uint32_t address : addresses)
        reply->Write(address);
    return reply;
}

void CDatafeedModule::LogSettingsSource(const CMessage& message)
{
    WriteLog("datafeed",
             FormatText("Feed settings %u from module 0x%04X, kernel 0x%08X, computer 0x%016llX",
                        static_cast<unsigned>(message.GetType()), static_cast<unsigned>(message.GetSourceModule()),
                        static_cast<unsigned>(message.GetSourceKernel()),
                        static_cast<unsigned long long>(message.GetSourceComputer())),
             50, 0);
}

void CDatafeedModule::ForwardToFeeds(uint16_t type, CMessage& message)
{
    for (const std::unique_ptr<CDataFeed>& feed : m_feeds) {
        // The feeds read the same message in turn, so it is rewound for each; otherwise a feed
        // would start where the one before it stopped reading.
        message.SetPosition(0);
        std::unique_ptr<CMessage> answer = feed->OnMessage(type, message);
        // Settings may have turned the outputs on or off.
        feed->UpdateAttachment();
        if (answer != nullptr)
            Broadcast(*answer);
    }
}

void CDatafeedModule::Broadcast(const CMessage& message)
{
    if (m_subscribers != nullptr)
        m_subscribers->SendToClients(message, 0, 0, 0);
}

// Takes ownership: the subscribers are served by Broadcast, then the message is deleted, so the
// caller must not touch it afterwards. Null is ignored.
void CDatafeedModule::SendToClients(CMessage* msg, bool)
{
    if (msg == nullptr)
        return;
    Broadcast(*msg);
    delete msg;
}

void CDatafeedModule::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (m_comm != nullptr)
        m_comm->OnModuleChanged(moduleId, kernelId, computerId, active);
    // A module that went away also stops being a subscriber.
    if (active == 0 && m_subscribers != nullptr)
        m_subscribers->RemoveClientByAddress(moduleId, kernelId, computerId, 0, 0, 0);
}

// --- Timer ---------------------------------------------------------------------------------

void CDatafeedModule::OnTimer()
{
    RAVELO_CHECK_THREAD(m_thread);
    if (!m_connected)
        return;
    for (const std::unique_ptr<CDataFeed>& feed : m_feeds) {
        // Clients of a stream come and go without a message to this module, so each tick compares
        // the wish with the state. A feed whose first client connects opens its run at the next
        // tick, about 200 ms later at most when the timer is on time.
        feed->UpdateAttachment();
        feed->OnTimer(kTimerPeriodMs);
    }
    // The counter is raised before the test: ticks 1 to 10 pass, the 11th sends and sets it back
    // to 0, which makes one status round every 2200 ms. The empty requests take the same path as a
    // console's own status request.
    if (++m_tick > kStatusTicks) {
        for (uint16_t type : {kScoreboardStatus, kMultiloopStatus, kRISStatus}) {
            CMessage request(type, 0, 0, 0);
            ForwardToFeeds(type, request);
        }
        m_tick = 0;
    }
}

// --- The result manager and its runs ---------------------------------------------------------

void CDatafeedModule::OnReady()
{
    RAVELO_CHECK_THREAD(m_thread);
    if (m_connected)
        return;
    m_connected = true;
    // Observing starts before the first evaluation, which Update with action 0 does for the runs
    // already there. Later changes then arrive one run at a time.
    AttachRuns();
    Update(0, nullptr, 0, 0);
    if (m_practice != nullptr)
        m_practice->Start();
}

void CDatafeedModule::OnReset()
{
    RAVELO_CHECK_THREAD(m_thread);
    if (!m_connected)
        return;
    m_connected = false;
    // The feeds let go of their run before the module stops observing; once the flag is cleared
    // the timer no longer drives them.
    for (const std::unique_ptr<CDataFeed>& feed : m_feeds)
        feed->StopFollowing();
    DetachRuns();
    if (m_practice != nullptr)
        m_practice->Stop();
}

void CDatafeedModule::AttachRuns()
{
    if (m_runsAttached || m_comm == nullptr)
        return;
    m_comm->GetRMData().GetData()->CRunsSubject::AddObserver(this);
    m_runsAttached = true;
}

void CDatafeedModule::DetachRuns()
{
    if (!m_runsAttached || m_comm == nullptr)
        return;
    m_comm->GetRMData().GetData()->CRunsSubject::RemoveObserver(this);
    m_runsAttached = false;
}

void CDatafeedModule::Update(int action, CBaseRun* run, int, int)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (action != 0) {
        // Action 3: the run is deleted or leaves the store.
        if (run != nullptr)
            EvaluateRun(*run, action == 3);
        return;
    }
    // The writers that a feed opens walk the runs too: the ids first.
    std::vector<uint32_t> ids;
    // GetNextRun takes no position, so the client keeps it, and a nested walk would move it. Each
    // id is looked up again below because the run may be gone by then.
    for (CBaseRun* each = m_comm->GetFirstRun(); each != nullptr; each = m_comm->GetNextRun())
        ids.push_back(each->GetId());
    for (uint32_t id : ids) {
        if (CBaseRun* each = m_comm->GetRun(id))
            EvaluateRun(*each);
    }
}

// An active run takes over every feed that does not follow it yet. A followed run that merely
// stops being active stays followed until it is deleted, leaves the store or another active run
// replaces it. With a feed on run 7, an active run 9 moves it to 9, and a later change of 7 then
// leaves it there if 7 is inactive.
void CDatafeedModule::EvaluateRun(CBaseRun& run, bool gone)
{
    const uint32_t id = run.GetId();
    for (const std::unique_ptr<CDataFeed>& feed : m_feeds) {
        const bool follows = feed->IsFollowing() && feed->GetRunId() == id;
        // Taken before anything changes, so a followed run that is going away is still reported to
        // its feed before StopFollowing. An answer to this notice is dropped, not broadcast.
        if (follows) {
            CMessage changed(kRunChanged, 0, 0, 0);
            feed->OnMessage(kRunChanged, changed);
        }
        if (run.IsActive() && !follows && !gone) {
            feed->StopFollowing();
            feed->Follow(run);
        } else if ((gone || run.IsDeleted()) && follows) {
            feed->StopFollowing();
        }
    }
}

}  // namespace ravelo
