/*
 * Offers the qualification criteria that suit the run type and edits the value that goes with the
 * chosen one. The table kCriteria drives the list, the label and the default value, while the
 * criterion number decides which input is shown and how the value is read, checked and stored. A
 * change of criterion first puts in defaults through OnCriterionChanged and then lets
 * UpdateControls show the right fields. Load relies on that order and writes the stored value over
 * the defaults afterwards.
 */
#include "Libraries/RegistrationPage/RunQualifiedPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

#include "console/controls/DecimalText.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"

namespace ravelo {

namespace {

// Says for which run types a criterion is listed: every type, races only, or everything but races.
enum EOffer { kAll, kRace, kTimed };

// One row of the criteria table. The number is what the run stores, and label or value is null
// where the criterion has no text field caption or no default.
struct SCriterion {
    int number;
    const char* key;
    EOffer offer;
    const char* label;
    const char* value;
};

// The rows stand in display order, so the list index is not the criterion number; the number is
// kept as item data. Changing a number would change the meaning of saved runs.
constexpr SCriterion kCriteria[] = {
    {0, "lgCombo_QualifiedNone", kAll, nullptr, nullptr},
    {5, "lgCombo_QualifiedLapPercUp", kRace, "lgLabel_Perc_BestLaps", "50"},
    {6, "lgCombo_QualifiedLapPercDown", kRace, "lgLabel_Perc_BestLaps", "50"},
    {7, "lgCombo_QualifiedOnLaps", kRace, "lgLabel_Min_Laps", "30"},
    {8, "lgCombo_QualifiedLapsDiff", kRace, "lgLabel_Laps_Diff", "3"},
    {2, "lgCombo_QualifiedBestTimePerc", kTimed, "lgLabel_Perc_BestTm", "107"},
    {3, "lgCombo_QualifiedOnAverageBestTimePerc", kTimed, "lgLabel_Perc_BestTm", "107"},
    {4, "lgCombo_QualifiedOnLapTm", kTimed, "lgLabel_Min_Laptime", nullptr},
    {1, "lgCombo_QualifiedOnPosition", kAll, "lgLabel_Not_Qualified_From", "10"},
};

// Returns null for a number without a row, which includes the -1 that GetCriterion gives when
// nothing is selected.
const SCriterion* Find(int number)
{
    for (const SCriterion& c : kCriteria)
        if (c.number == number)
            return &c;
    return nullptr;
}

// Positions and lap counts are whole numbers, percentages may have decimals; none is negative.
bool TakesWholeNumber(int criterion) { return criterion == 1 || criterion == 7 || criterion == 8; }

// Gives no value for text that is not a number, for negatives and, where a whole number is asked
// for, for fractions or anything above INT32_MAX, since Load casts such values to int. "12.5" is
// accepted as a percentage and refused as a lap count.
std::optional<double> ReadValue(const QString& text, bool whole)
{
    const std::optional<double> value = ReadDecimalText(text);
    if (!value || *value < 0 || (whole && (*value != std::floor(*value) || *value > INT32_MAX)))
        return std::nullopt;
    return value;
}

// Whole values are written without decimals, 107 as "107", and others with up to six significant
// digits, 107.5 as "107.5".
QString Number(double value)
{
    char text[64];
    if (value != std::floor(value))
        std::snprintf(text, sizeof text, "%g", value);
    else
        std::snprintf(text, sizeof text, "%0.0lf", value);
    return QString::fromLatin1(text);
}

void BuildTemplate(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, CRunQualifiedPage::kCriterionId), 0, 0, 1, 2);
    auto* label = DialogControl<CUTF8Static>(d, CRunQualifiedPage::kValueLabelId);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, 1, 0);
    auto* value = DialogControl<QLineEdit>(d, CRunQualifiedPage::kValueId);
    value->setMaxLength(7);
    grid->addWidget(value, 1, 1);
    // The lap time shares the grid cell of the text field; UpdateControls shows at most one of the
    // two.
    grid->addWidget(DialogControl<CZTLDateTimeCtrl>(d, CRunQualifiedPage::kLapTimeId), 1, 1);
    auto* top = DialogControl<CUTF8Static>(d, CRunQualifiedPage::kTopLabelId);
    top->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(top, 2, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, CRunQualifiedPage::kTopId), 2, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
}

