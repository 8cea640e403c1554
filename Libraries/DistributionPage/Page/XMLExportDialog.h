#pragma once
// The XML export's settings and owner: the four XML result pages and the view export, all
// writing into one folder while enabled; both kept in the profile. Modeless, hidden until the
// page shows it; the outputs live as long as the dialog. GUI thread.

#include <memory>
#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseRun;
class CRDSServerTable;
class CRMComm;
class CXMLViewExport;

class CXMLExportDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 18590;
    static constexpr int kEnable = 18606;
    static constexpr int kFolder = 12094;
    static constexpr int kBrowse = 12095;
    static constexpr int kPageCount = 4;

    explicit CXMLExportDialog(CRMComm* rmComm, QWidget* parent = nullptr);
    ~CXMLExportDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnBrowse();
    void SelectRun(CBaseRun* run);

    bool IsEnabled() const { return m_enabled != 0; }
    const std::string& GetFolder() const { return m_folder; }
    CRDSServerTable* GetPage(int index) const { return m_pages[index].get(); }
    CXMLViewExport* GetViewExport() const { return m_viewExport.get(); }

private:
    void Apply();

    CRMComm* m_rmComm;
    std::string m_folder;
    int32_t m_enabled = 0;
    std::unique_ptr<CRDSServerTable> m_pages[kPageCount];
    std::unique_ptr<CXMLViewExport> m_viewExport;
};

void RegisterXMLExportDialogTemplate();

}  // namespace ravelo
