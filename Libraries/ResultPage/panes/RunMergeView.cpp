/*
 * Holds a run pane and a merge pane on the same area and shows at most one of them. ShowRun and
 * ShowMerge switch panes, and the toolbar-like calls (Export, Print, ShowColumns, SetTrackChart)
 * look at which pane is shown to decide where to go. SetComms has to come before a run or merge is
 * shown, because it creates the panes and gives them their data.
 */
#include "Libraries/ResultPage/panes/RunMergeView.h"

#include <algorithm>

#include <QResizeEvent>

#include "Libraries/ResultPage/panes/MergeResultDialog.h"
#include "Libraries/ResultPage/panes/MergeResultListCtrl.h"
#include "Libraries/ResultPage/panes/RunResultDialog.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMReportListCtrl.h"
#include "console/widgets/RMRunResultListCtrl.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"

namespace ravelo {

namespace {

// The template is empty because the constructor makes the panes itself; it is registered so that
// the id passed to the base class is known.
const bool kRegistered = (RegisterDialogTemplate(CRunMergeView::kTemplateId, [](CZTLDialog&) {}), true);

bool IsResultTab(int code)
{
    return code == CRunResultDialog::kTabResults || code == CRunResultDialog::kTabResultsByClass;
}

}  // namespace

CRunMergeView::CRunMergeView(QWidget* parent) : CZTLFormView(kTemplateId, parent)
{
    setWindowFlags(Qt::Widget);
    setObjectName(QString::number(kTemplateId));
    m_runPane = new CRunResultDialog(this);
    m_mergePane = new CMergeResultDialog(this);
    for (CZTLDialog* pane : {static_cast<CZTLDialog*>(m_runPane), static_cast<CZTLDialog*>(m_mergePane)}) {
        // A dialog is a window of its own by default; the plain widget flag embeds it in this
        // view.
        pane->setWindowFlags(Qt::Widget);
        pane->hide();
    }
}

CRunMergeView::~CRunMergeView() = default;

void CRunMergeView::SetComms(CBaseModule* mainModule, CRMComm* comm)
{
    m_main = mainModule;
    m_comm = comm;
    if (!m_created) {
        // The merge pane is created only if the run pane was. After a failure m_created stays
        // false and the next SetComms tries again.
        m_created = m_runPane->Create() && m_mergePane->Create();
        m_runPane->hide();
        m_mergePane->hide();
    }
    m_runPane->SetComm(mainModule, comm);
    m_mergePane->SetComm(mainModule, comm);
    Layout();
}

// isHidden() reports the pane's own state, so a pane counts as shown even while a parent is not
// yet on screen; isVisible() would say no.
bool CRunMergeView::IsRunPaneShown() const { return !m_runPane->isHidden(); }
bool CRunMergeView::IsMergePaneShown() const { return !m_mergePane->isHidden(); }

void CRunMergeView::Clear()
{
    m_mergePane->Clear();
    m_runPane->Clear();
    m_mergePane->hide();
    m_runPane->hide();
}

void CRunMergeView::ShowRun(CBaseRun* run, const std::string& classFilter)
{
    m_runPane->show();
    m_mergePane->hide();
    m_runPane->ShowRun(run, classFilter);
    // The other pane is emptied last, when it is already hidden, so its clearing is not seen.
    m_mergePane->Clear();
}

void CRunMergeView::ShowMerge(CBaseMerge* merge, const std::string& classFilter)
{
    m_mergePane->show();
    m_runPane->hide();
    m_mergePane->ShowMerge(merge, classFilter);
    m_runPane->Clear();
}

void CRunMergeView::SetTrackChart(bool shown)
{
    if (IsRunPaneShown())
        m_runPane->EnableChart(shown);
}

void CRunMergeView::Export()
{
    CDialogLib* library = CDialogLib::Instance();
    if (IsRunPaneShown()) {
        // The two result tabs share one list, which exports by its own command. Other tabs use the
        // report list, and tab code 0 exports nothing.
        if (IsResultTab(m_runPane->GetOpenTab()))
            m_runPane->GetResultList()->OnCommand(CRMRunResultListCtrl::kExport);
        else if (m_runPane->GetOpenTab() != 0 && m_runPane->GetRun() != nullptr && library != nullptr)
            library->ShowExportDialog(m_runPane->GetRun()->m_id, 0, m_runPane->GetReportList());
    } else if (IsMergePaneShown() && m_mergePane->GetMerge() != nullptr && library != nullptr) {
        library->ShowExportDialog(m_mergePane->GetMerge()->m_id, 0, m_mergePane->GetList());
    }
}

void CRunMergeView::Print()
{
    if (IsRunPaneShown()) {
        if (IsResultTab(m_runPane->GetOpenTab()))
            m_runPane->GetResultList()->OnCommand(CRMRunResultListCtrl::kPrint);
        else if (m_runPane->GetOpenTab() != 0)
            m_runPane->GetReportList()->OnCommand(CRMRunResultListCtrl::kPrint);
    } else if (IsMergePaneShown() && m_mergePane->GetMerge() != nullptr && CDialogLib::Instance() != nullptr) {
        // A merge is printed from the list's view parameters with the template of the merge's
        // type, not through a list command as for a run.
        const CMergeResultListCtrl* list = m_mergePane->GetList();
        CDialogLib::Instance()->PrintWithTemplate(
            list->GetViewParameters(), CMergeResultListCtrl::TemplateOfType(m_mergePane->GetMerge()->m_kind), "");
    }
}

void CRunMergeView::ShowColumns()
{
    if (IsRunPaneShown()) {
        if (IsResultTab(m_runPane->GetOpenTab()))
            m_runPane->GetResultList()->ShowColumnDialog();
        else if (m_runPane->GetOpenTab() != 0)
            m_runPane->GetReportList()->ShowColumnDialog();
    } else if (IsMergePaneShown()) {
        m_mergePane->GetList()->ShowColumnDialog();
    }
}

void CRunMergeView::resizeEvent(QResizeEvent* event)
{
    CZTLFormView::resizeEvent(event);
    Layout();
}

void CRunMergeView::Layout()
{
    // Both panes get the same rectangle, the hidden one too, so switching needs no new layout. Two
    // pixels stay free on the left, and at width 1 the result is 0 rather than -1.
    for (QWidget* pane : {static_cast<QWidget*>(m_mergePane), static_cast<QWidget*>(m_runPane)})
        pane->setGeometry(2, 0, std::max(0, width() - 2), height());
}

}  // namespace ravelo
