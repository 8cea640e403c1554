/*
 * Translates between a run's stored finish fields and a method list with a time and a lap count.
 * Each list entry carries a method number in its low byte, optionally combined with
 * kSingleCompetitor, and the other methods decode that value to enable controls, check input and
 * save. Load fills the list before selecting an entry, because the run type decides which entries
 * exist. The dialog calls FindInvalid before Save, and Save stores no method at all when a value
 * the method needs is zero.
 */
#include "Libraries/RegistrationPage/RunFinishPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "console/controls/ZTLDateTimeCtrl.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

// Which run types are offered an entry: every type, races only or qualifying only.
enum EOffer { kAll, kRace, kQualifying };

struct SMethod {
    int value;
    const char* key;
    EOffer offer;
};

// The order here is the order in the list, not that of the values. A race is offered 0, 2, 3, 4,
// 1, 5, 6; a qualifying run 0, 1, 5, 6 and the single-competitor entry. The first row must stay a
// kAll entry, as FillFinishMethods selects it by default.
constexpr SMethod kMethods[] = {
    {0, "lgCombo_Finish_None", kAll},
    {2, "lgCombo_Finish_Laps", kRace},
    {3, "lgCombo_Finish_Time_and_Laps", kRace},
    {4, "lgCombo_Finish_Time_or_Laps", kRace},
    {1, "lgCombo_Finish_Time", kAll},
    {5, "lgCombo_Finish_Individual_On_Laps", kAll},
    {6, "lgCombo_Finish_Individual_On_Time", kAll},
    {CRunFinishPage::kSingleCompetitor | 2, "lgCombo_SingleCarQualify", kQualifying},
};

void BuildTemplate(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, CRunFinishPage::kMethodId), 0, 0, 1, 3);
    grid->addWidget(DialogControl<CUTF8Static>(d, CRunFinishPage::kTimeLabelId, "lgLabel_Auto_Time:"), 1, 0);
    grid->addWidget(DialogControl<CZTLDateTimeCtrl>(d, CRunFinishPage::kTimeId), 1, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, CRunFinishPage::kTimeNoteId, "lgLabel_Time_Format_Extra"), 1, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, CRunFinishPage::kConjunctionId), 2, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, CRunFinishPage::kLapsLabelId, "lgLabel_Auto_Laps:"), 3, 0);
    auto* laps = DialogControl<QLineEdit>(d, CRunFinishPage::kLapsId);
    // Four characters allow up to 9999, the same upper limit as the spin box.
    laps->setMaxLength(4);
    grid->addWidget(laps, 3, 1);
    // The up-down control steps the laps edit.
    auto* spin = DialogControl<QSpinBox>(d, CRunFinishPage::kLapsSpinId);
    spin->setRange(0, 9999);
    spin->setFixedWidth(20);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    grid->addWidget(spin, 3, 2, Qt::AlignLeft);
    grid->addWidget(DialogControl<QCheckBox>(d, CRunFinishPage::kCountdownId, "lgobsLabel_Only_Show_Countdown"), 4, 0,
                    1, 3);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);
}

const bool kRegistered = (RegisterDialogTemplate(CRunFinishPage::kTemplateId, BuildTemplate), true);

}  // namespace

CRunFinishPage::CRunFinishPage(IRunDialog& dialog, std::string title) : RunPage(dialog, kTemplateId, std::move(title))
{
    (void)kRegistered;
}

