#pragma once
// The timing component that watches the shown run's lap view and, when a race lap beats the
// stored track record of the competitor's class, asks the operator whether it is the new record
// and optionally announces it. Candidates queue up and are asked one at a time; the dialog is
// modeless and hidden while nothing waits. GUI thread only: every callback arrives on it.

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "Libraries/TimingPage/TimingComponent.h"
#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"
#include "framework/views/RMLapView.h"

class QCheckBox;

namespace ravelo {

class CBaseTrack;

class CAcceptTrackRecordDialog : public CZTLDialog,
                                 public CTimingComponent,
                                 public CRMLapViewObserver,
                                 public CTrackRecordsObserver,
                                 public CAnnouncementsObserver {
public:
    static constexpr unsigned kTemplateId = 14534;
    static constexpr int kAnnounceId = 14510;
    static constexpr int kNoId = 14512;
    static constexpr int kTimeId = 14513;
    static constexpr int kPictureId = 14514;
    static constexpr int kQuestionId = 14515;
    static constexpr int kYesId = 14516;
    static constexpr unsigned kPicture = 14559;

    // A lap row as it was when it joined the queue: the lap view may drop or change its rows
    // before the operator answers.
    struct SCandidate {
        uint32_t key = 0;
        uint32_t flags = 0;
        int64_t lapTime = 0;
        int64_t passingTime = 0;
        std::string recordClass;
        std::string number;      // the registration, or "??"
        std::string driverName;  // the row's driver
        std::string fullName;    // first name, a blank, last name
    };

    explicit CAcceptTrackRecordDialog(QWidget* parent = nullptr);
    // Saves the announcement box.
    ~CAcceptTrackRecordDialog() override;

    bool OnInitDialog() override;
    void OnOK() override { OnYes(); }
    void OnCancel() override;
    void OnYes();
    void OnNo();

    void SetRun(CBaseRun* run) override;
    void ClearRun() override;

    const std::deque<SCandidate>& GetQueue() const { return m_queue; }
    // True when a lap of this class beats the track's records (an invalid lap never does).
    static bool IsTrackRecord(CBaseTrack* track, const std::string& recordClass, int64_t lapTime, uint32_t flags);

private:
    void OnLapViewLoaded(CRMLapView&) override {}
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnLapViewCleared(CRMLapView& view) override;
    void Update(int action, CBaseTrackRecord* record, int value1, int value2) override;
    void SubjectGone(CTrackRecordsSubject* subject) override;
    void Update(int action, CAnnouncementsSubject* subject, int value1, int value2) override;
    void SubjectGone(CAnnouncementsSubject* subject) override;

    CBaseTrack* Track() const;
    void UpdateDisplay(bool hideFirst);
    void Forget();

    uint32_t m_runId = 0xFFFFFFFF;
    bool m_race = false;
    CRMLapView* m_pLapView = nullptr;                   // the run's, not owned
    CTrackRecordsSubject* m_pTrack = nullptr;           // observed, not owned
    CAnnouncementsSubject* m_pAnnouncements = nullptr;  // the run, observed, not owned
    uint32_t m_trackId = 0;
    std::deque<SCandidate> m_queue;
    std::string m_pendingText;
    std::string m_pendingClass;
    std::map<std::string, uint32_t> m_announcementOfClass;
    QCheckBox* m_announce = nullptr;
};

}  // namespace ravelo
