/*
 * Paints a track's picture with a marker for each timeline and turns mouse and drop actions on the
 * markers into dialogs, messages to the parent or changes to a decoder. ShowTrack copies the
 * timelines into items, asks for the picture and lists the client's decoders on the items. The
 * picture may come later through OnFile or OnTrackData; LoadPicture scales it and PictureChanged
 * places the markers again, since their places depend on its size. After that the observer
 * callbacks keep items and decoder ids in step. Dragging and hovering are remembered as timeline
 * ids, looked up again on use, because an item can go between two mouse events.
 */
#include "Libraries/DecoderPage/widgets/DMTrackOverview.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "Libraries/DecoderPage/widgets/BoundedPicture.h"
#include "Libraries/DecoderPage/widgets/DMDecoderTooltip.h"
#include "Libraries/DecoderPage/widgets/DecoderDialogOpener.h"
#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "console/controls/Colors.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMemoryDC.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/views/DMComm.h"

namespace ravelo {

CDMTrackOverview::CDMTrackOverview(int flag, QWidget* parent) : QWidget(parent)
{
    // The mode is a set of bits: 1 for editing, set in SetTrack, 2 for the second style and 4 for
    // the compact one. A flag of 0 gives 4 here, any other flag 6.
    if (flag != 0)
        m_mode |= CDMTrackItem::kStyleSecond;
    m_mode |= CDMTrackItem::kStyleCompact;
    setWindowTitle(QString::fromStdString(DecoderWidgetText("lgLabel_Track_Overview")));
    // Qt then clears nothing before a paint, so paintEvent has to fill the background itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held, and the tooltip would
    // not follow the mouse.
    setMouseTracking(true);
    setAcceptDrops(true);
    m_tooltip = std::make_unique<CDMDecoderTooltip>();
    // The items look their decoders up when drawn, so a repaint each second shows a changed state
    // even when no callback came.
    m_timer.setInterval(1000);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });
    m_timer.start();
}

// Leaves the subjects while the members still exist, so that none of them calls into a widget that
// is being destroyed.
CDMTrackOverview::~CDMTrackOverview()
{
    m_timer.stop();
    if (m_wfComm != nullptr)
        m_wfComm->RemoveObserver(this);
    if (m_dmComm != nullptr)
        DetachComm(m_dmComm);
    if (m_tracks != nullptr)
        m_tracks->RemoveObserver(this);
    DetachTimelines();
}

void CDMTrackOverview::Post(unsigned message, int64_t value1, int64_t value2)
{
    if (PostToParent)
        PostToParent(message, value1, value2);
}

// Comes before ShowTrack: the items take m_dmComm when they are made, and the picture is requested
// through m_wfComm.
void CDMTrackOverview::SetTrack(CWFComm* wfComm, CDMComm* dmComm, CTracksSubject* tracks, bool edit)
{
    m_wfComm = wfComm;
    m_dmComm = dmComm;
    m_tracks = tracks;
    m_mode = edit ? (m_mode | 1u) : (m_mode & ~1u);
    m_tooltip->SetTool(dmComm, this, kToolId);
    if (dmComm != nullptr)
        AttachComm(dmComm);
    if (tracks != nullptr)
        tracks->AddObserver(this);
}

void CDMTrackOverview::DetachTimelines()
{
    // From the tracks the observer list holds: a freed track has left it already.
    CObserverCore<CTimelinesSubject, CTimelinesObserver>::UnlinkAllSubjects(this);
}

// The track is taken from the observer list and not from a stored pointer. A freed track has left
// the list, so the result is then null and not a dangling pointer.
CBaseTrack* CDMTrackOverview::ShownTrack()
{
    auto& shown = CObserverCore<CTimelinesSubject, CTimelinesObserver>::m_subjects;
    return m_trackId != kNoTrack && shown.GetCount() > 0 ? dynamic_cast<CBaseTrack*>(shown.GetAt(0)) : nullptr;
}

// Ends the observation first, then drops the markers and the ids that refer to them. m_picture
// stays, so the last picture remains on view without markers until another one takes its place.
void CDMTrackOverview::RemoveAllItems()
{
    DetachTimelines();
    m_trackId = kNoTrack;
    m_items.clear();
    m_draggedId = -1;
    m_hoveredId = -1;
    m_tooltip->SetItem(nullptr);
    update();
}

