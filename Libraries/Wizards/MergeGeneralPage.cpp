/*
 * Shows the merge definition in the controls of two wizard pages and writes the operator's choices
 * back into it. Two builder functions lay out the controls under fixed ids, and the page methods
 * fetch them again by id. Combo entries come from constant tables, whose positions or item data
 * translate straight into definition values. Activate loads a page from the shared definition and
 * Validate stores it, but picking another merge method is stored at once because the calculation
 * list depends on it. The requirement page reads the type and calculation method that the first
 * page stored, so its lists are rebuilt on each activation. Requirement values are also remembered
 * in the profile and offered again when that requirement is picked.
 */
#include "Libraries/Wizards/MergeGeneralPage.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>

#include "Libraries/Wizards/MergeDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8Controls.h"
#include "framework/data/BaseField.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Profile section in which the requirement page keeps the last values typed; OnRequirementChanged
// reads it and Validate writes it.
constexpr const char* kSection = "Merge";
constexpr int kCustomFieldType = 3;

// The merge methods in combo order: type, ranking direction (-1: the Invert box decides) and
// whether the tie solver applies.
struct SMergeMethod {
    const char* key;
    int32_t type;
    // 1 and 0 are stored as they stand; a negative value makes StoreMethod read the Invert box
    // instead.
    int32_t descending;
    // Also serves OnMergeMethodChanged as the mark of a points method, which swaps the Invert box
    // for the tie solver.
    bool tieSolver;
};
// The combo index is used directly as an index into this table, and OnInitDialog maps a stored
// definition back to entries 0 to 3 by hand. Reordering or inserting a row means changing that
// mapping, its "entry >= 2" test and the preset in OnMergeMethodChanged as well. The two points
// rows share one type and differ in direction alone.
constexpr SMergeMethod kMethods[] = {
    {"lgCombo_MergeBestLaptime", CMergeDefinition::kTypeBestLap, -1, false},
    {"lgCombo_MergeLap", CMergeDefinition::kTypeLaps, -1, false},
    {"lgCombo_MostPoints", CMergeDefinition::kTypePoints, 1, true},
    {"lgCombo_LessPoints", CMergeDefinition::kTypePoints, 0, true},
};
// The position in this list is itself the stored m_tieSolverType, so a new order would give
// existing definitions another tie solver.
constexpr const char* kTieSolvers[] = {"lgCombo_MergeLastResult", "lgCombo_MergeBestLaptime", "lgCombo_MergeLap"};

// A combo entry whose value travels as item data, so lookups go by value and not by position.
struct SKeyed {
    const char* key;
    int32_t value;
};
// The sum has to stay at position 2 here and in kTimeCalculations, because OnMergeMethodChanged
// selects it by index.
constexpr SKeyed kPointsCalculations[] = {{"lgCombo_CalculateMax", CMergeDefinition::kMethodMax},
                                          {"lgCombo_CalculateAverage", CMergeDefinition::kMethodAverage},
                                          {"lgCombo_Sum", CMergeDefinition::kMethodSum},
                                          {"lgCombo_CalculateMin", CMergeDefinition::kMethodMin},
                                          {"lgCombo_CalculateTeam", CMergeDefinition::kMethodTeam}};
// Position 0 is the preset for the best-lap method and position 2 for the laps method.
constexpr SKeyed kTimeCalculations[] = {{"lgCombo_CalculateBest", CMergeDefinition::kMethodMin},
                                        {"lgCombo_CalculateAverage", CMergeDefinition::kMethodAverage},
                                        {"lgCombo_Sum", CMergeDefinition::kMethodSum}};
// The values go into the definition's m_duplicate. 7 to 14 are left out here because OnInitDialog
// gives them to the custom fields; a new fixed entry must not use them.
constexpr SKeyed kUniqueIdentifiers[] = {{"lgCombo_GroupCarRegistration", 0},
                                         {"lgCombo_GroupDriverRegistration", 15},
                                         {"lgCombo_GroupCarClass", 5},
                                         {"lgCombo_GroupClass", 4},
                                         {"lgCombo_Name", 6},
                                         {"lgCombo_GroupFirstName", 1},
                                         {"lgCombo_GroupLastName", 2}};

