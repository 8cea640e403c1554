/*
 * Warns the operator that the run is about to finish and lets him move or cancel that finish.
 * SetRun opens a run-info view for one run, OnViewOpened finds its columns, and every OnViewUpdate
 * decides from the time and laps to go whether the window shows, changes or hides. The buttons
 * work the other way: they change a copy of the run and commit it, and the window follows with
 * later view updates. Both directions share the run id, the view pointer and the column indexes,
 * which ClearRun resets together.
 */
#include "Libraries/TimingPage/AutoFinishDialog.h"

#include <algorithm>
#include <cstdint>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "console/controls/UITheme.h"
#include "console/controls/ZTLCounter.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

constexpr uint32_t kNoRun = 0xFFFFFFFF;
// Stands for a missing time in both directions: OnViewUpdate reads it when there is no time cell,
// and cancelling writes it as the race time.
constexpr int64_t kNoTime = INT64_MAX;

// Falls back to the key itself while no language table is loaded.
std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Runs with either of these methods get no countdown from OnViewUpdate and no first distance from
// OnPlus.
bool IsIndividual(uint8_t method)
{
    return method == CBaseRun::kFinishIndividualOnLaps || method == CBaseRun::kFinishIndividualOnTime;
}

void BuildTemplate(CZTLDialog& d)
{
    d.setStyleSheet("background-color: #FFFFFF; color: #000000;");
    auto* column = new QVBoxLayout(&d);
    auto* top = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, CAutoFinishDialog::kPictureId);
    picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, CAutoFinishDialog::kPicture)));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
    auto* runText = DialogControl<CUTF8Static>(d, CAutoFinishDialog::kRunTextId);
    runText->setMinimumWidth(220);
    top->addWidget(runText, 1);
    column->addLayout(top);
    auto* label = DialogControl<CUTF8Static>(d, CAutoFinishDialog::kLabelId);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto* counterRow = new QHBoxLayout();
    auto* minus = DialogControl<QPushButton>(d, CAutoFinishDialog::kMinusId);
    minus->setText("-");
    minus->setFixedWidth(40);
    // Plus and minus start hidden because they change a lap distance; OnViewUpdate shows them with
    // the laps countdown.
    minus->hide();
    auto* counter = DialogControl<CZTLCounter>(d, CAutoFinishDialog::kCounterId);
    counter->setMinimumSize(120, 64);
    auto* plus = DialogControl<QPushButton>(d, CAutoFinishDialog::kPlusId);
    plus->setText("+");
    plus->setFixedWidth(40);
    plus->hide();
    counterRow->addWidget(minus);
    counterRow->addWidget(counter, 1);
    counterRow->addWidget(plus);
    column->addLayout(counterRow);
    column->addWidget(
        DialogControl<QCheckBox>(d, CAutoFinishDialog::kOnlyCountdownId, "lgobsLabel_Only_Show_Countdown"));
    auto* cancel = DialogControl<QPushButton>(d, CAutoFinishDialog::kCancelAutoFinishId, "lgButton_Cancel_Auto_Finish");
    cancel->setDefault(true);
    column->addWidget(cancel);
}

