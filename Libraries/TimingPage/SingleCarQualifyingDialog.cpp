/*
 * Shows a single-car qualifying run and lets the operator steer it: the car on track with its lap
 * times, laps to go and a lap progress bar, plus flag buttons, two automatic-flag settings and a
 * menu to pick another car. Init creates the controls and must come before SetRun, which opens the
 * results, run information and lap views; ClearRun lets them go. The view callbacks store column
 * indexes, and RefreshOnTrack uses them to join the current qualifier's id with its results row.
 * New lap rows set the average lap and expected passing, from which a timer keeps redrawing the
 * bar.
 */
#include "Libraries/TimingPage/SingleCarQualifyingDialog.h"

#include <algorithm>
#include <cstdio>

#include <QCheckBox>
#include <QLabel>
#include <QResizeEvent>
#include <QTimerEvent>

#include "Libraries/TimingPage/TimingManager.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMLapProgressBar.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapViewRow.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

using Self = CSingleCarQualifyingDialog;
constexpr uint32_t kNoRun = 0xFFFFFFFF;
// Marks a time that is not known. As the largest int64_t it must be tested for before any
// addition, which would overflow.
constexpr int64_t kNoTime = INT64_MAX;
constexpr unsigned kMenuTitle = 30000;
constexpr const char* kNoLapTime = "--:--.---";
constexpr const char* kNoLaps = "--";
constexpr unsigned kProgressPicture = 14517;
constexpr int kProgressLeft = 10;
constexpr int kProgressTop = 135;
constexpr int kProgressHeight = 30;

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// One entry drives a button's creation, picture, click connection and action; type and kind are
// the pair given to the manager's AddFlag.
struct SFlagButton {
    int id;
    unsigned picture;
    int type;
    int kind;
};
// The order here is the order on screen, from left to right.
constexpr SFlagButton kFlagButtons[] = {
    {Self::kWarmupId, 14567, 0, 0},
    {Self::kGreenId, 14554, 1, 0},
    {Self::kFinishId, 14551, 0, 2},
    {Self::kExtraId, 14562, 0, 3},
};

// Builds the controls in dialog units, which DialogUnits turns into pixels. Each control's object
// name is its id as a decimal string.
void BuildTemplate(CZTLDialog& d)
{
    d.resize(DialogUnits(d, 0, 0, 521, 104).size());
    const auto place = [&d](QWidget* widget, int id, int x, int y, int cx, int cy) {
        widget->setObjectName(QString::number(id));
        widget->setGeometry(DialogUnits(d, x, y, cx, cy));
        return widget;
    };
    int x = 5;
    // Buttons are 44 units wide at a step of 46, which leaves a gap of 2: they start at x = 5, 51,
    // 97 and 143.
    for (const SFlagButton& button : kFlagButtons) {
        place(new CZTLButton(&d), button.id, x, 18, 44, 34);
        x += 46;
    }
    place(new CUTF8Static(&d), Self::kOnTrackId, 0, 0, 87, 12);
    const struct {
        int captionId;
        const char* caption;
        int valueId;
        const char* value;
        int x;
    } rows[] = {{Self::kLastCaptionId, "lgLabel_Last_Laptime:", Self::kLastId, kNoLapTime, 5},
                {Self::kBestCaptionId, "lgLabel_Best_Laptime:", Self::kBestId, kNoLapTime, 140},
                {Self::kToGoCaptionId, "lgLabel_Laps_ToGo:", Self::kToGoId, kNoLaps, 275}};
    // Each value stands 64 units right of its caption, so the values start at 69, 204 and 339.
    // They show the placeholders until a results row is found.
    for (const auto& row : rows) {
        auto* caption = new CUTF8Static(&d);
        caption->setText(QString::fromUtf8(row.caption));
        place(caption, row.captionId, row.x, 60, 62, 10);
        auto* value = new CUTF8Static(&d);
        value->setText(QString::fromUtf8(row.value));
        place(value, row.valueId, row.x + 64, 60, 60, 10);
    }
    auto* expected = new CUTF8Static(&d);
    expected->setText(QStringLiteral("lgLabel_Expected_Lap_Time"));
    place(expected, Self::kExpectedId, 410, 60, 100, 10)->hide();
    place(DialogControl<QCheckBox>(d, Self::kInsertFinishId, "lgButton_Insert_Finish_Flag_Automatic"),
          Self::kInsertFinishId, 200, 20, 180, 10);
    place(DialogControl<QCheckBox>(d, Self::kInsertWarmupId, "lgButton_Insert_Warmup_Flag_Automatic"),
          Self::kInsertWarmupId, 200, 33, 180, 10);
    place(DialogControl<CUTF8Button>(d, Self::kSelectOtherId, "lgButton_Select_Other_Qualifier"), Self::kSelectOtherId,
          386, 0, 132, 11);
}

