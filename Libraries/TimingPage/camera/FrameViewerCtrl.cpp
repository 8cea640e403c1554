/*
 * Shows camera frames side by side as one scrollable strip with time marks, a scale and a side
 * panel, and lets the user pick a corrected time for a passing. ShowTime and ShowFrame send
 * requests, and replies are accepted by matching request ids, so late answers to an earlier
 * request are dropped. Arriving images go through Layout, which places the pictures first and then
 * the marks, because a mark's column is found by its time among placed pictures. Painting, hit
 * tests and tooltips read those columns. Option changes, key navigation and a confirmed time leave
 * as events posted to m_notify.
 */
#include "Libraries/TimingPage/camera/FrameViewerCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include "console/controls/ZTLImage.h"
#include "console/controls/ZTLPrintout.h"
#include "console/resources/Resources.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "platform/SystemClock.h"
#include "platform/ThreadName.h"

namespace ravelo {

namespace {

constexpr int64_t kSecond = 1'000'000;
constexpr int64_t kMinute = 60 * kSecond;

// Without a language service the key itself is shown, so labels do not vanish.
std::string Text(const char* key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }
QString QText(const char* key) { return QString::fromStdString(Text(key)); }

// The kinds that are listed and hit by the mouse.
bool IsListedKind(uint8_t kind)
{
    // Kinds 2, 3 and 8 are missing on purpose of this test: MarkShown can let them be drawn, but
    // they get no panel row, no tooltip and no selection by click.
    return kind == 0 || kind == 1 || (kind >= 4 && kind <= 7) || kind == 12 || kind == 14;
}

const char* KindLabel(uint8_t kind)
{
    switch (kind) {
    case 0:
    case 1:
        return "lgLabel_Camera_Trigger";
    case 5:
    case 6:
        return "lgLabel_Photocell";
    case 7:
        return "lgLabel_Manual";
    case 12:
        return "lgLabel_Begin_Camera_Trigger";
    case 14:
        return "lgLabel_End_Camera_Trigger";
    default:
        // Transponder marks do not depend on a label from here, since PaintPanel and ToolTipText
        // both use the mark's own m_text for them.
        return "";
    }
}

// The half-transparent mark colours: transponders in turn blue, green, magenta; photocells
// yellow; the rest orange.
QColor TransponderColor(size_t known)
{
    // The argument is the number of transponders already coloured, so the first gets index 0,
    // blue, and the fourth gets 3 % 3 = 0, blue again.
    static const QColor colors[] = {QColor(0, 0, 255, 128), QColor(0, 160, 0, 128), QColor(255, 0, 255, 128)};
    return colors[known % 3];
}
const QColor kPhotocellColor(255, 255, 0, 128);
const QColor kOtherColor(255, 140, 0, 128);

// Both ends count, and the ends may come in either order because a strip can run backwards in
// time: 490 lies between 500 and 480 by the second half of the test.
bool BetweenEither(int64_t from, int64_t to, int64_t t) { return (from <= t && t <= to) || (from >= t && t >= to); }

}  // namespace

CFrameViewerCtrl::CFrameViewerCtrl(CCMComm* comm, int flag, QObject* notify, QWidget* parent)
    : QAbstractScrollArea(parent), m_comm(comm), m_notify(notify)
{
    setObjectName(QString::number(kControlId));
    setWindowTitle("Frame Window");
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports mouse moves only while a button is held, and the cursor line,
    // its time box and the tooltip would stand still.
    viewport()->setMouseTracking(true);
    viewport()->setToolTipDuration(5000);
    if (flag == 1)
        m_options |= 1u << kOptFullFrames;
    Attach(m_comm);
    Post(kNotifyOptions);
}

CFrameViewerCtrl::~CFrameViewerCtrl()
{
    Detach(m_comm);
    // Destroying a std::thread that is still joinable ends the program, so the pending saves are
    // joined here.
    WaitForSaves();
}

// postEvent queues the event and takes ownership of it. The receiver therefore acts later, from
// the event loop, and not in the middle of the caller's work. Without a receiver no event is
// created.
void CFrameViewerCtrl::Post(int type) const
{
    if (m_notify != nullptr)
        QCoreApplication::postEvent(m_notify, new QEvent(static_cast<QEvent::Type>(type)));
}

uint64_t CFrameViewerCtrl::NewRequestId()
{
    // The microsecond clock plus a random offset makes a clash with an earlier id unlikely. Ids
    // are compared for equality alone, so their order means nothing.
    return static_cast<uint64_t>(std::rand()) + static_cast<uint64_t>(platform::UtcMicroseconds());
}

void CFrameViewerCtrl::SetOption(int bit, bool on)
{
    if (on)
        m_options |= 1u << bit;
    else
        m_options &= ~(1u << bit);
    // A change of kOptFullFrames is not reported. For the other bits the notice goes out even if
    // the bit already had the wanted value.
    if (bit != kOptFullFrames)
        Post(kNotifyOptions);
}

// m_markIds and m_selected can hold raw pointers into m_marks, so they are reset together with it;
// the selection falls back to the passing, which is not stored in m_marks. With keepSize the strip
// size and the scroll position stay as they are until the next Layout, while the new frame is on
// its way.
void CFrameViewerCtrl::ClearAll(bool keepSize)
{
    m_images.clear();
    m_framesListed = 0;
    m_marks.clear();
    m_markIds.clear();
    m_selected = m_passing;
    if (!keepSize) {
        m_stripWidth = 0;
        m_stripHeight = 0;
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    UpdateScrollBars();
}

void CFrameViewerCtrl::ShowTime(uint32_t cameraId, uint32_t timeBase, int64_t time)
{
    ClearAll(false);
    m_legend.clear();
    m_mode = kAroundTime;
    m_framesRequest = NewRequestId();
    m_marksRequest = NewRequestId();
    // Kept beyond this request: if no frame is found, OnNewFrames tests live frames against these
    // values and repeats the request with them.
    m_wantedCamera = cameraId;
    m_wantedBase = timeBase;
    m_wantedTime = time;
    m_comm->RequestFrames(m_framesRequest, cameraId, timeBase, time);
    viewport()->update();
}

// Without restart the current request ids stay valid, so the reply is accepted and its frame joins
// the pictures already in the strip. With restart the new ids make outstanding replies stale.
void CFrameViewerCtrl::ShowFrame(uint32_t frameNumber, bool restart)
{
    if (restart) {
        ClearAll(true);
        m_legend.clear();
        m_framesRequest = NewRequestId();
        m_marksRequest = NewRequestId();
        m_mode = kByNumber;
    }
    m_comm->RequestFrameImages(m_framesRequest, frameNumber, 1);
}

// Keeps the pointer and not a copy, and later writes the column, the height and the candidate
// correction into the object, so the caller must keep it alive until another passing or Clear
// replaces it. Null is allowed and ends the judging.
void CFrameViewerCtrl::SetPassing(CFrameResultEvent* passing)
{
    m_passing = passing;
    m_selected = passing;
    PlaceMarks();
    UpdateTimeReference();
    viewport()->update();
}

void CFrameViewerCtrl::SetLegend(int index, const std::string& label, const std::string& value)
{
    if (index < 0)
        return;
    // Rows may be set in any order: index 3 on an empty legend creates four rows, the first three
    // blank. PaintPanel draws a row with an empty value in bold, as a heading.
    if (m_legend.size() <= static_cast<size_t>(index))
        m_legend.resize(static_cast<size_t>(index) + 1);
    m_legend[static_cast<size_t>(index)] = {label, value};
    viewport()->update();
}

void CFrameViewerCtrl::Clear()
{
    // Has to come before ClearAll, which makes m_passing the selected mark again.
    m_passing = nullptr;
    ClearAll(false);
    m_legend.clear();
    m_mode = kIdle;
    viewport()->update();
}

// --- Replies -----------------------------------------------------------------

void CFrameViewerCtrl::OnDateDataCleared()
{
    ClearAll(false);
    viewport()->update();
}

void CFrameViewerCtrl::OnFrames(uint64_t request, const CameraFrames& frames)
{
    if (request != m_framesRequest)
        return;
    if (frames.empty()) {
        // No frame was found for the time, so kWaiting makes OnNewFrames watch the live frames for
        // one that covers it.
        m_mode = kWaiting;
        viewport()->update();
        return;
    }
    m_framesListed = frames.size();
    // All image requests share one id, so their replies may come in one by one and still pass the
    // test in OnFrameImages, which lays the strip out afresh after each.
    for (const auto& frame : frames)
        m_comm->RequestFrameImages(m_framesRequest, frame->m_frameNumber, 1);
}

void CFrameViewerCtrl::OnNewFrames(const CameraFrames& frames)
{
    if (m_mode != kWaiting)
        return;
    const bool covered =
        std::any_of(frames.begin(), frames.end(), [&](const auto& f) { return f->Covers(m_wantedBase, m_wantedTime); });
    if (!covered)
        return;
    CFrameResultEvent* passing = m_passing;
    ClearAll(false);
    // Leaving kWaiting at once keeps further live frames from sending the same request again
    // before this one is answered.
    m_mode = kAroundTime;
    m_framesRequest = NewRequestId();
    m_marksRequest = NewRequestId();
    m_comm->RequestFrames(m_framesRequest, m_wantedCamera, m_wantedBase, m_wantedTime);
    // The strip is empty here, so the passing is placed at column -1 for now; OnFrameImages places
    // it again, through Layout, when pictures arrive.
    if (passing != nullptr)
        SetPassing(passing);
}

void CFrameViewerCtrl::OnFrameImages(uint64_t request, const CameraFrames& frames)
{
    if (request != m_framesRequest || frames.empty())
        return;
    for (const auto& frame : frames)
        AddImage(*frame);
    // Layout has to run first: it sorts the images, and UpdateTimeReference may take its reference
    // from the front one. The column search further down also needs placed pictures.
    Layout(false);
    UpdateTimeReference();
    if (HasOption(kOptZoomToWindow))
        Fit();
    // Centres the passing's uncorrected time when the strip fills the window. Column 1500 in a
    // window 800 wide scrolls to 1100, which leaves 400 pixels on its left; near the ends the
    // scroll bar limits the value to its range.
    if (m_passing != nullptr && m_stripWidth >= viewport()->width()) {
        const int column = FindColumn(m_passing->m_rtc, m_passing->m_utc);
        if (column >= 0)
            horizontalScrollBar()->setValue(column - viewport()->width() / 2);
        verticalScrollBar()->setValue((m_stripHeight - viewport()->height()) / 2);
    }
    viewport()->update();
    setFocus();
}

void CFrameViewerCtrl::AddImage(const CBaseFrameData& frame)
{
    // A frame number already in the strip is skipped, so a repeated reply neither draws the
    // picture twice nor asks for its marks twice.
    for (const auto& image : m_images)
        if (image->m_frameNumber == frame.m_frameNumber)
            return;
    m_images.push_back(std::make_unique<CFrameImage>(m_comm, frame));
    if (HasOption(kOptMarks)) {
        // Marks are requested for the frame's own span, in UTC if its begin has a UTC time and
        // otherwise in camera time. The base flag, 1 or 0, has to match the clock that both limits
        // are taken from.
        const bool utc = IsCameraTimeSet(frame.m_utcBegin);
        m_comm->RequestEvents(m_marksRequest, frame.m_cameraId, utc ? 1 : 0, utc ? frame.m_utcBegin : frame.m_rtcBegin,
                              utc ? frame.m_utcEnd : frame.m_rtcEnd);
    }
}

void CFrameViewerCtrl::OnEvents(uint64_t request, const CameraEvents& events)
{
    if (request != m_marksRequest)
        return;
    for (const auto& event : events) {
        // Each frame asks for its own marks, so an event in the time shared by two overlapping
        // frames can arrive twice; the id lets it in once.
        if (m_markIds.count(event->m_eventId) != 0)
            continue;
        auto mark = std::make_unique<CFrameImageEvent>(*event);
        if (mark->m_kind == kEventTransponder || mark->m_kind == kEventDetectionPoint) {
            // ClearAll leaves this map alone, so a transponder keeps its colour from one strip to
            // the next. The map's size before the insertion picks the colour of a new one.
            auto found = m_transponderColors.find(mark->m_transponder);
            if (found == m_transponderColors.end())
                found = m_transponderColors.emplace(mark->m_transponder, TransponderColor(m_transponderColors.size()))
                            .first;
            mark->m_color = found->second;
        } else if (mark->m_kind == kEventPhotocell || mark->m_kind == kEventPhotocell6) {
            mark->m_color = kPhotocellColor;
        } else {
            mark->m_color = kOtherColor;
        }
        // Without a passing, the first listed mark to arrive becomes the one that the panel's time
        // differences are measured against.
        if (m_selected == nullptr && IsListedKind(mark->m_kind))
            m_selected = mark.get();
        // The raw pointer is taken before the move. Moving or sorting unique_ptrs leaves the mark
        // itself where it is, so the pointers in m_markIds and m_selected stay good.
        m_markIds[mark->m_eventId] = mark.get();
        m_marks.push_back(std::move(mark));
    }
    PlaceMarks();
    viewport()->update();
}

void CFrameViewerCtrl::OnStartPulse(uint64_t request, uint32_t, int64_t rtc, int64_t utc)
{
    // An id of 0 is refused even if the reply carries 0 as well. Other ids are the begin time of
    // the strip's first picture, so a pulse requested for another first picture does not match.
    if (request != m_startPulseRequest || m_startPulseRequest == 0)
        return;
    m_reference = {1, rtc - 1, utc - 1};
    for (auto& image : m_images)
        image->m_reference = m_reference;
    viewport()->update();
}

// --- Layout ------------------------------------------------------------------

void CFrameViewerCtrl::Layout(bool repaint)
{
    if (!m_images.empty()) {
        // The front image sets the direction for all: if it runs forward, the pictures go from
        // early to late, otherwise from late to early.
        const bool ascending = m_images.front()->RunsForward();
        std::stable_sort(m_images.begin(), m_images.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? a->m_rtcBegin < b->m_rtcBegin : a->m_rtcBegin > b->m_rtcBegin;
        });
    }
    m_stripWidth = 0;
    m_stripHeight = 0;
    bool fast = false;
    for (size_t i = 0; i < m_images.size(); ++i) {
        CFrameImage& image = *m_images[i];
        image.Scale(m_zoomX, m_zoomY);
        // The time at the picture's left edge, which is its begin when it runs forward and its end
        // when it runs backwards.
        const bool forward = image.RunsForward();
        const int64_t rtc = forward ? image.m_rtcBegin : image.m_rtcEnd;
        const int64_t utc = forward ? image.m_utcBegin : image.m_utcEnd;
        // Only the images placed so far count.
        std::vector<std::unique_ptr<CFrameImage>> rest(std::make_move_iterator(m_images.begin() + i),
                                                       std::make_move_iterator(m_images.end()));
        // FindColumn walks m_images, so the picture being placed and those after it are taken out
        // for the search; their old m_x could otherwise give a false hit. The reference named
        // image stays good because only the owning pointers move, not the frames.
        m_images.resize(i);
        const int column = m_stripWidth > 0 ? FindColumn(rtc, utc) : -1;
        for (auto& r : rest)
            m_images.push_back(std::move(r));
        // A left-edge time already in the strip means that this picture overlaps an earlier one,
        // so it starts at that column and is painted over it. If the strip is 1000 wide, the
        // column found is 950 and the picture is 400 wide, the strip grows to 950 + 400 - 1 =
        // 1349. A picture with no match is appended at the end.
        if (column >= 0) {
            image.m_x = column;
            m_stripWidth = std::max(m_stripWidth, column + image.m_drawnWidth - 1);
        } else {
            image.m_x = m_stripWidth;
            m_stripWidth += image.m_drawnWidth;
        }
        m_stripHeight = std::max(m_stripHeight, image.m_drawnHeight + (HasOption(kOptScale) ? 2 * kBarHeight : 0));
        // Above a rate of 1000, neighbouring lines lie less than a millisecond apart and three
        // decimals could not tell them apart. One such picture switches the whole strip to four.
        fast = fast || image.m_lineRate > 1000;
    }
    m_decimals = fast ? 4 : 3;
    // Added after the pictures are placed, so that scrolling to the end leaves room for the panel
    // beside the last one.
    if (HasOption(kOptPanel))
        m_stripWidth += kPanelWidth;
    PlaceMarks();
    UpdateScrollBars();
    if (repaint)
        viewport()->update();
}

const CBaseFrameHeaderInfo* CFrameViewerCtrl::LineAtColumn(int stripX, const CFrameImage** found) const
{
    const int scrollX = horizontalScrollBar()->value();
    for (const auto& image : m_images) {
        if (image->m_x + image->m_drawnWidth < scrollX)
            continue;
        // Where pictures overlap, the one that comes first in m_images supplies the line.
        if (const CBaseFrameHeaderInfo* line = image->LineAt(stripX)) {
            // Written on a hit alone, so callers start their pointer at null and test the returned
            // line before using it.
            if (found != nullptr)
                *found = image.get();
            return line;
        }
    }
    return nullptr;
}

// Walks the columns from the left and returns the first whose line, or the step to it from the
// line before, takes in the wanted time. With lines at 100 and 300 in columns 4 and 5, a time of
// 250 gives column 5. A time in a gap between two pictures therefore lands on the first column of
// the second one. A time before the first line or after the last gives -1.
int CFrameViewerCtrl::FindColumn(int64_t rtc, int64_t utc) const
{
    const int width = m_stripWidth - (HasOption(kOptPanel) ? kPanelWidth : 0);
    const CBaseFrameHeaderInfo* previous = nullptr;
    for (int x = 0; x < std::max(width, 0) + 1; ++x) {
        const CBaseFrameHeaderInfo* line = LineAtColumn(x);
        if (line == nullptr)
            continue;
        // UTC is compared if both the line and the wanted time have it, otherwise camera time is
        // used. A wanted UTC of 0 means that there is none, which is how PlaceMarks passes it for
        // a passing without UTC.
        const bool inUtc = IsCameraTimeSet(line->m_utc) && utc != 0;
        const int64_t wanted = inUtc ? utc : rtc;
        const int64_t now = inUtc ? line->m_utc : line->m_rtc;
        // The first line found has no neighbour, so it matches its own time exactly or not at all.
        const int64_t before = previous == nullptr ? now : (inUtc ? previous->m_utc : previous->m_rtc);
        if (BetweenEither(before, now, wanted))
            return x;
        previous = line;
    }
    return -1;
}

void CFrameViewerCtrl::PlaceMarks()
{
    // This order is what the user meets later: the panel lists the marks in it, and MarkNear
    // returns the first one within reach.
    std::stable_sort(m_marks.begin(), m_marks.end(), [](const auto& a, const auto& b) {
        const bool utc = IsCameraTimeSet(a->m_utc) && IsCameraTimeSet(b->m_utc);
        return utc ? a->m_utc < b->m_utc : a->m_rtc < b->m_rtc;
    });
    for (auto& mark : m_marks) {
        mark->m_x = FindColumn(mark->m_rtc, mark->m_utc);
        mark->m_top = 0;
        const CFrameImage* image = nullptr;
        // A mark that is not in the strip keeps column -1 and gets height 0. The picture pointer
        // is read after LineAtColumn has reported a line, and so has set it.
        mark->m_height = mark->m_x >= 0 && LineAtColumn(mark->m_x, &image) != nullptr ? image->m_drawnHeight : 0;
    }
    if (m_passing != nullptr) {
        // While a pick awaits confirmation, the candidate replaces the applied correction and is
        // not added to it. With 2000 applied and a candidate of 5000, the line is drawn 5000
        // microseconds from the measured time. PassingShownTime makes the same choice, so the line
        // and its label agree.
        const int64_t correction =
            m_selection == kConfirming ? m_passing->m_candidateCorrection : m_passing->m_correction;
        const bool utc = IsCameraTimeSet(m_passing->m_utc);
        // A passing seen only in UTC has no camera time to correct.
        const int64_t rtc = m_passing->m_rtc == kCameraTimeUnset ? kCameraTimeUnset : m_passing->m_rtc + correction;
        m_passing->m_x = FindColumn(rtc, utc ? m_passing->m_utc + correction : 0);
        m_passing->m_top = 0;
        m_passing->m_height = m_stripHeight + kBarHeight;
    }
}

void CFrameViewerCtrl::UpdateTimeReference()
{
    // The reference ties one shown time to readings of both clocks. A passing with a race time has
    // priority; a race time of 0 counts as none, and the first picture is used in its place.
    if (m_passing != nullptr && m_passing->m_raceTime != 0) {
        m_reference = {m_passing->m_raceTime, m_passing->m_rtc, m_passing->m_utc};
    } else if (!m_images.empty()) {
        const CFrameImage& first = *m_images.front();
        const bool utc = IsCameraTimeSet(first.m_utcBegin);
        // Shows the time of day: the first picture's begin plus its offset, taken from UTC where
        // that is set and from camera time otherwise.
        m_reference = {utc ? first.m_utcBegin + CameraOffset(first.m_utcOffset)
                           : first.m_rtcBegin + CameraOffset(first.m_rtcOffset),
                       first.m_rtcBegin, first.m_utcBegin};
        // The time of day set above stays in use until OnStartPulse answers and replaces it.
        if (m_passing == nullptr && HasOption(kOptSinceStart)) {
            m_startPulseRequest = static_cast<uint64_t>(utc ? first.m_utcBegin : first.m_rtcBegin);
            m_comm->RequestStartPulse(m_startPulseRequest, first.m_cameraId, utc ? 1 : 0,
                                      utc ? first.m_utcBegin : first.m_rtcBegin);
        }
    } else {
        m_reference = {};
    }
    // Each image carries its own copy because ShownLineTime reads it from the image, so a change
    // of m_reference has to be handed on to all of them.
    for (auto& image : m_images)
        image->m_reference = m_reference;
}

void CFrameViewerCtrl::UpdateScrollBars()
{
    const int width = viewport()->width();
    const int height = viewport()->height();
    QScrollBar* h = horizontalScrollBar();
    // The range is the part that does not fit: a strip 3000 wide in a window of 800 scrolls from 0
    // to 2200, and a strip that fits has the range 0 to 0.
    h->setRange(0, std::max(0, m_stripWidth - width));
    h->setPageStep(std::max(1, width));
    h->setSingleStep(1);
    QScrollBar* v = verticalScrollBar();
    const int extra = std::max(0, m_stripHeight - height);
    v->setRange(0, extra);
    // Vertical steps follow the hidden height, with a floor of 5: 400 hidden pixels give a page of
    // 40 and a single step of 20.
    v->setPageStep(std::max(5, extra / 10));
    v->setSingleStep(std::max(5, extra / 20));
}

// Painting reads the scroll bar values itself, so a repaint is all that scrolling needs.
void CFrameViewerCtrl::scrollContentsBy(int, int) { viewport()->update(); }

void CFrameViewerCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (HasOption(kOptZoomToWindow))
        Fit();
    // Needed even after Fit: if the zoom comes out unchanged, SetZoom returns before Layout and
    // the ranges would still be those of the old window size.
    UpdateScrollBars();
}

