/*
 * Registers a factory that runs the print template dialog modally and returns its exit code as the
 * result.
 */
#include "console/shell/PrintingDialogs.h"

#include "Libraries/Printing/PrintPreview.h"
#include "Libraries/Printing/PrintTemplateDialog.h"
#include "console/shell/DialogLib.h"

namespace ravelo {

void RegisterPrintingDialogs()
{
    // A factory registered before the console starts (a scripted console) stays.
    if (HasDialogFactory(EDialogKind::kPrintTemplate))
        return;
    RegisterDialogFactory(EDialogKind::kPrintTemplate, [](CDialogLib& lib, const SDialogRequest& request) {
        // The request is const, so the entry is removed from a copy and the dialog never receives
        // "Selection".
        CParameters parameters = request.parameters;
        parameters.Remove("Selection");
        CPrintTemplateDialog dialog(lib.GetPrintPreview());
        dialog.Setup(lib.GetRMComm(), lib.GetWFComm(), request.text, parameters, nullptr);
        SDialogResult result;
        // Blocks until the dialog closes; the dialog then dies with this scope.
        result.code = dialog.DoModal();
        return result;
    });
}

}  // namespace ravelo
