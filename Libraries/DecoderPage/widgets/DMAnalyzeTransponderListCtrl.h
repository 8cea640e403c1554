#pragma once
// Transponders (rows) against the timelines of a track (columns), each cell coloured by the
// latest decoder passing of that transponder there: red (weak) through yellow to green, measured
// as strength, strength minus noise, or hits. Passings reach the screen at most twice a second.
// It only shows; it sends nothing. GUI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QTimer>

#include "console/controls/ZTLListCtrl.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Subjects.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CBaseTimeline;
class CBaseTrack;
class CDMComm;
class CZTLMenu;

class CDMAnalyzeTransponderRow {
public:
    explicit CDMAnalyzeTransponderRow(uint32_t transponder) : m_transponder(transponder) {}
    // The latest passing at the timeline, null when none.
    const CBasePassing* GetEntry(uint32_t timelineId) const;
    void Take(const CBasePassing& passing);
    bool HasEntries() const { return !m_entries.empty(); }
    const std::map<uint32_t, CBasePassing>& GetEntries() const { return m_entries; }

    uint32_t m_transponder;
    uint32_t m_lastTimeline = 0xFFFFFFFF;

private:
    std::map<uint32_t, CBasePassing> m_entries;
};

// The signal colour of a value (RGB, red in the low byte) for measure 0 (strength), 1 (strength
// minus noise) or 2 (hits).
COLORREF SignalColour(int measure, int value);
// Whether the value is bad for the measure.
bool IsBadSignal(int measure, int value);

class CDMAnalyzeTransponderListCtrl : public CZTLListCtrl, public CDMCommObserver, public CTimelinesObserver {
public:
    static constexpr unsigned kTimerId = 0xABCD1234;
    static constexpr int kRefreshMs = 500;

    explicit CDMAnalyzeTransponderListCtrl(QWidget* parent = nullptr);
    ~CDMAnalyzeTransponderListCtrl() override;

    void Init(CDMComm* comm);
    void SetTrack(CBaseTrack* track);
    void SetMeasure(int measure);
    int GetMeasure() const { return m_measure; }
    void Clear();
    // Now, as the 500 ms timer does.
    void Refresh();

    void BuildContextMenu(CZTLMenu& menu) const;
    void OnCommand(unsigned command);

    void OnPassings(CObjectVector<CBasePassing>* passings) override;
    void Update(int action, CBaseTimeline* timeline, int, int, CTimelinesSubject*) override;
    void SubjectGone(CTimelinesSubject*) override { m_track = nullptr; }

    // Shown rows and the timeline of each timeline column.
    int GetShownCount() const { return static_cast<int>(m_shown.size()); }
    const CDMAnalyzeTransponderRow* GetShownRow(int row) const;
    const std::vector<CBaseTimeline*>& GetTimelineColumns() const { return m_columns; }
    bool IsRefreshPending() const { return m_refreshPending; }
    std::string GetCellText(int row, int column) const;
    // Background of a cell.
    COLORREF GetCellBack(int row, int column) const;

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;

protected:
    void OnRButtonUp(const QPoint& point) override;

private:
    void RebuildColumns();
    // The fixed columns, then one per entry of m_columns.
    void DefineColumns();
    int Measured(const CBasePassing& p) const;

    CDMComm* m_comm = nullptr;
    CBaseTrack* m_track = nullptr;
    std::vector<CBaseTimeline*> m_columns;
    std::map<uint32_t, std::unique_ptr<CDMAnalyzeTransponderRow>> m_rows;
    std::vector<CDMAnalyzeTransponderRow*> m_all;  // by transponder
    std::vector<CDMAnalyzeTransponderRow*> m_shown;
    int m_measure = 0;
    bool m_showAll = true;
    bool m_showValues = false;
    bool m_refreshPending = false;
    QTimer m_timer;
    std::unique_ptr<CZTLMenu> m_menu;
};

}  // namespace ravelo
