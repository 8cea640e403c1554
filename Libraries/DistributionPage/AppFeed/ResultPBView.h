#pragma once
// The builder of the results view ("lgView_Results") of the current run: every row becomes a
// ResultViewRow (positions, the competitor block, lap times, gaps and differences with their
// indicators, speeds, the section and best-section times of the run's track, pit information,
// six driver entries when transponders are driver ids, corrections) inside a ResultView
// that carries the run's id. The results builder sends no delete notice.
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "RaveloBaseEnums.pb.h"
#include "RaveloViewResults.pb.h"

namespace ravelo {

class ResultPBView : public BasePBView {
public:
    static constexpr const char* kViewName = "lgView_Results";

    explicit ResultPBView(CRMComm* client);

    std::vector<uint8_t> Build() override;

    RaveloBaseEnums::TimeIndicator GetTimeIndicator(const CTTViewRow& row, std::string_view key);
    RaveloBaseEnums::DiffIndicator GetDiffIndicator(const CTTViewRow& row, std::string_view key);

    // The three indicators a marker code stands for.
    struct SMarker {
        RaveloBaseEnums::PositionIndicator position = RaveloBaseEnums::PNI_NONE;
        RaveloBaseEnums::StateIndicator state = RaveloBaseEnums::STI_NONE;
        RaveloBaseEnums::PitIndicator pit = RaveloBaseEnums::PTI_NONE;
    };
    static SMarker MarkerIndicators(uint32_t marker);

    void FillRow(const CTTViewRow& row, RaveloViewResults::ResultViewRow* out);
};

}  // namespace ravelo
