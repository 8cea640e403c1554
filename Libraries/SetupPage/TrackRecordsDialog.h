#pragma once
// The track records dialog: the records of one track (one lap time per class) edited on a working
// list, exchanged with XML files, and written into the track when Close is pressed; Escape drops
// the working list. The class box offers the classes of the competitor database, which loads
// while the dialog is open. Modal, GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/SetupPage/TrackRecords.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CData;
class CImageList;
class CZTLListCtrl;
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
    CZTLListCtrl* List() const;
    // The class box's items, from the competitor database.
    std::vector<std::string> GetClassItems() const;

    // The distinct classes of the competitors not hidden, in ascending byte order.
    static std::vector<std::string> DatabaseClasses(CData* data);
    // The competitor database's owner id.
    static constexpr uint32_t kDatabase = 0x80000000;

private:
    class CDatabaseFollower;
    std::string CellText(int row, int column) const;
    void FillList();
    void FillClasses();
    void ShowSelected();
    void StoreSelected();

    CData* m_data = nullptr;  // not owned
    uint32_t m_trackId = 0;
    CTrackRecords m_records;
    STrackRecordEntry* m_selected = nullptr;
    bool m_filling = false;
    CZTLTasksControl* m_tasks = nullptr;  // child
    std::unique_ptr<CImageList> m_images;
    std::unique_ptr<CDatabaseFollower> m_database;  // last: it stops following first
};

}  // namespace ravelo
