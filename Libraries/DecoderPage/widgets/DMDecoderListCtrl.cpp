/*
 * Lists the client's decoders from m_rows, the decoder ids in display order; texts, colours and
 * tips are looked up by id whenever they are needed. Initialize has to come first, as the columns,
 * the stored layout and the row filter depend on its client and list mode. Client notices pass
 * through OnDecoder, which adds, repaints or removes a row, while a timer sorts again so that
 * changed values find their place. Menu choices and double clicks end in OnCommand, which offers a
 * command to RunDeviceCommand before handling it here.
 */
#include "Libraries/DecoderPage/widgets/DMDecoderListCtrl.h"

#include <algorithm>

#include <QCursor>
#include <QDialog>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include "Libraries/DecoderPage/widgets/DMDecoderInfoListCtrl.h"
#include "Libraries/DecoderPage/widgets/DecoderCommands.h"
#include "Libraries/DecoderPage/widgets/DecoderDialogOpener.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"

namespace ravelo {

CDMDecoderListCtrl::CDMDecoderListCtrl(QWidget* parent) : CZTLListCtrl(parent)
{
    SetOwnerData(true);
    m_timer.setInterval(kResortMs);
    QObject::connect(&m_timer, &QTimer::timeout, viewport(), [this] { OnTimer(kTimerId); });
}

CDMDecoderListCtrl::~CDMDecoderListCtrl()
{
    m_timer.stop();
    // Without a client Initialize has not defined the columns, so there is no layout to save.
    if (m_comm != nullptr)
        SaveColumnSettings(GetListName());
    if (m_comm != nullptr)
        DetachComm(m_comm);
}

void CDMDecoderListCtrl::Initialize(CDMComm* comm, int listMode, bool largeIcons)
{
    // Client and mode are set before DefineColumns, which reads both.
    m_comm = comm;
    m_listMode = listMode;
    const int size = largeIcons ? 24 : 16;
    m_imageList.Create(LoadResourceImage(EResourceKind::kBitmap, largeIcons ? 16500 : 16502), size, RGB(255, 0, 255));
    SetImageList(&m_imageList, LVSIL_SMALL);
    m_timer.start();
    DefineColumns();
}

std::string CDMDecoderListCtrl::GetListName() const
{
    // Mode 4 stores a column layout of its own; all other modes share the second one.
    return m_listMode == 4 ? "decoder_connected_columns" : "decoder_connect_columns";
}

// The order matters: stored settings are applied to columns that must exist by then, and the rows
// are loaded before the sort column is chosen.
void CDMDecoderListCtrl::DefineColumns()
{
    AttachComm(m_comm);
    for (const SDecoderColumn& c : DecoderListColumns(m_listMode)) {
        // The picture column has no caption key; an empty name would drop it from stored settings.
        const std::string name = c.caption[0] != '\0' ? c.caption : "decoder_picture";
        // The column carries its key as parameter. Drawing gets the key back through
        // GetColumnParam, so a cell is chosen by key and not by its position on screen.
        DefineColumn(static_cast<unsigned long>(c.key), c.caption[0] != '\0' ? DecoderWidgetText(c.caption) : "", name,
                     c.group[0] != '\0' ? DecoderWidgetText(c.group) : "", c.align == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT,
                     c.width, c.shown);
    }
    LoadColumnSettings(GetListName());
    OnDecodersLoaded();
    SetSortColumn(m_listMode == 4 ? 31 : 11, true);
}

void CDMDecoderListCtrl::SetTrack(CBaseTrack* track)
{
    // Leaves the old track first; otherwise its changes would still reach this list.
    if (m_track != nullptr)
        m_track->CTimelinesSubject::RemoveObserver(this);
    m_track = track;
    if (track != nullptr)
        track->CTimelinesSubject::AddObserver(this);
    viewport()->update();
}

void CDMDecoderListCtrl::Update(int, CBaseTimeline*, int, int, CTimelinesSubject*) { viewport()->update(); }

void CDMDecoderListCtrl::SubjectGone(CTimelinesSubject*)
{
    // The subject is going away, so the pointer is just forgotten and RemoveObserver is not called
    // on it.
    m_track = nullptr;
    viewport()->update();
}

// Put together anew for each cell, so the reference decoder is resolved from its id each time and
// is null when it is unset or gone.
SDecoderListContext CDMDecoderListCtrl::Context() const
{
    SDecoderListContext c;
    c.comm = m_comm;
    c.reference = m_comm != nullptr && m_referenceId != kDMNone ? m_comm->GetDecoder(m_referenceId) : nullptr;
    c.track = m_track;
    c.listMode = m_listMode;
    return c;
}

// Afterwards every id in m_rows resolves to a decoder, which the comparison in ApplySort depends
// on. The list hears of a new count only if rows were dropped.
void CDMDecoderListCtrl::DropLostRows()
{
    const size_t before = m_rows.size();
    std::erase_if(m_rows, [this](uint32_t id) { return m_comm == nullptr || m_comm->GetDecoder(id) == nullptr; });
    if (m_rows.size() != before)
        SetItemCount(static_cast<int>(m_rows.size()));
}

// The list marks selection by row number, so the selected ids are noted before sorting and turned
// back into rows afterwards. With ids 7, 3, 9 and 3 selected in row 1, a sort to 3, 7, 9 moves the
// selection to row 0.
void CDMDecoderListCtrl::ApplySort()
{
    DropLostRows();
    const std::vector<uint32_t> selected = SelectedIds();
    // Both lookups are dereferenced unchecked; DropLostRows above makes that valid.
    std::sort(m_rows.begin(), m_rows.end(), [this](uint32_t a, uint32_t b) {
        return CompareDecoders(*m_comm->GetDecoder(a), *m_comm->GetDecoder(b), m_nSortColumn, m_bSortAscending != 0,
                               m_track);
    });
    std::vector<int> rows;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (std::find(selected.begin(), selected.end(), m_rows[i]) != selected.end())
            rows.push_back(static_cast<int>(i));
    SetSelectedRows(rows);
    viewport()->update();
}

std::vector<int> CDMDecoderListCtrl::GetSelectedRows() const
{
    std::vector<int> rows;
    for (int row = GetNextSelectedItem(-1); row >= 0; row = GetNextSelectedItem(row))
        rows.push_back(row);
    return rows;
}

// Touches just the rows whose state differs, so the regular sort causes no needless selection
// changes. Rows not named are deselected.
void CDMDecoderListCtrl::SetSelectedRows(const std::vector<int>& rows)
{
    for (int row = 0; row < GetItemCount(); ++row) {
        const bool selected = std::find(rows.begin(), rows.end(), row) != rows.end();
        if ((GetItemState(row, LVIS_SELECTED) != 0) != selected)
            SetItemState(row, selected ? LVIS_SELECTED : 0u, LVIS_SELECTED);
    }
}

int CDMDecoderListCtrl::GetDispInfo(LVITEMW* item) const
{
    const SDecoderCell cell = GetCellText(item->iItem, static_cast<int>(GetColumnParam(item->iSubItem)));
    item->pszText = QString::fromStdString(cell.text);
    item->iImage = cell.image;
    // Columns after the first need the flag to show an image; it is set only where the cell has
    // one, index 0 or above.
    if (item->iSubItem != 0 && cell.image >= 0)
        item->mask |= LVIF_IMAGE;
    return 1;
}

int CDMDecoderListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const SCellColors colors =
        GetCellColors(static_cast<int>(draw->dwItemSpec), static_cast<int>(GetColumnParam(draw->iSubItem)));
    draw->clrText = colors.text;
    draw->clrTextBk = colors.back;
    return 1;
}

