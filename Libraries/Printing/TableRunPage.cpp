/*
 * Lets the user pick the run and the view a table shows, and opens that view on the table when the
 * settings are applied. OnInitDialog fills the controls from the table and connects the signals;
 * ApplyRunSettings reads the controls back, closes the old view and opens the new one. SetTable
 * has to come before both. The CRMComm pointer may be null, in which case the run tree and view
 * list stay unfilled and no view is opened.
 */
#include "Libraries/Printing/TableRunPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>

#include "Libraries/Printing/LapchartProperties.h"
#include "Libraries/Printing/LinePropDlg.h"
#include "Libraries/Printing/Table.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

using P = CTableRunPage;

// Upper limit of the lap and start position spins, whose own default would stop at 99.
constexpr int kLargest = 999999;

// Places two group boxes side by side, with the run tree over the left one and a nested grid of
// labelled fields over the right one. Labels that UpdateViewControls hides have an id of their
// own; a label created with -1 is not looked up again.
void BuildTableRunPage(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    auto* tree = DialogControl<CRMTreeCtrl>(d, P::kRunTree);
    tree->setHeaderHidden(true);
    tree->setMinimumSize(240, 260);
    grid->addWidget(DialogControl<QGroupBox>(d, 17646, "lgCombo_Data_Settings"), 0, 0, 4, 1);
    grid->addWidget(tree, 1, 0);
    grid->addWidget(DialogControl<QCheckBox>(d, P::kAlwaysConnect, "lgLabel_Always_connect_run"), 2, 0);
    grid->setRowMinimumHeight(0, 18);
    grid->addWidget(DialogControl<QGroupBox>(d, 17643, "lgTitle_Template_Settings"), 0, 1, 4, 2);
    auto* fields = new QGridLayout();
    int row = 0;
    const auto add = [&](QWidget* label, QWidget* field) {
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row++, 1);
    };
    add(DialogControl<CUTF8Static>(d, 17644, "View"), DialogControl<CUTF8ComboBox>(d, P::kViewList));
    add(DialogControl<CUTF8Static>(d, P::kSectionLabel, "lgLabel_Section"),
        DialogControl<CUTF8ComboBox>(d, P::kSectionList));
    add(DialogControl<CUTF8Static>(d, P::kCompetitorLabel, "lgLabel_Competitor"),
        DialogControl<CUTF8ComboBox>(d, P::kCompetitorList));
    for (const auto& [label, labelId, edit, spin] :
         {std::tuple{"lgLabel_Lap", P::kLapLabel, P::kLapEdit, P::kLapSpin},
          std::tuple{"lgHeader_Start_Pos", 17647, P::kStartEdit, P::kStartSpin}}) {
        auto* line = new QHBoxLayout();
        line->addWidget(DialogControl<CUTF8Edit>(d, edit));
        auto* buttons = DialogControl<QSpinBox>(d, spin);
        // Both numbers start at 1 on the page, so a stored lap number of 0 is shown as 1.
        buttons->setRange(1, kLargest);
        line->addWidget(buttons);
        fields->addWidget(DialogControl<CUTF8Static>(d, labelId, label), row, 0);
        fields->addLayout(line, row++, 1);
    }
    add(DialogControl<CUTF8Static>(d, -1, "lgLabel_Sort_Column"), DialogControl<CUTF8ComboBox>(d, P::kSortColumn));
    add(DialogControl<CUTF8Static>(d, -1, "lgLabel_SortMode"), DialogControl<CUTF8ComboBox>(d, P::kSortMode));
    fields->addWidget(DialogControl<QCheckBox>(d, P::kReversed, "lgButton_Show_Reversed"), row++, 0, 1, 2);
    fields->addWidget(DialogControl<QCheckBox>(d, P::kAutoCreatePages, "Auto Create Pages"), row++, 0, 1, 2);
    grid->addLayout(fields, 1, 1, 2, 1);
    grid->setColumnMinimumWidth(2, 8);
}

}  // namespace

CTableRunPage::CTableRunPage(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildTableRunPage);
        return true;
    }();
    (void)registered;
}

void CTableRunPage::SetTable(CRMComm* rmComm, CTable* table)
{
    m_rmComm = rmComm;
    m_table = table;
}

