/*
 * Fills a combo box with the runs, and on request the merges, at or below one event, grouped under
 * headings. The setters store their value and call Fill, which rebuilds the whole list; changes to
 * events or runs reported by the data end there too. The selection is kept as an id, not an index,
 * so it survives each rebuild. Outside schedule mode the headings are events, in schedule mode
 * they are dates.
 */
#include "console/widgets/RMRunComboBox.h"

#include <algorithm>
#include <vector>

#include "console/resources/Resources.h"
#include "console/widgets/LocalTimeText.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Wide enough for the longest text: ten pixels a character.
int TextWidth(const std::string& text) { return 10 * static_cast<int>(QString::fromStdString(text).size()); }

}  // namespace

CRMRunComboBox::CRMRunComboBox(QWidget* parent) : CUTF8ComboBoxEx(parent) {}

CRMRunComboBox::~CRMRunComboBox() = default;

void CRMRunComboBox::Init(CRMComm* comm, bool includeMerges)
{
    m_pRMComm = comm;
    m_bIncludeMerges = includeMerges;
    // Events and runs are separate subject bases of the data object, so the qualified call picks
    // which one to observe.
    m_pRMComm->GetData()->CEventsSubject::AddObserver(this);
    m_pRMComm->GetData()->CRunsSubject::AddObserver(this);
    SetDroppedWidth(kMinimumDroppedWidth);
    m_images.Create(LoadResourceImage(EResourceKind::kBitmap, kBitmap), 16, RGB(255, 0, 255));
    SetImageList(&m_images);
    Fill();
}

// A null event becomes kNone, for which Fill leaves the list empty.
void CRMRunComboBox::SetEvent(const CBaseEvent* event)
{
    m_eventId = event != nullptr ? event->m_id : CBaseEvent::kNone;
    Fill();
}

// The id is kept even if the run isn't listed now, so a later Fill can still select it. Null
// stores 0xFFFFFFFF as no selection.
void CRMRunComboBox::SelectRun(const CBaseRun* run)
{
    m_selectedId = run != nullptr ? run->m_id : 0xFFFFFFFF;
    Fill();
}

void CRMRunComboBox::SelectMerge(const CBaseMerge* merge)
{
    m_selectedId = merge != nullptr ? merge->m_id : 0xFFFFFFFF;
    Fill();
}

void CRMRunComboBox::SetScheduleMode(bool schedule)
{
    m_bScheduleMode = schedule;
    Fill();
}

// The image index is a sum: state (4 to 6), plus 3 for qualifying or 6 for a race, plus 23 with
// named blocks. An active race with named blocks gives 5 + 6 + 23 = 34. The active bit wins over
// the results bit.
int CRMRunComboBox::RunImage(const CBaseRun& run)
{
    int image = (run.GetFlags() & CBaseRun::kFlagActive) != 0       ? 5
                : (run.GetFlags() & CBaseRun::kFlagHasResults) != 0 ? 6
                                                                    : 4;
    if (run.GetType() == CBaseRun::kTypeQualifying)
        image += 3;
    else if (run.GetType() == CBaseRun::kTypeRace)
        image += 6;
    if (!run.GetNamedBlocks().empty())
        image += 23;
    return image;
}

// Flag bit 2 or a nonzero option decides first; bit 4 matters only when neither applies.
int CRMRunComboBox::MergeImage(const CBaseMerge& merge)
{
    if ((merge.m_flags & 2) != 0 || merge.m_option != 0)
        return 18;
    return (merge.m_flags & 4) != 0 ? 15 : 14;
}

// The event itself counts as below. An unknown event on the way up ends the walk with false.
bool CRMRunComboBox::IsBelowEvent(uint32_t eventId) const
{
    // The walk up is bounded: a cycle of parent links ends it.
    for (int depth = 0; depth < 64 && eventId != CBaseEvent::kNone; ++depth) {
        if (eventId == m_eventId)
            return true;
        const CBaseEvent* event = m_pRMComm->GetEvent(eventId);
        if (event == nullptr)
            return false;
        eventId = event->m_parentId;
    }
    return false;
}

// The item must hold a run or a merge, as one of the two is read without a test. An unknown event
// gives an empty name.
std::string CRMRunComboBox::EventName(const SRunOrMerge& item) const
{
    const uint32_t id = item.run != nullptr ? item.run->m_eventId : item.merge->m_eventId;
    const CBaseEvent* event = m_pRMComm->GetEvent(id);
    return event != nullptr ? event->m_name : std::string();
}

