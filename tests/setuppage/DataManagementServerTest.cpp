// The backup and restore wizard run modally in a console on the real RaveloServer with the real
// 7za: a backup of the server's data and the site's folders, read back with 7za's own listing and
// test; a restore of it that the data manager takes, read by a console of another computer; and
// the legacy path through the code-page page.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "Libraries/SetupPage/SystemSetupPage.h"
#include "Libraries/SetupPage/settings/DataManagementDialog.h"
#include "console/controls/Profile.h"
#include "console/shell/FrameLibraryPage.h"
#include "console/shell/PageFactories.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyNotification.h"
#include "framework/data/ModifyTrack.h"
#include "platform/Folders.h"
#include "tests/setuppage/SettingsFixture.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

using D = CDataManagementDialog;

void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Chooses the file through Browse, as the operator does; replacing a file is confirmed.
void Browse(D* dialog, const std::string& path)
{
    WhenOpen<QFileDialog>([path](QFileDialog* files) {
        if (std::filesystem::exists(path))
            WhenOpen<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        ChooseFile(files, path);
    });
    QTest::mouseClick(dialog->GetDlgItem<QWidget>(D::kBrowseId), Qt::LeftButton);
}

void Next(D* dialog) { QTest::mouseClick(dialog->GetDlgItem<QWidget>(D::kNextId), Qt::LeftButton); }

// The message a finished restore leaves once its dialog has closed: the file and what came back.
std::string Restored(const std::string& archive, const std::vector<std::string>& parts)
{
    std::string text = "Restore backup: The backup " + archive + " has been restored:";
    for (const std::string& part : parts)
        text += "\n- " + part;
    return text;
}

// A console page that writes its own settings into the site's configuration as it closes, as the
// pages' column and placement settings are written.
class ConfigWritingPage : public CFrameLibraryPage {
public:
    static constexpr int kDialogId = 17391;
    static std::string& File()
    {
        static std::string file;
        return file;
    }
    ConfigWritingPage()
    {
        RegisterDialogTemplate(kDialogId, [](CZTLDialog& d) { new QVBoxLayout(&d); });
        TheJournal().Add("page made");
    }
    ~ConfigWritingPage() override
    {
        Write(File(), "page settings written at closing");
        TheJournal().Add("page closed");
    }
    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return 0; }
    std::string GetCaption() const override { return "Configured"; }
};

class DataManagementServerTest : public SettingsServerFixture {
protected:
    // The wizard run to its end on the file, as the operator does: a backup, or a restore of a
    // current archive (with the configuration when config is ticked). The console's own module
    // and client when given, else the test's.
    int RunWizard(D::EMode mode, const std::string& path, CMain* main = nullptr, bool config = false)
    {
        D wizard(main, main != nullptr ? main->GetRMComm() : WriterComm(), mode);
        return RunModal<D>(wizard, [&](D* d) {
            d->GetDlgItem<QCheckBox>(D::kConfigId)->setChecked(config);
            Browse(d, path);
            Next(d);
            if (mode == D::EMode::kRestore)
                Next(d);
        });
    }
    void SetParameter(const std::string& key, const std::string& value)
    {
        WriterComm()->SetParameter(key, value);
        ASSERT_TRUE(
            m_writer->kernel.Host().RunUntil([&] { return WriterComm()->GetParameter(key) == value; }, kProgramWait));
    }
};

