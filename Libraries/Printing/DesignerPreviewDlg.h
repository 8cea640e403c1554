#pragma once
// The small wait window between a console command and the report designer: "Loading List and
// Label..." while the views of the run or merge arrive, then the designer on the matching report
// project with those views as data; it ends as by OK when the designer closes, and as by Cancel
// when the user closes it first.
//
// Threads: the window thread only (the designer step runs inside the view notification that
// completes the last view).

#include <memory>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CParameters;
class CReportEngine;
class CRMComm;
class PrintManager;
class RaveloPrintViewObserver;

class CDesignerPreviewDlg : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 16264;
    static constexpr int kGroup = 16265;
    static constexpr int kText = 16266;

    CDesignerPreviewDlg(CRMComm* rmComm, const CParameters& parameters, CReportEngine& engine,
                        QWidget* parent = nullptr);
    ~CDesignerPreviewDlg() override;

    // The observer until the designer step hands it to the print manager.
    RaveloPrintViewObserver* GetObserver() const { return m_observer.get(); }
    PrintManager* GetPrintManager() const { return m_printManager.get(); }

private:
    void RunDesigner();

    CRMComm* m_rmComm;
    CReportEngine& m_engine;
    std::unique_ptr<RaveloPrintViewObserver> m_observer;
    std::unique_ptr<PrintManager> m_printManager;
};

}  // namespace ravelo
