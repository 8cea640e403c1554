#pragma once
// The timing window's frame: the passing, lap chart and result views in two splitters
// ("GeneralSplitter" side by side, "PassingSplitter" one above the other in its first pane). View
// type 1 puts the lap chart beside and the results under the passings, type 0 the other way round;
// the type lives in "TimingFrameWnd"/"ViewType" and takes effect in the next frame. GUI thread only.

#include <cstdint>
#include <vector>

#include <QWidget>

namespace ravelo {

class CBaseModule;
class CBaseRun;
class CDMComm;
class CLapchartView;
class CPassingView;
class CRMComm;
class CResultView;
class CTimingManager;
class CZTLSplitterWnd;

class CTimingFrameWnd : public QWidget {
public:
    static constexpr int kGripCursor = 14594;

    CTimingFrameWnd(CBaseModule* module, CRMComm* rmComm, CDMComm* dmComm, CTimingManager* manager,
                    QWidget* parent = nullptr);
    // Saves the splitters and the view type.
    ~CTimingFrameWnd() override;

    void SetRun(CBaseRun* run);
    void ClearRun();
    std::vector<uint32_t> GetSelectedRows() const;
    void SelectPassing(uint32_t passingId);
    void ShowPassingsOf(const std::vector<uint32_t>& competitors);
    void ExportPassings();
    void PrintPassings();
    void ShowPassingMenu();

    int GetViewType() const { return m_viewType; }
    // Flipped in memory; the profile gets it when the frame goes.
    void SetViewType(int type) { m_viewType = type; }
    CZTLSplitterWnd* GetGeneralSplitter() const { return m_general; }
    CZTLSplitterWnd* GetPassingSplitter() const { return m_passing; }
    CPassingView* GetPassingView() const { return m_passingView; }
    CLapchartView* GetLapchartView() const { return m_lapchartView; }
    CResultView* GetResultView() const { return m_resultView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CZTLSplitterWnd* m_general = nullptr;
    CZTLSplitterWnd* m_passing = nullptr;
    // Owned by their splitter panes.
    CPassingView* m_passingView = nullptr;
    CLapchartView* m_lapchartView = nullptr;
    CResultView* m_resultView = nullptr;
    int m_viewType = 1;
};

}  // namespace ravelo
