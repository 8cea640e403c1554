#pragma once
// One report of a run (kinds 3 to 10: leaders, pit stops, flags, results of a lap, best
// sections, driver report, stint times, run information), each kind with its view, parameters,
// default columns, column layout and print template. Cells are coloured as in the run result
// list, flag rows by their flag; Ctrl+A clears the selection.
//
// Thread: the GUI thread only.
#include <cstdint>
#include <string>

#include "console/widgets/RMListCtrl.h"
#include "framework/kernel/Parameters.h"

namespace ravelo {

class CZTLMenu;

class CRMReportListCtrl : public CRMListCtrl {
public:
    static constexpr int kDeletedImage = 5;
    static constexpr unsigned kMenuBitmap = 18042;

    // One kind's view and layout.
    struct SReportKind {
        int kind;
        const char* view;
        std::vector<const char*> columns;
        const char* sortColumn;  // null: none
        const char* settings;
        const char* printTemplate;
        const char* reportTitle;  // null: no "Report" parameter
    };
    // Null for a kind without an entry.
    static const SReportKind* FindKind(int kind);

    explicit CRMReportListCtrl(QWidget* parent = nullptr);
    ~CRMReportListCtrl() override;

    void SetComm(CDMComm* dmComm, CRMComm* rmComm);
    // An unknown run, or kind 6 with a lap of 0 or less, opens nothing.
    void OpenReport(uint32_t runId, int kind, const std::string& classFilter, int32_t lap);
    void CloseReport();
    virtual void OnCommand(unsigned command);
    bool BuildContextMenu(CZTLMenu& menu) const;

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    void OnViewOpened(CTTView& view) override;

    int GetKind() const { return m_nKind; }
    const CParameters& GetViewParameters() const { return m_parameters; }
    const std::string& GetSettingsName() const { return m_strSettings; }
    const std::string& GetPrintTemplate() const { return m_strTemplate; }
    bool IsReportOpen() const { return m_runId != 0xFFFFFFFF; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void NotifyRClick() override;

private:
    // The section columns ("lgHeader_Pit_Sec_%d" or "lgHeader_SecBest_%d") of the run's track.
    std::vector<std::string> SectionColumns() const;

    uint32_t m_runId = 0xFFFFFFFF;
    int m_nKind = 0;
    CParameters m_parameters;
    std::string m_strSettings;
    std::string m_strTemplate;
    int64_t m_lastRandom = 0;
};

}  // namespace ravelo
