#pragma once
// The run schedule of an event: its groups' runs in start order under a heading per day. A click on
// a run changes its start time (and, if asked, shifts the later runs of that day); the changes stay
// in the rows until Close or Print sends them in one commit. Export writes the list as CSV, text or
// HTML and may open the file with the desktop's opener. Modal, GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLListCtrl.h"

namespace ravelo {

class CBaseModule;
class CBaseRun;
class CImageList;
class CRMComm;
class CZTLTasksControl;

class CRunScheduleSettingsDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10110;
    static constexpr int kTimeId = 10187;
    static constexpr int kTextId = 10186;
    static constexpr int kThisRunId = 10185;
    static constexpr int kAllRunsId = 10184;

    explicit CRunScheduleSettingsDialog(QWidget* parent = nullptr);
    void SetValues(uint32_t startTime, const std::string& text);
    uint32_t GetTime() const { return m_time; }
    bool IsApplyForAll() const { return m_applyForAll; }

    bool OnInitDialog() override;
    void OnOK() override;

private:
    uint32_t m_time = 0;
    std::string m_text;
    bool m_applyForAll = false;
};

class CRunScheduleDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10109;
    static constexpr int kListId = 10190;
    static constexpr int kScheduleLabelId = 10192;
    static constexpr int kTitleId = 10193;
    static constexpr int kSubtitleId = 10189;
    static constexpr int kPictureId = 10191;
    static constexpr int kTasksId = 1000;
    static constexpr int kPrintCommand = 30000;
    static constexpr int kExportCommand = 30001;

    struct SRow {
        bool heading = false;
        CBaseRun* run = nullptr;
        uint32_t startTime = 0;
        // As the schedule showed it first: only a time the operator changed is sent.
        uint32_t shownTime = 0;
        std::string day;
    };

    explicit CRunScheduleDialog(QWidget* parent = nullptr);
    ~CRunScheduleDialog() override;
    void SetContext(CBaseModule* module, CRMComm* comm, const CImageList* taskImages);
    void SetEvent(uint32_t eventId) { m_eventId = eventId; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int command);
    // The start-time dialog over the row (a run row; headings do nothing).
    void OnRowClicked(int row);
    // One change per run whose row time differs, then one commit.
    void SendChanges();
    // Writes the list by the extension (csv, txt, html/htm); false when nothing was written.
    bool WriteExport(const std::string& path);
    const std::vector<SRow>& GetRows() const { return m_rows; }
    CZTLListCtrl* GetList() const;

protected:
    void done(int result) override;

private:
    void CollectRows();
    void Arrange();
    void FillList();
    void OnExport();

    CBaseModule* m_pModule = nullptr;
    CRMComm* m_pRMComm = nullptr;
    const CImageList* m_pTaskImages = nullptr;
    uint32_t m_eventId = 0xFFFFFFFF;
    std::vector<SRow> m_rows;
    std::unique_ptr<CImageList> m_images;
    CZTLTasksControl* m_tasks = nullptr;  // child
};

}  // namespace ravelo
