#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "framework/data/Subjects.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

class CBaseRun;

// One run of the schedule: its time of day (12-hour clock when the user's locale uses one), event,
// name, type, start method, first-passing rule, distance, race time, date, minimum lap time,
// results and id.
class CEventScheduleViewRow : public CBaseViewRow {
public:
    // The row keeps the run's id and time; it looks the run up in the store when it fills.
    CEventScheduleViewRow(const CBaseRun& run, const CParameters& viewParameters);
    void FillCells(CBaseDataCommInterface& data) override;
    uint32_t GetDateTime() const { return m_dateTime; }

private:
    uint32_t m_dateTime;  // the run's when the row was made: the order and day lines go by it
};

// "lgView_EventSchedule": the runs of an event and its sub-events ("UniqueID" an event id, or a
// run id standing for its root event), in time order with the higher id first at equal times.
// The first run of each day carries the row value 3, 5, 7, ... under which that day's date is
// filed as an info text. Built once; it follows nothing.
//
// Thread: the result manager's module thread only.
class CEventScheduleView : public CBaseView {
public:
    using CBaseView::CBaseView;
    bool Build() override;
};

// One class of the event class view with the number of cars counted in it.
class CEventClassViewRow : public CBaseViewRow {
public:
    CEventClassViewRow(uint32_t id, std::string className, int count)
        : CBaseViewRow(id), m_class(std::move(className)), m_count(count)
    {
    }
    void FillCells(CBaseDataCommInterface& data) override;

private:
    std::string m_class;
    int m_count;
};

// "lgView_EventClass": the classes of an event ("UniqueID") and its sub-events with the number of
// cars entered, each car registration counted once (in the class it was first counted in);
// hidden competitors and those without registration are not counted. Built once: the view
// attaches to each event's competitors only to count them.
//
// Thread: the result manager's module thread only.
class CEventClassView : public CBaseView, public CCompetitorsObserver {
public:
    using CBaseView::CBaseView;
    bool Build() override;
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;

private:
    std::map<std::string, int> m_counts;
    std::set<std::string> m_registrations;
};

}  // namespace ravelo
