/*
 * Shows one of a track's two timeline sequences as a virtual list whose rows are pointers into the
 * data store. SetTrack or Append fills m_timelines, SortByOrder arranges it by stored order, and
 * Refresh passes the new row count to the base list, which fetches texts and pictures through
 * GetDispInfo. Menu commands and double clicks end in OnCommand, which acts on the selected row
 * and commits through the data store. Dragging rearranges the vector alone. Setup has to come
 * before SetTrack, because the list kind decides which timelines are taken.
 */
#include "Libraries/SetupPage/TimelineListCtrl.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>

#include "Libraries/SetupPage/DMTimelinesDialog.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/SetupPage/TimelineDialog.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/Track.h"

namespace ravelo {

namespace {

using T = CBaseTimeline;

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kImageWidth = 18;
constexpr int kImageHeight = 16;

// The position in this table is the column number that GetCellText switches on, so a new or moved
// entry needs the same change there. Widths are given for a font whose average character is 5
// pixels wide; Setup scales them.
const struct {
    const char* caption;
    int width;
    int format;
} kColumns[] = {
    {"lgLabel_Short", 70, LVCFMT_LEFT},
    {"lgLabel_Name", 100, LVCFMT_LEFT},
    {"lgLabel_Distance", 60, LVCFMT_RIGHT},
    {"lgLabel_Order", 40, LVCFMT_RIGHT},
    {"lgobsLabel_OverallOrder", 80, LVCFMT_RIGHT},
};

// The seven row pictures: a flag in the role's colour on a magenta (transparent) ground.
QImage RowPictures()
{
    // One band holds the pictures side by side, 18 pixels each, and the image list cuts it at that
    // width. Picture i starts at x = 18 * i, so picture 2 covers x 36 to 53.
    QImage band(kImageWidth * 7, kImageHeight, QImage::Format_RGB32);
    band.fill(QColor(255, 0, 255));
    QPainter painter(&band);
    const QColor colours[7] = {QColor(0, 0, 0),    QColor(128, 128, 128), QColor(0, 160, 0), QColor(200, 0, 0),
                               QColor(0, 90, 200), QColor(230, 140, 0),   QColor(90, 90, 90)};
    for (int i = 0; i < 7; ++i) {
        const int x = i * kImageWidth;
        painter.fillRect(x + 4, 2, 2, 12, QColor(60, 60, 60));
        // The first picture is a chequered flag of 4 by 3 squares, 2 pixels each, and fills the
        // same 8 by 6 area as the plain flags.
        if (i == 0) {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    painter.fillRect(x + 6 + c * 2, 2 + r * 2, 2, 2, (r + c) % 2 == 0 ? Qt::black : Qt::white);
        } else {
            painter.fillRect(x + 6, 2, 8, 6, colours[i]);
        }
    }
    return band;
}

}  // namespace

CTimelineListCtrl::CTimelineListCtrl(QWidget* parent) : CZTLListCtrl(parent)
{
    // With owner data the base list keeps no row contents; it knows a count and asks GetDispInfo
    // for the rest, so a change to m_timelines has to be followed by Refresh.
    SetOwnerData(true);
    SetDragEnabled(true);
    SetDropEnabled(true);
}

void CTimelineListCtrl::Setup(EKind kind, CData* data, CDMTimelinesDialog* owner, CTimelineDialog* editor)
{
    m_kind = kind;
    m_pData = data;
    m_pOwner = owner;
    m_pEditor = editor;
    RemoveAllColumns();
    // The lower bound of 5 keeps the columns from getting narrower than the table says. With an
    // average width of 6, the 70 of the first column becomes 70 * 6 / 5 = 84.
    const int charWidth = std::max(5, fontMetrics().averageCharWidth());
    // Column keys start at 1, and GetDispInfo takes 1 off again to get the table position.
    unsigned long key = 1;
    for (const auto& column : kColumns) {
        DefineColumn(key, SetupPageText(column.caption), column.caption, "", column.format,
                     column.width * charWidth / 5, true);
        ShowColumn(key++);
    }
    // The mask colour has to equal the magenta fill in RowPictures, or the ground of the pictures
    // would show.
    if (m_imageList.Create(RowPictures(), kImageWidth, RGB(255, 0, 255)))
        SetImageList(&m_imageList, LVSIL_SMALL);
}

void CTimelineListCtrl::SetTrack(CTrack* track)
{
    m_pTrack = track;
    m_timelines.clear();
    // Sections noted for the previous track are dropped, as their ids mean nothing for the new
    // one.
    m_pendingSections.clear();
    if (track != nullptr) {
        const bool pits = m_kind == EKind::PitSequence;
        // The walk moves the track's own cursor, so nothing inside the loop may start another
        // timeline walk on the same track.
        for (CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline())
            if (((t->m_flags & T::kFlagInPit) != 0) == pits)
                m_timelines.push_back(t);
    }
    SortByOrder();
}

bool CTimelineListCtrl::Holds(const CBaseTimeline& timeline) const
{
    return ((timeline.m_flags & T::kFlagInPit) != 0) == (m_kind == EKind::PitSequence);
}

void CTimelineListCtrl::Append(CBaseTimeline* timeline)
{
    // A timeline that is already listed is not added twice, but the list is sorted either way, so
    // a repeated call still picks up a changed order.
    if (std::find(m_timelines.begin(), m_timelines.end(), timeline) == m_timelines.end())
        m_timelines.push_back(timeline);
    SortByOrder();
}

void CTimelineListCtrl::Remove(const CBaseTimeline* timeline)
{
    std::erase(m_timelines, timeline);
    Refresh();
}

void CTimelineListCtrl::SortByOrder()
{
    // The sort is stable, so timelines with equal orders keep the sequence they had and do not
    // jump about on a refresh.
    std::stable_sort(m_timelines.begin(), m_timelines.end(),
                     [](const CBaseTimeline* a, const CBaseTimeline* b) { return a->m_order < b->m_order; });
    Refresh();
}

void CTimelineListCtrl::Clear()
{
    m_timelines.clear();
    m_pendingSections.clear();
    Refresh();
}

void CTimelineListCtrl::Refresh()
{
    SetItemCount(static_cast<int>(m_timelines.size()));
    // The repaint is asked for explicitly because a new sort or a changed name leaves the row
    // count as it was.
    viewport()->update();
}

CBaseTimeline* CTimelineListCtrl::GetTimelineAt(int row) const
{
    return row >= 0 && row < static_cast<int>(m_timelines.size()) ? m_timelines[static_cast<size_t>(row)] : nullptr;
}

int CTimelineListCtrl::GetImageIndex(const CBaseTimeline& t)
{
    const struct {
        uint8_t flag;
        int image;
    } order[] = {{T::kFlagLapCounter, 0},
                 {T::kFlagFirstAfterPitOut, 2},
                 {T::kFlagLastBeforePitIn, 3},
                 {T::kFlagPitIn, 4},
                 {T::kFlagPitOut, 5}};
    for (const auto& o : order)
        if ((t.m_flags & o.flag) != 0)
            return o.image;
    return 6;
}

std::string CTimelineListCtrl::GetCellText(int row, int column) const
{
    const CBaseTimeline* t = GetTimelineAt(row);
    if (t == nullptr)
        return {};
    char text[64];
    switch (column) {
    case 0:
        return t->m_shortName;
    case 1:
        return t->m_name;
    case 2:
        std::snprintf(text, sizeof text, "%0.4f", t->m_distanceFromSf);
        return text;
    case 3:
        // The stored order counts from 0 and is shown from 1, while the overall order in the next
        // column is shown as stored.
        return std::to_string(t->m_order + 1);
    case 4:
        return t->m_overallOrder == T::kNoOverallOrder ? "--" : std::to_string(t->m_overallOrder);
    default:
        return {};
    }
}

int CTimelineListCtrl::GetDispInfo(LVITEMW* item) const
{
    // The table column comes from the key attached to the column and not from its position on
    // screen, so the texts stay right when the subitem number and the key differ.
    const int column = static_cast<int>(GetColumnParam(item->iSubItem)) - 1;
    item->pszText = QString::fromStdString(GetCellText(item->iItem, column));
    if (const CBaseTimeline* t = GetTimelineAt(item->iItem); t != nullptr && column == 0)
        item->iImage = GetImageIndex(*t);
    return 1;
}

int CTimelineListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    draw->clrText = kBlack;
    draw->clrTextBk = kWhite;
    return 1;
}

