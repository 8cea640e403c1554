/*
 * Binds the view, sorting, row and decimal settings of a result table to a dialog page that also
 * observes the view it opens. OnInitDialog fills the controls from the table and then opens the
 * selected view. When that view reports itself opened, OnViewOpened fills the sort list from its
 * columns, applies the page and notifies the sheet. m_sortKeys runs parallel to the sort list, so
 * a list index leads back to a column key. m_pList stays null for a control that is not a table,
 * and the code that touches the table is then skipped.
 */
#include "Libraries/ResultMonitor/ListViewPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultPropertiesDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/SpinButtonCtrl.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

using Page = CListViewPage;

// Ties an edit to its spin and to the range OnInitDialog gives that spin.
struct SNumber {
    int edit;
    int spin;
    int lower;
    int upper;
};
// The order must match the values array in OnInitDialog, which is read with the same index. The
// start row begins at 1 because the page counts rows from 1 and the table from 0.
constexpr SNumber kNumbers[] = {{Page::kStartRow, 19564, 1, 9999},
                                {Page::kPaging, 19566, 0, 10000},
                                {Page::kSectionDecimals, 19568, 0, 4},
                                {Page::kSpeedDecimals, 19570, 0, 4}};

// The controls are created under the ids by which the other methods look them up. The captions are
// text keys at this point; OnInitDialog has them translated.
void BuildListViewPage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* view = new QGroupBox(QStringLiteral("lgLabel_Template"), &d);
    auto* grid = new QGridLayout(view);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Select_Template:", DialogControl<CUTF8ComboBox>(d, Page::kView));
    column->addWidget(view);

    auto* sort = new QGroupBox(QStringLiteral("lgLabel_Columns"), &d);
    grid = new QGridLayout(sort);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Sort_Column:", DialogControl<CUTF8ComboBox>(d, Page::kSortColumn));
    grid->addWidget(DialogControl<QCheckBox>(d, Page::kSortAscending, "lgLabel_Sort_Ascending"), 1, 1);
    column->addWidget(sort);

    auto* rows = new QGroupBox(QStringLiteral("lgLabel_Rows"), &d);
    grid = new QGridLayout(rows);
    grid->addWidget(DialogControl<QCheckBox>(d, Page::kShowGroups, "lgButton_Show_Groups"), 0, 0, 1, 2);
    pagelayout::AddRow(d, grid, 1, "lgLabel_Start_at_Row:", pagelayout::NumberField(d, Page::kStartRow, 19564));
    grid->addWidget(DialogControl<QCheckBox>(d, Page::kStartAtBottom, "lgLabel_Start_at_Bottom"), 2, 1);
    QWidget* paging = pagelayout::NumberField(d, Page::kPaging, 19566);
    // The unit right after the number, before the field's stretch.
    static_cast<QHBoxLayout*>(paging->layout())->insertWidget(2, DialogControl<CUTF8Static>(d, -1, "lgLabel_Seconds"));
    pagelayout::AddRow(d, grid, 3, "lgLabel_Paging_in_Seconds", paging);
    column->addWidget(rows);

    auto* decimals = new QGroupBox(QStringLiteral("Decimals"), &d);
    grid = new QGridLayout(decimals);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Section_Time:", pagelayout::NumberField(d, Page::kSectionDecimals, 19568));
    pagelayout::AddRow(d, grid, 1, "lgLabel_Section_Speed:", pagelayout::NumberField(d, Page::kSpeedDecimals, 19570));
    column->addWidget(decimals);
    column->addStretch(1);
}

}  // namespace

CListViewPage::CListViewPage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    // A function-local static is initialised once, so the first page constructed registers the
    // template and later ones do not repeat it.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildListViewPage);
        return true;
    }();
    (void)registered;
}

// Stops observing a view that is still held, since it must not report to a page that no longer
// exists.
CListViewPage::~CListViewPage()
{
    if (m_pView != nullptr)
        DetachView(m_pView);
}

std::string CListViewPage::GetCaption() { return TranslateKey("lgLabel_View"); }

// The element name is tested first because static_cast checks nothing itself. Another kind of
// control, or none, leaves m_pList null.
void CListViewPage::SetControl(CResultControl* control)
{
    m_pList =
        control != nullptr && control->GetElementName() == "table" ? static_cast<CResultListCtrl*>(control) : nullptr;
}

