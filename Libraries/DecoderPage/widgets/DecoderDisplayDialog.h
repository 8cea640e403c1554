#pragma once
// Two one-page wizards on one decoder or timeline: the decoder display, a live copy of the
// decoder's front panel with its Select and Enter keys, and the timeline check, the timeline's
// decoders beside the passings that arrive. Neither changes the decoder record. GUI thread.

#include <cstdint>
#include <string>

#include "console/controls/ZTLWizardDialog.h"
#include "framework/data/FollowedTrack.h"
#include "framework/views/DMDecoder.h"

namespace ravelo {

class CBaseTimeline;
class CBaseTrack;
class CDMComm;
class CDMDecoderDisplayCtrl;
class CDMPassingListCtrl;
class CDMTimelineListBox;

class CDecoderDisplayPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplate = 16566;
    CDecoderDisplayPage(CDMComm* comm, const CDMDecoder& decoder, QWidget* parent);

    bool OnInitDialog() override;
    void Activate(bool) override {}
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    CDMDecoderDisplayCtrl* GetDisplay() const;
    // Select (1, 0) or Enter (0, 1); nothing while the decoder is not connected.
    void PressKeys(uint32_t select, uint32_t enter);

private:
    CDMComm* m_comm;
    const CDMDecoder& m_decoder;
};

class CDecoderDisplayDialog : public CZTLWizardDialog {
public:
    // The wizard keeps its own copy of the record.
    CDecoderDisplayDialog(CDMComm* comm, const CDMDecoder& decoder, CBaseTrack* track, QWidget* parent);
    CDecoderDisplayPage* GetPage() const { return m_page; }
    // PNG resource of the header by decoder type.
    static unsigned HeaderPicture(uint32_t decoderType);

protected:
    void CreatePages() override;

private:
    CDMComm* m_comm;
    CDMDecoder m_decoder;
    CDecoderDisplayPage* m_page = nullptr;
};

class CDecoderPassingPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplate = 16564;
    // The track is the dialog's, followed while the page lives.
    CDecoderPassingPage(CDMComm* comm, const CFollowedTrack& track, uint32_t timelineId, QWidget* parent);

    bool OnInitDialog() override;
    void Activate(bool) override {}
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    CDMTimelineListBox* GetTimelines() const;
    CDMPassingListCtrl* GetPassings() const;

private:
    CDMComm* m_comm;
    const CFollowedTrack& m_track;
    uint32_t m_timelineId;
};

class CDecoderPassingDialog : public CZTLWizardDialog {
public:
    // timelineId kDMNone: none given.
    CDecoderPassingDialog(CDMComm* comm, CBaseTrack* track, uint32_t timelineId, QWidget* parent);
    CDecoderPassingPage* GetPage() const { return m_page; }

protected:
    void CreatePages() override;

private:
    CDMComm* m_comm;
    // Either may go with the data while the dialog is open (a lost link, a deletion).
    CFollowedTrack m_track;
    uint32_t m_timelineId;
    CDecoderPassingPage* m_page = nullptr;
};

}  // namespace ravelo
