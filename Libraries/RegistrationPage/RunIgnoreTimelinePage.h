#pragma once
// The run dialog's timelines: one checked row per timeline of the run's track; an unchecked row is
// a timeline the run ignores. Each ignored timeline is logged when the run is sent: at the save, or
// for a run the dialog only edits in place, by whoever sends it. GUI thread only.

#include "Libraries/RegistrationPage/RunDialog.h"

namespace ravelo {

class CBaseRun;
class CBaseTrack;

// One log item per timeline of the track that the run ignores, under the run's own id.
void LogIgnoredTimelines(CRMComm& comm, const CBaseTrack* track, const CBaseRun& run);

class CRunIgnoreTimelinePage : public RunPage {
public:
    static constexpr unsigned kTemplateId = 11435;
    static constexpr int kListId = 11456;

    CRunIgnoreTimelinePage(IRunDialog& dialog, CRMComm* comm, std::string title);

    bool OnInitDialog() override;
    void Load() override;
    void Save(CModifyRun& entry) override;

private:
    CRMComm* m_pRMComm;
};

}  // namespace ravelo