// The registration runs as the initialiser of this constant, during static initialisation; the
// comma expression merely gives it a value.
const bool kRegistered = (RegisterDialogTemplate(Self::kTemplateId, BuildTemplate), true);

// A negative column means that the view does not offer it; this and a missing cell both give an
// empty text.
std::string CellText(const CTTViewRow& row, int column)
{
    const CTTViewCell* cell = column >= 0 ? row.GetCell(column) : nullptr;
    return cell != nullptr ? cell->GetText() : std::string();
}

// A missing column or cell gives the dashes, so the label never goes blank.
std::string LapTimeText(const CTTViewRow& row, int column)
{
    const CTTViewCell* cell = column >= 0 ? row.GetCell(column) : nullptr;
    if (cell == nullptr)
        return kNoLapTime;
    char buffer[64];
    FormatTime(buffer, sizeof buffer, cell->GetInt64(), false, static_cast<uint32_t>(TimeDecimals[0].load()), false);
    return buffer;
}

// Colour and type must both be 0: the finish and extra entries of the button table also begin with
// 0 and differ in the second number.
bool IsWarmupFlag(const CRMLapViewRow& row)
{
    return row.GetKind() == CRMLapViewRow::kKindFlag && row.GetFlagColour() == 0 && row.GetFlagType() == 0;
}

}  // namespace

CSingleCarQualifyingDialog::CSingleCarQualifyingDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
    // Qt::Widget makes the dialog an embedded child of its parent instead of a window of its own.
    setWindowFlags(Qt::Widget);
}

// The boxes are tested for null because they exist only once the dialog has been created. ClearRun
// comes here, while the child widgets are still alive: Qt deletes them later, in the QWidget
// destructor.
CSingleCarQualifyingDialog::~CSingleCarQualifyingDialog()
{
    if (auto* box = GetDlgItem<QCheckBox>(kInsertFinishId))
        AppProfile().WriteProfileInt("Operator", "Auto Insert Finish Flag", box->isChecked() ? 1 : 0);
    if (auto* box = GetDlgItem<QCheckBox>(kInsertWarmupId))
        AppProfile().WriteProfileInt("Operator", "Auto Insert Warmup Flag", box->isChecked() ? 1 : 0);
    ClearRun();
}

// Both boxes start checked when the profile holds no value yet, as the default is 1.
bool CSingleCarQualifyingDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    GetDlgItem<QCheckBox>(kInsertFinishId)
        ->setChecked(AppProfile().GetProfileInt("Operator", "Auto Insert Finish Flag", 1) != 0);
    GetDlgItem<QCheckBox>(kInsertWarmupId)
        ->setChecked(AppProfile().GetProfileInt("Operator", "Auto Insert Warmup Flag", 1) != 0);
    for (const SFlagButton& button : kFlagButtons)
        QObject::connect(GetDlgItem<QPushButton>(button.id), &QPushButton::clicked, this,
                         [this, id = button.id] { OnFlagButton(id); });
    // Only the operator's click writes a setting; a setting from the server sets the box silently.
    QObject::connect(GetDlgItem<QCheckBox>(kInsertFinishId), &QCheckBox::clicked, this, [this] { OnInsertFinish(); });
    QObject::connect(GetDlgItem<QCheckBox>(kInsertWarmupId), &QCheckBox::clicked, this, [this] { OnInsertWarmup(); });
    QObject::connect(GetDlgItem<QPushButton>(kSelectOtherId), &QPushButton::clicked, this,
                     [this] { OnSelectOtherQualifier(); });
    return true;
}

