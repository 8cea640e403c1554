#pragma once
// The copy-group wizard: groups of another event copied into the target event, one after another,
// each with its runs (dates moved by the events' start days) and, if asked, its competitors. Each
// group and each group's runs are committed with a context of their own, and a copy is taken only
// from the notification carrying that context, so that additions by other consoles are never
// taken for ours. Once every group and every copied run has arrived, the groups' merges are copied
// onto the copies of their runs; a merge with a member outside the copied runs is reported instead.
// Finish waits until every copied run has arrived. Modal, GUI thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "console/controls/ZTLWizardDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseEvent;
class CBaseRun;
class CRMComm;

class CCopyGroupItem : public CEventsObserver, public CRunsObserver {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    CCopyGroupItem() = default;
    ~CCopyGroupItem() override;
    CCopyGroupItem(const CCopyGroupItem&) = delete;
    CCopyGroupItem& operator=(const CCopyGroupItem&) = delete;

    void SetComm(CRMComm* comm) { m_pRMComm = comm; }
    void AddGroup(uint32_t groupId);
    void Start();
    // Every queued group sent and every copied run arrived.
    bool IsDone() const { return m_started && m_current == kNone && m_queue.empty() && m_pendingRuns.empty(); }
    const std::map<uint32_t, uint32_t>& GetIdMap() const { return m_idMap; }
    // The names of the merges left uncopied, each followed by "\r\n".
    const std::string& GetReport() const { return m_report; }

    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    void Update(int action, CBaseRun* run, int value1, int value2) override;

    uint32_t m_targetEventId = kNone;
    uint32_t m_sourceEventId = kNone;
    bool m_copyCompetitors = false;
    bool m_copyMerges = true;
    bool m_resetTransponders = false;

private:
    struct SHolder : CCompetitorsObserver {};

    void CopyNextGroup();
    void CopyRuns(CBaseEvent& newGroup);
    void CollectMerges();
    void CopyMergesWhenDone();

    CRMComm* m_pRMComm = nullptr;
    bool m_started = false;
    uint32_t m_current = kNone;
    std::vector<uint32_t> m_queue;
    std::vector<uint32_t> m_pendingRuns;
    std::map<uint32_t, uint32_t> m_idMap;
    std::vector<uint32_t> m_merges;
    std::string m_report;
    SHolder m_competitors;
    int m_groupContext = 0;
    int m_runContext = 0;
};

class CCopyGroupGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11133;
    static constexpr int kEventId = 11062;

    CCopyGroupGeneralPage(CRMComm* comm, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CRMComm* m_pRMComm;
};

class CCopyGroupSelectPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11134;
    static constexpr int kListId = 11063;
    static constexpr int kCompetitorsId = 11058;
    static constexpr int kResetId = 11064;
    static constexpr int kMergesId = 11060;

    CCopyGroupSelectPage(CRMComm* comm, QWidget* parent);
    ~CCopyGroupSelectPage() override;
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CRMComm* m_pRMComm;
};

class CCopyGroupFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11132;

    explicit CCopyGroupFinishPage(QWidget* parent);
    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override;
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    bool Validate() override;
    std::string GetTitle() override;
    std::string GetSubtitle() override;
};

class CCopyGroupWizardDialog : public CZTLWizardDialog {
public:
    explicit CCopyGroupWizardDialog(QWidget* parent = nullptr);
    void SetComm(CRMComm* comm) { m_pRMComm = comm; }
    CCopyGroupItem& GetItem() { return m_item; }

protected:
    void CreatePages() override;

private:
    CRMComm* m_pRMComm = nullptr;
    CCopyGroupItem m_item;
};

}  // namespace ravelo
