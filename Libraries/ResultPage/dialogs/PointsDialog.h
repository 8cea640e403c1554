#pragma once
// The points wizard for one run or merge: the scheme page, then the finish page that gives the
// points. Cancel after the points were given commits back what the rows, the "PointsScheme"
// parameter and the run's scheme texts held before.
//
// Threads: the window thread only.

#include <cstdint>

#include "Libraries/ResultPage/Points.h"
#include "console/controls/ZTLWizardDialog.h"

namespace ravelo {

class CBaseModule;
class CRMComm;
class CWFComm;

class CPointsDialog : public CZTLWizardDialog {
public:
    static constexpr unsigned kPicture = 16145;

    CPointsDialog(CBaseModule* module, CWFComm* files, CRMComm* comm, uint32_t contextId, QWidget* parent = nullptr);

    CPoints& GetPoints() { return m_points; }
    void OnCancel() override;

protected:
    void CreatePages() override;

private:
    CBaseModule* m_pModule;
    CWFComm* m_pFiles;
    CRMComm* m_pComm;
    CPoints m_points;
};

}  // namespace ravelo
