#pragma once
// One of a track's two timeline sequences (on the racing line or in the pit lane) as a virtual
// report list sorted by order. Its context menu adds, edits and deletes timelines and flips their
// pit roles; rows are reordered by dragging within the list, and the new order is written only when
// the timelines pane applies it. Sections that used a deleted timeline wait here until the server
// confirms the removal. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "console/controls/ZTLListCtrl.h"

namespace ravelo {

class CBaseSection;
class CBaseTimeline;
class CData;
class CDMTimelinesDialog;
class CTimelineDialog;
class CTrack;

class CTimelineListCtrl : public CZTLListCtrl {
public:
    enum class EKind { TrackSequence, PitSequence };
    enum ECommand : unsigned {
        kAddTimeline = 34000,
        kEditTimeline = 34001,
        kDeleteTimeline = 34002,
        kPrintTimelines = 34003,
        kLapCounter = 34004,
        kFirstAfterPitOut = 34005,
        kLastBeforePitIn = 34006,
        kPitIn = 34009,
        kPitOut = 34010,
    };

    explicit CTimelineListCtrl(QWidget* parent = nullptr);

    void Setup(EKind kind, CData* data, CDMTimelinesDialog* owner, CTimelineDialog* editor);
    // Takes the track's timelines of this list's kind, sorted by order; none empties the list.
    void SetTrack(CTrack* track);
    EKind GetKind() const { return m_kind; }
    bool Holds(const CBaseTimeline& timeline) const;
    void Append(CBaseTimeline* timeline);
    void Remove(const CBaseTimeline* timeline);
    // Sorted again by the stored orders (a dragged order is lost).
    void SortByOrder();
    void Clear();

    const std::vector<CBaseTimeline*>& GetTimelines() const { return m_timelines; }
    CBaseTimeline* GetTimelineAt(int row) const;
    std::string GetCellText(int row, int column) const;
    // The row's picture: lap counter 0, FirstAfterPitOut 2, LastBeforePitIn 3, PitIn 4, PitOut 5,
    // else 6 (the first flag set decides).
    static int GetImageIndex(const CBaseTimeline& timeline);
    // The context menu for the row under the cursor (-1: none).
    void BuildContextMenu(CZTLMenu& menu, int row) const;
    void OpenContextMenu(int row);
    // A menu command on the selected row.
    void OnCommand(unsigned command);
    // The unique ids of the sections that wait for the removal of a timeline this list deleted;
    // emptied by the call. Ids, as the sections may go before the removal comes.
    std::vector<uint32_t> TakePendingSections();

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    int OnBeginDrag(int item) override;
    int OnDragOver(QWidget* source, int x, int y) override;
    void OnDrop(QWidget* source) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Refresh();
    // Tells the pane when the selected row differs from the one before.
    void NoteSelection(int before);

    EKind m_kind = EKind::TrackSequence;
    CData* m_pData = nullptr;
    CDMTimelinesDialog* m_pOwner = nullptr;
    CTimelineDialog* m_pEditor = nullptr;
    CTrack* m_pTrack = nullptr;
    std::vector<CBaseTimeline*> m_timelines;  // owned by the data store
    int m_nDragIndex = -1;
    std::vector<uint32_t> m_pendingSections;
};

}  // namespace ravelo
