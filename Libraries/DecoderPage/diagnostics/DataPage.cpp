/*
 * Shows one run of a chosen event on a console page and keeps it current. SelectRun lets go of the
 * previous run, observes the new one and asks it for its passings; the run then reports through
 * the Update overloads, which fill, extend or repaint the lists. m_run is the shared state that
 * the lists, menus and commands depend on. List rows hold plain pointers to objects of the run's
 * data, so they have to go before those objects do. OnInitDialog must have run before an event or
 * a run is selected. Range menu entries and task bar clicks both end in OnCommand.
 */
#include "Libraries/DecoderPage/diagnostics/DataPage.h"

#include <QContextMenuEvent>
#include <QResizeEvent>

#include "Libraries/DecoderPage/diagnostics/AnalyzeDialog.h"
#include "Libraries/DecoderPage/diagnostics/CompetitorListCtrl.h"
#include "Libraries/DecoderPage/diagnostics/DMRunDialog.h"
#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "Libraries/DecoderPage/diagnostics/OutOfSequenceDialog.h"
#include "Libraries/DecoderPage/diagnostics/PassingListCtrl.h"
#include "Libraries/DecoderPage/diagnostics/PlaceControl.h"
#include "Libraries/DecoderPage/diagnostics/RangeDialog.h"
#include "console/controls/ColumnWidth.h"
#include "console/controls/FileDialog.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/shell/PageFactories.h"
#include "console/widgets/RMEventComboBox.h"
#include "console/widgets/RMRunComboBox.h"
#include "framework/data/AnnouncementContainer.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRange.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/Run.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Shared by several captions, so it cannot be used to look up one control. A label that code must
// reach needs an id of its own, as kRunLabel has.
constexpr int kNoId = 0xFFFF;
// One strip of pictures serves two places: the range menu uses images 0 to 2 and the task bar
// images 7 to 9. Reordering the strip changes both.
constexpr unsigned kBitmap = 10552;
constexpr uint32_t kPageColor = 0x10000406;
constexpr uint32_t kRunning = CBaseRun::kFlagActive;
// Pixels that Layout keeps free at the right edge, and with kBottom below the lowest controls.
constexpr int kMargin = 15;
constexpr int kBottom = 5;

std::string Text(const char* key) { return DiagnosticsText(key); }

// Positions are dialog units of the unstretched page. The three controls at the right share the
// edge 666 (175 + 491, 362 + 304, 600 + 66), and Layout later moves that common edge with the page
// width.
void BuildTemplate(CZTLDialog& d)
{
    d.resize(DialogUnits(d, 0, 0, 681, 401).size());
    PlaceControl<CZTLStatic>(d, CDataPage::kEventLabel, 7, 7, 160, 10, Text("lgLabel_Select_Current_Event"));
    PlaceControl<CRMEventComboBox>(d, CDataPage::kEventBox, 7, 18, 160, 14);
    PlaceControl<CUTF8Static>(d, CDataPage::kRunLabel, 7, 37, 160, 10, Text("lgLabel_Select_a_Run"));
    PlaceControl<CRMRunComboBox>(d, CDataPage::kRunBox, 7, 48, 160, 14);
    PlaceControl<CUTF8Static>(d, kNoId, 175, 7, 200, 10, Text("lgLabel_Competitors_in_Run"));
    // Disabled at first because no transponder filter is set; OnCompetitorClicked enables it and
    // OnShowAll disables it again.
    PlaceControl<CUTF8Button>(d, CDataPage::kShowAll, 600, 5, 66, 13, Text("lgButton_ShowAll"))->setEnabled(false);
    PlaceControl<CUTF8Button>(d, CDataPage::kSwitch, 450, 5, 140, 13, Text("lgButton_Switch_to_Current_Run"));
    PlaceControl<CCompetitorListCtrl>(d, CDataPage::kCompetitors, 175, 20, 491, 120);
    PlaceControl<CUTF8Static>(d, kNoId, 175, 146, 180, 10, Text("lgLabel_RunRanges"));
    PlaceControl<CZTLListCtrl>(d, CDataPage::kRanges, 175, 157, 180, 70);
    PlaceControl<CUTF8Static>(d, kNoId, 175, 233, 180, 10, Text("lgLabel_Announcements"));
    PlaceControl<CZTLListCtrl>(d, CDataPage::kAnnouncements, 175, 244, 180, 150);
    PlaceControl<CUTF8Static>(d, kNoId, 362, 146, 200, 10, Text("lgLabel_Passings"));
    PlaceControl<CPassingListCtrl>(d, CDataPage::kPassings, 362, 157, 304, 237);
}

