#pragma once
// The timing component in which the operator gives a competitor to a passing that has none: a
// manual, photocell or camera passing of the shown run. Such passings queue up as they arrive
// (or as the passing list hands them in) and are shown one at a time in a modeless window that is
// visible exactly while the queue holds rows. The competitor tree lists the run's and its event's
// competitors with their drivers; the competitors that got a manual or photocell passing stand
// under their own root. GUI thread only: every callback arrives on it.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Libraries/TimingPage/TimingComponent.h"
#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"
#include "framework/views/RMLapView.h"
#include "framework/views/TTViewObserver.h"

class QCheckBox;
class QTreeWidgetItem;

namespace ravelo {

class CBaseCompetitorContainer;
class CFrameViewerCtrl;
class CTTView;
class CTTViewRow;
class CZTLDateTimeCtrl;
class CZTLTreeCtrl;

class CAssignPassingDialog : public CZTLDialog,
                             public CTimingComponent,
                             public CRMLapViewObserver,
                             public CTTViewObserver,
                             public CCompetitorsObserver {
public:
    static constexpr unsigned kTemplateId = 14535;
    static constexpr int kBufferCountId = 14576;
    static constexpr int kTreeId = 14579;
    static constexpr int kPhotoLabelId = 14580;
    static constexpr int kDeleteId = 14582;
    static constexpr int kHeaderTextId = 14599;
    static constexpr int kInPitsId = 14600;
    static constexpr int kPickerId = 14621;
    static constexpr int kViewerId = 30000;
    static constexpr uint32_t kFinishCamera = 0x101;
    static constexpr int kHeaderPictureId = 14622;
    static constexpr unsigned kPhotocellPicture = 14663;
    static constexpr unsigned kManualPicture = 14557;
    // The numbers handed to a competitor without transponder: the first free one of the run.
    static constexpr uint32_t kFirstFreeNumber = 10000;
    static constexpr uint32_t kLastFreeNumber = 15999;

    explicit CAssignPassingDialog(QWidget* parent = nullptr);
    ~CAssignPassingDialog() override;

    bool OnInitDialog() override;
    void OnOK() override { Assign(); }
    // The close button: every buffered row is dropped unchanged.
    void OnCancel() override;

    void SetRun(CBaseRun* run) override;
    void ClearRun() override;

    // Queues a lap-view row of the shown run (the passing list's assign commands).
    void AddRow(const CRMLapViewRow& row);
    // Gives the shown row the selected competitor or driver, its time and in-pits mark.
    void Assign();
    // Marks the shown row deleted.
    void Delete();

    // The keys of the buffered rows, the shown one first.
    const std::vector<uint32_t>& GetBuffer() const { return m_buffer; }
    CZTLTreeCtrl* GetTree() const { return m_tree; }
    CFrameViewerCtrl* GetViewer() const { return m_viewer; }
    QTreeWidgetItem* GetManualRoot() const { return m_manualRoot; }
    QTreeWidgetItem* GetRunRoot() const { return m_runRoot; }
    CTTView* GetCompetitorsView() const { return m_pCombinedView; }
    CTTView* GetResultsView() const { return m_pResultsView; }
    // The tree item of a combined-competitors row key, or null.
    QTreeWidgetItem* FindItem(uint32_t rowKey) const;

    // Assignments that wait until the run's competitors hold the transponder just handed out.
    size_t GetWaitingCount() const { return m_waiting.size(); }

    // The first number from 10000 to 15999 that no competitor of the container holds.
    static std::optional<uint32_t> FirstFreeNumber(CBaseCompetitorContainer* competitors);

private:
    void OnLapViewLoaded(CRMLapView&) override {}
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsRemoved(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnLapViewCleared(CRMLapView& view) override;

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;
    // The event's competitors arrived or changed: the tree items that waited for them; the run's:
    // the assignments that waited for them.
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;
    void SubjectGone(CCompetitorsSubject* subject) override;

    // One passing's new transponder, time and in-pits mark.
    struct SAssignment {
        uint32_t key = 0;
        std::optional<uint32_t> transponder;
        bool inPits = false;
        int64_t time = 0;
    };
    void Send(const SAssignment& assignment);
    // Sends the waiting assignments whose transponder a run competitor now holds.
    void SendWaiting();

    CBaseRun* Run() const;
    CRMLapViewRow* Row(uint32_t key) const;
    bool IsBuffered(uint32_t key) const;
    void Remove(uint32_t key);
    // Drops the rows the lap view no longer holds, then shows the first one or hides.
    void Refresh();
    void ShowFirst(const CRMLapViewRow& row);
    void OpenViews();
    void CloseViews();
    void RemoveItem(uint32_t rowKey);
    void UpdateAllItems();
    void UpdateCompetitorItem(const CTTViewRow& row, bool manualRoot);
    // The owner and competitor id of a combined-competitors row.
    bool OwnerOf(const CTTViewRow& row, uint32_t& owner, uint32_t& id) const;

    uint32_t m_runId = 0xFFFFFFFF;
    CRMLapView* m_pLapView = nullptr;         // the run's, not owned
    CTTView* m_pResultsView = nullptr;        // not owned, open while shown
    CTTView* m_pCombinedView = nullptr;       // not owned, open while shown
    CCompetitorsSubject* m_pEvent = nullptr;  // the run's event, observed while shown
    CCompetitorsSubject* m_pRun = nullptr;    // the run, observed while bound
    std::vector<SAssignment> m_waiting;
    // Keys, not rows: the lap view may drop a row while it waits.
    std::vector<uint32_t> m_buffer;
    std::map<uint32_t, QTreeWidgetItem*> m_items;  // combined row key -> tree item (the tree's)
    CZTLTreeCtrl* m_tree = nullptr;
    CZTLDateTimeCtrl* m_picker = nullptr;
    QCheckBox* m_inPits = nullptr;
    // The photo of a camera passing, beside the tree; hidden for other kinds or without a camera.
    CFrameViewerCtrl* m_viewer = nullptr;  // child
    uint32_t m_lastCameraRow = 0xFFFFFFFF;
    QTreeWidgetItem* m_manualRoot = nullptr;
    QTreeWidgetItem* m_runRoot = nullptr;
};

}  // namespace ravelo
