#pragma once
// The timelines pane of the track setup: the track and pit sequences, each a timeline list, and
// "Apply Changes", which blinks while a dragged order waits and then renumbers both lists and runs
// the order check. Every check writes the orders back (lap positions only when it passes) and
// marks the track ordered or not; the host hears of selection changes and of each new order
// status through queued calls. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include <QPointer>
#include <QTimer>

#include "console/controls/Colors.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseSection;
class CBaseTimeline;
class CData;
class CTimelineDialog;
class CTimelineListCtrl;
class CTimelineOrderChecker;
class CTrack;
class CZTLButton;

// What the pane tells its host (the track setup dialog).
struct STimelinesHost {
    // A list's selection changed, or a timeline was added or removed.
    std::function<void()> selectionChanged;
    // The order status of the track changed.
    std::function<void(uint32_t trackId, uint8_t status)> orderStatus;
};

class CDMTimelinesDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 13730;
    static constexpr int kBlinkTimerId = static_cast<int>(0xDEADBEEFu);
    static constexpr int kBlinkPeriodMs = 800;
    enum EControl : int {
        kTrackList = 13738,
        kPitList = 13739,
        kTrackLabel = 13753,
        kPitLabel = 13748,
        kApply = 13755,
    };
    static constexpr COLORREF kApplyGrey = RGB(192, 192, 192);
    static constexpr COLORREF kApplyBlink = RGB(224, 166, 31);
    static constexpr COLORREF kApplyFace = RGB(228, 231, 242);

    explicit CDMTimelinesDialog(QWidget* parent = nullptr);
    ~CDMTimelinesDialog() override;

    void SetContext(CData* data, STimelinesHost host);
    bool OnInitDialog() override;
    void OnCancel() override;

    // Another track, or none when it has gone: an open timeline or section editor of the pane is
    // cancelled first.
    void SetTrack(CTrack* track);
    CTrack* GetTrack() const { return m_pTrack; }
    bool HasTrackSelection() const;
    bool HasPitSelection() const;
    void OnTimelineAdded(CBaseTimeline* timeline);
    void OnTimelineChanged(CBaseTimeline* timeline);
    // Before the timeline goes: its open editor is cancelled.
    void OnTimelineRemoved(CBaseTimeline* timeline);
    // Before the section goes: the pane's open editor of it is cancelled.
    void OnSectionRemoved(const CBaseSection* section);
    void ShowOverviewMenu(int timelineId, double x, double y);
    void ClearLists();

    CTimelineListCtrl* GetTrackList() const { return m_pTrackList; }
    CTimelineListCtrl* GetPitList() const { return m_pPitList; }
    CTimelineListCtrl* ListOf(const CBaseTimeline& timeline) const;
    CZTLButton* GetApplyButton() const { return m_pApply; }
    CTimelineDialog& GetEditor() { return *m_pEditor; }
    bool IsBlinking() const { return m_blink.isActive(); }
    uint8_t GetLastStatus() const { return m_lastStatus; }

    // From the lists.
    void StartBlink();
    void PostSelectionChanged();
    // Apply Changes.
    void OnApplyChanges();
    // Runs the order check after the current notification (message 1148).
    void PostOrderCheck();
    void RunOrderCheck();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void StopBlink();
    void OnBlink();

    CData* m_pData = nullptr;
    STimelinesHost m_host;
    CTrack* m_pTrack = nullptr;
    std::unique_ptr<CTimelineDialog> m_pEditor;
    // The section editor a removed timeline's section is offered in, while it is open, and its
    // section (compared only).
    QPointer<QDialog> m_sectionEditor;
    const CBaseSection* m_sectionEdited = nullptr;
    std::unique_ptr<CTimelineOrderChecker> m_pChecker;
    uint8_t m_lastStatus = 0;
    int64_t m_lastWarnedId = -1;
    bool m_blinkOn = false;
    QTimer m_blink;
    CTimelineListCtrl* m_pTrackList = nullptr;
    CTimelineListCtrl* m_pPitList = nullptr;
    CZTLButton* m_pApply = nullptr;
};

}  // namespace ravelo
