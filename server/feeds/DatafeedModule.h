#pragma once
// Module 32 of RaveloServer, "Data feed": live timing of the active run for
// scoreboards and other timing systems. It owns the scoreboard, multiloop and
// RIS feeds and the practice feed, reads everything through its own
// result-manager client, makes every feed follow the active run (a feed opens
// the run's views only while its outputs are on or it has a client), serves
// the consoles' feed status and settings messages and drives the feeds with a
// 200 ms timer.
//
// Thread: everything of the module, its observers and its feeds runs on the
// module's container thread; the feeds' TCP servers and serial ports have
// threads of their own and are only handed texts.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/data/Subjects.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ThreadCheck.h"
#include "framework/views/DatafeedMessages.h"
#include "framework/views/RMCommObserver.h"
#include "server/feeds/DataFeed.h"

namespace ravelo {

class CClientList;
class CMessage;
class CPracticeFeed;
class CRMComm;

class CDatafeedModule : public CBaseModule, public CRMCommObserver, public CRunsObserver {
public:
    static constexpr uint16_t kModuleId = 32;
    static constexpr uint16_t kResultManagerModule = 5;
    static constexpr uint32_t kTimerPeriodMs = 200;
    // Status goes out when the tick counter passes this: every eleventh tick.
    static constexpr uint32_t kStatusTicks = 10;
    static constexpr int kHighestComPort = 31;

    using EMessage = datafeed::EMessage;
    using enum datafeed::EMessage;

    CDatafeedModule();
    // The feeds go in list order (each writes its settings), then the practice
    // feed, the subscribers and the client.
    ~CDatafeedModule() override;

    // --- CBaseModule ---
    CMessage* HandleMessage(CMessage* msg) override;
    // A copy to every subscriber; msg is deleted.
    void SendToClients(CMessage* msg, bool flag) override;
    void OnInitialize() override;
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override;
    void OnTimer() override;

    // --- CRMCommObserver ---
    // The client's data and view names are there: every run is evaluated and
    // the practice feed starts.
    void OnReady() override;
    // The client lost its data: no feed follows a run, the practice feed stops.
    void OnReset() override;

    // --- CRunsObserver ---
    void Update(int action, CBaseRun* run, int value1, int value2) override;

    // Each feed in turn; a message a feed returns goes to every subscriber.
    void ForwardToFeeds(uint16_t type, CMessage& message);
    // gone: the run is deleted or leaves the store, so no feed follows it.
    void EvaluateRun(CBaseRun& run, bool gone = false);
    // A copy of the message to every subscriber; the message stays the caller's.
    void Broadcast(const CMessage& message);

    const std::vector<std::unique_ptr<CDataFeed>>& GetFeeds() const { return m_feeds; }
    CRMComm* GetComm() const { return m_comm.get(); }
    CClientList* GetSubscribers() const { return m_subscribers.get(); }
    CPracticeFeed* GetPracticeFeed() const { return m_practice.get(); }
    uint32_t GetComPortMask() const { return m_comPortMask; }
    bool IsConnected() const { return m_connected; }

    // COMn's mapped device node is there (nothing is opened).
    bool ProbeComPort(int port);

private:
    CMessage* OnSubscribe(CMessage& request);
    // Who sent a settings block, at priority 50: any kernel peer may turn
    // outputs on, move ports and open serial lines.
    void LogSettingsSource(const CMessage& message);
    void AttachRuns();
    void DetachRuns();

    std::unique_ptr<CRMComm> m_comm;
    std::unique_ptr<CClientList> m_subscribers;
    std::vector<std::unique_ptr<CDataFeed>> m_feeds;
    std::unique_ptr<CPracticeFeed> m_practice;
    uint32_t m_tick = 0;
    uint32_t m_comPortMask = 0;
    bool m_connected = false;
    bool m_runsAttached = false;
    [[no_unique_address]] CThreadCheck m_thread;  // the module's container thread
};

// Module 32's descriptor; its factory makes an empty module.
ModuleDescriptor GetDataFeedModule();
CBaseModule* CreateDataFeedModule();

}  // namespace ravelo
