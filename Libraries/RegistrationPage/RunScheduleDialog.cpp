/*
 * Shows the runs of one event in order of start time, under a heading for each day, and lets the
 * user move them. CollectRows takes the runs from CRMComm, Arrange sorts them and puts in the
 * headings, and FillList copies the result into the list control. A click opens the start-time
 * dialog and changes just the rows held in m_rows; SendChanges later passes the new times on, when
 * the dialog is closed or before printing. The index of a row in m_rows must equal its index in
 * the list, because clicks and drawing look rows up that way.
 */
#include "Libraries/RegistrationPage/RunScheduleDialog.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "Libraries/RegistrationPage/RunGeneralPage.h"
#include "console/controls/Colors.h"
#include "console/controls/FileDialog.h"
#include "console/controls/ImageList.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/views/RMComm.h"
#include "platform/BrowserLink.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

std::string Text(const char* key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Formats seconds since the epoch in the local time zone. strftime returns 0 when the result is
// empty or does not fit, and the buffer is then not to be read, so an empty string is returned.
std::string LocalText(uint32_t seconds, const char* format)
{
    const std::time_t at = seconds;
    std::tm local{};
    localtime_r(&at, &local);
    char text[64];
    return std::strftime(text, sizeof text, format, &local) > 0 ? text : "";
}

// Heading rows: white bold text on grey; run rows black on white.
class CScheduleList : public CZTLListCtrl {
public:
    explicit CScheduleList(QWidget* parent = nullptr) : CZTLListCtrl(parent) {}
    std::function<bool(int)> IsHeading;
    std::function<void()> OnClick;

protected:
    // Sets both colours and, with a theme, the font for either kind of row, so that no row takes
    // over what was set for another. IsHeading may still be unset while the dialog is being built.
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override
    {
        const bool heading = IsHeading && IsHeading(static_cast<int>(draw->dwItemSpec));
        draw->clrText = heading ? RGB(255, 255, 255) : RGB(0, 0, 0);
        draw->clrTextBk = heading ? RGB(154, 156, 166) : RGB(255, 255, 255);
        if (g_pUITheme != nullptr)
            draw->font = heading ? &g_pUITheme->m_pFontBold : &g_pUITheme->m_pFontNormal;
        return CDRF_NEWFONT;
    }
    // The base class goes first, so that the selection read by OnClick can already reflect this
    // click.
    void OnLButtonUp(const QPoint& point) override
    {
        CZTLListCtrl::OnLButtonUp(point);
        if (OnClick)
            OnClick();
    }
};

void BuildSchedule(CZTLDialog& d)
{
    using D = CRunScheduleDialog;
    d.setWindowTitle("lgTitle_Run_Schedule_Dialog");
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(0, 0, 0, 8);
    // The header's controls stay direct children of the dialog so that they are found by id; the
    // white band shares their grid cell, beneath them.
    auto* band = new QFrame(&d);
    // A plain widget does not paint its own background by default, so without this the white
    // palette would not show.
    band->setAutoFillBackground(true);
    band->setFrameShape(QFrame::StyledPanel);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(12, 8, 12, 8);
    auto* texts = new QVBoxLayout();
    texts->addWidget(DialogControl<CUTF8Static>(d, D::kTitleId, "lgLabel_Schedule_Runs"));
    texts->addWidget(DialogControl<CUTF8Static>(d, D::kSubtitleId, "lgLabel_Schedule_Runs_Special"));
    header->addLayout(texts, 1);
    auto* picture = DialogControl<QLabel>(d, D::kPictureId);
    picture->setFixedSize(48, 48);
    header->addWidget(picture);
    auto* top = new QGridLayout();
    top->addWidget(band, 0, 0);
    top->addLayout(header, 0, 0);
    column->addLayout(top);
    auto* body = new QHBoxLayout();
    body->setContentsMargins(8, 0, 8, 0);
    auto* side = new QWidget(&d);
    // OnInitDialog finds the panel by this name to put the task list into it.
    side->setObjectName("sidebar");
    side->setFixedWidth(170);
    (new QVBoxLayout(side))->setContentsMargins(0, 0, 0, 0);
    body->addWidget(side);
    auto* right = new QVBoxLayout();
    right->addWidget(DialogControl<CUTF8Static>(d, D::kScheduleLabelId, "lgLabel_Schedule"));
    auto* list = new CScheduleList(&d);
    // The list is made by hand as a CScheduleList and not through DialogControl, so its id is
    // given here as the object name; GetList looks it up by that id.
    list->setObjectName(QString::number(D::kListId));
    list->setMinimumSize(420, 300);
    right->addWidget(list, 1);
    body->addLayout(right, 1);
    column->addLayout(body, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = DialogControl<QPushButton>(d, IDOK, "lgButton_Close");
    // Closing goes through OnOK, which sends the changed times; there is no cancel button.
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    buttons->addWidget(close);
    buttons->setContentsMargins(8, 0, 8, 0);
    column->addLayout(buttons);
}

void BuildSettings(CZTLDialog& d)
{
    using D = CRunScheduleSettingsDialog;
    d.setWindowTitle("lgTitle_Modify_Start_Time");
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CUTF8Static>(d, D::kTextId));
    auto* time = new QHBoxLayout();
    time->addWidget(DialogControl<CUTF8Static>(d, 10188, "lgLabel_Time:"));
    time->addWidget(DialogControl<QTimeEdit>(d, D::kTimeId), 1);
    column->addLayout(time);
    column->addWidget(DialogControl<QRadioButton>(d, D::kThisRunId, "lgLabel_Apply_For_This_Run_Only"));
    column->addWidget(DialogControl<QRadioButton>(d, D::kAllRunsId, "lgLabel_Apply_For_All_Runs"));
    column->addLayout(DialogOkCancel(d));
}

// Both builders are registered in one comma expression, whose last operand gives the constant its
// value.
const bool kRegistered = (RegisterDialogTemplate(CRunScheduleDialog::kTemplateId, BuildSchedule),
                          RegisterDialogTemplate(CRunScheduleSettingsDialog::kTemplateId, BuildSettings), true);

}  // namespace

