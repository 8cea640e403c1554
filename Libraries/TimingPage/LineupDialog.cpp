/*
 * Turns flag rows of a race's lap chart into a line-up for one lap. The lap view's OnRowsAdded
 * passes a flag to OnFlag, which proposes a lap, and MakeLineup then fixes that lap and copies the
 * settings into m_state. From there the timers and later row notifications carry the work on until
 * MakeSchemeLineups hands the run and lap to the list. The bits in m_state tie these asynchronous
 * steps together: they say which method is running, whether the list was started and whether the
 * job is done. SetRun must have accepted a run first, as the work relies on the lap view and
 * passings it attaches to.
 */
#include "Libraries/TimingPage/LineupDialog.h"

#include <algorithm>
#include <cstdio>

#include <QBoxLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include "Libraries/TimingPage/LineupListCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/Run.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapViewRow.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Marks a missing flag row, and in CheckRaceUpToYellow also a row without a competitor.
constexpr uint32_t kNoRow = 0xFFFFFFFF;
// IsLineupFlag tests a range from kYellow to kRed, so these three values must stay adjacent and
// green must stay outside them.
constexpr uint32_t kGreen = 1;
constexpr uint32_t kYellow = 2;
constexpr uint32_t kYellowNC = 3;
constexpr uint32_t kRed = 4;

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Accepts flag rows only. An ordinary passing row also carries a flag colour, so the kind has to
// be tested as well as the colour.
bool IsLineupFlag(const CRMLapViewRow& row)
{
    const uint32_t type = row.GetFlagColour();
    return row.GetKind() == CRMLapViewRow::kKindFlag && type >= kYellow && type <= kRed && row.GetFlagType() == 0;
}

// Whatever is neither of the two yellows is named red, so the type must have passed IsLineupFlag
// first.
const char* FlagName(uint32_t type)
{
    return type == kYellow ? "lgLabel_Yellow_Flag" : type == kYellowNC ? "lgLabel_YellowNC_Flag" : "lgLabel_Red_Flag";
}

// The translated text is itself the printf format, so its placeholders must take the string first
// and the number second. Text beyond 511 characters is cut.
std::string Format(const std::string& format, const std::string& a, int b)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format.c_str(), a.c_str(), b);
    return buffer;
}

std::string Format(const std::string& format, int a)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format.c_str(), a);
    return buffer;
}

void BuildTemplate(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* headline = DialogControl<QLabel>(d, CLineupDialog::kHeadlineId, "lgLabel_Make_Lineup");
    QFont big = headline->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    headline->setFont(big);
    headline->setAttribute(Qt::WA_TranslucentBackground);
    column->addWidget(headline);
    auto* subline = DialogControl<QLabel>(d, CLineupDialog::kSublineId, "lgLabel_Make_Lineup_Special");
    subline->setAttribute(Qt::WA_TranslucentBackground);
    column->addWidget(subline);
    // Qt makes the widgets of this grid children of the group box, although they are created for
    // the dialog. That is why lookups have to search below the direct children.
    auto* group = DialogControl<QGroupBox>(d, CLineupDialog::kGroupId);
    auto* grid = new QGridLayout(group);
    grid->addWidget(DialogControl<QLabel>(d, 14638, "lgLabel_Selected_Lineup_Method:"), 0, 0);
    grid->addWidget(DialogControl<QLabel>(d, CLineupDialog::kMethodId), 0, 1);
    grid->addWidget(DialogControl<QLabel>(d, 14641, "lgLabel_Selected_Lineup_Scheme:"), 1, 0);
    grid->addWidget(DialogControl<QLabel>(d, CLineupDialog::kSchemeId), 1, 1);
    grid->addWidget(DialogControl<QLabel>(d, CLineupDialog::kLapLabelId), 2, 0);
    grid->addWidget(DialogControl<QSpinBox>(d, CLineupDialog::kLapEditId, nullptr), 2, 1);
    grid->addWidget(DialogControl<QPushButton>(d, CLineupDialog::kMakeLineupId, "lgButton_MakeLineUp"), 3, 1);
    column->addWidget(group);
    column->addWidget(DialogControl<QLabel>(d, CLineupDialog::kListCaptionId, "lgLabel_Change_Lineup"));
    auto* list = new CLineupListCtrl(&d);
    // The list is created without DialogControl, so it gets its id as object name by hand; Item
    // finds controls by that name.
    list->setObjectName(QString::number(CLineupDialog::kListId));
    list->setMinimumSize(520, 260);
    column->addWidget(list, 1);
    column->addWidget(DialogControl<QLabel>(d, CLineupDialog::kStatusId));
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(DialogControl<QPushButton>(d, CLineupDialog::kPrintId, "lgButton_Print"));
    buttons->addWidget(DialogControl<QPushButton>(d, CLineupDialog::kSaveId, "lgButton_Save"));
    buttons->addWidget(DialogControl<QPushButton>(d, CLineupDialog::kUndoId, "lgButton_Undo_Lineup"));
    buttons->addStretch(1);
    buttons->addWidget(DialogControl<QPushButton>(d, CLineupDialog::kCloseId, "lgButton_Close"));
    column->addLayout(buttons);
}

