#pragma once

#include <cstdint>

#include "framework/data/Subjects.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"
#include "server/views/ObjectViewRow.h"
#include "server/views/RowChanges.h"

namespace ravelo {

class CBaseAnnouncement;
class CBaseAnnouncementContainer;
class CBaseMerge;
class CBaseRun;

// The clock that decides which announcements are recent: µs of the shared clock.
using AnnouncementClock = int64_t (*)();

// One announcement: id, date and time texts of its time (empty with flag 0x04), type, text and
// priority. While it is recent (less than a minute old) every cell after the id has attribute 4.
class CAnnouncementViewRow : public CObjectViewRow<CBaseAnnouncement> {
public:
    static constexpr uint8_t kRecent = 4;
    static constexpr int64_t kRecentMicros = 60000000;

    // The clock is the view's, read at every fill.
    CAnnouncementViewRow(const CParameters& viewParameters, CBaseAnnouncement& announcement,
                         const AnnouncementClock& clock);
    void FillCells(CBaseDataCommInterface& data) override;
    // Whether the announcement is recent at the whole second.
    bool IsRecentAt(int64_t second) const;
    bool m_recent = false;

private:
    const AnnouncementClock* m_clock;  // the view's
};

// "lgView_Announcements" (kind mask 255), "lgView_OfficialMessage" (1) and
// "lgView_RaceControlMessages" (2): the announcements of one run ("UniqueID" with bit 30) or merge
// (bit 29). Mask 255 lists every announcement; the official view those with flag 0x01; the
// race-control view those with 0x02 and those without 0x01, so that a race-control message of
// normal priority is listed too. Changes go out as removed, changed and added rows; a reload as
// all rows. Once per second of the clock the rows whose recent mark changed go out as changed.
//
// Thread: the result manager's module thread only.
class CAnnouncementView : public CBaseView, public CAnnouncementsObserver, public CTimerObserver {
public:
    static constexpr uint8_t kAllKinds = 255;
    static constexpr uint8_t kOfficial = 0x01;
    static constexpr uint8_t kRaceControl = 0x02;

    CAnnouncementView(CBaseModule& module, CBaseDataCommInterface& data, uint8_t kindMask);
    bool Build() override;
    void Update(int action, CAnnouncementsSubject* subject, int value1, int value2) override;
    void Update(CTimerSubject* subject) override;
    // The run or merge went out of the store: its announcements went with it.
    void SubjectGone(CAnnouncementsSubject* subject) override;

    bool IsListed(uint8_t flags) const;
    // For tests: the clock of the recent marks (the shared clock by default).
    void SetClock(AnnouncementClock clock) { m_clock = clock; }

private:
    // The run's or merge's announcements as the store holds them now; null once the owner is gone.
    CBaseAnnouncementContainer* Container() const;
    std::unique_ptr<CAnnouncementViewRow> MakeRow(CBaseAnnouncement& announcement);
    void AddListedRows();

    uint8_t m_mask;
    AnnouncementClock m_clock;
    uint32_t m_ownerId = 0xFFFFFFFF;  // a run or merge, looked up in the store at each use
    int64_t m_lastSecond = 0;
    bool m_built = false;
    SRowChanges m_changes;
};

}  // namespace ravelo