// Fills the controls first and connects the tree's selection signal afterwards. Selecting the
// table's run while opening therefore does not run the handler, which would reset the table's
// competitor id to -1.
bool CTableRunPage::OnInitDialog()
{
    if (!CZTLDialog::OnInitDialog())
        return false;
    auto* tree = GetDlgItem<CRMTreeCtrl>(kRunTree);
    tree->SetData(m_rmComm);
    tree->LoadImages(CLapchartProperties::kTreeImages);
    tree->Setup(true, false, 0, true);
    tree->SetOptions(true, true);
    if (m_rmComm != nullptr) {
        tree->Subscribe(true);
        tree->Rebuild();
        tree->SelectRun(static_cast<uint32_t>(m_table->m_runId));
    }
    auto* views = GetDlgItem<CUTF8ComboBox>(kViewList);
    views->clear();
    const std::vector<std::string> names = m_rmComm != nullptr ? m_rmComm->GetViewNames() : std::vector<std::string>();
    for (size_t i = 0; i < names.size(); ++i) {
        // Each item carries its index in GetViewNames as data, which ApplyRunSettings uses to find
        // the name again. If the table's view name is not in the list, the first item stays
        // current.
        views->addItem(QString::fromStdString(names[i]), static_cast<int>(i));
        if (names[i] == m_table->m_viewName)
            views->setCurrentIndex(static_cast<int>(i));
    }
    auto* sortColumns = GetDlgItem<CUTF8ComboBox>(kSortColumn);
    sortColumns->clear();
    sortColumns->addItem(QStringLiteral("Default"), -1);
    if (const CTTView* view = m_table->GetView())
        for (int i = 0; i < view->GetColumnCount(); ++i)
            sortColumns->addItem(QString::fromStdString(view->GetColumn(i)->GetCaption()), i);
    // "Default" takes item 0 and stands for column -1, so an item's index is its column plus one.
    // With five columns the list has six items: column 2 selects item 3, while a stored column 7
    // fails the test 8 < 6 and falls back to "Default". A table without a view offers "Default"
    // alone.
    sortColumns->setCurrentIndex(m_table->m_sortColumn + 1 < sortColumns->count() ? m_table->m_sortColumn + 1 : 0);
    auto* always = GetDlgItem<QCheckBox>(kAlwaysConnect);
    always->setChecked(m_table->m_followActiveRun != 0);
    GetDlgItem<QCheckBox>(kReversed)->setChecked(m_table->m_reversedOrder != 0);
    GetDlgItem<QCheckBox>(kAutoCreatePages)->setChecked(m_table->m_autoCreatePages != 0);
    // The toggled signal reports changes only, so the starting state has to be applied by hand.
    tree->setEnabled(!always->isChecked());
    connect(always, &QCheckBox::toggled, tree, [tree](bool on) { tree->setEnabled(!on); });
    // The table counts start positions from 0 and the page from 1: a stored 0 is shown as 1, and
    // ApplyRunSettings subtracts the one again.
    for (const auto& [edit, spin, value] : {std::tuple{kStartEdit, kStartSpin, m_table->m_startPosition + 1},
                                            std::tuple{kLapEdit, kLapSpin, m_table->m_lapNumber}}) {
        auto* field = GetDlgItem<CUTF8Edit>(edit);
        auto* buttons = GetDlgItem<QSpinBox>(spin);
        PairEditWithSpin(field, buttons);
        buttons->setValue(value);
        field->setText(QString::number(buttons->value()));
    }
    UpdateViewControls();
    connect(tree, &QTreeWidget::itemSelectionChanged, this, [this, tree] {
        m_table->m_runId = static_cast<int32_t>(tree->GetSelectedRunId());
        m_table->m_competitorId = -1;
        UpdateViewControls();
    });
    auto* modes = GetDlgItem<CUTF8ComboBox>(kSortMode);
    modes->clear();
    for (const char* key : {"lgCombo_Sorted_on_Laps", "lgCombo_Sorted_on_Best_Laptime",
                            "lgCombo_Sorted_on_Laps_per_Class", "lgCombo_Sorted_on_BestTime_per_Class"})
        modes->addItem(QString::fromStdString(TranslateKey(key)));
    // Modes 1 to 3 select their own item. Anything else, including the -1 stored for views other
    // than the results, selects the first.
    modes->setCurrentIndex(m_table->m_sortMode >= 1 && m_table->m_sortMode <= 3 ? m_table->m_sortMode : 0);
    return true;
}

