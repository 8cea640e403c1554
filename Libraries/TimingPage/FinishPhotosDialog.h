#pragma once
// The finish-camera photo windows of the timing console, both operator components: the finish
// photos (the run's finished competitors; selecting one shows the photo of its finish passing,
// and a corrected finish can be exported as a JPEG file) and the passing photos (the photo of any
// one passing the manager hands over). A time picked on the photo becomes the passing's
// correction, committed through the result-manager client. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <QTimer>

#include "Libraries/TimingPage/TimingComponent.h"
#include "Libraries/TimingPage/camera/CameraDialogs.h"
#include "console/controls/ImageList.h"
#include "console/controls/ZTLDialog.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/views/RMLapView.h"

class QCheckBox;
class QLineEdit;
class QTabBar;

namespace ravelo {

// What the two windows share: the camera tabs, the embedded frame dialog, the legend, the
// correction and following the lap view.
class CPhotosDialog : public CZTLDialog, public CTimingComponent, public CRMLapViewObserver, public CCMCommObserver {
public:
    static constexpr int kTabsId = 14718;
    static constexpr int kHeaderBandId = 14716;
    static constexpr int kSeparatorId = 14717;
    static constexpr int kNoteId = 14710;
    static constexpr uint32_t kFinishCamera = 0x101;
    static constexpr uint32_t kBackupCamera = 0x1000101;

    CPhotosDialog(unsigned templateId, QWidget* parent);
    ~CPhotosDialog() override;
    bool OnInitDialog() override;

    void SetRun(CBaseRun* run) override;
    void ClearRun() override;
    // The lap-view row of the id becomes the shown passing; none clears the photo.
    void ShowPassingById(uint32_t id);

    CFrameDataWrapper* GetFrameDialog() const { return m_frame.get(); }
    QTabBar* GetTabs() const { return m_tabs; }
    const CRMLapViewRow* GetShownPassing() const;
    const CFrameResultEvent& GetPassingEvent() const { return m_event; }
    CRMLapView* GetLapView() const { return m_lapView; }

    void OnConnected() override;
    void OnDisconnected() override;

protected:
    bool event(QEvent* e) override;
    void OnLapViewLoaded(CRMLapView&) override {}
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsRemoved(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnLapViewCleared(CRMLapView& view) override;
    // The module's client went (a stop, a lost link) while this window stays open.
    void SubjectGone(CRMLapView* view) override;
    virtual const char* PhotoLabel() const = 0;
    // After the result manager changed the shown passing's row.
    virtual void OnShownPassingChanged() {}
    // After the shown passing left the lap view.
    virtual void OnShownPassingRemoved() {}
    void Show(const CRMLapViewRow& row);
    void Forget();
    void BuildLegend(const CRMLapViewRow& row);
    void ApplyCorrection(bool clear);

    uint32_t m_runId = 0xFFFFFFFF;
    CRMLapView* m_lapView = nullptr;  // the run's, not owned
    uint32_t m_shownId = 0xFFFFFFFF;
    CFrameResultEvent m_event;
    std::unique_ptr<CFrameDataWrapper> m_frame;
    CCameraServerDialog* m_serverBox = nullptr;  // child
    QTabBar* m_tabs = nullptr;                   // child
};

// The finished competitors: image 15 in the first column of a competitor whose finish time was
// corrected.
class CFinishListCtrl : public CRMListCtrl {
public:
    static constexpr unsigned kBitmap = 14527;
    static constexpr int kCorrectedImage = 15;
    CFinishListCtrl();
    int GetDispInfo(LVITEMW* item) const override;

private:
    CImageList m_images;
};

class CFinishPhotosDialog : public CPhotosDialog {
public:
    static constexpr unsigned kTemplateId = 14686;
    static constexpr int kListId = 14708;
    static constexpr int kAutoExportId = 14709;
    static constexpr int kFolderId = 14711;
    static constexpr int kBrowseId = 14683;
    static constexpr int kSelectionTimer = static_cast<int>(0xCAFEF00D);
    // Longer export paths are refused rather than cut.
    static constexpr size_t kMaxExportPath = 512;

    explicit CFinishPhotosDialog(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void SetRun(CBaseRun* run) override;
    void ClearRun() override;
    // From the manager: the finish passing with the id.
    void ShowFinishPhoto(uint32_t id) { ShowPassingById(id); }
    CFinishListCtrl* GetList() const { return m_list; }
    // The file the export of the shown passing writes; empty when it may not.
    std::string ExportPath() const;
    // The selection timer's work: the selected competitor's finish passing is shown.
    void OnSelectionTimer();
    void OnBrowse();

protected:
    const char* PhotoLabel() const override { return "lgLabel_Finish_Photo"; }
    void OnShownPassingChanged() override;
    void OnShownPassingRemoved() override { m_selection.start(); }

private:
    // The run's finished competitors, once the window and a run are there.
    void OpenList();

    CFinishListCtrl* m_list = nullptr;  // child
    QCheckBox* m_autoExport = nullptr;
    QLineEdit* m_folder = nullptr;
    QTimer m_selection;  // one shot, 100 ms
    uint32_t m_lastSelected = 0xFFFFFFFF;
};

class CPassingPhotosDialog : public CPhotosDialog {
public:
    static constexpr unsigned kTemplateId = 14687;
    explicit CPassingPhotosDialog(QWidget* parent = nullptr);
    // From the manager: any passing with the id.
    void ShowPassingPhoto(uint32_t id) { ShowPassingById(id); }

protected:
    const char* PhotoLabel() const override { return "lgLabel_Passing_Photo"; }
};

}  // namespace ravelo
