#pragma once
// The merge wizard. Quick form: one page on which a new merge is named, given one of four
// ready-made merge types and given its runs and merges by ticking them in the event's tree; its
// OK commits the merge with the calculate request. Full form: method, selection, requirement and
// finish pages; the finish page commits. Cancel commits nothing. Every page works on the wizard's
// one merge definition. GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/Wizards/MergeDefinition.h"
#include "console/controls/ZTLWizardDialog.h"

class QString;
class QTreeWidgetItem;

namespace ravelo {

class CRMComm;

// A key's translation as a combo entry: line breaks as blanks.
QString MergeEntryText(const char* key);
// An edit's leading digits as a number, 0 when there are none.
int LeadingInt(const QString& text);

// The topmost event above the event (the event itself when it has no parent the client knows).
uint32_t TopMergeEvent(CRMComm* comm, uint32_t event);

class CRMTreeCtrl;

// A page's event tree on the client's data, with the pictures of the strip; merges listed or not.
void PrepareSourceTree(CRMTreeCtrl* tree, CRMComm* comm, unsigned imageStrip, bool showMerges);
// Prepares a page's tree of runs and merges: the subtree of the topmost event above the definition's
// event, with that event selected.
void SetupMergeSourceTree(CRMTreeCtrl* tree, CRMComm* comm, unsigned imageStrip, uint32_t event);

class CMergeEasyPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16112;
    static constexpr int kTreeId = 16165;
    static constexpr int kNameId = 16171;
    static constexpr int kTypeId = 16188;

    CMergeEasyPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent);

    // The bitmap of the run and merge pictures; before the page is created.
    void SetImageStrip(unsigned bitmapId) { m_imageStrip = bitmapId; }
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
    CRMComm* m_pRMComm;
    CMergeDefinition& m_definition;
    unsigned m_imageStrip = 0;
};

class CMergeFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16113;
    static constexpr int kCalculateId = 16156;
    static constexpr int kStartNewId = 16183;
    static constexpr int kFinishedId = 16168;

    CMergeFinishPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent);

    bool OnInitDialog() override;
    void Activate(bool active) override;
    // Commits the merge and notes whether another wizard is wanted.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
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
    void SetImageStrip(unsigned bitmapId) { m_imageStrip = bitmapId; }
    CMergeDefinition& GetDefinition() { return m_definition; }

protected:
    void CreatePages() override;

private:
    uint32_t m_mergeId = CMergeDefinition::kNoId;
    uint32_t m_eventId = CMergeDefinition::kNoId;
    int m_quickMode = 0;
    unsigned m_imageStrip = 0;
    CRMComm* m_pRMComm = nullptr;
    CMergeDefinition m_definition;
};

// The merge wizard as the dialog library's merge dialog and the starting-grid wizard, with the
// wizards' texts.
void RegisterWizardDialogs();

}  // namespace ravelo
