#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "server/views/BaseResultView.h"

namespace ravelo {

class CLapRow;

// One line crossing of the at-the-line view: the lap row it shows, read while the row is filled
// (the row is filled once, when it is made), and the time of day of the crossing shown before it,
// kept as a value because that lap row may go before this row does. Row id = the lap row's
// passing id.
class CAtTheLineViewRow : public CBaseResultViewRow {
public:
    CAtTheLineViewRow(CBaseResultView& view, CLapRow& lap, std::optional<int64_t> previousTimeOfDay);

    void FillCells(CBaseDataCommInterface& data) override;
    int64_t GetTimeOfDay() const { return m_timeOfDay; }

private:
    CLapRow* m_lap;  // the table's; valid while the row is made
    int64_t m_timeOfDay;
    std::optional<int64_t> m_previousTimeOfDay;
};

// "lgView_AtTheLine": the last 30 counted line crossings of one run, newest last, with the finish
// flag among them. It follows the table's laps notification and sends only what changed: new rows
// as 0x8025 and the rows that fell off as 0x8027; a rebuilt lap list replaces every row (0x8027
// for the old ones, then 0x8024 with the new set).
//
// Thread: the result manager's module thread only; no locks.
class CAtTheLineView : public CBaseResultView {
public:
    static constexpr int kRowLimit = 30;

    using CBaseResultView::CBaseResultView;

    bool Build() override;
    // 0 makes the rows anew from the lap list, 1 adds the table's new lap rows; others do nothing.
    void UpdateRows(int action);
    void OnLapsChanged(int action, CResultsSubject* subject, int value1, int value2) override;

    // The crossing test: a counted lap of a competitor who is not hidden, or the finish flag.
    static bool IsShown(const CLapRow& lap);

private:
    void AddCrossing(CLapRow& lap, std::optional<int64_t>& previousTimeOfDay);

    int m_rowLimit = kRowLimit;
    std::vector<const CBaseViewRow*> m_newRows;                // not owned
    std::vector<std::unique_ptr<CBaseViewRow>> m_removedRows;  // out of the view, deleted once sent
};

}  // namespace ravelo
