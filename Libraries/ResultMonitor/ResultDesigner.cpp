#include "Libraries/ResultMonitor/ResultDesigner.h"

#include <QWidget>

#include "Libraries/ResultMonitor/EditBackgroundDialog.h"
#include "Libraries/ResultMonitor/NewControlDialog.h"

namespace ravelo {

CResultDesigner& ResultDesigner()
{
    static CResultDesigner designer;
    return designer;
}

void InstallPaneDialogs(CResultDesigner& designer)
{
    designer.chooseNewControl = [](QObject* parent) {
        CNewControlDialog dialog(qobject_cast<QWidget*>(parent));
        return dialog.DoModal() == IDOK ? dialog.GetResult() : 0;
    };
    designer.editBackground = [](QObject* parent, CResultTheme& theme, CResultBackground& background) {
        CEditBackgroundDialog dialog(&theme, &background, qobject_cast<QWidget*>(parent));
        dialog.DoModal();
    };
}

}  // namespace ravelo
