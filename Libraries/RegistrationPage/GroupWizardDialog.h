#pragma once
// The group wizard: a new group of an event with its runs. The pages fill a CGroupItem; the
// group is sent when the last page shows, with a commit context of this wizard's own, and the
// runs are added when the event carrying that context arrives (not any event of that name, which
// another console may add meanwhile). Finish waits for that. Modal, GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/controls/ZTLWizardDialog.h"
#include "framework/data/Subjects.h"

class QTreeWidget;

namespace ravelo {

class CModifyRun;
class CRMComm;

// A commit context of this process's own (its id and a count), told apart from other consoles' and
// from 0: the server hands it back with what the commit added.
int NewCommitContext();

class CGroupItem : public CEventsObserver, public CRunsObserver {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    CGroupItem() = default;
    ~CGroupItem() override;
    CGroupItem(const CGroupItem&) = delete;
    CGroupItem& operator=(const CGroupItem&) = delete;

    // Binds the item and adds the first run.
    void SetComm(CRMComm* comm);
    // A copy of run, or of the template run when null, named "New run", dated for the event.
    CModifyRun* AddRun(const CModifyRun* run);
    void DeleteRun(CModifyRun* run);
    CModifyRun* GetRunAt(int index) const;
    int GetRunCount() const { return static_cast<int>(m_runs.size()); }
    void CreateGroup();
    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    // A run of the group as it arrives: its ignored timelines are logged under its own id.
    void Update(int action, CBaseRun* run, int value1, int value2) override;

    uint32_t m_trackId = kNone;
    uint32_t m_parentId = kNone;
    std::string m_name;
    std::string m_description;
    bool m_done = false;
    bool m_startAnother = false;
    bool m_sent = false;
    uint32_t m_groupId = kNone;

private:
    CRMComm* m_pRMComm = nullptr;
    std::vector<std::unique_ptr<CModifyRun>> m_runs;
    int m_context1 = 0;
    int m_context2 = 0;
    int m_runContext = 0;
    int m_runsAwaited = 0;
};

class CGroupGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11139;
    static constexpr int kNameId = 11097;
    static constexpr int kDescriptionId = 11098;

    explicit CGroupGeneralPage(QWidget* parent);
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
};

class CGroupRunPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11140;
    static constexpr int kListId = 11116;
    static constexpr int kAddId = 11103;
    static constexpr int kDeleteId = 11115;
    static constexpr int kNameId = 11097;
    static constexpr int kShortNameId = 11113;
    static constexpr int kTypeId = 11119;
    static constexpr int kDateId = 11107;
    static constexpr int kTimeId = 11118;
    static constexpr int kAdvancedId = 11104;

    CGroupRunPage(CRMComm* comm, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    void OnAddRun();
    void OnDeleteRun();
    void OnAdvanced();
    CModifyRun* GetSelectedRun() const { return m_selected; }

private:
    CGroupItem& Item() const { return *static_cast<CGroupItem*>(m_pContext); }
    QTreeWidget* List() const;
    void FillList();
    void Refresh();
    void StoreDetails();
    void ShowRow(int row);

    CRMComm* m_pRMComm;
    CModifyRun* m_selected = nullptr;
    bool m_refreshing = false;
};

class CGroupFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11138;
    static constexpr int kAnotherId = 11117;
    static constexpr int kFinishedId = 11109;

    explicit CGroupFinishPage(QWidget* parent);
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return false; }
    // Finish once the group has arrived and its runs are sent.
    bool CanGoNext() override;
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
};

class CGroupWizardDialog : public CZTLWizardDialog {
public:
    explicit CGroupWizardDialog(QWidget* parent = nullptr);
    void SetComm(CRMComm* comm) { m_pRMComm = comm; }
    CGroupItem& GetItem() { return m_item; }

protected:
    void CreatePages() override;

private:
    CRMComm* m_pRMComm = nullptr;
    CGroupItem m_item;
};

}  // namespace ravelo
