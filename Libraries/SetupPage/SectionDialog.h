#pragma once
// The editor of one section of a track, for an existing section or a new one: names, entry and exit
// timelines (choosing them fills in the length between them), what the section shows, its length
// in the track's small unit, the stop time-out in seconds and its roles. OK writes a modify copy or
// a new section into the track's change set and commits it through the data store. GUI thread
// only.

#include <cstdint>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseSection;
class CData;
class CTrack;

class CSectionDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 13720;
    enum EControl : int {
        kPicture = 13745,
        kTitle = 13767,
        kName = 13719,
        kShortName = 13723,
        kEntry = 13733,
        kExit = 13734,
        kShow = 13724,
        kLength = 13721,
        kUnit = 13737,
        kTimeout = 13735,
        kTimeoutSpin = 13762,
        kSendToFeed = 13725,
        kBestLap = 13726,
        kPitInOut = 13727,
    };
    // A track being edited as a temporary copy (the track manager's).
    static constexpr uint8_t kTrackFlagWorkingCopy = 0x04;

    explicit CSectionDialog(QWidget* parent = nullptr);

    // Before each DoModal; uniqueId is that of a new section (-1 for an existing one).
    void Setup(CData* data, CTrack* track, const CBaseSection* section, int uniqueId);

    bool OnInitDialog() override;
    void OnOK() override;
    // Either timeline list changed its choice: the length between the two when they allow one.
    void OnTimelineChosen();

private:
    void UpdateOk();

    CData* m_pData = nullptr;
    CTrack* m_pTrack = nullptr;
    const CBaseSection* m_pSection = nullptr;
    int m_uniqueId = -1;
    double m_factor = 100000.0;
    bool m_wired = false;
};

}  // namespace ravelo