TEST_F(DataManagementServerTest, ABackupOfTheServerIsRestoredThroughTheWizardAndReadBack)
{
    const std::string outside = m_environment.root + "/outside/";
    SetParameter("FinishLynxHostKey", "before the backup");
    Write(DataFolder() + "Points/scheme.txt", "points as backed up");
    // The site's own folders, as its track pictures and print templates fill them.
    for (const char* file :
         {"Tracks/oval.png", "Print/A4/results.tpl", "Print/Letter/results.tpl", "Templates/start.tpl"})
        Write(DataFolder() + file, file);

    // A name typed without the extension gets ".qvk"; the archive holds every backup folder.
    D backup(nullptr, WriterComm(), D::EMode::kBackup);
    EXPECT_EQ(RunModal<D>(backup,
                          [&](D* d) {
                              EXPECT_FALSE(d->GetDlgItem<QWidget>(D::kNextId)->isEnabled());
                              EXPECT_TRUE(d->GetDlgItem<QWidget>(D::kEventsId)->isHidden());
                              Browse(d, outside + "Site backup");
                              EXPECT_EQ(d->GetDlgItem<QLineEdit>(D::kFileId)->text().toStdString(),
                                        outside + "Site backup.qvk");
                              SaveScreenshot(*d, "backup_wizard_file");
                              Next(d);
                              EXPECT_TRUE(d->IsRunning());
                              EXPECT_FALSE(d->GetDlgItem<QWidget>(IDCANCEL)->isEnabled());
                              SaveScreenshot(*d, "backup_wizard_running");
                          }),
              IDOK);
    const std::string archive = outside + "Site backup.qvk";
    ASSERT_TRUE(std::filesystem::exists(archive)) << ::testing::PrintToString(m_shown);
    // The data files' copies went into the archive; none stays for a later restore to take along.
    EXPECT_TRUE(std::filesystem::is_empty(DataFolder() + "Data/RestoreBackup"));
    std::string listing;
    EXPECT_EQ(RunCommand("7za l -slt '" + archive + "'", listing), 0);
    for (const char* entry : {"Data/RestoreBackup", "Points", "Tracks", "Print/A4", "Print/Letter", "Templates",
                              "Config", "Log", "Data/RestoreBackup/Settings.data", "Points/scheme.txt"})
        EXPECT_NE(listing.find(std::string("\nPath = ") + entry + "\n"), std::string::npos) << entry << "\n" << listing;
    std::string tested;
    EXPECT_EQ(RunCommand("7za t '" + archive + "'", tested), 0) << tested;
    EXPECT_GT(AppProfile().GetProfileInt("General", "LastBackup", 0), 0);
    EXPECT_EQ(AppProfile().GetProfileString(D::kProfileSection, "LastCreateBackupFile", ""), archive);

    // Changed after the backup; the restore brings back the backed-up state.
    SetParameter("FinishLynxHostKey", "after the backup");
    Write(DataFolder() + "Points/scheme.txt", "points changed later");
    D restore(nullptr, WriterComm(), D::EMode::kRestore);
    EXPECT_EQ(RunModal<D>(restore,
                          [&](D* d) {
                              EXPECT_TRUE(d->GetDlgItem<QWidget>(D::kEventsId)->isVisible());
                              Browse(d, archive);
                              Next(d);
                              // A current archive asks no code page.
                              EXPECT_EQ(d->GetPage(), 2);
                              EXPECT_EQ(d->GetCodePage(), 0u);
                              SaveScreenshot(*d, "restore_wizard_confirm");
                              Next(d);
                          }),
              IDOK);
    EXPECT_EQ(Read(DataFolder() + "Points/scheme.txt"), "points as backed up");
    std::vector<std::string> read;
    WaitUntil(
        [&] {
            read = ReadBack({"param FinishLynxHostKey"});
            return read == std::vector<std::string>{"FinishLynxHostKey=before the backup"};
        },
        kProgramWait);
    EXPECT_EQ(read, std::vector<std::string>{"FinishLynxHostKey=before the backup"});
    QCoreApplication::processEvents();
    EXPECT_EQ(m_shown, std::vector<std::string>{Restored(archive, {"the events, runs and competitors"})});
}

