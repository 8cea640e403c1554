#pragma once

#include <cstdint>
#include <string>

#include "server/views/BaseResultView.h"
#include "server/views/BaseViewRow.h"
#include "server/views/LaptimesView.h"

namespace ravelo {

class CBaseCompetitor;
class CLapRow;
class CTrack;

// One lap of the printed lap list, all cells texts, row id = its passing id, row mark = the lap
// group key of its competitor. Written once by FillLapCells; the lap row is not kept after that.
class CLapsOfCompetitorViewRow : public CBaseResultViewRow {
public:
    CLapsOfCompetitorViewRow(CBaseResultView& view, CLapRow& lap);

    // The cells are those FillLapCells wrote.
    void FillCells(CBaseDataCommInterface& data) override;
    // "p%d" on a pit lap, else "%d"; the lap time (attribute 3 for the competitor's best); the
    // difference to the best and to the previous lap (empty for none, 0 included); the time of
    // day; the section cells.
    void FillLapCells(const CLapRow* previous, int64_t best);

private:
    CLapRow* m_lap;  // until FillLapCells
};

// Lap groups: the competitors that pass the filter get the keys 3, 5, 7 ... in list order, and
// the view's info text under each key is "(number) name".
inline constexpr uint32_t kFirstLapGroupKey = 3;

// "lgView_LapsOfComp": the counted laps (lap count above 0) of the competitors that pass
// "FilterCompetitors", grouped by competitor under the lap group keys. Rows are remade when the
// table reports all its rows rebuilt (action 0), and the laps between followed at the module's
// timer step with only the rows that changed (CBaseView::FollowStep); a table without result rows
// leaves them.
//
// Thread: the result manager's module thread only.
class CLapsOfCompetitorView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;
    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;

private:
    void RebuildRows();

    SCompetitorFilter m_filter;
};

// A row of the extended lap list: a driver header, a lap, a driver's best or a separator; row id
// = its place in the list of one rebuild. Written once when made.
class CLapsOfCompetitorViewExRow : public CBaseViewRow {
public:
    CLapsOfCompetitorViewExRow(uint32_t id, CBaseResultView& view, const CLapRow* lap);

    // The cells are those written when the row was made.
    void FillCells(CBaseDataCommInterface& data) override;
    // The lap, an empty space, lap time, difference to the best and to the previous lap, time of
    // day, speed ("%f"), flag name, the section texts.
    void FillLapCells(const CLapRow* previous, int64_t best);
    // "<best time>: <driver best's lap time>" with attribute 12 in the lap time's place.
    void FillDriverBestCells(const CBaseCompetitor& competitor, uint8_t driver, const CLapRow* driverBest);
    // The driver's name with attribute 12 in the lap time's place.
    void FillDriverHeaderCells(const CBaseCompetitor& competitor, uint8_t driver);
    void FillEmptyCells();
    // Per track-index section an empty text for its speed and one for its time, as the columns go.
    void FillEmptySectionCells();
    // Per track-index section the speed text ("STOP" for a stopped result) and the time text.
    void FillSectionTextCells(const CLapRow& lap);

private:
    CBaseResultView& m_view;
    const CLapRow* m_lap;  // until FillLapCells
};

// "lgView_LapsOfCompEx": "lgView_LapsOfComp" with a header row per driver block, the driver's
// best lap after the block and a separator, speed and flag columns and section texts.
//
// Thread: the result manager's module thread only.
class CLapsOfCompetitorViewEx : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;
    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;
    // The track-index sections as text columns: one for a speed, one for a time.
    void AddSectionTextColumns();

private:
    void RebuildRows();

    SCompetitorFilter m_filter;
};

}  // namespace ravelo
