#pragma once
// The right-hand part of the system setup page: a frame split into the track-configuration view
// above the timeline view (left column) and the plug-in view with the live panes (right column).
// The splitters keep their layout in the profile ("General": "SetupSplitter", "TimelineSplitter").
// The frame passes the page's current event to its views and relays the selected decoder and the
// log items the page receives. GUI thread only.

#include <QWidget>

#include "console/controls/ZTLFormView.h"

class QCheckBox;

namespace ravelo {

class CBaseEvent;
class CBaseModule;
class CData;
class CDMComm;
class CDMDecoderListCtrl;
class CDMTimelineListBox;
class CKORConnectionDialog;
class CLogItem;
class CLoopTriggerMessageDialog;
class CN6DataComm;
class CSystemMessageDialog;
class CTimelinePassingDialog;
class CTimelineSequencerDialog;
class CTrackOverviewView;
class CWFComm;
class CZTLSplitterWnd;
class CZTLTabCtrl;

class CTrackTabView : public CZTLFormView {
public:
    static constexpr unsigned kTemplateId = 13816;
    static constexpr int kTabs = 10853;

    explicit CTrackTabView(QWidget* parent = nullptr);
    void Initialize(CWFComm* wfComm, CDMComm* dmComm, CData* data);
    void SetEvent(const CBaseEvent* event);
    CTrackOverviewView* GetTrackPane() const { return m_track; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const CBaseEvent* m_event = nullptr;
    CTrackOverviewView* m_track = nullptr;  // child window
};

class CTimelineView : public CZTLFormView {
public:
    static constexpr unsigned kTemplateId = 13698;
    static constexpr int kTimelines = 10842;
    static constexpr int kShowDetails = 13778;
    static constexpr int kDecoders = 13669;
    static constexpr int kManualSync = 10858;

    explicit CTimelineView(QWidget* parent = nullptr);
    ~CTimelineView() override;
    void Initialize(CBaseModule* module, CDMComm* comm, CData* data);
    void SetEvent(const CBaseEvent* event);
    CDMTimelineListBox* GetTimelineList() const;
    CDMDecoderListCtrl* GetDecoderList() const;
    CKORConnectionDialog* GetConnectionPane() const { return m_connection; }
    // The check box's state: the timeline list shown, else the decoder list.
    void ShowDetails(bool details);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDMComm* m_comm = nullptr;
    CData* m_data = nullptr;
    const CBaseEvent* m_event = nullptr;
    CKORConnectionDialog* m_connection = nullptr;  // child window
};

class CPluginSetupView : public CZTLFormView {
public:
    static constexpr unsigned kTemplateId = 13701;
    static constexpr int kTabs = 10853;

    explicit CPluginSetupView(QWidget* parent = nullptr);
    void Initialize(CDMComm* comm, CData* data);
    void SetEvent(const CBaseEvent* event);
    void AddLogItem(const CLogItem& item);
    // Shows the pane of a tab kind (0 passings, 1 sequencer, 2 system messages, 3 track sensors).
    void ShowPane(int kind);
    QWidget* GetPane(int kind) const;
    CSystemMessageDialog* GetMessagesPane() const { return m_messages; }
    CLoopTriggerMessageDialog* GetSensorsPane() const { return m_sensors; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CTimelinePassingDialog* m_passings = nullptr;  // child windows
    CTimelineSequencerDialog* m_sequencer = nullptr;
    CSystemMessageDialog* m_messages = nullptr;
    CLoopTriggerMessageDialog* m_sensors = nullptr;
    QWidget* m_shown = nullptr;
};

class CSetupFrameWnd : public QWidget {
public:
    CSetupFrameWnd(CBaseModule* module, CWFComm* wfComm, CData* data, CDMComm* dmComm, CN6DataComm* n6Comm,
                   QWidget* parent);
    // Saves both splitter layouts.
    ~CSetupFrameWnd() override;

    // Creates the splitters and the views and restores the layouts.
    void OnCreateClient();
    void SetEvent(const CBaseEvent* event);
    int GetSelectedDecoderId() const;
    void AddLogItem(const CLogItem& item);

    CTrackTabView* GetTrackView() const { return m_trackView; }
    CTimelineView* GetTimelineView() const { return m_timelineView; }
    CPluginSetupView* GetPluginView() const { return m_pluginView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CZTLSplitterWnd* m_outer = nullptr;
    CZTLSplitterWnd* m_inner = nullptr;
    CBaseModule* m_module;
    CWFComm* m_wfComm;
    CData* m_data;
    CDMComm* m_dmComm;
    CN6DataComm* m_n6Comm;
    CTimelineView* m_timelineView = nullptr;
    CTrackTabView* m_trackView = nullptr;
    CPluginSetupView* m_pluginView = nullptr;
    bool m_layoutLoaded = false;
};

}  // namespace ravelo
