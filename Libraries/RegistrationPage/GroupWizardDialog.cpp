/*
 * Collects a new group and its runs in one CGroupItem that the three wizard pages share through
 * their context pointer, and creates them on the server in two rounds. The general page stores
 * name and description, the run page edits the item's runs in place, and showing the finish page
 * sends the group. When the group comes back with its id, the item commits the runs under it. When
 * the last awaited run has come back, m_done is set and the finish page lets the user go on.
 */
#include "Libraries/RegistrationPage/GroupWizardDialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>

#include <unistd.h>

#include "Libraries/RegistrationPage/RunDialog.h"
#include "Libraries/RegistrationPage/RunGeneralPage.h"
#include "Libraries/RegistrationPage/RunIgnoreTimelinePage.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "console/resources/Resources.h"
#include "console/widgets/LocalTimeText.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Marks the wizard's group among the events the server adds.
constexpr int kContextTag = 0x47575a44;
std::atomic<int> g_nextContext{1};

void BuildGeneral(CZTLDialog& d)
{
    using P = CGroupGeneralPage;
    // Controls stay direct children of the page (no group box between) so that they are found by id.
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_General"));
    auto* grid = new QGridLayout();
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Group_Name:"), 0, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, P::kNameId), 0, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Group_Description:"), 1, 0, Qt::AlignTop);
    grid->addWidget(DialogControl<QPlainTextEdit>(d, P::kDescriptionId), 1, 1);
    column->addLayout(grid);
    auto* note = DialogControl<CUTF8Static>(d, -1, "lgLabel_Group_Note");
    note->setWordWrap(true);
    column->addWidget(note);
}

