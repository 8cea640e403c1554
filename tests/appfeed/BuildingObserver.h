#pragma once
// Follows a view as the app feed does with a builder: connects it with the run once the view's
// columns are known, builds after every update (all rows for the whole row set, kind 0; the
// delete notice for removed rows, kind 3) and keeps every message that is not empty, also as
// the framed stream a client reads (u32 little-endian length, then the bytes).
//
// Thread: that of the view.

#include <cstdint>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo::test {

class BuildingObserver : public CTTViewObserver {
public:
    BuildingObserver(BasePBView& builder, CRun* run) : m_builder(builder), m_run(run) {}
    void OnViewOpened(CTTView& view) override { m_builder.Connect(&view, m_run); }
    void OnViewUpdate(int code, CTTView& view) override
    {
        if (!m_builder.IsConnected())
            m_builder.Connect(&view, m_run);
        m_builder.SetChangedRowsOnly(code != CTTView::kNotifyWholeRowSet);
        std::vector<uint8_t> bytes = code == CTTView::kNotifyRowsRemoved ? m_builder.BuildDelete() : m_builder.Build();
        m_builder.SetChangedRowsOnly(true);
        if (!bytes.empty())
            messages.push_back(std::move(bytes));
    }
    std::string Framed() const
    {
        std::string out;
        for (const std::vector<uint8_t>& m : messages) {
            const auto n = static_cast<uint32_t>(m.size());
            for (int shift = 0; shift < 32; shift += 8)
                out.push_back(static_cast<char>((n >> shift) & 0xFF));
            out.append(m.begin(), m.end());
        }
        return out;
    }

    std::vector<std::vector<uint8_t>> messages;

private:
    BasePBView& m_builder;
    CRun* m_run;
};

}  // namespace ravelo::test