// Gives the index of the first entry whose item data equals value, or -1. Callers pass the result
// straight to setCurrentIndex, where -1 leaves the combo without a selection.
int FindData(QComboBox* combo, int value)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toInt() == value)
            return i;
    return -1;
}

// Makes an edit that takes digits alone, so no sign or decimal point can be typed. The pattern
// also matches an empty text, so readers must expect one. The edit owns the validator and deletes
// it with itself.
QLineEdit* DigitsEdit(CZTLDialog& d, int id)
{
    auto* edit = DialogControl<QLineEdit>(d, id);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    return edit;
}

// Lays out the method page. Labels that are not looked up later get the id -1.
void BuildGeneral(CZTLDialog& d)
{
    auto* form = new QFormLayout(&d);
    form->addRow(DialogControl<CUTF8Static>(d, -1, "lgLabel_Name"),
                 DialogControl<QLineEdit>(d, CMergeGeneralPage::kNameId));
    form->addRow(DialogControl<CUTF8Static>(d, -1, "lgLabel_Merge_Type"),
                 DialogControl<QComboBox>(d, CMergeGeneralPage::kMethodId));
    form->addRow(DialogControl<QCheckBox>(d, CMergeGeneralPage::kInvertId, "lgButton_Invert_Result"));
    // This label has an id of its own because it is hidden and shown together with the tie-solver
    // combo.
    form->addRow(DialogControl<CUTF8Static>(d, CMergeGeneralPage::kTieSolverLabelId, "lgLabel_Tie_Solver:"),
                 DialogControl<QComboBox>(d, CMergeGeneralPage::kTieSolverId));
    form->addRow(DialogControl<CUTF8Static>(d, -1, "lgLabel_Calculation_Method"),
                 DialogControl<QComboBox>(d, CMergeGeneralPage::kCalculationId));
}

// Lays out the requirement page. The rows exist for all requirements, and the page's Show methods
// decide which of them are visible.
void BuildRequirement(CZTLDialog& d)
{
    auto* form = new QFormLayout(&d);
    form->addRow(DialogControl<CUTF8Static>(d, -1, "lgLabel_Requirement"),
                 DialogControl<QComboBox>(d, CMergeRequirementPage::kRequirementId));
    // The two value labels start without a text, since it depends on the requirement;
    // ShowRequirementControls sets it from kRequirementValues.
    form->addRow(DialogControl<CUTF8Static>(d, CMergeRequirementPage::kFirstLabelId),
                 DigitsEdit(d, CMergeRequirementPage::kFirstId));
    form->addRow(DialogControl<CUTF8Static>(d, CMergeRequirementPage::kSecondLabelId),
                 DigitsEdit(d, CMergeRequirementPage::kSecondId));
    form->addRow(
        DialogControl<QCheckBox>(d, CMergeRequirementPage::kDropNotQualifiedId, "lgButton_Dont_keep_not_qualified"));
    form->addRow(DialogControl<CUTF8Static>(d, CMergeRequirementPage::kUniqueLabelId, "lgLabel_Unique_Identifier"),
                 DialogControl<QComboBox>(d, CMergeRequirementPage::kUniqueId));
    auto* count = new QHBoxLayout();
    count->addWidget(DigitsEdit(d, CMergeRequirementPage::kValidId));
    // The stretch of 1 gives the spare width to the "out of" text and keeps the number box small.
    count->addWidget(DialogControl<CUTF8Static>(d, CMergeRequirementPage::kCountLabelId), 1);
    form->addRow(DialogControl<CUTF8Static>(d, CMergeRequirementPage::kValidLabelId, "lgLabel_Valid_Count_Merge:"),
                 count);
}

// The comma expression registers both templates while static objects are initialised, so the
// builders are known before a page is constructed with its template id.
const bool kRegistered = (RegisterDialogTemplate(CMergeGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CMergeRequirementPage::kTemplateId, BuildRequirement), true);

}  // namespace

// --- The merge-method page -------------------------------------------------------------------