// Hides all view-dependent controls and disables the sort column first, then brings back what the
// current view needs, so nothing is left over from an earlier state. The comparison uses the text
// of the list item, which is the view's name as GetViewNames gives it.
void CTableRunPage::UpdateViewControls()
{
    for (const int id : {kSectionLabel, kSectionList, kCompetitorLabel, kCompetitorList, kLapLabel, kLapEdit, kLapSpin})
        GetDlgItem(id)->hide();
    GetDlgItem(kSortColumn)->setEnabled(false);
    const QString name = GetDlgItem<CUTF8ComboBox>(kViewList)->currentText();
    if (name == QLatin1String("lgView_LapsOfComp")) {
        GetDlgItem(kCompetitorLabel)->show();
        GetDlgItem(kCompetitorList)->show();
    }
    if (name == QLatin1String("lgView_Results"))
        GetDlgItem(kSortColumn)->setEnabled(true);
}

// Stores the plain settings first, then settles the run, and only then opens the view, because the
// view's id comes from the run just stored.
void CTableRunPage::ApplyRunSettings()
{
    auto* tree = GetDlgItem<CRMTreeCtrl>(kRunTree);
    CTable& table = *m_table;
    table.m_reversedOrder = GetDlgItem<QCheckBox>(kReversed)->isChecked() ? 1 : 0;
    table.m_autoCreatePages = GetDlgItem<QCheckBox>(kAutoCreatePages)->isChecked() ? 1 : 0;
    table.m_followActiveRun = GetDlgItem<QCheckBox>(kAlwaysConnect)->isChecked() ? 1 : 0;
    table.m_startPosition = GetDlgItem<QSpinBox>(kStartSpin)->value() - 1;
    table.m_lapNumber = GetDlgItem<QSpinBox>(kLapSpin)->value();
    table.m_sortColumn = GetDlgItem<CUTF8ComboBox>(kSortColumn)->currentIndex() - 1;
    if (table.m_followActiveRun != 0) {
        CBaseRun* active = m_rmComm != nullptr ? m_rmComm->GetActiveRun() : nullptr;
        // Following the active run while there is none stores run 0 and an empty name; the tree
        // selection is ignored in this mode.
        table.m_runId = active != nullptr ? static_cast<int32_t>(active->GetId()) : 0;
        table.m_runName = active != nullptr ? active->GetName() : std::string();
    } else {
        uint32_t id = tree->GetSelectedRunId();
        // A selected merge has no run id, so its merge id is tried next. If neither is selected,
        // kNone is stored as the run and the name stays empty.
        if (id == CRMTreeCtrl::kNone)
            id = tree->GetSelectedMergeId();
        table.m_runId = static_cast<int32_t>(id);
        CBaseRun* run = m_rmComm != nullptr && id != CRMTreeCtrl::kNone ? m_rmComm->GetRun(id) : nullptr;
        table.m_runName = run != nullptr ? run->GetName() : std::string();
    }
    const QVariant section = GetDlgItem<CUTF8ComboBox>(kSectionList)->currentData();
    // A list without a current item returns an invalid value, which is stored as -1.
    table.m_sectionId = section.isValid() ? section.toInt() : -1;
    auto* views = GetDlgItem<CUTF8ComboBox>(kViewList);
    if (views->currentIndex() >= 0 && m_rmComm != nullptr) {
        // The old view is closed before the table gets a new view name and opens the next view.
        if (table.GetView() != nullptr)
            table.CloseView();
        const auto index = static_cast<size_t>(views->currentData().toInt());
        const std::vector<std::string>& names = m_rmComm->GetViewNames();
        const std::string name = index < names.size() ? names[index] : std::string();
        if (!name.empty()) {
            table.m_viewName = name;
            // The competitors view is opened by the selected owner's id, the other views by the
            // run id stored above. With kNone the view name is still stored, but no view is
            // opened.
            const uint32_t id =
                name == "lgView_Competitors" ? tree->GetSelectedOwner() : static_cast<uint32_t>(table.m_runId);
            if (id != CRMTreeCtrl::kNone) {
                table.m_sortMode = name == "lgView_Results" ? GetDlgItem<CUTF8ComboBox>(kSortMode)->currentIndex() : -1;
                table.OpenView(name, CParameters("UniqueID", id));
            }
        }
    }
    table.SyncContinuations();
    // The selected run, merge and owner are read from the tree above, so it can be emptied only at
    // the end.
    ClearTree();
}

void CTableRunPage::ClearTree() { GetDlgItem<CRMTreeCtrl>(kRunTree)->Clear(); }

}  // namespace ravelo
