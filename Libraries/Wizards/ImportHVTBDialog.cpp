/*
 * Imports skaters from a fixed-column pairing file into a group with one run per pair. OnOK reads
 * the file and its companion with the transponders, and StartImport finds or creates the group.
 * From there the work advances through observer reports: the group's arrival starts NextPair,
 * which finds or creates the pair's run and attaches to its competitors, and their arrival runs
 * ImportPair, which replaces them and calls NextPair again. The unread rest of the file waits in
 * m_pairing, while m_groupEvent and m_pairRun tell the Update methods what is still awaited. These
 * members must therefore be set before a commit or an attach that can bring a report.
 */
#include "Libraries/Wizards/ImportHVTBDialog.h"

#include <cctype>
#include <cstdio>

#include <QBoxLayout>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>

#include "Libraries/SetupPage/BackupRules.h"
#include "Libraries/Wizards/ImportCompetitor.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/UTF8Controls.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/LocalTimeText.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// The limit of 4,194,304 bytes goes to ReadImportFile for the pairing file and for its companion.
constexpr int64_t kMaxFileBytes = 4 * 1024 * 1024;
// The name starts at position 10 and is 26 wide, which makes 36; the fields behind it may be
// missing.
constexpr size_t kNameEnd = 36;  // a skater line holds at least the pair, the number and the name
// Counted from 0, so the title begins with the sixteenth character of the first line.
constexpr size_t kTitleStart = 15;

void Build(CZTLDialog& d)
{
    // Headings over indented rows: the controls stay the dialog's direct children, found by id.
    auto* column = new QVBoxLayout(&d);
    auto* general = DialogControl<CUTF8Static>(d, -1, "lgLabel_General");
    QFont bold = general->font();
    bold.setBold(true);
    general->setFont(bold);
    column->addWidget(general);
    auto* inner = new QVBoxLayout();
    inner->setContentsMargins(12, 0, 0, 8);
    inner->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Select_Competitor_File:"));
    auto* row = new QHBoxLayout();
    auto* file = DialogControl<QLineEdit>(d, CImportHVTBDialog::kFileId);
    // The path cannot be typed: SetPath fills the box after browsing, and LoadFiles reads the path
    // back from it.
    file->setEnabled(false);
    file->setMinimumWidth(320);
    row->addWidget(file, 1);
    row->addWidget(DialogControl<QPushButton>(d, CImportHVTBDialog::kBrowseId, "lgButton_Browse"));
    inner->addLayout(row);
    column->addLayout(inner);
    auto* start = DialogControl<CUTF8Static>(d, -1, "lgLabel_Start_At");
    start->setFont(bold);
    column->addWidget(start);
    auto* times = new QHBoxLayout();
    times->setContentsMargins(12, 0, 0, 8);
    times->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Date:"));
    auto* date = DialogControl<QDateEdit>(d, CImportHVTBDialog::kDateId);
    date->setCalendarPopup(true);
    ShowShortDates(*date);
    times->addWidget(date, 1);
    times->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Time:"));
    times->addWidget(DialogControl<QTimeEdit>(d, CImportHVTBDialog::kTimeId), 1);
    column->addLayout(times);
    column->addStretch(1);
    column->addLayout(DialogOkCancel(d));
}

const bool kRegistered = (RegisterDialogTemplate(CImportHVTBDialog::kTemplateId, Build), true);

// Positions count the file's characters: the text is UTF-8 by now, so a letter outside ASCII
// takes one position as it does in the file's own code page, not its UTF-8 bytes.
std::string Field(const std::string& line, size_t start, size_t width)
{
    // Trailing blanks go, leading ones stay, so a right-aligned number keeps its padding. A width
    // of npos takes the rest of the line.
    std::string text = Utf8Mid(line, start, width);
    TrimRight(text);
    return text;
}

// Compared with column positions, so it counts characters, not UTF-8 bytes: a name with one "é" is
// a byte longer than its character count.
size_t Characters(const std::string& line) { return Utf8StringToWide(line).size(); }

// The file's text in the system's ANSI code page, lines ending CR LF.
Expected<std::string> ReadAnsiText(const std::string& path)
{
    Expected<std::string> bytes = ReadImportFile(path, kMaxFileBytes);
    if (!bytes)
        return bytes;
    // The text is passed on as a C string and so ends at the first NUL byte, if the file has one.
    return CodePageToUtf8(SystemAnsiCodePage(), bytes->c_str());
}

