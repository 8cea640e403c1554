#pragma once
// The line-up of one lap of the shown run: built from the run's results of that lap or from the
// order of the competitors' last crossings up to it, shown with laps and laps down beside each
// competitor's present position on the track (read round from the leader's last crossing), and
// changed by dragging or by sending a competitor to the back. The list keeps its own entries and
// serves them in virtual mode. It holds competitor ids, never rows or competitors, so that a
// reload, a reset or a removal of the lap view's rows and a competitor deleted meanwhile leave
// nothing freed behind. GUI thread only: views, the lap view and the timers call on it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "console/controls/ImageList.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/views/RMLapView.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseCompetitor;
class CBaseRun;
class CRMComm;
class CTTView;

class CLineupListCtrl : public CZTLListCtrl, public CRMLapViewObserver, public CTTViewObserver {
public:
    static constexpr unsigned kSetToBack = 31002;
    static constexpr int kTrackOrderTimer = 0x12344320;
    static constexpr int kPresentOrderTimer = 0x12344322;
    static constexpr unsigned kBitmap = 14526;
    static constexpr const char* kListName = "LineupList";

    // One competitor of the line-up.
    struct lineup_info {
        uint32_t m_competitorId = 0xFFFFFFFF;  // the run's competitor, looked up when shown
        uint16_t m_referenceLaps = 0;          // results: the leader's laps; track order: the row's lead lap
        uint16_t m_laps = 0;
        int32_t m_lineupPosition = -1;
        int32_t m_trackPosition = 0;  // 0: none
    };

    explicit CLineupListCtrl(QWidget* parent = nullptr);
    ~CLineupListCtrl() override;

    // Columns, empty text and pictures.
    void Init(CRMComm* comm);
    // Leaves the views, forgets the run and empties the list.
    void Reset();
    // The line-up from the run's results of the lap ("lgView_ResultsOfLap"), once the view is served.
    void StartRaceResult(CBaseRun* run, int lap);
    // The line-up from the track order at the lap, built on the next timer step.
    void StartTrackOrder(CBaseRun* run, int lap);
    // Moves the entry to the index (the entry there and after move down); its line-up position
    // becomes index + 1.
    void MoveEntry(int from, int to);
    // The selected entry goes to the end.
    void SetToBack();
    // The track-order timer's step: the entries from the lap view, then the present order.
    void OnTrackOrderTimer();

    const std::vector<std::unique_ptr<lineup_info>>& GetEntries() const { return m_entries; }
    bool IsBuilt() const { return m_bBuilt; }
    int GetLap() const { return m_lap; }
    CTTView* GetResultsView() const { return m_pResultsView; }
    // The status line the line-up window shows: a language key and whether it blinks.
    std::function<void(const std::string& key, bool blink)> m_onStatus;

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    int OnBeginDrag(int item) override;
    void OnDrop(QWidget* source) override;
    // The cell text as shown.
    std::string CellText(int item, int column) const;
    // The background of a cell (COLORREF).
    COLORREF CellBackground(int item, int column) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A reload or a removal: the present order is read again from the rows there are.
    void OnLapViewLoaded(CRMLapView& view) override;
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsRemoved(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnLapViewCleared(CRMLapView& view) override;
    void SubjectGone(CRMLapView* view) override;
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    const CBaseCompetitor* RunCompetitor(uint32_t id) const;
    bool Counts(const CRMLapViewRow& row) const;
    // Puts the competitor at the end of the order in place of his earlier crossing.
    static void Follow(std::vector<uint32_t>& order, uint32_t competitorId);
    void BuildFromResults(CTTView& view);
    void BuildOrderAtLap();
    void BuildPresentOrder();
    void AssignTrackPositions();
    void SortEntries();
    void AttachRunLapView();
    void Built();
    void Status(const std::string& key, bool blink);

    CRMComm* m_pRMComm = nullptr;  // not owned
    uint32_t m_runId = 0xFFFFFFFF;
    int m_lap = 0;
    CTTView* m_pResultsView = nullptr;  // not owned
    CRMLapView* m_pLapView = nullptr;   // not owned
    bool m_bBuilt = false;
    bool m_bTrackPositions = false;
    std::vector<std::unique_ptr<lineup_info>> m_entries;
    int m_dragged = -1;
    // Competitor ids by their last crossing.
    std::vector<uint32_t> m_presentOrder;
    int m_lapsColumn = -1;
    int m_positionColumn = -1;
    QTimer m_trackOrderTimer;
    QTimer m_presentOrderTimer;
    CImageList m_images;
};

}  // namespace ravelo
