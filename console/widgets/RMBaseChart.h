#pragma once
// The base window of the result-manager charts: a scroll area whose bars run 0..4000 whatever
// the chart's length, with the four operations every host calls, the bar commands of the charts
// (top is position 1, not 0) and the charts' cursors by resource id.
//
// Thread: the GUI thread only.
#include <cstdint>

#include <QAbstractScrollArea>
#include <QCursor>
#include <QEvent>

namespace ravelo {

class CRMComm;

// Windows-style rectangle: right and bottom lie outside.
struct SChartRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Intersects(const SChartRect& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    SChartRect Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const SChartRect&) const = default;
};

// A window message posted to a chart's host: event type 1000 + the message number.
class CChartMessageEvent : public QEvent {
public:
    // Asks the host to show the passings of the competitor in wparam.
    static constexpr int kShowCompetitorPassings = 35000;

    CChartMessageEvent(int message, uint64_t wparam, int64_t lparam)
        : QEvent(TypeOf(message)), m_message(message), m_wparam(wparam), m_lparam(lparam)
    {
    }
    static QEvent::Type TypeOf(int message) { return static_cast<QEvent::Type>(QEvent::User + message); }

    int m_message;
    uint64_t m_wparam;
    int64_t m_lparam;
};

class CRMBaseChart : public QAbstractScrollArea {
public:
    static constexpr int kScrollRange = 4000;
    // Scroll bar commands.
    enum EScrollCode : int {
        SB_LINEUP = 0,
        SB_LINEDOWN = 1,
        SB_PAGEUP = 2,
        SB_PAGEDOWN = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_TOP = 6,
        SB_BOTTOM = 7,
    };

    explicit CRMBaseChart(QWidget* parent = nullptr);

    virtual void SetComm(CRMComm* comm) = 0;
    virtual void SetRun(uint32_t runId) = 0;
    virtual void ClearRun() = 0;
    virtual void Refresh() = 0;

    // The bar position after a command from current, clamped to 0..4000; any other code keeps it.
    static int ScrollPosition(int code, int current, int page, int thumb);
    // The cursor of a chart cursor resource (no cursor art: system shapes stand for them).
    static QCursor CursorOf(unsigned id);

protected:
    // Shows or hides a bar with the page; its range stays 0..4000.
    void ShowBar(Qt::Orientation orientation, bool shown, int page = 1);
    QScrollBar* Bar(Qt::Orientation orientation) const;
    // Bar commands from the bars themselves; the chart's own rule decides the position.
    virtual void OnScroll(Qt::Orientation orientation, int code, int thumb) = 0;

private:
    void OnBarAction(Qt::Orientation orientation, int action);
};

}  // namespace ravelo