void CDMDecoderListCtrl::OnTimer(unsigned id)
{
    if (id != kTimerId)
        return;
    ApplySort();
}

// Gives -1 both for a row out of range and for a decoder the client no longer holds. The cell, tip
// and drag methods can therefore dereference the decoder once the result is not negative.
int CDMDecoderListCtrl::GetRowKey(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return -1;
    const uint32_t id = m_rows[static_cast<size_t>(row)];
    return m_comm != nullptr && m_comm->GetDecoder(id) != nullptr ? static_cast<int>(id) : -1;
}

SDecoderCell CDMDecoderListCtrl::GetCellText(int row, int key) const
{
    const int id = GetRowKey(row);
    if (id < 0)
        return {};
    return DecoderListCellText(key, *m_comm->GetDecoder(static_cast<uint32_t>(id)), Context());
}

SCellColors CDMDecoderListCtrl::GetCellColors(int row, int key) const
{
    const int id = GetRowKey(row);
    if (id < 0)
        return {};
    return DecoderListCellColors(key, *m_comm->GetDecoder(static_cast<uint32_t>(id)), Context());
}

std::string CDMDecoderListCtrl::GetInfoTip(int row) const
{
    const int id = GetRowKey(row);
    return id < 0 ? std::string() : DecoderInfoTip(*m_comm->GetDecoder(static_cast<uint32_t>(id)));
}