// The comma operator turns the registration call into an initializer, so the template is
// registered during static initialization, ahead of the constructor that asks for it by id.
const bool kRegistered = (RegisterDialogTemplate(CAutoFinishDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CAutoFinishDialog::CAutoFinishDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) { (void)kRegistered; }

CAutoFinishDialog::~CAutoFinishDialog()
{
    // The view is not owned and may outlive the dialog, so it must not keep a destroyed observer.
    if (m_pView != nullptr)
        DetachView(m_pView);
}

bool CAutoFinishDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(Text("lgTitle_Auto_Finish")));
    if (g_pUITheme != nullptr)
        for (const int id : {kLabelId, kRunTextId, kOnlyCountdownId})
            GetDlgItem<QWidget>(id)->setFont(g_pUITheme->m_pFontBold);
    m_counter = GetDlgItem<CZTLCounter>(kCounterId);
    m_counter->SetColours(RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF));
    // Unlit parts take the white of the dialog background, so just the lit ones stand out.
    m_counter->SetUnlitColour(RGB(0xFF, 0xFF, 0xFF));
    m_onlyCountdown = GetDlgItem<QCheckBox>(kOnlyCountdownId);
    QObject::connect(GetDlgItem<QPushButton>(kCancelAutoFinishId), &QPushButton::clicked, this,
                     [this] { OnCancelAutoFinish(); });
    QObject::connect(GetDlgItem<QPushButton>(kPlusId), &QPushButton::clicked, this, [this] { OnPlus(); });
    QObject::connect(GetDlgItem<QPushButton>(kMinusId), &QPushButton::clicked, this, [this] { OnMinus(); });
    // Only the operator's click changes the run; the update sets the box without a signal.
    QObject::connect(m_onlyCountdown, &QCheckBox::clicked, this, [this](bool on) { OnOnlyCountdown(on); });
    return true;
}

// Looks the run up by its id on each call instead of keeping a pointer, so every caller has to
// test for null.
CBaseRun* CAutoFinishDialog::Run() const
{
    return m_pRMComm != nullptr && m_runId != kNoRun ? m_pRMComm->GetRun(m_runId) : nullptr;
}

void CAutoFinishDialog::SetRun(CBaseRun* run)
{
    // Clearing first releases the previous view. A null or single-car run then leaves the dialog
    // unbound, with Run() returning null.
    ClearRun();
    if (run == nullptr || m_pRMComm == nullptr || (run->m_flags & CBaseRun::kFlagSingleCar) != 0)
        return;
    m_runId = run->m_id;
    CParameters parameters;
    parameters.SetUInt("UniqueID", run->m_id);
    m_pView = m_pRMComm->GetView("lgView_RunInfo", false, parameters, 0);
    // m_pView is already set here because the view callbacks ignore every view but that one.
    if (m_pView != nullptr)
        AttachView(m_pView);
}

void CAutoFinishDialog::ClearRun()
{
    if (isVisible())
        HideWindow();
    if (m_pView != nullptr)
        DetachView(m_pView);
    m_pView = nullptr;
    m_runId = kNoRun;
    // An index of -1 marks a column as unknown; readers test for it before asking a row for the
    // cell.
    m_timeToGoColumn = m_lapsToGoColumn = m_lapsColumn = -1;
}

void CAutoFinishDialog::OnViewOpened(CTTView& view)
{
    if (&view != m_pView)
        return;
    m_timeToGoColumn = view.FindColumnIndex("lgHeader_TimeToGo");
    m_lapsToGoColumn = view.FindColumnIndex("lgHeader_LapsToGo");
    m_lapsColumn = view.FindColumnIndex("lgHeader_Laps");
}

void CAutoFinishDialog::OnViewDeleted(CTTView& view)
{
    // Forgetting the pointer keeps ClearRun and the destructor from detaching from a view that no
    // longer exists.
    if (&view == m_pView)
        m_pView = nullptr;
}

