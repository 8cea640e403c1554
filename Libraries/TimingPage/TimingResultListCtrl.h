#pragma once
// The timing console's result list ("Results", "Results by class", "Hidden competitors"): corrected
// values marked with picture 14, class pictures and grey lines above each class leader by class,
// cells in the colour pairs of their codes, and the operator's menu on the selected competitors
// (result shown or hidden, add, modify, remove, make unrelated, status, provisional and
// past-champion slots, passings, penalties, laps, columns) with the accelerators of table 14571.
// Every change is one commit through the result-manager client. GUI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/widgets/RMListCtrl.h"

namespace ravelo {

class CBaseCompetitor;
class CRun;
class CTimingManager;
class CZTLMenu;

class CTimingResultListCtrl : public CRMListCtrl {
public:
    enum : unsigned {
        kShowResult = 34000,
        kHideResult = 34001,
        kAdd = 34002,
        kModify = 34003,
        kDelete = 34004,
        kActive = 34005,
        kDidNotStart = 34006,
        kDnfCaption = 34007,
        kDnfKeepsPosition = 34008,
        kDnf = 34009,
        kDqCaption = 34010,
        kDqKeepsPosition = 34011,
        kDq = 34012,
        kMakeUnrelated = 34013,
        kShowPassings = 34014,
        kEditPenalties = 34015,
        kChooseColumns = 34016,
        kFirstProvisional = 34017,  // eleven slots; the last is the past champion
        kAddLap = 34029,
        kDeleteLap = 34030,
        kPenaltyTotalTime = 34031,
        kDnfKeepsBestLap = 34032,
        kGarage = 34033,
        kAccelSelectAll = 14636,
        kAccelDelete = 14581,
        kAccelInsert = 14572,
        kAccelModify = 14584,
    };
    static constexpr int kCorrectionImage = 14;
    static constexpr int kFirstClassImage = 15;
    static constexpr unsigned kMenuBitmap = 14523;
    static constexpr COLORREF kSeparator = RGB(128, 128, 128);

    explicit CTimingResultListCtrl(QWidget* parent = nullptr);

    void Init(CRMComm* comm, CTimingManager* manager);
    void SetRun(CRun* run);
    CRun* GetRun() const;
    bool m_bByClass = false;

    // The command of a key of table 14571 (Qt key and modifiers); 0 for none.
    static unsigned TranslateAccelerator(int key, Qt::KeyboardModifiers modifiers);
    // The status a command sets; -1 for other commands.
    static int StatusOfCommand(unsigned command);
    // The theme pair index k of a cell's colour code (text 0x10000100 + k, background 0x100 + k).
    static uint32_t ColorIndexOfCode(uint8_t code);

    // The menu for the selection; false when none is offered (no run, or the first selected
    // competitor is gone).
    bool BuildContextMenu(CZTLMenu& menu) const;
    void ShowContextMenu(QPoint point);
    virtual void OnCommand(unsigned command);

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;

    // Told of each update of the open view and each paint of the rows, after the fact (a
    // monitor of how soon the list follows its view).
    struct SPaintHook {
        std::function<void()> updated;
        std::function<void()> painted;
    };
    void SetPaintHook(SPaintHook hook) { m_hook = std::move(hook); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void NotifyRClick() override;

private:
    const CBaseCompetitor* CompetitorOfRow(int item) const;
    std::vector<uint32_t> SelectedKeys() const;
    // The first competitor (by id) with the status; null when none.
    const CBaseCompetitor* HolderOf(uint8_t status) const;
    void SetStatusOfSelection(uint8_t status);
    void SetHiddenOfSelection(bool hidden);
    void AddLapsToSelection(int laps);
    void MakeUnrelated();
    int PositionInClass(const CTTViewRow* row) const;

    CTimingManager* m_pManager = nullptr;
    SPaintHook m_hook;
    uint32_t m_runId = 0xFFFFFFFF;
    int m_nPos = -1;
    int m_nMarker = -1;
    int m_nPosInClass = -1;
    int m_nClass = -1;
    int m_nLaps = -1;
    int m_nTotalTm = -1;
    int m_nBestTm = -1;
    int m_nPoints = -1;
    int m_nNo = -1;
    int m_nName = -1;
    int m_nRegNumber = -1;
};

// The transponders that passed without a competitor of the run. A double click hands the row's
// transponder to the unrelated-transponder dialog; the accelerators of table 14571 are taken and
// do nothing here. GUI thread only.
class CUnrelatedListCtrl : public CRMListCtrl {
public:
    explicit CUnrelatedListCtrl(QWidget* parent = nullptr);

    void Init(CRMComm* comm, CTimingManager* manager);
    void SetRun(CRun* run) { m_run = run; }
    void OnViewOpened(CTTView& view) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CTimingManager* m_pManager = nullptr;
    CRun* m_run = nullptr;
};

}  // namespace ravelo
