#pragma once

#include <cstdint>
#include <memory>

#include "server/views/BaseResultView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

class CBaseDataCommInterface;
class CDriverResult;

// A row that stands for one driver result of a result row: a car shared by several drivers has
// one row per driver. The driver result is read only in the rebuild that makes the row (the table
// drops its driver results when it recalculates); afterwards the row is its encoded cells.
//
// Thread: the result manager's module thread only.
class CBaseDriverViewRow : public CBaseViewRow {
public:
    CBaseDriverViewRow(uint32_t id, int listKind, const CDriverResult& result)
        : CBaseViewRow(id), m_listKind(listKind), m_result(&result)
    {
    }

    // Written by the driver views' own fill operations.
    void FillCells(CBaseDataCommInterface&) override {}

    int GetListKind() const { return m_listKind; }
    const CDriverResult& GetDriverResult() const { return *m_result; }

    // The laptime group (CBaseResultView::AddLaptimeColumns) from the driver result, attribute 0,
    // default decimals: best lap time, speed, lap, time of day; second-best time, speed, lap.
    void FillLaptimeCells();
    // The cells both driver views share after their own: the full competitor cells with this
    // driver's name, the laptime group, the driver's laps and the time driven.
    void WriteDriverCells(CBaseDataCommInterface& data);

private:
    int m_listKind;
    const CDriverResult* m_result;  // the table's
};

// The base of the views that list drivers instead of cars: one row per driver result of every
// result row of the run, in the table's list order and then by driver number. The list kind is
// race order or best-lap order from "SortType" alone; a class filter only filters. The rows are
// remade from the table in one pass whenever the table reports all its rows anew (action 0); the
// laps between are followed at the module's timer step, sending only the rows that changed
// (CBaseView::FollowStep).
//
// Thread: the result manager's module thread only; no locks.
class CBaseDriverView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;

    // The result view's steps, then the list kind from "SortType" alone (absent: best-lap order
    // for practice and qualifying, race order otherwise).
    bool Build() override;
    // The run's settings changed: the list kind is read again by the driver rule.
    void OnResultsSettingsChanged(int action, CResultsSubject* subject, int value1, int value2) override;
    // Action 0: the view's rebuild, then every row to every client (0x8024); others do nothing.
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;

    // Drops the rows and info texts and makes one row per listed driver result, numbered from 1.
    // When the table lists no rows in the view's kind nothing changes and the result is false.
    virtual bool RebuildRows();
    virtual std::unique_ptr<CBaseDriverViewRow> CreateRow(uint32_t number, int listKind,
                                                          const CDriverResult& result) = 0;

protected:
    // Build's last step: the view's rebuild unless the table is still building.
    void RebuildUnlessBuilding();

private:
    void ReadDriverListKind();
};

}  // namespace ravelo
