#pragma once
// The results console's working area: the event tree (results mode: runs and merges) beside the
// run/merge view, in a splitter whose layout lasts in the profile
// ("Modules\RegistrationPage"/"EventSplitter"). The tree's selection goes to the page.
//
// Thread: the GUI thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

namespace ravelo {

class CBaseEvent;
class CBaseMerge;
class CBaseModule;
class CBaseRun;
class CEventTreeCtrl;
class CEventView;
class CRMComm;
class CRunMergeView;
class CZTLSplitterWnd;

class CResultFrameWnd : public QWidget {
public:
    static constexpr int kSplitterId = 0xE900;
    static constexpr unsigned kSplitterCursor = 10014;
    static constexpr const char* kSection = "Modules\\RegistrationPage";
    static constexpr const char* kSplitterKey = "EventSplitter";
    static constexpr int kDefaultPaneSize = 200;

    // The page gets the tree's selected id, posted, through onSelect.
    CResultFrameWnd(CBaseModule* mainModule, CRMComm* comm, QWidget* page, std::function<void(uint32_t)> onSelect);
    // Keeps the splitter's layout.
    ~CResultFrameWnd() override;

    void ClearPane();
    // A missing run or merge (null) leaves the panes cleared.
    void ShowRun(CBaseRun* run, const std::string& classFilter);
    void ShowMerge(CBaseMerge* merge, const std::string& classFilter);
    void SetEvent(CBaseEvent* event);
    std::string GetClassFilter() const;
    CEventTreeCtrl* GetTree() const;
    // The row keys of the run pane's selected result rows, in list order.
    void CollectSelectedRowKeys(std::vector<uint32_t>& ids) const;
    void SetTrackChart(bool shown);
    void Print();
    void Export();
    void ShowColumns();

    CZTLSplitterWnd* GetSplitter() const { return m_splitter; }
    CEventView* GetEventView() const { return m_eventView; }
    CRunMergeView* GetView() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CZTLSplitterWnd* m_splitter = nullptr;  // child
    // Owned by the splitter.
    CEventView* m_eventView = nullptr;
    CRunMergeView* m_view = nullptr;
};

}  // namespace ravelo