// A row is tied to its object by the address kept as item data. The address is compared and not
// followed, so an object reported as removed can still be looked up. The search is linear and
// gives -1 when no row matches.
template <typename T>
int FindRowByData(const CZTLListCtrl& list, const T* data)
{
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetItemData(row) == reinterpret_cast<intptr_t>(data))
            return row;
    return -1;
}

// Makes adding and changing the same operation: an object that already has a row gets that row
// back, a new one gets an empty row at the end. The caller fills in the cells, so reporting an
// object twice does not duplicate it.
template <typename T>
int FindOrInsertRow(CZTLListCtrl& list, const T* data)
{
    int row = FindRowByData(list, data);
    if (row < 0) {
        row = list.InsertItemUTF8(list.GetItemCount(), "", -1);
        list.SetItemData(row, reinterpret_cast<intptr_t>(data));
    }
    return row;
}

// Each column at least as wide as its caption and "Unknown", the widest fixed cell text.
void AddColumns(CZTLListCtrl& list, std::initializer_list<std::tuple<const char*, int, int>> columns)
{
    const QFontMetrics metrics(list.font());
    int index = 0;
    for (const auto& [key, format, width] : columns) {
        const std::string caption = Text(key);
        const int fitting = CaptionFittingWidth(metrics, "Unknown", CaptionFittingWidth(metrics, caption, width));
        list.InsertColumnUTF8(index, caption.c_str(), format, fitting, index);
        ++index;
    }
}

}  // namespace

// Stores the client and names the template; the controls are looked up and the dialogs created in
// OnInitDialog.
CDataPage::CDataPage(CRMComm* comm) : m_comm(comm) { SetTemplateId(kDialogId); }

// Unsubscribes so that the run, which outlives the page in the data store, keeps no pointer to it.
// The run is not asked to release its passings here, unlike when another run is selected.
CDataPage::~CDataPage()
{
    DetachRun(false);
    if (m_analyze)
        m_analyze->hide();
    if (m_sequence)
        m_sequence->hide();
}

std::string CDataPage::GetCaption() const { return Text("lgButton_Diagnostics"); }

// The control is looked up by id at each call. The result can be null while the page has no
// controls, which is why DetachRun, DetachData and resizeEvent test it.
CPassingListCtrl* CDataPage::GetPassingList() const { return GetDlgItem<CPassingListCtrl>(kPassings); }
CCompetitorListCtrl* CDataPage::GetCompetitorList() const { return GetDlgItem<CCompetitorListCtrl>(kCompetitors); }
CZTLListCtrl* CDataPage::GetRangeList() const { return GetDlgItem<CZTLListCtrl>(kRanges); }
CZTLListCtrl* CDataPage::GetAnnouncementList() const { return GetDlgItem<CZTLListCtrl>(kAnnouncements); }

