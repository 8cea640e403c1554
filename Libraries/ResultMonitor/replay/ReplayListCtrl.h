#pragma once
// The replay page's list of passings still to be replayed: a virtual list over the page's own
// pending passings (it only points to them), with the source run's track for timeline names.
//
// Thread: the GUI thread.

#include <vector>

#include "Libraries/DecoderPage/diagnostics/DiagnosticCells.h"
#include "console/controls/ZTLListCtrl.h"

namespace ravelo {

class CBasePassing;
class CBaseRun;
class CBaseTrack;

// The text and colours of one cell; the track may be null.
std::string GetReplayCellText(const CBasePassing& passing, const CBaseTrack* track, int column);
SCellColors GetReplayCellColors(const CBasePassing& passing, const CBaseTrack* track, int column);

class CReplayListCtrl : public CZTLListCtrl {
public:
    explicit CReplayListCtrl(QWidget* parent = nullptr);
    ~CReplayListCtrl() override;

    void DefineColumns();
    void SetPassings(CBaseRun* run, CBaseTrack* track, std::vector<CBasePassing*> passings);
    // Drops the first rows (the passings just committed).
    void RemoveFirst(size_t count);
    void Clear();
    const CBasePassing* RowPassing(int row) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;

private:
    std::vector<CBasePassing*> m_rows;  // the page's, not owned
    CBaseRun* m_pRun = nullptr;
    CBaseTrack* m_pTrack = nullptr;
    bool m_bColumns = false;
};

}  // namespace ravelo