void CTimelineListCtrl::BuildContextMenu(CZTLMenu& menu, int row) const
{
    const unsigned track = m_pTrack != nullptr ? 0 : MF_GRAYED;
    const unsigned onRow = m_pTrack != nullptr && row >= 0 ? 0 : MF_GRAYED;
    // On empty ground the check marks follow the selected row, although edit and delete are greyed
    // there by onRow.
    const CBaseTimeline* t = GetTimelineAt(row >= 0 ? row : GetNextSelectedItem(-1));
    const auto checked = [t](uint8_t flag) { return t != nullptr && (t->m_flags & flag) != 0 ? MF_CHECKED : 0u; };
    const bool pits = m_kind == EKind::PitSequence;
    menu.AppendItem(track, kAddTimeline, SetupPageText("lgMenu_Add_Timeline").c_str());
    menu.AppendItem(onRow, kEditTimeline, SetupPageText("lgMenu_Edit_Timeline").c_str());
    menu.AppendItem(onRow, kDeleteTimeline, SetupPageText("lgMenu_Delete_Timeline").c_str());
    menu.AppendItem(MF_SEPARATOR, 0, "");
    // The lap counter entry is greyed in both lists and just displays the state; OnCommand has no
    // case for it.
    menu.AppendItem(MF_GRAYED | checked(T::kFlagLapCounter), kLapCounter,
                    SetupPageText("lgMenu_Lapcounter_Timeline").c_str());
    if (pits) {
        menu.AppendItem(track | checked(T::kFlagPitIn), kPitIn, SetupPageText("lgMenu_Pit_In").c_str());
        menu.AppendItem(track | checked(T::kFlagPitOut), kPitOut, SetupPageText("lgMenu_Pit_Out").c_str());
    } else {
        menu.AppendItem(track | checked(T::kFlagFirstAfterPitOut), kFirstAfterPitOut,
                        SetupPageText("lgMenu_First_After_Pit_out").c_str());
        menu.AppendItem(track | checked(T::kFlagLastBeforePitIn), kLastBeforePitIn,
                        SetupPageText("lgobsMenu_Last_Before_Pit_in").c_str());
    }
    menu.AppendItem(MF_SEPARATOR, 0, "");
    menu.AppendItem(track, kPrintTimelines, SetupPageText("lgMenu_Print_Timelines").c_str());
}

