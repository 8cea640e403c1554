/*
 * Shows one track as a list of rows and keeps it in step with the decoder client and the track's
 * timelines. Initialize and SetTrack register the box as an observer. Later notices lead to
 * OnDecoder for one decoder, to Refill for a rebuild, or straight to SyncItems, which settles the
 * timelines that need a row of their own. Because rows look their records up by id, DropLostItems
 * runs before paints, timer ticks and commands. Mouse input becomes command numbers for OnCommand,
 * which acts on the current selection.
 */
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"

#include <algorithm>
#include <cstdio>

#include "Libraries/DecoderPage/widgets/DMDecoderListBox.h"
#include "Libraries/DecoderPage/widgets/DecoderCommands.h"
#include "Libraries/DecoderPage/widgets/DecoderDialogOpener.h"
#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "Libraries/DecoderPage/widgets/QRVImages.h"
#include "console/controls/Colors.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/IdentifierTexts.h"

namespace ravelo {

namespace {

// Without a theme the font already selected in the DC stays, so the bold flag has no effect then.
void SelectThemeFont(CDC* dc, bool bold)
{
    if (g_pUITheme != nullptr)
        dc->SelectFont(bold ? g_pUITheme->m_pFontBold : g_pUITheme->m_pFontNormal);
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Takes edges rather than a size and clamps a negative extent to zero: left 100 with right 80
// gives a width of 0. DT_NOPREFIX keeps an ampersand in a name as a plain character instead of an
// underline mark.
void DrawTextIn(CDC* dc, const std::string& text, int left, int top, int right, int bottom, unsigned format)
{
    QRect rect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    dc->DrawText(Text(text), rect, format | DT_NOPREFIX);
}

}  // namespace

// --- CDMTimelineItem ----------------------------------------------------------------------------

CDMTimelineItem::CDMTimelineItem(CBaseTrack* track, uint32_t timelineId, bool largeRows, CQRVImages* images)
    : m_track(track), m_timelineId(timelineId), m_largeRows(largeRows), m_images(images)
{
}

// A timeline the track no longer has still needs a key while its row waits for DropLostItems, so a
// fixed key with 0x30000 in the upper half stands in.
int64_t CDMTimelineItem::GetSortKey()
{
    const CBaseTimeline* timeline = m_track != nullptr ? m_track->GetTimeline(m_timelineId) : nullptr;
    return timeline != nullptr ? TimelineItemSortKey(*timeline) : int64_t{0x30000} << 32;
}

void CDMTimelineItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool isLast)
{
    const CBaseTimeline* timeline = m_track != nullptr ? m_track->GetTimeline(m_timelineId) : nullptr;
    if (timeline == nullptr)
        return;
    DrawItemBackground(dc, QRect(left, top, right - left, bottom - top), selected);
    SelectThemeFont(dc, true);
    // Small rows are 32 high against 70, so the content moves up by 3 and the picture shrinks to
    // 0.6. The background above is filled with the unshifted edges.
    const int textTop = m_largeRows ? top : top - 3;
    const double scale = m_largeRows ? 1.0 : 0.6;
    const int x = left + (m_largeRows ? 57 : 55);
    m_images->Draw(dc, 4, textTop + 2, 6, 3, scale);
    dc->TextOut(x, textTop + 5, Text(timeline->m_shortName + " - " + timeline->m_name));
    SelectThemeFont(dc, false);
    DrawTextIn(dc, DecoderWidgetText("lgLabel_NoDecoder_Selected_For_Timeline"), x, textTop + 18, right, bottom,
               DT_WORDBREAK);
    if (!isLast)
        DrawItemSeparator(dc, left, right, bottom);
}

// --- CDMDecoderTimelineItem -----------------------------------------------------------------------

CDMDecoderTimelineItem::CDMDecoderTimelineItem(CDMComm* comm, uint32_t decoderId, CBaseTrack* track,
                                               uint32_t timelineId, bool largeRows, CQRVImages* images)
    : m_comm(comm),
      m_decoderId(decoderId),
      m_track(track),
      m_timelineId(timelineId),
      m_largeRows(largeRows),
      m_images(images)
{
    // Paired with DetachComm in the destructor, so the row stays attached for as long as it
    // exists. The client therefore has to outlive its rows.
    AttachComm(comm);
}

CDMDecoderTimelineItem::~CDMDecoderTimelineItem() { DetachComm(m_comm); }

int64_t CDMDecoderTimelineItem::GetSortKey()
{
    const CDMDecoder* d = m_comm->GetDecoder(m_decoderId);
    // kNoTimeline is a marker and not an id, so it is kept away from the track's lookup.
    const CBaseTimeline* timeline =
        m_track != nullptr && m_timelineId != kNoTimeline ? m_track->GetTimeline(m_timelineId) : nullptr;
    // The shift binds tighter than the or, and the id is unsigned, so it fills the low 32 bits
    // without touching the group above: id 5 gives 0x0001000000000005.
    if (d == nullptr)
        return int64_t{0x10000} << 32 | m_decoderId;
    return DecoderTimelineItemSortKey(*d, timeline);
}

// Keeps a copy of the last trigger on the decoder's current timeline, as the client has it now,
// and ignores those of other timelines. Nothing is repainted here; the box's timer asks for a
// repaint every second, and Draw reads the copy then.
void CDMDecoderTimelineItem::OnLoopTrigger(CDMLoopTrigger* trigger)
{
    const CDMDecoder* d = m_comm->GetDecoder(m_decoderId);
    if (d == nullptr || trigger->m_timelineId != d->m_timelineId)
        return;
    // The record is made on the first match and overwritten afterwards, so a null m_trigger means
    // no trigger has been taken since the row was made.
    if (!m_trigger)
        m_trigger = std::make_unique<CDMLoopTrigger>();
    m_trigger->m_utcTime = trigger->m_utcTime;
    m_trigger->m_secondTime = trigger->m_secondTime;
    m_trigger->m_id = trigger->m_id;
    m_trigger->m_systemSetupId = trigger->m_systemSetupId;
    m_trigger->m_triggerId = trigger->m_triggerId;
    m_trigger->m_loopId = trigger->m_loopId;
    m_trigger->m_strength = trigger->m_strength;
    m_trigger->m_temperature = trigger->m_temperature;
    m_trigger->m_flags = trigger->m_flags;
    m_trigger->m_timelineId = trigger->m_timelineId;
}

// Draws one bar per status record, the last record at the right edge. The order of painting
// matters: ground, guide frames, bars, then the outline on top.
void CDMDecoderTimelineItem::DrawNoiseGraph(CDC* dc, const QRect& r, const CDMDecoder& d)
{
    const int left = r.left();
    const int top = r.top();
    // Edges are computed from the size because QRect::right() and bottom() lie one pixel inside
    // for historical reasons, while the arithmetic below expects exclusive edges.
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    const int h = bottom - top;
    dc->FillSolidRect(r, RGB(192, 192, 192));
    // The two guide frames share one row. With h = 30 the first covers rows 7 to 14 and the second
    // rows 14 to 21, counted from top.
    dc->FrameRect(QRect(left, top + h / 4, right - left, h / 2 - h / 4), RGB(255, 255, 255));
    dc->FrameRect(QRect(left, top + h / 2 - 1, right - left, top + 3 * h / 4 - (top + h / 2 - 1)), RGB(255, 255, 255));
    const auto& history = d.GetStatusHistory();
    auto status = history.rbegin();
    // Ends when either the columns or the records run out: a long history shows only its newest
    // end, a short one leaves the left part empty.
    for (int x = right - 1; x >= left + 1 && status != history.rend(); --x, ++status) {
        const int noise = std::min<int>(status->m_noise, 100);
        // top - bottom is negative, so dy points upwards. With a height of 30, noise 50 gives dy =
        // -15 and a bar 14 high above the bottom line. Noise 4 gives -1 after truncation, which
        // leaves no room for a bar. Values over 100 were cut to 100, so a bar cannot rise above
        // the graph.
        const int dy = static_cast<int>(static_cast<double>(top - bottom) / 100 * noise);
        const int y0 = bottom + dy;
        if (bottom - 1 > y0)
            dc->FillSolidRect(QRect(x - 1, y0, 1, bottom - 1 - y0), RGB(29, 79, 116));
    }
    // Drawn last because the bars may cover the left and top edges.
    dc->FrameRect(r, RGB(0, 0, 0));
}

// Paints from the live decoder record at each call; a decoder the client has dropped leaves the
// row blank. The width picks the layout: below 301 only the short name, noise text and graph fit,
// from 301 name and connection join them, and above 450 the power text and trigger line become
// possible.
void CDMDecoderTimelineItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool isLast)
{
    const CDMDecoder* dp = m_comm->GetDecoder(m_decoderId);
    if (dp == nullptr)
        return;
    const CDMDecoder& d = *dp;
    const CBaseTimeline* timeline =
        m_track != nullptr && m_timelineId != kNoTimeline ? m_track->GetTimeline(m_timelineId) : nullptr;
    const int width = right - left;
    const bool large = m_largeRows;
    COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    COLORREF text = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                             : (IsConnected(d) ? GetSysColor(COLOR_WINDOWTEXT) : RGB(128, 128, 128));
    // Selection wins over the confirmed look, so a selected row keeps its highlight colours.
    if (m_confirmed && !selected) {
        back = RGB(230, 230, 230);
        text = RGB(128, 128, 128);
    }
    dc->FillSolidRect(QRect(left, top, width, bottom - top), back);
    dc->SetBkMode(TRANSPARENT);
    SelectThemeFont(dc, true);
    // Shifts the content only after the background is filled. bottom stays put, so from here on
    // bottom - top is 35 for a small row of 32, which the height test further down depends on.
    if (!large)
        top -= 3;
    const double scale = large ? 1.0 : 0.6;
    m_images->Draw(dc, left + 5, top, CQRVImages::GetImageIndex(d.m_decoderType, IsConnected(d)),
                   TimelineRowOverlay(d, timeline != nullptr, m_confirmed), scale);
    // Comes after the confirmed and connection colours on purpose of order: a missing timeline
    // turns the text red whatever they chose, except on a selected row.
    if (timeline == nullptr && !selected)
        text = RGB(222, 50, 50);
    dc->SetTextColor(text);
    const int x = left + (large ? 57 : 55);
    dc->TextOut(x, top + 5, Text(timeline != nullptr ? timeline->m_shortName : std::string()));
    SelectThemeFont(dc, false);
    const COLORREF grey = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(128, 128, 128);
    if (width >= 301) {
        dc->TextOut(x, top + 20,
                    Text(timeline != nullptr ? timeline->m_name : DecoderWidgetText("lgLabel_No_Timeline_Selected")));
        if (large)
            dc->TextOut(left + 57, top + 35, Text(d.m_name));
        dc->SetTextColor(grey);
        dc->TextOut(left + 180, top + 20, Text(d.GetMacAddressText()));
        std::string connection = d.GetIpAddressText();
        // The decoder's own address is the fallback when it has no port or the client does not
        // find it. A TCP port replaces it with the host, other types with the serial port number.
        if (const CDMPort* port = HasPort(d) ? m_comm->GetPort(d.m_portId) : nullptr) {
            if (port->m_type != CDMPort::kTypeTcp)
                connection = DecoderWidgetText("lgLabel_COMPort") + " " + std::to_string(port->m_serialPort);
            else
                connection = port->m_host;
        }
        dc->TextOut(left + 180, top + 5, Text(connection));
        if (!selected)
            dc->SetTextColor(RGB(0, 0, 0));
    }
    if (IsConnected(d)) {
        const CDMStatus* s = d.GetLatestStatus();
        if (TimeSource(d) == kTimeSourceGps)
            m_images->Draw(dc, left + 5, top + 2, GpsPicture(d), 0, 1.0);
        if (d.m_decoderType == 6 && width >= 451) {
            char battery[32];
            // m_voltage is divided by ten for display, so 124 reads "12.4". The number is used
            // only above 80; a value of 80 or less, or no status at all, shows the "No" text
            // instead.
            std::snprintf(battery, sizeof battery, "%0.1f", s != nullptr ? s->m_voltage / 10.0 : 0.0);
            const std::string power =
                "AC: " +
                DecoderWidgetText(s != nullptr && (s->m_powerFlags & CDMStatus::kPowerAc) != 0 ? "lgLabel_Yes"
                                                                                               : "lgLabel_No") +
                " - " + DecoderWidgetText("lgLabel_Battery") + ": " +
                (s != nullptr && s->m_voltage > 80 ? std::string(battery) : DecoderWidgetText("lgLabel_No"));
            dc->TextOut(left + 180, top + (large ? 35 : 20), Text(power));
        }
        const std::string noise = TimelineNoiseText(d);
        // Decided once because three places depend on it: the noise text stays on one line, the
        // problem text ends earlier, and the trigger line itself is drawn.
        const bool triggerLine = m_trigger && width > 450;
        if (width < 301) {
            DrawTextIn(dc, noise, left + 57, bottom - 30, right - 5, bottom, DT_WORDBREAK);
            DrawNoiseGraph(dc, QRect(left + 57, top + 20, right - 5 - (left + 57), bottom - 30 - (top + 20)), d);
        } else {
            // Keeps the noise column from starting left of 280: right = 600 gives 430, while right
            // = 400 would give 230 and is raised to 280.
            const int x0 = std::max(right - 170, 280);
            // At the heights GetHeight returns, a large row passes with 70 and a small one fails
            // with 35, so small rows show the graph without the noise text.
            if (bottom - top >= 41) {
                dc->SetTextColor(selected ? text : RGB(128, 128, 128));
                // A wrapped second line would run towards top + 50, where the trigger line goes,
                // so wrapping is allowed only without that line.
                DrawTextIn(dc, noise, x0, top + 35, right - 5, bottom, triggerLine ? DT_SINGLELINE : DT_WORDBREAK);
            }
            DrawNoiseGraph(dc, QRect(x0, top + 5, right - 5 - x0, (large ? top + 35 : top + 32) - (top + 5)), d);
            if (triggerLine) {
                char transponder[32];
                FormatTransponderId(transponder, sizeof transponder, m_trigger->m_triggerId);
                // The scaled value is truncated, not rounded: a strength of 10 gives 28.57 + 289 =
                // 317.57 and shows 317.
                const int strength = static_cast<int>(m_trigger->m_strength * 2.857142857142857 + 284 + 5);
                char temperature[32] = "";
                // A temperature of 255 is not printed; the empty string then leaves the end of the
                // line blank.
                if (m_trigger->m_temperature != 255)
                    std::snprintf(temperature, sizeof temperature, "%.1f \u00b0C", m_trigger->m_temperature);
                char line[160];
                std::snprintf(line, sizeof line, "%s         %d        %s", transponder, strength, temperature);
                dc->SetTextColor(selected ? RGB(255, 255, 255) : RGB(128, 128, 128));
                DrawTextIn(dc, line, left, top + 50, right - 5, bottom, DT_RIGHT | DT_SINGLELINE);
            }
        }
        const std::string problems = TimelineProblemText(d);
        if (!problems.empty()) {
            dc->SetTextColor(selected ? text : RGB(222, 50, 50));
            // Both texts start at top + 50, so the problems stop 180 short of the right edge when
            // the trigger line occupies it.
            const int problemRight = triggerLine ? right - 180 : right - 5;
            QRect rect(left + 57, top + 50, std::max(0, problemRight - (left + 57)), std::max(0, bottom - top - 50));
            // Elided with the font selected in the DC, since the width has to be measured with the
            // font that draws it.
            const QString elided = QFontMetrics(dc->GetFont()).elidedText(Text(problems), Qt::ElideRight, rect.width());
            dc->DrawText(elided, rect, DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    if (!isLast)
        DrawItemSeparator(dc, left, right, bottom);
}

// --- CDMTimelineListBox ---------------------------------------------------------------------------

CDMTimelineListBox::CDMTimelineListBox(QWidget* parent) : CZTLListBox(parent)
{
    m_timer.setInterval(kRefreshMs);
    QObject::connect(&m_timer, &QTimer::timeout, viewport(), [this] { OnTimer(kTimerId); });
}

// Rows go first, while the client they detach from is still attached to the box. The qualified
// call names the base version directly, and the box then leaves the track, the track list and the
// client.
CDMTimelineListBox::~CDMTimelineListBox()
{
    m_timer.stop();
    CZTLListBox::RemoveAllItems();
    DetachTrack();
    if (m_tracks != nullptr)
        m_tracks->RemoveObserver(this);
    if (m_comm != nullptr)
        DetachComm(m_comm);
}

// Expects one call per box, since it registers without leaving earlier subjects. Either argument
// may be null. Decoders already loaded are added at once, but OnDecoder ignores them until
// SetTrack has supplied a track.
void CDMTimelineListBox::Initialize(CDMComm* comm, CTracksSubject* tracks)
{
    m_comm = comm;
    m_tracks = tracks;
    m_images = &CQRVImages::Shared();
    if (tracks != nullptr)
        tracks->AddObserver(this);
    if (comm != nullptr) {
        AttachComm(comm);
        OnDecodersLoaded();
    }
    m_timer.start();
}

void CDMTimelineListBox::DetachTrack()
{
    if (m_track != nullptr)
        m_track->CTimelinesSubject::RemoveObserver(this);
}

// The old track has to be left before m_track changes, because DetachTrack reads that member. A
// null track empties the box.
void CDMTimelineListBox::SetTrack(CBaseTrack* track, CBaseTimeline* timeline)
{
    DetachTrack();
    m_track = track;
    m_filterId = timeline != nullptr ? timeline->m_id : 0xFFFFFFFF;
    if (track != nullptr)
        track->CTimelinesSubject::AddObserver(this);
    Refill();
}

CDMDecoderTimelineItem* CDMTimelineListBox::FindItem(uint32_t decoderId) const
{
    for (CDMDecoderTimelineItem* item : m_decoderItems)
        if (item->GetDecoderId() == decoderId)
            return item;
    return nullptr;
}

CDMTimelineItem* CDMTimelineListBox::FindTimelineItem(uint32_t timelineId) const
{
    for (CDMTimelineItem* item : m_timelineItems)
        if (item->GetTimelineId() == timelineId)
            return item;
    return nullptr;
}

// Null when the selected row is not a decoder row and when the client no longer holds its decoder.
CDMDecoder* CDMTimelineListBox::SelectedDecoder() const
{
    CZTLListBoxItem* item = GetItem(GetCurSel());
    auto* decoderItem = dynamic_cast<CDMDecoderTimelineItem*>(item);
    return decoderItem != nullptr && m_comm != nullptr ? m_comm->GetDecoder(decoderItem->GetDecoderId()) : nullptr;
}

// Works for both kinds of row: a timeline row gives its own timeline, a decoder row the one its
// decoder currently names, which may be null if it belongs to another track.
CBaseTimeline* CDMTimelineListBox::SelectedTimeline() const
{
    if (m_track == nullptr)
        return nullptr;
    CZTLListBoxItem* item = GetItem(GetCurSel());
    if (auto* timelineItem = dynamic_cast<CDMTimelineItem*>(item))
        return m_track->GetTimeline(timelineItem->GetTimelineId());
    if (const CDMDecoder* d = SelectedDecoder())
        return m_track->GetTimeline(d->m_timelineId);
    return nullptr;
}

int CDMTimelineListBox::GetSelectedDecoderId() const
{
    const CDMDecoder* d = SelectedDecoder();
    return d != nullptr ? static_cast<int>(d->m_id) : -1;
}

// Unlike SelectedTimeline, this answers only for a timeline row; with a decoder row selected it
// returns -1 even if the decoder has a timeline.
int CDMTimelineListBox::GetSelectedTimelineId() const
{
    auto* item = dynamic_cast<CDMTimelineItem*>(GetItem(GetCurSel()));
    if (item == nullptr || m_track == nullptr || m_track->GetTimeline(item->GetTimelineId()) == nullptr)
        return -1;
    return static_cast<int>(item->GetTimelineId());
}

// Marks the first decoder row on the timeline and does nothing if there is none. The mark lives in
// the row, so a Refill loses it.
void CDMTimelineListBox::MarkTimelineConfirmed(uint32_t timelineId)
{
    for (CDMDecoderTimelineItem* item : m_decoderItems) {
        if (item->GetTimelineId() == timelineId) {
            item->SetConfirmed();
            viewport()->update();
            return;
        }
    }
}

void CDMTimelineListBox::RemoveAllItems()
{
    // The box owns the rows, so the plain pointers are dropped before the rows go; otherwise
    // FindItem could reach a deleted one. The two removal helpers below keep the same order.
    m_timelineItems.clear();
    m_decoderItems.clear();
    CZTLListBox::RemoveAllItems();
}

void CDMTimelineListBox::RemoveDecoderItem(CDMDecoderTimelineItem* item)
{
    std::erase(m_decoderItems, item);
    RemoveItem(item);
}

void CDMTimelineListBox::RemoveTimelineItem(CDMTimelineItem* item)
{
    std::erase(m_timelineItems, item);
    RemoveItem(item);
}

void CDMTimelineListBox::DropLostItems()
{
    // Walks a copy because RemoveDecoderItem erases from m_decoderItems, which would invalidate
    // the loop's iterators.
    for (CDMDecoderTimelineItem* item : std::vector<CDMDecoderTimelineItem*>(m_decoderItems))
        if (m_comm == nullptr || m_comm->GetDecoder(item->GetDecoderId()) == nullptr)
            RemoveDecoderItem(item);
    for (CDMTimelineItem* item : std::vector<CDMTimelineItem*>(m_timelineItems))
        if (m_track == nullptr || m_track->GetTimeline(item->GetTimelineId()) == nullptr)
            RemoveTimelineItem(item);
}

void CDMTimelineListBox::OnTimer(unsigned id)
{
    if (id != kTimerId)
        return;
    DropLostItems();
    viewport()->update();
}

void CDMTimelineListBox::paintEvent(QPaintEvent* event)
{
    // Has to precede the base call, which goes on to draw the rows that are left.
    DropLostItems();
    CZTLListBox::paintEvent(event);
}

// Brings the row of one decoder in line with its record: adds it, moves it to another timeline or
// removes it. SyncItems then adds or drops the plain timeline rows that this change affects.
void CDMTimelineListBox::OnDecoder(CDMDecoder& d)
{
    if (m_track == nullptr || DeviceKind(d) != 0)
        return;
    CDMDecoderTimelineItem* item = FindItem(d.m_id);
    CBaseTimeline* timeline = m_track->GetTimeline(d.m_timelineId);
    // A timeline id this track does not know, such as one of another track, becomes kNoTimeline.
    const uint32_t timelineId = timeline != nullptr ? timeline->m_id : CDMDecoderTimelineItem::kNoTimeline;
    // With m_filterId 7, a decoder moved from timeline 7 to 9 fails here and loses its row below.
    // Without a filter, one on kNoTimeline passes as long as it has a port.
    if (HasPort(d) && (m_filterId == 0xFFFFFFFF || timelineId == m_filterId)) {
        if (item == nullptr) {
            auto* made = new CDMDecoderTimelineItem(m_comm, d.m_id, m_track, timelineId, m_largeRows, m_images);
            m_decoderItems.push_back(made);
            AddItem(made);
        } else if (item->GetTimelineId() != timelineId) {
            // The sort key depends on the timeline, so a new id calls for a new order.
            item->SetTimelineId(timelineId);
            SortItems();
        }
        SyncItems();
        viewport()->update();
        return;
    }
    if (item != nullptr) {
        for (CDMDecoderTimelineItem* other : std::vector<CDMDecoderTimelineItem*>(m_decoderItems))
            if (other->GetDecoderId() == d.m_id)
                RemoveDecoderItem(other);
        SyncItems();
    }
}

// Enforces that a timeline has its own row only while no decoder row shows it. Decoder rows are
// checked first, because the second half reads them to tell which timelines are taken.
void CDMTimelineListBox::SyncItems()
{
    if (m_comm == nullptr)
        return;
    // The index advances only when a row stays; a removal moves the next row into the same place.
    for (size_t i = 0; i < m_decoderItems.size();) {
        CDMDecoderTimelineItem* item = m_decoderItems[i];
        const CDMDecoder* d = m_comm->GetDecoder(item->GetDecoderId());
        // A kNoTimeline row stays while its decoder names some nonzero timeline. With m_timelineId
        // 0 it goes, even if OnDecoder added it a moment ago.
        const bool stays =
            d != nullptr && (item->GetTimelineId() == d->m_timelineId ||
                             (item->GetTimelineId() == CDMDecoderTimelineItem::kNoTimeline && d->m_timelineId != 0));
        if (stays)
            ++i;
        else
            RemoveDecoderItem(item);
    }
    if (m_track == nullptr)
        return;
    // GetNextTimeline takes no position, so the track itself holds it; the loop body must not
    // start another walk over the timelines.
    for (CBaseTimeline* timeline = m_track->GetFirstTimeline(); timeline != nullptr;
         timeline = m_track->GetNextTimeline()) {
        const bool shown = std::any_of(m_decoderItems.begin(), m_decoderItems.end(),
                                       [&](CDMDecoderTimelineItem* x) { return x->GetTimelineId() == timeline->m_id; });
        CDMTimelineItem* item = FindTimelineItem(timeline->m_id);
        if (shown) {
            if (item != nullptr)
                RemoveTimelineItem(item);
            continue;
        }
        // An existing row is kept, which makes repeated calls harmless, and a filter lets only its
        // own timeline gain one.
        if (item != nullptr || (m_filterId != 0xFFFFFFFF && timeline->m_id != m_filterId))
            continue;
        auto* made = new CDMTimelineItem(m_track, timeline->m_id, m_largeRows, m_images);
        m_timelineItems.push_back(made);
        AddItem(made);
    }
}

// Rebuilds everything: SyncItems first gives the timelines plain rows, then OnDecoder replaces
// them one by one. New rows start without the confirmed mark and last trigger of the old ones.
// Without a client or a track the box ends up empty.
void CDMTimelineListBox::Refill()
{
    SetRedraw(false);
    RemoveAllItems();
    SyncItems();
    for (int i = 0; m_comm != nullptr && i < m_comm->GetDecoderCount(); ++i)
        if (CDMDecoder* d = m_comm->GetDecoderAt(i))
            OnDecoder(*d);
    SetRedraw(true);
}

// Unlike Refill, this keeps rows that are still valid, along with their marks and triggers.
void CDMTimelineListBox::OnDecodersLoaded()
{
    DropLostItems();
    for (int i = 0; m_comm != nullptr && i < m_comm->GetDecoderCount(); ++i)
        if (CDMDecoder* d = m_comm->GetDecoderAt(i))
            OnDecoder(*d);
}

// Only decoder rows go; SyncItems then gives the timelines they occupied plain rows again.
void CDMTimelineListBox::OnReset()
{
    for (CDMDecoderTimelineItem* item : std::vector<CDMDecoderTimelineItem*>(m_decoderItems))
        RemoveDecoderItem(item);
    SyncItems();
}

void CDMTimelineListBox::Update(int action, CBaseTrack* track, int, int)
{
    if (track == nullptr || track != m_track)
        return;
    // Actions 2 and 3 both cancel the single-timeline filter. Action 2 stays on the track and
    // renews the registration; action 3 lets the track go, and has to detach before the pointer is
    // cleared.
    if (action == 2) {
        DetachTrack();
        m_track->CTimelinesSubject::AddObserver(this);
        m_filterId = 0xFFFFFFFF;
        Refill();
    } else if (action == 3) {
        DetachTrack();
        m_track = nullptr;
        m_filterId = 0xFFFFFFFF;
        Refill();
    }
}

// The subject is already going, so no observer is removed from it. Clearing m_track first keeps
// Refill from reading it.
void CDMTimelineListBox::SubjectGone(CTimelinesSubject*)
{
    m_track = nullptr;
    m_filterId = 0xFFFFFFFF;
    Refill();
}

void CDMTimelineListBox::Update(int action, CBaseTimeline*, int, int, CTimelinesSubject* subject)
{
    if (m_track == nullptr || subject != static_cast<CTimelinesSubject*>(m_track))
        return;
    // Action 2 leaves the rows standing. They read names at each draw, so the timer's next repaint
    // picks up a changed one.
    if (action == 3) {
        RemoveAllItems();
        Refill();
    } else if (action != 2) {
        Refill();
    }
}

// Builds from the selection, so the caller selects the row first. A timeline row offers only
// 31000; a decoder row offers a different set depending on its connection, and a lost decoder
// leaves the menu empty.
void CDMTimelineListBox::BuildContextMenu(CZTLMenu& menu) const
{
    CZTLListBoxItem* item = GetItem(GetCurSel());
    if (item == nullptr)
        return;
    if (dynamic_cast<CDMTimelineItem*>(item) != nullptr) {
        menu.AppendItem(MF_STRING, 31000, DecoderWidgetText("lgMenu_New_Decoder").c_str());
        return;
    }
    const CDMDecoder* d = SelectedDecoder();
    if (d == nullptr)
        return;
    if (IsConnected(*d)) {
        menu.AppendItem(MF_STRING, 32007, DecoderWidgetText("lgMenu_Change_Device_Settings", d->m_name).c_str());
        menu.AppendItem(MF_SEPARATOR, 0, "");
        menu.AppendItem(MF_STRING, 32006, DecoderWidgetText("lgMenu_Show_Passings", d->m_name).c_str());
        menu.AppendItem(MF_SEPARATOR, 0, "");
        menu.AppendItem(MF_STRING, 31002, DecoderWidgetText("lgMenu_Disconnect_Device", d->m_name).c_str());
    } else {
        menu.AppendItem(MF_STRING, 31001, DecoderWidgetText("lgMenu_Reconnect_Device", d->m_name).c_str());
        menu.AppendItem(MF_STRING, 31002, DecoderWidgetText("lgMenu_Disconnect_Device", d->m_name).c_str());
    }
}

void CDMTimelineListBox::OnRButtonUp(const QPoint& point)
{
    const int index = ItemFromPoint(point);
    if (index < 0 || !GetItemRect(index).contains(point))
        return;
    SetCurSel(index);
    // popup returns at once, so the menu has to live in a member until the user chooses; the next
    // right click replaces it.
    m_menu = std::make_unique<CZTLMenu>();
    BuildContextMenu(*m_menu);
    if (m_menu->GetMenuItemCount() == 0)
        return;
    m_menu->OnCommand = [this](unsigned command) { OnCommand(command); };
    m_menu->GetMenu()->popup(viewport()->mapToGlobal(point));
}

void CDMTimelineListBox::OnDblClk(int index)
{
    CZTLListBoxItem* item = GetItem(index);
    if (dynamic_cast<CDMTimelineItem*>(item) != nullptr) {
        OnCommand(31000);
    } else if (const CDMDecoder* d = SelectedDecoder(); d != nullptr && IsConnected(*d)) {
        OnCommand(32007);
    }
}

// Drops lost rows before reading the selection, then offers the command to RunDeviceCommand with
// the selected decoder, which may be null, and the ids of all decoder rows. Only what that
// declines reaches the switch.
void CDMTimelineListBox::OnCommand(unsigned command)
{
    if (m_comm == nullptr)
        return;
    DropLostItems();
    CDMDecoder* d = SelectedDecoder();
    std::vector<uint32_t> all;
    for (CDMDecoderTimelineItem* item : m_decoderItems)
        all.push_back(item->GetDecoderId());
    if (RunDeviceCommand(*m_comm, command, d, all))
        return;
    CDecoderDialogOpener* opener = CDecoderDialogOpener::Get();
    switch (command) {
    case 31000: {
        // Read before the selection is cleared, since SelectedTimeline depends on it. Null simply
        // means no timeline to pass on.
        CBaseTimeline* timeline = SelectedTimeline();
        SetCurSel(-1);
        if (opener != nullptr)
            opener->OpenDecoderWizard(m_comm, -1, m_track, timeline);
        break;
    }
    case 31002: {
        if (d == nullptr)
            break;
        // The id outlives the question, the pointer may not.
        const uint32_t id = d->m_id;
        if (!ConfirmDecoderCommand(DecoderWidgetText("lgMsgGeneral_Disconnect_Decoder"),
                                   DecoderWidgetText("lgTitle_Disconnect_Decoder"), kDecoderQuestionBox))
            break;
        // The question let the link go meanwhile, and the decoders with it.
        d = m_comm->GetDecoder(id);
        if (d == nullptr)
            break;
        // Type 39 only gives up its timeline and keeps its port; others lose the port. With
        // neither path open nothing is committed.
        if (d->m_decoderType == 39) {
            if (CModifyDecoder* change = m_comm->ModifyDecoder(d->m_id))
                change->m_timelineId = 0;
        } else if (m_comm->GetPort(d->m_portId) != nullptr) {
            m_comm->DeletePort(d->m_portId);
        } else {
            break;
        }
        m_comm->Commit();
        break;
    }
    case 32004:
        if (d != nullptr && opener != nullptr)
            opener->OpenDecoderDisplay(m_comm, d->m_id, m_track, this);
        break;
    case 32006: {
        const CBaseTimeline* timeline = SelectedTimeline();
        const uint32_t timelineId = timeline != nullptr ? timeline->m_id : kDMNone;
        SetCurSel(-1);
        if (opener != nullptr)
            opener->OpenDecoderPassings(m_comm, m_track, timelineId, this);
        break;
    }
    case 32007:
        // d was fetched before the selection is cleared, so it still names the chosen decoder.
        SetCurSel(-1);
        if (d != nullptr && opener != nullptr)
            opener->OpenDecoderSettings(m_comm, d->m_id, m_track, this);
        break;
    default:
        break;
    }
}

}  // namespace ravelo