// The lap controls sit in the group box, not directly on the dialog.
template <typename T>
T* Item(const QWidget& dialog, int id)
{
    // findChild searches all levels below the dialog and gives null when the id is absent or the
    // control has another type.
    return dialog.findChild<T*>(QString::number(id));
}

// Registers the template during static initialisation, before a dialog can ask for it. The comma
// expression only gives the constant a value.
const bool kRegistered = (RegisterDialogTemplate(CLineupDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CLineupDialog::CLineupDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
    setWindowTitle(QString::fromStdString(Text("lgTitle_Lineup_Dialog")));
    m_blinkTimer.setInterval(500);
    // Toggling every 500 ms gives one full blink a second.
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        if (QWidget* status = Item<QWidget>(*this, kStatusId))
            status->setVisible(!status->isVisible());
    });
    // Both work timers fire once per start, and starting one that is already running begins its
    // delay again.
    m_backToLapTimer.setSingleShot(true);
    connect(&m_backToLapTimer, &QTimer::timeout, this, [this] { ExecuteBackToLastCompletedLap(); });
    m_lineupTimer.setSingleShot(true);
    connect(&m_lineupTimer, &QTimer::timeout, this, [this] { OnLineupTimer(); });
}

// Detaches from the run and the lap view before the members go. The child widgets still exist
// here, since QWidget deletes them later in its own destructor, so the list can still be reset.
CLineupDialog::~CLineupDialog() { Forget(); }

bool CLineupDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // The dialog translates its direct children; these sit in the group box.
    for (QLabel* label : Item<QGroupBox>(*this, kGroupId)->findChildren<QLabel*>()) {
        // The label text is still its translation key, in places with a colon that is not part of
        // it. "lgLabel_Selected_Lineup_Method:" is looked up without the colon, which is then put
        // back.
        QString key = label->text();
        const bool colon = key.endsWith(QLatin1Char(':'));
        if (colon)
            key.chop(1);
        if (key.startsWith(QLatin1String("lg")))
            label->setText(QString::fromStdString(Text(key.toStdString())) + (colon ? QString(":") : QString()));
    }
    // The button also sits in the group box, and the loop above reaches labels only.
    if (auto* make = Item<QPushButton>(*this, kMakeLineupId))
        make->setText(QString::fromStdString(Text(make->text().toStdString())));
    m_list = Item<CLineupListCtrl>(*this, kListId);
    m_list->Init(m_pRMComm);
    m_lapEdit = Item<QSpinBox>(*this, kLapEditId);
    connect(Item<QPushButton>(*this, kMakeLineupId), &QPushButton::clicked, this, [this] { MakeLineup(); });
    connect(Item<QPushButton>(*this, kUndoId), &QPushButton::clicked, this, [this] { UndoLineup(); });
    connect(Item<QPushButton>(*this, kPrintId), &QPushButton::clicked, this, [this] { Print(); });
    connect(Item<QPushButton>(*this, kSaveId), &QPushButton::clicked, this, [this] { Save(); });
    connect(Item<QPushButton>(*this, kCloseId), &QPushButton::clicked, this, [this] { OnClose(); });
    m_list->m_onStatus = [this](const std::string& key, bool blink) { SetStatus(key, blink); };
    Item<QWidget>(*this, kStatusId)->hide();
    // Needs m_lapEdit, so it has to come after the controls have been looked up.
    SetMode(0);
    return true;
}