// --- The start-time dialog ---------------------------------------------------------------------

CRunScheduleSettingsDialog::CRunScheduleSettingsDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
}

// Has to be called before DoModal, as OnInitDialog fills the controls from these members.
void CRunScheduleSettingsDialog::SetValues(uint32_t startTime, const std::string& text)
{
    m_time = startTime;
    m_text = text;
}

bool CRunScheduleSettingsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* time = GetDlgItem<QTimeEdit>(kTimeId);
    time->setDisplayFormat(UsesTwelveHourClock() ? "hh:mm AP" : "HH:mm");
    time->setTime(QDateTime::fromSecsSinceEpoch(m_time).time());
    GetDlgItem<CUTF8Static>(kTextId)->SetWindowTextUTF8(m_text.c_str());
    GetDlgItem<QRadioButton>(kThisRunId)->setChecked(true);
    GetDlgItem<QPushButton>(IDOK)->setDefault(true);
    return true;
}

void CRunScheduleSettingsDialog::OnOK()
{
    // The picker shows the time of day; the run keeps its date.
    const QDateTime before = QDateTime::fromSecsSinceEpoch(m_time);
    const QTime clock = GetDlgItem<QTimeEdit>(kTimeId)->time();
    // The seconds are carried over because the picker does not show them: a run at 14:05:37 moved
    // to 15:10 starts at 15:10:37. An unchanged picker therefore gives back the same time and no
    // shift.
    const QDateTime after(before.date(), QTime(clock.hour(), clock.minute(), before.time().second()));
    // A result that is not valid or does not fit 32 unsigned bits leaves the old time in place,
    // though the dialog still ends with IDOK.
    if (after.isValid() && after.toSecsSinceEpoch() >= 0 && after.toSecsSinceEpoch() <= 0xFFFFFFFFLL)
        m_time = static_cast<uint32_t>(after.toSecsSinceEpoch());
    m_applyForAll = GetDlgItem<QRadioButton>(kAllRunsId)->isChecked();
    EndDialog(IDOK);
}

// --- The schedule ------------------------------------------------------------------------------

CRunScheduleDialog::CRunScheduleDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) { (void)kRegistered; }

// Destroying m_images needs the full CImageList type, which is known here.
CRunScheduleDialog::~CRunScheduleDialog() = default;

