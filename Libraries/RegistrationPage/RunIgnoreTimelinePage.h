#pragma once
// The run dialog's timelines: one checked row per timeline of the run's track; an unchecked row is
// a timeline the run ignores. Each ignored timeline is logged at the save. GUI thread only.

#include "Libraries/RegistrationPage/RunDialog.h"

namespace ravelo {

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