bool CDataPage::OnInitDialog()
{
    CFrameLibraryPage::OnInitDialog();
    GetCompetitorList()->Init(m_comm);
    GetPassingList()->Init(m_comm);
    AddColumns(*GetAnnouncementList(), {{"lgHeader_TimeStamp", LVCFMT_LEFT, 40},
                                        {"lgHeader_Text", LVCFMT_LEFT, 200},
                                        {"lgHeader_Type", LVCFMT_LEFT, 60},
                                        {"lgHeader_UniqueID", LVCFMT_RIGHT, 30}});
    AddColumns(*GetRangeList(), {{"lgHeader_BeginID", LVCFMT_RIGHT, 60},
                                 {"lgHeader_EndID", LVCFMT_RIGHT, 60},
                                 {"lgHeader_Length", LVCFMT_RIGHT, 60}});
    GetDlgItem(kSwitch)->hide();
    // No run is selected yet, so this disables the four lists.
    EnableLists();

    // The two analysis windows are created at once, though still hidden, because SelectRun and
    // Update pass runs and passings to them whether or not they are showing. Qt::Window makes them
    // windows of their own instead of areas inside the page.
    m_analyze = std::make_unique<CAnalyzeDialog>(this);
    m_analyze->setWindowFlags(Qt::Window);
    m_analyze->SetComm(m_comm);
    m_analyze->Create();
    if (g_pUITheme != nullptr)
        m_analyze->setFont(g_pUITheme->m_pFontNormal);
    // The range and run dialogs need no Create here: OnCommand gives them their run just before
    // each DoModal.
    m_rangeDialog = std::make_unique<CRangeDialog>(this);
    m_rangeDialog->SetComm(m_comm);
    m_runDialog = std::make_unique<CDMRunDialog>(this);
    m_runDialog->SetComm(m_comm);
    m_sequence = std::make_unique<COutOfSequenceDialog>(this);
    m_sequence->setWindowFlags(Qt::Window);
    m_sequence->SetComm(m_comm);
    m_sequence->Create();

    auto* runBox = GetDlgItem<CRMRunComboBox>(kRunBox);
    auto* eventBox = GetDlgItem<CRMEventComboBox>(kEventBox);
    runBox->Init(m_comm, false);
    eventBox->Init(m_comm);
    if (g_pUITheme != nullptr) {
        GetDlgItem(kEventLabel)->setFont(g_pUITheme->m_pFontBold);
        GetDlgItem(kRunLabel)->setFont(g_pUITheme->m_pFontBold);
    }
    // QComboBox::activated is sent for a choice by the user and not for setCurrentIndex. Changing
    // a box from code therefore does not run these handlers; with currentIndexChanged, the reset
    // in OnEventBoxChanged would enter OnRunBoxChanged.
    QObject::connect(eventBox, &QComboBox::activated, this, [this] { OnEventBoxChanged(); });
    QObject::connect(runBox, &QComboBox::activated, this, [this] { OnRunBoxChanged(); });
    QObject::connect(GetDlgItem<QPushButton>(kShowAll), &QPushButton::clicked, this, [this] { OnShowAll(); });

    m_images.Create(LoadResourceImage(EResourceKind::kBitmap, kBitmap), 16, RGB(255, 0, 255));
    m_tasks = std::make_unique<CZTLTasksControl>();
    const QRect box = runBox->geometry();
    // QRect::bottom() is the last row inside the box, so 1 leads to the first row below it and 5
    // is the gap. A box with top 100 and height 20 has bottom 119, and the bar starts at 125.
    m_tasks->Create(QRect(box.left(), box.bottom() + 1 + 5, box.width(), 195), this, kTasks);
    m_tasks->Setup(&m_images, g_pUITheme != nullptr ? g_pUITheme->GetColor(kPageColor) : RGB(255, 255, 255), 0);
    m_tasks->SetImageList(&m_images);
    const int group = m_tasks->AddGroup(Text("lgLabel_Passing_Tasks"));
    m_tasks->AddTask(group, Text("lgButton_Export_Passings"), kExportPassings, 7, false, true);
    m_tasks->AddTask(group, Text("lgButton_Analyze_Transponders"), kAnalyzeTransponders, 8, false, true);
    m_tasks->AddTask(group, Text("lgButton_Check_Out_Of_Sequence"), kCheckSequence, 9, false, true);
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };

    // In a Qt item view mouse and context menu events arrive at the viewport, so a filter on the
    // list itself would miss the clicks that eventFilter handles.
    GetCompetitorList()->viewport()->installEventFilter(this);
    GetPassingList()->viewport()->installEventFilter(this);
    GetRangeList()->viewport()->installEventFilter(this);
    // Earlier resize events found no task bar to stretch, so the layout is done once more now that
    // m_tasks exists.
    Layout(width(), height());
    return true;
}

void CDataPage::AttachData() { GetDlgItem(kSwitch)->setEnabled(true); }

void CDataPage::DetachData()
{
    // Both dialogs were given the run by OnCommand. They are cancelled first, so that neither
    // stays open on a run the page is about to drop.
    for (CZTLDialog* dialog :
         {static_cast<CZTLDialog*>(m_runDialog.get()), static_cast<CZTLDialog*>(m_rangeDialog.get())})
        if (dialog != nullptr && dialog->isVisible())
            dialog->OnCancel();
    if (m_analyze)
        m_analyze->ClearAndHide();
    if (m_sequence)
        m_sequence->hide();
    if (m_run != nullptr) {
        m_run->CPassingsSubject::RemoveObserver(this);
        CAnnouncementsObserver::DetachSubject(m_run);
        CCompetitorsObserver::DetachSubject(m_run);
    }
    // Cleared before EnableLists below, which disables the lists because it finds no run.
    m_run = nullptr;
    if (GetPassingList() == nullptr)
        return;
    GetPassingList()->Clear();
    GetCompetitorList()->SetOwner(0);
    GetRangeList()->DeleteAllItems();
    GetAnnouncementList()->DeleteAllItems();
    EnableLists();
}

