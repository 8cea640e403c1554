/*
 * Runs the backup and restore wizard as one modal dialog whose pages are made by showing and
 * hiding controls. A backup has the data store fill a staging folder, then packs an archive while
 * a timer polls the job. A restore detects the file kind, asks for a code page if the file is a
 * legacy one, confirms, and unpacks or reads the file; event data is then validated by the data
 * store before the restore is requested. m_running blocks navigation and closing during a job, so
 * it is cleared before the dialog is ended. A configuration restore may suspend the wizard while
 * the main module closes its pages.
 */
#include "Libraries/SetupPage/settings/DataManagementDialog.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "Libraries/SetupPage/ArchiveJobs.h"
#include "Libraries/SetupPage/LegacyBackupReader.h"
#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "Libraries/SetupPage/settings/SettingsPage.h"
#include "console/controls/FileDialog.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/shell/PageFactories.h"
#include "framework/data/Data.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/views/RMComm.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace fs = std::filesystem;

namespace {

using D = CDataManagementDialog;

// Lays the controls of all wizard pages into one grid. Nothing is created later: ShowFirstPage,
// ShowCodePage, ShowConfirmation and StartRunning switch pages by hiding and showing these rows,
// so a control added here has to be handled in those methods as well.
void BuildDataManagement(CZTLDialog& d)
{
    d.setWindowTitle("Restore/Backup");
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(0, 0, 0, 8);
    column->addLayout(HeaderBand(d, D::kPictureId, D::kTitleId, "", D::kSubtitleId, ""));
    auto* grid = new QGridLayout();
    grid->setContentsMargins(12, 10, 12, 0);
    grid->addWidget(DialogControl<CUTF8Static>(d, D::kFileLabelId), 0, 0, 1, 2);
    auto* file = DialogControl<QLineEdit>(d, D::kFileId);
    file->setReadOnly(true);
    file->setMinimumWidth(380);
    grid->addWidget(file, 1, 0);
    grid->addWidget(DialogControl<QPushButton>(d, D::kBrowseId, "lgButton_Browse"), 1, 1);
    grid->addWidget(DialogControl<QCheckBox>(d, D::kEventsId, "lgButton_Restore_Events"), 2, 0, 1, 2);
    grid->addWidget(DialogControl<QCheckBox>(d, D::kPrintId, "lgButton_Restore_Printouts"), 3, 0, 1, 2);
    grid->addWidget(DialogControl<QCheckBox>(d, D::kConfigId, "lgobsButton_Backup_Config"), 4, 0, 1, 2);
    auto* log = DialogControl<QCheckBox>(d, D::kLogId, "lgButton_Backup_Log");
    log->hide();
    grid->addWidget(log, 5, 0);
    auto* info = DialogControl<CUTF8Static>(d, D::kInfoId);
    info->setWordWrap(true);
    grid->addWidget(info, 6, 0, 1, 2);
    auto* question = DialogControl<CUTF8Static>(d, D::kCodePageQuestionId, "lgLabel_CodePageSelection");
    question->setWordWrap(true);
    grid->addWidget(question, 7, 0, 1, 2);
    grid->addWidget(DialogControl<QComboBox>(d, D::kCodePageId), 8, 0, 1, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, D::kCodePageHeaderId, "lgLabel_CodePageCountriesHeader"), 9, 0, 1, 2);
    auto* description = DialogControl<CUTF8Static>(d, D::kCodePageTextId);
    description->setWordWrap(true);
    grid->addWidget(description, 10, 0, 1, 2);
    auto* progress = DialogControl<QProgressBar>(d, D::kProgressId);
    progress->setRange(0, 100);
    grid->addWidget(progress, 11, 0, 1, 2);
    // Not placed in the grid and hidden: it just holds the paths that ReadLegacyList reports.
    auto* written = DialogControl<QListWidget>(d, D::kWrittenId);
    written->hide();
    grid->setRowStretch(12, 1);
    column->addLayout(grid, 1);
    auto* line = new QFrame(&d);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(12, 4, 12, 0);
    buttons->addStretch(1);
    buttons->addWidget(DialogControl<QPushButton>(d, D::kBackId, "lgButton_Wiz_Back"));
    buttons->addWidget(DialogControl<QPushButton>(d, D::kNextId, "lgButton_Wiz_Next"));
    buttons->addSpacing(8);
    buttons->addWidget(DialogControl<QPushButton>(d, IDCANCEL, "lgButton_Cancel"));
    column->addLayout(buttons);
    d.setMinimumSize(560, 400);
}

