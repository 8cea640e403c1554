#pragma once
// The timing component that shows the details of one passing or flag of the shown run in fifteen
// label/value lines; the timing manager loads the row the operator clicks in the passing list. A
// row the lap view drops empties the lines; a reload of the whole view shows the reloaded row of
// the same key. Its picture button shows while the camera server is linked and is enabled once
// the server has frames of the shown row. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Libraries/TimingPage/TimingComponent.h"
#include "Libraries/TimingPage/camera/CMComm.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/views/RMLapView.h"

namespace ravelo {

class CRMLapViewRow;

// The fifteen lines of the shown row, virtual: the labels translated, the values from the row.
class CPassingInfoListCtrl : public CZTLListCtrl {
public:
    static constexpr int kLines = 15;

    explicit CPassingInfoListCtrl(QWidget* parent = nullptr);
    void Init();
    // Not owned; null shows every value empty.
    void SetRow(const CRMLapViewRow* row);
    const CRMLapViewRow* GetRow() const { return m_pRow; }
    // The value of a line for a row: empty where the row kind has none.
    static std::string ValueText(const CRMLapViewRow& row, int line);

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;

private:
    const CRMLapViewRow* m_pRow = nullptr;
};

class CPassingDialog : public CZTLDialog, public CTimingComponent, public CRMLapViewObserver, public CCMCommObserver {
public:
    static constexpr unsigned kTemplateId = 14682;
    static constexpr int kListId = 14705;
    static constexpr int kCameraId = 14706;

    explicit CPassingDialog(QWidget* parent = nullptr);
    ~CPassingDialog() override;

    bool OnInitDialog() override;
    void SetRun(CBaseRun* run) override;
    void ClearRun() override;
    // The lap view's row of the id becomes the shown row (none when absent); nothing without a
    // lap view.
    void ShowPassing(uint32_t rowId);
    void OnCameraPicture();

    const CRMLapViewRow* GetShownRow() const { return m_pRow; }
    CPassingInfoListCtrl* GetList() const { return m_list; }

private:
    void OnLapViewLoaded(CRMLapView& view) override;
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsRemoved(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnLapViewCleared(CRMLapView& view) override;
    void OnConnected() override;
    void OnDisconnected() override;
    void OnFrames(uint64_t request, const CameraFrames& frames) override;
    void Show(const CRMLapViewRow* row);
    // Asks the camera server for the frames of the shown row; the button waits for the answer.
    void RequestFrames();

    uint32_t m_runId = 0xFFFFFFFF;
    CRMLapView* m_pLapView = nullptr;
    const CRMLapViewRow* m_pRow = nullptr;  // a row of the lap view, valid while the view holds it
    uint32_t m_rowKey = 0xFFFFFFFF;         // of the shown row: a reload gives it a new row
    CPassingInfoListCtrl* m_list = nullptr;
};

}  // namespace ravelo
