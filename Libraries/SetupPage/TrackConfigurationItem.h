#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Libraries/SetupPage/TrackConfigurationCallback.h"
#include "framework/data/Subjects.h"
#include "framework/data/TrackDefinition.h"
#include "framework/kernel/WFComm.h"

namespace ravelo {

class CBaseTrack;
class CData;
class CTrack;

// The working state of configuring one track as a whole: its general settings, the layouts of
// the server's "Tracks\\" folder (read through the file client) and the one chosen, and what is
// finally written to the track through the data store. A new track is created first and
// completed when the server announces it; an existing one is changed in place.
//
// GUI thread only: file replies and track notifications arrive there.
class CTrackConfigurationItem : public CFileObserver, public CTracksObserver {
public:
    static constexpr int32_t kNone = -1;
    static constexpr const char* kDefaultLayout = "Tracks\\defaultsetup.xml";

    CTrackConfigurationItem();
    ~CTrackConfigurationItem() override;
    CTrackConfigurationItem(const CTrackConfigurationItem&) = delete;
    CTrackConfigurationItem& operator=(const CTrackConfigurationItem&) = delete;

    // Set by the owner before Initialize.
    void SetTrackId(int32_t id) { m_trackId = id; }
    void SetTemplateTrackId(int32_t id) { m_templateTrackId = id; }
    void SetEditOnly(bool editOnly) { m_editOnly = editOnly; }
    // Not owned; called in registration order.
    void AddCallback(CTrackConfigurationCallback* callback) { m_callbacks.push_back(callback); }

    // Unless edit only, asks for the one layout file, or with an empty name for the folder's list.
    void Initialize(CWFComm* fileClient, CData* dataClient, const std::string& fileName);

    void OnFileList(uint32_t requestId, const std::vector<SFileEntry>& entries) override;
    void OnFile(uint32_t requestId, const std::vector<char>& content, bool ok, const std::string& text) override;
    void Update(int action, CBaseTrack* track, int value1, int value2) override { OnTrackNotify(action, track); }
    // Only a track added while the item waits for its new track counts (see Commit).
    void OnTrackNotify(int action, CBaseTrack* track);

    // Selects a layout of the list (or none); the layout's sections take over the settings of the
    // reference track's sections with the same ends.
    void SelectLayout(CTrackDefinition* layout);
    // 1 clockwise, 2 counterclockwise: selects the file of the selected layout's other direction
    // ("ccw_" after the folder, letter case ignored) when the list has it.
    void SetDirection(int32_t direction);
    // A layout made of the track's own timelines and sections, appended and selected.
    void UseTrackLayout(CTrack* track);
    // The list is whole: sorted by timeline count, then name; the callbacks are told.
    void CompleteLayouts();

    void ApplySettings();
    void ApplyLayout();
    // A new track is created and completed when the server announces it; an existing one gets
    // the layout and the settings.
    void Commit();
    // A new track named with the item's name, then a layout file chosen by the operator.
    void CreateTrackFromFile();
    // Asks for a layout file and applies it to the track; cancelled or unreadable (said so), the
    // half-made track is marked deleted unless the active run is on it.
    void LoadTrackFile(CTrack* track);
    // Whether applying the selected layout drops timelines or sections of a track that has
    // finished runs.
    bool LayoutChangeAffectsResults();

    int32_t GetTrackId() const { return m_trackId; }
    int32_t GetTemplateTrackId() const { return m_templateTrackId; }
    int32_t GetDirection() const { return m_direction; }
    bool IsEditOnly() const { return m_editOnly; }
    bool IsFromFile() const { return m_fromFile; }
    bool IsComplete() const { return m_complete; }
    CData* GetDataClient() const { return m_data; }
    CTrackDefinition* GetSelectedLayout() const { return m_selected; }
    const std::vector<std::unique_ptr<CTrackDefinition>>& GetLayouts() const { return m_layouts; }
    // The first layout of the file name, letter case ignored; null when none.
    CTrackDefinition* FindLayout(const std::string& fileName) const;

    bool m_sectionDisplayChanged = false;
    std::string m_name;
    std::string m_venue;
    double m_length = 0.0;
    bool m_miles = false;
    int32_t m_photocellSeparation = kNone;  // ms
    int32_t m_photocellTimeout = kNone;     // ms; 0 = photocells not used

private:
    CTrack* FindTrack(int32_t id) const;
    void AddLayout(std::unique_ptr<CTrackDefinition> layout);
    // Creates the new track and waits for the server to announce it.
    void CreateTrack();
    void StopWaiting();

    CData* m_data = nullptr;          // not owned
    CWFComm* m_fileClient = nullptr;  // not owned
    int64_t m_lastRequest = kNone;
    int32_t m_trackId = kNone;
    int32_t m_templateTrackId = kNone;
    int32_t m_direction = 0;
    bool m_editOnly = false;
    bool m_fromFile = false;
    bool m_complete = false;
    bool m_waiting = false;
    // The tracks the store held when the new track's commit went out: none of them is the new one.
    std::set<uint32_t> m_tracksBefore;
    std::map<uint32_t, std::string> m_requested;  // file names by request id
    CTrackDefinition* m_selected = nullptr;       // into m_layouts
    std::vector<std::unique_ptr<CTrackDefinition>> m_layouts;
    std::vector<CTrackConfigurationCallback*> m_callbacks;  // not owned
};

}  // namespace ravelo