void CSingleCarQualifyingDialog::Init(CRMComm* comm, CTimingManager* manager)
{
    // Creation has to come first, because the code below fetches the controls without testing them
    // for null.
    Create();
    m_pComm = comm;
    m_pManager = manager;
    if (g_pUITheme != nullptr) {
        for (const int id : {kLastCaptionId, kBestCaptionId, kToGoCaptionId, kExpectedId})
            GetDlgItem<QWidget>(id)->setFont(g_pUITheme->m_pFontBold);
        for (const SFlagButton& button : kFlagButtons)
            g_pUITheme->StyleButton(GetDlgItem<CZTLButton>(button.id), button.picture, button.picture);
    }
    // The bar is made once, so a repeated Init does not stack a second one on top.
    if (m_progressBar == nullptr) {
        m_progressBar = new CRMLapProgressBar(this);
        m_progressBar->setObjectName(QString::number(kProgressBarId));
        m_progressBar->setWindowTitle(QStringLiteral("Lap Progress Bar"));
        m_progressBar->SetBitmap(kProgressPicture);
        m_progressBar->show();
    }
    if (m_pComm != nullptr)
        LinkObserver(this, static_cast<CSettingSubject*>(m_pComm->GetData()));
    // Restoring the boxes with setChecked raised no clicked signal, so the stored choices are sent
    // as settings here.
    OnInsertFinish();
    OnInsertWarmup();
    Layout();
}

CBaseRun* CSingleCarQualifyingDialog::Run() const
{
    return m_pComm != nullptr && m_runId != kNoRun ? m_pComm->GetRun(m_runId) : nullptr;
}

bool CSingleCarQualifyingDialog::IsRunning() const
{
    const CBaseRun* run = Run();
    return run != nullptr && run->IsActive();
}

// Accepts only a qualifying run with the single-car flag. Anything else returns before ClearRun,
// so the run shown until then stays.
void CSingleCarQualifyingDialog::SetRun(CBaseRun* run)
{
    if (run == nullptr || m_pComm == nullptr || (run->m_flags & CBaseRun::kFlagSingleCar) == 0 ||
        run->m_type != CBaseRun::kTypeQualifying)
        return;
    // The old views must be detached before their pointers are overwritten below.
    ClearRun();
    // Set before the views are attached, since Run and IsRunning look the run up by this id when
    // callbacks refresh the buttons.
    m_runId = run->m_id;
    // Without a distance the value is -1, so the laps to go come out as max(-1 - laps, 0) = 0.
    m_raceDistance = run->m_raceDistance == CBaseRun::kNoDistance ? -1 : run->m_raceDistance;
    GetDlgItem<QWidget>(kSelectOtherId)->setEnabled(run->IsActive());
    CParameters parameters;
    parameters.SetUInt("UniqueID", run->m_id);
    m_pResults = m_pComm->GetView("lgView_Results", false, parameters, 0);
    m_pRunInfo = m_pComm->GetView("lgView_RunInfo", false, parameters, 0);
    // Both view pointers are stored before the first attach, because OnViewOpened and OnViewUpdate
    // recognise a view by comparing its address with them.
    if (m_pResults != nullptr)
        AttachView(m_pResults);
    if (m_pRunInfo != nullptr)
        AttachView(m_pRunInfo);
    m_pLapView = m_pComm->GetLapView(run->m_id);
    AttachLapView(m_pLapView);
    show();
    UpdateButtons();
}

// Returns at once when no run is shown, so SetRun and the destructor can call it without checking.
void CSingleCarQualifyingDialog::ClearRun()
{
    if (m_runId == kNoRun)
        return;
    if (m_pResults != nullptr)
        DetachView(m_pResults);
    if (m_pRunInfo != nullptr)
        DetachView(m_pRunInfo);
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
    m_pResults = m_pRunInfo = nullptr;
    m_pLapView = nullptr;
    m_runId = kNoRun;
    m_qualifier = -1;
    // Column indexes belong to the views just left; -1 keeps them from being applied to the next
    // run's views before those have opened.
    m_bestColumn = m_lastColumn = m_lapsColumn = m_numberColumn = m_nameColumn = m_qualifierColumn = -1;
    hide();
    ResetProgress();
}

// With both times unknown, UpdateProgress keeps the bar at 0 and leaves the timer stopped.
void CSingleCarQualifyingDialog::ResetProgress()
{
    m_expectedPassing = kNoTime;
    m_averageLap = kNoTime;
    m_progress = 0.0;
    m_progressTimer.stop();
    if (m_progressBar != nullptr) {
        m_progressBar->SetProgress(0.0);
        m_progressBar->SetText(std::string());
    }
}

