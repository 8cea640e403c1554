#pragma once
// The passing list of the timing console: every row of the shown run's lap view in passing-time
// order, virtual (texts, pictures and colours are made from the lap row when drawn). The operator
// deletes, restores, invalidates and validates passings, assigns and unassigns them, moves
// manual passings and flags by dragging, swaps competitor data and filters the list to chosen
// competitors. The list never changes a row itself: every change goes out as a change set of the
// result manager, or, for an appliance's manual passing while the appliance link allows changes,
// as message 339 to the decoder manager. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Libraries/TimingPage/PhotoFinishLinks.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/views/RMLapView.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseCompetitor;
class CBaseModule;
class CBaseRun;
class CDMComm;
class CRMComm;
class CTimingManager;

class CLapViewListCtrl : public CZTLListCtrl, public CRMLapViewObserver, public CTTViewObserver {
public:
    static constexpr unsigned kRowBitmap = 14527;
    static constexpr unsigned kMenuBitmap = 14523;
    static constexpr unsigned kAccelerators = 14571;
    static constexpr uint32_t kBackground = 0x201;
    // Commands of the menu and the accelerators.
    enum ECommand : unsigned {
        kDelete = 34000,
        kUndelete = 34001,
        kInvalidate = 34002,
        kValidate = 34003,
        kAssign = 34004,
        kUnassign = 34005,
        kModify = 34006,
        kSelectAll = 34009,
        kShowPassingsOf = 34010,
        kMakeUnrelated = 34011,
        kClearCorrection = 34012,
        kInsertManual = 34013,
        kPassingInfo = 34016,
        kPassingPhoto = 34017,
        kAlKamelPhoto = 34018,
        kFinishLynxPhoto = 34019,
        // The switch-transponder entries: this base plus the index into the menu's competitor
        // table, so no competitor id can meet the fixed commands or overflow a menu id.
        kFirstSwitch = 36000,
        kLastSwitch = 39999,
    };
    // The message the list posts to its parent to filter by the remembered competitor.
    static constexpr unsigned kShowPassingsOfParent = 35000;
    static constexpr uint32_t kSeparatorColor = 0xD5D5D5;

    explicit CLapViewListCtrl(QWidget* parent = nullptr);
    ~CLapViewListCtrl() override;

    void Init(CBaseModule* module, CRMComm* rmComm, CDMComm* dmComm, CTimingManager* manager);
    // Told of each paint of the rows, after the fact (a monitor of how soon the list follows its
    // lap view).
    void SetPaintHook(std::function<void()> painted) { m_painted = std::move(painted); }
    void SetRun(CBaseRun* run);
    void ClearRun();
    void ShowPassingsOf(const std::vector<uint32_t>& competitors);
    void ShowAllPassings();
    void SelectPassing(uint32_t rowId);
    void ShowContextMenuAtCursor();
    // The list's print-out.
    void PrintPassings();
    // The export of the passings, once an export wizard is registered with the console.
    void ExportPassings();
    // The lap row at a list index; null when none.
    CRMLapViewRow* GetRow(int index) const;
    bool HasFilter() const { return !m_filter.empty(); }
    // The competitor the last "show passings of" remembered.
    uint32_t GetRememberedCompetitor() const { return m_rememberedCompetitor; }
    // The parent's filter request (35000); the passing view sets it.
    std::function<void(unsigned)> OnParentCommand;

    // The context menu of the selection; false when nothing is selected.
    bool BuildContextMenu(CZTLMenu& menu);
    void OnCommand(unsigned command);
    // The dragged row onto the target row, both list indices: the new time goes out.
    void DropRow(int dragged, int target);
    // The new time of a row at `time` dropped on a row at `target`: a millisecond before a row it
    // is not earlier than, else a millisecond after.
    static int64_t DropTime(int64_t time, int64_t target);
    // True while the decoder manager's appliance link is up with changes allowed.
    bool IsApplianceRule() const;

    // The cell pieces, for the list and its tests.
    std::string CellText(const CRMLapViewRow& row, int index, unsigned long key) const;
    int RowImage(const CRMLapViewRow& row) const;
    // The theme pair of a cell (background X, text 0x10000000 + X), or the two colours directly.
    void CellColors(const CRMLapViewRow& row, bool selected, unsigned long key, COLORREF& background,
                    COLORREF& text) const;

    // CZTLListCtrl
    unsigned long GetColumnParam(int index) const override;
    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    void ApplySort() override;
    int OnBeginDrag(int item) override;
    void OnDrop(QWidget* source) override;
    void CreateDragImage() override;
    int GetRowKey(int row) const override;

    // CRMLapViewObserver
    void OnLapViewLoaded(CRMLapView& view) override;
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsRemoved(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnLapViewCleared(CRMLapView& view) override;

    // CTTViewObserver
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

protected:
    void NotifyRClick() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void OnLButtonUp(const QPoint& point) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The lowest list index of the rows in the unfiltered lap view; the row count when none.
    int FirstIndexOf(const std::vector<CRMLapViewRow*>& rows) const;
    struct SBest {
        int position = 0;
        int64_t bestLap = 0;
    };
    // The cells and the lead-lap lines.
    void PaintRows(QPaintEvent* event);
    int ShownCount() const;
    void RebuildFilter();
    bool PassesFilter(const CRMLapViewRow& row) const;
    bool OnLastPage() const;
    CRMLapViewRow* FirstSelected() const;
    std::vector<CRMLapViewRow*> SelectedRows() const;
    // The mark commands 34000-34003.
    void ChangeMarks(unsigned command);
    void SendManualEvent(const CRMLapViewRow& row, int64_t time, uint32_t transponder, bool deleted, bool invalid);
    void Unassign();
    void MakeUnrelated();
    void ClearCorrection();
    // The photo of the row in the Al Kamel camera system or the FinishLynx software.
    void ShowAlKamelPhoto(const CRMLapViewRow& row);
    void ShowFinishLynxPhoto(const CRMLapViewRow& row);
    void FullModify();
    void SwitchWith(uint32_t otherId);
    bool RunFlag(uint32_t flag) const;
    const CBaseCompetitor* CompetitorOf(const CRMLapViewRow& row) const;
    std::string TransponderText(uint32_t number) const;

    CBaseModule* m_pModule = nullptr;
    CRMComm* m_pRMComm = nullptr;
    CDMComm* m_pDMComm = nullptr;
    CTimingManager* m_pManager = nullptr;
    uint32_t m_runId = 0xFFFFFFFF;
    CRMLapView* m_pLapView = nullptr;
    CTTView* m_pResults = nullptr;
    std::vector<uint32_t> m_filter;
    std::vector<CRMLapViewRow*> m_filtered;
    std::unordered_map<std::string, SBest> m_best;
    int m_numberColumn = -1;
    int m_bestColumn = -1;
    int m_posColumn = -1;
    int m_dragRow = -1;
    uint32_t m_rememberedCompetitor = 0xFFFFFFFF;
    std::vector<uint32_t> m_switchTable;  // the open menu's switch entries, by index
    std::unique_ptr<CFinishLynxLink> m_finishLynx;
    std::function<void()> m_painted;
};

}  // namespace ravelo