// Keeps plain pointers without taking ownership, so the objects must outlive the dialog's use of
// them. The call must come before the dialog opens, because OnInitDialog reads the runs through
// comm.
void CRunScheduleDialog::SetContext(CBaseModule* module, CRMComm* comm, const CImageList* taskImages)
{
    m_pModule = module;
    m_pRMComm = comm;
    m_pTaskImages = taskImages;
}

CZTLListCtrl* CRunScheduleDialog::GetList() const { return GetDlgItem<CZTLListCtrl>(kListId); }

bool CRunScheduleDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // The cast holds because BuildSchedule creates the control with this id as a CScheduleList.
    auto* list = static_cast<CScheduleList*>(GetList());
    // The task list, columns and callbacks are set up once; a second opening of the same dialog
    // object would otherwise add them again. The rows are collected anew each time, further down.
    if (m_tasks == nullptr) {
        QWidget* side = findChild<QWidget*>("sidebar");
        m_tasks = new CZTLTasksControl();
        m_tasks->Create(QRect(0, 0, side->width(), 300), side, kTasksId);
        m_tasks->Setup(m_pTaskImages, RGB(255, 255, 255), 10132);
        side->layout()->addWidget(m_tasks);
        const int group = m_tasks->AddGroup(Text("lgLabel_General"));
        m_tasks->AddTask(group, Text("lgButton_Export"), kExportCommand, 19, false, true);
        m_tasks->AddTask(group, Text("lgButton_Print"), kPrintCommand, 15, false, true);
        m_tasks->OnCommand = [this](int command) { OnCommand(command); };
        const struct {
            const char* caption;
            int format;
            int width;
        } columns[] = {{"#", LVCFMT_RIGHT, 20},
                       {"lgHeader_Time", LVCFMT_LEFT, 80},
                       {"lgHeader_Group", LVCFMT_LEFT, 160},
                       {"lgHeader_Name", LVCFMT_LEFT, 140}};
        int index = 0;
        for (const auto& c : columns) {
            list->InsertColumnUTF8(index, Text(c.caption).c_str(), c.format, c.width, index);
            ++index;
        }
        m_images = std::make_unique<CImageList>();
        m_images->Create(LoadResourceImage(EResourceKind::kBitmap, 10096), 16, RGB(255, 0, 255));
        list->SetImageList(m_images.get(), LVSIL_SMALL);
        list->SetExtendedStyle(CZTLListCtrl::kExtendedStyles);
        // The bounds test matters because done() empties m_rows while the list control may still
        // hold rows to draw.
        list->IsHeading = [this](int row) {
            return row >= 0 && row < static_cast<int>(m_rows.size()) && m_rows[static_cast<size_t>(row)].heading;
        };
        list->OnClick = [this] { OnRowClicked(GetList()->GetNextSelectedItem(-1)); };
    }
    if (g_pUITheme != nullptr)
        GetDlgItem<QWidget>(kTitleId)->setFont(g_pUITheme->m_pFontBold);
    GetDlgItem<QLabel>(kPictureId)->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 10143)));
    CollectRows();
    Arrange();
    return true;
}

// A run points to its group and the group to the event, so a run belongs here when its group's
// parent is m_eventId. Deleted runs and runs without a known group are left out.
void CRunScheduleDialog::CollectRows()
{
    m_rows.clear();
    for (CBaseRun* run = m_pRMComm->GetFirstRun(); run != nullptr; run = m_pRMComm->GetNextRun()) {
        if (run->IsDeleted())
            continue;
        CBaseEvent* group = m_pRMComm->GetEvent(run->m_eventId);
        if (group == nullptr || group->m_parentId != m_eventId)
            continue;
        SRow row;
        row.run = run;
        row.startTime = run->GetDateTime();
        // shownTime is the time last known to be sent, and SendChanges compares against it;
        // startTime is the one the user edits.
        row.shownTime = row.startTime;
        m_rows.push_back(row);
    }
}

