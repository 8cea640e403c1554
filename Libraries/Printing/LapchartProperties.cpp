/*
 * Lets the user pick a run from a tree and opens the lap chart on it. OnInitDialog binds the tree
 * to the client and selects the chart's present run; the chart changes only in OnOK, and both ways
 * out clear the tree before the dialog ends.
 */
#include "Libraries/Printing/LapchartProperties.h"

#include <QGridLayout>

#include "Libraries/Printing/Lapchart.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/kernel/Parameters.h"

namespace ravelo {

namespace {

void BuildLapchartProperties(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("Lapchart properties"));
    auto* grid = new QGridLayout(&d);
    auto* tree = DialogControl<CRMTreeCtrl>(d, CLapchartProperties::kRunTree);
    tree->setHeaderHidden(true);
    tree->setMinimumSize(280, 260);
    grid->addWidget(tree, 0, 0);
    grid->addLayout(DialogOkCancel(d), 1, 0);
}

}  // namespace

// The tree is configured even without a client, but then stays unfilled. Otherwise the run is
// selected last, after the rebuild has put the entries in place.
void BindRunTree(CRMTreeCtrl* tree, CRMComm* rmComm, int32_t runId)
{
    tree->SetData(rmComm);
    tree->LoadImages(CLapchartProperties::kTreeImages);
    tree->Setup(false, false, 0, false);
    tree->SetOptions(false, true);
    if (rmComm == nullptr)
        return;
    tree->Subscribe(false);
    tree->Rebuild();
    tree->SelectRun(static_cast<uint32_t>(runId));
}

CLapchartProperties::CLapchartProperties(CRMComm* rmComm, CLapchart* chart, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_rmComm(rmComm), m_chart(chart)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildLapchartProperties);
        return true;
    }();
    (void)registered;
}

bool CLapchartProperties::OnInitDialog()
{
    if (!CZTLDialog::OnInitDialog())
        return false;
    BindRunTree(GetDlgItem<CRMTreeCtrl>(kRunTree), m_rmComm, m_chart->m_runId);
    return true;
}

void CLapchartProperties::OnOK()
{
    auto* tree = GetDlgItem<CRMTreeCtrl>(kRunTree);
    // The selected id has to be read before Clear empties the tree. OpenView takes it from the
    // parameters as the chart's new run.
    m_chart->OpenView(std::string(), CParameters("UniqueID", tree->GetSelectedRunId()));
    tree->Clear();
    EndDialog(IDOK);
}

void CLapchartProperties::OnCancel()
{
    GetDlgItem<CRMTreeCtrl>(kRunTree)->Clear();
    EndDialog(IDCANCEL);
}

}  // namespace ravelo