void CDMDecoderListCtrl::OnDecodersLoaded()
{
    if (m_comm == nullptr)
        return;
    // Sweeps first, then sends each held decoder through OnDecoder, which adds no second row for
    // an id already listed.
    DropLostRows();
    for (int i = 0; i < m_comm->GetDecoderCount(); ++i)
        if (CDMDecoder* d = m_comm->GetDecoderAt(i))
            OnDecoder(*d);
}

void CDMDecoderListCtrl::OnReset()
{
    m_rows.clear();
    m_referenceId = kDMNone;
    SetItemCount(0);
}

// Handles a new and a changed decoder alike; what happens depends on whether it matches the list
// mode and whether it already has a row.
void CDMDecoderListCtrl::OnDecoder(CDMDecoder& decoder)
{
    // Noted before the filter, so the reference is known even when this mode does not list it.
    if (decoder.m_id == m_comm->GetTimeBase().m_reserved)
        m_referenceId = decoder.m_id;
    auto row = std::find(m_rows.begin(), m_rows.end(), decoder.m_id);
    if (!DecoderMatchesListMode(decoder, 0, m_listMode, {})) {
        // In modes 2 and 5 a row that stops matching stays as long as its decoder is not
        // connected. In mode 5, a listed decoder that fails the match unconnected is just
        // repainted, and one that fails it connected is removed.
        const bool keep = (m_listMode == 2 || m_listMode == 5) && !IsConnected(decoder);
        if (keep || row == m_rows.end())
            viewport()->update();
        else
            RemoveDecoder(decoder.m_id);
        return;
    }
    if (row == m_rows.end()) {
        // Appended at the end; ApplySort then moves the id to its place before the list learns the
        // new count.
        m_rows.push_back(decoder.m_id);
        ApplySort();
        SetItemCount(static_cast<int>(m_rows.size()));
        return;
    }
    // A change to a listed decoder does not move its row at once; the next timer sort does.
    viewport()->update();
}

void CDMDecoderListCtrl::RemoveDecoder(uint32_t id)
{
    // Forgets the reference with its row, until a later notice for that decoder sets it again.
    if (m_referenceId == id)
        m_referenceId = kDMNone;
    std::erase(m_rows, id);
    SetItemCount(static_cast<int>(m_rows.size()));
}

std::vector<uint32_t> CDMDecoderListCtrl::SelectedIds() const
{
    std::vector<uint32_t> ids;
    for (int row : GetSelectedRows())
        if (GetRowKey(row) >= 0)
            ids.push_back(static_cast<uint32_t>(GetRowKey(row)));
    return ids;
}

// With several rows selected the topmost decides; null when nothing is selected or that decoder is
// gone.
CDMDecoder* CDMDecoderListCtrl::SelectedDecoder() const
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty() || GetRowKey(rows.front()) < 0)
        return nullptr;
    return m_comm->GetDecoder(static_cast<uint32_t>(GetRowKey(rows.front())));
}

CBaseTimeline* CDMDecoderListCtrl::TimelineOf(const CDMDecoder& decoder) const
{
    return m_track != nullptr ? m_track->GetTimeline(decoder.m_timelineId) : nullptr;
}

