/*
 * Builds and runs the timing page of the run dialog, where one table, kBoxes, ties each check box
 * to a run flag for layout, loading and saving. The choices in the first-passing list depend on
 * the start method, so both Load and a change of the start combo rebuild that list. Load turns the
 * run's flags and minimum lap into control states, and Save reverses the same mapping into a
 * CModifyRun entry. The two must stay mirror images, or opening and saving a run would alter it.
 */
#include "Libraries/RegistrationPage/RunTimingPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QSignalBlocker>

#include "console/controls/ZTLDateTimeCtrl.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// One check box and the flag behind it. With inverted set, the box shows the opposite of the flag,
// so a checked box means a cleared flag.
struct SBox {
    int id;
    const char* key;
    uint32_t flag;
    bool inverted;
};

// The order here is the order on screen, one grid row per entry. A new entry is laid out, loaded
// and saved without further code, but its id must be unique on the page.
constexpr SBox kBoxes[] = {
    {CRunTimingPage::kLapsRedId, "lgobsButton_Count_DuringRed", CBaseRun::kFlagLapsDuringRed, false},
    {CRunTimingPage::kPitstopsRedId, "lgobsButton_Count_Pitstops_DuringRed", CBaseRun::kFlagPitStopsDuringRed, false},
    {CRunTimingPage::kAllSectionsId, "lgobsButton_Count_All_Section_Times", CBaseRun::kFlagAllSectionTimes, false},
    {CRunTimingPage::kStopClockRedId, "lgButton_Count_RaceTime_DuringRed", CBaseRun::kFlagTimeDuringRed, true},
    {CRunTimingPage::kDeleteRedId, "lgobsButton_Delete_Passings_During_Red", CBaseRun::kFlagDeletePassingsDuringRed,
     false},
    // The flag says "don't copy": checked is the flag set.
    {CRunTimingPage::kNoCopyId, "lgButton_Dont_Copy_From_Group", CBaseRun::kFlagNoCopyFromGroup, false},
};

void BuildTemplate(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Start_Method:"), 0, 0);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, CRunTimingPage::kStartMethodId), 0, 1, 1, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_FirstLap:"), 1, 0);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, CRunTimingPage::kFirstPassingId), 1, 1, 1, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Minimum_Laptime:"), 2, 0);
    grid->addWidget(DialogControl<CZTLDateTimeCtrl>(d, CRunTimingPage::kMinimumLapId), 2, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Minimum_Laptime_Format"), 2, 2);
    // Rows 0 to 2 hold the fields above. The six boxes take rows 3 to 8, which leaves row 9 as the
    // stretch that pushes everything up.
    int row = 3;
    for (const SBox& box : kBoxes)
        grid->addWidget(DialogControl<QCheckBox>(d, box.id, box.key), row++, 0, 1, 3);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
}

// Registers the template during static initialization, before a page can be constructed with
// kTemplateId. The constructor's mention of the constant only marks it as used.
const bool kRegistered = (RegisterDialogTemplate(CRunTimingPage::kTemplateId, BuildTemplate), true);

}  // namespace

CRunTimingPage::CRunTimingPage(IRunDialog& dialog, CRMComm* comm, std::string title)
    : RunPage(dialog, kTemplateId, std::move(title)), m_pRMComm(comm)
{
    (void)kRegistered;
}

bool CRunTimingPage::OnInitDialog()
{
    RunPage::OnInitDialog();
    auto* start = GetDlgItem<CUTF8ComboBox>(kStartMethodId);
    start->clear();
    for (const char* key : {"lgCombo_FirstPassing", "lgCombo_GreenFlag", "lgCombo_StaggeredStart"})
        start->AddStringUTF8(RunPageText(key).c_str());
    // Connected after the entries are added, because the first entry put into an empty combo box
    // changes its index and would already run the handler.
    connect(start, &QComboBox::currentIndexChanged, this, [this] { FillFirstPassingOptions(); });
    auto* lap = GetDlgItem<CZTLDateTimeCtrl>(kMinimumLapId);
    lap->SetFormat(false, true, true, 0);
    lap->SetMaximum(kMaximumLap);
    return true;
}