void CRMRunComboBox::Fill()
{
    clear();
    const char* timeFormat = UsesTwelveHourClock() ? "%I:%M %p" : "%H:%M";
    std::vector<SRunOrMerge> items;
    if (m_pRMComm != nullptr && m_eventId != CBaseEvent::kNone) {
        // The walk's position is kept by m_pRMComm, so the loop body must not start another walk
        // over the runs.
        for (CBaseRun* r = m_pRMComm->GetFirstRun(); r != nullptr; r = m_pRMComm->GetNextRun())
            if (!r->IsDeleted() && IsBelowEvent(r->m_eventId))
                items.push_back({r, nullptr});
        if (m_bIncludeMerges)
            for (CBaseMerge* m = m_pRMComm->GetFirstMerge(); m != nullptr; m = m_pRMComm->GetNextMerge())
                if (!m->IsDeleted() && IsBelowEvent(m->m_eventId))
                    items.push_back({nullptr, m});
    }
    // Merges have no start of their own here; the fixed kMergeStartTime places them among the
    // runs.
    const auto start = [](const SRunOrMerge& item) {
        return item.run != nullptr ? item.run->GetDateTime() : kMergeStartTime;
    };
    const auto name = [](const SRunOrMerge& item) {
        return item.run != nullptr ? item.run->m_name : item.merge != nullptr ? item.merge->m_name : std::string();
    };
    const auto scheduleLess = [&](const SRunOrMerge& a, const SRunOrMerge& b) {
        // The difference is read as signed: 100 against 160 gives -60, so the earlier one sorts
        // first. Equal times fall through to the event name, then the item's own name.
        const int32_t difference = static_cast<int32_t>(start(a) - start(b));
        if (difference != 0)
            return difference < 0;
        const std::string eventA = EventName(a);
        const std::string eventB = EventName(b);
        if (eventA != eventB)
            return eventA < eventB;
        return name(a) < name(b);
    };
    std::stable_sort(items.begin(), items.end(), [&](const SRunOrMerge& a, const SRunOrMerge& b) {
        // Sorting by event name first keeps each event's items together, which the heading logic
        // below relies on.
        if (!m_bScheduleMode) {
            const std::string eventA = EventName(a);
            const std::string eventB = EventName(b);
            if (eventA != eventB)
                return eventA < eventB;
        }
        return scheduleLess(a, b);
    });

    std::string heading;
    int widest = kMinimumDroppedWidth;
    int reselect = -1;
    const int indent = m_bScheduleMode ? 4 : 3;
    for (const SRunOrMerge& item : items) {
        const uint32_t time = start(item);
        // A run start of 0 or 0xFFFFFFFF means no time; such a run is shown without a clock.
        const bool timed = item.merge != nullptr || (time != 0 && time != 0xFFFFFFFF);
        const std::string text = m_bScheduleMode && timed ? FormatLocalTime("%A, %B %d, %Y", time) : EventName(item);
        // A heading is added when its text changes, so two runs on the same day share one. In
        // schedule mode an untimed run adds no heading and leaves the current one in force.
        if (text != heading && (!m_bScheduleMode || timed)) {
            if (m_bScheduleMode)
                InsertItemUTF8(-1, text.c_str(), -1, -1, 0, 0);
            else
                InsertItemUTF8(-1, text.c_str(), 2, 2, 0, 0);
            heading = text;
            widest = std::max(widest, TextWidth(text));
        }
        std::string itemText;
        int image = 0;
        uint32_t id = 0;
        if (item.run != nullptr) {
            const std::string clock = timed ? FormatLocalTime(timeFormat, time) : std::string();
            if (timed)
                itemText = m_bScheduleMode ? clock + "    " + EventName(item) + " - " + item.run->m_name
                                           : clock + "    " + item.run->m_name;
            else
                itemText = m_bScheduleMode ? EventName(item) + " - " + item.run->m_name : item.run->m_name;
            image = RunImage(*item.run);
            id = item.run->m_id;
        } else {
            itemText = item.merge->m_name;
            image = MergeImage(*item.merge);
            id = item.merge->m_id;
        }
        // The id is stored with the entry; headings are stored with 0.
        const int index = InsertItemUTF8(-1, itemText.c_str(), image, image, indent, id);
        widest = std::max(widest, TextWidth(itemText));
        // The index can be noted at once because entries are appended and later ones don't shift
        // it.
        if (id == m_selectedId)
            reselect = index;
    }
    SetDroppedWidth(widest);
    if (reselect >= 0)
        SetCurSel(reselect);
    // GetCount covers headings too, but a heading is added only together with an item, so 0 means
    // no runs or merges.
    if (m_bDisableWhenEmpty)
        setEnabled(GetCount() > 0);
}

void CRMRunComboBox::Update(int, CBaseEvent* event, int, int)
{
    if (event != nullptr)
        Fill();
}

// Refills for any run change, whatever its event, as the filter is applied again in Fill.
void CRMRunComboBox::Update(int, CBaseRun*, int, int) { Fill(); }

}  // namespace ravelo
