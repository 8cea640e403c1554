/*
 * Paints a run's current order as rows, each with a strip of one square per timeline. Two views
 * feed it: the sequencer view supplies the rows and squares, the results view the gap text. SetRun
 * requests and attaches both, OnViewOpened resolves their columns and OnViewUpdate measures the
 * text widths that place the squares; painting only reads that state. UpdateRange keeps the scroll
 * bar in step with the row count and the window height. Reset drops the run, its views and its
 * timeline pointers together, and runs when the run or either view goes away.
 */
#include "console/widgets/RMSequencerWnd.h"

#include <algorithm>
#include <cstdio>

#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMemoryDC.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

constexpr COLORREF kOddRow = 0xEBEBEB;

// Takes an exclusive right and bottom edge. QRect's two-point form includes both corners, hence
// the subtraction: (0, 0, 14, 14) gives a square 14 pixels wide.
QRect ToQRect(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

bool IsInPit(const CBaseTimeline& t) { return (t.m_flags & CBaseTimeline::kFlagInPit) != 0; }
bool IsLapCounter(const CBaseTimeline& t) { return (t.m_flags & CBaseTimeline::kFlagLapCounter) != 0; }

// COLORREF keeps red in the lowest byte, so 0xE1 is a red and 0xE1E1 a yellow.
struct SSquareColors {
    COLORREF fill;
    COLORREF topLeft;
    COLORREF bottomRight;
};

// Value 0 is blue on a pit timeline and grey on others, a little darker on odd positions. Value 1
// is green; other values are red on a lap counter and yellow elsewhere. The pit test must precede
// the plain zero case, which would otherwise take it.
SSquareColors SquareColors(int value, const CBaseTimeline& timeline, bool oddPosition)
{
    if (value == 0 && IsInPit(timeline))
        return {oddPosition ? 0x963C32u : 0xB43C32u, 0x643228, 0xC8463C};
    if (value == 0)
        return {oddPosition ? 0x808080u : 0x8C8C8Cu, 0x646464, 0x969696};
    if (value == 1)
        return {0xE100, 0xFF00, 0x329B32};
    if (IsLapCounter(timeline))
        return {0xE1, 0xFF, 0x32329B};
    return {0xE1E1, 0xFFFF, 0x329B9B};
}

}  // namespace

CRMSequencerWnd::CRMSequencerWnd(QWidget* parent)
    : QAbstractScrollArea(parent), m_titleFont("DejaVu Sans", 10, QFont::Bold), m_timelineFont("DejaVu Sans", 8)
{
    setObjectName(kClassName);
    setWindowTitle("Sequencer");
    m_rowFont.setFamily("DejaVu Sans");
    m_rowFont.setPixelSize(11);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt no longer clears the background, so paintEvent has to fill the whole clip itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    // m_offset mirrors the bar's value in pixels, and paintEvent subtracts it from each row's top.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_offset = value;
        viewport()->update();
    });
}

// Detaches and unlinks so that neither a view nor a subject keeps calling a destroyed window.
CRMSequencerWnd::~CRMSequencerWnd()
{
    if (m_sequencer != nullptr)
        DetachView(m_sequencer);
    if (m_results != nullptr)
        DetachView(m_results);
    UnlinkAllSubjects(this);
}

void CRMSequencerWnd::SetIconBitmap(unsigned id)
{
    m_icons.Create(LoadResourceImage(EResourceKind::kBitmap, id), 16, 0xFF00FF);
}

// Returns to the state without a run. The comm and the icons stay, so SetRun can be called again
// afterwards.
void CRMSequencerWnd::Reset()
{
    UnlinkAllSubjects(this);
    if (m_sequencer != nullptr)
        DetachView(m_sequencer);
    if (m_results != nullptr)
        DetachView(m_results);
    m_run = nullptr;
    m_track = nullptr;
    m_sequencer = nullptr;
    m_results = nullptr;
    m_pos = m_marker = m_no = m_name = m_diff = -1;
    m_timelineColumns.clear();
    m_shown.clear();
    // The same width RebuildTimelines gives for no timelines.
    m_bandWidth = 15;
    m_rowCount = 0;
    viewport()->update();
}