// Looks the id up in the button table and passes the pair on; the run itself is not changed here.
// An id that is not in the table does nothing.
void CSingleCarQualifyingDialog::OnFlagButton(int id)
{
    if (m_pManager == nullptr)
        return;
    for (const SFlagButton& button : kFlagButtons)
        if (button.id == id)
            m_pManager->AddFlag(button.type, button.kind);
}

// Publishes the box's present state as 1 or 0. It serves both a click and the first sending from
// Init.
void CSingleCarQualifyingDialog::SetInsertSetting(const char* name, int checkId)
{
    if (m_pComm == nullptr)
        return;
    const int value = GetDlgItem<QCheckBox>(checkId)->isChecked() ? 1 : 0;
    m_pComm->SetIntParameter(name, value);
    char line[128];
    std::snprintf(line, sizeof line, "Set setting %s to %d", name, value);
    m_pComm->WriteLog("scqsetting", line, 100, 0);
}

void CSingleCarQualifyingDialog::OnInsertFinish() { SetInsertSetting(kInsertFinishSetting, kInsertFinishId); }

void CSingleCarQualifyingDialog::OnInsertWarmup() { SetInsertSetting(kInsertWarmupSetting, kInsertWarmupId); }

void CSingleCarQualifyingDialog::Update(int, const std::string& key, int, int)
{
    // 0 stands for a setting this dialog does not show, which is ignored.
    const int checkId = key == kInsertFinishSetting   ? kInsertFinishId
                        : key == kInsertWarmupSetting ? kInsertWarmupId
                                                      : 0;
    if (checkId == 0 || m_pComm == nullptr)
        return;
    const int64_t value = m_pComm->GetInt64Parameter(key);
    // An unknown value is shown as unchecked. It must be tested before the cast, which would cut
    // INT64_MAX down to an int other than 0.
    const int shown = value == kNoTime ? 0 : static_cast<int>(value);
    // setChecked does not emit clicked, so a received setting is not sent straight back.
    GetDlgItem<QCheckBox>(checkId)->setChecked(shown != 0);
    char line[128];
    std::snprintf(line, sizeof line, "Received setting %s, value = %d", key.c_str(), shown);
    m_pComm->WriteLog("scqsetting", line, 100, 0);
}

// Columns are found by header key, so their position in a view does not matter. The indexes stay
// valid until ClearRun resets them.
void CSingleCarQualifyingDialog::OnViewOpened(CTTView& view)
{
    if (&view == m_pResults) {
        m_bestColumn = view.FindColumnIndex("lgHeader_BestTm");
        m_lastColumn = view.FindColumnIndex("lgHeader_LastTm");
        m_lapsColumn = view.FindColumnIndex("lgHeader_Laps");
        m_numberColumn = view.FindColumnIndex("lgHeader_No");
        m_nameColumn = view.FindColumnIndex("lgHeader_Name");
    } else if (&view == m_pRunInfo) {
        m_qualifierColumn = view.FindColumnIndex("lgHeader_CurrentQualifierID");
    }
}

void CSingleCarQualifyingDialog::OnViewUpdate(int, CTTView& view)
{
    if (&view == m_pResults || &view == m_pRunInfo)
        RefreshOnTrack();
}

// Dropping the pointer keeps ClearRun from detaching a view that no longer exists.
void CSingleCarQualifyingDialog::OnViewDeleted(CTTView& view)
{
    if (&view == m_pResults)
        m_pResults = nullptr;
    if (&view == m_pRunInfo)
        m_pRunInfo = nullptr;
}