// Also serves as the full refresh when the shown track changes. With null it just empties the
// view.
void CDMTrackOverview::ShowTrack(CBaseTrack* track)
{
    RemoveAllItems();
    if (track == nullptr)
        return;
    m_trackId = track->m_id;
    track->CTimelinesSubject::AddObserver(this);
    for (CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline())
        AddItem(*t);
    RequestPicture(track->m_pictureFile);
    // The items have to exist by now: PlaceDecoder finds them by timeline id and skips a decoder
    // whose timeline has no item.
    if (m_dmComm != nullptr)
        OnDecodersLoaded();
    // A named picture may arrive later; until then the markers are placed by the size of the
    // picture at hand.
    Layout();
}

void CDMTrackOverview::ShowPicture(const std::string& fileName)
{
    RemoveAllItems();
    RequestPicture(fileName);
}

void CDMTrackOverview::RequestPicture(const std::string& fileName)
{
    // A track without a picture is an empty view with its markers in their places; the file
    // server is not asked for a file without a name.
    if (fileName.empty()) {
        m_picture = QImage(kEmptyWidth, kEmptyHeight, QImage::Format_RGB32);
        m_picture.fill(Qt::white);
        PictureChanged();
        return;
    }
    if (m_wfComm != nullptr)
        m_wfComm->RequestFile(1, fileName, this);
}

void CDMTrackOverview::AddItem(const CBaseTimeline& timeline)
{
    auto item = std::make_unique<CDMTrackItem>(m_dmComm);
    // Assigns the timeline part alone; the item keeps its own client pointer, decoder ids and
    // rectangle.
    static_cast<CBaseTimeline&>(*item) = timeline;
    m_items.push_back(std::move(item));
}

CDMTrackItem* CDMTrackOverview::FindItem(uint32_t timelineId) const
{
    for (const auto& item : m_items)
        if (item->m_id == timelineId)
            return item.get();
    return nullptr;
}

// Gives the marker's top left corner in percent of m_layout, whatever the size in pixels: left 105
// in a width of 525 gives 20. On false x and y are left as they were.
bool CDMTrackOverview::GetItemPosition(uint32_t timelineId, double& x, double& y) const
{
    const CDMTrackItem* item = FindItem(timelineId);
    if (item == nullptr || m_layout.width() <= 0 || m_layout.height() <= 0)
        return false;
    x = static_cast<double>(item->GetRect().left()) / m_layout.width() * 100;
    y = static_cast<double>(item->GetRect().top()) / m_layout.height() * 100;
    return true;
}

// The place of the last right click in percent, in the same measure as GetItemPosition. A side
// without length gives 0 and avoids the division.
bool CDMTrackOverview::GetClickPosition(double& x, double& y) const
{
    x = m_layout.width() > 0 ? static_cast<double>(m_rightClick.x()) / m_layout.width() * 100 : 0;
    y = m_layout.height() > 0 ? static_cast<double>(m_rightClick.y()) / m_layout.height() * 100 : 0;
    return true;
}

QRect CDMTrackOverview::MarkerRect(int left, int top) const
{
    const bool compact = (m_mode & CDMTrackItem::kStyleCompact) != 0;
    return QRect(left, top, compact ? 16 : 50, compact ? 16 : 60);
}