// The comma expression registers the template during static initialisation, before the constructor
// passes kTemplateId to its base class.
const bool kRegistered = (RegisterDialogTemplate(CDataManagementDialog::kTemplateId, BuildDataManagement), true);

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string Translate(const char* key) { return SettingsText(key); }

// The kilobytes the space message names.
std::string KiloBytes(uint64_t bytes) { return std::to_string(bytes / 1024); }

// Keeps the trailing slash, so a file name can be appended directly: "/a/b.qvk" gives "/a/", and a
// bare "b.qvk" gives an empty string.
std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Attaches the dialog to the comm object; the destructor detaches it again. Either pointer may be
// null: the steps that need the data store test for it and fail the job.
CDataManagementDialog::CDataManagementDialog(CBaseModule* module, CRMComm* comm, EMode mode, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_module(module), m_comm(comm), m_mode(mode)
{
    (void)kRegistered;
    RegisterSettingsTexts();
    AttachComm(m_comm);
    // The closing slash is an invariant of m_dataFolder: paths are built by plain appending, and
    // OutsideDataFolder compares it as a prefix.
    m_dataFolder = WithSlash(g_pPackage != nullptr ? g_pPackage->GetFolder(1) : std::string("./"));
    m_staging = m_dataFolder + "Data/RestoreBackup";
    // The step timer covers the wait for the data store in a backup: one percent per 200 ms tick,
    // so the bar reaches 40 after about 8 seconds and rests there. PollArchiver takes it on from
    // that point.
    connect(&m_stepTimer, &QTimer::timeout, this, [this] { Step(40); });
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { PollArchiver(); });
}

CDataManagementDialog::~CDataManagementDialog()
{
    DetachComm(m_comm);
    // The pages closed for a restore that did not happen: the client starts over, and the main
    // module makes its pages again once the data is back, as after a restore.
    if (m_pagesClosed && !m_restoreSent && m_comm != nullptr)
        m_comm->GetData()->Reset(true);
    m_backup.reset();
    m_restore.reset();
    std::error_code error;
    fs::remove(m_staging, error);  // only when empty
}

// Returns the path unchanged if it lies outside the data folder, otherwise the documents folder,
// otherwise the data folder's parent.
std::string CDataManagementDialog::OutsideDataFolder(const std::string& path) const
{
    // A backup inside the folder it backs up goes with that folder, and the next backup copies
    // it again: the default lies outside, in the user's documents (or beside the data folder).
    const auto inside = [&](const std::string& candidate) {
        // With a data folder "/srv/n6/", the path "/srv/n6/old/a.qvk" is inside and
        // "/srv/n6b/a.qvk" is not, because the prefix ends in the slash. The second test catches
        // "/srv/n6" written without it. An empty path counts as inside, so that a first run gets a
        // default.
        return candidate.empty() || candidate.compare(0, m_dataFolder.size(), m_dataFolder) == 0 ||
               WithSlash(candidate) == m_dataFolder;
    };
    if (!inside(path))
        return path;
    const std::string documents = platform::DocumentsFolder();
    if (!inside(documents))
        return documents;
    // The first parent_path merely drops the trailing slash, the second goes up: "/srv/n6/"
    // becomes "/srv/n6", then "/srv", and WithSlash makes it "/srv/".
    return WithSlash(fs::path(m_dataFolder).parent_path().parent_path().string());
}

// Builds the success text from m_lastRestore and the check boxes, which keep their state while
// hidden. It has to be called while the dialog still exists, since the text is put together here
// and just its display is deferred.
void CDataManagementDialog::ReportRestored()
{
    std::string text = FillPlaceholder(Translate("lgMsgGeneral_Backup_Restored"), m_lastRestore);
    for (const auto& [id, key] :
         {std::pair{kEventsId, "lgLabel_Restored_Events"}, std::pair{kPrintId, "lgLabel_Restored_Printouts"},
          std::pair{kConfigId, "lgLabel_Restored_Configuration"}})
        if (GetDlgItem<QCheckBox>(id)->isChecked())
            text += "\n- " + Translate(key);
    const std::string title = Translate("lgTitle_Restore_Backup");
    // Said once the dialog's own loop has ended: the restore resets the data, and what the
    // dialog was opened from may be gone by then. Only copies go along.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [text, title] { platform::ShowMessageBox(nullptr, text, title, MB_OK | MB_ICONINFORMATION); });
}