// Builds the menu from the selection and the list mode. Nothing selected, or a decoder that is
// gone, leaves it empty, and OnRClick then opens none.
void CDMDecoderListCtrl::BuildContextMenu(CZTLMenu& menu) const
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty())
        return;
    auto add = [&](unsigned id, const char* key, const std::string& fill) {
        menu.AppendItem(MF_STRING, id, DecoderWidgetText(key, fill).c_str());
    };
    auto separator = [&] { menu.AppendItem(MF_SEPARATOR, 0, ""); };
    // Several rows get one joint command: connect in mode 5, disconnect in mode 4, nothing in
    // other modes.
    if (rows.size() >= 2) {
        if (m_listMode == 5)
            add(31000, "lgMenu_Connect_Decoders", {});
        else if (m_listMode == 4)
            add(31002, "lgMenu_Disconnect_Decoders", {});
        return;
    }
    const CDMDecoder* d = SelectedDecoder();
    if (d == nullptr)
        return;
    // Kind 0 is called by a general word; other devices appear under their own name.
    const std::string name = DeviceKind(*d) == 0 ? DecoderWidgetText("lgLabel_Decoder_Small") : d->m_name;
    // Three states: connected gives the device commands, no port gives connect, and a port without
    // a connection gives reconnect.
    if (IsConnected(*d)) {
        add(32007, "lgMenu_Change_Device_Settings", name);
        add(32003, "lgMenu_Show_Details", name);
        add(32006, "lgMenu_Show_Passings", name);
        separator();
        add(32009, "lgMenu_Reset_Device", name);
        add(32008, "lgHeader_Clear_Passings", name);
        add(32005, "lgMenu_Device_Switch_Firmware", name);
        if (d->m_decoderType == 6) {
            separator();
            add(32010, "lgMenu_Power_Off", name);
            add(32011, "lgMenu_Power_Off_All", name);
        }
        separator();
    } else if (!HasPort(*d)) {
        add(31000, "lgMenu_Connect_Decoders", name);
    } else {
        add(31001, "lgMenu_Reconnect_Device", name);
    }
    // Added whatever the connection state, so in mode 4 a device that lost its connection can
    // still be disconnected, which deletes its port.
    if (m_listMode == 4) {
        add(31002, "lgMenu_Disconnect_Device", name);
        separator();
        add(32012, "lgLabel_Save_To_File", name);
    }
}

void CDMDecoderListCtrl::OnRClick(const QPoint& global)
{
    // Kept as a member because popup does not wait; a local menu would be destroyed before the
    // choice.
    m_menu = std::make_unique<CZTLMenu>();
    BuildContextMenu(*m_menu);
    if (m_menu->GetMenuItemCount() == 0)
        return;
    m_menu->OnCommand = [this](unsigned id) { OnCommand(id); };
    m_menu->GetMenu()->popup(global);
}

// Modes other than 4 (settings) and 5 (connect) ignore the double click.
void CDMDecoderListCtrl::OnDblClk(int)
{
    if (m_listMode == 4)
        OnCommand(32007);
    else if (m_listMode == 5)
        OnCommand(31000);
}

// The decoder travels as its id in decimal text, so id 42 becomes "42". The caller owns the
// result, which is null for a row without a decoder.
QMimeData* CDMDecoderListCtrl::MakeDragData(int row) const
{
    const int id = GetRowKey(row);
    if (id < 0)
        return nullptr;
    auto* data = new QMimeData;
    data->setText(QString::number(id));
    return data;
}

QPixmap CDMDecoderListCtrl::MakeDragPixmap(int row) const
{
    const int id = GetRowKey(row);
    if (id < 0)
        return {};
    const CDMDecoder& decoder = *m_comm->GetDecoder(static_cast<uint32_t>(id));
    const QSize icon = m_imageList.GetImageSize();
    // As high as the taller of icon and row, so neither the picture nor the name is cut off.
    QPixmap pixmap(kDragImageWidth, std::max(icon.height(), GetRowHeight()));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The image comes from the column with key 1; a negative index means there is none and leaves
    // its space blank.
    const int image = GetCellText(row, 1).image;
    if (image >= 0)
        m_imageList.Draw(painter, image, QPoint(0, (pixmap.height() - icon.height()) / 2), false);
    painter.setFont(font());
    painter.setPen(Qt::black);
    // The name starts 4 pixels after the icon: at 20 for a 16-pixel icon, at 28 for a 24-pixel
    // one. Longer names end in an ellipsis.
    const QRect text(icon.width() + 4, 0, pixmap.width() - icon.width() - 4, pixmap.height());
    painter.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(QString::fromStdString(decoder.m_name), Qt::ElideRight, text.width()));
    return pixmap;
}

