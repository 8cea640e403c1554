#pragma once
// The results writer of the multiloop feed: competitor results ("C"),
// entrants ("E"), announcements ("A"), section times ("S"), lap rows of
// class 2 ("I") and passings ("L") of the followed run, from its results,
// announcements, competitors and run-information views and its lap view.
//
// View rows are collected and turned into "C", "A" and "E" records on the
// feed's timer, at most once per row and tick and only when a row's text
// changed; lap-view events give "I", "S" and "L" at once. Every record but
// "L" is kept per key and repeated by its rate. The serial key of a record
// carries the row it is about, so on a slow line only a later state of the
// same row replaces a waiting one.
//
// Thread: the data-feed module's thread (view and lap-view notifications,
// the feed's timer); no locks.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/views/RMLapView.h"
#include "framework/views/TTViewObserver.h"
#include "server/feeds/MLRecords.h"

namespace ravelo {

class CTTView;
class CTTViewRow;

class CMLResults : public CTTViewObserver, public CRMLapViewObserver, public CMLWriter {
public:
    CMLResults(CRMComm* client, COutputStreamMLFeed* stream);
    ~CMLResults() override;

    // Observes the run's four views and joins its lap view. -1 and a run
    // the client does not hold are ignored: the views and records need the
    // run.
    void OpenRun(uint32_t runId);
    void CloseRun();
    // Empties the pending rows and the kept bodies.
    void Reset();
    // Every kept body with "R": "C", "A", "E", "I", "S", each in key order.
    void ResendAll();
    // Every 200 ms while a run is followed.
    void OnTimer(uint32_t interval);

    // The id of the passing that started the section; the RIS writer names
    // the competitor instead.
    virtual uint32_t GetSectionOwner(const CRMSectionResult& result) const;

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    void OnLapViewLoaded(CRMLapView& view) override;
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsRemoved(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnLapViewCleared(CRMLapView& view) override;
    void OnSectionResultAdded(CRMLapView& view, const CRMSectionResult& result) override;
    void OnTimelinePassing(CRMLapView& view, const CRMTimelinePassing& passing) override;

    // Wrap a body into its record and hand it to the stream; id is the row
    // the record is about.
    void SendCompetitorRecord(const std::string& body, char update, uint32_t reference, uint32_t id);
    void SendSectionRecord(const std::string& body, char update, uint32_t reference, uint32_t id);
    void SendLapRowRecord(const std::string& body, char update, uint32_t reference);
    void SendPassingRecord(const std::string& body, char update, uint32_t reference);
    void SendEntrantRecord(const std::string& body, char update, uint32_t reference);
    void SendAnnouncementRecord(const std::string& body, char update, uint32_t reference);

private:
    enum EResultColumn : int {
        kMarker,
        kPos,
        kNo,
        kLaps,
        kTotalTm,
        kLastTm,
        kBestTm,
        kInLap,
        kDiff,
        kGap,
        kRMFlags,
        kNoPitsStops,
        kLastPitLap,
        kStartPos,
        kLapsLed,
        kName,
        kResultColumnCount,
    };
    enum EAnnouncementColumn : int { kUniqueID, kTime, kText, kPriority, kAnnouncementColumnCount };
    enum ECompetitorColumn : int { kCompNo, kCompName, kCompStartPos, kCompClass, kCompetitorColumnCount };

    struct SCompetitorResult {
        std::string body;
        uint32_t key = 0;
        uint32_t laps = 0;
    };

    // Row ids, each once, in the order reported; rows are looked up at the
    // tick, so a row the view replaced or dropped meanwhile is never touched.
    using PendingRows = std::vector<uint32_t>;

    static void AddPending(PendingRows& pending, uint32_t id);
    static void RemovePending(PendingRows& pending, uint32_t id);

    void DetachAll();
    void OnResultsUpdate(int code, const CTTView& view);
    void OnAnnouncementsUpdate(int code, const CTTView& view);
    void OnCompetitorsUpdate(int code, const CTTView& view);
    void SendPendingResults();
    void SendPendingAnnouncements();
    void SendPendingEntrants();
    void SendRepeats(uint32_t interval);
    void SendLapRows(const std::vector<CRMLapViewRow*>& rows);

    std::string BuildCompetitorBody(const CTTViewRow& row) const;
    std::string BuildAnnouncementBody(const CTTViewRow& row, char state) const;
    std::string BuildEntrantBody(const CTTViewRow& row) const;
    std::string BuildLapRowBody(const CRMLapViewRow& row) const;
    std::string BuildPassingBody(const CRMLapViewRow& row) const;
    std::string BuildPassingBody(const CRMTimelinePassing& passing) const;
    std::string BuildSectionBody(const CRMSectionResult& result, uint32_t owner, const std::string& name) const;
    // The number of the run's competitor; empty when the run lacks it.
    std::string CompetitorNumber(uint32_t competitorId) const;
    // The followed run's track timeline, or null.
    const CBaseTimeline* FindTimeline(uint32_t id) const;

    bool m_start = false;
    bool m_resultsDelivered = false;
    bool m_announcementsDelivered = false;
    bool m_competitorsDelivered = false;
    int64_t m_startTime = 0;
    // The client's views, cleared when one goes.
    CTTView* m_resultsView = nullptr;
    CTTView* m_announcementsView = nullptr;
    CTTView* m_competitorsView = nullptr;
    CTTView* m_runInfoView = nullptr;
    bool m_lapViewJoined = false;

    int m_resultColumns[kResultColumnCount];
    int m_announcementColumns[kAnnouncementColumnCount];
    int m_competitorColumns[kCompetitorColumnCount];
    std::vector<int> m_extraColumns;
    int m_startTimeColumn = -1;

    PendingRows m_pendingResults;
    std::map<uint32_t, SCompetitorResult> m_competitorResults;
    PendingRows m_pendingAnnouncements;
    std::map<uint32_t, std::string> m_announcements;
    PendingRows m_pendingCompetitors;
    std::map<uint32_t, std::string> m_entrants;
    std::map<uint32_t, std::string> m_lapRows;
    std::map<uint32_t, std::string> m_sections;
    // "C", "A", "E", "I", "S".
    uint32_t m_repeats[5] = {};
};

}  // namespace ravelo
