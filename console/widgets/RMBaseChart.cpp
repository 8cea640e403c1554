/*
 * Gives the charts one scroll bar protocol on top of Qt's own bars. A user action on a bar reaches
 * OnBarAction, which turns it into an SB_ code and hands it to the derived chart through OnScroll.
 * The chart can work out the new position with ScrollPosition, move its content and set the bar.
 * Control then returns to OnBarAction, which aligns the slider with the value the chart left.
 */
#include "console/widgets/RMBaseChart.h"

#include <algorithm>

#include <QScrollBar>

namespace ravelo {

CRMBaseChart::CRMBaseChart(QWidget* parent) : QAbstractScrollArea(parent)
{
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        QScrollBar* bar = Bar(orientation);
        bar->setRange(0, kScrollRange);
        bar->setSingleStep(1);
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, orientation](int action) { OnBarAction(orientation, action); });
        ShowBar(orientation, false);
    }
    // A child window without border: the client area is the whole window but the bars.
    setFrameShape(QFrame::NoFrame);
    // The charts paint every pixel of their client area.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
}

// The page is in bar units, not pixels. With current 200 and page 1000, SB_PAGEUP gives -800,
// which the clamp turns into 0, and SB_BOTTOM gives 3000, so that the page ends at 4000.
int CRMBaseChart::ScrollPosition(int code, int current, int page, int thumb)
{
    int position = current;
    switch (code) {
    case SB_LINEUP:
        position = current - 1;
        break;
    case SB_LINEDOWN:
        position = current + 1;
        break;
    case SB_PAGEUP:
        position = current - page;
        break;
    case SB_PAGEDOWN:
        position = current + page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        position = thumb;
        break;
    case SB_TOP:
        position = 1;
        break;
    case SB_BOTTOM:
        position = kScrollRange - page;
        break;
    default:
        break;
    }
    return std::clamp(position, 0, kScrollRange);
}

QCursor CRMBaseChart::CursorOf(unsigned id)
{
    switch (id) {
    case 14593:
        return QCursor(Qt::SizeHorCursor);  // panning, horizontal layout
    case 14597:
        return QCursor(Qt::SizeVerCursor);  // panning, vertical layout
    case 14594:
        return QCursor(Qt::PointingHandCursor);
    case 14595:
        return QCursor(Qt::ClosedHandCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

QScrollBar* CRMBaseChart::Bar(Qt::Orientation orientation) const
{
    return orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
}

void CRMBaseChart::ShowBar(Qt::Orientation orientation, bool shown, int page)
{
    QScrollBar* bar = Bar(orientation);
    bar->setPageStep(std::max(1, page));
    const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (orientation == Qt::Horizontal) {
        // Setting a policy lays the scroll area out again and can resize the viewport, so an
        // unchanged policy is not set a second time.
        if (horizontalScrollBarPolicy() != policy)
            setHorizontalScrollBarPolicy(policy);
    } else if (verticalScrollBarPolicy() != policy) {
        setVerticalScrollBarPolicy(policy);
    }
}

void CRMBaseChart::OnBarAction(Qt::Orientation orientation, int action)
{
    QScrollBar* bar = Bar(orientation);
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
    // Other actions, such as SliderNoAction, do not reach the chart.
    default:
        return;
    }
    // Qt emits actionTriggered after it has moved the slider position but before the value
    // follows, so value() still gives the old position here and sliderPosition() the wanted one.
    const int thumb = bar->sliderPosition();
    OnScroll(orientation, code, thumb);
    // The chart has set the bar; the slider takes that position, not its own step.
    bar->setSliderPosition(bar->value());
}

}  // namespace ravelo
