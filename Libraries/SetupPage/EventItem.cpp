#include "Libraries/SetupPage/EventItem.h"

#include <atomic>
#include <random>

#include "framework/data/BaseEvent.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyEvent.h"

namespace ravelo {

namespace {

// A value no other commit of this or another console is likely to carry: a random start, then
// one more for each wizard.
int NextContext()
{
    static std::atomic<int> next{static_cast<int>(std::random_device{}() & 0x3FFFFFFF) | 1};
    return next.fetch_add(1);
}

}  // namespace

CEventItem::CEventItem() = default;

CEventItem::~CEventItem()
{
    if (m_linked != nullptr)
        UnlinkObserver(this, m_linked);
}

void CEventItem::Commit()
{
    if (m_data == nullptr)
        return;
    CModifyEvent* event = nullptr;
    if (m_eventId == kNone) {
        event = m_data->NewEvent(nullptr);
        event->m_trackId = static_cast<uint32_t>(m_trackId);
    } else {
        CBaseEvent* source = m_data->GetEvent(static_cast<unsigned>(m_eventId));
        if (source == nullptr)
            return;
        event = m_data->ModifyEvent(source);
    }
    event->m_name = m_name;
    event->SetTextLine(CBaseEvent::kLineFooter1, m_footer1);
    event->SetTextLine(CBaseEvent::kLineFooter2, m_footer2);
    event->SetTextLine(CBaseEvent::kLineFooter3, m_footer3);
    event->SetTextLine(CBaseEvent::kLineFooter4, m_footer4);
    event->SetTextLine(CBaseEvent::kLineSport, std::to_string(m_sport));
    event->m_startDate = static_cast<uint32_t>(m_beginDate);
    event->m_endDate = static_cast<uint32_t>(m_endDate);
    event->m_description = m_description;
    event->m_flags |= CBaseEvent::kFlagActive;
    if (m_context == 0)
        m_context = NextContext();
    const bool isNew = m_eventId == kNone;
    if (isNew && m_linked == nullptr) {
        // Linked before the commit leaves, so that no echo can come first.
        m_linked = m_data;
        LinkObserver(this, m_linked);
    }
    m_data->Commit(kContextTag, m_context);
    if (!isNew)
        m_done = true;
}

void CEventItem::Update(int action, CBaseEvent* event, int value1, int value2)
{
    if (m_done || action != 1 || event == nullptr)
        return;
    const bool ours = value1 == kContextTag && value2 == m_context;
    // A data manager that sends no context: the name is all there is to go by.
    const bool unmarked = value1 == 0 && value2 == 0 && event->m_name == m_name;
    if (!ours && !unmarked)
        return;
    m_eventId = static_cast<int32_t>(event->m_id);
    m_done = true;
}

void CEventItem::SubjectGone(CEventsSubject*) { m_linked = nullptr; }

}  // namespace ravelo