CMergeGeneralPage::CMergeGeneralPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm), m_definition(definition)
{
    (void)kRegistered;
}

// Fills the combos that stay the same for the page's lifetime and shows the stored name, type and
// direction. The calculation methods are left to Activate, as they depend on the type.
bool CMergeGeneralPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    auto* methods = GetDlgItem<QComboBox>(kMethodId);
    for (const SMergeMethod& method : kMethods)
        methods->addItem(MergeEntryText(method.key));
    auto* tie = GetDlgItem<QComboBox>(kTieSolverId);
    for (const char* key : kTieSolvers)
        tie->addItem(MergeEntryText(key));
    tie->hide();
    GetDlgItem<QWidget>(kTieSolverLabelId)->hide();
    // An index outside the list leaves the combo without a selection; StoreMethod then stores 0.
    tie->setCurrentIndex(m_definition.m_tieSolverType);
    // Stays -1 for a type the table does not hold. The method combo is then blank and CanGoNext
    // holds the wizard here until a method is picked.
    int entry = -1;
    if (m_definition.m_type == CMergeDefinition::kTypeBestLap)
        entry = 0;
    else if (m_definition.m_type == CMergeDefinition::kTypeLaps)
        entry = 1;
    else if (m_definition.m_type == CMergeDefinition::kTypePoints)
        entry = m_definition.m_descending == 1 ? 2 : 3;
    methods->setCurrentIndex(entry);
    // Entries 2 and 3 are the points methods: their direction is part of the choice, so the Invert
    // box gives way to the tie solver.
    if (entry >= 2) {
        GetDlgItem<QWidget>(kInvertId)->hide();
        tie->show();
        GetDlgItem<QWidget>(kTieSolverLabelId)->show();
    }
    // Set even while the box is hidden, because StoreMethod reads it as soon as a lap method is
    // picked. A definition opened with "most points" (descending 1) and switched to laps therefore
    // starts out inverted.
    GetDlgItem<QCheckBox>(kInvertId)->setChecked(m_definition.m_descending != 0);
    auto* name = GetDlgItem<QLineEdit>(kNameId);
    name->setText(QString::fromStdString(m_definition.m_name));
    name->selectAll();
    // Only the operator's choice changes the stored method, not the filling above.
    QObject::connect(methods, &QComboBox::activated, this, [this] { OnMergeMethodChanged(); });
    return true;
}

// Rebuilds the calculation list for the definition's current type, so the type must be stored
// before the call. Refilling loses the earlier selection, and both callers set an index
// afterwards.
void CMergeGeneralPage::FillCalculationMethods()
{
    auto* combo = GetDlgItem<QComboBox>(kCalculationId);
    combo->clear();
    if (m_definition.m_type == CMergeDefinition::kTypePoints)
        for (const SKeyed& entry : kPointsCalculations)
            combo->addItem(MergeEntryText(entry.key), entry.value);
    else
        for (const SKeyed& entry : kTimeCalculations)
            combo->addItem(MergeEntryText(entry.key), entry.value);
}

// Runs its body when the page is entered, not when it is left. The calculation list is refilled
// here so that it agrees with the type the definition holds now.
void CMergeGeneralPage::Activate(bool active)
{
    if (!active)
        return;
    auto* name = GetDlgItem<QLineEdit>(kNameId);
    name->setFocus();
    name->selectAll();
    FillCalculationMethods();
    auto* combo = GetDlgItem<QComboBox>(kCalculationId);
    // A method that the list for this type lacks, such as the maximum for a lap merge, gives -1,
    // and Validate then refuses until one is chosen.
    combo->setCurrentIndex(FindData(combo, m_definition.m_method));
}