// Turns the two parameters into bits. A value of -1, also used when there is no m_pRMComm, counts
// as 1 and so selects back to lap and track order. Method 2 with scheme -1 gives 2 | 8 = 10. Other
// values, such as 0, set no bit, and then SetRun and MakeLineup refuse to work.
void CLineupDialog::ReadSettings()
{
    auto value = [this](const char* name) {
        return m_pRMComm != nullptr ? static_cast<int32_t>(m_pRMComm->GetInt64Parameter(name)) : -1;
    };
    const int32_t method = value("Lineup Method");
    const int32_t scheme = value("Lineup Scheme");
    m_settings = 0;
    if (method == -1 || method == 1)
        m_settings |= kMethodBack;
    else if (method == 2)
        m_settings |= kMethodRaceUp;
    if (scheme == -1 || scheme == 1)
        m_settings |= kSchemeTrack;
    else if (scheme == 2)
        m_settings |= kSchemeResults;
    // SetRun can get here before the dialog was ever shown, and the labels below must exist by
    // then.
    Create();
    auto* methodText = Item<QLabel>(*this, kMethodId);
    auto* schemeText = Item<QLabel>(*this, kSchemeId);
    const bool hasMethod = (m_settings & (kMethodBack | kMethodRaceUp)) != 0;
    const bool hasScheme = (m_settings & (kSchemeTrack | kSchemeResults)) != 0;
    if (!hasMethod && !hasScheme) {
        methodText->setText(QString::fromStdString(Text("lgLabel_No_Lineup_Method_Selected")));
        schemeText->setText(QString::fromStdString(Text("lgLabel_No_Lineup_Scheme_Selected")));
        return;
    }
    if (hasMethod)
        methodText->setText(QString::fromStdString(
            Text((m_settings & kMethodBack) ? "lgLabel_Back_to_Last_Completed_Lap" : "lgLabel_Race_up_to_Yellow")));
    if (hasScheme)
        schemeText->setText(QString::fromStdString(
            Text((m_settings & kSchemeTrack) ? "lgLabel_Current_Track_Order" : "lgLabel_Race_Results")));
}

// Setting the same run again changes nothing, so the observers are not attached twice. A run that
// is not a race, or settings without a method or scheme, leaves m_pRun null, and the dialog then
// stays inactive.
void CLineupDialog::SetRun(CBaseRun* run)
{
    if (run == m_pRun)
        return;
    // Must run while m_pRun and m_pLapView still name the old run, as Forget detaches through
    // them.
    ClearRun();
    ReadSettings();
    if (run == nullptr || run->GetType() != CBaseRun::kTypeRace || m_pRMComm == nullptr ||
        (m_settings & (kMethodBack | kMethodRaceUp)) == 0 || (m_settings & (kSchemeTrack | kSchemeResults)) == 0)
        return;
    m_pRun = run;
    m_pLapView = m_pRMComm->GetLapView(run->m_id, 1);
    AttachLapView(m_pLapView);
    static_cast<CPassingsSubject*>(run)->AddObserver(this);
    auto* concrete = dynamic_cast<CRun*>(run);
    // Passings already loaded are filed at once. Otherwise they are requested here, and Update
    // files them when the run reports them.
    if (concrete != nullptr && concrete->ArePassingsLoaded())
        GetPassings();
    else
        m_pRMComm->RequestRunPassings(run->m_id);
}

// Leaves no timer, observer or key that refers to the old run. The observers are removed before
// the pointers are set to null. m_list is null as long as OnInitDialog has not run.
void CLineupDialog::Forget()
{
    m_blinkTimer.stop();
    m_backToLapTimer.stop();
    m_lineupTimer.stop();
    if (m_pRun != nullptr)
        static_cast<CPassingsSubject*>(m_pRun)->RemoveObserver(this);
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
    m_pRun = nullptr;
    m_pLapView = nullptr;
    m_deletedRowKeys.clear();
    m_deletedPassingIds.clear();
    m_passingsByTransponder.clear();
    m_flagRowKey = kNoRow;
    if (m_list != nullptr)
        m_list->Reset();
}

void CLineupDialog::ClearRun()
{
    Forget();
    if (isVisible())
        hide();
}

void CLineupDialog::SubjectGone(CPassingsSubject*) { ClearRun(); }

void CLineupDialog::OnLapViewLoaded(CRMLapView&) { DebugPrint("CLineupDialog::OnNotifyAll()\r\n"); }

void CLineupDialog::OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&)
{
    // The undo list holds keys: a row the view dropped is not found at Undo.
    DebugPrint("CLineupDialog::OnNotifyRemove()\r\n");
}

// Undo has nothing to restore after this. The observers stay attached, so new rows still arrive
// through OnRowsAdded, and the passings map fills again through Update.
void CLineupDialog::OnLapViewCleared(CRMLapView&)
{
    DebugPrint("CLineupDialog::OnNotifyClear()\r\n");
    m_deletedRowKeys.clear();
    m_deletedPassingIds.clear();
    m_passingsByTransponder.clear();
}

void CLineupDialog::OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    for (CRMLapViewRow* row : rows) {
        if (IsLineupFlag(*row)) {
            // The settings are read again for each flag, so a change made since SetRun applies to
            // this line-up.
            ReadSettings();
            OnFlag(*row);
            // A new flag ends the undo of the previous deletion.
            m_deletedRowKeys.clear();
            m_deletedPassingIds.clear();
        }
        // m_state carries this bit only after MakeLineup, so a flag that merely opened the dialog
        // starts no waiting.
        if ((m_state & kMethodRaceUp) != 0)
            CheckRaceUpToYellow(row);
    }
}

