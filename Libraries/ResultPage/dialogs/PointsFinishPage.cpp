/*
 * Opens two views in turn when the wizard shows this page: the points object's own view, then a
 * list view of the same run or merge, picked by its context id. Activate is the centre of it; the
 * base class and List() supply the dialog and the list control. SetContext only stores bare
 * pointers, so what they point to has to outlive their use here.
 */
#include "Libraries/ResultPage/dialogs/PointsFinishPage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Libraries/ResultPage/Points.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/kernel/Parameters.h"

namespace ravelo {

namespace {

void BuildFinishPage(CZTLDialog& d)
{
    auto* layout = new QVBoxLayout(&d);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DialogControl<QLabel>(d, -1, "lgLabel_Results:"));
    auto* list = new CRMListCtrl(&d);
    list->setObjectName(QString::number(CPointsFinishPage::kList));
    layout->addWidget(list, 1);
}

}  // namespace

CPointsFinishPage::CPointsFinishPage(QWidget* parent) : CZTLWizardPageCallback(kTemplateId, parent)
{
    // A function-local static runs its initialiser once per process, so the builder is registered
    // a single time however many pages are created.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildFinishPage);
        return true;
    }();
    (void)registered;
}

void CPointsFinishPage::SetContext(CBaseModule* module, CRMComm* comm, CPoints* points)
{
    m_pModule = module;
    m_pComm = comm;
    m_pPoints = points;
}

CRMListCtrl* CPointsFinishPage::List() const { return GetDlgItem<CRMListCtrl>(kList); }

std::string CPointsFinishPage::GetTitle() { return TranslateKey("lgLabel_Points_Finish"); }
std::string CPointsFinishPage::GetSubtitle() { return TranslateKey("lgLabel_Points_Finish_Special"); }

bool CPointsFinishPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    List()->SetComm(nullptr, m_pComm);
    return true;
}

void CPointsFinishPage::Activate(bool active)
{
    // The frame activates every page whenever it shows one: only a change counts.
    if (active == m_bActive)
        return;
    // The new state is stored before the check for missing points, so a repeated call with the
    // same value returns early in that case too.
    m_bActive = active;
    CRMListCtrl* list = List();
    if (!active) {
        list->CloseView();
        return;
    }
    if (m_pPoints == nullptr)
        return;
    m_pPoints->OpenView();
    CParameters parameters;
    parameters.SetUInt("UniqueID", m_pPoints->GetContextId());
    // A run and a merge have different views; both take the id passed as UniqueID.
    list->OpenViewWithParameters(m_pPoints->IsRun() ? "lgView_Results" : "lgView_MergeResults", 0, &parameters, 0);
    for (const char* key : {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Class", "lgHeader_Points"})
        list->ShowViewColumn(key);
    list->SortByViewColumn("lgHeader_Pos");
}

}  // namespace ravelo