bool CListViewPage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    connect(PageItem<CUTF8ComboBox>(*this, kView), QOverload<int>::of(&QComboBox::activated), this,
            [this] { OnViewSelected(); });
    if (m_pList != nullptr) {
        auto* views = PageItem<CUTF8ComboBox>(*this, kView);
        // The combo index equals the index of the available view; OpenSelectedView and Apply rely
        // on this to turn a selection back into a name.
        for (int i = 0; i < CResultListCtrl::kAvailableViewCount; ++i) {
            const std::string name = CResultListCtrl::GetAvailableViewName(i);
            views->AddStringUTF8(TranslateKey(name).c_str());
            if (name == m_pList->m_view)
                views->SetCurSel(i);
        }
        // A QComboBox makes its first item current when it is filled from empty, so a table whose
        // view is not in the list would seem to show the first one. The selection is cleared
        // instead, and OpenSelectedView then opens nothing.
        if (views->GetCurSel() >= 0 && CResultListCtrl::GetAvailableViewName(views->GetCurSel()) != m_pList->m_view)
            views->SetCurSel(-1);
        PageItem<QCheckBox>(*this, kSortAscending)->setChecked(m_pList->m_nSortAscending != 0);
        PageItem<QCheckBox>(*this, kShowGroups)->setChecked(m_pList->m_nShowGroups != 0);
        // Same order as kNumbers. A stored start row of 0 is shown as 1.
        const int values[] = {m_pList->m_nStartRow + 1, m_pList->m_nPaging, m_pList->m_nSectionDecimals,
                              m_pList->m_nSpeedDecimals};
        for (size_t i = 0; i < std::size(kNumbers); ++i)
            PageItem<QLineEdit>(*this, kNumbers[i].edit)->setText(QString::number(values[i]));
        PageItem<QCheckBox>(*this, kStartAtBottom)->setChecked(m_pList->m_nStartAtBottom != 0);
    }
    for (const SNumber& n : kNumbers)
        PageItem<CSpinButtonCtrl>(*this, n.spin)->SetRange(n.lower, n.upper);
    // This comes last because OnViewOpened calls Apply, which writes the fields back to the table;
    // they must hold the table's values by then.
    if (m_pList != nullptr)
        OpenSelectedView();
    return true;
}

// Replaces the observed view by the selected one. Without a selection the current view is kept;
// without a merge or run id, or without a connection, the old view is released and none takes its
// place.
void CListViewPage::OpenSelectedView()
{
    const int selected = PageItem<CUTF8ComboBox>(*this, kView)->GetCurSel();
    if (m_pList == nullptr || selected < 0)
        return;
    const std::string name = CResultListCtrl::GetAvailableViewName(selected);
    if (m_pView != nullptr) {
        // The member is cleared before the detach, so a notification arriving meanwhile no longer
        // matches m_pView and is ignored.
        CTTView* old = m_pView;
        m_pView = nullptr;
        DetachView(old);
    }
    // The id the table itself shows: its merge, else its run, so a merge table gets a sort list.
    const int32_t id = m_pList->GetMergeId() != -1 ? m_pList->GetMergeId() : m_pList->GetRunId();
    if (id == -1 || m_pList->GetComm() == nullptr)
        return;
    CParameters parameters;
    parameters.SetInt("UniqueID", id);
    // Stored before AttachView, because OnViewOpened accepts only the view m_pView points to.
    m_pView = m_pList->GetComm()->GetView(name, false, parameters, 0);
    AttachView(m_pView);
}

void CListViewPage::OnViewOpened(CTTView& view)
{
    if (&view != m_pView || m_pList == nullptr)
        return;
    auto* sort = PageItem<CUTF8ComboBox>(*this, kSortColumn);
    sort->clear();
    // Keys and list entries are cleared and refilled together, so that entry i keeps belonging to
    // key i.
    m_sortKeys.clear();
    for (int i = 0; i < view.GetColumnCount(); ++i) {
        const CTTColumn* column = view.GetColumn(i);
        sort->AddStringUTF8(column->GetCaption().c_str());
        m_sortKeys.push_back(column->GetKey());
        if (column->GetKey() == m_pList->m_sortColumn)
            sort->SetCurSel(i);
    }
    // If the table's sort column does not occur in this view, the first column takes over and the
    // Apply below stores it.
    if (sort->GetCurSel() < 0 && sort->GetCount() > 0)
        sort->SetCurSel(0);
    Apply();
    NotifySheet();
}

// The view itself is going away, so the pointer is dropped without a detach and the destructor
// finds nothing to release.
void CListViewPage::OnViewDeleted(CTTView& view)
{
    if (m_pView == &view)
        m_pView = nullptr;
}

// Apply stores the new view name without waiting for the columns; OnViewOpened applies once more
// when they are known.
void CListViewPage::OnViewSelected()
{
    OpenSelectedView();
    Apply();
}

void CListViewPage::Apply()
{
    if (m_pList == nullptr)
        return;
    auto number = [this](int id) { return LeadingNumber(QStringToUtf8(PageItem<QLineEdit>(*this, id)->text())); };
    m_pList->m_nSectionDecimals = number(kSectionDecimals);
    m_pList->m_nSpeedDecimals = number(kSpeedDecimals);
    const int view = PageItem<CUTF8ComboBox>(*this, kView)->GetCurSel();
    const int sort = PageItem<CUTF8ComboBox>(*this, kSortColumn)->GetCurSel();
    const std::string viewName = view >= 0 ? CResultListCtrl::GetAvailableViewName(view) : std::string();
    // With no sort entry selected, or an index beyond the known keys, the table gets an empty sort
    // key.
    const std::string sortKey =
        sort >= 0 && sort < static_cast<int>(m_sortKeys.size()) ? m_sortKeys[static_cast<size_t>(sort)] : std::string();
    m_pList->SetViewSettings(viewName, sortKey, PageItem<QCheckBox>(*this, kSortAscending)->isChecked() ? 1 : 0,
                             PageItem<QCheckBox>(*this, kShowGroups)->isChecked() ? 1 : 0);
    // Reverses the shift made in OnInitDialog: 25 on the page is stored as 24.
    m_pList->m_nStartRow = number(kStartRow) - 1;
    m_pList->m_nPaging = number(kPaging);
    m_pList->m_nStartAtBottom = PageItem<QCheckBox>(*this, kStartAtBottom)->isChecked() ? 1 : 0;
}

}  // namespace ravelo