// The rows that ExecuteBackToLastCompletedLap marks deleted are expected back here as changed
// rows, so that the list is built from a lap view that already carries the deletion.
void CLineupDialog::OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&)
{
    if ((m_state & kMethodBack) != 0 && m_pLapView != nullptr && m_pLapView->GetRowCount() > 0)
        MakeSchemeLineups();
}

// Proposes a lap from the flag's lead lap. For lead 12, back to lap offers 10 to 12 and presets
// 11. Race up offers 10 to 14 with 13 preset on a plain yellow, and 10 to 13 with 12 preset on the
// other flags.
void CLineupDialog::OnFlag(const CRMLapViewRow& row)
{
    Create();
    const int lead = row.m_lead;
    const uint32_t type = row.GetFlagColour();
    const std::string flag = Text(FlagName(type));
    m_list->Reset();
    // The key is kept rather than the row, as the lap view may drop the row before the timers need
    // it.
    m_flagRowKey = row.m_key;
    m_lapEdit->setEnabled(true);
    auto* label = Item<QLabel>(*this, kLapLabelId);
    if ((m_settings & kMethodBack) != 0) {
        // The range goes first, because a spin box clamps a new value to the range in force.
        m_lapEdit->setRange(lead - 2, lead);
        m_lapEdit->setValue(lead > 0 ? lead - 1 : 0);
        label->setText(QString::fromStdString(type == kYellow ? Text("lgLabel_Make_Lineup_For_Lap")
                                                              : Format(Text("lgLabel_Back_to_Lap"), flag, lead)));
    } else if ((m_settings & kMethodRaceUp) != 0) {
        if (type == kYellow) {
            m_lapEdit->setRange(lead - 2, lead + 2);
            m_lapEdit->setValue(lead + 1);
            label->setText(QString::fromStdString(Format(Text("lgLabel_Race_to_Lap"), flag, lead + 1)));
            // The field shows the lap to race to, one beyond the lap to line up; MakeLineup takes
            // this one off again.
            m_raceTo = 1;
        } else {
            m_lapEdit->setRange(lead - 2, lead + 1);
            m_lapEdit->setValue(lead);
            label->setText(QString::fromStdString(Format(Text("lgLabel_Wait_For_Leader"), flag, 0)));
            m_raceTo = 0;
        }
    }
    Item<QGroupBox>(*this, kGroupId)->setTitle(QString::fromStdString(flag + ", " + Text("lgLabel_Lineup_Info")));
    SetMode(0);
    ShowCentred();
}

// Proposes the lap before the last row's lead lap: with a lead of 20 it presets 19 and allows 0 to
// 21. An empty lap view gives 0 with a range up to 2.
void CLineupDialog::OpenForLap()
{
    if (m_pRun == nullptr || m_pLapView == nullptr)
        return;
    ReadSettings();
    // Without a flag row MakeLineup takes its manual branch, which builds the line-up at once.
    m_flagRowKey = kNoRow;
    const std::vector<CRMLapViewRow*>& rows = m_pLapView->GetOrderedRows();
    int a = rows.empty() ? 0 : rows.back()->m_lead - 1;
    if (a < 0)
        a = 0;
    m_lapEdit->setRange(0, a + 2);
    m_lapEdit->setValue(a);
    m_lapEdit->setEnabled(true);
    Item<QLabel>(*this, kLapLabelId)->setText(QString::fromStdString(Text("lgLabel_Make_Lineup_For_Lap")));
    Item<QGroupBox>(*this, kGroupId)->setTitle(QString::fromStdString(Text("lgLabel_Lineup_Info_Lap")));
    SetMode(1);
    ShowCentred();
}

// A window that is already open stays where the operator put it. Subtracting the centre of its own
// rectangle turns the centre point into a top left corner: for a 600 by 400 dialog centred on 960,
// 540 that is 661, 341.
void CLineupDialog::ShowCentred()
{
    if (isVisible())
        return;
    adjustSize();
    const QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (main != nullptr && main->isVisible())
        move(main->geometry().center() - rect().center());
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ShowBesideModal();
}

