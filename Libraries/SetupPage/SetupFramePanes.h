#pragma once
// The setup frame's panes that show the current event's track: its graphical overview (in the
// track tab view), the live decoder passings and the timeline sequencer (in the plug-in view).
// Each takes the event from its view. GUI thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseEvent;
class CBaseTrack;
class CData;
class CDMAnalyzeTransponderListCtrl;
class CDMComm;
class CDMPassingListCtrl;
class CDMTrackOverview;
class CWFComm;

// The data store's track of the event; null without an event or such a track.
CBaseTrack* GetEventTrack(CData* data, const CBaseEvent* event);

class CTrackOverviewView : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 13699;
    static constexpr int kTitle = 13672;
    static constexpr int kOverviewId = 350010;

    explicit CTrackOverviewView(QWidget* parent = nullptr);
    ~CTrackOverviewView() override;

    void Initialize(CWFComm* wfComm, CDMComm* dmComm, CData* data);
    void SetEvent(const CBaseEvent* event);
    CDMTrackOverview* GetOverview() const { return m_overview; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitOverview();

    CData* m_data = nullptr;
    const CBaseEvent* m_event = nullptr;
    CDMTrackOverview* m_overview = nullptr;  // a child window
};

// A pane of one list over the event's track: the list keeps its place, reaches the right edge
// and leaves its left offset below.
class CTrackListPane : public CZTLDialog {
public:
    CTrackListPane(unsigned templateId, int listId, CDMComm* comm, CData* data, QWidget* parent);
    virtual void SetEvent(const CBaseEvent* event) = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;

    CDMComm* m_comm;
    CData* m_data;
    const CBaseEvent* m_event = nullptr;

private:
    int m_listId;
};

class CTimelinePassingDialog : public CTrackListPane {
public:
    static constexpr unsigned kTemplateId = 13700;
    static constexpr int kList = 13704;

    CTimelinePassingDialog(CDMComm* comm, CData* data, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void SetEvent(const CBaseEvent* event) override;
};

class CTimelineSequencerDialog : public CTrackListPane {
public:
    static constexpr unsigned kTemplateId = 13812;
    static constexpr int kList = 10833;

    CTimelineSequencerDialog(CDMComm* comm, CData* data, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void SetEvent(const CBaseEvent* event) override;
};

}  // namespace ravelo