// Takes the qualifier's id from the first run information row, finds the results row with that key
// and fills the labels from it. It is called from view updates, lap view changes and warm-up
// flags, so it must cope with either view missing or still empty.
void CSingleCarQualifyingDialog::RefreshOnTrack()
{
    int32_t qualifier = -1;
    if (m_pRunInfo != nullptr && !m_pRunInfo->GetOrderedRows().empty() && m_qualifierColumn >= 0)
        if (const CTTViewCell* cell = m_pRunInfo->GetOrderedRows().front()->GetCell(m_qualifierColumn))
            qualifier = cell->GetInt();
    const CTTViewRow* row =
        qualifier >= 0 && m_pResults != nullptr ? m_pResults->FindRow(static_cast<uint32_t>(qualifier)) : nullptr;
    const std::string onTrack = Text("lgLabel_On_Track");
    // Without a car on track the labels go back to their placeholders instead of keeping the
    // previous car's times.
    if (row == nullptr) {
        GetDlgItem<QLabel>(kOnTrackId)->setText(QString::fromStdString(" " + onTrack));
        GetDlgItem<QLabel>(kLastId)->setText(kNoLapTime);
        GetDlgItem<QLabel>(kBestId)->setText(kNoLapTime);
        GetDlgItem<QLabel>(kToGoId)->setText(kNoLaps);
        if (m_progressBar != nullptr)
            m_progressBar->SetText(std::string());
        return;
    }
    // Only a change of car sets the bar to 0; doing so on each refresh would make it jump back
    // during a lap.
    if (qualifier != m_qualifier) {
        m_qualifier = qualifier;
        m_progress = 0.0;
        if (m_progressBar != nullptr)
            m_progressBar->SetProgress(0.0);
    }
    if (m_bestColumn >= 0)
        GetDlgItem<QLabel>(kBestId)->setText(QString::fromStdString(LapTimeText(*row, m_bestColumn)));
    if (m_lastColumn >= 0)
        GetDlgItem<QLabel>(kLastId)->setText(QString::fromStdString(LapTimeText(*row, m_lastColumn)));
    const std::string number = CellText(*row, m_numberColumn);
    GetDlgItem<QLabel>(kOnTrackId)
        ->setText(QString::fromStdString(" " + onTrack + ": " + number + " " + CellText(*row, m_nameColumn)));
    if (m_progressBar != nullptr)
        m_progressBar->SetText(number);
    // With a distance of 4 and 1 lap done this shows 3; a car that has done 5 laps shows 0, not
    // -1.
    if (const CTTViewCell* laps = m_lapsColumn >= 0 ? row->GetCell(m_lapsColumn) : nullptr)
        GetDlgItem<QLabel>(kToGoId)->setText(QString::number(std::max(m_raceDistance - laps->GetInt(), 0)));
}

void CSingleCarQualifyingDialog::OnLapViewLoaded(CRMLapView&)
{
    RefreshOnTrack();
    UpdateButtons();
}

void CSingleCarQualifyingDialog::OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&)
{
    RefreshOnTrack();
    UpdateButtons();
}

// The rows behind the average are gone, so the qualifier and the lap forecast are dropped with
// them.
void CSingleCarQualifyingDialog::OnLapViewCleared(CRMLapView&)
{
    m_qualifier = -1;
    ResetProgress();
}

// A new row of the current qualifier renews the average lap and the expected next passing. Rows of
// other cars and flag rows just refresh the buttons, and a warm-up flag also refreshes the car on
// track.
void CSingleCarQualifyingDialog::OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows)
{
    for (const CRMLapViewRow* added : rows) {
        if (m_qualifier >= 0 && added->m_competitorId == static_cast<uint32_t>(m_qualifier)) {
            // The qualifier's laps under green since another car's row came in between.
            int64_t sum = 0;
            int64_t count = 0;
            const std::vector<CRMLapViewRow*>& ordered = view.GetOrderedRows();
            // Walks from the newest row back. Flag rows are skipped, the first row of another car
            // ends the walk, and the qualifier's laps under another colour are passed over without
            // ending it.
            for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
                const CRMLapViewRow& row = **it;
                if (row.GetKind() == CRMLapViewRow::kKindFlag)
                    continue;
                if (row.m_competitorId != added->m_competitorId)
                    break;
                if (row.GetFlagColour() == 1) {
                    sum += row.m_lapTime;
                    ++count;
                }
            }
            // Green laps of 60 s and 62 s give 61 s, so the next passing is expected 61 s after
            // this one. Without a usable green lap the average is 0, and the new row's own lap
            // time takes its place.
            m_averageLap = sum > 0 && count > 0 ? sum / count : 0;
            if (m_averageLap == 0)
                m_averageLap = added->m_lapTime;
            // An unknown average must stay unknown: adding the passing time to INT64_MAX would
            // overflow.
            m_expectedPassing = m_averageLap == kNoTime ? kNoTime : added->m_passingTime + m_averageLap;
            UpdateProgress();
        }
        UpdateButtons();
        if (IsWarmupFlag(*added))
            RefreshOnTrack();
    }
}

