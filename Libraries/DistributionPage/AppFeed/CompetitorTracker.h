#pragma once
// Follows the competitor lists the app feed publishes: the list of owner 0x80000000 from the
// start, the lists of the active event's events and runs, and those of active runs. Each list
// is a private "lgView_Competitors" view with a CompetitorPBView once its columns are known;
// what the builders make goes to the feed's server. When the active event changes, every
// other list is dropped and the new event's are followed; a run or event that goes sends its
// list's delete notice first.
//
// Thread: the thread of the result-manager client (the console's user-interface thread); no
// locks of its own. The server queues from here.

#include <cstdint>
#include <memory>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/CompetitorPBView.h"
#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseEvent;
class CRISSocket;
class CRISTCPServer;
class CRMComm;

// The first event of the client's data that is not deleted, not the template "Def@ult Event
// Properties" and marked active; null when there is none.
CBaseEvent* GetActiveEvent(CRMComm* client);

class CompetitorTracker : public CTTViewObserver, public CRunsObserver, public CEventsObserver {
public:
    static constexpr uint32_t kAllCompetitors = 0x80000000;

    explicit CompetitorTracker(CRMComm* client);
    // Leaves the data's subjects and drops every list.
    ~CompetitorTracker() override;

    // Follows the lists of the start (0x80000000, the active run, the active event) and the
    // data's events and runs.
    void Start(CRISTCPServer* server);
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // Every list with a builder, whole, to the client.
    void SendAll(CRISSocket* client);

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;
    void Update(int action, CBaseRun* run, int value1, int value2) override;
    void Update(int action, CBaseEvent* event, int value1, int value2) override;

    struct SEntry {
        uint32_t id;
        CTTView* view;                              // not owned
        std::unique_ptr<CompetitorPBView> builder;  // none until the view's layout is known
    };
    const std::vector<std::unique_ptr<SEntry>>& GetEntries() const { return m_entries; }
    SEntry* FindEntry(uint32_t id);
    // Looked up by its id: the client's data frees its events when it goes.
    CBaseEvent* GetHeldActiveEvent() const;

    void ConnectCompetitorView(uint32_t id);
    void DisconnectCompetitorView(uint32_t id);
    void DisconnectCompetitorViews(bool keepAllCompetitors, bool keepActiveRuns);
    void ConnectActiveEventViews();
    bool IsInActiveEvent(CBaseEvent* event);
    void SendDeleteCompetitors(uint32_t id);

private:
    // The lists of the start: 0x80000000, the active run's, the active event's.
    void ConnectStartLists();
    void RestartIfNewData();
    SEntry* FindEntryOf(const CTTView& view);
    void RemoveEntry(size_t index);

    CRMComm* m_client;                  // not owned
    CRISTCPServer* m_server = nullptr;  // not owned
    uint32_t m_activeEventId = kNoActiveEvent;
    static constexpr uint32_t kNoActiveEvent = 0xFFFFFFFF;
    // The client's data went with every view: its next data set is followed as at the start.
    bool m_restartPending = false;
    bool m_enabled = false;
    std::vector<std::unique_ptr<SEntry>> m_entries;
};

}  // namespace ravelo