std::string CDataManagementDialog::Path() const { return GetDlgItem<QLineEdit>(kFileId)->text().toStdString(); }

// Loads the remembered paths and choices, prepares the staging folder, fills the code page list
// and sets the texts for the mode. The controls are wired before the first page is shown.
bool CDataManagementDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    CProfile& profile = AppProfile();
    m_lastBackup = OutsideDataFolder(profile.GetProfileString(kProfileSection, "LastCreateBackupFile", ""));
    m_lastRestore = profile.GetProfileString(kProfileSection, "LastRestoreBackupFile", m_dataFolder);
    m_archiver = profile.GetProfileString(kProfileSection, kArchiverEntry, kDefaultArchiver);
    GetDlgItem<QCheckBox>(kEventsId)->setChecked(profile.GetProfileInt(kProfileSection, "RestoreEvents", 1) != 0);
    GetDlgItem<QCheckBox>(kPrintId)->setChecked(profile.GetProfileInt(kProfileSection, "RestorePrint", 0) != 0);
    GetDlgItem<QCheckBox>(kLogId)->setChecked(true);
    if (g_pUITheme != nullptr)
        GetDlgItem<QWidget>(kTitleId)->setFont(g_pUITheme->m_pFontLargeBold);
    std::error_code error;
    // The folder has to exist before a backup or restore hands its path on. An error is ignored
    // here.
    fs::create_directories(m_staging, error);
    // A points folder an interrupted restore set aside in this second would be taken for ours.
    char clock[16];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(clock, sizeof clock, "%H%M%S", &utc);
    fs::remove_all(m_dataFolder + "PointsBackup" + clock, error);

    auto* codePages = GetDlgItem<QComboBox>(kCodePageId);
    codePages->clear();
    // The system's code page is preselected when the list has it; otherwise the combo box keeps
    // its own choice.
    const uint32_t system = SystemAnsiCodePage();
    for (const BackupCodePage& page : BackupCodePages()) {
        codePages->addItem(QString::fromStdString(Translate(page.nameKey)), page.codePage);
        if (page.codePage == system)
            codePages->setCurrentIndex(codePages->count() - 1);
    }
    // A combo box without a selection reports index -1, which must not reach the table. Items are
    // added in the order of BackupCodePages(), so the row is also the table index.
    auto describe = [this, codePages](int index) {
        if (index < 0 || index >= static_cast<int>(BackupCodePages().size()))
            return;
        const std::string key = CodePageDescriptionKey(BackupCodePages()[static_cast<size_t>(index)]);
        GetDlgItem<CUTF8Static>(kCodePageTextId)->SetWindowTextUTF8(Translate(key.c_str()).c_str());
        (void)codePages;
    };
    connect(codePages, &QComboBox::currentIndexChanged, this, describe);
    // The signal is connected after the list is filled, so the description of the initial
    // selection has to be set by hand.
    describe(codePages->currentIndex());

    const bool restore = m_mode == EMode::kRestore;
    setWindowTitle(QString::fromStdString(Translate(restore ? "lgTitle_Restore_Backup" : "lgTitle_Create_Backup")));
    GetDlgItem<QLabel>(kPictureId)
        ->setPixmap(
            style()->standardIcon(restore ? QStyle::SP_DialogOpenButton : QStyle::SP_DialogSaveButton).pixmap(40, 40));
    GetDlgItem<CUTF8Static>(kTitleId)->SetWindowTextUTF8(
        Translate(restore ? "lgLabel_Restore_a_Backup" : "lgLabel_Create_a_Backup").c_str());
    GetDlgItem<CUTF8Static>(kSubtitleId)
        ->SetWindowTextUTF8(
            Translate(restore ? "lgLabel_Restore_a_Backup_Special" : "lgLabel_Create_a_Backup_Special").c_str());
    GetDlgItem<CUTF8Static>(kFileLabelId)
        ->SetWindowTextUTF8(
            Translate(restore ? "lgTitle_Select_File_For_Restore" : "lgTitle_Select_File_For_Backup").c_str());
    connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(GetDlgItem<QPushButton>(kNextId), &QPushButton::clicked, this, [this] { OnNext(); });
    connect(GetDlgItem<QPushButton>(kBackId), &QPushButton::clicked, this, [this] { OnBack(); });
    connect(GetDlgItem<QPushButton>(IDCANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
    ShowFirstPage();
    return true;
}

// Also the way back from a started backup that found too little disk space, which is why it
// restores the Cancel button's text and enabled state that StartRunning changed. A path chosen
// earlier is kept, and Next is enabled at once if there is one.
void CDataManagementDialog::ShowFirstPage()
{
    m_page = 0;
    const bool restore = m_mode == EMode::kRestore;
    for (const int id : {kFileLabelId, kFileId, kBrowseId})
        GetDlgItem<QWidget>(id)->show();
    for (const int id : {kEventsId, kPrintId, kConfigId})
        GetDlgItem<QWidget>(id)->setVisible(restore);
    for (const int id : {kProgressId, kCodePageId, kCodePageTextId, kCodePageQuestionId, kCodePageHeaderId})
        GetDlgItem<QWidget>(id)->hide();
    // The label is shared: it carries the "no valid backup" message here and the question on the
    // confirmation page, so old text is cleared.
    GetDlgItem<CUTF8Static>(kInfoId)->SetWindowTextUTF8("");
    GetDlgItem<QWidget>(kInfoId)->show();
    GetDlgItem<QWidget>(kBrowseId)->setEnabled(true);
    auto* cancel = GetDlgItem<QPushButton>(IDCANCEL);
    cancel->setEnabled(true);
    cancel->setText(QString::fromStdString(Translate("lgButton_Cancel")));
    GetDlgItem<QWidget>(kBackId)->setEnabled(false);
    GetDlgItem<QWidget>(kNextId)->setEnabled(!Path().empty());
}

void CDataManagementDialog::ShowCodePage()
{
    m_page = 1;
    for (const int id : {kFileLabelId, kFileId, kBrowseId, kEventsId, kPrintId, kConfigId, kInfoId})
        GetDlgItem<QWidget>(id)->hide();
    for (const int id : {kCodePageId, kCodePageTextId, kCodePageQuestionId, kCodePageHeaderId})
        GetDlgItem<QWidget>(id)->show();
    GetDlgItem<QWidget>(kBackId)->setEnabled(true);
    GetDlgItem<QWidget>(kNextId)->setEnabled(true);
}

// Last stop before data is touched: the Next click on this page starts the restore.
void CDataManagementDialog::ShowConfirmation()
{
    m_page = 2;
    for (const int id : {kFileLabelId, kFileId, kBrowseId, kEventsId, kPrintId, kConfigId, kCodePageId, kCodePageTextId,
                         kCodePageQuestionId, kCodePageHeaderId})
        GetDlgItem<QWidget>(id)->hide();
    auto* info = GetDlgItem<CUTF8Static>(kInfoId);
    info->SetWindowTextUTF8(FillPlaceholder(Translate("lgMsgGeneral_Are_You_Sure_Restore_Backup"), Path()).c_str());
    info->show();
    GetDlgItem<QWidget>(kBackId)->setEnabled(true);
    GetDlgItem<QWidget>(kNextId)->setEnabled(true);
}

// Puts the chosen path in the read-only edit, which is where Path() reads it from. Cancelling the
// file dialog leaves the earlier choice alone. The file's kind is not examined until Next.
void CDataManagementDialog::OnBrowse()
{
    const bool restore = m_mode == EMode::kRestore;
    std::string proposed;
    if (!restore) {
        char name[64];
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        // The proposed name takes its day from UTC, so near midnight it can differ from the local
        // date.
        std::strftime(name, sizeof name, "Backup %a %d %b %Y", &utc);
        proposed = FolderOfPath(m_lastBackup) + name;
    } else {
        proposed = m_lastRestore;
    }
    CFileDialog dialog(restore, proposed, OFN_CREATEPROMPT | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT,
                       restore ? "Ravelo N6 Backup (*.qvk; *.jhp; *.wzd; *.backup *.ykm)|*.qvk; *.jhp; *.wzd; "
                                 "*.backup; *.ykm; ||"
                               : "Ravelo N6 Backup (*.qvk)|*.qvk||",
                       this);
    dialog.m_strTitle = Translate(restore ? "lgTitle_Select_File_To_Restore" : "lgTitle_Select_File_For_Backup");
    if (dialog.DoModal() != IDOK)
        return;
    std::string path = dialog.GetPathName();
    if (!restore)
        path = WithBackupExtension(path);
    GetDlgItem<QLineEdit>(kFileId)->setText(QString::fromStdString(path));
    GetDlgItem<QWidget>(kNextId)->setEnabled(true);
}

// In backup mode a click starts the job straight away. In restore mode it moves from page 0 (file)
// through page 1 (code page, legacy kinds) to page 2 (confirmation), and from there starts the
// restore.
void CDataManagementDialog::OnNext()
{
    if (m_running || Path().empty())
        return;
    if (m_mode == EMode::kBackup) {
        StartBackup();
        return;
    }
    if (m_page == 0) {
        NextFromFirstPage();
    } else if (m_page == 1) {
        m_codePage = GetDlgItem<QComboBox>(kCodePageId)->currentData().toUInt();
        ShowConfirmation();
    } else {
        // From here on the job reads m_lastRestore, not the edit: it names the file to open,
        // appears in the success message and is stored in the profile by done().
        m_lastRestore = Path();
        StartRunning();
        // The pages keep settings of their own in the configuration and write them as they
        // close: they go first, so that what the restore puts there stays.
        if (GetDlgItem<QCheckBox>(kConfigId)->isChecked() && m_module != nullptr && m_comm != nullptr &&
            m_comm->GetData()->IsFollowing()) {
            // Set before the message goes out, because OnDataEvent8 ignores the event unless this
            // flag is set.
            m_waitingForPages = true;
            m_module->SendMessage(new CMessage(kClosePagesMessage, kMainModuleId, 0, 0));
            // The page that opened the wizard is among them, its loop on that page's stack: the
            // pages close once the loop has returned, and the wizard opens again after them.
            m_suspended = true;
            // The base class is called directly: this class's done() returns at once while
            // m_running is set, and the job has to stay marked as running during the suspension.
            CZTLDialog::done(IDCANCEL);
            return;
        }
        StartRestore();
    }
}

// The awaited sign that the pages are closed. m_pagesClosed makes the destructor reset the client
// if no restore request follows.
void CDataManagementDialog::OnDataEvent8()
{
    if (!m_waitingForPages)
        return;
    m_waitingForPages = false;
    m_pagesClosed = true;
    if (!m_suspended) {
        StartRestore();
        return;
    }
    // Heard inside the pages' reset: the wizard's loop starts from the main loop.
    QTimer::singleShot(0, this, [this] { Resume(); });
}

// DoModal blocks until the wizard ends, so StartRestore is queued first and runs inside the new
// loop, where a failure has a dialog to end. Run() has given up ownership by now, hence the
// deleteLater.
void CDataManagementDialog::Resume()
{
    m_suspended = false;
    QTimer::singleShot(0, this, [this] { StartRestore(); });
    DoModal();
    deleteLater();
}

// Opens the wizard and owns it until the loop returns. For a suspended wizard the result is that
// of the interrupted loop and says nothing about how the restore ends.
int CDataManagementDialog::Run(CBaseModule* module, CRMComm* comm, EMode mode, QWidget* parent)
{
    auto wizard = std::make_unique<CDataManagementDialog>(module, comm, mode, parent);
    const int result = wizard->DoModal();
    // A configuration restore goes on once the pages have closed: the wizard then ends itself.
    if (wizard->m_suspended)
        wizard.release();
    return result;
}

void CDataManagementDialog::OnReset()
{
    // The server's data went away before the pages were closed: nothing was restored.
    if (m_waitingForPages) {
        m_waitingForPages = false;
        Fail(Translate("lgMsgGeneral_Unable_To_Restore_Backup_File"));
    }
}

// Fixes m_kind, which later decides the page order, the way back and how StartRestore reads the
// file. An unrecognised file leaves the wizard on the first page with a message.
void CDataManagementDialog::NextFromFirstPage()
{
    m_kind = DetectBackupFileKind(Path());
    if (m_kind == BackupFileKind::None) {
        GetDlgItem<CUTF8Static>(kInfoId)->SetWindowTextUTF8(Translate("lgLabel_No_Valid_Backup").c_str());
        return;
    }
    if (IsLegacyBackupKind(m_kind))
        ShowCodePage();
    else
        ShowConfirmation();
}

// From the code page, or from the confirmation of an archive, it returns to the file page. From
// the confirmation of a legacy file it goes through the first page again and detects the kind
// anew, which normally ends on the code page.
void CDataManagementDialog::OnBack()
{
    if (m_running)
        return;
    if (m_page == 1 || (m_page == 2 && !IsLegacyBackupKind(m_kind))) {
        // Zero is what archives pass to the data store, so a code page chosen for a legacy file
        // must not stay behind for the next file.
        m_codePage = 0;
        ShowFirstPage();
    } else if (m_page == 2) {
        m_codePage = 0;
        ShowFirstPage();
        NextFromFirstPage();
    }
}

// Marks the job as running, which makes OnNext, OnBack and done() return early, and reduces the
// dialog to its progress bar. The check boxes are hidden but still read later by StartRestore,
// ReadLegacyList and PollArchiver.
void CDataManagementDialog::StartRunning()
{
    m_running = true;
    GetDlgItem<QWidget>(kBackId)->setEnabled(false);
    GetDlgItem<QWidget>(kNextId)->setEnabled(false);
    auto* cancel = GetDlgItem<QPushButton>(IDCANCEL);
    cancel->setEnabled(false);
    cancel->setText(QString::fromStdString(Translate("lgButton_Finish")));
    for (const int id : {kFileLabelId, kFileId, kBrowseId, kEventsId, kPrintId, kConfigId, kInfoId, kCodePageId,
                         kCodePageTextId, kCodePageQuestionId, kCodePageHeaderId})
        GetDlgItem<QWidget>(id)->hide();
    m_progress = 0;
    auto* progress = GetDlgItem<QProgressBar>(kProgressId);
    progress->setValue(0);
    progress->show();
}

// Moves the bar by one percent and never backwards. The limit keeps the bar from looking finished:
// time drives it, not the real state of the job.
void CDataManagementDialog::Step(int limit)
{
    if (m_progress < limit)
        GetDlgItem<QProgressBar>(kProgressId)->setValue(++m_progress);
}

// Common end of a failed job. The timers stop before the message appears, so no tick moves the job
// on while it is open, and m_running is cleared before EndDialog because done() refuses to close a
// running job.
void CDataManagementDialog::Fail(const std::string& text, uint32_t icon)
{
    m_stepTimer.stop();
    m_pollTimer.stop();
    MessageBoxUTF8(text.c_str(), g_pPackage != nullptr ? g_pPackage->GetProductName().c_str() : "", MB_OK | icon);
    m_running = false;
    EndDialog(IDCANCEL);
    // No loop of its own to end while the pages close.
    if (m_suspended) {
        m_suspended = false;
        deleteLater();
    }
}

// First half of a backup: the data store is asked to put its copies into staging. The rest follows
// in OnBackupCreated, so success here just means that the request went out.
void CDataManagementDialog::StartBackup()
{
    m_lastBackup = Path();
    StartRunning();
    if (m_comm == nullptr || !m_comm->GetData()->RequestBackup(m_staging)) {
        Fail(Translate("lgMsgGeneral_Unable_To_Create_Backup_File"));
        return;
    }
    m_stepTimer.start(200);
}

// Continues this wizard's own backup; the event is ignored in restore mode, when nothing is
// running or once an archive job exists.
void CDataManagementDialog::OnBackupCreated()
{
    if (m_mode != EMode::kBackup || !m_running || m_backup != nullptr)
        return;
    QTimer::singleShot(100, this, [this] { MakeArchive(); });
}

// Second half of a backup: starts the archiver on the data folder and leaves the outcome to
// PollArchiver. Too little space sends the user back to the first page to pick another target;
// other start failures end the wizard.
void CDataManagementDialog::MakeArchive()
{
    m_stepTimer.stop();
    m_backup = std::make_unique<CBackupArchive>(m_archiver, m_dataFolder);
    const ArchiveJobState state = m_backup->Start(m_lastBackup);
    if (state == ArchiveJobState::NoSpace) {
        const std::string folder = FolderOfPath(m_lastBackup);
        std::string text = Translate("lgMsgGeneral_Data_Files_To_Large");
        // One placeholder is filled per pass, so the order matters: kilobytes needed, target
        // folder, kilobytes free.
        for (const std::string& value : {KiloBytes(kBackupFreeBytesNeeded), folder, KiloBytes(m_backup->FreeBytes())})
            text = FillPlaceholder(text, value);
        // Dropped after its free space has been read. OnBackupCreated would ignore the next
        // attempt if the old job were still held.
        m_backup.reset();
        m_running = false;
        ShowFirstPage();
        MessageBoxUTF8(text.c_str(), g_pPackage != nullptr ? g_pPackage->GetProductName().c_str() : "",
                       MB_OK | MB_ICONERROR);
        return;
    }
    if (state != ArchiveJobState::Running) {
        Fail(Translate(state == ArchiveJobState::Refused ? "lgMsgGeneral_Backup_Path_Refused"
                                                         : "lgMsgGeneral_Unable_To_Create_Backup_File"));
        return;
    }
    m_pollTimer.start(100);
}

void CDataManagementDialog::EmptyStaging()
{
    // The server validates and restores every file the staging folder holds: copies of an
    // earlier backup left there would come back beside the chosen file's.
    std::error_code error;
    // If the folder cannot be opened, the iterator starts at its end and nothing is removed. The
    // folder itself stays for the next step.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_staging, error))
        fs::remove_all(entry.path(), error);
}

// Archives are unpacked by a separate job that PollArchiver follows; legacy files are read in one
// go by ReadLegacyList. Staging is emptied before either of them writes to it.
void CDataManagementDialog::StartRestore()
{
    EmptyStaging();
    if (!IsArchiveKind(m_kind)) {
        ReadLegacyList();
        return;
    }
    RestoreSelection selection;
    selection.events = GetDlgItem<QCheckBox>(kEventsId)->isChecked();
    selection.printouts = GetDlgItem<QCheckBox>(kPrintId)->isChecked();
    selection.config = GetDlgItem<QCheckBox>(kConfigId)->isChecked();
    m_restore = std::make_unique<CRestoreArchive>(m_archiver, m_dataFolder, m_staging);
    const ArchiveJobState state = m_restore->Start(m_lastRestore, selection);
    if (state != ArchiveJobState::Running) {
        Fail(Translate("lgMsgGeneral_Unable_To_Restore_Backup_File"));
        return;
    }
    m_pollTimer.start(100);
}

// Called every 100 ms while an archive job runs. Whichever of m_backup and m_restore exists tells
// which job it is, and the timer is stopped as soon as the job leaves the Running state, so the
// outcome is handled once.
void CDataManagementDialog::PollArchiver()
{
    Step(99);
    if (m_backup != nullptr) {
        const ArchiveJobState state = m_backup->Poll();
        if (state == ArchiveJobState::Running)
            return;
        m_pollTimer.stop();
        // The archiver has ended, so the staged copies are no longer needed, whether it succeeded
        // or not.
        EmptyStaging();
        if (state != ArchiveJobState::Done) {
            // The previous archive, if any, is still in place.
            Fail(FillPlaceholder(Translate("lgMsgGeneral_Backup_Failed_Exit_Code"),
                                 std::to_string(m_backup->ExitCode())));
            return;
        }
        AppProfile().WriteProfileInt("General", "LastBackup", static_cast<int>(std::time(nullptr)));
        m_running = false;
        EndDialog(IDOK);
        return;
    }
    if (m_restore == nullptr)
        return;
    const ArchiveJobState state = m_restore->Poll();
    if (state == ArchiveJobState::Running)
        return;
    m_pollTimer.stop();
    if (state != ArchiveJobState::Done) {
        if (m_comm != nullptr)
            m_comm->WriteLog("restoregui",
                             "Unable to restore backup file (exitcode: " + std::to_string(m_restore->ExitCode()) + ")",
                             100, 0);
        Fail(Translate("lgMsgGeneral_Unable_To_Restore_Backup_File"));
        return;
    }
    GetDlgItem<QProgressBar>(kProgressId)->setValue(99);
    // Events still have to pass the data store, so m_running stays set until OnRestoreResult.
    // Without events the restore is complete here. m_restoreSent then remains false, so if the
    // pages were closed, the destructor's Reset lets them be made again.
    if (GetDlgItem<QCheckBox>(kEventsId)->isChecked()) {
        Validate();
        return;
    }
    m_running = false;
    ReportRestored();
    EndDialog(IDOK);
}

// Reads a legacy file synchronously, without a poll timer. The packed list is read with the user's
// selection and the data folder; the other kinds go to staging and take no selection. Both
// continue with Validate().
void CDataManagementDialog::ReadLegacyList()
{
    LegacyRestoreSelection selection;
    selection.events = GetDlgItem<QCheckBox>(kEventsId)->isChecked();
    selection.printouts = GetDlgItem<QCheckBox>(kPrintId)->isChecked();
    selection.config = GetDlgItem<QCheckBox>(kConfigId)->isChecked();
    GetDlgItem<QProgressBar>(kProgressId)->setValue(25);
    const LegacyRestoreResult result =
        m_kind == BackupFileKind::LegacyPackedList
            ? CLegacyBackupReader::ReadPackedFileList(m_lastRestore, selection, m_dataFolder,
                                                      g_pPackage != nullptr ? g_pPackage->GetProductVersion() : 0)
            : CLegacyBackupReader::ReadCompressedFileList(m_lastRestore, m_kind == BackupFileKind::LegacyNamedList,
                                                          m_staging);
    auto* written = GetDlgItem<QListWidget>(kWrittenId);
    for (const std::string& path : result.reportedPaths)
        written->addItem(QString::fromStdString(path));
    if (!result.Ok()) {
        const std::string product = g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string();
        std::string text = Translate(LegacyRestoreFailureKey(result.failure));
        // The text names the product twice, and each call fills one placeholder.
        if (result.failure == LegacyRestoreFailure::NewerVersion)
            text = FillPlaceholder(FillPlaceholder(text, product), product);
        // This failure has its own title and icon, so it does not go through Fail(). The flag
        // still has to be cleared before EndDialog.
        m_running = false;
        MessageBoxUTF8(text.c_str(), Translate(kLegacyRestoreTitleKey).c_str(), MB_OK | MB_ICONINFORMATION);
        EndDialog(IDCANCEL);
        return;
    }
    Validate();
}

// Sends the request; the verdict arrives in OnRestoreResult. m_running stays set in between, so
// the wizard cannot be closed while it waits.
void CDataManagementDialog::Validate()
{
    if (m_comm == nullptr || !m_comm->GetData()->RequestBackupValidation(m_staging, m_codePage))
        Fail(Translate("lgMsgGeneral_Unable_To_Restore_Backup_File"));
}

// Verdict on the staged files. Code 0 requests the actual restore, codes 1 and 2 are explained to
// the user, and other codes close the wizard without a message.
void CDataManagementDialog::OnRestoreResult(uint32_t code)
{
    if (m_mode != EMode::kRestore || !m_running)
        return;
    if (code == 0) {
        // Staging is left filled, since the request refers to it; the destructor removes the
        // folder only if it is empty.
        m_comm->GetData()->RequestRestore(m_staging, 1, m_codePage);
        // Keeps the destructor from resetting the client on top of the restore just requested.
        m_restoreSent = true;
        m_running = false;
        // A restore handed to the data manager has succeeded here.
        ReportRestored();
        EndDialog(IDOK);
        return;
    }
    std::error_code error;
    // Rejected files are deleted together with the folder; OnInitDialog creates it again the next
    // time.
    fs::remove_all(m_staging, error);
    if (code == 1 || code == 2) {
        Fail(code == 1 ? "Cannot read the backup file." : "The backup file version is newer than the current version.");
        return;
    }
    m_running = false;
    EndDialog(IDCANCEL);
}

// Stores the paths after a cancel as well as after success. m_lastBackup and m_lastRestore change
// when a job starts, so a file that was merely browsed for is not remembered.
void CDataManagementDialog::done(int result)
{
    // A running job ends by itself; Escape cannot stop it.
    if (m_running)
        return;
    CProfile& profile = AppProfile();
    profile.WriteProfileString(kProfileSection, "LastCreateBackupFile", m_lastBackup);
    profile.WriteProfileString(kProfileSection, "LastRestoreBackupFile", m_lastRestore);
    // The boxes are hidden in backup mode, so their state is saved for restores alone. The
    // configuration choice is not stored at all and has to be made anew each time.
    if (m_mode == EMode::kRestore) {
        profile.WriteProfileInt(kProfileSection, "RestoreEvents", GetDlgItem<QCheckBox>(kEventsId)->isChecked());
        profile.WriteProfileInt(kProfileSection, "RestorePrint", GetDlgItem<QCheckBox>(kPrintId)->isChecked());
    }
    CZTLDialog::done(result);
}

}  // namespace ravelo