// Only mode 2 means that a line-up was made; 0 and 1 look the same. The lap field is locked in
// mode 2, so the lap on show stays the one the line-up was made for.
void CLineupDialog::SetMode(int mode)
{
    const bool made = mode == 2;
    for (int id : {kListId, kListCaptionId, kPrintId, kSaveId, kUndoId})
        Item<QWidget>(*this, id)->setVisible(made);
    Item<QWidget>(*this, kUndoId)->setEnabled(made);
    Item<QWidget>(*this, kMakeLineupId)->setVisible(!made);
    Item<QWidget>(*this, kMakeLineupId)->setEnabled(!made);
    m_lapEdit->setEnabled(!made);
    adjustSize();
}

void CLineupDialog::SetStatus(const std::string& key, bool blinking)
{
    QWidget* status = Item<QWidget>(*this, kStatusId);
    if (status == nullptr)
        return;
    static_cast<QLabel*>(status)->setText(QString::fromStdString(Text(key)));
    // Blinking may just have hidden the label, so it is shown first; a steady status would
    // otherwise stay invisible.
    status->show();
    if (blinking)
        m_blinkTimer.start();
    else
        m_blinkTimer.stop();
}

// Returns the text even in the moments when blinking hides the label.
std::string CLineupDialog::GetStatus() const
{
    auto* status = Item<QLabel>(*this, kStatusId);
    return status != nullptr ? status->text().toStdString() : std::string();
}

int CLineupDialog::GetLapEdit() const { return m_lapEdit != nullptr ? m_lapEdit->value() : 0; }
// Unlike GetLapEdit, this and GetLapRange need the dialog to be created. A lap outside the current
// range is clamped.
void CLineupDialog::SetLapEdit(int lap) { m_lapEdit->setValue(lap); }
std::pair<int, int> CLineupDialog::GetLapRange() const { return {m_lapEdit->minimum(), m_lapEdit->maximum()}; }

// Starts a new job. Clearing m_state here is what allows MakeSchemeLineups to run again. Back to
// lap with track order gives 1 | 8 = 9, race up with results 2 | 0x10 = 0x12.
void CLineupDialog::MakeLineup()
{
    if ((m_settings & (kMethodBack | kMethodRaceUp)) == 0 || (m_settings & (kSchemeTrack | kSchemeResults)) == 0)
        return;
    m_lap = m_lapEdit->value();
    m_list->Reset();
    m_state = 0;
    if (m_flagRowKey != kNoRow) {
        if ((m_settings & kMethodBack) != 0) {
            m_state = kMethodBack;
        } else {
            m_state = kMethodRaceUp;
            // After a plain yellow at lead 12 the field shows 13, and the line-up is for lap 12.
            if (m_raceTo == 1)
                --m_lap;
        }
    } else {
        // Done from the start, so a timer still pending from an earlier flag does nothing.
        // MakeSchemeLineups looks only at the started bit and still runs below.
        m_state = kStateDone;
    }
    // The scheme is copied, so reading the settings again later does not change a job in progress.
    m_state |= m_settings & (kSchemeTrack | kSchemeResults);
    StartLineupWork();
    Item<QWidget>(*this, kMakeLineupId)->setEnabled(false);
    for (int id : {kListId, kUndoId, kPrintId})
        Item<QWidget>(*this, id)->setEnabled(true);
    Item<QLabel>(*this, kListCaptionId)->clear();
    if (m_flagRowKey == kNoRow) {
        MakeSchemeLineups();
        m_state |= kStateDone;
    }
    SetMode(2);
    // The row that ends the wait may already be in the lap view, in which case no new row would
    // report it.
    if ((m_state & kMethodRaceUp) != 0)
        CheckRaceUpToYellow(nullptr);
}

// Back to lap works after a delay of 1.5 seconds. Race up starts no timer here; it waits for rows,
// and after a not-counting yellow or a red it first waits for the leader as well.
void CLineupDialog::StartLineupWork()
{
    if ((m_state & kMethodBack) != 0) {
        SetStatus("lgLabel_Calculating_Lineup", true);
        m_backToLapTimer.start(1500);
    }
    if ((m_state & kMethodRaceUp) != 0) {
        const CRMLapViewRow* flag = m_pLapView != nullptr ? m_pLapView->FindRow(m_flagRowKey) : nullptr;
        if (flag != nullptr && (flag->GetFlagColour() == kYellowNC || flag->GetFlagColour() == kRed))
            m_state |= kStateWaitLeader;
        SetStatus("lgLabel_Waiting_For_Leader", true);
    }
}

void CLineupDialog::MakeSchemeLineups()
{
    // One computation per line-up: a timer and the changed rows may both ask.
    if ((m_state & kStateStarted) != 0 || m_pRun == nullptr)
        return;
    // Stays set until the next MakeLineup, so later row changes do not start the list again.
    m_state |= kStateStarted;
    if ((m_state & kSchemeTrack) != 0)
        m_list->StartTrackOrder(m_pRun, m_lap);
    if ((m_state & kSchemeResults) != 0)
        m_list->StartRaceResult(m_pRun, m_lap);
    Item<QLabel>(*this, kListCaptionId)
        ->setText(QString::fromStdString(Format(Text("lgLabel_LineUp_Result_Lap"), m_lap) + ":"));
}