const bool kRegistered = (RegisterDialogTemplate(CRunQualifiedPage::kTemplateId, BuildTemplate), true);

}  // namespace

CRunQualifiedPage::CRunQualifiedPage(IRunDialog& dialog, std::string title)
    : RunPage(dialog, kTemplateId, std::move(title))
{
    (void)kRegistered;
}

bool CRunQualifiedPage::OnInitDialog()
{
    RunPage::OnInitDialog();
    GetDlgItem<CZTLDateTimeCtrl>(kLapTimeId)->SetFormat(false, true, true, TimeDecimals[0].load());
    for (const int id : {kValueLabelId, kValueId, kLapTimeId, kTopLabelId, kTopId})
        GetDlgItem<QWidget>(id)->hide();
    connect(GetDlgItem<QComboBox>(kCriterionId), &QComboBox::currentIndexChanged, this,
            [this] { OnCriterionChanged(); });
    return true;
}

int CRunQualifiedPage::GetCriterion() const
{
    auto* list = GetDlgItem<CUTF8ComboBox>(kCriterionId);
    return list->GetCurSel() < 0 ? -1 : static_cast<int>(list->GetItemData(list->GetCurSel()));
}

// Rebuilds the list for the run type and goes back to its first row, so the former choice and
// value are lost.
void CRunQualifiedPage::FillQualificationTypes(int type)
{
    auto* list = GetDlgItem<CUTF8ComboBox>(kCriterionId);
    {
        // Clearing and adding rows would emit currentIndexChanged on a half-filled list. The
        // signal is held back and the handler is called once, after the block.
        const QSignalBlocker blocker(list);
        list->clear();
        const bool race = type == CBaseRun::kTypeRace;
        for (const SCriterion& c : kCriteria)
            if (c.offer == kAll || (c.offer == kRace) == race)
                list->SetItemData(list->AddStringUTF8(RunPageText(c.key).c_str()), c.number);
        list->SetCurSel(0);
    }
    OnCriterionChanged();
}

void CRunQualifiedPage::OnCriterionChanged()
{
    const int c = GetCriterion();
    auto* value = GetDlgItem<QLineEdit>(kValueId);
    value->setVisible(c > 0);
    const SCriterion* criterion = Find(c);
    value->setText(criterion != nullptr && criterion->value != nullptr ? criterion->value : "");
    if (c == 3)
        GetDlgItem<QLineEdit>(kTopId)->setText("3");
    value->setFocus();
    value->selectAll();
    UpdateControls();
}

void CRunQualifiedPage::UpdateControls()
{
    const int c = GetCriterion();
    const SCriterion* criterion = Find(c);
    auto* label = GetDlgItem<CUTF8Static>(kValueLabelId);
    label->setVisible(c > 0);
    if (criterion != nullptr && criterion->label != nullptr)
        label->SetWindowTextUTF8((RunPageText(criterion->label) + ":").c_str());
    // Criterion 4 is entered as a lap time, so the text field that OnCriterionChanged has just
    // shown is hidden again here.
    GetDlgItem<QWidget>(kValueId)->setVisible(c > 0 && c != 4);
    GetDlgItem<QWidget>(kLapTimeId)->setVisible(c == 4);
    auto* top = GetDlgItem<CUTF8Static>(kTopLabelId);
    top->SetWindowTextUTF8((RunPageText("lgLabel_Top_X") + ":").c_str());
    top->setVisible(c == 3);
    GetDlgItem<QWidget>(kTopId)->setVisible(c == 3);
}