// Ends without a run even when the same event is passed again: the last step detaches the current
// run and empties the range and competitor lists. It uses the analysis windows without a null
// test, so OnInitDialog must have created them.
void CDataPage::SelectEvent(CBaseEvent* event)
{
    GetPassingList()->SetEventTrack(event);
    // The box shows the event the console chose.
    GetDlgItem<CRMEventComboBox>(kEventBox)->SelectEvent(event);
    m_event = event;
    GetDlgItem<CRMRunComboBox>(kRunBox)->SetEvent(event);
    SelectRun(nullptr);
}

// Handles a choice by the user and passes it to the host. The current run is not touched here;
// SelectEvent is the method that drops it.
void CDataPage::OnEventBoxChanged()
{
    const int64_t id = GetDlgItem<CRMEventComboBox>(kEventBox)->SelectedEventId();
    // A negative id means that the box has no event selected.
    if (id < 0)
        return;
    CBaseEvent* event = m_comm->GetData()->GetEvent(static_cast<unsigned>(id));
    // Choosing the event that is already current stops here, so the run on show is kept.
    if (event == nullptr || event == m_event)
        return;
    m_event = event;
    auto* runBox = GetDlgItem<CRMRunComboBox>(kRunBox);
    // Back to the first entry without selecting a run, since setCurrentIndex does not send
    // activated.
    if (runBox->count() > 0)
        runBox->setCurrentIndex(0);
    NotifyHost(event);
}

// The entry's data is a run id that is looked up in the store again. An id that is no longer
// there, or that belongs to something other than a CRun, gives null through the dynamic_cast; the
// box is then put back on the current run, so that it does not name a run the page is not showing.
void CDataPage::OnRunBoxChanged()
{
    auto* box = GetDlgItem<CRMRunComboBox>(kRunBox);
    auto* run =
        box->currentIndex() >= 0
            ? dynamic_cast<CRun*>(m_comm->GetData()->GetRun(static_cast<unsigned>(box->currentData().toLongLong())))
            : nullptr;
    if (run != nullptr)
        SelectRun(run);
    else if (m_run != nullptr)
        box->SelectRun(m_run);
}

// Leaves m_run set: the caller replaces it, as SelectRun does, or is going away, as the destructor
// is. With no run it does nothing.
void CDataPage::DetachRun(bool releasePassings)
{
    if (m_run == nullptr)
        return;
    // Comes while the page still observes the run, so the notice that its list was emptied (action
    // 3 with null) can still reach Update and clear the rows that point to the passings.
    if (releasePassings)
        m_run->ReleasePassings();
    if (CPassingListCtrl* list = GetPassingList())
        list->Clear();
    // The run is a subject in four ways and the page an observer in four ways, so each call names
    // the base it means.
    m_run->CPassingsSubject::RemoveObserver(this);
    CAnnouncementsObserver::DetachSubject(m_run);
    CCompetitorsObserver::DetachSubject(m_run);
    CRangesObserver::DetachSubject(m_run);
}

// Also serves to deselect, with null. The old run is detached before m_run changes, because
// DetachRun works on m_run. Selecting the current run again releases its passings and requests
// them anew. The passing list is not filled here: Update does that on action 0.
void CDataPage::SelectRun(CRun* run)
{
    DetachRun(true);
    m_run = run;
    m_analyze->SetRun(run);
    m_sequence->SetRun(run);
    GetCompetitorList()->Clear();
    if (run != nullptr) {
        run->RequestPassings();
        CAnnouncementsObserver::AttachSubject(run);
        CCompetitorsObserver::AttachSubject(run);
        CRangesObserver::AttachSubject(run);
        run->CPassingsSubject::AddObserver(this);
        GetCompetitorList()->SetOwner(run->m_id);
        // The whole text: a long translation is not cut.
        const std::string label =
            Text("lgLabel_Run_Diagnostics") + " (ID : 0x" + QString::number(run->m_id, 16).toStdString() + ")";
        // The id is shown in hexadecimal with lower-case digits, so run 255 ends in "(ID : 0xff)".
        GetDlgItem<QLabel>(kRunLabel)->setText(Utf8ToQString(label));
        update();
    }
    // Runs for null too, where it just empties the list.
    ReloadRanges();
    EnableLists();
}

// Has to follow a change of m_run, since the four lists are enabled exactly while there is a run.
void CDataPage::EnableLists()
{
    for (int id : {kCompetitors, kPassings, kRanges, kAnnouncements})
        GetDlgItem(id)->setEnabled(m_run != nullptr);
}