void CDMTrackOverview::Layout()
{
    for (const auto& item : m_items) {
        const SMarkerPlace at = MarkerPosition(item->m_xPos, item->m_yPos, m_picture.width(), m_picture.height());
        const QRect r = MarkerRect(at.x, at.y);
        // SetRect takes the right and bottom edges as exclusive, while QRect::right() is the last
        // pixel inside. A marker 16 wide at left 100 is therefore passed as 100 to 116 and stored
        // as 100 to 115; passing r.right() would make it a pixel narrower.
        item->SetRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    update();
}

// Draws the decoded image scaled into a new picture of the size TrackPictureSize gives. Both
// sources end here; fromFile decides whether a failure replaces the current picture.
bool CDMTrackOverview::LoadPicture(const std::vector<char>& bytes, bool fromFile)
{
    const QImage image = ReadBoundedPicture(bytes.data(), bytes.size(), kMaxPicturePixels);
    if (image.isNull()) {
        if (!fromFile)
            return false;
        MakeErrorPicture();
        PictureChanged();
        return false;
    }
    const SPictureSize pixels = TrackPictureSize(PixelsToHimetric(image.width()), PixelsToHimetric(image.height()));
    // At least one pixel each way: a QImage without width or height is null and cannot be painted
    // on.
    QImage picture(std::max(1, pixels.width), std::max(1, pixels.height), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, which would show through wherever the source is
    // transparent.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture.rect(), image);
    // Painting ends before the assignment below, because Qt copies an image in full while a
    // painter is still active on it and shares it otherwise.
    painter.end();
    m_picture = picture;
    PictureChanged();
    return true;
}

// Only replaces m_picture; the callers follow with PictureChanged, which places the markers and
// repaints.
void CDMTrackOverview::MakeErrorPicture()
{
    m_picture = QImage(kEmptyWidth, kEmptyHeight, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    QPainter painter(&m_picture);
    CUTF8DC dc(&painter);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(222, 50, 50));
    dc.TextOut(10, 10, QStringLiteral("Error loading track picture from disk"));
}

// Has to follow each change of m_picture, as the markers, the percentages and the parent all
// depend on its size.
void CDMTrackOverview::PictureChanged()
{
    m_layout = m_picture.size();
    Layout();
    // The parent gets its own size back as a size message, so it can arrange its children again
    // although it was not resized itself.
    if (parentWidget() != nullptr)
        Post(kSizeChanged, parentWidget()->width(), parentWidget()->height());
    else
        Post(kSizeChanged, 0, 0);
    // The hovered marker may have moved with the new picture, so its tooltip is brought up to
    // date.
    if (CDMTrackItem* hovered = m_hoveredId >= 0 ? FindItem(static_cast<uint32_t>(m_hoveredId)) : nullptr)
        m_tooltip->Update(hovered);
}

// A failed or empty reply shows the error picture at once; bytes that cannot be read get there
// through LoadPicture.
void CDMTrackOverview::OnFile(uint32_t, const std::vector<char>& content, bool ok, const std::string&)
{
    if (!ok || content.empty()) {
        MakeErrorPicture();
        PictureChanged();
        return;
    }
    LoadPicture(content, true);
}

void CDMTrackOverview::OnTrackData(const std::vector<char>& bytes) { LoadPicture(bytes, false); }

void CDMTrackOverview::OnTimer(unsigned id)
{
    if (id == kTimerId)
        update();
}

// Puts a decoder on the marker of its first and of its second timeline. Devices of another kind
// than 0 and decoders without a port are not listed. When both ids name the same timeline the
// second AddDecoder changes nothing.
void CDMTrackOverview::PlaceDecoder(const CDMDecoder& d)
{
    if (DeviceKind(d) != 0 || !HasPort(d))
        return;
    if (d.m_timelineId != kDMNone)
        if (CDMTrackItem* item = FindItem(d.m_timelineId))
            item->AddDecoder(d.m_id);
    if (d.m_secondTimelineId != kDMNone)
        if (CDMTrackItem* item = FindItem(d.m_secondTimelineId))
            item->AddDecoder(d.m_id);
}

// Adds without clearing first. It can run again for the same decoders, from ShowTrack or from the
// client, because AddDecoder skips listed ids.
void CDMTrackOverview::OnDecodersLoaded()
{
    for (int i = 0; m_dmComm != nullptr && i < m_dmComm->GetDecoderCount(); ++i)
        if (const CDMDecoder* d = m_dmComm->GetDecoderAt(i))
            PlaceDecoder(*d);
    update();
}

void CDMTrackOverview::OnDecoderAdded(CDMDecoder* decoder)
{
    PlaceDecoder(*decoder);
    update();
}

// The decoder leaves the old marker even when it has no port, but it needs one to be put on the
// new marker. Removing comes before adding, so a decoder whose previous and new timeline are the
// same stays listed.
void CDMTrackOverview::OnDecoderTimelineChanged(CDMDecoder* d, uint32_t previous)
{
    if (DeviceKind(*d) != 0)
        return;
    if (CDMTrackItem* old = FindItem(previous))
        old->RemoveDecoder(d->m_id);
    if (d->m_timelineId != kDMNone && HasPort(*d))
        if (CDMTrackItem* item = FindItem(d->m_timelineId))
            item->AddDecoder(d->m_id);
    update();
}

// The same steps for the second timeline of the decoder.
void CDMTrackOverview::OnDecoderSecondTimelineChanged(CDMDecoder* d, uint32_t previous)
{
    if (DeviceKind(*d) != 0)
        return;
    if (CDMTrackItem* old = FindItem(previous))
        old->RemoveDecoder(d->m_id);
    if (d->m_secondTimelineId != kDMNone && HasPort(*d))
        if (CDMTrackItem* item = FindItem(d->m_secondTimelineId))
            item->AddDecoder(d->m_id);
    update();
}

// The markers stay, as they come from the track and not from the client; only their decoders go.
void CDMTrackOverview::OnReset()
{
    for (const auto& item : m_items)
        item->RemoveAllDecoders();
    m_tooltip->RemoveAllDecoders();
    m_tooltip->Activate(false);
    update();
}

void CDMTrackOverview::Update(int action, CBaseTrack* track, int, int)
{
    if (track == nullptr || m_trackId == kNoTrack || track->m_id != m_trackId)
        return;
    // Action 2 builds everything anew, including the picture request; action 3 empties the view.
    // Other tracks were sorted out above by id.
    if (action == 2)
        ShowTrack(track);
    else if (action == 3)
        RemoveAllItems();
}

// Action 1 adds a marker, 2 copies the changed timeline and 3 removes the marker. Messages from a
// subject this view is not attached to are dropped.
void CDMTrackOverview::Update(int action, CBaseTimeline* timeline, int, int, CTimelinesSubject* subject)
{
    if (subject == nullptr || !CTimelinesObserver::IsAttachedTo(subject) || timeline == nullptr)
        return;
    CDMTrackItem* item = FindItem(timeline->m_id);
    if (action == 1) {
        AddItem(*timeline);
        Layout();
    } else if (action == 2 && item != nullptr) {
        // The decoders listed on the item survive, as just the timeline part is overwritten;
        // Layout then follows a changed position.
        static_cast<CBaseTimeline&>(*item) = *timeline;
        Layout();
    } else if (action == 3 && item != nullptr) {
        // Tooltip and drag let go of the marker before it is freed below; item dangles after the
        // erase.
        if (m_hoveredId == item->m_id) {
            m_hoveredId = -1;
            m_tooltip->SetItem(nullptr);
        }
        if (m_draggedId == item->m_id)
            m_draggedId = -1;
        std::erase_if(m_items, [&](const auto& p) { return p.get() == item; });
        update();
    }
}

void CDMTrackOverview::SubjectGone(CTimelinesSubject*) { RemoveAllItems(); }

// Searches backwards because paintEvent draws the items from first to last: where markers overlap,
// the one on top gets the mouse.
CDMTrackItem* CDMTrackOverview::HitTest(const QPoint& point) const
{
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if ((*it)->GetRect().contains(point))
            return it->get();
    return nullptr;
}

void CDMTrackOverview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Percentages and drag limits now refer to the widget's size, until PictureChanged sets the
    // picture's size again. Marker places are not affected, since Layout reckons with m_picture.
    m_layout = size();
}

void CDMTrackOverview::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    CUTF8DC target(&painter);
    CZTLMemoryDC dc(&target, event->rect());
    dc.FillSolidRect(rect(), GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    if (!m_picture.isNull())
        dc.GetPainter()->drawImage(0, 0, m_picture);
    if (g_pUITheme != nullptr)
        dc.SelectFont(g_pUITheme->m_pFontBold);
    // Markers outside the exposed area are skipped, which spares their decoder lookups.
    for (const auto& item : m_items)
        if (item->GetRect().intersects(event->rect()))
            item->Draw(&dc, m_mode);
    dc.FrameRect(QRect(0, 0, m_picture.width(), m_picture.height()),
                 g_pUITheme != nullptr ? g_pUITheme->m_crBorder : RGB(0, 0, 0));
}

void CDMTrackOverview::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || (m_mode & 1u) == 0)
        return;
    if (CDMTrackItem* item = HitTest(at)) {
        m_draggedId = item->m_id;
        // The offset of the mouse within the marker, so the marker does not jump to the pointer.
        // Pressed at 105 on a marker at left 100 the offset is 5, and a move to 205 puts the
        // marker at 200.
        m_grab = at - item->GetRect().topLeft();
        // Mouse events keep coming here outside the widget too, until mouseReleaseEvent lets go.
        grabMouse();
    }
}

