#pragma once
// A tab of the control properties dialog: a child dialog that edits one control. A page for one
// control kind keeps only a control of that kind and otherwise holds none, so that its Apply
// changes nothing.
//
// Thread: the GUI thread.

#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CResultControl;
class CResultPropertiesDialog;

class CBaseSettingsPage : public CZTLDialog {
public:
    // The command a page sends its sheet after applying something other pages show.
    static constexpr int kRefreshCommand = 1025;

    CBaseSettingsPage(unsigned templateId, QWidget* parent) : CZTLDialog(templateId, parent) {}

    // Writes the page's values into its control; nothing without one.
    virtual void Apply() = 0;
    // Re-reads what another page may have changed; each time the page is shown.
    virtual void Refresh() {}
    virtual void SetControl(CResultControl* control) = 0;
    void SetSheet(CResultPropertiesDialog* sheet) { m_pSheet = sheet; }
    // The tab text, translated.
    virtual std::string GetCaption() = 0;

protected:
    // Asks the sheet to refresh every page.
    void NotifySheet();

    CResultPropertiesDialog* m_pSheet = nullptr;
};

}  // namespace ravelo