// Writes type, direction and tie solver of one kMethods row into the definition. The entry is not
// range-checked here, so callers must rule out -1 first.
void CMergeGeneralPage::StoreMethod(int entry)
{
    const SMergeMethod& method = kMethods[entry];
    m_definition.SetType(method.type);
    // For "less points" the table's 0 wins whatever the hidden box says; for best lap and laps the
    // table holds -1, so a ticked box gives 1 and a clear one 0.
    m_definition.SetDescending(method.descending >= 0 ? method.descending
                                                      : (GetDlgItem<QCheckBox>(kInvertId)->isChecked() ? 1 : 0));
    // For lap methods the stored tie solver stays as it was. The max turns a combo without a
    // selection (-1) into the first entry.
    if (method.tieSolver)
        m_definition.m_tieSolverType = std::max(0, GetDlgItem<QComboBox>(kTieSolverId)->currentIndex());
}

// Brings the definition and the dependent controls in line with a newly picked method, without
// waiting for Next.
void CMergeGeneralPage::OnMergeMethodChanged()
{
    const int entry = GetDlgItem<QComboBox>(kMethodId)->currentIndex();
    if (entry < 0)
        return;
    // Must come before the refill, because FillCalculationMethods chooses its list by the stored
    // type.
    StoreMethod(entry);
    FillCalculationMethods();
    // Presets the best time for the best-lap method (index 0) and the sum for the other three,
    // which is index 2 in both lists.
    GetDlgItem<QComboBox>(kCalculationId)->setCurrentIndex(entry == 0 ? 0 : 2);
    const bool points = kMethods[entry].tieSolver;
    GetDlgItem<QWidget>(kInvertId)->setVisible(!points);
    GetDlgItem<QWidget>(kTieSolverId)->setVisible(points);
    GetDlgItem<QWidget>(kTieSolverLabelId)->setVisible(points);
}

// Asks for a name and a merge method. The calculation method is not checked until Validate.
bool CMergeGeneralPage::CanGoNext()
{
    return !GetDlgItem<QLineEdit>(kNameId)->text().isEmpty() && GetDlgItem<QComboBox>(kMethodId)->currentIndex() >= 0;
}

// Copies the controls into the definition and returns false while a combo has no selection. The
// name is stored ahead of those checks, so it is kept even when the page refuses.
bool CMergeGeneralPage::Validate()
{
    m_definition.SetName(GetDlgItem<QLineEdit>(kNameId)->text().toStdString());
    auto* calculation = GetDlgItem<QComboBox>(kCalculationId);
    if (calculation->currentIndex() < 0)
        return false;
    m_definition.SetMethod(calculation->currentData().toInt());
    const int entry = GetDlgItem<QComboBox>(kMethodId)->currentIndex();
    if (entry < 0)
        return false;
    // Stored again although a change of method did so already: the Invert box and the tie solver
    // have no handler of their own, so their latest state is picked up here.
    StoreMethod(entry);
    return true;
}

std::string CMergeGeneralPage::GetTitle() { return TranslateKey("lgLabel_Select_Merge_Type"); }
std::string CMergeGeneralPage::GetSubtitle() { return TranslateKey("lgLabel_Select_Merge_Type_Special"); }

// --- The requirement page --------------------------------------------------------------------

namespace {

// The value labels and remembered entries of each requirement that takes values.
struct SRequirementValues {
    int32_t requirement;
    const char* firstLabel;
    const char* secondLabel;  // null: one value
    // Profile entry for the first value, with the text offered while nothing has been remembered
    // yet.
    const char* entry;
    const char* preset;
    // Null together with secondLabel; OnRequirementChanged and Validate test this one,
    // ShowRequirementControls tests the label.
    const char* secondEntry;
    const char* secondPreset;
};
// Both lap requirements share the entry "Laps", so a percentage typed for one is offered for the
// other. The two best-lap requirements remember their percentages apart.
constexpr SRequirementValues kRequirementValues[] = {
    {CMergeDefinition::kRequireBestLap, "lgLabel_Perc_BestTm", nullptr, "BestLaptime", "107", nullptr, nullptr},
    {CMergeDefinition::kRequireBestLapTopX, "lgLabel_Perc_BestTmTop", "lgLabel_Top_X", "BestLaptimeTop", "107",
     "BestLaptimeTopX", "3"},
    {CMergeDefinition::kRequireLaps, "lgLabel_Perc_BestLaps", nullptr, "Laps", "50", nullptr, nullptr},
    {CMergeDefinition::kRequireLapsDown, "lgLabel_Perc_BestLaps", nullptr, "Laps", "50", nullptr, nullptr},
    {CMergeDefinition::kRequirePosition, "lgLabel_Not_Qualified_From", nullptr, "Position", "30", nullptr, nullptr},
};

// Finds the row for a requirement, or null for one that takes no values, such as kRequireNone. The
// pointer refers to the constant table and stays valid.
const SRequirementValues* ValuesOf(int32_t requirement)
{
    for (const SRequirementValues& values : kRequirementValues)
        if (values.requirement == requirement)
            return &values;
    return nullptr;
}

}  // namespace

