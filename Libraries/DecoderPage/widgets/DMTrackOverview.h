#pragma once
// The picture of a track with one marker per timeline on it, the decoders that watch each
// timeline and a tooltip with the decoders of the marker under the mouse. In view mode a click
// opens the decoder dialogs of the clicked timeline; in edit mode markers are dragged and the
// parent is told where they went. A decoder id dropped as text on a marker connects the decoder
// when needed and puts it on that timeline.
//
// Pictures come from the file server or the decoder manager (message 310) and are read through
// Qt's image readers within a size bound; a refused or broken file shows the error picture.
// GUI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "Libraries/DecoderPage/widgets/DMTrackItem.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/WFComm.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CBaseTrack;
class CDMComm;
class CDMDecoderTooltip;

class CDMTrackOverview : public QWidget,
                         public CDMCommObserver,
                         public CFileObserver,
                         public CTracksObserver,
                         public CTimelinesObserver {
public:
    static constexpr unsigned kTimerId = 0xF00DF00D;
    static constexpr uint32_t kNoTrack = 0xFFFFFFFFu;
    static constexpr unsigned kMarkerMoved = 34000;
    static constexpr unsigned kRightClick = 34002;
    static constexpr unsigned kSizeChanged = 0x0005;  // WM_SIZE
    static constexpr int kToolId = 30000;
    static constexpr int kMaxHeight = 500;
    // Pictures above this many pixels are refused before they are decoded.
    static constexpr int64_t kMaxPicturePixels = 16 * 1024 * 1024;
    // The white view of a track without a picture, and of the error picture.
    static constexpr int kEmptyWidth = 525;
    static constexpr int kEmptyHeight = 300;

    explicit CDMTrackOverview(int flag, QWidget* parent = nullptr);
    ~CDMTrackOverview() override;

    void SetTrack(CWFComm* wfComm, CDMComm* dmComm, CTracksSubject* tracks, bool edit);
    void ShowTrack(CBaseTrack* track);
    void ShowPicture(const std::string& fileName);
    void AddItem(const CBaseTimeline& timeline);
    void RemoveAllItems();
    bool GetItemPosition(uint32_t timelineId, double& x, double& y) const;
    bool GetClickPosition(double& x, double& y) const;

    // What goes to the parent: 34000 and 34002 with a timeline id (or -1), WM_SIZE with the
    // parent's width and height.
    std::function<void(unsigned message, int64_t value1, int64_t value2)> PostToParent;

    // The picture bytes of a file reply or of message 310; false when they were refused or did
    // not load (a file then shows the error picture, message 310 changes nothing).
    bool LoadPicture(const std::vector<char>& bytes, bool fromFile);
    const QImage& GetPicture() const { return m_picture; }
    unsigned GetModeFlags() const { return m_mode; }
    const std::vector<std::unique_ptr<CDMTrackItem>>& GetItems() const { return m_items; }
    CDMTrackItem* FindItem(uint32_t timelineId) const;
    CDMTrackItem* HitTest(const QPoint& point) const;
    CDMDecoderTooltip* GetTooltip() const { return m_tooltip.get(); }
    // A drop of text at the point; false when refused.
    bool DropText(const QString& text, const QPoint& point);
    void OnTimer(unsigned id);
    void Layout();

    // Observers.
    void OnFile(uint32_t requestId, const std::vector<char>& content, bool ok, const std::string& text) override;
    void OnTrackData(const std::vector<char>& bytes) override;
    void OnDecodersLoaded() override;
    void OnDecoderAdded(CDMDecoder* decoder) override;
    void OnDecoderTimelineChanged(CDMDecoder* decoder, uint32_t previous) override;
    void OnDecoderSecondTimelineChanged(CDMDecoder* decoder, uint32_t previous) override;
    void OnReset() override;
    void Update(int action, CBaseTrack* track, int value1, int value2) override;
    void Update(int action, CBaseTimeline* timeline, int value1, int value2, CTimelinesSubject* subject) override;
    // The shown track was freed (deleted, or the store cleared): its markers go with it.
    void SubjectGone(CTimelinesSubject* subject) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The track's picture from the file server, or the empty view for a track without one.
    void RequestPicture(const std::string& fileName);
    void MakeErrorPicture();
    void PictureChanged();
    void PlaceDecoder(const CDMDecoder& decoder);
    void DetachTimelines();
    // The shown track while the store holds it, else null.
    CBaseTrack* ShownTrack();
    QRect MarkerRect(int left, int top) const;
    void Post(unsigned message, int64_t value1, int64_t value2 = 0);

    CWFComm* m_wfComm = nullptr;
    CDMComm* m_dmComm = nullptr;
    CTracksSubject* m_tracks = nullptr;
    // The shown track by id: the store may free it, and the overview is then told (SubjectGone).
    uint32_t m_trackId = kNoTrack;
    unsigned m_mode = 0;
    std::unique_ptr<CDMDecoderTooltip> m_tooltip;
    std::vector<std::unique_ptr<CDMTrackItem>> m_items;
    QImage m_picture;
    QSize m_layout;
    int64_t m_draggedId = -1;  // the timeline id of the marker being dragged
    QPoint m_grab;
    QPoint m_rightClick;
    int64_t m_hoveredId = -1;  // the marker the tooltip shows
    QTimer m_timer;
};

}  // namespace ravelo
