#pragma once
// The timelines pane and the section list on one track, told of the store's timeline and section
// changes as the track setup dialog tells them; the pane's calls to its host are noted ("pane
// selection", "pane status <track> <code>"). GUI thread.

#include <cstdint>
#include <string>

#include "Libraries/SetupPage/DMTimelinesDialog.h"
#include "Libraries/SetupPage/SectionListCtrl.h"
#include "Libraries/SetupPage/TimelineListCtrl.h"
#include "framework/data/Data.h"
#include "framework/data/Subjects.h"
#include "framework/data/Track.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {

// The section list on the track, told of the store's section changes as its host tells it.
class SectionListHost : public CSectionsObserver {
public:
    SectionListHost(CData& data, CTrack& track)
    {
        list.SetContext(&data);
        list.SetTrack(&track);
        list.resize(900, 140);
        track.CSectionsSubject::AddObserver(this);
    }
    void Update(int action, CBaseSection* section, int, int, CSectionsSubject*) override
    {
        if (action == 1)
            list.OnSectionAdded(section);
        else if (action == 2)
            list.OnSectionChanged(section);
        else if (action == 3)
            list.OnSectionRemoved(section);
    }
    CSectionListCtrl list;
};

// The timelines pane on the track as the track setup dialog hosts it: the store's timeline changes
// forwarded, the pane's calls to its host noted ("pane selection", "pane status <track> <code>").
class TimelinesPaneHost : public CTimelinesObserver {
public:
    TimelinesPaneHost(CData& data, CTrack& track)
    {
        pane.SetContext(&data, {[] { Note("pane selection"); },
                                [](uint32_t id, uint8_t status) {
                                    Note("pane status " + std::to_string(id) + " " + std::to_string(status));
                                }});
        pane.Create();
        pane.resize(460, 420);
        pane.show();
        pane.SetTrack(&track);
        track.CTimelinesSubject::AddObserver(this);
    }
    void Update(int action, CBaseTimeline* timeline, int, int, CTimelinesSubject*) override
    {
        if (action == 1)
            pane.OnTimelineAdded(timeline);
        else if (action == 2)
            pane.OnTimelineChanged(timeline);
        else if (action == 3)
            pane.OnTimelineRemoved(timeline);
    }
    CTimelineListCtrl& List(const std::string& which)
    {
        return which == "pit" ? *pane.GetPitList() : *pane.GetTrackList();
    }
    CDMTimelinesDialog pane;
};

}  // namespace ravelo::test