CMergeRequirementPage::CMergeRequirementPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm), m_definition(definition)
{
}

// Fills the identifier combo once and hides the value controls. The requirement list waits for
// Activate, since it depends on the merge type.
bool CMergeRequirementPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    auto* unique = GetDlgItem<QComboBox>(kUniqueId);
    for (const SKeyed& entry : kUniqueIdentifiers)
        unique->addItem(MergeEntryText(entry.key), entry.value);
    // Without a comm object the combo offers the fixed identifiers alone.
    if (m_pRMComm != nullptr) {
        const int fields = m_pRMComm->GetFieldCount(kCustomFieldType);
        // At most eight fields, so the values run from 7 to 14 and stay clear of the fixed 15. The
        // value follows the field's index and not its place in the combo: with field 1 absent,
        // fields 0 and 2 still get 7 and 9.
        for (int i = 0; i < fields && i < 8; ++i)
            if (const CBaseField* field = m_pRMComm->GetField(kCustomFieldType, static_cast<uint32_t>(i)))
                unique->addItem(QString::fromStdString(field->m_firstText), 7 + i);
    }
    GetDlgItem<QCheckBox>(kDropNotQualifiedId)->setChecked(false);
    GetDlgItem<QWidget>(kFirstLabelId)->hide();
    GetDlgItem<QWidget>(kFirstId)->hide();
    GetDlgItem<QWidget>(kSecondLabelId)->hide();
    GetDlgItem<QWidget>(kSecondId)->hide();
    QObject::connect(GetDlgItem<QComboBox>(kRequirementId), &QComboBox::activated, this,
                     [this] { OnRequirementChanged(); });
    return true;
}

// Offers the requirements that suit the merge type; a points merge gets none and position alone.
// "None" must stay first, because ShowRequirementControls treats index 0 as having no values.
void CMergeRequirementPage::FillRequirements()
{
    auto* combo = GetDlgItem<QComboBox>(kRequirementId);
    combo->clear();
    combo->addItem(MergeEntryText("lgCombo_QualifiedNone"), CMergeDefinition::kRequireNone);
    if (m_definition.m_type == CMergeDefinition::kTypeBestLap) {
        combo->addItem(MergeEntryText("lgCombo_QualifiedBestTimePerc"), CMergeDefinition::kRequireBestLap);
        combo->addItem(MergeEntryText("lgCombo_QualifiedOnAverageBestTimePerc"), CMergeDefinition::kRequireBestLapTopX);
    } else if (m_definition.m_type == CMergeDefinition::kTypeLaps) {
        combo->addItem(MergeEntryText("lgCombo_QualifiedLapPercUp"), CMergeDefinition::kRequireLaps);
        combo->addItem(MergeEntryText("lgCombo_QualifiedLapPercDown"), CMergeDefinition::kRequireLapsDown);
    }
    combo->addItem(MergeEntryText("lgCombo_QualifiedOnPosition"), CMergeDefinition::kRequirePosition);
}