// --- Zoom --------------------------------------------------------------------

void CFrameViewerCtrl::SetZoom(double x, double y)
{
    if (x == m_zoomX && y == m_zoomY)
        return;
    // Factors under 0.1 become 0.1, and factors over 10 become 10 if the strip measures more than
    // 100 pixels that way. Values close to 1 become exactly 1, so 0.95 ends at actual size. One
    // step from 1, by 1.1, 0.9 or 1 / 1.1 = 0.909, falls outside that band, so stepping does not
    // get stuck at 1.
    auto snap = [](double f, int extent) {
        if (f < 0.1)
            return 0.1;
        if (f > 10 && extent > 100)
            return 10.0;
        if (f > 0.91 && f < 1.09)
            return 1.0;
        return f;
    };
    const double newX = snap(x, m_stripWidth);
    const double newY = snap(y, m_stripHeight);
    // The point under the cursor is to stay in place; with the cursor outside the window, the top
    // left corner takes that role.
    const QPoint cursor = viewport()->rect().contains(m_cursor) ? m_cursor : QPoint(0, 0);
    // With scroll 300, cursor 100 and a zoom going from 1 to 2, strip point 400 moves to 800, so
    // the new scroll is 800 - 100 = 700. The old factors are needed here, so this comes before
    // they are replaced.
    const int scrollX = static_cast<int>((horizontalScrollBar()->value() + cursor.x()) * newX / m_zoomX) - cursor.x();
    const int scrollY = static_cast<int>((verticalScrollBar()->value() + cursor.y()) * newY / m_zoomY) - cursor.y();
    m_zoomX = newX;
    m_zoomY = newY;
    Layout(false);
    // Set after Layout, because the scroll bars would cut the values to the ranges of the old
    // strip size.
    horizontalScrollBar()->setValue(scrollX);
    verticalScrollBar()->setValue(scrollY);
    viewport()->update();
    Post(kNotifyOptions);
}