// Rebuilds the list and keeps the selection by index where it still exists. With entry 2 chosen
// and the start moved off the green flag, two entries remain and min(2, 1) selects entry 1. A
// selection of -1 stays -1.
void CRunTimingPage::FillFirstPassingOptions()
{
    auto* first = GetDlgItem<CUTF8ComboBox>(kFirstPassingId);
    const int chosen = first->GetCurSel();
    const QSignalBlocker blocker(first);
    first->clear();
    first->AddStringUTF8(RunPageText("lgLabel_None").c_str());
    first->AddStringUTF8(RunPageText("lgLabel_Counts_as_Lap").c_str());
    if (GetDlgItem<CUTF8ComboBox>(kStartMethodId)->GetCurSel() == 1)
        first->AddStringUTF8(RunPageText("lgLabel_Counts_as_Lap_and_Time").c_str());
    first->SetCurSel(std::min(chosen, first->count() - 1));
}

// The start method has to be set first, since it decides whether the first-passing list has the
// third entry that the next selection may need.
void CRunTimingPage::Load()
{
    CBaseRun* run = m_dialog.GetRun();
    const uint32_t flags = run->GetFlags();
    // Staggered wins if a run carries both start flags; with neither, the start is the first
    // passing.
    const int start = (flags & CBaseRun::kFlagStartStaggered) ? 2 : (flags & CBaseRun::kFlagStartFlag) ? 1 : 0;
    {
        auto* method = GetDlgItem<CUTF8ComboBox>(kStartMethodId);
        // Signals are held back because the list is filled explicitly below. That call is needed
        // anyway: a method equal to the current one would emit no signal.
        const QSignalBlocker blocker(method);
        method->SetCurSel(start);
    }
    FillFirstPassingOptions();
    const int first = (flags & CBaseRun::kFlagFirstLapFromGreen) ? 2 : (flags & CBaseRun::kFlagCountFirstLap) ? 1 : 0;
    auto* passing = GetDlgItem<CUTF8ComboBox>(kFirstPassingId);
    // A run flagged to count from green but without a green-flag start has only two entries, so
    // index 2 becomes 1.
    passing->SetCurSel(std::min(first, passing->count() - 1));
    GetDlgItem<CZTLDateTimeCtrl>(kMinimumLapId)
        ->SetTime(run->m_minimumLapTime == CBaseRun::kNoTime ? 0 : run->m_minimumLapTime);
    // The comparison flips inverted boxes. For the stop-clock box, a clear kFlagTimeDuringRed
    // gives false != true, so the box is checked.
    for (const SBox& box : kBoxes)
        GetDlgItem<QCheckBox>(box.id)->setChecked(((flags & box.flag) != 0) != box.inverted);
}

// Each combo writes both of its flags, so at most one of a pair is set afterwards and index 0
// clears both.
void CRunTimingPage::Save(CModifyRun& entry)
{
    const int start = GetDlgItem<CUTF8ComboBox>(kStartMethodId)->GetCurSel();
    entry.SetFlag(CBaseRun::kFlagStartFlag, start == 1);
    entry.SetFlag(CBaseRun::kFlagStartStaggered, start == 2);
    const int first = GetDlgItem<CUTF8ComboBox>(kFirstPassingId)->GetCurSel();
    entry.SetFlag(CBaseRun::kFlagCountFirstLap, first == 1);
    entry.SetFlag(CBaseRun::kFlagFirstLapFromGreen, first == 2);
    const int64_t lap = GetDlgItem<CZTLDateTimeCtrl>(kMinimumLapId)->GetTime();
    // Zero in the picker stands for no minimum, matching how Load shows kNoTime as 0.
    entry.m_minimumLapTime = lap == 0 ? CBaseRun::kNoTime : lap;
    for (const SBox& box : kBoxes)
        entry.SetFlag(box.flag, GetDlgItem<QCheckBox>(box.id)->isChecked() != box.inverted);
    const bool deleting = GetDlgItem<QCheckBox>(kDeleteRedId)->isChecked();
    m_pRMComm->WriteLog("deletepassingsduringred",
                        std::string("Delete passings during red is ") + (deleting ? "enabled" : "disabled"), 100, 0);
}

}  // namespace ravelo
