#pragma once
// The event wizard: a new event's details, how its track is got (a new one, a copy of an earlier
// event's, or an existing one), then the event's creation; for an existing event the details page
// alone. The values live in the wizard's event item. Modal, GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/SetupPage/EventItem.h"
#include "console/controls/ZTLWizardDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CData;
class CDMComm;
class CTrackListCtrl;
class CWFComm;

// Details (13539): name, description, sport, dates and the four footer texts.
class CEventGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 13539;
    static constexpr int kName = 13529;
    static constexpr int kDescription = 13524;
    static constexpr int kSport = 13532;
    static constexpr int kBegin = 13534;
    static constexpr int kEnd = 13526;
    static constexpr int kFooter1 = 13523;
    static constexpr int kFooter2 = 13525;
    static constexpr int kFooter3 = 13530;
    static constexpr int kFooter4 = 13531;
    static constexpr int kFooterLabel = 13528;

    CEventGeneralPage(CEventItem* item, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CEventItem* m_item;
};

// Track (13814): a new track, a copy of an earlier event's track, or an existing track.
class CEventSimpleTrackPage : public CZTLWizardPageCallback, public CTracksObserver {
public:
    static constexpr unsigned kTemplateId = 13814;
    static constexpr int kNewTrack = 13647;
    static constexpr int kPreviousTrack = 13648;
    static constexpr int kExistingTrack = 13637;
    static constexpr int kExplanation = 13649;
    static constexpr int kSelector = 13536;
    static constexpr unsigned kPictures = 14524;
    static constexpr int kEventPicture = 30;

    CEventSimpleTrackPage(CWFComm* files, CEventItem* item, QWidget* parent);
    ~CEventSimpleTrackPage() override;
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void Update(int, CBaseTrack*, int, int) override {}
    void SubjectGone(CTracksSubject* subject) override;

    // Earlier root events, latest first, under year headings.
    void Fill();
    // The track wizard's template for the chosen row: -1 for a new track; false when the choice
    // names no track.
    bool TemplateTrack(int32_t& templateTrack) const;

private:
    CWFComm* m_files;
    CEventItem* m_item;
    CTracksSubject* m_linked = nullptr;
};

// Existing track (13540): the data store's tracks.
class CEventAdvancedTrackPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 13540;
    static constexpr int kList = 10847;

    CEventAdvancedTrackPage(CEventItem* item, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    bool AutoAdvance() override { return m_item->m_trackId != CEventItem::kNone; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    CTrackListCtrl* List() const;

private:
    CEventItem* m_item;
};

// Finish (13538): showing it creates the event; Finish waits for its id.
class CEventFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 13538;
    static constexpr int kText = 13537;

    CEventFinishPage(CEventItem* item, QWidget* parent);
    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return m_item->m_eventId != CEventItem::kNone; }
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override { return {}; }

private:
    CEventItem* m_item;
};

class CEventWizardDialog : public CZTLWizardDialog {
public:
    static constexpr unsigned kEditPicture = 13552;
    static constexpr unsigned kNewPicture = 13553;

    // eventId -1: a new event. The caller runs the wizard modally.
    CEventWizardDialog(CWFComm* files, CData* data, CDMComm* decoders, int32_t eventId, QWidget* parent = nullptr);
    CEventItem& GetItem() { return m_item; }
    CDMComm* GetDecoders() const { return m_decoders; }

protected:
    void CreatePages() override;

private:
    CWFComm* m_files;
    CData* m_data;
    CDMComm* m_decoders;
    CEventItem m_item;
};

}  // namespace ravelo
