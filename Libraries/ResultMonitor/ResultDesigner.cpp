/*
 * Fills the table of callbacks through which controls and the theme open their dialogs. Each
 * callback builds its dialog on the stack, runs it modally and turns the outcome into a plain
 * return value, so callers need no dialog headers. The last installer runs the other two first, so
 * one call to it sets every entry. Installing again simply replaces the callbacks, which capture
 * nothing.
 */
#include "Libraries/ResultMonitor/ResultDesigner.h"

#include <memory>

#include <QApplication>
#include <QWidget>

#include "Libraries/ResultMonitor/BaseSettingsPage.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/EditBackgroundDialog.h"
#include "Libraries/ResultMonitor/EditSequenceDialog.h"
#include "Libraries/ResultMonitor/EditThemeDialog.h"
#include "Libraries/ResultMonitor/NewControlDialog.h"
#include "Libraries/ResultMonitor/ResultPropertiesDialog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "Libraries/ResultMonitor/SelectSequenceDialog.h"
#include "Libraries/ResultMonitor/SequenceEditorDialog.h"

namespace ravelo {

CResultDesigner& ResultDesigner()
{
    // Built on the first call, so code that runs during static initialisation can use it too.
    static CResultDesigner designer;
    return designer;
}

void InstallPaneDialogs(CResultDesigner& designer)
{
    designer.chooseNewControl = [](QObject* parent) {
        // A parent that is null or no widget casts to null, and the dialog then gets no parent
        // window.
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
        // Declared before the dialog so that the pages outlive it: locals are destroyed in reverse
        // order, and the dialog gets only raw pointers.
        std::vector<std::unique_ptr<CBaseSettingsPage>> made;
        // A page kind for which no page is created is skipped; the others keep the order the
        // control asked for.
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

void InstallSequenceDesigner(CResultDesigner& designer)
{
    InstallPaneDialogs(designer);
    InstallPropertiesDialog(designer);
    designer.editSequence = [](CResultSequence& sequence) {
        CEditSequenceDialog dialog(&sequence, sequence.GetCatalog(), sequence.parentWidget());
        return dialog.DoModal() == IDOK;
    };
    designer.editTheme = [](CResultTheme& theme) {
        // This entry has no parent argument, so the active window stands in; it is null when no
        // window of the application has the focus.
        CEditThemeDialog dialog(&theme, QApplication::activeWindow());
        dialog.DoModal();
    };
    designer.selectTheme = [](QObject* parent, CResultMonitorCatalog& catalog) {
        return SelectTheme(&catalog, qobject_cast<QWidget*>(parent));
    };
    designer.selectSequence = [](QObject* parent, CResultMonitorCatalog& catalog, CRMComm* comm,
                                 CMonitorInfo* monitor) -> const CAvailableSequence* {
        return SelectSequence(&catalog, comm, monitor, -1, qobject_cast<QWidget*>(parent));
    };
    designer.editSequenceFile = [](CRMComm* comm, CResultMonitorCatalog& catalog, const std::string& fileName,
                                   int32_t id) { RunSequenceEditor(comm, &catalog, fileName, id); };
}

}  // namespace ravelo