// The list on top shows the runs in the same order as the item's vector, and the controls below it
// edit the selected one. The page relies on that shared order to get from a row to its run.
void BuildRuns(CZTLDialog& d)
{
    using P = CGroupRunPage;
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Time_Schedule"));
    auto* schedule = new QHBoxLayout();
    auto* list = DialogControl<QTreeWidget>(d, P::kListId);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnCount(3);
    schedule->addWidget(list, 1);
    auto* buttons = new QVBoxLayout();
    buttons->addWidget(DialogControl<QPushButton>(d, P::kAddId, "lgButton_Add_Run"));
    buttons->addWidget(DialogControl<QPushButton>(d, P::kDeleteId, "lgButton_Delete_Run"));
    buttons->addStretch(1);
    schedule->addLayout(buttons);
    column->addLayout(schedule, 1);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Run_Details"));
    auto* grid = new QGridLayout();
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Name:"), 0, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, P::kNameId), 0, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Short_Name:"), 0, 2);
    auto* shortName = DialogControl<QLineEdit>(d, P::kShortNameId);
    shortName->setMaximumWidth(60);
    grid->addWidget(shortName, 0, 3);
    auto* note = DialogControl<CUTF8Static>(d, -1, "lgLabel_Short_Name_Note");
    note->setWordWrap(true);
    // Row 1, column 2, spanning one row and two columns, so the note sits under both the short
    // name's caption and its field.
    grid->addWidget(note, 1, 2, 1, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Type:"), 1, 0);
    grid->addWidget(DialogControl<CUTF8ComboBoxEx>(d, P::kTypeId), 1, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Date:"), 2, 0);
    auto* date = DialogControl<QDateEdit>(d, P::kDateId);
    date->setCalendarPopup(true);
    ShowShortDates(*date);
    grid->addWidget(date, 2, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Time:"), 2, 2);
    grid->addWidget(DialogControl<QTimeEdit>(d, P::kTimeId), 2, 3);
    grid->addWidget(DialogControl<QPushButton>(d, P::kAdvancedId, "lgButton_Advanced"), 3, 3);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
}

void BuildFinish(CZTLDialog& d)
{
    using P = CGroupFinishPage;
    auto* column = new QVBoxLayout(&d);
    // Both radio buttons have the page as parent, so Qt makes them exclusive without a button
    // group.
    column->addWidget(DialogControl<QRadioButton>(d, P::kAnotherId, "lgButton_Start_New_Group_Wizard"));
    auto* note = DialogControl<CUTF8Static>(d, -1, "lgButton_Start_New_Group_Wizard_Special");
    note->setWordWrap(true);
    note->setContentsMargins(24, 0, 0, 0);
    column->addWidget(note);
    column->addWidget(DialogControl<QRadioButton>(d, P::kFinishedId, "lgButton_Finished_Group_Wizard"));
    column->addStretch(1);
}

// Registers all three page templates during static initialisation; the comma expression ends in
// true only to give the constant a value.
const bool kRegistered = (RegisterDialogTemplate(CGroupGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CGroupRunPage::kTemplateId, BuildRuns),
                          RegisterDialogTemplate(CGroupFinishPage::kTemplateId, BuildFinish), true);

// Maps type 1, for example, to the text of "lgCombo_Qualify". Anything outside 0 to 2 gives an
// empty text instead of reading past the table.
std::string TypeText(int type)
{
    static const char* const keys[] = {"lgCombo_Practice", "lgCombo_Qualify", "lgCombo_Race"};
    return type >= 0 && type < 3 ? RunPageText(keys[type]) : std::string();
}

}  // namespace

// Mixes the process id with a counter so that commits can be told apart when they come back.
// Process 1000 with counter 3 gives 4096000 ^ 3 = 4096003. The counter leaves the process id's
// bits alone until it reaches 4096, and the unsigned arithmetic keeps the shift well defined.
int NewCommitContext()
{
    return static_cast<int>((static_cast<unsigned>(getpid()) << 12) ^
                            static_cast<unsigned>(g_nextContext.fetch_add(1)));
}

// --- The item -----------------------------------------------------------------------------

CGroupItem::~CGroupItem()
{
    // The item may be linked to both subjects, which would otherwise go on calling a destroyed
    // object. The casts pick the observer base that belongs to each list.
    if (m_pRMComm != nullptr && m_pRMComm->GetData() != nullptr) {
        UnlinkObserver(static_cast<CEventsObserver*>(this), m_pRMComm->GetData());
        UnlinkObserver(static_cast<CRunsObserver*>(this), m_pRMComm->GetData());
    }
}

// Gives the wizard a first run to show. The comm is stored before AddRun because the default
// properties and the parent event are read through it, and m_parentId must be set by then for the
// run to get its date and the item its track.
void CGroupItem::SetComm(CRMComm* comm)
{
    m_pRMComm = comm;
    if (m_runs.empty())
        AddRun(nullptr);
}

// Copies the given run, or the default properties when it is null, and then replaces name and
// date. The returned pointer stays valid while other runs are added, because the vector holds
// unique_ptrs and only those move. It ends with DeleteRun.
CModifyRun* CGroupItem::AddRun(const CModifyRun* run)
{
    const CBaseRun* source = run;
    if (source == nullptr && m_pRMComm != nullptr)
        source = m_pRMComm->GetDefaultRunProperties();
    auto entry = std::make_unique<CModifyRun>();
    if (source != nullptr)
        *entry = static_cast<const CBaseRun&>(*source);
    entry->SetName(RunPageText("lgLabel_New_Run"));
    if (CBaseEvent* event = m_pRMComm != nullptr ? m_pRMComm->GetEvent(m_parentId) : nullptr) {
        // The later of today and the event's first day, at the PC's time of day.
        const int64_t now = GetCurrentTimeSeconds();
        // An event that starts in ten days gives a run on that day, and one that began last week
        // gives a run today. In both cases the clock time is the present one with the seconds set
        // to zero.
        const int64_t day = std::max<int64_t>(now, event->m_startDate);
        const QTime clock = QTime::currentTime();
        const QDateTime at(QDateTime::fromSecsSinceEpoch(day).date(), QTime(clock.hour(), clock.minute(), 0));
        if (at.isValid() && at.toSecsSinceEpoch() >= 0 && at.toSecsSinceEpoch() <= 0xFFFFFFFFLL)
            entry->SetDateTime(static_cast<uint32_t>(at.toSecsSinceEpoch()));
        m_trackId = event->m_trackId;
    }
    m_runs.push_back(std::move(entry));
    return m_runs.back().get();
}

// Destroys the run, so a caller that still holds the pointer has to drop it. A pointer that is not
// in the list removes nothing.
void CGroupItem::DeleteRun(CModifyRun* run)
{
    std::erase_if(m_runs, [run](const auto& owned) { return owned.get() == run; });
}

CModifyRun* CGroupItem::GetRunAt(int index) const
{
    return index >= 0 && index < GetRunCount() ? m_runs[static_cast<size_t>(index)].get() : nullptr;
}

// Runs each time the finish page is shown, and m_sent makes sure that only the first call sends
// anything. Going back and forth in the wizard therefore does not create a second group.
void CGroupItem::CreateGroup()
{
    if (m_sent || m_pRMComm == nullptr)
        return;
    m_sent = true;
    CModifyEvent* group = m_pRMComm->NewEvent();
    if (group == nullptr)
        return;
    CBaseEvent* parent = m_pRMComm->GetEvent(m_parentId);
    group->m_parentId = m_parentId;
    group->m_trackId = parent != nullptr ? parent->m_trackId : CBaseEvent::kNone;
    group->m_name = m_name;
    group->m_description = m_description;
    // The group is known by the context the server hands back with it, not by its name.
    m_context1 = kContextTag;
    m_context2 = NewCommitContext();
    // Linked before the commit, so the group's return cannot be missed.
    LinkObserver(static_cast<CEventsObserver*>(this), m_pRMComm->GetData());
    m_pRMComm->Commit(m_context1, m_context2);
}

// Takes the added group only if both context values and the name match what CreateGroup sent. Once
// m_groupId is set, further calls return at once, so the runs are created a single time.
void CGroupItem::Update(int action, CBaseEvent* event, int value1, int value2)
{
    if (action != 1 || m_done || event == nullptr || !m_sent || m_groupId != kNone)
        return;
    if (value1 != m_context1 || value2 != m_context2 || event->GetName() != m_name)
        return;
    m_groupId = event->m_id;
    // Counts only the runs that really got an entry. With three runs of which one gets none, two
    // are awaited, and Finish does not hang on the third.
    m_runsAwaited = 0;
    for (const auto& run : m_runs) {
        CModifyRun* added = m_pRMComm->NewRun();
        if (added == nullptr)
            continue;
        // The assignment below copies the whole base run including its id, so the new entry's own
        // id is saved here and put back afterwards.
        const uint32_t id = added->m_id;
        *added = static_cast<const CBaseRun&>(*run);
        added->m_id = id;
        added->m_eventId = event->m_id;
        ++m_runsAwaited;
    }
    // Also reached when the user deleted every run on the run page: no run will come back to set
    // m_done, so it has to be set here.
    if (m_runsAwaited == 0) {
        m_done = true;
        return;
    }
    // The runs' ids come with them from the server; Finish waits for them to be logged.
    m_runContext = NewCommitContext();
    LinkObserver(static_cast<CRunsObserver*>(this), m_pRMComm->GetData());
    m_pRMComm->Commit(kContextTag, m_runContext);
}

// Called for runs added by others too, hence the checks on context and group. The ignored
// timelines are logged here and not earlier because they need the run as it came back from the
// server. With two runs awaited, the first call leaves one and the second sets m_done.
void CGroupItem::Update(int action, CBaseRun* run, int value1, int value2)
{
    if (action != 1 || m_done || run == nullptr || m_runsAwaited == 0)
        return;
    if (value1 != kContextTag || value2 != m_runContext || run->m_eventId != m_groupId)
        return;
    LogIgnoredTimelines(*m_pRMComm, m_pRMComm->GetTrack(m_trackId), *run);
    if (--m_runsAwaited == 0)
        m_done = true;
}

// --- General page ----------------------------------------------------------------------------

CGroupGeneralPage::CGroupGeneralPage(QWidget* parent) : CZTLWizardPageCallback(kTemplateId, parent)
{
    (void)kRegistered;
}

void CGroupGeneralPage::Activate(bool active)
{
    auto* name = GetDlgItem<QLineEdit>(kNameId);
    if (!active || name == nullptr)
        return;
    name->setMaxLength(40);
    auto* description = GetDlgItem<QPlainTextEdit>(kDescriptionId);
    // The property marks the page as set up. Coming back to it therefore keeps the name the user
    // typed and does not connect the limit a second time.
    if (name->property("filled").isNull()) {
        name->setProperty("filled", true);
        name->setText(QString::fromStdString(RunPageText("lgLabel_New_Group")));
        QObject::connect(description, &QPlainTextEdit::textChanged, description, [description] {
            // The description holds at most 240 characters.
            const QString text = description->toPlainText();
            if (text.size() > 240) {
                // This fires textChanged again, but the nested call sees exactly 240 characters
                // and stops there.
                description->setPlainText(text.left(240));
                description->moveCursor(QTextCursor::End);
            }
        });
    }
    name->setFocus();
    name->selectAll();
}

bool CGroupGeneralPage::CanGoNext() { return !GetDlgItem<QLineEdit>(kNameId)->text().isEmpty(); }

// Hands the texts to the shared item, from which CreateGroup reads them when the finish page is
// shown.
bool CGroupGeneralPage::Validate()
{
    auto& item = *static_cast<CGroupItem*>(m_pContext);
    item.m_name = GetDlgItem<QLineEdit>(kNameId)->text().toStdString();
    item.m_description = GetDlgItem<QPlainTextEdit>(kDescriptionId)->toPlainText().toStdString();
    return true;
}

std::string CGroupGeneralPage::GetTitle() { return RunPageText("lgLabel_Group_General"); }
std::string CGroupGeneralPage::GetSubtitle() { return RunPageText("lgLabel_Group_General_Special"); }

// --- Run page --------------------------------------------------------------------------------

CGroupRunPage::CGroupRunPage(CRMComm* comm, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm)
{
}

QTreeWidget* CGroupRunPage::List() const { return GetDlgItem<QTreeWidget>(kListId); }

bool CGroupRunPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    QTreeWidget* list = List();
    list->setHeaderLabels({QString::fromStdString(RunPageText("lgHeader_Name")),
                           QString::fromStdString(RunPageText("lgHeader_Type")),
                           QString::fromStdString(RunPageText("lgHeader_Time"))});
    list->header()->resizeSection(0, 140);
    list->header()->resizeSection(1, 120);
    list->header()->resizeSection(2, 90);
    list->setMinimumHeight(110);
    GetDlgItem<QLineEdit>(kNameId)->setMaxLength(80);
    GetDlgItem<QLineEdit>(kShortNameId)->setMaxLength(4);
    GetDlgItem<QTimeEdit>(kTimeId)->setDisplayFormat(UsesTwelveHourClock() ? "hh:mm AP" : "HH:mm");
    auto* type = GetDlgItem<CUTF8ComboBoxEx>(kTypeId);
    FillRunTypeList(*type);
    // Translates the selected row into a run by its index and then loads the controls. An empty
    // selection sets m_selected to null, which disables them.
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> chosen = List()->selectedItems();
        m_selected = chosen.isEmpty() ? nullptr : Item().GetRunAt(List()->indexOfTopLevelItem(chosen.front()));
        Refresh();
    });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnAdvanced(); });
    QObject::connect(GetDlgItem<QLineEdit>(kNameId), &QLineEdit::textChanged, this, [this] { StoreDetails(); });
    // QComboBox emits activated only when the user picks an entry, whereas the text, time and date
    // signals below and above also fire when code sets a value. Those are the ones m_refreshing
    // has to hold back.
    QObject::connect(type, &QComboBox::activated, this, [this] { StoreDetails(); });
    QObject::connect(GetDlgItem<QTimeEdit>(kTimeId), &QTimeEdit::timeChanged, this, [this] { StoreDetails(); });
    QObject::connect(GetDlgItem<QDateEdit>(kDateId), &QDateEdit::dateChanged, this, [this] { StoreDetails(); });
    QObject::connect(GetDlgItem<QPushButton>(kAddId), &QPushButton::clicked, this, [this] { OnAddRun(); });
    QObject::connect(GetDlgItem<QPushButton>(kDeleteId), &QPushButton::clicked, this, [this] { OnDeleteRun(); });
    QObject::connect(GetDlgItem<QPushButton>(kAdvancedId), &QPushButton::clicked, this, [this] { OnAdvanced(); });
    return true;
}