void CDMTrackOverview::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    CDMTrackItem* dragged = m_draggedId >= 0 ? FindItem(static_cast<uint32_t>(m_draggedId)) : nullptr;
    if (dragged != nullptr) {
        const int left = ClampMarker(at.x() - m_grab.x(), m_layout.width());
        const int top = ClampMarker(at.y() - m_grab.y(), m_layout.height());
        const QRect r = MarkerRect(left, top);
        // Only the rectangle moves; m_xPos and m_yPos of the item keep their old values. A Layout
        // before the timeline itself is changed puts the marker back.
        dragged->SetRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        setCursor(Qt::SizeAllCursor);
        update();
        return;
    }
    CDMTrackItem* item = HitTest(at);
    // Edit mode shows no tooltip, just the cursor that tells a marker can be dragged.
    if ((m_mode & 1u) != 0) {
        setCursor(item != nullptr ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    setCursor(item != nullptr ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (item == nullptr) {
        m_hoveredId = -1;
        m_tooltip->Activate(false);
        return;
    }
    // Moving within the same marker must not fill the tooltip again on each event.
    if (m_hoveredId == item->m_id && m_tooltip->IsActive())
        return;
    m_hoveredId = item->m_id;
    m_tooltip->RemoveAllDecoders();
    m_tooltip->SetItem(item);
    for (uint32_t id : item->GetDecoderIds())
        m_tooltip->AddDecoder(id);
    m_tooltip->SetTitle(item->m_name);
    m_tooltip->Update(item);
    m_tooltip->Activate(true, event->globalPosition().toPoint());
}

void CDMTrackOverview::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        m_rightClick = at;
        CDMTrackItem* item = HitTest(at);
        Post(kRightClick, item != nullptr ? int64_t{item->m_id} : -1);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_draggedId >= 0) {
        // Sent after a press without any movement as well. The parent can read the new place with
        // GetItemPosition, for the rectangle still holds it.
        Post(kMarkerMoved, m_draggedId);
    } else if (CDMTrackItem* item = HitTest(at); item != nullptr && m_dmComm != nullptr && ShownTrack() != nullptr) {
        if (CDecoderDialogOpener* opener = CDecoderDialogOpener::Get()) {
            CBaseTrack* track = ShownTrack();
            // A marker with a decoder the client still holds opens that decoder's settings;
            // otherwise the wizard starts for a new decoder on this timeline.
            if (CDMDecoder* first = item->GetFirstDecoder())
                opener->OpenDecoderSettings(m_dmComm, first->m_id, track, this);
            else
                opener->OpenDecoderWizard(m_dmComm, -1, track, track->GetTimeline(item->m_id));
        }
    }
    m_draggedId = -1;
    releaseMouse();
}

