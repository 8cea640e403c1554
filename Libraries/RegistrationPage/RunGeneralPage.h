#pragma once
// The run dialog's first page: the run's name, short name, date and time and type. The template
// run keeps its name and is stamped with the time of its save. GUI thread only.

#include "Libraries/RegistrationPage/RunDialog.h"
#include "console/widgets/LocalTimeText.h"

namespace ravelo {

class CUTF8ComboBoxEx;

// The three run types with their pictures; the entry index is the type.
void FillRunTypeList(CUTF8ComboBoxEx& list);

class CRunGeneralPage : public RunPage {
public:
    static constexpr unsigned kTemplateId = 11431;
    static constexpr int kNameId = 11284;
    static constexpr int kShortNameId = 11290;
    static constexpr int kDateId = 11278;
    static constexpr int kTimeId = 11296;
    static constexpr int kTypeId = 11293;

    CRunGeneralPage(IRunDialog& dialog, CRMComm* comm, std::string title);

    bool OnInitDialog() override;
    void Load() override;
    void Save(CModifyRun& entry) override;

private:
    bool IsTemplate() const;

    CRMComm* m_pRMComm;
};

}  // namespace ravelo