// Rebuilds the rows with the list's signals blocked, so m_selected survives the clearing. No row
// is selected afterwards; callers that want one must select it themselves.
void CGroupRunPage::FillList()
{
    QTreeWidget* list = List();
    const QSignalBlocker blocker(list);
    list->clear();
    for (int i = 0; i < Item().GetRunCount(); ++i) {
        // The list owns the item and appends it, so ShowRow finds it at index i.
        new QTreeWidgetItem(list);
        ShowRow(i);
    }
}

void CGroupRunPage::ShowRow(int index)
{
    QTreeWidgetItem* row = List()->topLevelItem(index);
    const CModifyRun* run = Item().GetRunAt(index);
    if (row == nullptr || run == nullptr)
        return;
    row->setText(0, QString::fromStdString(run->GetName()));
    row->setText(1, QString::fromStdString(TypeText(run->GetType())));
    row->setText(
        2, QDateTime::fromSecsSinceEpoch(run->GetDateTime()).toString(UsesTwelveHourClock() ? "hh:mm AP" : "HH:mm"));
}

// Loads the controls from the selected run. Without m_refreshing, setting the name would fire
// StoreDetails while the other controls still show the previous run, and that run's type, date and
// time would overwrite this one's.
void CGroupRunPage::Refresh()
{
    m_refreshing = true;
    const bool on = m_selected != nullptr;
    for (const int id : {kNameId, kShortNameId, kTypeId, kDateId, kTimeId, kAdvancedId})
        GetDlgItem<QWidget>(id)->setEnabled(on);
    if (on) {
        GetDlgItem<QLineEdit>(kNameId)->setText(QString::fromStdString(m_selected->GetName()));
        GetDlgItem<QLineEdit>(kShortNameId)->setText(QString::fromStdString(m_selected->GetShortName()));
        GetDlgItem<CUTF8ComboBoxEx>(kTypeId)->SetCurSel(m_selected->GetType() < 3 ? m_selected->GetType() : 0);
        const QDateTime at = QDateTime::fromSecsSinceEpoch(m_selected->GetDateTime());
        GetDlgItem<QDateEdit>(kDateId)->setDate(at.date());
        GetDlgItem<QTimeEdit>(kTimeId)->setTime(at.time());
        GetDlgItem<QLineEdit>(kNameId)->setFocus();
        GetDlgItem<QLineEdit>(kNameId)->selectAll();
    }
    m_refreshing = false;
}