void CFrameViewerCtrl::Fit()
{
    if (m_images.empty())
        return;
    int tallest = 0;
    uint32_t spans = 0;
    for (const auto& image : m_images) {
        // Scale may not have run yet, so the picture is decoded here to learn its height. A
        // picture that fails to decode adds nothing to the tallest height, but its span still
        // counts.
        image->Decode();
        tallest = std::max(tallest, image->m_sourceHeight);
        spans += image->m_span;
    }
    if (tallest == 0 || spans == 0)
        return;
    const double byHeight = static_cast<double>(viewport()->height() - (HasOption(kOptScale) ? 60 : 20)) / tallest;
    const double byWidth =
        static_cast<double>(viewport()->width() - (HasOption(kOptPanel) ? kPanelWidth : 0) - 20) / spans;
    // The smaller factor wins, so neither direction overflows. With scale and panel off, a window
    // of 1620 x 820, a tallest picture of 1000 and spans of 4000 in sum give 800 / 1000 = 0.8 and
    // 1600 / 4000 = 0.4, so 0.4 is used.
    double f = std::min(byHeight, byWidth);
    // SetZoom compares with the current zoom before it rounds, so an exact 1 lets it return early
    // when the strip already has actual size.
    if (f > 0.99 && f < 1.01)
        f = 1;
    SetZoom(f, f);
}

