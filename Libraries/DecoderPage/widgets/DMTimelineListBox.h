#pragma once
// For one track: every timeline with the decoder that watches it, the decoder's live state
// (connection, time source, noise graph, problems, last loop trigger), and the device commands
// of the decoder manager from a context menu. Ordered: decoders on no timeline of the track first
// (by id), then decoders by the order of their timeline, then the timelines without decoder.
//
// Items keep decoder and timeline ids and look both up at each use. A reset of the client, a
// decoder the client no longer holds and a timeline the track lost drop their rows before a repaint
// or the timer reads them. GUI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include <QTimer>

#include "console/controls/ZTLListBox.h"
#include "framework/data/Subjects.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMCommObserver.h"
#include "framework/views/DMRecords.h"

namespace ravelo {

class CBaseTimeline;
class CBaseTrack;
class CQRVImages;
class CZTLMenu;

// A timeline that has no decoder in the box.
class CDMTimelineItem : public CZTLListBoxItem {
public:
    CDMTimelineItem(CBaseTrack* track, uint32_t timelineId, bool largeRows, CQRVImages* images);

    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override { return static_cast<int>(m_timelineId); }
    int64_t GetSortKey() override;
    int GetHeight() override { return m_largeRows ? 70 : 32; }
    uint32_t GetTimelineId() const { return m_timelineId; }

private:
    CBaseTrack* m_track;
    uint32_t m_timelineId;
    bool m_largeRows;
    CQRVImages* m_images;
};

// One decoder of the box.
class CDMDecoderTimelineItem : public CZTLListBoxItem, public CDMCommObserver {
public:
    static constexpr uint32_t kNoTimeline = 0xFFFFFFFF;

    CDMDecoderTimelineItem(CDMComm* comm, uint32_t decoderId, CBaseTrack* track, uint32_t timelineId, bool largeRows,
                           CQRVImages* images);
    ~CDMDecoderTimelineItem() override;

    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override { return static_cast<int>(m_decoderId); }
    int64_t GetSortKey() override;
    int GetHeight() override { return m_largeRows ? 70 : 32; }

    void OnLoopTrigger(CDMLoopTrigger* trigger) override;

    uint32_t GetDecoderId() const { return m_decoderId; }
    // kNoTimeline when the track has no timeline of the decoder.
    uint32_t GetTimelineId() const { return m_timelineId; }
    void SetTimelineId(uint32_t id) { m_timelineId = id; }
    const CDMLoopTrigger* GetLoopTrigger() const { return m_trigger.get(); }
    bool IsConfirmed() const { return m_confirmed; }
    void SetConfirmed() { m_confirmed = true; }

private:
    void DrawNoiseGraph(CDC* dc, const QRect& rect, const CDMDecoder& decoder);

    CDMComm* m_comm;
    uint32_t m_decoderId;
    CBaseTrack* m_track;
    uint32_t m_timelineId;
    bool m_largeRows;
    std::unique_ptr<CDMLoopTrigger> m_trigger;
    bool m_confirmed = false;
    CQRVImages* m_images;
};

class CDMTimelineListBox : public CZTLListBox,
                           public CTracksObserver,
                           public CTimelinesObserver,
                           public CDMCommObserver {
public:
    static constexpr unsigned kTimerId = 0xF00DF00D;
    static constexpr int kRefreshMs = 1000;

    explicit CDMTimelineListBox(QWidget* parent = nullptr);
    ~CDMTimelineListBox() override;

    void Initialize(CDMComm* comm, CTracksSubject* tracks);
    // timeline null: every timeline of the track.
    void SetTrack(CBaseTrack* track, CBaseTimeline* timeline);
    CDMDecoderTimelineItem* FindItem(uint32_t decoderId) const;
    CDMTimelineItem* FindTimelineItem(uint32_t timelineId) const;
    int GetSelectedDecoderId() const;
    int GetSelectedTimelineId() const;
    void MarkTimelineConfirmed(uint32_t timelineId);
    void RemoveAllItems() override;
    // The timer's work (id kTimerId): a repaint.
    void OnTimer(unsigned id);
    void SetLargeRows(bool large) { m_largeRows = large; }

    void SyncItems();
    void Refill();

    void BuildContextMenu(CZTLMenu& menu) const;
    void OnCommand(unsigned command);

    // Observers.
    void Update(int action, CBaseTrack* track, int value1, int value2) override;
    void Update(int action, CBaseTimeline* timeline, int value1, int value2, CTimelinesSubject* subject) override;
    // The track went with the data (a lost link): the box no longer follows it, and its rows,
    // which read the track, go with it.
    void SubjectGone(CTimelinesSubject* subject) override;
    void OnDecodersLoaded() override;
    void OnDecoderAdded(CDMDecoder* decoder) override { OnDecoder(*decoder); }
    void OnDecoderChanged(CDMDecoder* decoder) override { OnDecoder(*decoder); }
    void OnReset() override;

protected:
    void OnRButtonUp(const QPoint& point) override;
    void OnDblClk(int index) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnDecoder(CDMDecoder& decoder);
    void RemoveDecoderItem(CDMDecoderTimelineItem* item);
    void RemoveTimelineItem(CDMTimelineItem* item);
    // Drops the rows of decoders the client lost and of timelines the track lost.
    void DropLostItems();
    CDMDecoder* SelectedDecoder() const;
    CBaseTimeline* SelectedTimeline() const;
    void DetachTrack();

    CDMComm* m_comm = nullptr;
    CTracksSubject* m_tracks = nullptr;
    CBaseTrack* m_track = nullptr;
    uint32_t m_filterId = 0xFFFFFFFF;  // the single timeline shown, or none
    CQRVImages* m_images = nullptr;
    bool m_largeRows = true;
    // The box owns the items; these only point at them.
    std::vector<CDMTimelineItem*> m_timelineItems;
    std::vector<CDMDecoderTimelineItem*> m_decoderItems;
    QTimer m_timer;
    std::unique_ptr<CZTLMenu> m_menu;
};

}  // namespace ravelo