void CGroupRunPage::StoreDetails()
{
    if (m_refreshing || m_selected == nullptr)
        return;
    m_selected->SetName(GetDlgItem<QLineEdit>(kNameId)->text().toStdString());
    m_selected->SetShortName(GetDlgItem<QLineEdit>(kShortNameId)->text().toStdString());
    // A combo box with nothing selected reports -1, which as a uint8_t would become 255. The lower
    // bound makes it type 0.
    m_selected->m_type = static_cast<uint8_t>(std::max(0, GetDlgItem<CUTF8ComboBoxEx>(kTypeId)->GetCurSel()));
    // Seconds are dropped, so 14:35:20 is stored as 14:35:00.
    const QTime clock = GetDlgItem<QTimeEdit>(kTimeId)->time();
    const QDateTime at(GetDlgItem<QDateEdit>(kDateId)->date(), QTime(clock.hour(), clock.minute(), 0));
    // The run keeps its time as unsigned 32-bit seconds. A date that does not fit leaves the
    // earlier value in place.
    if (at.isValid() && at.toSecsSinceEpoch() >= 0 && at.toSecsSinceEpoch() <= 0xFFFFFFFFLL)
        m_selected->SetDateTime(static_cast<uint32_t>(at.toSecsSinceEpoch()));
    for (int i = 0; i < Item().GetRunCount(); ++i)
        if (Item().GetRunAt(i) == m_selected)
            ShowRow(i);
}

