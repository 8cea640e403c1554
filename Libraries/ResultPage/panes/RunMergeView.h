#pragma once
// The right pane of the results console's frame: the run result pane and the merge result pane,
// one of them shown at a time (none after Clear). Print, export and the column chooser act on the
// list the shown pane shows.
//
// Thread: the GUI thread.
#include <string>

#include "console/controls/ZTLFormView.h"

namespace ravelo {

class CBaseMerge;
class CBaseModule;
class CBaseRun;
class CMergeResultDialog;
class CRMComm;
class CRunResultDialog;

class CRunMergeView : public CZTLFormView {
public:
    static constexpr unsigned kTemplateId = 10115;

    explicit CRunMergeView(QWidget* parent = nullptr);
    ~CRunMergeView() override;

    // Creates both panes' windows (once).
    void SetComms(CBaseModule* mainModule, CRMComm* comm);
    void Clear();
    void ShowRun(CBaseRun* run, const std::string& classFilter);
    void ShowMerge(CBaseMerge* merge, const std::string& classFilter);
    void SetTrackChart(bool shown);
    void Print();
    void Export();
    void ShowColumns();

    CRunResultDialog* GetRunPane() const { return m_runPane; }
    CMergeResultDialog* GetMergePane() const { return m_mergePane; }
    bool IsRunPaneShown() const;
    bool IsMergePaneShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();

    CBaseModule* m_main = nullptr;
    CRMComm* m_comm = nullptr;
    CRunResultDialog* m_runPane = nullptr;      // child
    CMergeResultDialog* m_mergePane = nullptr;  // child
    bool m_created = false;
};

}  // namespace ravelo
