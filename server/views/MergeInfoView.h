#pragma once

#include <cstdint>

#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

// One source of the merge: its label ("R%d." for a run, "M%d." for a merge, by its 1-based index
// among all sources) and "event - name" of the source; empty texts for an id of neither kind, an
// empty name for a source the data store no longer has.
class CMergeInfoViewRow : public CBaseViewRow {
public:
    static constexpr size_t kShortNameLimit = 11;
    static constexpr size_t kNameLimit = 254;

    CMergeInfoViewRow(uint32_t sourceId, int index) : CBaseViewRow(sourceId), m_index(index) {}
    void FillCells(CBaseDataCommInterface& data) override;

private:
    int m_index;
};

// "lgView_MergeInfo": the sources of one merge ("UniqueID") in the merge's order, for print
// headers and legends. Built once; it does not follow later changes.
//
// Thread: the result manager's module thread only.
class CMergeInfoView : public CBaseView {
public:
    using CBaseView::CBaseView;
    bool Build() override;
};

}  // namespace ravelo
