#pragma once
// The decoder dialogs the widgets open (settings, display, passings, the connect wizard) live in
// the decoder-dialog library; the widgets reach them through this one opener, which that library
// installs at console start. Without one the commands open nothing. GUI thread.

#include <cstdint>

class QWidget;

namespace ravelo {

class CBaseTimeline;
class CBaseTrack;
class CDMComm;

class CDecoderDialogOpener {
public:
    virtual ~CDecoderDialogOpener() = default;
    virtual void OpenDecoderSettings(CDMComm* comm, uint32_t decoderId, CBaseTrack* track, QWidget* parent) = 0;
    virtual void OpenDecoderDisplay(CDMComm* comm, uint32_t decoderId, CBaseTrack* track, QWidget* parent) = 0;
    // timelineId kDMNone: every timeline. The dialogs follow the track and find the timeline
    // again by id: either may go while they are open.
    virtual void OpenDecoderPassings(CDMComm* comm, CBaseTrack* track, uint32_t timelineId, QWidget* parent) = 0;
    // decoderId -1: a new decoder.
    virtual void OpenDecoderWizard(CDMComm* comm, int64_t decoderId, CBaseTrack* track, CBaseTimeline* timeline) = 0;

    // Not owned; null removes it.
    static void Install(CDecoderDialogOpener* opener);
    static CDecoderDialogOpener* Get();
};

}  // namespace ravelo