// The lines of the text without their line ends; a last line without one included.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The translation with its "%s" places filled in order (the texts are not formats themselves).
std::string WithTexts(std::string text, const std::vector<std::string>& values)
{
    size_t from = 0;
    for (const std::string& value : values) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        // The search goes on behind the inserted value, so a "%s" inside a title or path is not
        // taken for the next place.
        from = at + value.size();
    }
    return text;
}

// Such a run must keep its competitors; ImportPair stops the import when it meets one.
bool Started(const CBaseRun& run) { return run.IsActive() || (run.m_flags & CBaseRun::kFlagHasResults) != 0; }

}  // namespace

// Cuts one skater line into its fields by character position. It fails on a line shorter than 36
// characters and then leaves the skater untouched.
bool ParseHVTBSkater(const std::string& line, SHVTBSkater& skater)
{
    if (Characters(line) < kNameEnd)
        return false;
    skater = SHVTBSkater();
    skater.pair = Utf8Mid(line, 0, 3);
    skater.number = Field(line, 6, 3);
    std::string name = Field(line, 10, 26);
    // The first blank divides the name: "A B C" gives the first name "A" and the last name "B C".
    // A name without a blank becomes the last name.
    const size_t blank = name.find(' ');
    if (blank == std::string::npos) {
        skater.lastName = name;
    } else {
        skater.firstName = name.substr(0, blank);
        skater.lastName = name.substr(blank + 1);
        TrimLeft(skater.lastName);
    }
    skater.additional[0] = Field(line, 36, 8);
    skater.additional[1] = Field(line, 44, 4);
    skater.registration = Field(line, 48, 8);
    skater.additional[2] = Field(line, 56, 17);
    skater.additional[3] = Field(line, 73, 11);
    return true;
}

// Takes the metres from the file name and turns them into laps of 400 m, a part lap counting as a
// whole one. C500M gives 1 + 1 = 2 laps, C1500M 3 + 1 = 4, C10000M exactly 25. A name of another
// form gives 0, which leaves the run's distance unset.
int HVTBLaps(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    int metres = 0;
    if (std::sscanf(name.c_str(), "C%dM", &metres) != 1 || metres <= 0)
        return 0;
    return metres / 400 + (metres % 400 != 0 ? 1 : 0);
}

// Searches the companion text for the line starting with the skater's number and reads two
// transponders from positions 13 and 23. An empty field gives 0. The first matching line decides;
// without one the result is false and both stay 0.
bool FindHVTBTransponders(const std::string& text, const std::string& number, uint32_t& first, uint32_t& second)
{
    first = second = 0;
    if (number.empty())
        return false;
    for (const std::string& line : Lines(text)) {
        // The whole number: a longer number that begins with it is another skater's.
        if (line.compare(0, number.size(), number) != 0 ||
            (line.size() > number.size() && std::isalnum(static_cast<unsigned char>(line[number.size()]))))
            continue;
        const std::string one = Field(line, 13, 8);
        const std::string two = Field(line, 23, 8);
        first = one.empty() ? 0 : ParseTransponderNumber(one.c_str());
        second = two.empty() ? 0 : ParseTransponderNumber(two.c_str());
        return true;
    }
    return false;
}

CImportHVTBDialog::CImportHVTBDialog(CRMComm* comm, uint32_t parentEvent, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pComm(comm), m_parentEvent(parentEvent)
{
    (void)kRegistered;
}

// The dialog can close while a report is still awaited. Without these calls the subjects would go
// on notifying a destroyed object.
CImportHVTBDialog::~CImportHVTBDialog()
{
    CEventsObserver::DetachAllSubjects(this);
    CRunsObserver::DetachAllSubjects(this);
    CCompetitorsObserver::DetachAllSubjects(this);
}

bool CImportHVTBDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetWindowTextUTF8(TranslateKey("lgTitle_Import_Competitors").c_str());
    QObject::connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    auto* time = GetDlgItem<QTimeEdit>(kTimeId);
    // An "a" in the system's short time format stands for the AM/PM marker, so its presence means
    // a twelve-hour clock.
    const bool twelveHours =
        QLocale::system().timeFormat(QLocale::ShortFormat).contains(QLatin1Char('a'), Qt::CaseInsensitive);
    time->setDisplayFormat(twelveHours ? QStringLiteral("hh:mm AP") : QStringLiteral("HH:mm"));
    time->setTime(QTime::currentTime());
    QDate day = QDate::currentDate();
    if (const CBaseEvent* event = m_pComm != nullptr ? m_pComm->GetEvent(m_parentEvent) : nullptr) {
        // Proposes the later of today and the parent event's first day: an event starting in two
        // days proposes that day, one that began yesterday proposes today. A start date of 0
        // counts as not set.
        const QDate start = QDateTime::fromSecsSinceEpoch(event->m_startDate).date();
        if (event->m_startDate != 0 && start > day)
            day = start;
    }
    GetDlgItem<QDateEdit>(kDateId)->setDate(day);
    return true;
}

