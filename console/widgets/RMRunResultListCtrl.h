#pragma once
// The live results of one run ("lgView_Results"), overall or by class: the view's parameters and
// default columns by the kind of run, corrected values marked with image 14, cells coloured by
// their colour code, and the operator's commands on the selected competitors (result status,
// modify, delete, corrections and penalties, print, export, columns) from the context menu and
// the accelerators of table 10114.
//
// Thread: the GUI thread only.
#include <cstdint>
#include <string>

#include "console/widgets/RMListCtrl.h"

namespace ravelo {

class CRun;
class CTTViewCell;
class CZTLMenu;

class CRMRunResultListCtrl : public CRMListCtrl {
public:
    // The commands.
    static constexpr unsigned kModify = 34003;
    static constexpr unsigned kDelete = 34004;
    static constexpr unsigned kActive = 34005;
    static constexpr unsigned kDidNotStart = 34006;
    static constexpr unsigned kDnfKeepsPosition = 34008;
    static constexpr unsigned kDnf = 34009;
    static constexpr unsigned kDqKeepsPosition = 34011;
    static constexpr unsigned kDq = 34012;
    static constexpr unsigned kPenalties = 34015;
    static constexpr unsigned kChooseColumns = 34016;
    static constexpr unsigned kPrint = 34017;
    static constexpr unsigned kExport = 34018;
    static constexpr unsigned kMakeGroup = 34019;
    static constexpr unsigned kDnfKeepsBestLap = 34021;
    static constexpr unsigned kGarage = 34022;
    static constexpr unsigned kAcceleratorInsert = 35000;
    static constexpr unsigned kAcceleratorDelete = 35001;
    static constexpr unsigned kAcceleratorModify = 35002;
    static constexpr unsigned kAcceleratorSelectAll = 35003;
    static constexpr int kCorrectionImage = 14;
    static constexpr unsigned kMenuBitmap = 18042;
    // The DNF and DQ entries' picture while the competitor has one of their statuses.
    static constexpr int kStatusImage = 19;

    explicit CRMRunResultListCtrl(QWidget* parent = nullptr);

    void SetComm(CDMComm* dmComm, CRMComm* rmComm);
    // An unknown run changes nothing.
    void OpenRunResults(uint32_t runId, bool byClass, const std::string& classFilter);
    // Keeps the column layout under "RaceSetup" or "QualifySetup", then closes the view.
    void CloseRunResults();
    // The status a command sets; -1 for other commands.
    static int StatusOfCommand(unsigned command);
    // The accelerator of a key press (Qt key and modifiers); 0 for none.
    static unsigned TranslateAccelerator(int key, Qt::KeyboardModifiers modifiers);
    virtual void OnCommand(unsigned command);
    // Fills the context menu as it is offered for the current selection; false while no run is set.
    bool BuildContextMenu(CZTLMenu& menu) const;
    void ShowContextMenu(QPoint point);

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    void OnViewOpened(CTTView& view) override;

    CRun* GetRun() const;
    const std::string& GetClassFilter() const { return m_strClassFilter; }
    // The theme pair of a cell colour code.
    static uint32_t ColorPairOfCode(uint8_t code);
    // The colours of the cell's colour code; nothing for no cell.
    static void ColorCell(const CTTViewCell* cell, NMLVCUSTOMDRAW* draw);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void NotifyRClick() override;

private:
    bool IsRace() const;
    std::string SettingsName() const;
    void SetStatusOfSelection(uint8_t status);
    void Modify();
    void Delete();
    void Penalties();
    void PrintResults();

    uint32_t m_runId = 0xFFFFFFFF;  // the run shown; looked up again at each use
    bool m_bRace = false;           // its kind when it was opened
    std::string m_strClassFilter;
    int m_nLapsColumn = -1;
    int m_nTotalTimeColumn = -1;
    int m_nBestTimeColumn = -1;
    int m_nPointsColumn = -1;
};

}  // namespace ravelo
