#pragma once
// The properties of one control, a tab per page. The page that is left is applied at every tab
// change, so the screen behind shows the edits at once; OK applies every page, Cancel reads the
// control back from the copy taken when the dialog received it. The pages belong to the caller.
//
// Thread: the GUI thread.

#include <string>
#include <vector>

#include "console/controls/ZTLDialog.h"

class QTabWidget;

namespace ravelo {

class CBaseSettingsPage;
class CResultControl;

class CResultPropertiesDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19506;
    static constexpr int kTabs = 19503;

    explicit CResultPropertiesDialog(QWidget* parent);
    // Gives the pages' windows back to their owner.
    ~CResultPropertiesDialog() override;

    // Takes the copy that Cancel restores and hands the control to the pages added so far.
    void SetControl(CResultControl* control);
    void AddPage(CBaseSettingsPage* page);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTabChanged(int index);
    // kRefreshCommand: every page refreshes.
    void OnCommand(int id);

    CBaseSettingsPage* GetCurrentPage() const { return m_pCurrent; }

private:
    void ShowPage(int index);
    QTabWidget* Tabs() const;

    std::vector<CBaseSettingsPage*> m_pages;
    CBaseSettingsPage* m_pCurrent = nullptr;
    CResultControl* m_pControl = nullptr;
    std::string m_snapshot;
};

}  // namespace ravelo