void CRMSequencerWnd::SetRun(CBaseRun* run)
{
    // Setting the same run again also resets, so the old views are detached and the old observer
    // link is removed before new ones are made.
    if (m_sequencer != nullptr || m_results != nullptr || m_run != nullptr)
        Reset();
    m_run = run;
    m_track = run != nullptr ? run->GetTrack() : nullptr;
    if (run == nullptr || m_comm == nullptr)
        return;
    CParameters parameters;
    parameters.SetUInt("UniqueID", run->GetId());
    // Stored before AttachView, because OnViewOpened recognises a view by comparing it with this
    // pointer.
    m_sequencer = m_comm->GetView("lgView_Sequencer", true, parameters, 0);
    if (m_sequencer != nullptr)
        AttachView(m_sequencer);
    // The parameters are reused, so the results view gets the same UniqueID. The sort types are
    // the overall ones of the result list, 0 for a race and 1 otherwise.
    parameters.SetInt("SortType", run->GetType() != CBaseRun::kTypeRace ? 1 : 0);
    m_results = m_comm->GetView("lgView_Results", false, parameters, 0);
    if (m_results != nullptr)
        AttachView(m_results);
    if (CData* data = m_comm->GetData())
        static_cast<CRunsSubject*>(data)->AddObserver(this);
    UpdateRange();
    viewport()->update();
}

// Runs are matched by id, not by pointer. On action 2 the timelines are collected again, as the
// set of ignored ones may have changed.
void CRMSequencerWnd::Update(int action, CBaseRun* run, int, int)
{
    if (run == nullptr || m_run == nullptr || run->GetId() != m_run->GetId())
        return;
    if (action == 2) {
        RebuildTimelines();
        viewport()->update();
    } else if (action == 3) {
        // The run is going away: nothing of it is kept.
        Reset();
    }
}

void CRMSequencerWnd::RebuildTimelines()
{
    m_shown.clear();
    if (m_track != nullptr && m_run != nullptr) {
        // GetNextTimeline takes no argument, so the track itself remembers the place; do not start
        // another walk of the same track inside this loop.
        for (CBaseTimeline* t = m_track->GetFirstTimeline(); t != nullptr; t = m_track->GetNextTimeline()) {
            if (m_run->IsTimelineIgnored(t->m_id))
                continue;
            m_shown.push_back(t);
            DebugPrint("\tAdded timeline Id: %d\r\n", static_cast<int>(t->m_id));
        }
    }
    // Three timelines give 15 * 3 + 15 = 60 pixels. The extra 15 leaves room for the gap SquareXs
    // puts before the first pit timeline.
    m_bandWidth = 15 * static_cast<int>(m_shown.size()) + 15;
}

void CRMSequencerWnd::OnViewOpened(CTTView& view)
{
    if (&view == m_sequencer) {
        m_pos = view.FindColumnIndex("lgHeader_Pos");
        m_marker = view.FindColumnIndex("lgHeader_Marker");
        m_no = view.FindColumnIndex("lgHeader_No");
        m_name = view.FindColumnIndex("lgHeader_Name");
        // Indexed by timeline order, not by place in m_shown, with -1 for no column. Ignored
        // timelines are entered too, so RebuildTimelines can show one later without another
        // lookup.
        m_timelineColumns.assign(256, -1);
        if (m_track != nullptr) {
            for (CBaseTimeline* t = m_track->GetFirstTimeline(); t != nullptr; t = m_track->GetNextTimeline()) {
                char key[32];
                std::snprintf(key, sizeof key, "Timeline%ld", static_cast<long>(t->m_order));
                m_timelineColumns[t->m_order] = view.FindColumnIndex(key);
            }
        }
        view.SetSortColumn("lgHeader_Pos", true);
        RebuildTimelines();
    } else if (&view == m_results) {
        m_diff = view.FindColumnIndex("lgHeader_Diff");
    }
}

// Measures in m_rowFont, which paintEvent also selects for the rows; the two must stay the same or
// the text will not fit its box. A missing column has width 0.
int CRMSequencerWnd::WidestText(CTTView& view, int column) const
{
    if (column < 0)
        return 0;
    const QFontMetrics metrics(m_rowFont);
    int widest = 0;
    for (const CTTViewRow* row : view.GetOrderedRows())
        if (const CTTViewCell* cell = row->GetCell(column))
            widest = std::max(widest, metrics.horizontalAdvance(Utf8ToQString(cell->GetText())));
    return widest;
}

void CRMSequencerWnd::OnViewUpdate(int, CTTView& view)
{
    if (&view == m_sequencer) {
        m_nameWidth = WidestText(view, m_name);
        // The scroll range depends on the number of rows, not on their content, so other updates
        // leave it alone.
        if (view.GetRowCount() != m_rowCount) {
            m_rowCount = view.GetRowCount();
            UpdateRange();
        }
        viewport()->update();
    } else if (&view == m_results) {
        m_gapWidth = WidestText(view, m_diff);
    }
    // With a name width of 100 and a gap width of 40, PaintRow puts the name at 95 to 195 and the
    // gap at 205 to 245, and the squares start at 270.
    m_squaresStart = m_nameWidth + m_gapWidth + 130;
}