// The place a backup is proposed in: outside the data folder it backs up, also when the last
// backup was made inside it; a place outside that was used before stays.
TEST_F(DataManagementServerTest, ABackupIsProposedOutsideTheDataFolder)
{
    const std::string outside = m_environment.root + "/outside/";
    std::filesystem::create_directories(outside);
    const std::string documents = platform::DocumentsFolder();
    ASSERT_NE(documents.rfind(DataFolder(), 0), 0u) << documents;
    const struct {
        const char* last;  // nullptr: no backup made yet
        std::string folder;
    } cases[] = {
        {nullptr, documents},
        {"inside", documents},
        {"outside", outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last != nullptr ? c.last : "none");
        if (c.last == nullptr)
            AppProfile().WriteProfileString(D::kProfileSection, "LastCreateBackupFile", "");
        else
            AppProfile().WriteProfileString(D::kProfileSection, "LastCreateBackupFile",
                                            (std::string(c.last) == "inside" ? DataFolder() : outside) + "old.qvk");
        D backup(nullptr, WriterComm(), D::EMode::kBackup);
        std::string proposed;
        RunModal<D>(backup, [&](D* d) {
            WhenOpen<QFileDialog>([&](QFileDialog* files) {
                proposed = files->findChild<QLineEdit*>("fileNameEdit")->text().toStdString();
                proposed = files->directory().absolutePath().toStdString() + "/" + proposed;
                files->reject();
            });
            QTest::mouseClick(d->GetDlgItem<QWidget>(D::kBrowseId), Qt::LeftButton);
            d->OnCancel();
        });
        EXPECT_EQ(proposed.rfind(std::filesystem::path(c.folder).lexically_normal().string() + "Backup ", 0), 0u)
            << proposed;
    }
}

// The data manager's files as the server left them: every list file's bytes, and the object
// store as sqlite3 dumps it.
std::map<std::string, std::string> StoredData(const std::string& folder)
{
    std::map<std::string, std::string> stored;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !name.ends_with(".data"))
            continue;
        if (name == "Objects.data")
            RunCommand("sqlite3 '" + entry.path().string() + "' .dump", stored[name]);
        else
            stored[name] = Read(entry.path().string());
    }
    return stored;
}

// A backup of one site restored through the wizard on another computer's fresh server: the data
// manager's files there are the backed-up ones.
TEST_F(DataManagementServerTest, ABackupRestoredOnAFreshServerBringsBackItsDatabaseAndListFiles)
{
    const std::string archive = m_environment.root + "/outside/site.qvk";
    SetParameter("FinishLynxHostKey", "the backed-up site");
    CData* data = WriterComm()->GetData();
    data->NewTrack(nullptr)->SetName("Backed-up track");
    CModifyNotification* notification = data->NewNotification(nullptr);
    notification->m_text = "Loop 1 lost";
    notification->m_dateTime = 1700000000;
    data->Commit(0, 0);
    ASSERT_TRUE(
        m_writer->kernel.Host().RunUntil([&] { return data->GetFirstNotification() != nullptr; }, kProgramWait));
    ASSERT_EQ(RunWizard(D::EMode::kBackup, archive), IDOK) << ::testing::PrintToString(m_shown);
    StopServer();
    const std::string dataFiles = DataFolder() + "Data/";
    const std::map<std::string, std::string> backedUp = StoredData(dataFiles);
    ASSERT_TRUE(backedUp.count("Objects.data") && backedUp.count("Settings.data"))
        << ::testing::PrintToString(backedUp);

    StartFreshSite();
    EXPECT_NE(StoredData(DataFolder() + "Data/"), backedUp);
    ASSERT_EQ(RunWizard(D::EMode::kRestore, archive), IDOK) << ::testing::PrintToString(m_shown);
    ASSERT_TRUE(m_writer->kernel.Host().RunUntil(
        [&] { return WriterComm()->GetParameter("FinishLynxHostKey") == "the backed-up site"; }, kProgramWait));
    StopServer();
    const std::map<std::string, std::string> restored = StoredData(DataFolder() + "Data/");
    for (const auto& [name, content] : backedUp)
        EXPECT_EQ(restored.count(name) ? restored.at(name) : std::string("(missing)"), content) << name;
    EXPECT_EQ(restored.size(), backedUp.size());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_shown, std::vector<std::string>{Restored(archive, {"the events, runs and competitors"})});
}

