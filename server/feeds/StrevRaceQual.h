#pragma once
// The race and qualifying writer of the scoreboard feed: the position lines
// "$G" and "$SR" of the followed run's race order and "$H" and "$SP" of its
// qualifying order, from two "lgView_Results" views ("SortType" 0 and 1).
// It keeps the last line sent for every position and sends a line when it
// changed: view updates only mark rows, Flush builds and compares them. A
// lap record ("$J") queued by the passings writer waits until both views
// have reported the competitor and then goes out at once with its lines:
// "$J", "$G", ["$SR"], "$H", ["$SP"].
//
// The run-information and passings writers take the stream from here.
//
// Thread: the data-feed module's thread (views, timer and writers); no locks.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/kernel/ThreadCheck.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class COutputStreamStrevon;
class CRMComm;
class CTTView;
class CTTViewRow;

class CStrevRaceQual : public CTTViewObserver {
public:
    CStrevRaceQual(CRMComm& comm, COutputStreamStrevon& stream);
    ~CStrevRaceQual() override;

    // Nothing for -1. Opens the qualifying-order view, then the race-order
    // view; a view with rows reports them at once. The lines of the rows the
    // two views first report go out with the next Flush or FlushOpening.
    void OpenRun(uint32_t runId);
    void CloseRun();
    // Forgets lines, pending rows, waiting lap records and both views.
    void Reset();
    // Sends the changed lines of the pending rows, sends the lap records
    // that waited a whole tick with the competitor's current lines, then
    // drops lines of positions the views no longer have.
    void Flush();
    // The feed flushes only an active run on its ticks: a run that is not
    // active (finished, not started) sends the lines of its opening rows
    // through this, once, on the tick after both views reported them.
    void FlushOpening();
    // Every stored line, "$H", "$G", "$SP", "$SR", each in ascending position.
    void ResendAll();
    // The lines of the positions the competitor holds in the two views:
    // "$G", "$H", "$SP", "$SR", those that are stored.
    void ResendCompetitor(uint32_t competitorId);

    // The "lgHeader_No" text of the competitor in the race order; "" when
    // the view has no row for it.
    std::string NumberText(uint32_t competitorId) const;
    // Ignored for -1; replaces a waiting record of the competitor.
    void QueueSendNow(uint32_t competitorId, std::string lapRecord);

    // True once after lines were dropped (removed rows, positions beyond the
    // view's rows): the board still shows them until a full refresh.
    bool TakeRefreshRequest();

    COutputStreamStrevon& GetStream() { return m_stream; }
    bool HasWaitingLapRecord(uint32_t competitorId) const { return m_sendNow.count(competitorId) != 0; }

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

private:
    struct SSendNowEntry {
        std::string lap;
        std::optional<std::string> g, h, sp, sr;
        int ticks = 0;  // Flush calls it has waited
    };
    struct SOrder {
        CTTView* view = nullptr;  // not owned
        int pos = -1, no = -1, laps = -1, time = -1, lastTime = -1, speed = -1;
        std::map<uint16_t, std::string> lines;       // "$G" or "$H"
        std::map<uint16_t, std::string> speedLines;  // "$SR" or "$SP"
        std::vector<uint32_t> pending;               // rows waiting for their line
        std::vector<uint32_t> pendingSpeed;
        bool updated = false;
    };

    std::string BuildLine(const SOrder& order, const CTTViewRow& row) const;
    std::string BuildSpeedLine(const SOrder& order, const CTTViewRow& row) const;
    // The line when it differs from the one stored for its position (and is
    // stored), else nothing.
    static std::optional<std::string> Store(std::map<uint16_t, std::string>& lines, const CTTViewRow& row,
                                            const std::string& line);
    void UpdateOrder(int code, SOrder& order, bool race);
    void TakeRow(SOrder& order, bool race, const CTTViewRow& row);
    void FlushPending(SOrder& order, std::vector<uint32_t>& pending, bool speed);
    void DropOffSpeedLines(SOrder& order);
    void TrimLines(SOrder& order);
    void SendNow(uint32_t competitorId, SSendNowEntry& entry);
    void CompleteWaiting();
    void SendLines(const std::map<uint16_t, std::string>& lines);
    bool SpeedEnabled(bool race) const;
    bool WithinLines(const CTTViewRow& row) const;

    CRMComm& m_comm;                 // not owned
    COutputStreamStrevon& m_stream;  // not owned
    SOrder m_race;
    SOrder m_qualify;
    std::map<uint32_t, SSendNowEntry> m_sendNow;
    bool m_justOpened = false;
    bool m_openingDue = false;  // both views reported after the opening, not yet flushed
    bool m_refreshRequest = false;
    [[no_unique_address]] CThreadCheck m_thread;  // the data-feed module's
};

}  // namespace ravelo
