#pragma once
// The results of one merge as the result manager calculates them ("lgView_MergeResults"), with
// the operator's hand edits sent as the merge's change sets: rows removed (the rest renumbered),
// a row dragged onto another's position (with the qualified flags of the definition's position
// filter), competitor records opened. A live merge refuses every edit. Rows outside the merge's
// filter are grey; a points merge marks neighbouring equal totals red. Until the merge is
// calculated the list stays empty with a text saying so, and opens itself once it is.
//
// Thread: the GUI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/ResultPage/MergeRowEdits.h"
#include "console/widgets/RMListCtrl.h"
#include "console/widgets/RMRunResultListCtrl.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/Parameters.h"

namespace ravelo {

class CBaseMerge;
class CBaseModule;
class CMergeDefinition;
class CZTLMenu;

class CMergeResultListCtrl : public CRMListCtrl, public CMergesObserver {
public:
    static constexpr unsigned kModify = 34000;
    static constexpr unsigned kRemove = 34001;
    static constexpr unsigned kPrint = 34003;
    static constexpr unsigned kColumns = 34012;
    static constexpr unsigned kExport = 34014;
    // The accelerators are the run result list's.
    static constexpr unsigned kAcceleratorInsert = CRMRunResultListCtrl::kAcceleratorInsert;
    static constexpr unsigned kAcceleratorDelete = CRMRunResultListCtrl::kAcceleratorDelete;
    static constexpr unsigned kAcceleratorModify = CRMRunResultListCtrl::kAcceleratorModify;
    static constexpr unsigned kAcceleratorSelectAll = CRMRunResultListCtrl::kAcceleratorSelectAll;
    static constexpr unsigned kMenuBitmap = 10087;
    static constexpr COLORREF kOddRow = 0xE6E6E6;
    static constexpr COLORREF kGreyText = 0x808080;
    static constexpr COLORREF kTieBackground = 0x3232DE;

    explicit CMergeResultListCtrl(QWidget* parent = nullptr);
    ~CMergeResultListCtrl() override;

    void SetComm(CBaseModule* mainModule, CRMComm* comm);
    void Open(uint32_t mergeId, const std::string& classFilter);
    void Close();

    // The column set and print template of a merge type; empty for other types.
    static std::string ColumnSetOfType(int type);
    static std::string TemplateOfType(int type);

    virtual void OnCommand(unsigned command);
    // False while no merge is shown.
    bool BuildContextMenu(CZTLMenu& menu) const;
    void ShowContextMenu(QPoint point);
    void ModifySelected();
    void RemoveSelected();
    void Print();
    void Export();
    void ChangeColumnSettings();
    // Moves the dragged row onto the position of the view row newPosition - 1, after asking.
    void ApplyPosition(uint32_t draggedKey, int newPosition);

    // The shown merge, looked up again; null when none.
    CBaseMerge* GetMerge() const;
    uint32_t GetMergeId() const { return m_mergeId; }
    const std::string& GetClassFilter() const { return m_classFilter; }
    const CParameters& GetViewParameters() const { return m_parameters; }
    const std::string& GetEmptyText() const { return m_strEmptyText; }
    const std::string& GetDragText() const { return m_strDragText; }
    bool IsLive() const;

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    int OnBeginDrag(int item) override;
    int OnDragOver(QWidget* source, int x, int y) override;
    void OnDrop(QWidget* source) override;
    void Update(int action, CBaseMerge* merge, int value1, int value2) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void NotifyRClick() override;

private:
    // The merge's rows in its row order.
    std::vector<SMergeRowState> RowStates() const;
    // Sends the plan as modify entries; false (nothing sent) when a row cannot be modified.
    bool SendChanges(const std::vector<SMergeRowChange>& changes);
    void SetEmptyText(const char* key);

    CBaseModule* m_main = nullptr;
    uint32_t m_mergeId = 0xFFFFFFFF;
    int m_type = 0;  // of the merge when it was opened
    std::string m_classFilter;
    CParameters m_parameters;
    int m_nameColumn = -1;
    int m_totalPointsColumn = -1;
    int m_draggedKey = -1;
    std::unique_ptr<CMergeDefinition> m_definition;
};

}  // namespace ravelo