void CDataPage::ReloadRanges()
{
    CZTLListCtrl* list = GetRangeList();
    list->DeleteAllItems();
    if (m_run == nullptr)
        return;
    for (int i = 0; i < m_run->GetRangeCount(); ++i)
        SetRangeRow(m_run->GetRange(i));
}

// Adds the row of a new range or rewrites the row of a known one.
void CDataPage::SetRangeRow(CBaseRange* range)
{
    CZTLListCtrl* list = GetRangeList();
    const int row = FindOrInsertRow(*list, range);
    // An end of -1 marks a range that is still open, so it has no end or length to show.
    const bool open = range->m_end == -1;
    list->SetItemTextUTF8(row, 0, std::to_string(range->m_begin).c_str());
    list->SetItemTextUTF8(row, 1, open ? "Unknown" : std::to_string(range->m_end).c_str());
    // Both ends belong to the range: 10 to 19 has length 10. The sum is done in 64 bits because a
    // range from 0 to the largest 32-bit number has a length one above what 32 bits can hold.
    list->SetItemTextUTF8(row, 2, open ? "-" : std::to_string(int64_t{range->m_end} - range->m_begin + 1).c_str());
}

void CDataPage::ReloadAnnouncements()
{
    GetAnnouncementList()->DeleteAllItems();
    CAnnouncementContainer* announcements = m_run != nullptr ? m_run->GetAnnouncements() : nullptr;
    if (announcements == nullptr)
        return;
    // GetNext takes no argument, so the position is kept in the container. Nothing inside the loop
    // may start another walk over the same container.
    for (CBaseAnnouncement* a = announcements->GetFirst(); a != nullptr; a = announcements->GetNext())
        SetAnnouncementRow(a);
}

void CDataPage::SetAnnouncementRow(CBaseAnnouncement* a)
{
    {
        CZTLListCtrl* list = GetAnnouncementList();
        const int row = FindOrInsertRow(*list, a);
        char time[32];
        // The timestamp is in microseconds and the formatter takes seconds: 36672123000 becomes
        // 36672.
        FormatDateTime(time, sizeof time, "%H:%M", a->m_timestamp / 1000000, true);
        list->SetItemTextUTF8(row, 0, time);
        list->SetItemTextUTF8(row, 1, a->GetText().c_str());
        // The first flag wins: a value of 3, with both bits set, is shown as "Official".
        if ((a->m_flags & 1) != 0)
            list->SetItemTextUTF8(row, 2, "Official");
        else if ((a->m_flags & 2) != 0)
            list->SetItemTextUTF8(row, 2, "Race Control");
        list->SetItemTextUTF8(row, 3, std::to_string(a->m_id).c_str());
    }
}

// Action 0 reloads everything, 1 brings new passings, 2 reports changed ones, and 3 with null
// means that the list was emptied.
void CDataPage::Update(int action, CObjectVector<CBasePassing>* passings, int, int)
{
    if (m_run == nullptr)
        return;
    if (action == 0) {
        GetPassingList()->SetRun(m_run);
        m_analyze->ReloadPassings();
        m_sequence->Recalculate();
    } else if (action == 1) {
        GetPassingList()->AppendPassings(passings);
        m_analyze->AddPassings(passings);
    } else if (action == 2) {
        // The rows are pointers to the passings themselves, so a changed passing needs a repaint
        // and no new row.
        GetPassingList()->viewport()->update();
    } else if (action == 3 && passings == nullptr) {
        // The run emptied its list (reset by another console, or released): the rows are freed.
        ForgetPassings();
    }
}

void CDataPage::Update(int action, CAnnouncementsSubject* subject, int, int)
{
    // A notice from a run other than the current one is ignored.
    if (m_run == nullptr || subject != static_cast<CAnnouncementsSubject*>(m_run))
        return;
    CAnnouncementContainer* announcements = m_run->GetAnnouncements();
    if (action == 0) {
        ReloadAnnouncements();
    } else if (announcements != nullptr && action == 3) {
        // The removed announcements are searched by address. One that has no row is passed over.
        CObjectVector<CBaseAnnouncement>& removed = announcements->GetDeleted();
        for (int i = 0; i < removed.GetCount(); ++i) {
            const int row = FindRowByData(*GetAnnouncementList(), removed.GetAt(static_cast<unsigned>(i)));
            if (row >= 0)
                GetAnnouncementList()->DeleteItem(row);
        }
    } else if (announcements != nullptr && (action == 1 || action == 2)) {
        // New and changed announcements arrive in the same collection, and SetAnnouncementRow
        // tells them apart by whether a row exists.
        CObjectVector<CBaseAnnouncement>& changed = announcements->GetChanged();
        for (int i = 0; i < changed.GetCount(); ++i)
            SetAnnouncementRow(changed.GetAt(static_cast<unsigned>(i)));
    }
}

