#pragma once
// The track records dialog: the records of one track (one lap time per class) edited on a working
// list, exchanged with XML files, and written into the track when Close is pressed; Escape drops
// the working list. Modal, GUI thread only.

#include <cstdint>
#include <memory>

#include "Libraries/SetupPage/TrackRecords.h"
#include "console/controls/ZTLDialog.h"

class QTreeWidget;

namespace ravelo {

class CData;
class CImageList;
class CZTLTasksControl;

class CTrackRecordsDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 13549;
    enum EControl : int {
        kList = 13565,
        kClass = 13558,
        kLapTime = 13564,
        kDate = 13561,
        kComment = 13559,
        kTasks = 13560,
        kPicture = 13500,
        kTitle = 13563,
        kSubtitle = 13562,
    };
    enum ECommand : int { kNew = 32000, kDelete = 32002, kImport = 32003, kExport = 32004, kPrint = 32005 };

    CTrackRecordsDialog();
    ~CTrackRecordsDialog() override;
    void SetDataClient(CData* data, uint32_t trackId);

    bool OnInitDialog() override;
    // Close: the working list replaces the track's records.
    void OnOK() override;
    void OnCommand(int command);
    // Import and export of a chosen file; a refused one is said so and changes nothing.
    void Import(const std::string& path);
    void Export(const std::string& path);

    CTrackRecords& GetRecords() { return m_records; }
    QTreeWidget* List() const;

private:
    void FillList();
    void ShowSelected();
    void StoreSelected();

    CData* m_data = nullptr;  // not owned
    uint32_t m_trackId = 0;
    CTrackRecords m_records;
    STrackRecordEntry* m_selected = nullptr;
    bool m_filling = false;
    CZTLTasksControl* m_tasks = nullptr;  // child
    std::unique_ptr<CImageList> m_images;
};

}  // namespace ravelo