// Loads the page from the definition each time it is entered, since the type and calculation
// method may have changed on an earlier page.
void CMergeRequirementPage::Activate(bool active)
{
    if (!active)
        return;
    // Outside the team calculation an identifier is needed, so an unset one becomes 5, the
    // lgCombo_GroupCarClass entry. This changes the definition as soon as the page is shown.
    if (m_definition.m_method != CMergeDefinition::kMethodTeam &&
        m_definition.m_duplicate == CMergeDefinition::kNoDuplicate)
        m_definition.SetDuplicate(5);
    auto* unique = GetDlgItem<QComboBox>(kUniqueId);
    unique->setCurrentIndex(FindData(unique, m_definition.m_duplicate));
    FillRequirements();
    auto* combo = GetDlgItem<QComboBox>(kRequirementId);
    auto* first = GetDlgItem<QLineEdit>(kFirstId);
    auto* second = GetDlgItem<QLineEdit>(kSecondId);
    // The first box serves either the percentage or the position limit, depending on the
    // requirement; the second is filled for the top-X requirement alone.
    switch (m_definition.m_requirement) {
    case CMergeDefinition::kRequireBestLap:
    case CMergeDefinition::kRequireLaps:
    case CMergeDefinition::kRequireLapsDown:
        first->setText(QString::fromStdString(m_definition.m_percentage));
        break;
    case CMergeDefinition::kRequireBestLapTopX:
        first->setText(QString::fromStdString(m_definition.m_percentage));
        second->setText(QString::number(m_definition.m_topX));
        break;
    case CMergeDefinition::kRequirePosition:
        first->setText(QString::number(m_definition.m_positionLimit));
        break;
    default:
        combo->setCurrentIndex(0);
        break;
    }
    // This index is the one that counts. A requirement kept from another merge type is not in the
    // refilled list and gives -1: the combo is blank, the value boxes stay hidden and Validate
    // refuses until one is picked.
    combo->setCurrentIndex(FindData(combo, m_definition.m_requirement));
    // The box says "drop" while the definition stores "keep", so the two are opposites here and in
    // Validate.
    GetDlgItem<QCheckBox>(kDropNotQualifiedId)->setChecked(m_definition.m_keepNotQualified == 0);
    // Reads the combo's current entry, so it has to follow the selection above.
    ShowRequirementControls();
    ShowValidCount();
    SetControlText(GetDlgItem<QWidget>(kUniqueLabelId),
                   QString::fromStdString(TranslateKey(m_definition.m_method == CMergeDefinition::kMethodTeam
                                                           ? "lgLabel_Team_Identifier"
                                                           : "lgLabel_Unique_Identifier")));
}

// Shows the value boxes that the selected requirement uses and labels them. It leaves their
// contents alone, so Activate can fill them beforehand.
void CMergeRequirementPage::ShowRequirementControls()
{
    auto* combo = GetDlgItem<QComboBox>(kRequirementId);
    // Index 0 is "none" and -1 is a blank combo; neither has values.
    const bool values = combo->currentIndex() > 0;
    GetDlgItem<QWidget>(kFirstLabelId)->setVisible(values);
    GetDlgItem<QWidget>(kFirstId)->setVisible(values);
    GetDlgItem<QWidget>(kSecondLabelId)->hide();
    GetDlgItem<QWidget>(kSecondId)->hide();
    GetDlgItem<QWidget>(kDropNotQualifiedId)->setEnabled(values);
    const SRequirementValues* shown = values ? ValuesOf(combo->currentData().toInt()) : nullptr;
    if (shown == nullptr)
        return;
    SetControlText(GetDlgItem<QWidget>(kFirstLabelId), QString::fromStdString(TranslateKey(shown->firstLabel) + ":"));
    if (shown->secondLabel != nullptr) {
        SetControlText(GetDlgItem<QWidget>(kSecondLabelId),
                       QString::fromStdString(TranslateKey(shown->secondLabel) + ":"));
        GetDlgItem<QWidget>(kSecondLabelId)->show();
        GetDlgItem<QWidget>(kSecondId)->show();
    }
}

// Runs when the operator picks a requirement and replaces the box contents with the remembered
// values or their presets. With nothing remembered, the top-X requirement starts at 107 and 3.
void CMergeRequirementPage::OnRequirementChanged()
{
    ShowRequirementControls();
    auto* combo = GetDlgItem<QComboBox>(kRequirementId);
    if (const SRequirementValues* values = ValuesOf(combo->currentData().toInt())) {
        auto* first = GetDlgItem<QLineEdit>(kFirstId);
        first->setText(QString::fromStdString(AppProfile().GetProfileString(kSection, values->entry, values->preset)));
        if (values->secondEntry != nullptr)
            GetDlgItem<QLineEdit>(kSecondId)->setText(QString::fromStdString(
                AppProfile().GetProfileString(kSection, values->secondEntry, values->secondPreset)));
        first->setFocus();
        first->selectAll();
    }
}

