#pragma once
// The timing component for transponders that pass a loop without belonging to a competitor of
// the shown run. It follows the run's unrelated-transponder view, shows one pending transponder
// at a time (with its timeline and how many more wait) and lets the operator create a competitor
// for it, link it to a competitor of the run, the group or the database, give it a placeholder
// competitor shown on the results, or keep it unrelated. Modeless and hidden while nothing waits;
// it shows over an open modal dialog without taking the foreground. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/TimingPage/TimingComponent.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLListBox.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ravelo {

class CTTView;
class CZTLTabCtrl;

// One pending transponder.
struct CUnrelatedInfo {
    uint32_t m_transponder = 0;
};

class CUnrelatedActionListItem : public CZTLListBoxItem {
public:
    CUnrelatedActionListItem(int action, std::string title, std::string description);
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override { return m_action; }
    int64_t GetSortKey() override { return m_action; }
    int GetHeight() override { return 65; }

private:
    int m_action;
    std::string m_title;
    std::string m_description;
};

class CUnrelatedActionList : public CZTLListBox {
public:
    explicit CUnrelatedActionList(QWidget* parent = nullptr) : CZTLListBox(parent) {}
    std::function<void()> m_onSelChange;

protected:
    void OnSelChange() override
    {
        if (m_onSelChange)
            m_onSelChange();
    }
};

// The competitor picker: competitors that already have passings in the run are drawn in grey.
class CRelatedCompetitorListCtrl : public CRMListCtrl {
public:
    using CRMListCtrl::CRMListCtrl;
    void SetRun(CTTView* results, uint32_t runId)
    {
        m_pResults = results;
        m_runId = runId;
    }
    void SetPickerOwner(uint32_t owner) { m_owner = owner; }
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    // True when the row's competitor has passings in the run.
    bool HasPassings(const CTTViewRow& row) const;
    std::function<void()> m_onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CTTView* m_pResults = nullptr;  // not owned
    uint32_t m_owner = 0xFFFFFFFF;
    uint32_t m_runId = 0xFFFFFFFF;
};

class CUnrelatedDialog : public CZTLDialog,
                         public CTimingComponent,
                         public CTTViewObserver,
                         public CCompetitorsObserver {
public:
    static constexpr unsigned kTemplateId = 14548;
    static constexpr int kDetailId = 14586;
    static constexpr int kHeadlineId = 14598;
    static constexpr int kShowAllId = 14644;
    static constexpr int kInBufferId = 14652;
    static constexpr int kRelatedListId = 14653;
    static constexpr int kBannerId = 14655;
    static constexpr int kSearchId = 14662;
    static constexpr int kApplyToAllId = 14666;
    static constexpr int kActionListId = 14673;
    static constexpr int kTransponderId = 14674;
    static constexpr int kTimelineId = 14676;
    static constexpr int kTabsId = 14702;
    static constexpr int kNumberEditId = 14707;
    static constexpr unsigned kBannerPicture = 14566;
    static constexpr uint32_t kDatabase = 0x80000000;
    static constexpr const char* kPlaceholderNumber = "-?\?-";
    enum EAction { kCreate = 0, kLink = 1, kOnResults = 2, kKeepUnrelated = 3 };
    using TickClock = std::function<uint64_t()>;

    explicit CUnrelatedDialog(QWidget* parent = nullptr);
    ~CUnrelatedDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void SetRun(CBaseRun* run) override;
    void ClearRun() override;
    // Puts the transponder in front (pending or not) and shows it.
    void ShowTransponder(uint32_t transponder);

    void SelectAction(int action);
    int GetSelectedAction() const;
    void SelectTab(int tab);
    void SetSearchText(const std::string& text);

    const std::vector<std::unique_ptr<CUnrelatedInfo>>& GetPending() const { return m_pending; }
    CRelatedCompetitorListCtrl* GetRelatedList() const { return m_list; }
    CTTView* GetUnrelatedView() const { return m_pUnrelatedView; }
    CTTView* GetResultsView() const { return m_pResultsView; }
    uint32_t GetPickerOwner() const { return m_pickerOwner; }
    // Milliseconds since the system started, for the generated registrations; tests set it.
    void SetTickClock(TickClock clock) { m_tick = std::move(clock); }
    // "%x%x" of the number's CRC-16 and the low 16 bits of ticks times it (1 for a CRC of 0).
    static std::string MakeRegistration(const std::string& number, uint64_t ticks);

private:
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;
    void Update(int, CCompetitorsSubject*, int, int) override {}
    void SubjectGone(CCompetitorsSubject* subject) override;

    CBaseRun* Run() const;
    uint32_t EventId() const;
    void ShowNext();
    void OnActionChanged();
    void ShowPicker(bool show);
    void ShowAll();
    void OnSearch();
    bool CreateCompetitor(uint32_t transponder);
    bool LinkToCompetitor(uint32_t transponder);
    bool ConfirmNumber(const std::string& number);
    // A registration no competitor of the run, the group or the database holds.
    std::string FreeRegistration(const std::string& number);
    bool RegistrationHeld(const std::string& registration);
    void RemovePending(uint32_t transponder);
    bool IsPending(uint32_t transponder) const;
    // After a question: the run and the transponder of the OK are still the dialog's.
    bool StillAsked(uint32_t runId, uint32_t transponder) const;
    void FollowCompetitors(bool follow);

    uint32_t m_runId = 0xFFFFFFFF;
    CTTView* m_pUnrelatedView = nullptr;  // not owned
    CTTView* m_pResultsView = nullptr;    // not owned
    std::vector<std::unique_ptr<CUnrelatedInfo>> m_pending;
    const CUnrelatedInfo* m_pLastShown = nullptr;
    uint32_t m_pickerOwner = 0xFFFFFFFF;
    bool m_bSpecificOwner = false;
    // The group's and the database's competitors, followed while the dialog shows, for the
    // registration check and the links.
    std::vector<CCompetitorsSubject*> m_followed;
    CCompetitorsSubject* m_pRun = nullptr;
    TickClock m_tick;
    CUnrelatedActionList* m_actions = nullptr;
    QLineEdit* m_number = nullptr;
    QCheckBox* m_applyToAll = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_showAll = nullptr;
    CZTLTabCtrl* m_tabs = nullptr;
    CRelatedCompetitorListCtrl* m_list = nullptr;
};

}  // namespace ravelo