void CAutoFinishDialog::OnViewUpdate(int, CTTView& view)
{
    if (&view != m_pView || view.GetChangedRows().empty())
        return;
    const CBaseRun* run = Run();
    if (run == nullptr || !run->IsActive() || IsIndividual(run->m_finishMethod))
        return;
    const CTTViewRow& row = *view.GetChangedRows().front();
    const CTTViewCell* timeCell = m_timeToGoColumn >= 0 ? row.GetCell(m_timeToGoColumn) : nullptr;
    const CTTViewCell* lapsCell = m_lapsToGoColumn >= 0 ? row.GetCell(m_lapsToGoColumn) : nullptr;
    const int64_t timeToGo = timeCell != nullptr ? timeCell->GetInt64() : kNoTime;
    const int lapsToGo = lapsCell != nullptr ? lapsCell->GetInt() : -1;
    const uint8_t method = run->m_finishMethod;

    bool shown = false;
    // Zero, negative and missing times show nothing; kNoTime fails the upper bound.
    if (timeToGo >= 1 && timeToGo < kCountdown && method != CBaseRun::kFinishTimeAndLaps) {
        Create();
        ShowWindow("lgLabel_Prepare_for_Finish_on_Time", "lgLabel_Time_Remaining");
        char seconds[32];
        FormatTime(seconds, sizeof seconds, timeToGo, true, 0, false);
        m_counter->SetText(seconds);
        shown = true;
    }
    // Laps to go don't count for a non-race run that finishes on time, nor for a time-or-laps run
    // without a time to go. With 2 laps to go, a race finishing on time shows the laps countdown,
    // while a practice with the same method does not. When both countdowns apply, this later block
    // replaces the time's caption, label and value.
    const bool lapsAllowed = !(method == CBaseRun::kFinishTime && run->m_type != CBaseRun::kTypeRace) &&
                             !(method == CBaseRun::kFinishTimeOrLaps && timeToGo == kNoTime);
    if (lapsAllowed && (lapsToGo == 1 || lapsToGo == 2)) {
        Create();
        ShowWindow("lgLabel_Prepare_for_Finish_on_Laps", "lgLabel_Laps_Remaining");
        GetDlgItem<QWidget>(kPlusId)->show();
        GetDlgItem<QWidget>(kMinusId)->show();
        m_counter->SetValue(lapsToGo, true, "%2d");
        shown = true;
    }
    if (!shown && isVisible())
        HideWindow();
    // The pointer is set in OnInitDialog, so an update that comes before it has no box to set.
    if (m_onlyCountdown != nullptr)
        m_onlyCountdown->setChecked((run->m_flags & CBaseRun::kFlagOnlyCountdown) != 0);
}

// Returns a visible stay-on-top window, other than this one, whose frame contains the whole
// screen, or null if there is none.
QWidget* CAutoFinishDialog::FullScreenCover(const QScreen* screen) const
{
    if (screen == nullptr)
        return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && (window->windowFlags() & Qt::WindowStaysOnTopHint) != 0 &&
            window->frameGeometry().contains(screen->geometry()))
            return window;
    return nullptr;
}

void CAutoFinishDialog::ShowWindow(const std::string& captionKey, const std::string& labelKey)
{
    const QString caption = QString::fromStdString(Text(captionKey));
    if (windowTitle() != caption)
        setWindowTitle(caption);
    auto* label = GetDlgItem<QLabel>(kLabelId);
    const QString text = QString::fromStdString(Text(labelKey));
    if (label->text() != text)
        label->setText(text);
    // Everything below runs just on the change from hidden to visible, so repeated updates neither
    // move the window back nor take the focus again.
    if (isVisible())
        return;
    if (const CBaseRun* run = Run()) {
        const std::string event = run->GetEvent() != nullptr ? run->GetEvent()->GetName() : std::string();
        GetDlgItem<QLabel>(kRunTextId)->setText(QString::fromStdString(event + "\n" + run->GetName()));
    }
    // The size must be settled after the texts are set and before rect() is used for centring.
    adjustSize();
    // Not over a result screen that this console shows full screen: on a screen none covers, or
    // else under the result screen, which the audience watches.
    QScreen* target = QApplication::primaryScreen();
    QWidget* cover = FullScreenCover(target);
    // The primary screen is kept if nothing covers it. Otherwise the first uncovered screen
    // becomes the target, and clearing cover both ends the search and skips the raise below. If
    // every screen is covered, the target stays the primary one and cover stays set.
    for (QScreen* other : QApplication::screens())
        if (cover != nullptr && FullScreenCover(other) == nullptr) {
            target = other;
            cover = nullptr;
        }
    // Centres by subtracting half the dialog: in an available area of 1920 x 1040 at the origin, a
    // 400 x 300 dialog goes to 760, 370.
    if (target != nullptr)
        move(target->availableGeometry().center() - rect().center());
    QWidget* before = QApplication::activeWindow();
    show();
    if (cover != nullptr)
        cover->raise();
    GetDlgItem<QWidget>(kCancelAutoFinishId)->show();
    // Under an open modal dialog the operator keeps working where he was.
    if (QApplication::activeModalWidget() != nullptr && before != nullptr && before != this) {
        before->raise();
        before->activateWindow();
    }
}

