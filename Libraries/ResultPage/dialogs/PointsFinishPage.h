#pragma once
// The points wizard's last page: the run's or merge's results with their points. Showing it
// opens the assignment's own view, whose first update gives and commits the points; the list
// shows them once the server has recalculated.
//
// Threads: the window thread only.

#include <string>

#include "console/controls/ZTLWizardDialog.h"

namespace ravelo {

class CBaseModule;
class CPoints;
class CRMComm;
class CRMListCtrl;

class CPointsFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16119;
    static constexpr int kList = 16222;

    explicit CPointsFinishPage(QWidget* parent);

    using CZTLWizardPageCallback::SetContext;
    void SetContext(CBaseModule* module, CRMComm* comm, CPoints* points);

    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    CRMListCtrl* List() const;

private:
    CBaseModule* m_pModule = nullptr;
    CRMComm* m_pComm = nullptr;
    CPoints* m_pPoints = nullptr;
    bool m_bActive = false;
};

}  // namespace ravelo