// Places the present time within the expected lap, as a percentage. The lap begins at expected
// passing minus average: with 160 s expected, an average of 60 s and the time at 115 s, it began
// at 100 s and the bar shows 15 * 100 / 60 = 25.
void CSingleCarQualifyingDialog::UpdateProgress()
{
    // Stopped first, so the branches that do not start it again leave no timer running.
    m_progressTimer.stop();
    if (m_expectedPassing == kNoTime || m_averageLap == kNoTime || !IsRunning()) {
        m_progress = 0.0;
    } else {
        // m_clock, when set, takes the place of the package's clock.
        const int64_t now = m_clock ? m_clock() : g_pPackage != nullptr ? g_pPackage->GetCurrentTime() : 0;
        // A zero average would divide by zero, so it counts as no progress.
        m_progress = m_averageLap == 0 ? 0.0
                                       : static_cast<double>(now - (m_expectedPassing - m_averageLap)) * 100.0 /
                                             static_cast<double>(m_averageLap);
        // A car slower than its average holds the bar at 100. The timer then rests until a new row
        // brings a new forecast.
        m_progress = std::min(m_progress, 100.0);
        if (m_progress < 100.0)
            m_progressTimer.start(kProgressPeriodMs, this);
    }
    if (m_progressBar != nullptr)
        m_progressBar->SetProgress(m_progress);
}

// Timers other than the progress timer belong to the base class.
void CSingleCarQualifyingDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_progressTimer.timerId())
        return CZTLDialog::timerEvent(event);
    UpdateProgress();
}

// Enables the flags that make sense after the newest lap row, or those that can start the run
// while it is not running.
void CSingleCarQualifyingDialog::UpdateButtons()
{
    // Before the dialog is created there are no buttons to set.
    if (GetDlgItem<QWidget>(kWarmupId) == nullptr)
        return;
    bool warmup = false;
    bool green = false;
    bool finish = false;
    bool extra = false;
    if (IsRunning() && m_pLapView != nullptr && !m_pLapView->GetOrderedRows().empty()) {
        const CRMLapViewRow& newest = *m_pLapView->GetOrderedRows().back();
        const uint32_t kind = newest.GetFlagType();
        warmup = true;
        // Green is off while the newest row is already green and neither finish (2) nor extra (3).
        // After a (1, 0) row green is off and finish on; after a finish row it is the other way
        // round.
        green = !(newest.GetFlagColour() == 1 && kind != 2 && kind != 3);
        finish = kind != 2;
        extra = true;
    } else {
        // Warm-up and green can start a run, which CRunControlDialog::AddFlag refuses while
        // another run is active. Finish and extra stay off.
        warmup = green = m_pComm == nullptr || m_pComm->GetActiveRun() == nullptr;
    }
    GetDlgItem<QWidget>(kWarmupId)->setEnabled(warmup);
    GetDlgItem<QWidget>(kGreenId)->setEnabled(green);
    GetDlgItem<QWidget>(kFinishId)->setEnabled(finish);
    GetDlgItem<QWidget>(kExtraId)->setEnabled(extra);
    if (const CBaseRun* run = Run())
        GetDlgItem<QWidget>(kSelectOtherId)->setEnabled(run->IsActive());
}

// Returns the rows newest first and without the warm-up flag itself. If there is no such flag, the
// walk reaches back to the first row; other flag rows are included.
std::vector<const CRMLapViewRow*> CSingleCarQualifyingDialog::RowsSinceWarmup() const
{
    std::vector<const CRMLapViewRow*> out;
    if (m_pLapView == nullptr)
        return out;
    const std::vector<CRMLapViewRow*>& ordered = m_pLapView->GetOrderedRows();
    for (auto it = ordered.rbegin(); it != ordered.rend() && !IsWarmupFlag(**it); ++it)
        out.push_back(*it);
    return out;
}