void CImportHVTBDialog::SetPath(const std::string& path)
{
    GetDlgItem<QLineEdit>(kFileId)->setText(QString::fromStdString(path));
}

void CImportHVTBDialog::OnBrowse()
{
    const std::string filter = TranslateKey("lgLabel_Competitor_Files") + " (C*)|C*||";
    CFileDialog dialog(true, GetDlgItem<QLineEdit>(kFileId)->text().toStdString(), OFN_PATHMUSTEXIST, filter, this);
    dialog.m_strTitle = TranslateKey("lgTitle_Import");
    if (dialog.DoModal() == IDOK)
        SetPath(dialog.GetPathName());
}

// Tells the user why the import ends and marks it as done. An empty detail adds no second line.
void CImportHVTBDialog::Stop(const std::string& key, const std::string& detail)
{
    m_done = true;
    platform::ShowMessageBox(this, TranslateKey(key) + (detail.empty() ? "" : "\n" + detail),
                             TranslateKey("lgTitle_Import_Competitors"), MB_OK | MB_ICONWARNING);
}

// Reads everything the import needs into members and checks it; nothing is created here. False
// leaves the dialog open, and another OK reads the files afresh.
bool CImportHVTBDialog::LoadFiles()
{
    const std::string path = GetDlgItem<QLineEdit>(kFileId)->text().toStdString();
    m_laps = HVTBLaps(path);
    Expected<std::string> pairing = ReadAnsiText(path);
    if (!pairing)
        return false;
    m_pairing = *pairing;
    // The key is "0" and the last two characters of the path: a path ending in "12" gives "012".
    // StartImport stores it as the group's description, and a later import finds the group by it.
    m_groupKey = "0" + (path.size() >= 2 ? path.substr(path.size() - 2) : path);
    // Every skater line must hold its fields before anything is created.
    const std::vector<std::string> lines = Lines(m_pairing);
    for (size_t i = 1; i < lines.size(); ++i) {
        SHVTBSkater skater;
        if (!lines[i].empty() && !ParseHVTBSkater(lines[i], skater)) {
            Stop("lgMsgGeneral_HVTB_Short_Line", std::to_string(i + 1) + ": " + lines[i]);
            // Stop has marked the import as done, but nothing has begun: the mark is taken back so
            // that the user can choose another file.
            m_done = false;
            return false;
        }
    }
    const size_t slash = path.find_last_of('/');
    const size_t at = slash == std::string::npos ? 0 : slash + 1;
    std::string companion = path;
    // The companion differs from the pairing file in the first letter of its name: /data/C500M.12
    // looks for /data/A500M.12.
    if (at < companion.size())
        companion[at] = 'A';
    m_transponders.clear();
    if (Expected<std::string> transponders = ReadAnsiText(companion)) {
        // If the companion cannot be read the user may still go on. m_transponders is then empty,
        // no number is found in it, and the competitors are created without transponders from the
        // file.
        m_transponders = *transponders;
    } else if (platform::ShowMessageBox(this, WithTexts(TranslateKey("lgMsgGeneral_File_Not_Found"), {companion}),
                                        TranslateKey("lgTitle_File_Not_Found"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return false;
    }
    return true;
}

void CImportHVTBDialog::OnOK()
{
    if (!LoadFiles())
        return;
    const QDate day = GetDlgItem<QDateEdit>(kDateId)->date();
    const QTime time = GetDlgItem<QTimeEdit>(kTimeId)->time();
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2. The
    // seconds stay 0.
    local.tm_year = day.year() - 1900;
    local.tm_mon = day.month() - 1;
    local.tm_mday = day.day();
    local.tm_hour = time.hour();
    local.tm_min = time.minute();
    // A negative value lets mktime work out whether daylight saving time applies on that day.
    local.tm_isdst = -1;
    m_startTime = std::mktime(&local);
    // Once the import runs it must not be started a second time; after a refusal the button stays
    // usable.
    if (StartImport())
        GetDlgItem<QPushButton>(IDOK)->setEnabled(false);
}

// Splits the title from the skater lines, asks for consent and gets the group. True means the
// import is under way, though not finished: the rest follows in the Update methods.
bool CImportHVTBDialog::StartImport()
{
    const size_t end = m_pairing.find("\r\n");
    if (end == std::string::npos)
        return false;
    m_title = Field(m_pairing.substr(0, end), kTitleStart, std::string::npos);
    // From here m_pairing holds skater lines only, as NextPair expects.
    m_pairing.erase(0, end + 2);
    if (m_title.size() <= 3)
        return false;
    const std::string question = TranslateKey("lgMsgGeneral_Continue_Import");
    // The message box runs its own event loop, in which the dialog may be closed from outside. The
    // consent then no longer counts and nothing is created.
    if (platform::ShowMessageBox(this, WithTexts(question, {m_title, m_title}),
                                 TranslateKey("lgTitle_Import_Competitors"), MB_YESNO | MB_ICONQUESTION) != IDYES ||
        IsClosedFromOutside())
        return false;
    // Runs are awaited whether the group is new or not: a pair's run may have to be made.
    if (!m_observing) {
        // Attached before the commits below, so that the new group's or run's report cannot be
        // missed. m_observing prevents a second attachment.
        m_pComm->GetData()->CEventsSubject::AddObserver(this);
        m_pComm->GetData()->CRunsSubject::AddObserver(this);
        m_observing = true;
    }
    for (CBaseEvent* e = m_pComm->GetFirstEvent(); e != nullptr; e = m_pComm->GetNextEvent())
        if (e->m_parentId == m_parentEvent && CompareNoCase(e->m_description, m_groupKey) == 0 && !e->IsDeleted()) {
            // NextPair searches and creates runs under m_groupEvent, so the id comes first. The
            // method returns straight after it and does not resume the walk through the events.
            m_groupEvent = e->m_id;
            NextPair();
            return true;
        }
    CModifyEvent* group = m_pComm->NewEvent();
    group->m_parentId = m_parentEvent;
    group->m_name = m_title;
    group->m_description = m_groupKey;
    if (const CBaseEvent* parent = m_pComm->GetEvent(m_parentEvent))
        group->m_trackId = parent->m_trackId;
    // The new group's id comes with its report; the event Update takes it up and calls NextPair.
    m_pComm->Commit(0, 0);
    return true;
}

// Waits for the group created in StartImport, recognised by its parent and key. Once m_groupEvent
// is set, later reports no longer pass, so the chain of pairs is not started twice.
void CImportHVTBDialog::Update(int action, CBaseEvent* event, int, int)
{
    if (action != 1 || m_groupEvent != kNone || event == nullptr || event->m_parentId != m_parentEvent ||
        CompareNoCase(event->m_description, m_groupKey) != 0)
        return;
    m_groupEvent = event->m_id;
    NextPair();
}

// Takes the next pair off m_pairing and sees to its run. It ends the import when no lines remain
// or the pair number is outside 1 to 98.
void CImportHVTBDialog::NextPair()
{
    std::vector<std::string> lines = Lines(m_pairing);
    m_pairLines.clear();
    size_t taken = 0;
    while (taken < lines.size() && lines[taken].empty())
        ++taken;
    if (taken < lines.size()) {
        m_pairLines.push_back(lines[taken++]);
        // A second line joins only with the same first three characters; otherwise the skater is
        // alone in the pair. Lines "001", "001", "002" give two pair lines and leave "002" for the
        // next round.
        if (taken < lines.size() && Utf8Mid(lines[taken], 0, 3) == Utf8Mid(m_pairLines[0], 0, 3))
            m_pairLines.push_back(lines[taken++]);
    }
    m_pairing.clear();
    for (size_t i = taken; i < lines.size(); ++i)
        m_pairing += lines[i] + "\r\n";
    const std::string pair = m_pairLines.empty() ? std::string() : Utf8Mid(m_pairLines[0], 0, 3);
    const int number = ParseWholeNumber(pair);
    if (m_pairLines.empty() || number < 1 || number > 98) {
        m_done = true;
        // A completed import closes with IDCANCEL as well, so the dialog's result code does not
        // tell whether competitors were imported.
        done(IDCANCEL);
        return;
    }
    m_pairName = pair;
    for (CBaseRun* run = m_pComm->GetFirstRun(); run != nullptr; run = m_pComm->GetNextRun())
        if (run->m_eventId == m_groupEvent && CompareNoCase(run->m_name, pair) == 0 &&
            (run->m_flags & CBaseRun::kFlagDeleted) == 0) {
            // Set before attaching, because the report can come from within AttachSubject and its
            // Update looks the run up by this id.
            m_pairRun = run->m_id;
            // A list the client holds already reports at once.
            CCompetitorsObserver::AttachSubject(run);
            return;
        }
    // With kNone here and m_pairName set above, the run Update recognises the new run when it is
    // reported after the commit.
    m_pairRun = kNone;
    CModifyRun* run = m_pComm->NewRun();
    run->m_eventId = m_groupEvent;
    run->m_name = pair;
    run->m_dateTime = static_cast<uint32_t>(m_startTime);
    run->m_type = CBaseRun::kTypeRace;
    run->m_minimumLapTime = kMinimumLapTime;
    run->m_finishMethod = CBaseRun::kFinishIndividualOnLaps;
    // Without a distance in the file name the new run keeps the value it came with.
    if (m_laps > 0)
        run->m_raceDistance = static_cast<uint16_t>(m_laps);
    run->m_flags |= CBaseRun::kFlagCountFirstLap | CBaseRun::kFlagNoCopyFromGroup;
    m_pComm->Commit(0, 0);
}

// Takes the run created in NextPair, known by its group and name, and asks for its competitors.
// While m_pairRun holds an id, other runs' reports are ignored.
void CImportHVTBDialog::Update(int action, CBaseRun* run, int, int)
{
    if (action != 1 || m_pairRun != kNone || m_groupEvent == kNone || run == nullptr ||
        run->m_eventId != m_groupEvent || run->m_name != m_pairName)
        return;
    m_pairRun = run->m_id;
    CCompetitorsObserver::AttachSubject(run);
}

void CImportHVTBDialog::Update(int action, CCompetitorsSubject* subject, int, int)
{
    CBaseRun* run = m_pairRun != kNone ? m_pComm->GetRun(m_pairRun) : nullptr;
    // Only the awaited run's list counts; a report from another subject must not set off
    // ImportPair for this pair.
    if ((action != 0 && action != 1) || run == nullptr || subject != static_cast<CCompetitorsSubject*>(run))
        return;
    // The changes need the run's list in the client: it is let go only after them.
    ImportPair();
    CCompetitorsObserver::DetachSubject(subject);
}

// Replaces the run's competitors with the pair's skaters. Importing the same file again therefore
// renews the lists of runs that have not started and does not double them.
void CImportHVTBDialog::ImportPair()
{
    CBaseRun* run = m_pComm->GetRun(m_pairRun);
    if (run == nullptr)
        return;
    // A run under way or with results keeps its competitors: the import stops there.
    if (Started(*run)) {
        Stop("lgMsgGeneral_HVTB_Run_Started", run->m_name);
        return;
    }
    const uint32_t id = run->m_id;
    // The ids are gathered first, so that the walk through the list is over before competitors are
    // deleted from it.
    std::vector<uint32_t> held;
    for (CBaseCompetitor* c = m_pComm->GetFirstCompetitor(id); c != nullptr; c = m_pComm->GetNextCompetitor(id))
        held.push_back(c->m_id);
    for (const uint32_t competitor : held)
        m_pComm->DeleteCompetitor(id, competitor);
    m_pComm->Commit(0, 0);
    for (const std::string& line : m_pairLines)
        if (line.size() > 10)
            ImportCompetitorLine(line);
    m_pComm->Commit(0, 0);
    // Cleared after the lines are in, since ImportCompetitorLine creates its competitors in
    // m_pairRun. NextPair then sets it for the following pair, and may run that whole pair before
    // it returns if the list is already held.
    m_pairRun = kNone;
    NextPair();
}

// Creates one competitor in the current run; the caller commits. The skater's single registration
// fills both registration fields.
void CImportHVTBDialog::ImportCompetitorLine(const std::string& line)
{
    SHVTBSkater skater;
    if (!ParseHVTBSkater(line, skater))
        return;
    CModifyCompetitor* c = m_pComm->NewCompetitor(m_pairRun);
    if (c == nullptr)
        return;
    c->m_number = skater.number;
    c->m_firstName = skater.firstName;
    c->m_lastName = skater.lastName;
    c->UpdateName();
    c->m_registration = skater.registration;
    c->m_driverRegistration = skater.registration;
    for (int i = 0; i < 4; ++i)
        c->SetAdditional(i, skater.additional[i]);
    uint32_t first = 0;
    uint32_t second = 0;
    // Without a line for the number the transponders are left as the new competitor has them; with
    // one, both are set, an empty field as 0.
    if (FindHVTBTransponders(m_transponders, skater.number, first, second)) {
        c->SetTransponder(0, first);
        c->SetTransponder(1, second);
    }
}

void RegisterHVTBImportDialog()
{
    RegisterDialogFactory(EDialogKind::kImportHVTB, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        // The request's id is the parent event under which the group is looked for or created.
        CImportHVTBDialog dialog(library.GetRMComm(), request.id);
        result.code = dialog.DoModal();
        return result;
    });
}

}  // namespace ravelo
