#pragma once
// The passing view of the timing frame: the row of flag buttons over the run's passings. The
// buttons follow the run's "lgView_RunInfo" (current flag, special flag) and its running and timed
// flags; a click asks the run control, through the timing manager, for that flag now. Without
// "Enable Oval" the not-counting yellow is hidden and the buttons after it close up. GUI thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "console/controls/ZTLFormView.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseModule;
class CBaseRun;
class CDMComm;
class CLapViewListCtrl;
class CRMComm;
class CTimingManager;
class CUTF8Button;
class CZTLButton;

class CPassingView : public CZTLFormView, public CTTViewObserver {
public:
    static constexpr unsigned kTemplateId = 14543;
    static constexpr int kListId = 14619;
    static constexpr int kShowAllId = 14644;
    static constexpr int kButtonSize = 30;
    struct SFlagButton {
        int id;
        const char* caption;
        unsigned picture;
        int type;
        int kind;
    };
    // In their order along the top.
    static constexpr std::array<SFlagButton, 8> kFlagButtons = {{
        {14656, "lgLabel_Flag_Warmup", 14679, 0, 0},
        {14590, "lgLabel_Flag_Green", 14681, 1, 0},
        {14657, "lgLabel_Flag_Yellow", 14684, 2, 0},
        {14658, "lgLabel_Flag_YellowNC", 14688, 3, 0},
        {14630, "lgLabel_Flag_Red", 14689, 4, 0},
        {14589, "lglabel_White_Flag", 14695, 0, 1},
        {14587, "lgLabel_Flag_Finish", 14691, 0, 2},
        {14648, "lgTooltip_Stop_Flag", 14692, 0, 3},
    }};
    static constexpr int kYellowNC = 3;

    explicit CPassingView(QWidget* parent = nullptr);
    ~CPassingView() override;

    // Which buttons are enabled for the current flag, the special flag (1 white, 2 finish, 3 stop)
    // and the run's running and timed flags, in the order of kFlagButtons.
    static std::array<bool, 8> FlagButtonStates(int flag, int special, bool running, bool timed);

    void Init(CBaseModule* module, CRMComm* rmComm, CDMComm* dmComm, CTimingManager* manager);
    void SetRun(CBaseRun* run);
    void ClearRun();
    void ShowPassingsOf(const std::vector<uint32_t>& competitors);
    void SelectPassing(uint32_t passingId);
    void ShowPassingMenu();
    void ExportPassings();
    void PrintPassings();
    void UpdateButtons();

    CZTLButton* GetFlagButton(int index) const { return m_buttons[static_cast<size_t>(index)]; }
    CUTF8Button* GetShowAllButton() const { return m_showAll; }
    CLapViewListCtrl* GetList() const { return m_list; }
    // The competitors whose passings are shown; empty: all.
    const std::vector<uint32_t>& GetFilter() const { return m_filter; }
    uint32_t GetSelectedPassing() const { return m_selectedPassing; }

    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnFlagClicked(int index);
    void OnShowAll();
    void PlaceButtons();
    void PlaceList();

    CRMComm* m_pRMComm = nullptr;
    CTimingManager* m_pManager = nullptr;
    uint32_t m_runId = 0xFFFFFFFF;
    CTTView* m_pRunInfo = nullptr;
    std::array<CZTLButton*, 8> m_buttons{};
    CUTF8Button* m_showAll = nullptr;
    CLapViewListCtrl* m_list = nullptr;  // child of the view
    std::vector<uint32_t> m_filter;
    uint32_t m_selectedPassing = 0xFFFFFFFF;
};

}  // namespace ravelo