void CGroupRunPage::OnAddRun()
{
    // Stored first, so that the copy made by AddRun contains the latest edits. With no run
    // selected this does nothing and the new run starts from the defaults.
    StoreDetails();
    const int type = GetDlgItem<CUTF8ComboBoxEx>(kTypeId)->GetCurSel();
    const QDate date = GetDlgItem<QDateEdit>(kDateId)->date();
    const QTime time = GetDlgItem<QTimeEdit>(kTimeId)->time();
    Item().AddRun(m_selected);
    FillList();
    // FillList leaves nothing selected, so the new last row is selected here, which makes its run
    // the current one through the selection handler. The page is the timer's context object, so Qt
    // drops the call if the page is destroyed first.
    QTimer::singleShot(100, this, [this, type, date, time] {
        QTreeWidget* list = List();
        if (list->topLevelItemCount() == 0)
            return;
        list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
        // The new row takes what the controls showed before it was selected.
        m_refreshing = true;
        GetDlgItem<CUTF8ComboBoxEx>(kTypeId)->SetCurSel(type);
        GetDlgItem<QDateEdit>(kDateId)->setDate(date);
        GetDlgItem<QTimeEdit>(kTimeId)->setTime(time);
        m_refreshing = false;
    });
}

void CGroupRunPage::OnDeleteRun()
{
    if (m_selected == nullptr)
        return;
    Item().DeleteRun(m_selected);
    // Cleared right after the run is destroyed, because Refresh would read through the stale
    // pointer. With no run selected it disables the controls until the user picks a row.
    m_selected = nullptr;
    FillList();
    Refresh();
}