// Rebuilds the order and the headings after each change of time. It replaces m_rows, so references
// and indexes into it are no longer good afterwards.
void CRunScheduleDialog::Arrange()
{
    // The headings of the last pass go first. They have no run and would otherwise be sorted in
    // among the runs and doubled.
    std::erase_if(m_rows, [](const SRow& row) { return row.heading; });
    // A stable sort keeps runs with equal start times in the order they had, so they do not jump
    // about after an edit.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const SRow& a, const SRow& b) { return a.startTime < b.startTime; });
    std::vector<SRow> arranged;
    std::string previous;
    for (SRow& row : m_rows) {
        // The day is compared as local date text, so a heading changes at local midnight. Runs at
        // 23:50 and 00:10 come under two headings even though they are 20 minutes apart.
        row.day = LocalText(row.startTime, "%x");
        if (arranged.empty() || row.day != previous) {
            SRow heading;
            heading.heading = true;
            heading.day = row.day;
            arranged.push_back(heading);
        }
        previous = row.day;
        arranged.push_back(row);
    }
    m_rows = std::move(arranged);
    FillList();
}

void CRunScheduleDialog::FillList()
{
    CZTLListCtrl* list = GetList();
    list->DeleteAllItems();
    const char* clock = UsesTwelveHourClock() ? "%I:%M %p" : "%H:%M";
    // Each entry, headings included, is added at the end of the list, which keeps list index and
    // m_rows index the same.
    for (const SRow& row : m_rows) {
        if (row.heading) {
            const int at = list->InsertItemUTF8(list->GetItemCount(), "", -1);
            list->SetItemTextUTF8(at, 1, row.day.c_str());
            continue;
        }
        const uint8_t type = row.run->GetType();
        // The base picture is 4, 7 for type 1 or 10 for type 2, and the flags add 0 to 2. Type 1
        // with flag 0x2 gives 7 + 1 = 8; type 2 with only 0x4 gives 10 + 2 = 12. If both flags are
        // set, 0x2 wins.
        int image = type == 1 ? 7 : type == 2 ? 10 : 4;
        const uint32_t flags = row.run->GetFlags();
        image += (flags & 0x2) != 0 ? 1 : (flags & 0x4) != 0 ? 2 : 0;
        const int at = list->InsertItemUTF8(list->GetItemCount(), "", image);
        CBaseEvent* group = m_pRMComm->GetEvent(row.run->m_eventId);
        list->SetItemTextUTF8(at, 1, LocalText(row.startTime, clock).c_str());
        list->SetItemTextUTF8(at, 2, group != nullptr ? group->GetName().c_str() : "");
        list->SetItemTextUTF8(at, 3, row.run->GetName().c_str());
    }
}

// Index -1, which means no selected row, and headings are ignored.
void CRunScheduleDialog::OnRowClicked(int index)
{
    if (index < 0 || index >= static_cast<int>(m_rows.size()) || m_rows[static_cast<size_t>(index)].heading)
        return;
    SRow& row = m_rows[static_cast<size_t>(index)];
    CBaseEvent* group = m_pRMComm->GetEvent(row.run->m_eventId);
    CRunScheduleSettingsDialog settings(this);
    settings.SetValues(row.startTime,
                       (group != nullptr ? group->GetName() : std::string()) + " - " + row.run->GetName());
    if (settings.DoModal() != IDOK)
        return;
    // The difference is taken in 64 bits, since a run can also move earlier and unsigned
    // subtraction would wrap. Moving a run from 10:00 to 10:30 gives 1800, and from 10:30 to 10:00
    // gives -1800.
    const int64_t shift = static_cast<int64_t>(settings.GetTime()) - row.startTime;
    row.startTime = settings.GetTime();
    // The shift reaches the later rows up to the next heading, so the rest of the same day moves
    // and earlier runs and other days stay. Each time is clamped to the 32-bit range. With a shift
    // of 1800 a following run at 11:15 goes to 11:45.
    if (settings.IsApplyForAll())
        for (size_t i = static_cast<size_t>(index) + 1; i < m_rows.size() && !m_rows[i].heading; ++i)
            m_rows[i].startTime =
                static_cast<uint32_t>(std::clamp<int64_t>(m_rows[i].startTime + shift, 0, 0xFFFFFFFFLL));
    // Comes last, because it replaces the rows that row and index refer to.
    Arrange();
}