// Shows how many results count, which matters for the average and the sum alone. The box is filled
// even when hidden.
void CMergeRequirementPage::ShowValidCount()
{
    const bool shown = m_definition.m_method == CMergeDefinition::kMethodAverage ||
                       m_definition.m_method == CMergeDefinition::kMethodSum;
    for (const int id : {kValidLabelId, kValidId, kCountLabelId})
        GetDlgItem<QWidget>(id)->setVisible(shown);
    const int items = m_definition.GetItemCount();
    // The translated text carries a %d that is replaced by the number of selected items.
    SetControlText(GetDlgItem<QWidget>(kCountLabelId),
                   QString::fromStdString(TranslateKey("lgLabel_Out_of")).replace("%d", QString::number(items)));
    // A new merge, or one without a stored count, starts with all items. With five items, a saved
    // merge whose best count is 3 shows 3 and a new one shows 5.
    const bool useItems = m_definition.m_mergeId == CMergeDefinition::kNoId || m_definition.m_bestX <= 0;
    GetDlgItem<QLineEdit>(kValidId)->setText(QString::number(useItems ? items : m_definition.m_bestX));
}

bool CMergeRequirementPage::CanGoNext() { return GetDlgItem<QComboBox>(kUniqueId)->currentIndex() >= 0; }

// Stores the page and remembers the typed values in the profile. It returns false while the
// identifier or requirement combo is blank; whatever was stored before the failing check stays
// stored.
bool CMergeRequirementPage::Validate()
{
    auto* unique = GetDlgItem<QComboBox>(kUniqueId);
    if (unique->currentIndex() < 0)
        return false;
    m_definition.SetDuplicate(unique->currentData().toInt());
    // The count cannot exceed the number of items: 7 typed with five items is stored as 5. For
    // other calculation methods the box is hidden and the stored count is left alone.
    if (m_definition.m_method == CMergeDefinition::kMethodAverage ||
        m_definition.m_method == CMergeDefinition::kMethodSum)
        m_definition.SetBestX(
            std::min(LeadingInt(GetDlgItem<QLineEdit>(kValidId)->text()), m_definition.GetItemCount()));
    auto* combo = GetDlgItem<QComboBox>(kRequirementId);
    if (combo->currentIndex() < 0)
        return false;
    const int32_t requirement = combo->currentData().toInt();
    const QString first = GetDlgItem<QLineEdit>(kFirstId)->text();
    const QString second = GetDlgItem<QLineEdit>(kSecondId)->text();
    if (const SRequirementValues* values = ValuesOf(requirement)) {
        AppProfile().WriteProfileString(kSection, values->entry, first.toStdString());
        // The position limit is held as a number, while the percentage is kept as the text that
        // was typed.
        if (requirement == CMergeDefinition::kRequirePosition) {
            m_definition.m_positionLimit = LeadingInt(first);
        } else {
            m_definition.SetPercentage(first.toStdString());
            if (values->secondEntry != nullptr) {
                m_definition.m_topX = LeadingInt(second);
                AppProfile().WriteProfileString(kSection, values->secondEntry, second.toStdString());
            }
        }
    }
    // Stored for "none" as well; the percentage, top-X and position limit of an earlier choice
    // then remain in the definition.
    m_definition.m_requirement = requirement;
    m_definition.m_keepNotQualified = GetDlgItem<QCheckBox>(kDropNotQualifiedId)->isChecked() ? 0 : 1;
    return true;
}

std::string CMergeRequirementPage::GetTitle() { return TranslateKey("lgLabel_Select_Requirement"); }
std::string CMergeRequirementPage::GetSubtitle() { return TranslateKey("lgLabel_Select_Requirement_Special"); }

}  // namespace ravelo
