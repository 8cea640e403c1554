#pragma once
// The event pane's tree of the current event: a context menu per item kind, the list keys, double
// click, deleting runs after a question, moving runs and merges to another group and copying runs
// by dragging them inside the tree, and copying or moving competitors dragged from the
// registration view's competitor list onto a group or a run. Every change is committed at once.
//
// Thread: the GUI thread, with the client whose data it shows.
#include <cstdint>
#include <functional>
#include <string>

#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CRMListCtrl;
class CZTLMenu;

class CEventTreeCtrl : public CRMTreeCtrl, public CCompetitorsObserver {
public:
    static constexpr unsigned kMenuBitmap = 10087;
    enum ECommand : unsigned {
        kNewGroup = 33401,
        kModifyGroup = 33402,
        kDeleteGroup = 33403,
        kNewRun = 33404,
        kModifyRun = 33405,
        kNewMergeQuick = 33406,
        kNewMerge = 33407,
        kModifyMerge = 33408,
        kDeleteRun = 33409,
        kDeleteMerge = 33410,
        kDeleteKey = 35001,
        kEnterKey = 35002,
    };
    enum EDropCommand : unsigned { kCopyHere = 10000, kMoveHere = 10001, kCancelDrop = 10002 };

    explicit CEventTreeCtrl(QWidget* parent = nullptr);
    ~CEventTreeCtrl() override;

    // The competitor list whose rows may be dropped here; mode 1 (result console) offers merges.
    void Init(CRMListCtrl* competitorList, int mode);
    uint32_t GetCurrentEvent() const { return m_bAllEvents ? kNone : m_rootEvent; }

    void OnCommand(unsigned command);
    // The right click's menu at the item; false (no menu) without a top-level current event.
    bool BuildContextMenu(CZTLMenu& menu);
    void DeleteRun(uint32_t runId);

    bool CanDrag(QTreeWidgetItem* item) override;
    bool OnDragOver(QWidget* source, int x, int y) override;
    void OnDrop(QWidget* source) override;
    const std::string& GetDragText() const { return m_strDragText; }
    // The user's selection changes, not those of a rebuild.
    std::function<void()> OnSelection;

protected:
    void OnSelectionChanged() override
    {
        if (OnSelection)
            OnSelection();
    }
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void DropRunOrMerge(uint32_t dragged, uint32_t target);
    void DropCompetitors(uint32_t target);
    CCompetitorsSubject* CompetitorsSubjectOf(uint32_t owner);
    std::string GroupName(uint32_t eventId);

    CRMListCtrl* m_pCompetitorList = nullptr;  // not owned
    int m_nMode = 0;
    uint32_t m_dragged = kNone;
};

}  // namespace ravelo
