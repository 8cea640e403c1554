#pragma once
// The app feed: follows the console's tracks, events and runs views, the current track's
// timelines and sections, the current run's views, passings, lap times and section times, and
// the competitor lists (CompetitorTracker), turns each change into one serialised View and
// queues the same bytes for every client of its server (port 50050, every address of this
// computer; the feed is unauthenticated). A client that connects gets, on the next tick of
// ProcessNewClient, a snapshot of everything followed, then the live changes. Connections are
// taken only after the runs view's first data.
//
// Threads: everything on the thread of the result-manager client (the console's user-interface
// thread) but OnNewClient and OnClientRemoved, which the server thread calls. m_lock guards
// the waiting clients; ProcessNewClient holds it for one client's whole snapshot, so the
// server thread never destroys a client that a snapshot is being queued for.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "Libraries/DistributionPage/AppFeed/CompetitorTracker.h"
#include "Libraries/DistributionPage/RISObserver.h"
#include "Libraries/DistributionPage/RISTCPServer.h"
#include "framework/data/Subjects.h"
#include "framework/views/DMCommObserver.h"
#include "framework/views/RMLapView.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseTrack;
class CDMComm;
class CRMComm;
class CRun;
class CTTView;

class CProtoBufFeed : public CTTViewObserver,
                      public CEventsObserver,
                      public CDMCommObserver,
                      public CTimelinesObserver,
                      public CSectionsObserver,
                      public CRISObserver,
                      public CAnnouncementsObserver,
                      public CPassingsObserver,
                      public CRMLapViewObserver {
public:
    static constexpr uint16_t kPort = 50050;
    static constexpr int kMaxClients = 10;
    static constexpr const char* kServerName = "RIS";

    // One client as the settings dialog lists it.
    struct QueueInfo_t {
        std::string text;
        uint32_t handle = 0;
        uint32_t address = 0;  // network byte order
        uint32_t key = 0;
        uint32_t owner = 0;
        uint32_t value = 0;
        uint32_t counters[3] = {0, 0, 0};
        bool flag = false;
    };

    // Follows the event views and the current track; the server is made, not started.
    CProtoBufFeed(CRMComm* client, CDMComm* decoders);
    ~CProtoBufFeed() override;

    // On: the server starts on the port and, with no current run, the data's active run
    // becomes current. Off: the server stops and drops every client.
    void Enable(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    // The run selection: a null run or the current one changes nothing; otherwise the current
    // run is released and, while enabled, the run is attached and its snapshot goes to all;
    // while disabled no run stays current.
    void SetRun(CRun* run);
    CRun* GetCurrentRun() const { return m_run; }
    CBaseTrack* GetCurrentTrack() const { return m_track; }

    void ReleaseRun();
    void AttachRun();
    // The current run's passings, lap times and section times to the client, or all for null.
    void SendRunSnapshot(CRISSocket* client);
    void SendTrackSnapshot(CBaseTrack* track, CRISSocket* client);
    // The snapshot of the first waiting client; the owner calls it every second.
    void ProcessNewClient();

    std::string GetStatusText();
    // The listening port once started (50050 unless overridden), else the port last given.
    uint16_t GetPort() const;
    size_t GetWaitingClientCount();
    CRISTCPServer& GetServer() { return *m_server; }

    void RefreshClientList();
    QueueInfo_t* GetFirstClient();
    QueueInfo_t* GetNextClient();
    QueueInfo_t* FindClient(uint32_t handle);
    BasePBView* FindBuilder(const CTTView& view);

    // CRISObserver, on the server thread.
    void OnNewClient(CRISSocket* client) override;
    void OnClientRemoved(CRISSocket* client) override;

    void OnViewOpened(CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    void Update(int action, CBaseTimeline* timeline, int value1, int value2, CTimelinesSubject* subject) override;
    void Update(int action, CBaseSection* section, int value1, int value2, CSectionsSubject* subject) override;
    void Update(int action, CObjectVector<CBasePassing>* passings, int value1, int value2) override;
    // The current run or track being destroyed is forgotten.
    void SubjectGone(CPassingsSubject* subject) override;
    void SubjectGone(CTimelinesSubject* subject) override;
    void OnDecoderChanged(CDMDecoder* decoder) override;
    void OnLapViewLoaded(CRMLapView& view) override;
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnLapViewCleared(CRMLapView&) override {}
    void OnSectionResultAdded(CRMLapView& view, const CRMSectionResult& result) override;
    void OnSectionResultsLoaded(CRMLapView& view) override;

private:
    void SubscribeEventViews();
    CBaseTrack* FindCurrentTrack();
    void FollowTrack(CBaseTrack* track);
    // Switched on and an app linked: a change is built for the apps only then, since one that
    // links later gets the whole state in its snapshot.
    bool Building();
    void Send(const std::vector<uint8_t>& bytes, CRISSocket* client);
    uint16_t ConfiguredPort() const;
    CRMLapView* HeldLapView() const;

    CRun* m_run = nullptr;          // not owned
    CBaseTrack* m_track = nullptr;  // not owned
    CRMComm* m_client;              // not owned
    CDMComm* m_decoders;            // not owned; may be null
    std::unique_ptr<CRISTCPServer> m_server;
    CRMLapView* m_lapView = nullptr;  // owned by the client; see HeldLapView
    uint32_t m_lapViewRunId = 0;
    std::string m_statusText;
    bool m_enabled = false;
    bool m_runsViewSeen = false;
    std::vector<std::string> m_eventViewNames;
    std::vector<std::string> m_runViewNames;
    std::vector<CTTView*> m_eventViews;  // not owned
    std::vector<CTTView*> m_runViews;    // not owned
    std::vector<std::unique_ptr<BasePBView>> m_builders;
    // Guards m_waiting.
    std::mutex m_lock;
    std::vector<CRISSocket*> m_waiting;  // not owned; the server tells of each one it removes
    std::map<uint32_t, std::unique_ptr<QueueInfo_t>> m_clientEntries;
    std::map<uint32_t, std::unique_ptr<QueueInfo_t>>::iterator m_clientCursor;
    std::unique_ptr<CompetitorTracker> m_tracker;
};

}  // namespace ravelo
