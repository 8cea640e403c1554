#pragma once
// The merge wizard, quick form: one page on which a new merge is named, given one of four
// ready-made merge types and given its runs and merges by ticking them in the event's tree. Its
// OK commits the merge with the calculate request; Cancel commits nothing. The page works on the
// wizard's one merge definition. GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/Wizards/MergeDefinition.h"
#include "console/controls/ZTLWizardDialog.h"

class QTreeWidgetItem;

namespace ravelo {

class CRMComm;

class CMergeEasyPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16112;
    static constexpr int kTreeId = 16165;
    static constexpr int kNameId = 16171;
    static constexpr int kTypeId = 16188;

    CMergeEasyPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent);

    bool OnInitDialog() override;
    void Activate(bool active) override;
    // Commits the merge (Finish); false while the page is not complete.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    // A click on an item: the item takes the other check state; an event's runs follow it and its
    // merges are unticked.
    void OnItemClicked(QTreeWidgetItem* item);

private:
    void FillTree();

    CRMComm* m_pRMComm;
    CMergeDefinition& m_definition;
};

class CMergeDialog : public CZTLWizardDialog {
public:
    explicit CMergeDialog(QWidget* parent = nullptr);

    void SetComm(CRMComm* comm) { m_pRMComm = comm; }
    void SetMergeId(uint32_t id) { m_mergeId = id; }
    void SetEventId(uint32_t id) { m_eventId = id; }
    void SetQuickMode(int quick) { m_quickMode = quick; }
    CMergeDefinition& GetDefinition() { return m_definition; }

protected:
    void CreatePages() override;

private:
    uint32_t m_mergeId = CMergeDefinition::kNoId;
    uint32_t m_eventId = CMergeDefinition::kNoId;
    int m_quickMode = 0;
    CRMComm* m_pRMComm = nullptr;
    CMergeDefinition m_definition;
};

// The merge wizard as the dialog library's merge dialog, with the wizards' texts.
void RegisterWizardDialogs();

}  // namespace ravelo