// Lists each car once, ordered by its latest row with the newest last. For rows A, B, A the walk
// from the end takes A, puts B in front of it and skips the older A, which gives B, A.
std::vector<CSingleCarQualifyingDialog::SCandidate> CSingleCarQualifyingDialog::Candidates() const
{
    std::vector<SCandidate> out;
    for (const CRMLapViewRow* row : RowsSinceWarmup()) {
        // Rows without a competitor, such as flags, offer nothing to choose.
        const CBaseCompetitor* c = row->m_competitor;
        if (c == nullptr || std::any_of(out.begin(), out.end(), [c](const SCandidate& k) { return k.id == c->m_id; }))
            continue;
        out.insert(out.begin(), SCandidate{c->m_id, c->m_number, c->GetDriverDisplayName(255)});
    }
    return out;
}

// Car n of the returned list has the command kFirstCarCommand + n. The caller needs this same list
// to read the choice, as the lap rows may change while the menu is open.
std::vector<CSingleCarQualifyingDialog::SCandidate> CSingleCarQualifyingDialog::BuildCarMenu(CZTLMenu& menu) const
{
    const std::vector<SCandidate> candidates = Candidates();
    menu.AppendItem(MF_GRAYED, kMenuTitle, Text("lgMenu_Cars_After_Warmup").c_str());
    menu.AppendItem(MF_SEPARATOR, 0, "");
    unsigned command = kFirstCarCommand;
    for (const SCandidate& c : candidates) {
        const std::string text = c.number + " - " + c.name;
        const bool current = m_qualifier >= 0 && c.id == static_cast<uint32_t>(m_qualifier);
        menu.AppendItem(current ? MF_CHECKED : MF_STRING, command++, text.c_str());
    }
    // This grayed line reuses the first car's command, which does no harm because the caller
    // checks the index against the empty list.
    if (candidates.empty())
        menu.AppendItem(MF_GRAYED, kFirstCarCommand, Text("lgMenu_No_Competitors").c_str());
    return candidates;
}

void CSingleCarQualifyingDialog::OnSelectOtherQualifier()
{
    CZTLMenu menu;
    const std::vector<SCandidate> candidates = BuildCarMenu(menu);
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    // The lower bound is tested first, because the unsigned subtraction would wrap for a smaller
    // command, such as 0 for a closed menu.
    if (command >= kFirstCarCommand && command - kFirstCarCommand < candidates.size())
        SelectQualifier(candidates[command - kFirstCarCommand].id);
}

// Makes one car the qualifier by marking the other cars' rows since the warm-up as deleted and
// clearing the mark on its own. With rows of A and B, choosing B deletes A's rows; if A is chosen
// afterwards, its rows still listed are restored and B's are deleted.
void CSingleCarQualifyingDialog::SelectQualifier(uint32_t competitorId)
{
    if (m_pComm == nullptr || m_pLapView == nullptr)
        return;
    for (const CRMLapViewRow* row : RowsSinceWarmup()) {
        // Flag rows have no competitor and must survive the choice, or the warm-up section would
        // lose its flags.
        if (row->m_competitor == nullptr)
            continue;
        if (CRMModifyLapViewRow* copy = m_pComm->ModifyLapViewRow(m_runId, *row))
            copy->SetDeleted(row->m_competitorId != competitorId);
    }
    // One commit after the loop sends all the row changes together.
    m_pComm->Commit(0, 0);
}

void CSingleCarQualifyingDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    Layout();
}

// Keeps the select button at the right edge and gives the label the rest: at a width of 800 with a
// button of 200, the button starts at 600 and the label is 600 wide. The bar keeps 10 pixels free
// on both sides, so it is 780 wide.
void CSingleCarQualifyingDialog::Layout()
{
    auto* select = GetDlgItem<QWidget>(kSelectOtherId);
    // A resize can arrive before the controls exist; Init calls Layout again once they do.
    if (select == nullptr)
        return;
    select->move(width() - select->width(), select->y());
    auto* onTrack = GetDlgItem<QWidget>(kOnTrackId);
    // In a window narrower than the button the width stops at 0 instead of going negative.
    onTrack->resize(std::max(width() - select->width(), 0), onTrack->height());
    if (m_progressBar != nullptr)
        m_progressBar->setGeometry(kProgressLeft, kProgressTop, std::max(width() - 2 * kProgressLeft, 0),
                                   kProgressHeight);
    update();
}

}  // namespace ravelo