void CDataPage::Update(int action, CCompetitorsSubject* subject, int, int)
{
    if (m_run == nullptr || subject != static_cast<CCompetitorsSubject*>(m_run))
        return;
    // A full load and an addition are handled alike: the list is asked to append what was added,
    // and the sequence window fills its competitors again.
    if (action == 0 || action == 1) {
        GetCompetitorList()->AppendAddedCompetitors(m_run->m_id);
        m_sequence->FillCompetitors();
    } else if (action == 2) {
        GetCompetitorList()->viewport()->update();
    } else if (action == 3) {
        GetCompetitorList()->RemoveRemovedCompetitors(m_run->m_id);
    }
}

// Keeps the range row in step and then fetches the passings again, whatever the action was. A null
// range changes no row but still causes the new request.
void CDataPage::Update(int action, CBaseRange* range, int, int)
{
    if (m_run == nullptr)
        return;
    if (range != nullptr && (action == 1 || action == 2)) {
        SetRangeRow(range);
    } else if (range != nullptr && action == 3) {
        const int row = FindRowByData(*GetRangeList(), range);
        if (row >= 0)
            GetRangeList()->DeleteItem(row);
    }
    // The passings the run holds follow its ranges.
    ForgetPassings();
    // Released after the lists have let go of their pointers and before the request, so that the
    // new set replaces the old one instead of joining it.
    m_run->ReleasePassings();
    m_run->RequestPassings();
}

void CDataPage::ForgetPassings()
{
    if (CPassingListCtrl* list = GetPassingList())
        list->Clear();
    if (m_sequence)
        m_sequence->ForgetPassings();
}

// The run is already being destroyed, so nothing here calls into it.
void CDataPage::ForgetRun()
{
    if (m_run == nullptr)
        return;
    // Cleared first: an Update that still arrives then returns at once, and SubjectGone calls from
    // the run's other subjects find no run and do nothing.
    m_run = nullptr;
    ForgetPassings();
    if (m_analyze)
        m_analyze->SetRun(nullptr);
    if (m_sequence)
        m_sequence->SetRun(nullptr);
    if (GetPassingList() == nullptr)
        return;
    GetPassingList()->SetRun(nullptr);
    GetPassingList()->Clear();
    GetCompetitorList()->SetOwner(0);
    GetRangeList()->DeleteAllItems();
    GetAnnouncementList()->DeleteAllItems();
    EnableLists();
}

// Each subject is a different base of the run and can lie at its own address. The cast turns m_run
// into the same base before comparing, so the test holds for each of the four subject types.
template <class TSubject>
void CDataPage::ForgetRunOf(TSubject* subject)
{
    if (m_run != nullptr && subject == static_cast<TSubject*>(m_run))
        ForgetRun();
}

void CDataPage::SubjectGone(CPassingsSubject* subject) { ForgetRunOf(subject); }
void CDataPage::SubjectGone(CAnnouncementsSubject* subject) { ForgetRunOf(subject); }
void CDataPage::SubjectGone(CCompetitorsSubject* subject) { ForgetRunOf(subject); }
void CDataPage::SubjectGone(CRangesSubject* subject) { ForgetRunOf(subject); }

