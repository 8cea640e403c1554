#pragma once
// The competitor import wizard: the source (a file in the ANSI code page or in Unicode, another
// group or run, the competitor database, the N6 server), the file, the group or run, the column
// assignment with its templates, the rows to import, and the result. Nothing changes before the
// create page's Next, which creates the competitors in one commit. Arrivals (a group's or run's
// competitors, the N6 server's list) come through the import object's observers as queued calls
// and move the wizard on by itself. GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/Wizards/ImportCompetitor.h"
#include "console/controls/ZTLWizardDialog.h"
#include "console/widgets/RMListCtrl.h"

class QLineEdit;
class QRadioButton;

namespace ravelo {

class CBaseModule;
class CDMComm;
class CImportCompetitorCreatePage;
class CImportCompetitorFormatPage;
class CRMComm;
class CWFComm;

// The result page's list of the target's competitors.
class CImportCompetitorListCtrl : public CRMListCtrl {
public:
    using CRMListCtrl::CRMListCtrl;
};

class CImportCompetitorGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16107;
    static constexpr int kDatabaseId = 1001;
    static constexpr int kGroupRunId = 1002;
    static constexpr int kFileId = 1003;
    static constexpr int kUnicodeId = 1004;
    static constexpr int kN6Id = 1005;

    CImportCompetitorGeneralPage(CImportCompetitor& import, QWidget* parent);

    bool OnInitDialog() override;
    bool IsSkipped() override;
    void Activate(bool active) override;
    // Sets the source; the N6 server's list is asked for and awaited on this page.
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    bool AutoAdvance() override { return m_ready != 0; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CImportCompetitor& m_import;
    int m_ready = 0;  // the N6 server's list is in
};

class CImportCompetitorFilePage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16104;
    static constexpr int kPathId = 1011;
    static constexpr int kBrowseId = 1012;

    CImportCompetitorFilePage(CImportCompetitor& import, QWidget* parent);

    bool OnInitDialog() override;
    bool IsSkipped() override;
    void Activate(bool) override {}
    // Reads the file; the page stays without a file or when it cannot be read.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void OnBrowse();
    void SetPath(const std::string& path);

private:
    CImportCompetitor& m_import;
    QLineEdit* m_path = nullptr;
};

class CImportCompetitorGroupRunPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16108;
    static constexpr int kTreeId = 1021;
    static constexpr int kEventId = 1022;

    CImportCompetitorGroupRunPage(CImportCompetitor& import, CRMComm* comm, unsigned imageStrip, QWidget* parent);

    bool OnInitDialog() override;
    bool IsSkipped() override;
    void Activate(bool active) override;
    // Asks for the chosen group's or run's competitors; the page moves on once they are in.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    bool AutoAdvance() override;
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    void OnEventChosen();

    CImportCompetitor& m_import;
    CRMComm* m_pComm;
    unsigned m_imageStrip;
    bool m_arrived = false;
};

class CImportCompetitorFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16105;
    static constexpr int kAddedId = 1031;
    static constexpr int kListId = 1032;

    CImportCompetitorFinishPage(CImportCompetitor& import, CRMComm* comm, QWidget* parent);
    ~CImportCompetitorFinishPage() override;

    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    CImportCompetitorListCtrl* List() const;

private:
    CImportCompetitor& m_import;
    CRMComm* m_pComm;
};

class CImportCompetitorDialog : public CZTLWizardDialog {
public:
    CImportCompetitorDialog(CBaseModule* module, CWFComm* fileComm, CRMComm* comm, CDMComm* decoderComm,
                            uint32_t ownerId, unsigned imageStrip = 0);
    ~CImportCompetitorDialog() override;

    CImportCompetitor& GetImport() { return m_import; }
    CImportCompetitorGeneralPage* GetGeneralPage() const { return m_general; }
    CImportCompetitorFilePage* GetFilePage() const { return m_file; }
    CImportCompetitorGroupRunPage* GetGroupRunPage() const { return m_groupRun; }
    CImportCompetitorFormatPage* GetFormatPage() const { return m_format; }
    CImportCompetitorCreatePage* GetCreatePage() const { return m_create; }
    CImportCompetitorFinishPage* GetFinishPage() const { return m_finish; }

protected:
    void CreatePages() override;

private:
    CBaseModule* m_pModule;
    CWFComm* m_pFileComm;
    CRMComm* m_pComm;
    CDMComm* m_pDMComm;
    unsigned m_imageStrip;
    CImportCompetitor m_import;
    // Owned by the wizard frame.
    CImportCompetitorGeneralPage* m_general = nullptr;
    CImportCompetitorFilePage* m_file = nullptr;
    CImportCompetitorGroupRunPage* m_groupRun = nullptr;
    CImportCompetitorFormatPage* m_format = nullptr;
    CImportCompetitorCreatePage* m_create = nullptr;
    CImportCompetitorFinishPage* m_finish = nullptr;
};

// The dialog library's competitor import (the request's id: the target owner).
void RegisterCompetitorImportDialog();

}  // namespace ravelo