void CLineupDialog::MakeLineupNow()
{
    if (m_pLapView != nullptr && m_pLapView->GetRowCount() > 0)
        MakeSchemeLineups();
}

// Marks the rows between the chosen lap and the flag as deleted, together with their passings, and
// commits both at once. Returns false when the job is already done or the flag row is no longer in
// the lap view.
bool CLineupDialog::ExecuteBackToLastCompletedLap()
{
    DebugPrint("\tExecuteBackToLastCompletedLap()\r\n");
    if ((m_state & kStateDone) != 0 || m_pLapView == nullptr)
        return false;
    const std::vector<CRMLapViewRow*>& rows = m_pLapView->GetOrderedRows();
    auto at =
        std::find_if(rows.begin(), rows.end(), [this](const CRMLapViewRow* r) { return r->m_key == m_flagRowKey; });
    if (at == rows.end())
        return false;
    // A plain yellow deletes nothing, so the line-up can be built straight away.
    if ((*at)->GetFlagColour() == kYellow) {
        MakeSchemeLineups();
        m_state |= kStateDone;
        return true;
    }
    const uint16_t a = static_cast<uint16_t>(m_lap);
    // The reverse iterator made from at + 1 starts on the flag row itself and moves to earlier
    // rows; rows after the flag are not touched. With lap 11 chosen, rows of lead 12 are marked
    // and the first row of lead 11 or less ends the walk.
    for (auto it = std::make_reverse_iterator(at + 1); it != rows.rend(); ++it) {
        CRMLapViewRow* row = *it;
        if (row->m_lead <= a)
            break;
        if (row->GetKind() == CRMLapViewRow::kKindFlag)
            continue;
        if (CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_pRun->m_id, *row)) {
            copy->SetDeleted(true);
            // Only rows that could be modified are remembered, so Undo restores just those.
            m_deletedRowKeys.push_back(row->m_key);
        }
    }
    // Works from the row keys collected above, so it has to follow the loop.
    GetPassingsToDelete();
    for (uint32_t id : m_deletedPassingIds)
        if (const CBasePassing* passing = m_pRun->GetPassing(id))
            if (CModifyPassing* copy = m_pRMComm->ModifyRunPassing(m_pRun->m_id, *passing))
                copy->m_bits |= CBasePassing::kBitDeleted;
    m_pRMComm->Commit(0, 0);
    m_state |= kStateDone;
    // With no row marked there is no row change to wait for in OnRowsChanged, so the line-up is
    // started here.
    if (m_deletedRowKeys.empty())
        MakeLineupNow();
    return true;
}

// A passing whose track or timeline cannot be found counts as not being a lap counter.
bool CLineupDialog::IsLapCounter(const CBasePassing& passing) const
{
    const CBaseTrack* track = m_pRun != nullptr ? m_pRun->GetTrack() : nullptr;
    const CBaseTimeline* timeline = track != nullptr ? track->GetTimeline(passing.m_timelineId) : nullptr;
    return timeline != nullptr && (timeline->m_flags & CBaseTimeline::kFlagLapCounter) != 0;
}

