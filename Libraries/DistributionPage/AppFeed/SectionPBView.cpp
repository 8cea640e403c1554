/*
 * Serialises sections of a track for the app feed, reading them from the track's own objects and
 * not from view rows. BuildSections picks one section or walks them all, and FillSectionRow turns
 * each into a row, deriving location and type from the section's pit index and flag bits.
 */
#include "Libraries/DistributionPage/AppFeed/SectionPBView.h"

#include "framework/data/BaseSection.h"
#include "framework/data/BaseTrack.h"

namespace ravelo {

// The base gets no client, as the rows are built from the track passed to BuildSections.
SectionPBView::SectionPBView(CDMComm* decoders) : BasePBView(nullptr, ""), m_decoders(decoders) {}

std::vector<uint8_t> SectionPBView::BuildSections(CBaseTrack& track, CBaseSection* section)
{
    RaveloViews::View envelope;
    RaveloViewSection::SectionView* view = envelope.mutable_section_view();
    if (section != nullptr) {
        FillSectionRow(track, *section, view->add_section_view_row());
    } else {
        for (CBaseSection* s = track.GetFirstSection(); s != nullptr; s = track.GetNextSection())
            FillSectionRow(track, *s, view->add_section_view_row());
    }
    return Serialize(envelope);
}

void SectionPBView::FillSectionRow(CBaseTrack& track, const CBaseSection& section,
                                   RaveloViewSection::SectionViewRow* out)
{
    const uint8_t flags = section.m_flags;
    out->set_unique_id(section.m_uniqueId);
    out->set_track_id(track.m_id);
    out->set_name(ValidText(section.m_name, "a section's name"));
    out->set_short_name(ValidText(section.m_shortName, "a section's short name"));
    out->set_length(section.m_length);
    out->set_length_unit(track.IsMiles() ? RaveloBaseEnums::LU_MILE : RaveloBaseEnums::LU_KILOMETER);
    out->set_entry_timeline_id(section.m_entryTimelineId);
    out->set_exit_timeline_id(section.m_exitTimelineId);
    out->set_order(section.m_order);
    // The pit index decides: a section that has one is sent as a pit section with that index,
    // whatever its track index holds. With pit index 2 the row gets index 2 and SL_PIT.
    if (section.m_pitIndex != CBaseSection::kNoIndex) {
        out->set_index(section.m_pitIndex);
        out->set_section_location(RaveloBaseEnums::SL_PIT);
    } else {
        out->set_index(section.m_trackIndex);
        out->set_section_location(RaveloBaseEnums::SL_TRACK);
    }
    // The order of the tests matters when both bits are set: kFlagWithTrack wins and the type is
    // ST_SPEED_TIME. With neither bit the section counts as time only.
    if ((flags & CBaseSection::kFlagWithTrack) != 0)
        out->set_section_type(RaveloBaseEnums::ST_SPEED_TIME);
    else if ((flags & CBaseSection::kFlagSpeedTrap) != 0)
        out->set_section_type(RaveloBaseEnums::ST_SPEED);
    else
        out->set_section_type(RaveloBaseEnums::ST_TIME);
    out->set_is_pit_in_out((flags & CBaseSection::kFlagPitStop) != 0);
}

}  // namespace ravelo
