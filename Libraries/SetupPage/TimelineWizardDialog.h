#pragma once
// The track wizard: a track's general settings, its layout from the server's layout files, the
// names, lengths and roles of its sections, then the application to a new or existing track. All
// state is the wizard's track configuration item; the pages show and edit it. In its edit-only
// form the wizard is the general settings page alone. Modal, GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/SetupPage/TrackConfigurationItem.h"
#include "console/controls/ZTLWizardDialog.h"

class QTreeWidget;

namespace ravelo {

class CData;
class CDMTrackOverview;
class CWFComm;

// Track details (13550): name, venue, length and unit, photocells, the hidden direction box.
class CTimelineTrackPage : public CZTLWizardPageCallback, public CTrackConfigurationCallback {
public:
    static constexpr unsigned kTemplateId = 13550;
    static constexpr int kName = 13636;
    static constexpr int kVenue = 10850;
    static constexpr int kVenueLabel = 10852;
    static constexpr int kLength = 13642;
    static constexpr int kUnit = 13643;
    static constexpr int kNote = 13639;
    static constexpr int kDirection = 13649;
    static constexpr int kUsePhotocells = 13633;
    static constexpr int kTimeout = 13641;
    static constexpr int kSeparation = 13637;
    static constexpr int kDefault = 13632;

    CTimelineTrackPage(CData* data, CTrackConfigurationItem* item, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void OnConfigurationChanged() override;

private:
    void EnablePhotocells();

    CData* m_data;
    CTrackConfigurationItem* m_item;
};

// Layout (13542): the layouts grouped by timeline count for one direction, previewed on the track
// overview.
class CTimelineGeneralPage : public CZTLWizardPageCallback, public CTrackConfigurationCallback {
public:
    static constexpr unsigned kTemplateId = 13542;
    static constexpr int kList = 13638;
    static constexpr int kDirectionButton = 10858;
    static constexpr int kSelectLabel = 13639;
    static constexpr int kOverview = 35000;

    CTimelineGeneralPage(CWFComm* files, CData* data, CTrackConfigurationItem* item, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void OnConfigurationChanged() override;

    // The list for a direction: group rows "<n> Timelines" before the layouts of n timelines.
    void Fill(int32_t direction);
    void OnDirectionButton();
    void OnSelectionChanged(int row);
    CDMTrackOverview* GetOverview() const { return m_overview; }

private:
    void Preview(CTrackDefinition* layout);
    // The row of the item's layout, or -1.
    int RowOfSelected() const;

    CWFComm* m_files;
    CData* m_data;
    CTrackConfigurationItem* m_item;
    CDMTrackOverview* m_overview = nullptr;  // child
    int32_t m_shownDirection = 0;
    bool m_filling = false;
};

// Sections (13543): each section's names, length, extra role (A none, B best, C pit) and display
// (A time, B speed, C time and speed).
class CTimelineSectionPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 13543;
    static constexpr int kList = 13645;
    static constexpr int kName = 13601;
    static constexpr int kShortName = 13622;
    static constexpr int kLength = 13581;
    static constexpr int kUnit = 13582;
    static constexpr int kExtra = 13776;
    static constexpr int kDisplay = 10859;

    CTimelineSectionPage(CData* data, CTrackConfigurationItem* item, QWidget* parent);
    bool OnInitDialog() override;
    bool IsSkipped() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    QTreeWidget* List() const;

private:
    void FillList();
    void ShowRow();
    void StoreRow();

    CData* m_data;
    CTrackConfigurationItem* m_item;
    std::string m_firstDisplay;  // the display letters of the first filling
    bool m_loading = false;
};

// Apply (13541): the layout's timelines and sections; Next commits.
class CTimelineFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 13541;
    static constexpr int kTimelines = 13646;
    static constexpr int kSections = 13645;

    CTimelineFinishPage(CData* data, CTrackConfigurationItem* item, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    bool IsFinish() override { return m_item->GetTrackId() != CTrackConfigurationItem::kNone; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CData* m_data;
    CTrackConfigurationItem* m_item;
};

// Create (13551): waits for the server's new track, then ends the wizard by itself.
class CTimelineCreatePage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 13551;

    CTimelineCreatePage(CTrackConfigurationItem* item, QWidget* parent);
    void Activate(bool) override {}
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    bool IsFinish() override { return true; }
    bool AutoAdvance() override { return m_item->GetTrackId() != CTrackConfigurationItem::kNone; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CTrackConfigurationItem* m_item;
};

class CTimelineWizardDialog : public CZTLWizardDialog {
public:
    static constexpr unsigned kHeaderPicture = 13554;

    // Starts loading the layouts unless edit only; the caller runs the wizard modally.
    CTimelineWizardDialog(CWFComm* files, CData* data, bool editOnly, int32_t trackId, int32_t templateTrackId,
                          QWidget* parent = nullptr);
    CTrackConfigurationItem& GetItem() { return *m_item; }

protected:
    void CreatePages() override;

private:
    CWFComm* m_files;
    CData* m_data;
    std::unique_ptr<CTrackConfigurationItem> m_item;
};

}  // namespace ravelo