void CTimelineListCtrl::OpenContextMenu(int row)
{
    // The commands work on the selection and not on a row number, so the row under the cursor is
    // selected before the menu opens.
    if (row >= 0)
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    CZTLMenu menu;
    BuildContextMenu(menu, row);
    if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
        OnCommand(command);
}

void CTimelineListCtrl::OnCommand(unsigned command)
{
    if (m_pTrack == nullptr || m_pData == nullptr)
        return;
    CBaseTimeline* selected = GetTimelineAt(GetNextSelectedItem(-1));
    // The exclusive or turns one role on or off and leaves the other bits alone: flags 0x05 with
    // flag 0x04 become 0x01, and a second call restores 0x05. Without a selected row nothing is
    // sent.
    const auto flip = [&](uint8_t flag) {
        if (selected == nullptr)
            return;
        CModifyTimeline* copy = m_pTrack->ModifyTimeline(selected);
        copy->m_flags = static_cast<uint8_t>(selected->m_flags ^ flag);
        m_pData->Commit(0, 0);
    };
    switch (command) {
    case kAddTimeline:
    case kEditTimeline:
        if (m_pEditor == nullptr || (command == kEditTimeline && selected == nullptr))
            return;
        // A null timeline makes the editor create a new one. The order 255 and the zero position
        // count in that case alone.
        m_pEditor->Setup(m_pTrack, command == kEditTimeline ? selected : nullptr, m_kind == EKind::PitSequence, 255, 0,
                         0);
        m_pEditor->DoModal();
        break;
    case kDeleteTimeline: {
        if (selected == nullptr)
            return;
        // The ids are copied before the question because neither pointer may be used after it; the
        // track is read again from the member and the timeline is looked up by its id.
        const uint32_t trackId = m_pTrack->m_id;
        const uint32_t timelineId = selected->m_id;
        const int answer = MessageBoxUTF8(SetupPageText("lgMsgGeneral_Delete_Timeline", selected->m_name).c_str(),
                                          SetupPageText("lgTitle_Delete_Timeline").c_str(),
                                          MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
        if (answer != IDYES)
            return;
        // The question let the data change: the track may have gone (a lost link), the timeline
        // been deleted elsewhere.
        if (m_pTrack == nullptr || m_pTrack->m_id != trackId)
            return;
        selected = m_pTrack->FindTimeline(timelineId);
        if (selected == nullptr)
            return;
        // The sections that begin or end at this timeline are noted before the deletion, while its
        // id can still be read through the pointer. TakePendingSections hands them over later.
        for (CBaseSection* s = m_pTrack->GetFirstSection(); s != nullptr; s = m_pTrack->GetNextSection())
            if (s->m_entryTimelineId == selected->m_id || s->m_exitTimelineId == selected->m_id)
                m_pendingSections.push_back(s->m_uniqueId);
        m_pTrack->DeleteTimeline(selected);
        m_pData->Commit(0, 0);
        break;
    }
    case kFirstAfterPitOut:
        flip(T::kFlagFirstAfterPitOut);
        break;
    case kLastBeforePitIn:
        flip(T::kFlagLastBeforePitIn);
        break;
    case kPitIn:
        flip(T::kFlagPitIn);
        break;
    case kPitOut:
        flip(T::kFlagPitOut);
        break;
    case kPrintTimelines:
        Print();
        break;
    default:
        break;
    }
}

std::vector<uint32_t> CTimelineListCtrl::TakePendingSections()
{
    // The swap leaves the member empty, so a second call returns nothing until another deletion.
    std::vector<uint32_t> pending;
    pending.swap(m_pendingSections);
    return pending;
}

int CTimelineListCtrl::OnBeginDrag(int item)
{
    CZTLListCtrl::OnBeginDrag(item);
    // The drag index names the row being moved and is the starting point for OnDragOver.
    m_nDragIndex = item;
    if (const CBaseTimeline* t = GetTimelineAt(item))
        m_strDragText = t->GetDisplayName(true);
    if (m_pOwner != nullptr)
        m_pOwner->StartBlink();
    return 1;
}

int CTimelineListCtrl::OnDragOver(QWidget* source, int x, int y)
{
    // A row cannot move to the other list: its sequence follows from the pit flag, which dragging
    // does not change.
    if (source != this) {
        SetDragCursor(Qt::ForbiddenCursor);
        return 0;
    }
    const int row = HitTestScreen(x, y);
    // Resting on the dragged row, on empty ground or past the last row changes nothing.
    if (row == m_nDragIndex || row < 0 || m_nDragIndex < 0 || row >= static_cast<int>(m_timelines.size()))
        return 0;
    // The row moves while the mouse is still down. With A, B, C, D and a drag from 0 to 2, the
    // erase leaves B, C, D and the insert at 2 gives B, C, A, D; the row number needs no
    // correction after the erase.
    CBaseTimeline* dragged = m_timelines[static_cast<size_t>(m_nDragIndex)];
    m_timelines.erase(m_timelines.begin() + m_nDragIndex);
    m_timelines.insert(m_timelines.begin() + row, dragged);
    SetItemState(m_nDragIndex, 0, LVIS_SELECTED);
    SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    // The index follows the row, so the next move starts from the new place.
    m_nDragIndex = row;
    viewport()->repaint();
    return 1;
}

// The new order waits for Apply.
void CTimelineListCtrl::OnDrop(QWidget*) {}

void CTimelineListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    OpenContextMenu(HitTest(viewport()->mapFromGlobal(event->globalPos())));
}

// The callers read the selection before the base class handles the event and pass it here
// afterwards, so clicks and keys that leave the selection alone post nothing.
void CTimelineListCtrl::NoteSelection(int before)
{
    if (m_pOwner != nullptr && GetNextSelectedItem(-1) != before)
        m_pOwner->PostSelectionChanged();
}

void CTimelineListCtrl::mousePressEvent(QMouseEvent* event)
{
    const int before = GetNextSelectedItem(-1);
    CZTLListCtrl::mousePressEvent(event);
    NoteSelection(before);
}

void CTimelineListCtrl::keyPressEvent(QKeyEvent* event)
{
    const int before = GetNextSelectedItem(-1);
    CZTLListCtrl::keyPressEvent(event);
    NoteSelection(before);
}

void CTimelineListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    CZTLListCtrl::mouseDoubleClickEvent(event);
    // A double click on empty ground must not open the editor for a row that happens to be
    // selected.
    if (HitTest(event->position().toPoint()) >= 0)
        OnCommand(kEditTimeline);
}

}  // namespace ravelo
