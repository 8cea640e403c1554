#pragma once
// The track manager: every track of the data store, added with the track wizard or from a layout
// file, edited on a working copy in the track setup dialog, or deleted. The track the active run
// uses is neither edited nor deleted. Modal, GUI thread only.

#include <cstdint>
#include <set>
#include <string>

#include "Libraries/SetupPage/TrackConfigurationItem.h"
#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CData;
class CTrack;
class CTrackListCtrl;
class CWFComm;

// OK of the track setup dialog on a working copy: the copy written back into its source as a layout
// is applied (what the source holds modified, what it lacks added, only what the copy dropped
// deleted), then the source's fields, the copy's deletion and the result manager's recalculation.
// A link lost part way leaves the source with every timeline and section the copy kept.
void WriteBackWorkingCopy(CData& data, CTrack& source, CTrack& copy);

class CTracksDialog : public CZTLDialog, public CTracksObserver {
public:
    static constexpr unsigned kTemplateId = 13813;
    enum EControl : int {
        kList = 10845,
        kAdd = 10846,
        kEdit = 10847,
        kDelete = 10848,
        kAddFromFile = 10849,
        kTitle = 10832,
        kNote = 10828,
        kPicture = 10844,
    };

    CTracksDialog(CData* data, CWFComm* files, QWidget* parent = nullptr);
    ~CTracksDialog() override;

    bool OnInitDialog() override;
    void OnAdd();
    void OnAddFromFile();
    void OnEdit();
    void OnDelete();
    // The working copy of the source arrived: the setup dialog runs on it (message 1147).
    void OnWorkingCopy(uint32_t sourceId, uint32_t copyId);
    void Update(int action, CBaseTrack* track, int value1, int value2) override;
    CTrackListCtrl* GetList() const { return m_list; }
    CTrackConfigurationItem& GetItem() { return m_item; }

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableButtons();
    bool IsActiveRunTrack(const CTrack* track) const;

    CData* m_data;     // not owned
    CWFComm* m_files;  // not owned
    CTrackConfigurationItem m_item;
    CTrackListCtrl* m_list = nullptr;  // child
    bool m_linked = false;
    // The edit waiting for its working copy: the source and the tracks held when the copy was sent.
    int64_t m_source = -1;
    std::string m_sourceName;
    std::set<uint32_t> m_tracksBefore;
};

}  // namespace ravelo