// A restore of the configuration from the setup page's File menu, in a console with its pages:
// the wizard's loop lies on the setup page's stack, and the pages, that page among them, close
// once it has returned, so what they write as they close is replaced by the backed-up
// configuration; the wizard then goes on, and the pages come back once the data manager has
// taken the restore, or once a failed restore has ended.
TEST_F(DataManagementServerTest, AConfigurationRestoreFromTheSetupPageClosesThePagesAfterItsLoop)
{
    RegisterPageFactory(EPageKind::kRegistration,
                        [](const SPageServices&) { return std::make_unique<ConfigWritingPage>(); });
    // Where the page writes until the new site's folder is known.
    ConfigWritingPage::File() = m_environment.root + "/page.ini";
    StartFreshSite(&MakeMainUnderTest, "main ready");
    MainUnderTest* main = MainUnderTest::Made();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(SClientConsole::Count("page made"), 1);
    // Two events: the setup page opens no event wizard of its own meanwhile.
    CData* data = main->GetRMComm()->GetData();
    for (const char* name : {"Day 1", "Day 2"}) {
        CModifyEvent* event = data->NewEvent(nullptr);
        event->m_name = name;
        event->m_trackId = CBaseEvent::kNone;
        event->m_parentId = CBaseEvent::kNone;
    }
    data->Commit(0, 0);
    const auto events = [data] {
        int count = 0;
        for (CBaseEvent* e = data->GetFirstEvent(); e != nullptr; e = data->GetNextEvent())
            count += !e->IsDeleted() && e->GetName().starts_with("Day ") ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(m_writer->kernel.Host().RunUntil([&] { return events() == 2; }, kProgramWait));
    ConfigWritingPage::File() = DataFolder() + "Config/page.ini";
    const std::string config = ConfigWritingPage::File();
    const std::string archive = m_environment.root + "/outside/configured.qvk";
    Write(config, "page settings as backed up");
    ASSERT_EQ(RunWizard(D::EMode::kBackup, archive, main), IDOK) << ::testing::PrintToString(m_shown);
    Write(config, "page settings changed later");

    // The operator's restore: the File menu's command reaches the setup page, which runs the
    // wizard. Done when the pages are back, the wizard gone and its message shown.
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [this] { m_writer->kernel.Host().Drain(); });
    pump.start(5);
    const auto restoreFromSetupPage = [&](const std::string& path, int made, size_t shown) {
        bool waited = false;
        WhenOpen<D>([&](D* d) {
            d->GetDlgItem<QCheckBox>(D::kConfigId)->setChecked(true);
            Browse(d, path);
            Next(d);
            Next(d);
            waited = d->IsWaitingForPages();
            EXPECT_EQ(SClientConsole::Count("page closed"), made - 2);
        });
        main->GetChildWnd()->OnCommand(CSystemSetupPage::kRestoreBackup);
        EXPECT_TRUE(waited);
        // The window thread's own loop runs meanwhile: the waiting work and the wizard's timers.
        EXPECT_TRUE(WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                m_writer->kernel.Host().Drain();
                const QWidgetList windows = QApplication::topLevelWidgets();
                return SClientConsole::Count("page made") == made && m_shown.size() == shown &&
                       std::none_of(windows.begin(), windows.end(),
                                    [](QWidget* w) { return dynamic_cast<D*>(w) != nullptr; });
            },
            kProgramWait))
            << ::testing::PrintToString(m_shown);
        EXPECT_EQ(SClientConsole::Count("page closed"), made - 1);
    };
    restoreFromSetupPage(archive, 2, 1);
    EXPECT_EQ(Read(config), "page settings as backed up");
    EXPECT_EQ(m_shown,
              std::vector<std::string>{Restored(archive, {"the events, runs and competitors", "the configuration"})});
    m_shown.clear();

    // A restore that fails after the pages closed restores nothing and brings the pages back.
    const std::string broken = m_environment.root + "/outside/broken.qvk";
    Write(broken, "no archive at all");
    // Proposed by the file dialog, as the last restore's file would be.
    AppProfile().WriteProfileString(D::kProfileSection, "LastRestoreBackupFile", broken);
    restoreFromSetupPage(broken, 3, 1);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0], "Ravelo: The backup file cannot be restored.");
    EXPECT_EQ(Read(config), "page settings written at closing");
    RegisterPageFactory(EPageKind::kRegistration, {});
}