bool CRunFinishPage::OnInitDialog()
{
    RunPage::OnInitDialog();
    GetDlgItem<CZTLDateTimeCtrl>(kTimeId)->SetFormat(true, true, true, 0);
    connect(GetDlgItem<QComboBox>(kMethodId), &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    auto* spin = GetDlgItem<QSpinBox>(kLapsSpinId);
    connect(spin, &QSpinBox::valueChanged, this,
            [this](int value) { GetDlgItem<QLineEdit>(kLapsId)->setText(QString::number(value)); });
    return true;
}

void CRunFinishPage::FillFinishMethods(int type)
{
    auto* list = GetDlgItem<CUTF8ComboBox>(kMethodId);
    // Clearing and refilling would emit currentIndexChanged along the way; with the signals
    // blocked, UpdateControls runs once at the end on the finished list.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const SMethod& m : kMethods)
        if (m.offer == kAll || (m.offer == kRace && type == CBaseRun::kTypeRace) ||
            (m.offer == kQualifying && type == CBaseRun::kTypeQualifying))
            list->SetItemData(list->AddStringUTF8(RunPageText(m.key).c_str()), m.value);
    list->SetCurSel(0);
    UpdateControls();
}

int CRunFinishPage::GetMethodValue() const
{
    auto* list = GetDlgItem<CUTF8ComboBox>(kMethodId);
    // No selection reads as 0, the value of the entry for no method, so callers need no check of
    // their own.
    return list->GetCurSel() < 0 ? 0 : static_cast<int>(list->GetItemData(list->GetCurSel()));
}

int CRunFinishPage::GetLaps() const
{
    bool ok = false;
    const int laps = GetDlgItem<QLineEdit>(kLapsId)->text().toInt(&ok);
    // Text that is no number, an empty field and -1 all read as 0. Other negative numbers come
    // through unchanged and are refused by LapsAreValid.
    return !ok || laps == -1 ? 0 : laps;
}

bool CRunFinishPage::LapsAreValid() const
{
    // An empty field is no laps; anything else is a count the run's 16-bit distance holds.
    const QString text = GetDlgItem<QLineEdit>(kLapsId)->text().trimmed();
    bool ok = false;
    // The upper bound is exclusive because kNoDistance itself marks a run without a distance.
    // Blank text passes, while "-5" and "abc" do not.
    const int laps = text.toInt(&ok);
    return text.isEmpty() || (ok && laps >= 0 && laps < CBaseRun::kNoDistance);
}

void CRunFinishPage::UpdateControls()
{
    const int value = GetMethodValue();
    const int m = value & 0xFF;
    const bool single = (value & kSingleCompetitor) != 0;
    auto* conjunction = GetDlgItem<CUTF8Static>(kConjunctionId);
    // Only methods 3 and 4 combine time and laps, so only they show the word between the two
    // fields. Method 3 shows the "and" text and enables both groups; method 1 hides the word and
    // enables the time alone.
    conjunction->setVisible(m == 3 || m == 4);
    conjunction->SetWindowTextUTF8(RunPageText(m == 3 ? "lgLabel_And" : "lgLabel_Or").c_str());
    const bool time = m == 1 || m == 3 || m == 4 || m == 6;
    for (const int id : {kTimeLabelId, kTimeId, kTimeNoteId})
        GetDlgItem<QWidget>(id)->setEnabled(time);
    const bool laps = m == 2 || m == 3 || m == 4 || m == 5;
    for (const int id : {kLapsLabelId, kLapsId, kLapsSpinId})
        GetDlgItem<QWidget>(id)->setEnabled(laps);
    // Offered for methods 1 to 4 only, and not for the single-competitor entry although its low
    // byte is 2.
    GetDlgItem<QWidget>(kCountdownId)->setVisible(m >= 1 && m <= 4 && !single);
}

// Needs a run: the dialog calls Load only when it has one. The markers for no time and no distance
// are shown as 0, which Save turns back into the markers.
void CRunFinishPage::Load()
{
    CBaseRun* run = m_dialog.GetRun();
    FillFinishMethods(run->GetType());
    GetDlgItem<CZTLDateTimeCtrl>(kTimeId)->SetTime(run->m_raceTime == CBaseRun::kNoTime ? 0 : run->m_raceTime);
    const int laps = run->m_raceDistance == CBaseRun::kNoDistance ? 0 : run->m_raceDistance;
    GetDlgItem<QLineEdit>(kLapsId)->setText(QString::number(laps));
    const bool single = (run->GetFlags() & CBaseRun::kFlagSingleCar) != 0;
    // The run keeps the single-competitor mark as a flag apart from the method, so both are joined
    // to match an entry: method 2 with the flag looks for kSingleCompetitor | 2, not for plain 2.
    const int wanted = run->m_finishMethod | (single ? kSingleCompetitor : 0);
    auto* list = GetDlgItem<CUTF8ComboBox>(kMethodId);
    int chosen = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->GetItemData(i) == wanted)
            chosen = i;
    // A single-competitor run saved without its laps has no method: its entry is still the
    // single-competitor one, or the next unchanged OK would clear the flag.
    for (int i = 0; chosen < 0 && single && i < list->count(); ++i)
        if ((list->GetItemData(i) & kSingleCompetitor) != 0)
            chosen = i;
    // With no match the first entry, already selected by FillFinishMethods, stays.
    if (chosen >= 0)
        list->SetCurSel(chosen);
    GetDlgItem<QCheckBox>(kCountdownId)->setChecked((run->GetFlags() & CBaseRun::kFlagOnlyCountdown) != 0);
    UpdateControls();
}

