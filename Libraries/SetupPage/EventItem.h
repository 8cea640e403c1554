#pragma once
// The values of the event wizard: what the pages edit and what Commit writes to the data store.
// For a new event it then waits for the data manager's echo of its own commit to learn the id.
// GUI thread only.

#include <cstdint>
#include <string>

#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseEvent;
class CData;

class CEventItem : public CEventsObserver {
public:
    static constexpr int32_t kNone = -1;
    // Added to every commit of the item so that its echo is told from others' events.
    static constexpr int kContextTag = 0x45565749;

    CEventItem();
    ~CEventItem() override;
    CEventItem(const CEventItem&) = delete;
    CEventItem& operator=(const CEventItem&) = delete;

    void SetData(CData* data) { m_data = data; }
    CData* GetData() const { return m_data; }
    // A new event with the item's track, or the modified event of the item's id; flag 0x02.
    void Commit();
    // An added event that carries the item's context (or, without any context, its name) becomes
    // the item's event.
    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    void SubjectGone(CEventsSubject* subject) override;

    int32_t m_trackId = kNone;
    int32_t m_eventId = kNone;
    std::string m_name;
    std::string m_footer2;
    std::string m_footer1;
    std::string m_footer3;
    std::string m_footer4;
    int64_t m_beginDate = -1;  // seconds since 1970
    int64_t m_endDate = -1;
    std::string m_description;
    int32_t m_sport = 0;
    bool m_done = false;

private:
    CData* m_data = nullptr;  // not owned
    CEventsSubject* m_linked = nullptr;
    int m_context = 0;  // the high half of the commit's context
};

}  // namespace ravelo