void CRunScheduleDialog::SendChanges()
{
    bool changed = false;
    for (SRow& row : m_rows) {
        // Skips headings, rows not edited since the last send, and rows whose run already has the
        // wanted time, for instance through a change made elsewhere.
        if (row.heading || row.startTime == row.shownTime || row.startTime == row.run->GetDateTime())
            continue;
        // When no change object is given, shownTime keeps its old value, so the row still counts
        // as edited and is tried again at the next send. After a success the update stops a print
        // followed by a close from sending it twice.
        if (CModifyRun* change = m_pRMComm->ModifyRun(row.run)) {
            change->SetDateTime(row.startTime);
            row.shownTime = row.startTime;
            changed = true;
        }
    }
    // One commit covers the changes of all rows, and none is made when nothing changed.
    if (changed)
        m_pRMComm->Commit(0, 0);
}

void CRunScheduleDialog::OnOK()
{
    SendChanges();
    EndDialog(IDOK);
}

void CRunScheduleDialog::OnCommand(int command)
{
    if (command == kPrintCommand) {
        // The print call is given only the event's id and not the rows, so edited times are sent
        // before it.
        SendChanges();
        if (m_pRMComm->GetEvent(m_eventId) != nullptr && CDialogLib::Instance() != nullptr) {
            CParameters parameters;
            parameters.SetUInt("UniqueID", m_eventId);
            CDialogLib::Instance()->PrintWithTemplate(parameters, "EventSchedule.pmt", "");
        }
    } else if (command == kExportCommand) {
        OnExport();
    }
}

// Picks the format from the path's extension in any letter case, so "Runs.CSV" is written as csv.
// Another extension writes nothing and returns false. The output comes from the list control,
// which already shows the edited times, so nothing has to be sent first.
bool CRunScheduleDialog::WriteExport(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    // tolower is defined only for unsigned char values and EOF, so the parameter type keeps bytes
    // above 127 from arriving as negative numbers.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    CZTLListCtrl* list = GetList();
    if (extension == "csv")
        return list->WriteCsv(path);
    if (extension == "txt")
        return list->ExportText(path);
    if (extension == "html" || extension == "htm") {
        CBaseEvent* event = m_pRMComm->GetEvent(m_eventId);
        const std::string name = event != nullptr ? event->GetName() : std::string();
        return list->ExportHtml("", path, name, name, "");
    }
    return false;
}

void CRunScheduleDialog::OnExport()
{
    char filter[512];
    // The order csv, txt, html must match the filter index used below to add a missing extension.
    std::snprintf(filter, sizeof filter, "%s (*.csv)|*.csv|%s (*.txt)|*.txt|%s (*.html)|*.html||",
                  Text("lgLabel_CSV_Files").c_str(), Text("lgLabel_TXT_Files").c_str(),
                  Text("lgLabel_HTML_Files").c_str());
    std::string folder;
    if (g_pPackage != nullptr)
        folder = g_pPackage->GetFolder(2) + "Export/";
    std::error_code ignored;
    // The error_code overload reports a failure without throwing, and the result is not looked at:
    // the file dialog opens even if the folder could not be made.
    std::filesystem::create_directories(folder, ignored);
    CFileDialog dialog(false, folder, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT | OFN_EXPLORER, filter,
                       this);
    dialog.m_strTitle = Text("lgTitle_Export");
    if (dialog.DoModal() != IDOK)
        return;
    // The process's current folder stays as it is: other threads resolve relative paths against it.
    std::string path = dialog.GetPathName();
    if (std::filesystem::path(path).extension().empty()) {
        const int index = dialog.GetFilterIndex();
        // The filter index counts from 1, and 0 is treated like the first filter. The name "runs"
        // with index 2 becomes "runs.txt", which WriteExport then recognises.
        path += index <= 1 ? ".csv" : index == 2 ? ".txt" : ".html";
    }
    // A failed or unknown export ends here without a message; the question about opening the file
    // is asked only after a successful write.
    if (!WriteExport(path))
        return;
    if (platform::ShowMessageBox(this, Text("lgMsgGeneral_Open_Export_File"), Text("lgTitle_Export"),
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!platform::OpenInBrowser("file://" + path))
        platform::ShowMessageBox(this, Text("lgMsgGeneral_Unable_to_open_exported_file"),
                                 Text("lgTitle_Open_Export_File_Error"), MB_OK | MB_ICONINFORMATION);
}

void CRunScheduleDialog::done(int result)
{
    CZTLDialog::done(result);
    // The rows hold plain pointers to runs, so they are dropped however the dialog ends and none
    // is kept until the next opening.
    m_rows.clear();
}

}  // namespace ravelo