// The method falls back to the first entry, while the time and laps fields keep their contents.
void CRunFinishPage::OnRunTypeChanged(int type) { FillFinishMethods(type); }

// Malformed laps are reported first, then a missing time, then missing laps. Method 3 with time 0
// and an empty laps field therefore points to the time, and to the laps once a time is entered.
QWidget* CRunFinishPage::FindInvalid()
{
    const int m = GetMethodValue() & 0xFF;
    const bool noTime = GetDlgItem<CZTLDateTimeCtrl>(kTimeId)->GetTime() == 0;
    const bool noLaps = GetLaps() == 0;
    if ((m == 2 || m == 5 || m == 3 || m == 4) && !LapsAreValid())
        return GetDlgItem<QWidget>(kLapsId);
    if ((m == 1 || m == 6 || m == 3 || m == 4) && noTime)
        return GetDlgItem<QWidget>(kTimeId);
    // A single-competitor run may leave its laps at 0; Save then stores the flag without a method.
    if ((m == 2 || m == 5 || m == 3 || m == 4) && noLaps && (GetMethodValue() & kSingleCompetitor) == 0)
        return GetDlgItem<QWidget>(kLapsId);
    return nullptr;
}

void CRunFinishPage::Save(CModifyRun& entry)
{
    const int value = GetMethodValue();
    const int m = value & 0xFF;
    const bool single = (value & kSingleCompetitor) != 0;
    const int64_t time = GetDlgItem<CZTLDateTimeCtrl>(kTimeId)->GetTime();
    const int laps = GetLaps();
    // Starts from no method and fills in fields only when all values the method needs are present,
    // so a method is not stored with half its limits.
    entry.m_finishMethod = CBaseRun::kFinishNone;
    entry.m_raceDistance = CBaseRun::kNoDistance;
    entry.m_raceTime = CBaseRun::kNoTime;
    if ((m == 1 || m == 6) && time != 0) {
        entry.m_finishMethod = static_cast<uint8_t>(m);
        entry.m_raceTime = time;
    } else if ((m == 2 || m == 5) && laps != 0) {
        entry.m_finishMethod = static_cast<uint8_t>(m);
        // The cast to 16 bits relies on FindInvalid having refused counts outside the range.
        entry.m_raceDistance = static_cast<uint16_t>(laps);
    } else if ((m == 3 || m == 4) && time != 0 && laps != 0) {
        entry.m_finishMethod = static_cast<uint8_t>(m);
        entry.m_raceDistance = static_cast<uint16_t>(laps);
        entry.m_raceTime = time;
    }
    entry.SetFlag(CBaseRun::kFlagSingleCar, single);
    // Read even while the box is hidden, so a flag loaded from the run survives a method that does
    // not show it.
    entry.SetFlag(CBaseRun::kFlagOnlyCountdown, GetDlgItem<QCheckBox>(kCountdownId)->isChecked());
    // A single-competitor run forces a staggered start and clears the start flag, overriding what
    // lower-numbered pages wrote to the entry. For other methods both flags are left as they are.
    if (single) {
        entry.SetFlag(CBaseRun::kFlagStartFlag, false);
        entry.SetFlag(CBaseRun::kFlagStartStaggered, true);
    }
}

}  // namespace ravelo
