#pragma once
// The sections of a track as one SectionView: where each lies (track or pit list), what it
// measures and its timelines.
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "RaveloViewSection.pb.h"

namespace ravelo {

class CBaseSection;
class CBaseTrack;
class CDMComm;

class SectionPBView : public BasePBView {
public:
    explicit SectionPBView(CDMComm* decoders);

    // The section of the track, or every section of it in track order for null.
    std::vector<uint8_t> BuildSections(CBaseTrack& track, CBaseSection* section);
    void FillSectionRow(CBaseTrack& track, const CBaseSection& section, RaveloViewSection::SectionViewRow* out);

private:
    [[maybe_unused]] CDMComm* m_decoders;  // kept, not read
};

}  // namespace ravelo
