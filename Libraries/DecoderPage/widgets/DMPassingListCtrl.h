#pragma once
// The raw passings that decoders report, newest at the bottom, optionally of one timeline of a
// track: a virtual list of at most 500 copies with the signal quality as a picture and, in the
// detailed form, hits, strength, noise and the decoder clock times. It only shows; it sends
// nothing. A user who scrolled up keeps the view while passings arrive. GUI thread.

#include <deque>
#include <string>

#include "console/controls/ImageList.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CBaseTimeline;
class CBaseTrack;
class CDMComm;

class CDMPassingListCtrl : public CZTLListCtrl, public CDMCommObserver, public CTimelinesObserver {
public:
    static constexpr size_t kMaxPassings = 500;

    explicit CDMPassingListCtrl(QWidget* parent = nullptr);
    ~CDMPassingListCtrl() override;

    void Init(CDMComm* comm, bool details);
    // Later passings only; the rows shown stay.
    void SetTrack(CBaseTrack* track, CBaseTimeline* timeline);
    void SetTimeline(CBaseTrack* track, CBaseTimeline* timeline) { SetTrack(track, timeline); }

    void OnPassings(CObjectVector<CBasePassing>* passings) override;
    void OnReset() override {}

    // The text and picture of a cell by column id; empty text and -1 past the held copies.
    std::string GetCellText(int row, int column) const;
    int GetCellImage(int row, int column) const;
    int GetDispInfo(LVITEMW* item) const override;
    const std::deque<CBasePassing>& GetPassings() const { return m_passings; }
    void Update(int, CBaseTimeline*, int, int, CTimelinesSubject*) override {}
    void SubjectGone(CTimelinesSubject*) override { m_track = nullptr; }

private:
    static constexpr uint32_t kAllTimelines = 0xFFFFFFFF;
    void DetachTrack();

    CDMComm* m_comm = nullptr;
    CBaseTrack* m_track = nullptr;          // followed: forgotten when it goes with the data
    uint32_t m_timelineId = kAllTimelines;  // the one timeline shown
    bool m_details = false;
    std::deque<CBasePassing> m_passings;  // oldest first
    CImageList m_images;
};

}  // namespace ravelo