void CFrameViewerCtrl::OnCommand(int id)
{
    switch (id) {
    case kZoomIn:
        // Stepwise zoom, here and by the wheel, changes the horizontal factor alone. Fit and
        // actual size set both factors.
        SetZoom(m_zoomX * 1.1, m_zoomY);
        break;
    case kZoomOut:
        if (m_zoomX > 0.1)
            SetZoom(m_zoomX / 1.1, m_zoomY);
        break;
    case kZoomActual:
        SetZoom(1, 1);
        break;
    case kZoomFit:
        Fit();
        break;
    case kZoomToWindow:
        SetOption(kOptZoomToWindow, !HasOption(kOptZoomToWindow));
        if (HasOption(kOptZoomToWindow))
            Fit();
        else
            SetZoom(1, 1);
        break;
    case kExport:
        ExportImage();
        break;
    case kPrint:
        Print();
        break;
    case kClearCorrection:
        Post(kNotifyClearCorrection);
        break;
    case kDebug:
    case kTransponders:
    case kPhotocells:
    case kTriggers:
    case kLegend:
    case kSinceStart: {
        static const std::map<int, int> bits = {{kDebug, kOptDebug},           {kTransponders, kOptTransponders},
                                                {kPhotocells, kOptPhotocells}, {kTriggers, kOptTriggers},
                                                {kLegend, kOptPanel},          {kSinceStart, kOptSinceStart}};
        const int bit = bits.at(id);
        SetOption(bit, !HasOption(bit));
        // The panel is part of the strip's width and needs a new layout, and the time since the
        // start needs another reference. The other options just choose what is drawn, so the
        // repaint is enough for them.
        if (bit == kOptPanel)
            Layout(true);
        else if (bit == kOptSinceStart)
            UpdateTimeReference();
        viewport()->update();
        break;
    }
    default:
        break;
    }
}