// Collects the passings that go with the deleted rows. A row's key is also the id of its
// lap-counter passing. In a list L1 a L2 b L3 c, with L the lap counters and the row of L3
// deleted, L3 and c are taken first, then b, and the walk back stops at L2: three passings.
bool CLineupDialog::GetPassingsToDelete()
{
    DebugPrint("\tGetPassingsToDelete() --> Lap counter passings to delete: %d\r\n",
               static_cast<int>(m_deletedRowKeys.size()));
    std::set<uint32_t> handled;
    // The count is used for the debug output only, not for choosing passings.
    auto lapCounters = [this](const std::vector<const CBasePassing*>& list) {
        return static_cast<int>(
            std::count_if(list.begin(), list.end(), [this](const CBasePassing* p) { return IsLapCounter(*p); }));
    };
    // Backwards from before index i up to (not including) the first lap-counter passing.
    auto addIntermediate = [this](const std::vector<const CBasePassing*>& list, size_t i) {
        int added = 0;
        while (i > 0) {
            --i;
            if (IsLapCounter(*list[i]))
                break;
            m_deletedPassingIds.push_back(list[i]->m_id);
            ++added;
        }
        return added;
    };
    for (uint32_t key : m_deletedRowKeys) {
        const CRMLapViewRow* row = m_pLapView != nullptr ? m_pLapView->FindRow(key) : nullptr;
        if (row == nullptr)
            continue;
        const uint32_t t = row->GetTransponder();
        handled.insert(t);
        auto entry = m_passingsByTransponder.find(t);
        if (entry == m_passingsByTransponder.end())
            continue;
        const std::vector<const CBasePassing*>& list = entry->second;
        const int c = lapCounters(list);
        // The list size stands for not found; then only the passings after the last lap counter
        // are taken.
        size_t found = list.size();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->m_id == row->m_key) {
                found = i;
                break;
            }
        int added = 0;
        for (size_t i = found; i < list.size(); ++i, ++added)
            m_deletedPassingIds.push_back(list[i]->m_id);
        if (found < list.size())
            added += addIntermediate(list, found);
        else
            added += addIntermediate(list, list.size());
        DebugPrint("\t\tTransponder: %d, Completed Laps: %d, PassingsDeleted: %d\r\n", static_cast<int>(t), c - 1,
                   added);
    }
    // Transponders without a deleted row lose only what follows their last lap-counter passing, so
    // what remains of them ends on a lap counter too.
    for (const auto& [t, list] : m_passingsByTransponder) {
        if (handled.count(t) != 0)
            continue;
        const int added = addIntermediate(list, list.size());
        DebugPrint("\t\tOther.Transponder: %d, Completed Laps: %d, PassingsDeleted: %d\r\n", static_cast<int>(t),
                   lapCounters(list) - 1, added);
    }
    return true;
}

void CLineupDialog::File(const CBasePassing& passing, const char* where)
{
    // The two lowest bits are ignored, so raw kinds 16 to 23 are left out.
    const uint8_t kind = passing.GetKind() >> 2;
    if (kind == 4 || kind == 5)
        return;
    DebugPrint("\t%s --> Id: %d, TimelineId: %d[0x%04X], Transponder: %d, IsNormal: %s, IsDeleted: %s\r\n", where,
               static_cast<int>(passing.m_id), static_cast<int>(passing.m_timelineId), passing.m_timelineId,
               static_cast<int>(passing.m_transponder), kind == 0 ? "true" : "false",
               passing.IsDeleted() ? "true" : "false");
    // The key is the low 29 bits of the number. GetPassingsToDelete looks it up with the row's
    // GetTransponder, so the two must match. Deleted passings are filed as well.
    m_passingsByTransponder[passing.m_transponder & 0x1FFFFFFF].push_back(&passing);
}

void CLineupDialog::GetPassings()
{
    m_passingsByTransponder.clear();
    if (m_pRun == nullptr)
        return;
    // The run itself holds the position of this iteration. The order it gives is kept in each
    // list, and GetPassingsToDelete relies on it to tell earlier from later.
    for (CBasePassing* p = m_pRun->GetFirstPassing(); p != nullptr; p = m_pRun->GetNextPassing())
        File(*p, "GetPassings()");
}

// Action 0 rebuilds the map from the run, action 1 appends the passings handed over, and other
// actions change nothing here.
void CLineupDialog::Update(int action, CObjectVector<CBasePassing>* passings, int, int)
{
    if (action == 0) {
        GetPassings();
    } else if (action == 1 && passings != nullptr) {
        for (int i = 0; i < passings->GetCount(); ++i)
            File(*passings->GetAt(i), "OnNotify(utAdd)");
    }
}