void CRunQualifiedPage::Load()
{
    CBaseRun* run = m_dialog.GetRun();
    GetDlgItem<QWidget>(kCriterionId)->setEnabled((run->GetFlags() & CBaseRun::kFlagSingleCar) == 0);
    m_type = run->GetType();
    FillQualificationTypes(m_type);
    auto* list = GetDlgItem<CUTF8ComboBox>(kCriterionId);
    // A stored criterion that is not offered for this run type matches no row, and the list stays
    // on the first one, no criterion.
    for (int i = 0; i < list->count(); ++i)
        if (list->GetItemData(i) == run->m_qualificationType)
            list->SetCurSel(i);
    // Called directly because selecting the row that is already current emits no signal. It must
    // run before the switch, as it resets the text fields to defaults.
    OnCriterionChanged();
    const double stored = run->m_qualificationValue;
    auto* value = GetDlgItem<QLineEdit>(kValueId);
    switch (GetCriterion()) {
    case 2:
    case 5:
    case 6:
        value->setText(Number(stored));
        break;
    case 3:
        // Two numbers share the stored value: 3107 splits into 107 percent here and a top count of
        // 3 below.
        value->setText(Number(std::fmod(stored, kTopFactor)));
        GetDlgItem<QLineEdit>(kTopId)->setText(QString::number(static_cast<int>(stored / kTopFactor)));
        break;
    case 4:
        GetDlgItem<CZTLDateTimeCtrl>(kLapTimeId)->SetTime(static_cast<int64_t>(stored));
        break;
    case 1:
    case 7:
    case 8:
        value->setText(QString::number(static_cast<int>(stored)));
        break;
    default:
        break;
    }
    UpdateControls();
}

void CRunQualifiedPage::OnRunTypeChanged(int type)
{
    const bool wasRace = m_type == CBaseRun::kTypeRace;
    const bool isRace = type == CBaseRun::kTypeRace;
    // Practice and qualifying offer the same criteria, so a change between them keeps the choice
    // and the value.
    if (wasRace != isRace)
        FillQualificationTypes(type);
    m_type = type;
}

QWidget* CRunQualifiedPage::FindInvalid()
{
    // Letters or a stray separator are refused, not stored as 0 (0 laps would qualify everyone).
    const int c = GetCriterion();
    // No criterion needs no value, and a lap time comes from its own control, so there is no text
    // to check.
    if (c <= 0 || c == 4)
        return nullptr;
    const std::optional<double> value = ReadValue(GetDlgItem<QLineEdit>(kValueId)->text(), TakesWholeNumber(c));
    // A percentage of 1000 or more would run into the top count stored above it.
    if (!value || (c == 3 && *value >= kTopFactor))
        return GetDlgItem<QWidget>(kValueId);
    if (c == 3 && !ReadValue(GetDlgItem<QLineEdit>(kTopId)->text(), true))
        return GetDlgItem<QWidget>(kTopId);
    return nullptr;
}

void CRunQualifiedPage::Save(CModifyRun& entry)
{
    const int c = GetCriterion();
    entry.m_qualificationType = static_cast<uint8_t>(c < 0 ? 0 : c);
    const QString text = GetDlgItem<QLineEdit>(kValueId)->text();
    // Unreadable text becomes 0 here; FindInvalid is the place where such input is refused.
    const double value = ReadValue(text, TakesWholeNumber(c)).value_or(0);
    switch (c) {
    case 1:
    case 7:
    case 8:
        entry.m_qualificationValue = value;
        break;
    case 3:
        // The reverse of the split in Load: a top count of 3 with 107 percent is stored as 3 *
        // 1000 + 107 = 3107.
        entry.m_qualificationValue =
            ReadValue(GetDlgItem<QLineEdit>(kTopId)->text(), true).value_or(0) * kTopFactor + value;
        break;
    case 4:
        entry.m_qualificationValue = static_cast<double>(GetDlgItem<CZTLDateTimeCtrl>(kLapTimeId)->GetTime());
        break;
    case 2:
    case 5:
    case 6:
        entry.m_qualificationValue = value;
        break;
    default:
        entry.m_qualificationValue = 0;
        break;
    }
}

}  // namespace ravelo
