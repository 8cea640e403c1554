#pragma once

#include <cstdint>
#include <string>

#include "server/views/BaseResultView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

class CLapRow;

// One flag period: the flag row and the flag row that ended it (none while it lasts). The row
// copies what it shows when it is made: a full recalculation frees the table's flag rows before
// the view hears of it, so the row keeps no pointer into the table.
class CFlagInfoViewRow : public CBaseViewRow {
public:
    CFlagInfoViewRow(const CLapRow& flag, const CLapRow* end);
    void FillCells(CBaseDataCommInterface& data) override;

    // The translated name of a flag special: normal, white, finish, extra ("lgText_Unknown" beyond).
    static std::string GetFlagKindName(uint32_t kind);

private:
    uint32_t m_status;
    uint16_t m_lap;
    int64_t m_begin;
    bool m_ended;
    uint16_t m_endLap = 0;
    int64_t m_end = 0;
};

// "lgView_FlagInfo": the flag periods of one run, one row per flag row of the result table but
// those of special 3, deleted flags included. A period ends at the next flag row that is not
// deleted, whatever its special. All rows are rebuilt and sent as 0x8024 whenever the number of
// flag rows changes, and on every action 2 (a full recalculation makes new flag rows).
//
// Thread: the result manager's module thread only.
class CFlagInfoView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;

    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;
    void RebuildRows();

private:
    size_t m_flagCount = 0;  // the table's flag rows at the last rebuild
};

}  // namespace ravelo
