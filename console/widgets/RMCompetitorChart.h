#pragma once
// The track chart of a run: one box per competitor (CRMCompetitorBox) in rows of equal boxes
// that scroll vertically, in one of four orders (car number, expected time, track position
// behind the leader, result). Competitors come from the run's competitor container, standings
// from the run's results view; the chart changes no data. A click on a box asks the host
// (message 35000 to the parent) to show that competitor's passings.
//
// Thread: the GUI thread only; the competitors subject and the view notify there.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "console/controls/ImageList.h"
#include "console/widgets/RMBaseChart.h"
#include "console/widgets/RMCompetitorBox.h"
#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseCompetitor;
class CBaseRun;
class CTTView;

class CRMCompetitorChart : public CRMBaseChart, public CCompetitorsObserver, public CTTViewObserver {
public:
    static constexpr const char* kClassName = "CompetitorChart";
    static constexpr int kLapBarTimer = static_cast<int>(0xCAFEF00D);
    static constexpr int kResortTimer = static_cast<int>(0xCAFECAFE);
    static constexpr int kTooltipTool = 31340;
    enum ESortMethod : int { kByNumber = 0, kByExpectedTime = 1, kByTrackPosition = 2, kByResult = 3 };
    enum EColumn : int { kMarker = 0, kPos = 1, kTimeOfDay = 2, kLastTm = 3, kRMFlags = 4 };

    explicit CRMCompetitorChart(QWidget* parent = nullptr);
    // Writes the sort method to the profile.
    ~CRMCompetitorChart() override;

    void LoadResources(unsigned normal, unsigned dragging, unsigned overBox, unsigned pressing, unsigned markerBitmap,
                       unsigned statusBitmap);
    // Reads the sort method from the profile.
    void SetComm(CRMComm* comm) override;
    void SetRun(uint32_t runId) override;
    void ClearRun() override;
    void Refresh() override {}

    void AddCompetitor(const CBaseCompetitor* competitor, bool sort);
    void RemoveCompetitor(const CBaseCompetitor* competitor);
    void ClearBoxes();
    void Sort();
    void Layout();
    void ScrollTo(int offset);
    void UpdateScrollBar();
    void UpdateTooltip();
    void OnScrollCommand(int code, int thumb);
    void OnTimer(int id);
    // The sort method of a menu command (30000 + method); other commands change nothing.
    void OnMenuCommand(int command);

    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;
    // The run went away: its competitor records with it, so no box stays.
    void SubjectGone(CCompetitorsSubject* subject) override;
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    // The number value of a number text: its digits in order; saturates instead of overflowing.
    static uint64_t NumberValue(const std::string& number);

    int GetColumnIndex(int column) const { return m_columns[column]; }
    const CImageList& GetMarkerIcons() const { return m_markerIcons; }
    const CImageList& GetStatusIcons() const { return m_statusIcons; }
    int GetSortMethod() const { return m_sortMethod; }
    void SetSortMethod(int method) { m_sortMethod = method; }
    const std::vector<std::unique_ptr<CRMCompetitorBox>>& GetBoxes() const { return m_boxes; }
    CRMCompetitorBox* FindBox(uint32_t competitorId) const;
    int GetOffset() const { return m_offset; }
    int GetContentHeight() const { return m_contentHeight; }
    int GetFirstVisible() const { return m_first; }
    int GetEndVisible() const { return m_end; }
    const CRMCompetitorBox* GetHovered() const { return m_hovered; }
    CTTView* GetView() const { return m_view; }
    bool IsTimerRunning(int id) const;
    const std::string& GetTooltipText() const { return m_tooltipText; }
    bool IsTooltipShown() const { return m_tooltipShown; }
    void HideTooltip();

protected:
    void OnScroll(Qt::Orientation orientation, int code, int thumb) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool Precedes(const CRMCompetitorBox& a, const CRMCompetitorBox& b) const;
    void TurnBehindLeader();
    void ShowContextMenu(const QPoint& point);

    CRMComm* m_comm = nullptr;
    CBaseRun* m_run = nullptr;
    CTTView* m_view = nullptr;
    int m_columns[5] = {-1, -1, -1, -1, -1};
    CImageList m_markerIcons;
    CImageList m_statusIcons;
    int m_sortMethod = kByTrackPosition;
    std::vector<std::unique_ptr<CRMCompetitorBox>> m_boxes;
    std::map<uint32_t, CRMCompetitorBox*> m_boxMap;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_offset = 0;
    int m_contentHeight = 0;
    int m_first = 0;
    int m_end = 0;
    CRMCompetitorBox* m_hovered = nullptr;
    bool m_dragging = false;
    int m_lastX = 0;
    int m_lastY = 0;
    QCursor m_cursors[4];
    QTimer m_lapBarTimer;
    QTimer m_resortTimer;
    std::string m_tooltipText;
    bool m_tooltipShown = false;  // until no box is hovered or it hides by itself after 5 s
    QTimer m_tooltipTimer;
};

}  // namespace ravelo
