#pragma once
// The lap chart's run, chosen in a tree of the events and their runs; OK opens it.
//
// Threads: the window thread only.

#include <cstdint>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CLapchart;
class CRMComm;
class CRMTreeCtrl;

// The tree of events and runs of the client, kept current while it shows, the run selected.
void BindRunTree(CRMTreeCtrl* tree, CRMComm* rmComm, int32_t runId);

class CLapchartProperties : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17678;
    static constexpr int kRunTree = 17670;
    static constexpr unsigned kTreeImages = 17701;

    CLapchartProperties(CRMComm* rmComm, CLapchart* chart, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    CRMComm* m_rmComm;
    CLapchart* m_chart;
};

}  // namespace ravelo
