#pragma once
// The builder of one competitor list ("lgView_Competitors" with the owner id in its "UniqueID"
// parameter: an event id with bit 31 or a run id with bit 30): a CompetitorView of the rows,
// with the extra block for a run's list; removed rows, or every row once the whole list is
// gone, become one DeleteCompetitor.
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"

namespace ravelo {

class CompetitorPBView : public BasePBView {
public:
    static constexpr const char* kViewName = "lgView_Competitors";
    static constexpr uint32_t kRunBit = 0x40000000;

    explicit CompetitorPBView(CRMComm* client);

    std::vector<uint8_t> Build() override;
    std::vector<uint8_t> BuildDelete() override;

    // The delete notice names every row of the view; stays set.
    void SetDeleteAll() { m_deleteAll = true; }
    // The list's owner id from the view; 0xFFFFFFFF without one.
    uint32_t GetOwnerId() const;

private:
    bool m_deleteAll = false;
};

}  // namespace ravelo