void CAutoFinishDialog::HideWindow()
{
    // Hidden along with the window so that a later time countdown does not open with the lap
    // buttons.
    GetDlgItem<QWidget>(kPlusId)->hide();
    GetDlgItem<QWidget>(kMinusId)->hide();
    hide();
}

// Applies the change to the modifiable copy and commits it; without a run or a copy nothing is
// changed or committed.
template <class F>
void CAutoFinishDialog::ChangeRun(F&& change)
{
    const CBaseRun* run = Run();
    if (run == nullptr)
        return;
    if (CModifyRun* copy = m_pRMComm->ModifyRun(run)) {
        change(*copy);
        m_pRMComm->Commit(0, 0);
    }
}

// Reads the laps from the first ordered row. The result is -1 without a view, row, column or cell;
// OnPlus then gives up, while OnMinus counts it as zero laps.
int CAutoFinishDialog::LeaderLaps() const
{
    if (m_pView == nullptr || m_pView->GetOrderedRows().empty() || m_lapsColumn < 0)
        return -1;
    const CTTViewCell* cell = m_pView->GetOrderedRows().front()->GetCell(m_lapsColumn);
    return cell != nullptr ? cell->GetInt() : -1;
}

void CAutoFinishDialog::OnPlus()
{
    const CBaseRun* run = Run();
    if (run == nullptr)
        return;
    uint16_t distance = 0;
    if (run->m_raceDistance == CBaseRun::kNoDistance) {
        // No distance yet: two laps after the leader's.
        const int leader = LeaderLaps();
        if (leader < 0 || !run->IsActive() || IsIndividual(run->m_finishMethod))
            return;
        // With the leader on 7 laps the distance becomes 9. The cap keeps the sum from reaching
        // kNoDistance, which would read as no distance at all.
        distance = static_cast<uint16_t>(std::min(leader + 2, CBaseRun::kNoDistance - 1));
    } else if (run->m_raceDistance + 1 < CBaseRun::kNoDistance) {
        distance = static_cast<uint16_t>(run->m_raceDistance + 1);
    } else {
        return;
    }
    ChangeRun([distance](CModifyRun& r) { r.m_raceDistance = distance; });
}

void CAutoFinishDialog::OnMinus()
{
    const CBaseRun* run = Run();
    if (run == nullptr || run->m_raceDistance == CBaseRun::kNoDistance)
        return;
    // Never a distance the leader has already completed.
    const int lowest = std::max(LeaderLaps(), 0) + 1;
    // With the leader on 7 laps the lowest distance is 8, so 9 can drop to 8 but 8 stays. With no
    // known laps the lowest is 1, so the distance never reaches 0.
    if (run->m_raceDistance <= lowest)
        return;
    ChangeRun(
        [distance = static_cast<uint16_t>(run->m_raceDistance - 1)](CModifyRun& r) { r.m_raceDistance = distance; });
}

void CAutoFinishDialog::OnCancelAutoFinish()
{
    // Method, time and distance are reset in one commit, so no old limit remains. Hiding the
    // window is left to OnViewUpdate.
    ChangeRun([](CModifyRun& r) {
        r.m_finishMethod = CBaseRun::kFinishNone;
        r.m_raceTime = kNoTime;
        r.m_raceDistance = CBaseRun::kNoDistance;
    });
}

void CAutoFinishDialog::OnOnlyCountdown(bool checked)
{
    ChangeRun([checked](CModifyRun& r) {
        // Sets or clears the one bit and keeps the run's other flags.
        r.m_flags = checked ? (r.m_flags | CBaseRun::kFlagOnlyCountdown) : (r.m_flags & ~CBaseRun::kFlagOnlyCountdown);
    });
}

}  // namespace ravelo