void CRMSequencerWnd::OnViewDeleted(CTTView& view)
{
    // The pointer is cleared before Reset, which would otherwise detach the view being deleted.
    // Reset still detaches the other one.
    if (&view == m_sequencer)
        m_sequencer = nullptr;
    else if (&view == m_results)
        m_results = nullptr;
    else
        return;
    Reset();
}

void CRMSequencerWnd::UpdateRange()
{
    if (m_comm == nullptr || m_sequencer == nullptr || m_results == nullptr)
        return;
    // Works in pixels: an end of 500 and a height of 300 give a range of 0 to 200.
    const int end = kRowHeight * m_rowCount + 85;
    const int page = std::max(1, height());
    m_scrollingNeeded = page < end;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, end - page));
    // Read back because setRange may have moved the value into the new range.
    m_offset = bar->value();
}

// The codes act like the Windows SB_ scroll codes of the same numbers: line, page, thumb, top and
// bottom. An unknown code keeps the position.
void CRMSequencerWnd::OnScrollCommand(int code, int thumb)
{
    QScrollBar* bar = verticalScrollBar();
    const int end = kRowHeight * m_rowCount + 85;
    int position = bar->value();
    switch (code) {
    case 0:
        position -= 1;
        break;
    case 1:
        position += 1;
        break;
    case 2:
        position -= bar->pageStep();
        break;
    case 3:
        position += bar->pageStep();
        break;
    case 4:
    case 5:
        position = thumb;
        break;
    case 6:
        position = 0;
        break;
    case 7:
        position = end - bar->pageStep();
        break;
    default:
        break;
    }
    // Code 7 can go negative when everything fits: an end of 200 with a page of 300 gives -100,
    // which becomes 0.
    bar->setValue(std::clamp(position, 0, bar->maximum()));
    m_offset = bar->value();
    UpdateRange();
    viewport()->update();
}

void CRMSequencerWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Each resize goes back to the top before the range is computed for the new height.
    verticalScrollBar()->setValue(0);
    m_offset = 0;
    UpdateRange();
}

// Left edges in m_shown order, shared by header and rows so that they line up. The first pit
// timeline moves itself and all later ones by one square: with four timelines and only the last in
// the pit, the edges lie 0, 1, 2 and 4 squares from the start.
std::vector<int> CRMSequencerWnd::SquareXs() const
{
    std::vector<int> xs;
    int x = m_squaresStart;
    bool pitSeen = false;
    for (const CBaseTimeline* t : m_shown) {
        if (!pitSeen && IsInPit(*t)) {
            pitSeen = true;
            x += kSquare;
        }
        xs.push_back(x);
        x += kSquare;
    }
    return xs;
}

int CRMSequencerWnd::PitHeadingX() const
{
    const auto pits = std::count_if(m_shown.begin(), m_shown.end(), [](const CBaseTimeline* t) { return IsInPit(*t); });
    if (pits == 0)
        return -1;
    // Counts the timelines outside the pit and adds the gap, which agrees with SquareXs while the
    // pit timelines come last: three others and one pit give 3 + 1 = 4 squares.
    return m_squaresStart + kSquare * static_cast<int>(m_shown.size() - static_cast<size_t>(pits)) + kSquare;
}

void CRMSequencerWnd::PaintHeader(CDC& dc) const
{
    QPainter* painter = dc.GetPainter();
    if (m_run == nullptr) {
        dc.SelectFont(m_titleFont);
        dc.SetTextColor(0x000000);
        dc.SetBkMode(TRANSPARENT);
        char text[256];
        std::snprintf(text, sizeof text, "%s", TranslateKey("lgHeader_No_Active_Run").c_str());
        dc.TextOut(15, 0, Utf8ToQString(text));
        return;
    }
    // The black ground is one pixel larger than the columns drawn over it, and what stays visible
    // forms the border.
    dc.FillSolidRect(ToQRect(m_squaresStart - 1, 19, m_squaresStart + m_bandWidth, 80), 0x000000);
    const std::vector<int> xs = SquareXs();
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const CBaseTimeline& t = *m_shown[i];
        const int x = xs[i];
        dc.FillSolidRect(ToQRect(x, 20, x + kSquare, 79), i % 2 == 0 ? 0xEBEBEB : 0xFFFFFF);
        const std::string name = t.m_shortName.empty() ? std::to_string(t.m_id) : t.m_shortName;
        // Saved and restored per timeline, or the shift and rotation would carry over to the next
        // name.
        painter->save();
        painter->setFont(m_timelineFont);
        painter->setPen(ToQColor(IsLapCounter(t) ? 0x0000FF : 0x000000));
        painter->translate(x, 75);
        // Turned about the foot of the column, so the name reads upwards and the box's width of 60
        // becomes its height.
        painter->rotate(-90);
        painter->drawText(QRect(0, 0, 60, kSquare), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          Utf8ToQString(name));
        painter->restore();
    }
    dc.SelectFont(m_rowFont);
    dc.SetTextColor(0x000000);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(m_squaresStart, 5, "Track");
    const int pit = PitHeadingX();
    if (pit >= 0)
        dc.TextOut(pit, 5, "Pit");
}

