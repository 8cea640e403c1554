#pragma once
// The finish camera's windows: the camera frame dialog (a free window with a frame viewer and its
// zoom, print and save buttons, driven through CFrameDataWrapper), the camera server box (the
// link state with connect and disconnect) and the connection wizard (the discovered camera
// servers or a typed address, then the wait for the link). GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/TimingPage/camera/CMComm.h"
#include "Libraries/TimingPage/camera/FrameViewerCtrl.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLWizardDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ravelo {

class CZTLConnectionListBox;

// What the photo windows ask of the frame dialog.
class CFrameDataWrapper {
public:
    virtual ~CFrameDataWrapper() = default;
    virtual CZTLDialog* GetDialog() = 0;
    // Shows the dialog with one frame, or with the frames around a time.
    virtual void ShowFrame(uint32_t frameNumber) = 0;
    virtual void ShowTime(uint32_t cameraId, uint32_t timeBase, int64_t time) = 0;
    virtual void Clear() = 0;
    virtual void SetLegend(int index, const std::string& label, const std::string& value) = 0;
    virtual void ClearLegend() = 0;
    virtual void SetPassing(CFrameResultEvent* passing) = 0;
    virtual void SaveImage(const std::string& path, uint32_t imageType, bool clipToWindow) = 0;
};

class CCameraFrameDialog : public CZTLDialog, public CFrameDataWrapper {
public:
    static constexpr unsigned kTemplateId = 19021;
    enum : int {
        kZoomOutId = 19060,
        kZoomInId = 19061,
        kActualId = 19130,
        kFitId = 19132,
        kPrintId = 19108,
        kSaveId = 19047
    };

    // notify receives 33600, 33601, 33603 and 33604 as the viewer posts them (may be null).
    CCameraFrameDialog(CCMComm* comm, QWidget* parent, QObject* notify);
    ~CCameraFrameDialog() override;
    bool OnInitDialog() override;

    CZTLDialog* GetDialog() override { return this; }
    void ShowFrame(uint32_t frameNumber) override;
    void ShowTime(uint32_t cameraId, uint32_t timeBase, int64_t time) override;
    void Clear() override;
    void SetLegend(int index, const std::string& label, const std::string& value) override;
    void ClearLegend() override;
    void SetPassing(CFrameResultEvent* passing) override;
    void SaveImage(const std::string& path, uint32_t imageType, bool clipToWindow) override;

    CFrameViewerCtrl* GetViewer() const { return m_viewer; }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void SaveOptions();

    CCMComm* m_comm;
    QObject* m_notify;
    CFrameViewerCtrl* m_viewer = nullptr;  // child
};

// Made modeless and hidden; the caller owns the dialog through the returned wrapper.
CFrameDataWrapper* CreateCameraFrameDialog(CCMComm* comm, QWidget* parent, QObject* notify);

class CCameraServerDialog : public CZTLDialog, public CCMCommObserver {
public:
    static constexpr unsigned kTemplateId = 19078;
    static constexpr int kGroupId = 19077;
    static constexpr int kPictureId = 19075;
    static constexpr int kButtonId = 19126;
    static constexpr int kTextId = 19076;

    CCameraServerDialog(CCMComm* comm, QWidget* parent);
    ~CCameraServerDialog() override;
    bool OnInitDialog() override;
    void OnConnected() override { ShowState(); }
    void OnDisconnected() override { ShowState(); }
    // Not connected: the wizard, modal; connected: the disconnect question.
    void OnButton();

private:
    void ShowState();

    CCMComm* m_comm;
};

// Made as a child of the parent, shown.
CCameraServerDialog* CreateCameraServerDialog(CCMComm* comm, QWidget* parent);

class CCameraServerGeneralPage : public CZTLWizardPageCallback, public CCMCommObserver {
public:
    static constexpr unsigned kTemplateId = 19009;
    static constexpr int kLabelId = 19000;
    static constexpr int kListId = 19025;
    static constexpr int kRefreshId = 19004;
    static constexpr unsigned kPicture = 16610;

    CCameraServerGeneralPage(CCMComm* comm, QWidget* parent);
    ~CCameraServerGeneralPage() override;
    bool OnInitDialog() override;
    void Activate(bool) override {}
    // Links to the selected server or the typed address; false (the page stays) without one.
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void OnKernelInfo(const CKernelInfo& info) override;
    CZTLConnectionListBox* GetList() const { return m_list; }

private:
    CCMComm* m_comm;
    CZTLConnectionListBox* m_list = nullptr;
};

class CCameraServerFinishPage : public CZTLWizardPageCallback, public CCMCommObserver {
public:
    static constexpr unsigned kTemplateId = 19010;
    static constexpr int kTextId = 19028;
    static constexpr int kProgressId = 19030;
    static constexpr unsigned kTimerId = 0x1230123;
    static constexpr int kSteps = 20;

    CCameraServerFinishPage(CCMComm* comm, QWidget* parent);
    ~CCameraServerFinishPage() override;
    bool OnInitDialog() override;
    // Position 0 and a step every second up to 20.
    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return m_comm->IsConnected(); }
    bool CanCancel() override { return true; }
    bool IsFinish() override { return true; }
    // Done once the proxy is connected.
    bool AutoAdvance() override { return m_comm->IsConnected(); }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    int GetProgress() const;

private:
    CCMComm* m_comm;
    QTimer* m_timer = nullptr;  // child, id kTimerId
};

class CCameraServerWizardDialog : public CZTLWizardDialog {
public:
    CCameraServerWizardDialog(CCMComm* comm, QWidget* parent);
    CCameraServerGeneralPage* GetGeneralPage() const { return m_general; }
    CCameraServerFinishPage* GetFinishPage() const { return m_finish; }

protected:
    void CreatePages() override;

private:
    CCMComm* m_comm;
    CCameraServerGeneralPage* m_general = nullptr;
    CCameraServerFinishPage* m_finish = nullptr;
};

}  // namespace ravelo
