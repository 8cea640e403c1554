/*
 * Registers two factories with the dialog library, each of which builds a printing dialog from a
 * request, runs it modally and returns its result code. Registration has to come after any
 * replacement factory, since a kind that already has one is left alone.
 */
#include "RaveloConsole/PrintingDialogs.h"

#include "Libraries/Printing/DesignerPreviewDlg.h"
#include "Libraries/Printing/PrintPreview.h"
#include "Libraries/Printing/PrintTemplateDialog.h"
#include "Libraries/Printing/TemplateReportEngine.h"
#include "console/shell/DialogLib.h"

namespace ravelo {

void RegisterPrintingDialogs()
{
    // A factory registered before the console starts (a scripted console) stays.
    if (!HasDialogFactory(EDialogKind::kDesignerPreview))
        RegisterDialogFactory(EDialogKind::kDesignerPreview, [](CDialogLib& lib, const SDialogRequest& request) {
            // The console's one report engine; its jobs end with their designer.
            static CTemplateReportEngine engine;
            SDialogResult result;
            // The designer cannot work without its parameters, so a request lacking them returns a
            // default result and opens nothing. The object must really be a CParameters, as the
            // cast below does not check it.
            if (request.object == nullptr)
                return result;
            CDesignerPreviewDlg dialog(lib.GetRMComm(), *static_cast<const CParameters*>(request.object), engine);
            result.code = dialog.DoModal();
            return result;
        });
    if (HasDialogFactory(EDialogKind::kPrintTemplate))
        return;
    RegisterDialogFactory(EDialogKind::kPrintTemplate, [](CDialogLib& lib, const SDialogRequest& request) {
        // A copy, so that removing the selection leaves the caller's request as it was.
        CParameters parameters = request.parameters;
        parameters.Remove("Selection");
        CPrintTemplateDialog dialog(ConsolePrintPreview(lib));
        dialog.Setup(lib.GetRMComm(), lib.GetWFComm(), request.text, parameters, nullptr);
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
}

}  // namespace ravelo
