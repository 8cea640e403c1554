#pragma once
// Copies marked competitors of a run's or merge's result into another run of the same event: the
// source result with a mark per row, the helpers that mark all, none, the qualified, the even or
// the odd rows, the target run picked by group, and one change set on OK. A competitor the target
// run holds already (by registration) is updated only after the operator agrees; one whose first
// transponder another competitor of the target holds is refused, unless transponders are reset
// (then neither transponders nor drivers are copied).
//
// Thread: the GUI thread.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "console/controls/ImageList.h"
#include "console/controls/ZTLDialog.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/Subjects.h"

class QCheckBox;

namespace ravelo {

class CBaseCompetitor;
class CBaseModule;
class CBaseRun;
class CRMComm;
class CUTF8ComboBoxEx;
class CZTLTasksControl;

class CCopyCompetitorList : public CRMListCtrl {
public:
    explicit CCopyCompetitorList(QWidget* parent = nullptr) : CRMListCtrl(parent) {}

    bool IsMarked(uint32_t key) const;
    void SetMark(uint32_t key, int value) { m_marks[key] = value; }
    // The row's qualified value in the view; 0 beyond the rows.
    int QualifiedAt(int item) const;

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    void OnViewOpened(CTTView& view) override;

private:
    std::map<uint32_t, int> m_marks;
};

class CCopyCompetitorsDialog : public CZTLDialog, public CCompetitorsObserver {
public:
    static constexpr unsigned kTemplateId = 10101;
    static constexpr int kPictureId = 10047;
    static constexpr int kTitleId = 10015;
    static constexpr int kSubtitleId = 10013;
    static constexpr int kTasksId = 10035;
    static constexpr int kListLabelId = 10008;
    static constexpr int kListId = 10006;
    static constexpr int kTargetLabelId = 10033;
    static constexpr int kTargetId = 10028;
    static constexpr int kResetTxId = 10023;
    static constexpr unsigned kHeaderPng = 10129;
    static constexpr unsigned kCheckImages = 10092;
    static constexpr unsigned kTaskImages = 10093;
    static constexpr unsigned kTargetImages = 10096;
    enum ECommand : int {
        kSelectAll = 30000,
        kDeselectAll = 30001,
        kSelectQualified = 30002,
        kSelectEven = 30003,
        kSelectOdd = 30004,
    };
    static constexpr unsigned kMenuSelect = 10000;
    static constexpr unsigned kMenuDeselect = 10001;

    explicit CCopyCompetitorsDialog(QWidget* parent = nullptr);
    ~CCopyCompetitorsDialog() override;

    void SetComms(CBaseModule* mainModule, CRMComm* comm);
    void SetSource(uint32_t eventId, uint32_t sourceId, const std::string& viewName, const std::string& sortColumn);
    void SetMarkedRows(const std::vector<uint32_t>& keys);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int command);
    // A click on the list row: its mark flips.
    void OnRowClicked(int item);
    // The menu on the highlighted rows.
    void OnRowRightClicked();
    void OnTargetChanged();
    // False keeps the dialog open.
    bool CopySelected();
    // The source's competitor of the list's row key (a merge's row), null when gone.
    const CBaseCompetitor* Source(uint32_t key) const;

    CCopyCompetitorList* GetList() const { return m_list; }
    CUTF8ComboBoxEx* GetTargets() const { return m_targets; }
    CZTLTasksControl* GetTasks() const { return m_tasks; }
    QCheckBox* GetResetTx() const { return m_resetTx; }
    CBaseRun* GetTargetRun() const { return m_target; }
    // The picker's row that carries the id; -1 when none.
    int FindTarget(uint32_t id) const;

protected:
    void done(int result) override;

private:
    void FillTargets();
    void OpenList();
    void MarkTask(int command);

    CBaseModule* m_main = nullptr;
    CRMComm* m_comm = nullptr;
    uint32_t m_eventId = 0xFFFFFFFF;
    uint32_t m_sourceId = 0xFFFFFFFF;
    std::string m_viewName;
    std::string m_sortColumn;
    std::vector<uint32_t> m_marked;
    CBaseRun* m_target = nullptr;
    CCopyCompetitorList* m_list = nullptr;
    CUTF8ComboBoxEx* m_targets = nullptr;
    CZTLTasksControl* m_tasks = nullptr;
    QCheckBox* m_resetTx = nullptr;
    CImageList m_checkImages;
    CImageList m_taskImages;
    CImageList m_targetImages;
};

}  // namespace ravelo
