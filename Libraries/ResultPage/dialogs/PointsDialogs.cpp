#include "Libraries/ResultPage/dialogs/PointsDialogs.h"

#include "Libraries/ResultPage/PointsSchemeList.h"
#include "Libraries/ResultPage/dialogs/PointSchemesDialog.h"
#include "Libraries/ResultPage/dialogs/PointsDialog.h"
#include "console/shell/DialogLib.h"

namespace ravelo {

void RegisterPointsDialogs()
{
    // A factory registered before the console starts (a scripted console) stays.
    if (!HasDialogFactory(EDialogKind::kPointsWizard))
        RegisterDialogFactory(EDialogKind::kPointsWizard, [](CDialogLib& lib, const SDialogRequest& request) {
            CPointsDialog wizard(lib.GetModule(), lib.GetWFComm(), lib.GetRMComm(), request.id);
            SDialogResult result;
            result.code = wizard.DoModal();
            return result;
        });
    if (HasDialogFactory(EDialogKind::kPointSchemes))
        return;
    RegisterDialogFactory(EDialogKind::kPointSchemes, [](CDialogLib& lib, const SDialogRequest&) {
        CPointSchemesDialog dialog;
        // The list lives for this run only; its files arrive while the dialog is open.
        CPointsSchemeList list(lib.GetWFComm(), &dialog);
        list.RequestList();
        dialog.SetContext(lib.GetRMComm(), &list, nullptr);
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
}

}  // namespace ravelo
