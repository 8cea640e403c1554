#pragma once
// The run picker of the page headers: the runs (and merges) of one event and of the events below
// it, grouped by event or as a schedule, refilled while events and runs change. The item data is
// the run's or the merge's owner id, 0 for a heading.
//
// Thread: the GUI thread, with the client whose data it follows.
#include <cstdint>
#include <string>

#include "console/controls/ImageList.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseEvent;
class CBaseMerge;
class CBaseRun;
class CRMComm;

class CRMRunComboBox : public CUTF8ComboBoxEx, public CEventsObserver, public CRunsObserver {
public:
    static constexpr unsigned kBitmap = 10096;
    static constexpr int kMinimumDroppedWidth = 400;
    // A merge's place in the schedule, as a start time in seconds.
    static constexpr uint32_t kMergeStartTime = 3000000000u;

    explicit CRMRunComboBox(QWidget* parent = nullptr);
    ~CRMRunComboBox() override;

    void Init(CRMComm* comm, bool includeMerges);
    void SetEvent(const CBaseEvent* event);
    void SelectRun(const CBaseRun* run);
    void SelectMerge(const CBaseMerge* merge);
    void SetScheduleMode(bool schedule);
    void SetDisableWhenEmpty(bool disable) { m_bDisableWhenEmpty = disable; }
    void Fill();

    // The picture of a run's item: 4 to 6 by state, 3 or 6 more by type, 23 more for the
    // second family; of a merge's: 18, 15 or 14.
    static int RunImage(const CBaseRun& run);
    static int MergeImage(const CBaseMerge& merge);

    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    void Update(int action, CBaseRun* run, int value1, int value2) override;

private:
    struct SRunOrMerge {
        const CBaseRun* run = nullptr;
        const CBaseMerge* merge = nullptr;
    };
    bool IsBelowEvent(uint32_t eventId) const;
    std::string EventName(const SRunOrMerge& item) const;

    CRMComm* m_pRMComm = nullptr;  // not owned
    CImageList m_images;
    uint32_t m_eventId = 0xFFFFFFFF;
    uint32_t m_selectedId = 0xFFFFFFFF;
    bool m_bScheduleMode = false;
    bool m_bDisableWhenEmpty = true;
    bool m_bIncludeMerges = false;
};

}  // namespace ravelo