TEST_F(DataManagementServerTest, ALegacyFilePassesTheCodePagePageAndANameWithoutABackupIsRefused)
{
    const std::string outside = m_environment.root + "/outside/";
    Write(outside + "old site.jhp", "not read before the confirmation");
    D restore(nullptr, WriterComm(), D::EMode::kRestore);
    EXPECT_EQ(RunModal<D>(restore,
                          [&](D* d) {
                              Browse(d, outside + "missing file");
                              Next(d);
                              EXPECT_EQ(d->GetPage(), 0);
                              EXPECT_EQ(d->GetDlgItem<CUTF8Static>(D::kInfoId)->text().toStdString(),
                                        "The file chosen is no backup that can be restored.");
                              Browse(d, outside + "old site.jhp");
                              Next(d);
                              EXPECT_EQ(d->GetPage(), 1);
                              // The locale of the test names no code page: Western European.
                              EXPECT_EQ(d->GetDlgItem<QComboBox>(D::kCodePageId)->currentData().toUInt(), 1252u);
                              SaveScreenshot(*d, "restore_wizard_code_page");
                              d->GetDlgItem<QComboBox>(D::kCodePageId)->setCurrentIndex(1);
                              Next(d);
                              EXPECT_EQ(d->GetPage(), 2);
                              EXPECT_EQ(d->GetCodePage(), 1251u);
                              // Back from the confirmation of a legacy file shows the code page again.
                              QTest::mouseClick(d->GetDlgItem<QWidget>(D::kBackId), Qt::LeftButton);
                              EXPECT_EQ(d->GetPage(), 1);
                              EXPECT_EQ(d->GetCodePage(), 0u);
                              QTest::mouseClick(d->GetDlgItem<QWidget>(D::kBackId), Qt::LeftButton);
                              EXPECT_EQ(d->GetPage(), 0);
                              SaveScreenshot(*d, "restore_wizard_file");
                              d->OnCancel();
                          }),
              IDCANCEL);
}

// A backup whose archiver fails: half-way (a script), on a full target or on a read-only one (the
// real 7za). The wizard says so and ends; the previous archive stays as it was byte for byte and
// nothing else is left in its folder.
TEST_F(DataManagementServerTest, AFailedBackupShowsTheFailureAndKeepsThePreviousArchive)
{
    const std::string scripts = std::string(RAVELO_SOURCE_DIR) + "/tests/setuppage/";
    const struct {
        const char* what;
        std::string archiver;
        bool readOnly;
    } cases[] = {
        {"an archiver failing half-way", scripts + "failing_archiver.py", false},
        {"a full target", scripts + "limited_archiver.py", false},
        {"a read-only target", D::kDefaultArchiver, true},
    };
    // More than the full target takes, and nothing 7za can make smaller.
    std::string payload(256 * 1024, '\0');
    std::ifstream("/dev/urandom", std::ios::binary).read(payload.data(), static_cast<std::streamsize>(payload.size()));
    Write(DataFolder() + "Points/photo finish.bin", payload);
    for (const auto& c : cases) {
        if (c.readOnly && ::geteuid() == 0) {
            std::cout << "left out as root, who writes into a read-only folder: " << c.what << "\n";
            continue;
        }
        SCOPED_TRACE(c.what);
        m_shown.clear();
        const std::string folder = m_environment.root + "/outside/" + std::string(c.what) + "/";
        const std::string archive = folder + "kept.qvk";
        Write(archive, "the previous archive");
        if (c.readOnly)
            std::filesystem::permissions(folder, std::filesystem::perms(0555));
        AppProfile().WriteProfileInt("General", "LastBackup", 0);
        AppProfile().WriteProfileString(D::kProfileSection, D::kArchiverEntry, c.archiver);
        EXPECT_EQ(RunWizard(D::EMode::kBackup, archive), IDCANCEL);
        AppProfile().WriteProfileString(D::kProfileSection, D::kArchiverEntry, D::kDefaultArchiver);
        std::filesystem::permissions(folder, std::filesystem::perms(0755));
        EXPECT_EQ(Read(archive), "the previous archive");
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"kept.qvk"});
        ASSERT_EQ(m_shown.size(), 1u);
        EXPECT_NE(m_shown[0].find("The archiver failed (exit code 2)"), std::string::npos) << m_shown[0];
        EXPECT_EQ(AppProfile().GetProfileInt("General", "LastBackup", -1), 0);
    }
    EXPECT_EQ(Read(DataFolder() + "Points/photo finish.bin"), payload);
}

}  // namespace
}  // namespace ravelo::test
