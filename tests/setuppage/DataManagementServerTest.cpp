// The backup and restore wizard run modally in a console on the real RaveloServer with the real
// 7za: a backup of the server's data and the site's folders, read back with 7za's own listing and
// test; a restore of it that the data manager takes, read by a console of another computer; and
// the legacy path through the code-page page.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "Libraries/SetupPage/settings/DataManagementDialog.h"
#include "console/controls/Profile.h"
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

class DataManagementServerTest : public SettingsServerFixture {
protected:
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
    std::string listing;
    EXPECT_EQ(RunCommand("7za l -slt '" + archive + "'", listing), 0);
    for (const char* entry : {"Path = Data/RestoreBackup/Settings.data", "Path = Points/scheme.txt", "Path = Log"})
        EXPECT_NE(listing.find(entry), std::string::npos) << entry;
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
    EXPECT_EQ(m_shown, std::vector<std::string>{});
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

// An archiver that fails half-way: the wizard says so and ends, and the previous archive stays as
// it was byte for byte.
TEST_F(DataManagementServerTest, AFailedBackupShowsTheFailureAndKeepsThePreviousArchive)
{
    const std::string archive = m_environment.root + "/outside/kept.qvk";
    Write(archive, "the previous archive");
    AppProfile().WriteProfileInt("General", "LastBackup", 0);
    AppProfile().WriteProfileString(D::kProfileSection, D::kArchiverEntry,
                                    std::string(RAVELO_SOURCE_DIR) + "/tests/setuppage/failing_archiver.py");
    D backup(nullptr, WriterComm(), D::EMode::kBackup);
    EXPECT_EQ(RunModal<D>(backup,
                          [&](D* d) {
                              Browse(d, archive);
                              Next(d);
                          }),
              IDCANCEL);
    AppProfile().WriteProfileString(D::kProfileSection, D::kArchiverEntry, D::kDefaultArchiver);
    EXPECT_EQ(Read(archive), "the previous archive");
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_NE(m_shown[0].find("The archiver failed (exit code 2)"), std::string::npos) << m_shown[0];
    EXPECT_EQ(AppProfile().GetProfileInt("General", "LastBackup", -1), 0);
}

}  // namespace
}  // namespace ravelo::test