void CDMTrackOverview::mouseDoubleClickEvent(QMouseEvent* event)
{
    CDMTrackItem* item = HitTest(event->position().toPoint());
    CDMDecoder* first = item != nullptr ? item->GetFirstDecoder() : nullptr;
    if (first != nullptr && IsConnected(*first))
        if (CDecoderDialogOpener* opener = CDecoderDialogOpener::Get())
            opener->OpenDecoderSettings(m_dmComm, first->m_id, ShownTrack(), this);
}

void CDMTrackOverview::leaveEvent(QEvent*)
{
    // Forgetting the marker makes the next move over it fill the tooltip anew.
    m_hoveredId = -1;
    m_tooltip->Activate(false);
}

void CDMTrackOverview::dragEnterEvent(QDragEnterEvent* event)
{
    // Text is accepted anywhere on entry; dragMoveEvent then decides for each point whether a
    // marker lies under it.
    if (m_dmComm != nullptr && event->mimeData()->hasText()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void CDMTrackOverview::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_dmComm != nullptr && event->mimeData()->hasText() && HitTest(event->position().toPoint()) != nullptr) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CDMTrackOverview::dropEvent(QDropEvent* event)
{
    if (DropText(event->mimeData()->text(), event->position().toPoint())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Changes the decoder in the client and not the markers; those follow through
// OnDecoderTimelineChanged.
bool CDMTrackOverview::DropText(const QString& text, const QPoint& point)
{
    CDMTrackItem* item = HitTest(point);
    if (m_dmComm == nullptr || item == nullptr)
        return false;
    // Not a number reads as decoder id 0.
    const uint32_t id = text.trimmed().toUInt();
    CDMDecoder* d = m_dmComm->GetDecoder(id);
    if (d == nullptr)
        return false;
    // A decoder with neither a connection nor a port is connected over TCP before it gets its
    // timeline.
    if (!IsConnected(*d) && !HasPort(*d))
        m_dmComm->ConnectTcpDecoder(id);
    if (CModifyDecoder* change = m_dmComm->ModifyDecoder(id))
        change->m_timelineId = item->m_id;
    m_dmComm->Commit();
    return true;
}

}  // namespace ravelo