// The drag takes ownership of the data, and exec runs its own event loop until the drop. Client
// notices may change the rows meanwhile; the data holds the id and not the row, so it still names
// the same decoder.
void CDMDecoderListCtrl::NotifyBeginDrag(int item, const QPoint&)
{
    QMimeData* data = MakeDragData(item);
    if (data == nullptr)
        return;
    auto* drag = new QDrag(viewport());
    drag->setMimeData(data);
    drag->setPixmap(MakeDragPixmap(item));
    drag->setHotSpot(QPoint(2, 12));
    drag->exec(Qt::MoveAction);
}

void CDMDecoderListCtrl::NotifyRClick() { OnRClick(QCursor::pos()); }

void CDMDecoderListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The viewport's mouse events come here in its coordinates.
    const int row = HitTest(event->position().toPoint());
    if (event->button() == Qt::LeftButton && row >= 0)
        OnDblClk(row);
}

bool CDMDecoderListCtrl::viewportEvent(QEvent* event)
{
    // Only tool tip requests are handled here; everything else keeps the base list's behaviour.
    if (event->type() != QEvent::ToolTip)
        return CZTLListCtrl::viewportEvent(event);
    // The row's own tip in place of the cut cell texts'.
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = HitTest(help->pos());
    const std::string tip = row >= 0 ? GetInfoTip(row) : std::string();
    if (tip.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), QString::fromStdString(tip).replace("\r\n", "\n"), viewport());
    // Reported as handled even when no tip is shown, so the base class does not bring up its own.
    return true;
}

void CDMDecoderListCtrl::OnCommand(unsigned command)
{
    if (m_comm == nullptr)
        return;
    // Lost rows go first, so the selection and the ids handed to RunDeviceCommand belong to
    // decoders that still exist.
    DropLostRows();
    CDMDecoder* d = SelectedDecoder();
    // True means the command has been dealt with; otherwise it falls to the cases below.
    if (RunDeviceCommand(*m_comm, command, d, m_rows))
        return;
    CDecoderDialogOpener* opener = CDecoderDialogOpener::Get();
    switch (command) {
    case 31000:
        // The connects are queued for all selected decoders and followed by a single Commit.
        for (uint32_t id : SelectedIds())
            m_comm->ConnectTcpDecoder(id);
        m_comm->Commit();
        break;
    case 31002: {
        // The ids are taken before the question is asked, so the answer applies to the rows
        // selected at that moment.
        const std::vector<uint32_t> ids = SelectedIds();
        if (ids.empty() || !ConfirmDecoderCommand(DecoderWidgetText("lgMsgGeneral_Disconnect_Decoder"),
                                                  DecoderWidgetText("lgTitle_Disconnect_Decoder"), kDecoderQuestionBox))
            break;
        // Each decoder and its port are looked up again, as either may have gone while the
        // question was open. Two decoders on one port delete it once, since the second finds it
        // missing.
        for (uint32_t id : ids)
            if (const CDMDecoder* x = m_comm->GetDecoder(id); x != nullptr && m_comm->GetPort(x->m_portId) != nullptr)
                m_comm->DeletePort(x->m_portId);
        m_comm->Commit();
        break;
    }
    case 32003:
        if (d == nullptr)
            break;
        // The list owns one details window; showing another decoder destroys the previous one.
        // Without a parent it opens as a separate window.
        m_details = std::make_unique<CDMDecoderInfoListCtrl>();
        m_details->setWindowTitle(QString::fromStdString(d->m_name));
        m_details->SetDecoder(m_comm, d->m_id);
        m_details->resize(420, m_details->GetFullHeight());
        m_details->show();
        break;
    case 32012:
        Export("", "", "", "", "", "");
        break;
    case 32004:
        if (d != nullptr && opener != nullptr)
            opener->OpenDecoderDisplay(m_comm, d->m_id, m_track, this);
        break;
    case 32006:
        if (d != nullptr && opener != nullptr) {
            // Passings are opened by timeline. Without a track, or without the decoder's timeline
            // in it, kDMNone is passed instead.
            const CBaseTimeline* timeline = TimelineOf(*d);
            opener->OpenDecoderPassings(m_comm, m_track, timeline != nullptr ? timeline->m_id : kDMNone, this);
        }
        break;
    case 32007:
        if (d != nullptr && opener != nullptr)
            opener->OpenDecoderSettings(m_comm, d->m_id, m_track, this);
        break;
    default:
        break;
    }
}

}  // namespace ravelo
