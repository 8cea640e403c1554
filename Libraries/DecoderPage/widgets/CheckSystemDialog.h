#pragma once
// The check-system wizard: the operator names a test transponder and carries it over every
// timeline of a track; each timeline whose decoder reports it is confirmed in the timeline lists
// and written once to the log. Nothing is stored or sent. GUI thread.

#include <cstdint>
#include <set>
#include <string>

#include "console/controls/ZTLWizardDialog.h"
#include "framework/data/Subjects.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CBaseTimeline;
class CBaseTrack;
class CDMComm;
class CDMPassingListCtrl;
class CDMTimelineListBox;
class CTTLogWriter;

// What the wizard checks. The track is followed: it is null once the track goes with the data (a
// lost link) while the wizard is open.
class CCheckSystemItem : public CTimelinesObserver {
public:
    static constexpr uint32_t kLowestTestTransponder = 0x4000;
    explicit CCheckSystemItem(CBaseTrack* track);
    ~CCheckSystemItem() override;
    CCheckSystemItem(const CCheckSystemItem&) = delete;
    CCheckSystemItem& operator=(const CCheckSystemItem&) = delete;
    void Update(int, CBaseTimeline*, int, int, CTimelinesSubject*) override {}
    void SubjectGone(CTimelinesSubject*) override { m_track = nullptr; }

    CBaseTrack* m_track;
    uint32_t m_transponder = 0;
    std::set<uint32_t> m_confirmed;
};

struct SCheckContext {
    CTTLogWriter* log;
    CDMComm* comm;
    CCheckSystemItem* item;
};

// The pages' common lists: a timeline list box and a passing list, both optional.
class CCheckPage : public CZTLWizardPageCallback {
public:
    CCheckPage(unsigned templateId, const SCheckContext& context, QWidget* parent);
    void Activate(bool) override {}
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    CDMTimelineListBox* GetTimelines() const;
    CDMPassingListCtrl* GetPassings() const;

protected:
    // The lists on the track, limited to one timeline when given.
    void ShowTrack(CBaseTimeline* timeline, bool withPassings, bool details);

    SCheckContext m_context;
};

class CCheckGeneralPage : public CCheckPage {
public:
    static constexpr unsigned kTemplate = 16555;
    static constexpr int kTransponder = 16542;
    CCheckGeneralPage(const SCheckContext& context, QWidget* parent) : CCheckPage(kTemplate, context, parent) {}
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return false; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
};

class CCheckOverviewPage : public CCheckPage, public CDMCommObserver {
public:
    static constexpr unsigned kTemplate = 16562;
    CCheckOverviewPage(const SCheckContext& context, QWidget* parent);
    ~CCheckOverviewPage() override;
    bool OnInitDialog() override;
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void OnPassings(CObjectVector<CBasePassing>* passings) override;
};

class CCheckTimelinePage : public CCheckPage {
public:
    static constexpr unsigned kTemplate = 16557;
    CCheckTimelinePage(const SCheckContext& context, const CBaseTimeline& timeline, QWidget* parent);
    bool OnInitDialog() override;
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    // By id and a copy of the name: the timeline goes with its track.
    uint32_t m_timelineId;
    std::string m_timelineName;
};

class CCheckFinishPage : public CCheckPage, public CDMCommObserver {
public:
    static constexpr unsigned kTemplate = 16559;
    CCheckFinishPage(const SCheckContext& context, QWidget* parent);
    ~CCheckFinishPage() override;
    bool OnInitDialog() override;
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void OnPassings(CObjectVector<CBasePassing>* passings) override;
};

class CCheckSystemDialog : public CZTLWizardDialog {
public:
    CCheckSystemDialog(CTTLogWriter* log, CDMComm* comm, CBaseTrack* track, QWidget* parent = nullptr);
    ~CCheckSystemDialog() override;
    CCheckSystemItem& GetItem() { return m_item; }

protected:
    void CreatePages() override;

private:
    CTTLogWriter* m_log;
    CDMComm* m_comm;
    CCheckSystemItem m_item;
};

int ShowCheckSystemWizard(CTTLogWriter* log, CDMComm* comm, CBaseTrack* track, QWidget* parent = nullptr);

}  // namespace ravelo