// The caller owns the returned menu; mouseReleaseEvent deletes it as soon as it closes. In the
// helper a bit of -1 marks a plain command, and any other bit makes the entry checkable and shows
// its present state.
QMenu* CFrameViewerCtrl::BuildContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto add = [this](QMenu* into, const char* key, int id, int bit) {
        QAction* action = into->addAction(QText(key), [this, id] { OnCommand(id); });
        action->setData(id);
        if (bit >= 0) {
            action->setCheckable(true);
            action->setChecked(HasOption(bit));
        }
    };
    QMenu* show = menu->addMenu(QText("lgMenu_Show"));
    add(show, "lgMenu_Debug_Information", kDebug, kOptDebug);
    add(show, "lgButton_Transponders", kTransponders, kOptTransponders);
    add(show, "lgButton_Photocells", kPhotocells, kOptPhotocells);
    add(show, "lgButton_Camera_Triggers", kTriggers, kOptTriggers);
    show->addSeparator();
    add(show, "lgButton_Legend", kLegend, kOptPanel);
    // Offered without a passing only, since UpdateTimeReference asks for the start pulse in that
    // case alone.
    if (m_passing == nullptr) {
        show->addSeparator();
        add(show, "lgButton_Show_Since_Start", kSinceStart, kOptSinceStart);
    }
    add(menu, "lgMenu_Zoom_In", kZoomIn, -1);
    add(menu, "lgMenu_Zoom_Out", kZoomOut, -1);
    add(menu, "lgMenu_Zoom_Full", kZoomActual, -1);
    add(menu, "lgMenu_Zoom_To_Fit", kZoomFit, -1);
    add(menu, "lgMenu_Zoom_To_Window", kZoomToWindow, kOptZoomToWindow);
    menu->addSeparator();
    add(menu, "lgMenu_Export", kExport, -1);
    add(menu, "lgMenu_Print", kPrint, -1);
    if (m_passing != nullptr && m_passing->m_correction != 0) {
        menu->addSeparator();
        add(menu, "lgMenu_Clear_Time_Correction", kClearCorrection, -1);
    }
    return menu;
}

// --- Time selection, mouse and keys -------------------------------------------

void CFrameViewerCtrl::ResetCandidate()
{
    if (m_passing != nullptr)
        m_passing->m_candidateCorrection = 0;
    // Has to change before PlaceMarks, which reads it to choose between the candidate and the
    // applied correction.
    m_selection = kSelectNone;
    PlaceMarks();
    viewport()->update();
}

void CFrameViewerCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // Tracks the key even while a pick awaits confirmation, because mouseReleaseEvent then
        // lets a click with the space bar held choose another line.
        if (!event->isAutoRepeat())
            m_spaceDown = true;
        if (!event->isAutoRepeat() && m_selection != kConfirming) {
            m_selection = kSelecting;
            viewport()->update();
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        Post(kNotifyPrevious);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        Post(kNotifyNext);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void CFrameViewerCtrl::keyReleaseEvent(QKeyEvent* event)
{
    // A held key also produces repeated release events; accepting them would end the selection
    // while the space bar is still down.
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_Space) {
        m_spaceDown = false;
        // Letting go of the space bar ends a selection without a pick. A pick already made is in
        // kConfirming and stays until C confirms it or something else gives it up.
        if (m_selection == kSelecting) {
            m_selection = kSelectNone;
            viewport()->update();
        }
        return;
    }
    if (m_selection != kConfirming)
        return;
    // C leaves the candidate in the passing, where the receiver of the notice can read it.
    // Releasing any other key except the space bar drops the pick.
    if (event->key() == Qt::Key_C) {
        m_selection = kSelectNone;
        Post(kNotifyNewTime);
        viewport()->update();
    } else {
        ResetCandidate();
    }
}

CFrameImageEvent* CFrameViewerCtrl::MarkNear(int stripX) const
{
    // Two pixels of tolerance on either side: a mark at column 100 is hit from 98 to 102. Marks
    // hidden by the options cannot be hit.
    for (const auto& mark : m_marks)
        if (mark->m_x >= 0 && IsListedKind(mark->m_kind) && MarkShown(*mark) && std::abs(mark->m_x - stripX) <= 2)
            return mark.get();
    return nullptr;
}

void CFrameViewerCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_press = at;
    const int stripX = at.x() + horizontalScrollBar()->value();
    if (event->button() == Qt::RightButton) {
        // The line under a right press is the start of a measurement; PaintScale shows the
        // difference to the line under the cursor for as long as this is set.
        m_rightLine = LineAtColumn(stripX);
        return;
    }
    // While a time is being picked, the left button does its work on release, so the press neither
    // selects a mark nor starts panning.
    if (event->button() != Qt::LeftButton || m_selection == kSelecting || m_selection == kConfirming)
        return;
    if (CFrameImageEvent* mark = MarkNear(stripX)) {
        m_selected = mark;
        viewport()->update();
        return;
    }
    m_selection = kPanning;
}

void CFrameViewerCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // Cleared before the menu opens, because exec runs its own event loop and repaints during
        // it would still draw the measurement.
        m_rightLine = nullptr;
        // A move of up to 5 pixels, across and down added together, still counts as a click: 3
        // across and 2 down opens the menu, 3 and 3 ends a measurement.
        if ((at - m_press).manhattanLength() <= 5) {
            std::unique_ptr<QMenu> menu(BuildContextMenu(this));
            menu->exec(viewport()->mapToGlobal(at));
        }
        viewport()->update();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_selection == kPanning) {
        m_selection = kSelectNone;
        return;
    }
    if (m_selection != kSelecting && m_selection != kConfirming)
        return;
    if (m_selection == kConfirming && !m_spaceDown) {
        // A click while confirming, without the space bar, gives the pick up.
        ResetCandidate();
        return;
    }
    const CBaseFrameHeaderInfo* line = LineAtColumn(at.x() + horizontalScrollBar()->value());
    // A click beside the pictures, or without a passing, changes nothing and leaves the selection
    // running.
    if (m_passing == nullptr || line == nullptr)
        return;
    // Measured from the passing's uncorrected time, so the value can stand in for the applied
    // correction as a whole. A passing at UTC 10,000,000 and a line at 10,020,000 give 20,000
    // microseconds, or 0.02 seconds.
    m_passing->m_candidateCorrection =
        IsCameraTimeSet(line->m_utc) ? line->m_utc - m_passing->m_utc : line->m_rtc - m_passing->m_rtc;
    m_selection = kConfirming;
    // Runs after the switch to kConfirming, so that the passing's line moves to the candidate.
    PlaceMarks();
    viewport()->update();
}

void CFrameViewerCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_selection == kPanning) {
        const QPoint delta = at - m_cursor;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
    }
    // Updated after the panning step, which needs the previous position to work out how far the
    // mouse has moved.
    m_cursor = at;
    if (m_selection == kSelectNone) {
        const std::string tip = ToolTipText(at.x() + horizontalScrollBar()->value());
        viewport()->setToolTip(tip.empty() ? QString() : QText("lgLabel_Info") + "\n" + QString::fromStdString(tip));
    }
    // Takes the focus back on a mouse move, so that the space bar, C and the arrow keys reach this
    // control while a passing is judged.
    if (m_passing != nullptr && !hasFocus())
        setFocus();
    viewport()->update();
}

void CFrameViewerCtrl::wheelEvent(QWheelEvent* event)
{
    SetZoom(m_zoomX * (event->angleDelta().y() > 0 ? 1.1 : 0.9), m_zoomY);
}

// --- Painting ------------------------------------------------------------------

CFrameViewerCtrl::STickSteps CFrameViewerCtrl::TickSteps(double p)
{
    // p is the number of drawn columns per second, the line rate times the horizontal zoom; the
    // more columns a second gets, the finer the ticks. A rate of 1000 at zoom 0.5 gives 500: a
    // small tick each tenth of a second, 50 columns apart, and a labelled one each full second.
    if (p < 50)
        return {kSecond / 2, 5 * kSecond, 0};
    if (p < 500)
        return {kSecond / 10, kSecond, 0};
    if (p < 1000)
        return {kSecond / 10, kSecond, 1};
    if (p <= 5000)
        return {kSecond / 100, kSecond / 10, p == 1000 ? 3 : 4};
    return {kSecond / 1000, kSecond / 100, 4};
}

