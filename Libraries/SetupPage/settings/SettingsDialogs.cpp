/*
 * Registers three factories with the dialog library, after the texts they need. Each factory
 * builds its dialog on the stack from the library's own objects, runs it modally and returns the
 * result code; the request passed in is ignored.
 */
#include "Libraries/SetupPage/settings/SettingsDialogs.h"

#include "Libraries/SetupPage/settings/GeneralMessageDialog.h"
#include "Libraries/SetupPage/settings/GeneralSettingsDialog.h"
#include "Libraries/SetupPage/settings/NotificationsDialog.h"
#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "console/shell/DialogLib.h"

namespace ravelo {

void RegisterSettingsDialogs()
{
    RegisterSettingsTexts();
    RegisterDialogFactory(EDialogKind::kGeneralSettings, [](CDialogLib& library, const SDialogRequest&) {
        CGeneralSettingsDialog dialog(library.GetRMComm(), library.GetN6Comm(), library.GetDMComm());
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
    RegisterDialogFactory(EDialogKind::kNotifications, [](CDialogLib& library, const SDialogRequest&) {
        CNotificationsDialog dialog(library.GetModule(), library.GetRMComm());
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
    // With no message to show, the result goes back with shown set to false and no dialog is
    // built, so the caller can tell this from a dialog that was closed. The do-not-show-again
    // choice is read after the modal loop ends.
    RegisterDialogFactory(EDialogKind::kWhatIsNew, [](CDialogLib& library, const SDialogRequest&) {
        SDialogResult result;
        result.shown = WhatIsNewDialog::HasMessage();
        if (!result.shown)
            return result;
        WhatIsNewDialog dialog(library.GetRMComm());
        result.code = dialog.DoModal();
        result.flag = dialog.GetDoNotShowAgain();
        return result;
    });
}

}  // namespace ravelo