// An active run refuses the whole menu with a message, as its ranges may not be changed. Otherwise
// adding needs a run, while editing and deleting also need a row: a click below the last row gives
// -1 and leaves just the first entry usable.
bool CDataPage::BuildRangeMenu(CZTLMenu& menu, int row)
{
    if (m_run != nullptr && (m_run->GetFlags() & kRunning) != 0) {
        MessageBoxUTF8(Text("lgMsgGeneral_Change_Track_Configuration_Error").c_str(), "Delete Range",
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    // Loaded at the first call and then kept. The menu entries get a pointer to it, so it has to
    // outlive this function.
    static const QImage images = LoadResourceImage(EResourceKind::kBitmap, kBitmap);
    const unsigned addFlags = m_run != nullptr ? 0 : MF_GRAYED;
    const unsigned rowFlags = m_run != nullptr && row >= 0 ? 0 : MF_GRAYED;
    menu.AppendImageItem(addFlags, kAddRange, Text("lgMenu_Add_Range").c_str(), &images, 0);
    menu.AppendImageItem(rowFlags, kEditRange, Text("lgMenu_Edit_Range").c_str(), &images, 1);
    menu.AppendImageItem(rowFlags, kDeleteRange, Text("lgMenu_Delete_Range").c_str(), &images, 2);
    return true;
}

void CDataPage::OnMenuCommand(int command) { OnCommand(command); }

// The range commands act on the first selected row of the range list, and range is null when none
// is selected. The right click selects the row under it beforehand, so the menu and this method
// mean the same range.
void CDataPage::OnCommand(int command)
{
    CZTLListCtrl* ranges = GetRangeList();
    const int selected = ranges->GetNextSelectedItem(-1);
    auto* range = selected >= 0 ? reinterpret_cast<CBaseRange*>(ranges->GetItemData(selected)) : nullptr;
    switch (command) {
    case kAddRange:
        // A null range opens the dialog for a new one; editing passes the selected range instead.
        m_rangeDialog->Setup(m_run, nullptr);
        m_rangeDialog->DoModal();
        break;
    case kEditRange:
        if (range != nullptr) {
            m_rangeDialog->Setup(m_run, range);
            m_rangeDialog->DoModal();
        }
        break;
    case kDeleteRange: {
        // Copied because the object may be gone once the question is answered. If 10 to 19 was
        // asked about and the row holds 20 to 29 afterwards, the values differ and nothing is
        // deleted.
        const int32_t begin = range != nullptr ? range->m_begin : -1;
        const int32_t end = range != nullptr ? range->m_end : -1;
        if (MessageBoxUTF8("Are you sure you want to delete the selected range?", "Delete Range",
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES ||
            range == nullptr)
            break;
        // The question let the link go meanwhile, and the run's ranges with it: the row is read
        // again and must still show the range that was asked about.
        range =
            selected < ranges->GetItemCount() ? reinterpret_cast<CBaseRange*>(ranges->GetItemData(selected)) : nullptr;
        if (range != nullptr && m_run != nullptr && range->m_begin == begin && range->m_end == end)
            m_run->DeleteRange(range);
        break;
    }
    case kRunProperties:
        m_runDialog->SetRun(m_run);
        m_runDialog->DoModal();
        break;
    case kAnalyzeTransponders:
    case kCheckSequence:
        if (m_run == nullptr)
            MessageBoxUTF8(Text("lgMsgGeneral_Please_Select_a_Run_To_Analyze").c_str(),
                           Text("lgTitle_Select_a_Run").c_str(), MB_OK | MB_ICONINFORMATION);
        else
            ShowWindow(command == kAnalyzeTransponders ? static_cast<CZTLDialog&>(*m_analyze)
                                                       : static_cast<CZTLDialog&>(*m_sequence));
        break;
    case kExportPassings: {
        if (m_run == nullptr) {
            MessageBoxUTF8(Text("lgMsgGeneral_Please_Select_a_Run_To_Export").c_str(),
                           Text("lgTitle_Select_a_Run").c_str(), MB_OK | MB_ICONINFORMATION);
            break;
        }
        CFileDialog dialog(false, "Passings.csv", OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT | OFN_PATHMUSTEXIST,
                           Text("lgLabel_CSV_Files") + " (*.csv)|*.csv||", this);
        dialog.m_strTitle = Text("lgLabel_Passings_File");
        if (dialog.DoModal() == IDOK)
            ExportPassings(dialog.GetPathName());
        break;
    }
    default:
        break;
    }
}

// A window that is already visible stays where the user put it; otherwise it is centred over the
// top-level window of its parent. An owner of 1000 x 800 at 0,0 and a window of 400 x 300 give
// 499,399 minus 199,149, so it opens at 300,250. Without a parent its position is left alone.
void CDataPage::ShowWindow(CZTLDialog& window)
{
    if (window.isVisible())
        return;
    const QRect owner = window.parentWidget() != nullptr ? window.parentWidget()->window()->geometry() : QRect();
    if (owner.isValid())
        window.move(owner.center() - window.rect().center());
    window.ShowBesideModal();
}

bool CDataPage::ExportPassings(const std::string& path)
{
    if (GetPassingList()->WriteCsv(path))
        return true;
    // A file that cannot be written is said, not passed over.
    MessageBoxUTF8((Text("lgMsgDiagnostics_Export_Failed") + "\n" + path).c_str(),
                   Text("lgLabel_Passings_File").c_str(), MB_OK | MB_ICONERROR);
    return false;
}

// Undoes OnCompetitorClicked: no competitor selected, and an empty filter, which lets every
// passing show.
void CDataPage::OnShowAll()
{
    GetDlgItem(kShowAll)->setEnabled(false);
    GetCompetitorList()->SelectAll(false);
    GetPassingList()->SetTransponderFilter({});
}

// Filters the passings by the transponders of the first selected competitor. With no row selected,
// or a competitor without transponders, the filter is empty, so the full list shows and the button
// stays disabled.
void CDataPage::OnCompetitorClicked()
{
    CCompetitorListCtrl* list = GetCompetitorList();
    std::vector<uint32_t> transponders;
    const int row = list->GetNextSelectedItem(-1);
    // The call was queued by the click, so the rows may have changed since then and the index is
    // checked again.
    if (row >= 0 && row < static_cast<int>(list->GetRows().size()))
        transponders = list->GetRows()[static_cast<size_t>(row)]->m_transponders;
    GetPassingList()->SetTransponderFilter(transponders);
    GetDlgItem(kShowAll)->setEnabled(!transponders.empty());
}

// Takes the clicked passing's time of day as the start time of the analysis window. The row was
// found at the click and is used later, so it is tested against the rows there are now.
void CDataPage::OnPassingClicked(int row)
{
    const std::vector<CBasePassing*>& rows = GetPassingList()->GetRows();
    if (m_run != nullptr && row >= 0 && row < static_cast<int>(rows.size()))
        m_analyze->SetStartTime(rows[static_cast<size_t>(row)]->m_timeOfDay);
}

bool CDataPage::eventFilter(QObject* watched, QEvent* event)
{
    // The right click on the range list is handled completely here, and returning true keeps it
    // from going further.
    if (event->type() == QEvent::ContextMenu && watched == GetRangeList()->viewport()) {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        const int row = GetRangeList()->HitTest(menuEvent->pos());
        // OnCommand reads the selection and not the clicked position, so the clicked row has to
        // become the selected one. A click outside the rows leaves the selection, but the menu
        // then greys the entries that would use it.
        if (row >= 0)
            GetRangeList()->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        CZTLMenu menu;
        if (BuildRangeMenu(menu, row))
            if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
                OnCommand(static_cast<int>(command));
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // After the list's own selection.
        if (watched == GetCompetitorList()->viewport()) {
            // Queued, so that it runs once the list has handled the release and updated its
            // selection. With the page as context object, Qt drops the call if the page is
            // destroyed first.
            QMetaObject::invokeMethod(
                this, [this] { OnCompetitorClicked(); }, Qt::QueuedConnection);
        } else if (watched == GetPassingList()->viewport()) {
            // The position is read now because the event no longer exists when the queued call
            // runs.
            const int row = GetPassingList()->HitTest(static_cast<QMouseEvent*>(event)->pos());
            QMetaObject::invokeMethod(
                this, [this, row] { OnPassingClicked(row); }, Qt::QueuedConnection);
        }
    }
    return CFrameLibraryPage::eventFilter(watched, event);
}

void CDataPage::resizeEvent(QResizeEvent* event)
{
    CFrameLibraryPage::resizeEvent(event);
    // Resize events can arrive before the controls exist, and Layout uses them without testing.
    if (GetPassingList() != nullptr)
        Layout(event->size().width(), event->size().height());
}

// Works from the controls' current left and top, so it can be repeated at any size. The passing
// list gets its width in the first loop and its height in the second. At a page width of 1000, a
// list starting at 262 becomes 1000 - 262 - 15 = 723 wide.
void CDataPage::Layout(int cx, int cy)
{
    for (int id : {kCompetitors, kPassings}) {
        QWidget* w = GetDlgItem(id);
        w->resize(cx - w->x() - kMargin, w->height());
    }
    QWidget* showAll = GetDlgItem(kShowAll);
    // Ends at the same right edge as the two lists: a button 100 wide on a page of 1000 starts at
    // 885.
    showAll->move(cx - kMargin - showAll->width(), showAll->y());
    for (int id : {kAnnouncements, kPassings}) {
        QWidget* w = GetDlgItem(id);
        w->resize(w->width(), cy - w->y() - kBottom);
    }
    if (m_tasks)
        m_tasks->resize(m_tasks->width(), cy - m_tasks->y() - kBottom);
}

// The template is registered under the id that the constructor passes to SetTemplateId, so both
// have to use kDialogId. It must run before a page is made through the factory.
void RegisterDiagnosticsPage()
{
    RegisterDialogTemplate(CDataPage::kDialogId, BuildTemplate);
    RegisterPageFactory(EPageKind::kData,
                        [](const SPageServices& services) { return std::make_unique<CDataPage>(services.rmComm); });
}

}  // namespace ravelo