std::vector<CFrameViewerCtrl::STick> CFrameViewerCtrl::ScaleTicks(const CFrameImage& image) const
{
    std::vector<STick> ticks;
    const auto& lines = image.GetLineHeaders();
    if (lines.empty() || image.m_drawnWidth <= 0)
        return ticks;
    const STickSteps steps = TickSteps(static_cast<double>(image.m_lineRate) * m_zoomX);
    const bool forward = image.RunsForward();
    bool haveLast = false;
    int64_t last = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int x = image.m_x + static_cast<int>(static_cast<double>(i) * image.m_drawnWidth / lines.size());
        const int64_t t = image.ShownLineTime(*lines[i]);
        // Rounds down to the small step, and a tick goes where the rounded value differs from the
        // last one. The picture's first line just sets the starting value, since it need not lie
        // on a step.
        const int64_t v = t - t % steps.minor;
        if (!haveLast) {
            haveLast = true;
            last = v;
            continue;
        }
        // Time has to move on in the picture's own direction; lines with the same rounded value,
        // or one that goes against the direction, get no tick.
        if (forward ? v <= last : v >= last)
            continue;
        last = v;
        // With steps of 100,000 and 1,000,000, a value of 12,300,000 leaves 300,000 and is a small
        // tick, while 12,000,000 leaves 0 and is a labelled one.
        STick tick{x, v % steps.major < steps.minor / 2, {}};
        if (tick.major) {
            char label[32];
            // The label holds the seconds within the minute: 75,000,000 loses the full minute of
            // 60,000,000 and is printed as 15.
            std::snprintf(label, sizeof label, "%.*f", steps.decimals,
                          static_cast<double>(v - v / kMinute * kMinute) / kSecond);
            tick.label = label;
        }
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

std::string CFrameViewerCtrl::DifferenceText(int64_t difference) const
{
    if (difference == 0)
        return "-";
    char text[32];
    // The sign is printed for gains as well as losses: 20,000 microseconds at three decimals
    // become +0.020.
    std::snprintf(text, sizeof text, "%+.*f", m_decimals, static_cast<double>(difference) / kSecond);
    return text;
}

std::string CFrameViewerCtrl::ShownText(int64_t time) const
{
    const int64_t day = 24 * 60 * kMinute;
    // The second addition brings times below zero into the day, so one second before midnight
    // shows as 23:59:59 and not as a negative clock.
    const int64_t inDay = ((time % day) + day) % day;
    // The fraction is cut off, not rounded, to the m_decimals digits: 12,345 microseconds print as
    // 012 with three and 0123 with four. Layout sets just these two counts, and this scale relies
    // on that.
    const int64_t scale = m_decimals == 4 ? 100 : 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%d:%02d:%02d.%0*lld", static_cast<int>(inDay / (60 * kMinute)),
                  static_cast<int>(inDay / kMinute % 60), static_cast<int>(inDay / kSecond % 60), m_decimals,
                  static_cast<long long>(inDay % kSecond / scale));
    return text;
}

bool CFrameViewerCtrl::MarkShown(const CFrameImageEvent& mark) const
{
    switch (mark.m_kind) {
    case 4:
        return HasOption(kOptTransponders);
    case 0:
    case 1:
    case 2:
    case 3:
    case 12:
    case 14:
        return HasOption(kOptTriggers);
    case 5:
    case 6:
    case 7:
        return HasOption(kOptPhotocells);
    case 8:
        return HasOption(kOptDebug);
    default:
        return false;
    }
}

int64_t CFrameViewerCtrl::PassingShownTime() const
{
    // Needs a passing; PaintScale tests for one before it calls.
    const int64_t correction = m_selection == kConfirming ? m_passing->m_candidateCorrection : m_passing->m_correction;
    return m_passing->m_raceTime + correction;
}

// Draws the part of the strip that begins at originX, originY. Pictures come first, then marks,
// scale and panel, so the later ones cover the earlier. With screen false, for export and print,
// the ground is white and everything tied to the cursor is left out.
void CFrameViewerCtrl::PaintStrip(QPainter& painter, int originX, int originY, int width, int height, bool screen)
{
    painter.fillRect(0, 0, width, height, screen ? QColor(127, 127, 127) : Qt::white);
    const int top = HasOption(kOptScale) ? kBarHeight : 0;
    if (m_images.empty()) {
        if (m_mode == kAroundTime || m_mode == kWaiting) {
            QFont bold = painter.font();
            bold.setBold(true);
            painter.setFont(bold);
            const QString text = QText("lgLabel_No_Photo_Available");
            painter.setPen(Qt::black);
            // The text is drawn twice, in black and then in white one pixel up and to the left,
            // which gives it a shadow.
            painter.drawText(1, 10 + top + 10, text);
            painter.setPen(Qt::white);
            painter.drawText(0, 9 + top + 10, text);
        }
        return;
    }
    for (const auto& image : m_images) {
        if (image->m_x + image->m_drawnWidth < originX || image->m_full.isNull())
            continue;
        const QRect target(image->m_x - originX, top - originY, image->m_drawnWidth, image->m_drawnHeight);
        // Scale makes a reduced copy when a factor is below 1; otherwise the painter stretches the
        // full picture into the target.
        if (!image->m_scaled.isNull())
            painter.drawImage(target.topLeft(), image->m_scaled);
        else
            painter.drawImage(target, image->m_full);
        if (HasOption(kOptDebug)) {
            painter.setPen(QColor(23, 145, 217));
            for (int x = 0; x < image->m_drawnWidth; ++x)
                if (const CBaseFrameHeaderInfo* line = image->LineAt(image->m_x + x))
                    painter.drawPoint(target.x() + x, 600 - line->m_changeLevel - originY);
        }
    }
    if (HasOption(kOptMarks)) {
        for (const auto& mark : m_marks) {
            if (mark->m_x < originX || mark->m_x < 0 || !MarkShown(*mark))
                continue;
            if (mark->m_kind == kEventDetectionPoint) {
                // A higher level draws the square higher, one pixel for each 4 units.
                const int y = 798 - static_cast<int>(mark->m_level / 4) - originY;
                painter.fillRect(mark->m_x - originX + 1, y + 1, 4, 4, Qt::black);
                painter.fillRect(mark->m_x - originX, y, 4, 4, mark->m_color);
                continue;
            }
            painter.fillRect(mark->m_x - originX, mark->m_top + top - originY, 1, mark->m_height, mark->m_color);
        }
    }
    // The bars close the strip, not the window.
    const int stripBottom = std::min(height, m_stripHeight - originY);
    if (HasOption(kOptScale))
        PaintScale(painter, originX, width, stripBottom, screen);
    if (HasOption(kOptPanel)) {
        // The panel stands at the right edge of the window or at the end of the strip, whichever
        // comes first. As the strip's width includes the panel, it does not cover the last picture
        // once scrolled to the end.
        const int panelX = std::min(width, m_stripWidth - originX) - kPanelWidth;
        PaintPanel(painter, panelX, top - originY, stripBottom - 2 * top + originY);
    }
}

