#include "Libraries/ResultMonitor/ResultDesigner.h"

#include <memory>

#include <QWidget>

#include "Libraries/ResultMonitor/BaseSettingsPage.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/EditBackgroundDialog.h"
#include "Libraries/ResultMonitor/NewControlDialog.h"
#include "Libraries/ResultMonitor/ResultPropertiesDialog.h"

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

void InstallPropertiesDialog(CResultDesigner& designer)
{
    designer.showProperties = [](QObject* parent, CResultControl& control, const std::vector<EResultPage>& pages) {
        std::vector<std::unique_ptr<CBaseSettingsPage>> made;
        for (EResultPage page : pages)
            if (auto created = CreatePropertyPage(page))
                made.push_back(std::move(created));
        CResultPropertiesDialog dialog(qobject_cast<QWidget*>(parent));
        dialog.SetControl(&control);
        for (const auto& page : made)
            dialog.AddPage(page.get());
        return dialog.DoModal() == IDOK;
    };
}

}  // namespace ravelo
