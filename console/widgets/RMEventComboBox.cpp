/*
 * Keeps a drop-down of the client's root events under year headings and rebuilds it when events or
 * tracks change. Init stores the client, subscribes to both subjects and does the first fill, so
 * it comes before anything that needs items. Fill takes its events from RootEventsNewestFirst and
 * carries the selection over by event id. SelectEvent and SelectedEventId then work on the item
 * data alone.
 */
#include "console/widgets/RMEventComboBox.h"

#include <algorithm>
#include <vector>

#include "console/resources/Resources.h"
#include "console/widgets/LocalTimeText.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/Data.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr uint32_t kDatabaseOwner = 0x80000000;

}  // namespace

std::vector<const CBaseEvent*> RootEventsNewestFirst(CRMComm* comm)
{
    std::vector<const CBaseEvent*> events;
    // Without a client the list stays empty, and Fill then leaves an empty, disabled box.
    if (comm != nullptr)
        for (CBaseEvent* e = comm->GetFirstEvent(); e != nullptr; e = comm->GetNextEvent())
            if (e->m_parentId == CBaseEvent::kNone && !e->IsDeleted() && e->m_id != kDatabaseOwner)
                events.push_back(e);
    // Events equal in both date and name keep the order in which the client delivered them.
    std::stable_sort(events.begin(), events.end(), [](const CBaseEvent* a, const CBaseEvent* b) {
        if (a->m_startDate != b->m_startDate)
            return a->m_startDate > b->m_startDate;
        return a->m_name < b->m_name;
    });
    return events;
}

CRMEventComboBox::CRMEventComboBox(QWidget* parent) : CUTF8ComboBoxEx(parent) {}

// The observer parts leave the data's subjects, which may be gone already.
CRMEventComboBox::~CRMEventComboBox() = default;

void CRMEventComboBox::Init(CRMComm* comm)
{
    m_pRMComm = comm;
    m_pRMComm->GetData()->CTracksSubject::AddObserver(this);
    m_pRMComm->GetData()->CEventsSubject::AddObserver(this);
    SetDroppedWidth(kMinimumDroppedWidth);
    m_images.Create(LoadResourceImage(EResourceKind::kBitmap, kBitmap), 16, RGB(255, 0, 255));
    SetImageList(&m_images);
    Fill();
}

int64_t CRMEventComboBox::SelectedEventId()
{
    // With a heading at index 0 and event 7 at index 1, a selection on 0 moves to 1 and 7 is
    // returned. If no event follows, the selection is dropped.
    while (currentIndex() >= 0 && currentData().toLongLong() == -1) {
        if (currentIndex() + 1 >= count()) {
            setCurrentIndex(-1);
            break;
        }
        setCurrentIndex(currentIndex() + 1);
    }
    return currentIndex() >= 0 ? currentData().toLongLong() : -1;
}

void CRMEventComboBox::SelectEvent(const CBaseEvent* event)
{
    // After Fill the first item is a year heading; SelectedEventId moves on from it to the newest
    // event.
    if (event == nullptr) {
        if (GetCount() > 0)
            SetCurSel(0);
        return;
    }
    for (int index = 0; index < GetCount(); ++index)
        if (GetItemData(index) == static_cast<int64_t>(event->m_id) && index != GetCurSel())
            SetCurSel(index);
}

void CRMEventComboBox::Fill()
{
    // The selected id has to be read before clear() drops the items; indexes do not survive a
    // refill, ids do.
    const int64_t previous = GetCurSel() >= 0 ? GetItemData(GetCurSel()) : -1;
    clear();
    const std::vector<const CBaseEvent*> events = RootEventsNewestFirst(m_pRMComm);
    int year = 0;
    int reselect = -1;
    for (size_t i = 0; i < events.size(); ++i) {
        const CBaseEvent* event = events[i];
        const int eventYear = LocalYear(event->m_startDate);
        // The test for the first event forces a heading even if its year equals the starting value
        // 0.
        if (i == 0 || eventYear != year)
            InsertItemUTF8(-1, std::to_string(eventYear).c_str(), -1, -1, 0, -1);
        year = eventYear;
        const std::string text = event->m_name + " [" + FormatLocalTime("%x", event->m_startDate) + "]";
        const int index = InsertItemUTF8(-1, text.c_str(), 1, 0, 3, event->m_id);
        if (static_cast<int64_t>(event->m_id) == previous)
            reselect = index;
    }
    if (reselect >= 0)
        SetCurSel(reselect);
    setEnabled(GetCount() > 0);
}

void CRMEventComboBox::Update(int, CBaseTrack* track, int, int)
{
    if (track != nullptr && m_pRMComm != nullptr)
        Fill();
}

void CRMEventComboBox::Update(int, CBaseEvent* event, int, int)
{
    // Child events are not in the list, so their changes cost no refill; a null event does refill.
    if (event == nullptr || event->m_parentId == CBaseEvent::kNone)
        Fill();
}

}  // namespace ravelo