// Decides when the race-up wait is over. Waiting for the leader comes first where it applies;
// otherwise a row beyond the chosen lap ends the wait. A null row stands for the last one in the
// lap view.
void CLineupDialog::CheckRaceUpToYellow(const CRMLapViewRow* row)
{
    if ((m_state & kStateDone) != 0 || m_pLapView == nullptr)
        return;
    const std::vector<CRMLapViewRow*>& rows = m_pLapView->GetOrderedRows();
    if (row == nullptr)
        row = rows.empty() ? nullptr : rows.back();
    const CRMLapViewRow* flag = m_pLapView->FindRow(m_flagRowKey);
    if ((m_state & kStateWaitLeader) != 0) {
        if (flag == nullptr || rows.empty())
            return;
        // Walks back from the end over the rows that share the flag's lead lap and notes who
        // passed under green. If the last row has another lead lap, nothing is collected and the
        // wait goes on.
        std::set<uint32_t> green;
        size_t i = rows.size();
        while (i > 0 && rows[i - 1]->m_lead == flag->m_lead) {
            --i;
            if (rows[i]->GetFlagColour() == kGreen && rows[i]->m_competitorId != kNoRow)
                green.insert(rows[i]->m_competitorId);
        }
        // Looks forward for the first of those competitors to pass again under the not-counting
        // yellow or red. The flag's time is then set 10 before that passing, for example from 5000
        // to 4990, which puts the flag ahead of it.
        for (size_t j = i; j < rows.size() && rows[j]->m_lead == flag->m_lead; ++j) {
            const CRMLapViewRow* r = rows[j];
            const uint32_t type = r->GetFlagColour();
            if ((type == kYellowNC || type == kRed) && r->GetKind() != CRMLapViewRow::kKindFlag &&
                green.count(r->m_competitorId) != 0) {
                if (CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_pRun->m_id, *flag)) {
                    copy->m_passingTime = r->m_passingTime - 10;
                    m_pRMComm->Commit(0, 0);
                }
                m_state &= ~kStateWaitLeader;
                // The line-up follows a second after the moved flag was committed.
                m_lineupTimer.start(1000);
                return;
            }
        }
        return;
    }
    // With lap 12 to line up, the first row of lead 13 starts the timer. The active check keeps
    // further rows from restarting it, and from cutting the one-second delay above to 100 ms.
    if (row != nullptr && row->m_lead > m_lap && !m_lineupTimer.isActive())
        m_lineupTimer.start(100);
}

void CLineupDialog::OnLineupTimer()
{
    if ((m_state & kStateDone) != 0)
        return;
    MakeSchemeLineups();
    // Ends the job: after this, CheckRaceUpToYellow ignores the rows that follow.
    m_state |= kStateDone;
}

void CLineupDialog::UndoLineup()
{
    if (platform::ShowMessageBox(this, Text("lgMsgGeneral_Undo_Lineup"), Text("lgTitle_Undo_Lineup"),
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Looked up after the question: the lap view or the passings may have been loaded again.
    if (m_pRun != nullptr && m_pRMComm != nullptr) {
        for (uint32_t key : m_deletedRowKeys)
            if (const CRMLapViewRow* row = m_pLapView != nullptr ? m_pLapView->FindRow(key) : nullptr)
                if (CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_pRun->m_id, *row))
                    copy->SetDeleted(false);
        // Passings are looked up by id again, and ids the run no longer knows are skipped.
        for (uint32_t id : m_deletedPassingIds)
            if (const CBasePassing* passing = m_pRun->GetPassing(id))
                if (CModifyPassing* copy = m_pRMComm->ModifyRunPassing(m_pRun->m_id, *passing))
                    copy->m_bits &= static_cast<uint8_t>(~CBasePassing::kBitDeleted);
        m_pRMComm->Commit(0, 0);
    }
    m_list->Reset();
    // Done here as well because OpenForLap returns early when there is no run.
    Item<QWidget>(*this, kUndoId)->setEnabled(false);
    OpenForLap();
}

void CLineupDialog::Print() { m_list->Print(); }

// Builds three heading lines for the export. For event Cup and run Race 1 the first ends in "Cup
// Race 1" and the third in "Cup - Race 1". A missing event, parent or track leaves its name empty.
void CLineupDialog::Save()
{
    if (m_pRun == nullptr)
        return;
    const CBaseEvent* event = m_pRun->GetEvent();
    if (event == nullptr && m_pRMComm != nullptr)
        event = m_pRMComm->GetEvent(m_pRun->m_eventId);
    const std::string eventName = event != nullptr ? event->GetName() : std::string();
    std::string above;
    // The comparison with event leaves the upper name empty for an event that is its own parent.
    if (event != nullptr && event->m_parentId != CBaseEvent::kNone && m_pRMComm != nullptr)
        if (const CBaseEvent* up = m_pRMComm->GetEvent(event->m_parentId); up != nullptr && up != event)
            above = up->GetName();
    const CBaseTrack* track = m_pRun->GetTrack();
    const std::string lineupOf = Text("lgHeader_Lineup_of");
    const std::string first = lineupOf + " " + eventName + " " + m_pRun->GetName();
    const std::string second =
        above + " " + Text("lgLabel_On") + " " + (track != nullptr ? track->GetName() : std::string());
    const std::string third = lineupOf + " " + eventName + " - " + m_pRun->GetName();
    // The page title is the console's, as in its other list exports.
    m_list->Export("", Text("lgLabel_Save_Lineup"), "RaveloConsole", first, second, third);
}

// Also reached through OnOK and OnCancel. The run and the observers are kept, so the next flag
// opens the window again.
void CLineupDialog::OnClose()
{
    m_list->Reset();
    m_flagRowKey = kNoRow;
    m_blinkTimer.stop();
    SetMode(0);
    hide();
}

}  // namespace ravelo