// Pending edits are stored before the run dialog opens so that it starts from them. Afterwards the
// controls and the row are reloaded from the run, since the dialog may have changed it.
void CGroupRunPage::OnAdvanced()
{
    if (m_selected == nullptr)
        return;
    StoreDetails();
    CGroupItem& item = Item();
    // The run dialog edits the wizard's run in place and sends nothing.
    std::unique_ptr<CRunDialog> dialog = CRunDialog::Create(m_pRMComm, this);
    dialog->SetModifyRun(m_selected).SetGroupId(item.m_parentId).SetTrackId(item.m_trackId);
    dialog->DoModal();
    Refresh();
    for (int i = 0; i < item.GetRunCount(); ++i)
        if (item.GetRunAt(i) == m_selected)
            ShowRow(i);
}

// FillList drops the current item, so a list with rows always gets its first one selected, and the
// selection handler loads the controls. An empty list fires no such signal, which is why Refresh
// is called directly.
void CGroupRunPage::Activate(bool active)
{
    if (!active)
        return;
    FillList();
    if (List()->topLevelItemCount() > 0 && List()->currentItem() == nullptr)
        List()->setCurrentItem(List()->topLevelItem(0));
    else
        Refresh();
    List()->setFocus();
    GetDlgItem<QLineEdit>(kNameId)->setFocus();
    GetDlgItem<QLineEdit>(kNameId)->selectAll();
}

bool CGroupRunPage::Validate()
{
    StoreDetails();
    return true;
}

std::string CGroupRunPage::GetTitle() { return RunPageText("lgLabel_Group_Run"); }

std::string CGroupRunPage::GetSubtitle()
{
    return FillPlaceholder(RunPageText("lgLabel_Group_Run_Special_Name"), Item().m_name);
}

// --- Finish page -----------------------------------------------------------------------------

CGroupFinishPage::CGroupFinishPage(QWidget* parent) : CZTLWizardPageCallback(kTemplateId, parent) {}

// Entering this page is what sends the group, not pressing Finish. The preset choice is "finished"
// unless the user had already picked another round.
void CGroupFinishPage::Activate(bool active)
{
    if (!active)
        return;
    for (const int id : {kAnotherId, kFinishedId})
        if (g_pUITheme != nullptr)
            GetDlgItem<QWidget>(id)->setFont(g_pUITheme->m_pFontBold);
    if (!GetDlgItem<QRadioButton>(kAnotherId)->isChecked())
        GetDlgItem<QRadioButton>(kFinishedId)->setChecked(true);
    static_cast<CGroupItem*>(m_pContext)->CreateGroup();
}

// Stays false until the server has returned the group and its awaited runs, so the wizard cannot
// be completed while they are still under way.
bool CGroupFinishPage::CanGoNext() { return static_cast<CGroupItem*>(m_pContext)->m_done; }

bool CGroupFinishPage::Validate()
{
    static_cast<CGroupItem*>(m_pContext)->m_startAnother = GetDlgItem<QRadioButton>(kAnotherId)->isChecked();
    return true;
}

std::string CGroupFinishPage::GetTitle() { return RunPageText("lgLabel_Group_Finish"); }
std::string CGroupFinishPage::GetSubtitle() { return RunPageText("lgLabel_Group_Finish_Special"); }

// --- The wizard ------------------------------------------------------------------------------

CGroupWizardDialog::CGroupWizardDialog(QWidget* parent) : CZTLWizardDialog(parent) {}

// SetComm comes first so that the item already holds a run when the run page fills its list. Each
// page gets the same item as context before it is created, because the page code reaches the group
// through that pointer. The order of the array is the order in which the pages are added.
void CGroupWizardDialog::CreatePages()
{
    m_item.SetComm(m_pRMComm);
    SetWindowTextUTF8(RunPageText("lgTitle_Group_Wizard").c_str());
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 11171)));
    CZTLWizardPageCallback* pages[] = {new CGroupGeneralPage(this), new CGroupRunPage(m_pRMComm, this),
                                       new CGroupFinishPage(this)};
    for (CZTLWizardPageCallback* page : pages) {
        page->SetContext(&m_item);
        page->Create();
        AddPage(page);
    }
}

}  // namespace ravelo
