#pragma once
// The starting-grid wizard: the general page picks the target run, the options page the method
// and its sources, and the finish page creates the grid with the wizard's creator and shows the
// target's result list with the new start positions. Preset from a known result, only the finish
// page is shown and the wizard closes itself once the grid is written. A creation whose source
// never answers ends as failed; the finish page then says so and offers Cancel. GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/Wizards/StartingGridCreator.h"
#include "console/controls/ZTLWizardDialog.h"

class QTimer;

namespace ravelo {

class CBaseModule;
class CDMComm;
class CRMComm;
class CRMTreeCtrl;

class CStartingGridGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11151;
    static constexpr int kTreeId = 11170;
    static constexpr int kOnlyInRunId = 11171;
    static constexpr int kNoteId = 11172;

    CStartingGridGeneralPage(CRMComm* comm, CStartingGridCreator& creator, QWidget* parent);
    void SetImageStrip(unsigned bitmapId) { m_imageStrip = bitmapId; }
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    void Refresh();

    CRMComm* m_pRMComm;
    CStartingGridCreator& m_creator;
    unsigned m_imageStrip = 0;
};

class CStartingGridOptionsPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11154;
    static constexpr int kMethodLabelId = 11180;
    static constexpr int kMethodId = 11181;
    static constexpr int kByClassId = 11182;
    static constexpr int kQualifiedId = 11183;
    static constexpr int kSourceLabelId = 11184;
    static constexpr int kSourceTreeId = 11185;
    static constexpr int kSecondLabelId = 11186;
    static constexpr int kSecondTreeId = 11187;

    CStartingGridOptionsPage(CRMComm* comm, CStartingGridCreator& creator, QWidget* parent);
    void SetImageStrip(unsigned bitmapId) { m_imageStrip = bitmapId; }
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    // Stores the choices in the creator; true when a method is chosen.
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    // The 100 ms tick after a method change: the boxes enabled and the trees laid out.
    void OnUpdateTimer();

private:
    uint8_t Method() const;
    uint32_t TopEvent() const;
    bool Refuse(const char* title, const char* text);

    CRMComm* m_pRMComm;
    CStartingGridCreator& m_creator;
    unsigned m_imageStrip = 0;
    QTimer* m_timer = nullptr;  // child: the one-shot update
};

class CStartingGridFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11150;
    static constexpr int kResultsLabelId = 11190;
    static constexpr int kListId = 11191;
    static constexpr int kHintId = 11192;
    static constexpr int kStateId = 11193;

    CStartingGridFinishPage(CRMComm* comm, CDMComm* dmComm, CStartingGridCreator& creator, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    // Asked every 100 ms by the frame: the creator's progress, and its end when the source stays silent.
    bool CanGoNext() override;
    bool CanCancel() override { return m_creator.HasFailed(); }
    bool IsFinish() override { return m_creator.IsDone(); }
    bool AutoAdvance() override { return m_creator.m_preset != 0 && m_creator.IsDone(); }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CRMComm* m_pRMComm;
    CDMComm* m_pDMComm;
    CStartingGridCreator& m_creator;
    bool m_failureShown = false;
};

class CStartingGridWizardDialog : public CZTLWizardDialog {
public:
    explicit CStartingGridWizardDialog(QWidget* parent = nullptr);

    void SetComms(CDMComm* dmComm, CRMComm* rmComm)
    {
        m_pDMComm = dmComm;
        m_pRMComm = rmComm;
    }
    void SetImageStrip(unsigned bitmapId) { m_imageStrip = bitmapId; }
    void SetRun(uint32_t runId) { m_creator.SetTarget(runId); }
    // A grid on the result of the source, made unattended.
    void PresetSource(uint32_t source);
    uint32_t GetRun() const { return m_creator.GetTarget(); }
    CStartingGridCreator& GetCreator() { return m_creator; }

protected:
    void CreatePages() override;

private:
    CRMComm* m_pRMComm = nullptr;
    CDMComm* m_pDMComm = nullptr;
    unsigned m_imageStrip = 0;
    CStartingGridCreator m_creator;
};

// The wizard as the dialog library's starting-grid wizard.
void RegisterStartingGridDialogs();

}  // namespace ravelo
