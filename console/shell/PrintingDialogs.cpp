#include "console/shell/PrintingDialogs.h"

#include "Libraries/Printing/PrintPreview.h"
#include "Libraries/Printing/PrintTemplateDialog.h"
#include "console/shell/DialogLib.h"

namespace ravelo {

void RegisterPrintingDialogs()
{
    RegisterDialogFactory(EDialogKind::kPrintTemplate, [](CDialogLib& lib, const SDialogRequest& request) {
        CParameters parameters = request.parameters;
        parameters.Remove("Selection");
        CPrintTemplateDialog dialog(lib.GetPrintPreview());
        dialog.Setup(lib.GetRMComm(), lib.GetWFComm(), request.text, parameters, nullptr);
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
}

}  // namespace ravelo
