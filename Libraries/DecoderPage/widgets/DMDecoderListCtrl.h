#pragma once
// The report list of the decoders the decoder-manager client holds, in one of the list modes, on
// the console's report list (virtual rows, column settings in the profile under the mode's list
// name, header sorting, export): state-coloured cells with the type pictures, rows kept sorted
// (again every 2000 ms), the device commands from a context menu, the decoder id dragged as text
// under a picture of the row.
//
// Rows keep decoder ids, never pointers into the client's copies: every use looks the decoder up,
// a reset of the client empties the rows, and a decoder the client no longer holds loses its row
// before a repaint or the timer reads it. GUI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include <QPixmap>
#include <QTimer>

#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/data/Subjects.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMCommObserver.h"

class QMimeData;

namespace ravelo {

class CBaseTrack;
class CDMDecoderInfoListCtrl;
class CZTLMenu;

class CDMDecoderListCtrl : public CZTLListCtrl, public CDMCommObserver, public CTimelinesObserver {
public:
    static constexpr unsigned kTimerId = 0xF00DF00D;
    static constexpr int kResortMs = 2000;

    explicit CDMDecoderListCtrl(QWidget* parent = nullptr);
    ~CDMDecoderListCtrl() override;

    void Initialize(CDMComm* comm, int listMode, bool largeIcons);
    void SetTrack(CBaseTrack* track);
    CBaseTrack* GetTrack() const { return m_track; }
    bool IsSortAscending() const { return m_bSortAscending != 0; }

    // Re-sorts the rows by the sort column, then repaints; the selection stays on its decoders.
    void ApplySort() override;
    // The window timer's work (id kTimerId): ApplySort and a repaint.
    void OnTimer(unsigned id);
    // The decoder id of a row; -1 past the end or for a decoder the client dropped.
    int GetRowKey(int row) const override;
    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    std::vector<int> GetSelectedRows() const;
    void SetSelectedRows(const std::vector<int>& rows);
    int GetListMode() const { return m_listMode; }
    std::string GetListName() const;

    // The cell of a row as shown.
    SDecoderCell GetCellText(int row, int key) const;
    SCellColors GetCellColors(int row, int key) const;
    std::string GetInfoTip(int row) const;

    // The context menu of the current selection, empty when none opens.
    void BuildContextMenu(CZTLMenu& menu) const;
    void OnCommand(unsigned command);
    // The drag data of a row: the decoder id in decimal as text.
    QMimeData* MakeDragData(int row) const;
    // The picture under the cursor while a row is dragged: its type picture and its name on a band
    // of the list's width for drag images; null past the end.
    QPixmap MakeDragPixmap(int row) const;
    // The details list of the last 32003, null before.
    CDMDecoderInfoListCtrl* GetDetailsList() const { return m_details.get(); }

    // Observer notifications.
    void OnDecodersLoaded() override;
    void OnDecoderAdded(CDMDecoder* decoder) override { OnDecoder(*decoder); }
    void OnDecoderChanged(CDMDecoder* decoder) override { OnDecoder(*decoder); }
    void OnDecoderSyncChanged(CDMDecoder* decoder) override { OnDecoder(*decoder); }
    void OnReset() override;
    // The shown track's timelines changed: the timeline column repaints. A track the store frees
    // is let go of.
    void Update(int action, CBaseTimeline* timeline, int value1, int value2, CTimelinesSubject* subject) override;
    void SubjectGone(CTimelinesSubject* subject) override;

protected:
    void OnRClick(const QPoint& global);
    void OnDblClk(int row);
    void NotifyRClick() override;
    void NotifyBeginDrag(int item, const QPoint& screenPoint) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void DefineColumns();
    void OnDecoder(CDMDecoder& decoder);
    void RemoveDecoder(uint32_t id);
    // Drops the rows of decoders the client no longer holds.
    void DropLostRows();
    SDecoderListContext Context() const;
    // The decoder of the first selected row when the client holds it.
    CDMDecoder* SelectedDecoder() const;
    std::vector<uint32_t> SelectedIds() const;
    CBaseTimeline* TimelineOf(const CDMDecoder& decoder) const;

    CDMComm* m_comm = nullptr;
    int m_listMode = 1;
    uint32_t m_referenceId = kDMNone;
    CBaseTrack* m_track = nullptr;
    std::vector<uint32_t> m_rows;
    QTimer m_timer;
    std::unique_ptr<CDMDecoderInfoListCtrl> m_details;
    std::unique_ptr<CZTLMenu> m_menu;  // the last context menu
};

}  // namespace ravelo