void CFrameViewerCtrl::PaintScale(QPainter& painter, int originX, int width, int height, bool screen)
{
    painter.fillRect(0, 0, width, kBarHeight, Qt::white);
    painter.fillRect(0, height - kBarHeight, width, kBarHeight, Qt::white);
    painter.setPen(QColor(128, 128, 128));
    if (HasOption(kOptFullFrames) || !screen) {
        painter.drawRect(0, 0, width - 1, kBarHeight - 1);
        painter.drawRect(0, height - kBarHeight, width - 1, kBarHeight - 1);
    } else {
        painter.drawLine(0, kBarHeight - 1, width, kBarHeight - 1);
        painter.drawLine(0, height - kBarHeight, width, height - kBarHeight);
    }
    // Static, so the picture is loaded at the first paint and kept for all later ones.
    static const QImage logo = LoadResourceImage(EResourceKind::kPng, kLogoPicture);
    if (!logo.isNull())
        for (const int barTop : {0, height - kBarHeight})
            painter.drawImage(width - logo.width() - 5, barTop + (kBarHeight - logo.height()) / 2, logo);
    QFont scaleFont("Courier New", 8);
    painter.setFont(scaleFont);
    painter.setPen(Qt::black);
    for (const auto& image : m_images) {
        for (const STick& tick : ScaleTicks(*image)) {
            const int x = tick.x - originX;
            if (x < 0 || x >= width)
                continue;
            const int length = tick.major ? 15 : 7;
            painter.drawLine(x, kBarHeight, x, kBarHeight + length);
            painter.drawLine(x, height - kBarHeight - length, x, height - kBarHeight);
            if (tick.major) {
                painter.drawText(x + 2, kBarHeight - 35 + 10, QString::fromStdString(tick.label));
                painter.drawText(x + 2, height - kBarHeight + 20, QString::fromStdString(tick.label));
            }
        }
    }
    if (m_passing != nullptr && HasOption(kOptMarks) && m_passing->m_x >= 0) {
        const int x = m_passing->m_x - originX;
        QPen pen(Qt::red);
        // Dotted on the screen while a mouse or selection action is under way; exports and prints
        // get a solid line.
        if (screen && m_selection != kSelectNone)
            pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawLine(x, kBarHeight, x, m_stripHeight);
        const QRect box(x - 60, 18, 120, 19);
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(box);
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(ShownText(PassingShownTime())));
        // The cursor's time box further down is drawn in the scale font, so the bold one must not
        // stay set.
        painter.setFont(scaleFont);
    }
    // All that follows belongs to the cursor, so exports and prints end here.
    if (!screen || m_cursor.x() < 0)
        return;
    const CFrameImage* image = nullptr;
    const CBaseFrameHeaderInfo* line = LineAtColumn(m_cursor.x() + originX, &image);
    // During a right-button measurement the vertical cursor line gives way to the measuring
    // guides.
    if (m_rightLine == nullptr) {
        QPen pen(m_selection == kSelecting || m_selection == kConfirming ? QColor(222, 50, 50) : Qt::black);
        if (m_selection != kSelecting && m_selection != kConfirming)
            pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawLine(m_cursor.x(), kBarHeight, m_cursor.x(), 1000);
    }
    if (line != nullptr) {
        const QRect box(m_cursor.x() - 50, 18, 100, 19);
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(box);
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(ShownText(image->ShownLineTime(*line))));
    }
    if (m_rightLine != nullptr && line != nullptr) {
        // The measured span: the difference box under the time box and guide lines from the press.
        const QRect box(m_cursor.x() - 50, 59, 100, 25);
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(box);
        const int64_t difference =
            CameraTimeDifference(line->m_rtc, line->m_utc, m_rightLine->m_rtc, m_rightLine->m_utc);
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(DifferenceText(difference)));
        painter.setPen(QColor(23, 145, 217));
        painter.drawLine(m_press, m_cursor);
        for (const QPoint end : {m_press, m_cursor})
            painter.drawLine(end.x(), end.y() - 10, end.x(), end.y() + 10);
    }
}

void CFrameViewerCtrl::PaintPanel(QPainter& painter, int x, int top, int height)
{
    static const QImage background = LoadResourceImage(EResourceKind::kPng, kPanelPicture);
    if (background.isNull())
        painter.fillRect(x, top, kPanelWidth, height, QColor(32, 48, 72));
    else
        painter.drawImage(QRect(x, top, kPanelWidth, height), background);
    QFont normal = font();
    QFont bold = normal;
    bold.setBold(true);
    painter.setPen(Qt::white);
    int y = top + 20;
    auto row = [&](const std::string& label, const std::string& value, bool strong) {
        // A row that would fall below the panel is dropped without moving y, so the rows after it
        // are dropped too.
        if (y > top + height - 4)
            return;
        painter.setFont(strong ? bold : normal);
        painter.drawText(x + 10, y, QString::fromStdString(label));
        painter.setFont(normal);
        painter.drawText(x + 100, y, QString::fromStdString(value));
        y += 17;
    };
    // Without a legend from the owner, the first picture's date, time and camera name fill the
    // upper part.
    if (m_legend.empty()) {
        row(Text("lgLabel_Passing_Info"), "", true);
        if (!m_images.empty()) {
            const int64_t t = m_images.front()->GetFrameTime();
            const time_t seconds = static_cast<time_t>(t / kSecond);
            tm utc{};
            gmtime_r(&seconds, &utc);
            char date[32];
            // The tm structure counts years from 1900 and months from 0, hence the two additions.
            std::snprintf(date, sizeof date, "%d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
            char clock[32];
            std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);
            row(Text("lgLabel_Date"), date, false);
            row(Text("lgLabel_Time"), clock, false);
            if (!m_images.front()->m_cameraName.empty())
                row(Text("lgLabel_Camera"), m_images.front()->m_cameraName, false);
        }
    } else {
        for (const auto& [label, value] : m_legend)
            row(label, value, value.empty());
    }
    if (!m_images.empty()) {
        const CFrameImage& first = *m_images.front();
        y += 30;
        row(Text("lgLabel_Picture_Info"), "", true);
        row(Text(first.m_span > 1 ? "lgLabel_Frame_Rate" : "lgLabel_Line_Rate"), std::to_string(first.m_lineRate),
            false);
        row(Text("lgLabel_Gain"), std::to_string(first.m_gain), false);
        row(Text("lgLabel_ExposureTime"), std::to_string(static_cast<int32_t>(first.m_exposureTime)), false);
        if (m_zoomX != 1 || m_zoomY != 1) {
            char zoom[48];
            std::snprintf(zoom, sizeof zoom, "%d%% x %d%%", static_cast<int>(m_zoomX * 100),
                          static_cast<int>(m_zoomY * 100));
            row(Text("lgLabel_Zoom"), zoom, false);
        }
    }
    y += 30;
    row(Text("lgLabel_Inputs"), "", true);
    for (const auto& mark : m_marks) {
        // Keeps 60 pixels free at the foot, since each entry takes two lines of text and a step of
        // 40.
        if (mark->m_x < 0 || !IsListedKind(mark->m_kind) || !MarkShown(*mark) || y > top + height - 60)
            continue;
        painter.fillRect(x + 5, y - 8, 12, 8, mark->m_color);
        const int64_t shown = mark->GetDisplayTime(m_reference);
        painter.setFont(mark.get() == m_selected ? bold : normal);
        painter.drawText(x + 20, y, QString::fromStdString(ShownText(shown)));
        // The selected mark is bold and shows no difference to itself. When the passing is
        // selected it is not in m_marks, so each listed mark shows its difference to the passing.
        if (m_selected != nullptr && m_selected != mark.get()) {
            const int64_t difference =
                CameraTimeDifference(mark->m_rtc, mark->m_utc, m_selected->m_rtc, m_selected->m_utc);
            painter.setFont(normal);
            painter.drawText(x + 185, y, QString::fromStdString(DifferenceText(difference)));
        }
        painter.setFont(normal);
        const std::string label = mark->m_kind == kEventTransponder ? mark->m_text : Text(KindLabel(mark->m_kind));
        painter.drawText(x + 20, y + 17, QString::fromStdString(label));
        y += 40;
    }
    if (y < top + height - 37) {
        painter.setFont(bold);
        painter.drawText(x + 10, top + height - 20, "Ravelo finish camera");
    }
}