void CRMSequencerWnd::PaintRow(CDC& dc, const CTTViewRow& row, int y) const
{
    // A missing column or cell reads as empty text here and as 0 in the next helper, so an
    // incomplete row still paints.
    const auto text = [&row](int column) {
        const CTTViewCell* cell = column >= 0 ? row.GetCell(column) : nullptr;
        return cell != nullptr ? Utf8ToQString(cell->GetText()) : QString();
    };
    const auto value = [&row](int column) {
        const CTTViewCell* cell = column >= 0 ? row.GetCell(column) : nullptr;
        return cell != nullptr ? cell->GetInt() : 0;
    };
    const bool odd = value(m_pos) % 2 != 0;
    if (odd)
        dc.FillSolidRect(ToQRect(2, y, m_squaresStart, y + kRowHeight), kOddRow);
    QRect box = ToQRect(2, y, 14, y + kRowHeight);
    dc.DrawText(text(m_pos), box, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    if (m_marker >= 0) {
        const QImage icon = m_icons.GetImage(value(m_marker));
        if (!icon.isNull())
            dc.GetPainter()->drawImage(24, y + 1, icon);
    }
    box = ToQRect(50, y, 85, y + kRowHeight);
    dc.DrawText(text(m_no), box, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    box = ToQRect(95, y, 95 + m_nameWidth, y + kRowHeight);
    dc.DrawText(text(m_name), box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    if (m_results != nullptr && m_diff >= 0) {
        // The two views order their rows separately, so the matching result is found by row id,
        // not by index.
        if (const CTTViewRow* result = m_results->FindRow(row.GetId())) {
            const CTTViewCell* gap = result->GetCell(m_diff);
            box = ToQRect(105 + m_nameWidth, y, 105 + m_nameWidth + m_gapWidth, y + kRowHeight);
            if (gap != nullptr)
                dc.DrawText(Utf8ToQString(gap->GetText()), box, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    // The band is 15 pixels high and the squares 14, which leaves a black line under each row.
    dc.FillSolidRect(ToQRect(m_squaresStart - 1, y - 1, m_squaresStart + m_bandWidth, y + 14), 0x000000);
    const std::vector<int> xs = SquareXs();
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const CBaseTimeline& t = *m_shown[i];
        // An order beyond the table gives -1, which is then read as value 0.
        const int column = t.m_order < m_timelineColumns.size() ? m_timelineColumns[t.m_order] : -1;
        const SSquareColors colors = SquareColors(value(column), t, odd);
        const QRect square = ToQRect(xs[i], y - 1, xs[i] + 14, y + 13);
        dc.FillSolidRect(square, colors.fill);
        dc.Draw3dRect(square, colors.topLeft, colors.bottomRight);
    }
}

void CRMSequencerWnd::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    CUTF8DC target(&painter);
    const QRect clip = event->rect();
    CZTLMemoryDC dc(&target, clip);
    dc.FillSolidRect(clip, 0xFFFFFF);
    if (clip.top() < kHeaderHeight)
        PaintHeader(dc);
    // m_pos stays negative until OnViewOpened has found the columns, so no rows are drawn before
    // that.
    if (m_sequencer == nullptr || m_pos < 0)
        return;
    // Rows scrolled up stay below the header.
    dc.GetPainter()->setClipRect(QRect(0, kHeaderHeight + 1, viewport()->width(), viewport()->height()) & clip);
    dc.SelectFont(m_rowFont);
    dc.SetTextColor(0x000000);
    dc.SetBkMode(TRANSPARENT);
    const auto& rows = m_sequencer->GetOrderedRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int y = kHeaderHeight + 1 + kRowHeight * static_cast<int>(i) - m_offset;
        // Rows outside the clip are skipped, so a small repaint does not draw the whole list.
        if (y + kRowHeight < clip.top() || y > clip.bottom())
            continue;
        PaintRow(dc, *rows[i], y);
    }
}

}  // namespace ravelo
