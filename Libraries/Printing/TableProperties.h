#pragma once
// The table's properties: the run page and the layout page on two tabs; OK applies the run page,
// then the layout page.
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;
class CTable;
class CTableLayoutPage;
class CTableRunPage;

class CTableProperties : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17561;
    static constexpr int kTabs = 17620;

    CTableProperties(CRMComm* rmComm, CTable* table, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    CTableRunPage* GetRunPage() const { return m_runPage; }
    CTableLayoutPage* GetLayoutPage() const { return m_layoutPage; }

private:
    CRMComm* m_rmComm;
    CTable* m_table;
    // Children of the tab control.
    CTableRunPage* m_runPage = nullptr;
    CTableLayoutPage* m_layoutPage = nullptr;
};

}  // namespace ravelo