void CFrameViewerCtrl::paintEvent(QPaintEvent*)
{
    // Double-buffered: the magnifier copies from the finished picture.
    QImage buffer(viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&buffer);
    // Passing the strip's full height puts the lower bar at the foot of a strip that is taller
    // than the window; the buffer cuts off what lies outside.
    PaintStrip(painter, horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
               std::max(viewport()->height(), m_stripHeight), true);
    const bool selecting = m_selection == kSelecting || m_selection == kConfirming;
    const bool inside = m_cursor.x() >= 1 && m_cursor.y() >= 11 && viewport()->rect().contains(m_cursor);
    // The magnifier appears while a time is picked, or with Ctrl held.
    if (inside && (selecting || (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0)) {
        const QSize source = selecting ? QSize(200, 133) : QSize(133, 100);
        const QSize shown = source * 3;
        // Centred on the cursor: half of 200 is 100, and 100 - 34 = 66 is half of 133. The shown
        // height is three times the source, so a sixth of it is half the source height.
        const QRect from(m_cursor.x() - 100 + (selecting ? 0 : 34), std::max(40, m_cursor.y() - shown.height() / 6),
                         source.width(), source.height());
        // Copied before the magnifier is drawn, so that it does not enlarge itself.
        const QImage part = buffer.copy(from).scaled(shown);
        const QPoint at(m_cursor.x() - shown.width() / 2, std::max(0, m_cursor.y() - shown.height() / 2));
        painter.drawImage(at, part);
        painter.setPen(Qt::black);
        painter.drawRect(QRect(at, shown));
        if (selecting) {
            const QRect title(at, QSize(shown.width(), 25));
            painter.fillRect(title, Qt::white);
            painter.drawText(title, Qt::AlignCenter,
                             QText(m_selection == kSelecting ? "lgLabel_Select_New_Time" : "lgLabel_Confirm_New_Time"));
        }
    }
    painter.end();
    QPainter(viewport()).drawImage(0, 0, buffer);
}

std::string CFrameViewerCtrl::ToolTipText(int stripX) const
{
    // Debug information takes the place of the mark's tip. Both forms return an empty text where
    // there is nothing to tell, and mouseMoveEvent then removes the tooltip.
    if (HasOption(kOptDebug)) {
        const CBaseFrameHeaderInfo* line = LineAtColumn(stripX);
        if (line == nullptr)
            return {};
        char text[160];
        std::snprintf(text, sizeof text, "%s%s\r\n%s%d\r\n%s%d", "Line:\t\t\t",
                      std::to_string(line->m_lineNumber).c_str(), "Base line:\t", line->m_baseLine, "Change level:\t\t",
                      line->m_changeLevel);
        return text;
    }
    const CFrameImageEvent* mark = MarkNear(stripX);
    if (mark == nullptr)
        return {};
    const std::string shown = ShownText(mark->GetDisplayTime(m_reference));
    if (mark->m_kind == kEventTransponder)
        return Text("lgLabel_Transponder") + "\r\n" + mark->m_text + "\r\n" + shown;
    return Text(KindLabel(mark->m_kind)) + "\r\n" + shown;
}

QImage CFrameViewerCtrl::RenderStrip(bool clipToWindow)
{
    // The whole strip is at least 1 x 1, so an empty one still gives an image that can be painted
    // on.
    const int width = clipToWindow ? viewport()->width() : std::max(m_stripWidth, 1);
    const int height = clipToWindow ? viewport()->height() : std::max(m_stripHeight, 1);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintStrip(painter, clipToWindow ? horizontalScrollBar()->value() : 0,
               clipToWindow ? verticalScrollBar()->value() : 0, width, height, false);
    return image;
}

// --- Saving and printing -----------------------------------------------------------

void CFrameViewerCtrl::ExportImage()
{
    CZTLImage image(CXIMAGE_FORMAT_PNG);
    image.GetImage() = RenderStrip(false);
    image.SaveWithDialog(m_legend.size() >= 4 ? m_legend[1].second : std::string(), this);
}

void CFrameViewerCtrl::SaveImage(const std::string& path, uint32_t imageType, bool clipToWindow)
{
    QImage rendered = RenderStrip(clipToWindow);
    if (rendered.isNull())
        return;
    // The strip is rendered before this point on the calling thread, because painting reads the
    // widget's state; the thread gets its own picture, path and type and does not touch this
    // object. It stays in m_saves until WaitForSaves joins it, even if it has long finished.
    m_saves.emplace_back([rendered = std::move(rendered), path, imageType] {
        platform::SetCurrentThreadName("framesave");
        CZTLImage image(imageType);
        image.GetImage() = rendered;
        image.Save(path, imageType);
    });
}

// Blocks until the pending files are written. The list is emptied afterwards, so it may be called
// repeatedly.
void CFrameViewerCtrl::WaitForSaves()
{
    for (std::thread& save : m_saves)
        if (save.joinable())
            save.join();
    m_saves.clear();
}

void CFrameViewerCtrl::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QString::fromStdString(g_pPackage != nullptr ? g_pPackage->GetProductName() : "Ravelo"));
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

// Fits the strip to the printable height and keeps its proportions: 4000 x 1000 on a height of 700
// becomes 2800 wide. The width is not limited, so a long strip can run past the right edge of the
// page. The page size is filled in even when the returned rectangle is empty.
QRect CFrameViewerCtrl::PrintedStripRect(const QSize& strip, int paperCode, QSize* page)
{
    // The landscape page less the room left at its foot: the printable height.
    const QSize printable = CZTLPrintout::PageSize(paperCode, true);
    if (page != nullptr)
        *page = QSize(printable.width(), printable.height() + CZTLPrintout::kPageNumberRoom);
    if (strip.height() <= 0 || printable.height() <= 0)
        return {};
    // Multiplied in 64 bits, because a long strip's width times the page height can exceed an int.
    const int width = static_cast<int>(static_cast<int64_t>(strip.width()) * printable.height() / strip.height());
    return {0, 0, width, printable.height()};
}

void CFrameViewerCtrl::PrintTo(QPrinter& printer)
{
    // Set here again, whatever the print dialog left, because PrintedStripRect measures a
    // landscape page.
    printer.setPageOrientation(QPageLayout::Landscape);
    const QImage strip = RenderStrip(false);
    QSize page;
    const QRect target =
        PrintedStripRect(strip.size(), CZTLPrintout::PaperCode(printer.pageLayout().pageSize()), &page);
    QPainter painter(&printer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The page in print units over the printable area; the whole strip at the top left.
    painter.setWindow(0, 0, page.width(), page.height());
    // An empty rectangle means that no sensible size was found, and the page stays blank.
    if (!target.isEmpty())
        painter.drawImage(target, strip);
}

}  // namespace ravelo
