#pragma once
// The report list of the data store's tracks (virtual): the template track, deleted tracks and
// working copies stay out; the active event's track is marked. Told of the store's track changes
// as an observer. GUI thread only.

#include <string>
#include <vector>

#include "console/controls/ZTLListCtrl.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CData;
class CTrack;

class CTrackListCtrl : public CZTLListCtrl, public CTracksObserver {
public:
    static constexpr const char* kColumnsName = "track_list_ctrl_columns";
    static constexpr uint8_t kFlagWorkingCopy = 0x04;

    explicit CTrackListCtrl(QWidget* parent = nullptr);
    ~CTrackListCtrl() override;

    // Columns, and their saved layout.
    void SetContext(CData* data);
    // The active track, then every listed track.
    void Fill();
    CTrack* GetSelectedTrack() const;
    int GetTrackCount() const { return static_cast<int>(m_tracks.size()); }
    CTrack* GetTrackAt(int row) const;
    int GetActiveTrackId() const { return m_activeTrackId; }
    std::string GetCellText(int row, int column) const;
    // The track of the last active event that is not skipped; -1 when none.
    static int FindActiveTrackId(CData& data);

    void Update(int action, CBaseTrack* track, int value1, int value2) override;

protected:
    int GetDispInfo(LVITEMW* item) const override;
    void hideEvent(QHideEvent* event) override;

private:
    bool Listed(const CBaseTrack* track) const;
    void Remove(const CBaseTrack* track);

    CData* m_data = nullptr;        // not owned
    std::vector<CTrack*> m_tracks;  // the store's, in listed order
    int m_activeTrackId = -1;
};

}  // namespace ravelo
