#pragma once
// The event picker of the page headers: the top-level events of the console's copy of the
// result-manager data, newest first under year headings, refilled while events and tracks
// change. The item data is the event id, -1 for a heading.
//
// Thread: the GUI thread, with the client whose data it follows.
#include <cstdint>
#include <string>
#include <vector>

#include "console/controls/ImageList.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseEvent;
class CBaseMerge;
class CBaseRun;
class CRMComm;

// The client's top-level events that are neither deleted nor the database's owner, newest start
// first, equal starts by name in byte order.
std::vector<const CBaseEvent*> RootEventsNewestFirst(CRMComm* comm);

class CRMEventComboBox : public CUTF8ComboBoxEx, public CTracksObserver, public CEventsObserver {
public:
    static constexpr unsigned kBitmap = 18008;
    static constexpr int kMinimumDroppedWidth = 400;

    explicit CRMEventComboBox(QWidget* parent = nullptr);
    ~CRMEventComboBox() override;

    void Init(CRMComm* comm);
    // Null: the first item. An event without an item changes nothing.
    void SelectEvent(const CBaseEvent* event);
    // Moves a selection that rests on a line without an event (a track's) to the next event's
    // item; the event id selected then, or -1 with nothing selected.
    int64_t SelectedEventId();
    void Fill();

    void Update(int action, CBaseTrack* track, int value1, int value2) override;
    void Update(int action, CBaseEvent* event, int value1, int value2) override;

private:
    CRMComm* m_pRMComm = nullptr;  // not owned
    CImageList m_images;
};

}  // namespace ravelo
