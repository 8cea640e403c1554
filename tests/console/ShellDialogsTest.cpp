/*
 * Runs the console's shell dialogs against a test environment and checks what a user would see:
 * texts, lists, tile positions and message boxes. Most tests call a dialog's event methods
 * directly with made-up server data; the password test starts a real test kernel, because it has
 * to watch the message that leaves the dialog. Widgets are looked up by their numeric control ids.
 * Message boxes are answered by a handler that records them, so a test can compare them and is not
 * held up by them. Dialogs that run their own modal loop are driven by timers queued before
 * DoModal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QTimer>

#include <arpa/inet.h>
#include <sys/stat.h>

#include "RaveloConsole/MainDialog.h"
#include "RaveloConsole/SelectPresetDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/AboutDlg.h"
#include "console/shell/ConnectServerDialog.h"
#include "console/shell/ConsoleDialogs.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "console/shell/DialogTemplates.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelThread.h"
#include "platform/MessageBox.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// An id with six different bytes, so that a wrong byte order shows in its text: the profile stores
// it lowest byte first, as F6E5D4C3B2A1.
constexpr int64_t kOtherComputer = 0x0000A1B2C3D4E5F6;

// Gives each test its own environment, presets and message box record, while the language tables,
// the dialog templates, the profile and the message box handler are process-wide and are set again
// before each test.
class ShellDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because Qt allows no widget to be built without an application object.
        QtTestApp();
        RegisterLanguageTable(ConsoleLanguageTable());
        RegisterLanguageTable(ControlsLanguageTable());
        m_languages.Init(m_environment.Package().GetFolder(CPackage::kFolderProgram));
        m_theme.Build();
        RegisterConsoleDialogTemplates();
        AppProfile().SetPath(m_environment.ConfigFile("Ravelo.ini"));
        m_presets = MakeConsolePresets();
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            m_boxes.push_back(caption + ": " + text);
            return IDOK;
        });
    }
    // The handler captures this fixture and writes to m_boxes, so it must be removed before the
    // fixture is destroyed, or a later message box would reach a dead object.
    void TearDown() override
    {
        platform::SetMessageBoxHandler(nullptr);
        AppProfile().SetPath("");
    }

    CKernelInfo Kernel(int64_t key, const char* name, int64_t computer, uint8_t product, uint32_t type,
                       uint32_t missed = 0)
    {
        CKernelInfo info(key);
        info.SetName(name);
        info.SetComputerId(computer);
        info.SetProductId(product);
        info.SetProgramType(type);
        info.SetAddress(htonl(0x7F000002u + static_cast<uint32_t>(key)));
        info.SetMissCount(missed);
        return info;
    }

    // Returns the server list's texts in the order shown, so a comparison checks the order and the
    // closing refresh entry as well as which servers are present.
    std::vector<std::string> Entries(const CConnectServerDialog& bar)
    {
        std::vector<std::string> entries;
        const auto* list = bar.GetDlgItem<CUTF8ComboBox>(265);
        for (int i = 0; i < list->count(); ++i)
            entries.push_back(list->itemText(i).toStdString());
        return entries;
    }

    // Members are built in this order and destroyed in reverse: the guard holds a pointer to
    // m_languages and therefore has to stay below it.
    TestEnvironment m_environment;
    CLanguages m_languages;
    LanguagesGuard m_languagesGuard{&m_languages};
    CUITheme m_theme;
    PresetList m_presets;
    std::vector<std::string> m_boxes;
};

// Follows the launch pad through its states: not connected, linked, link lost and connection
// refused. The tiles are laid out from the start, but PresetAt finds a preset only while a link
// exists.
TEST_F(ShellDialogsTest, LaunchPadTilesAreInertUntilLinkedInTwoRows)
{
    CMainDialog pad(nullptr, nullptr, &m_presets);
    pad.Create();
    pad.show();
    CPresetControl* tiles = pad.GetPresetDialog()->GetPresetControl();
    // Asserted rather than expected, since the second tile is indexed below.
    ASSERT_EQ(tiles->GetTiles().size(), 5u);
    // Two rows: three tiles, then two.
    std::vector<QPoint> corners;
    for (const auto& tile : tiles->GetTiles())
        corners.push_back(tile->m_rect.topLeft());
    // The width less 20 is split in three, in whole pixels, and column n starts at 10 + n * width.
    // It is computed from the real window width, so the expectation holds whatever size the
    // template gives.
    const int width = (pad.width() - 20) / 3;
    EXPECT_EQ(corners,
              (std::vector<QPoint>{{10, 10}, {10 + width, 10}, {10 + 2 * width, 10}, {10, 100}, {10 + width, 100}}));
    EXPECT_EQ(pad.height(), 200 + pad.GetAreaAboveTiles() + 20);
    // Taken once and used in all three states, so the differing answers come from the link and not
    // from another position.
    const QPoint second = tiles->GetTiles()[1]->m_rect.center();
    EXPECT_EQ(tiles->PresetAt(second), nullptr);
    SaveScreenshot(pad, "launch-pad-not-connected");

    pad.OnConnected(22, 0, "trackside", kOtherComputer, htonl(0x7F000002u), 77);
    EXPECT_TRUE(pad.IsConnected());
    EXPECT_EQ(tiles->PresetAt(second), m_presets[1].get());
    EXPECT_EQ(pad.GetPresetDialog()->GetServerName(), "trackside");
    const auto* status = pad.GetConnectDialog()->GetDlgItem<CZTLStatic>(241);
    EXPECT_EQ(status->text().toStdString(), "Connected to trackside (127.0.0.2)");
    EXPECT_EQ(AppProfile().GetProfileString("Modules\\Ravelo", "LastConnectedHost", ""), "F6E5D4C3B2A1");
    SaveScreenshot(pad, "launch-pad-linked");

    // The link ends: the box of a lost connection, the tiles inert again.
    pad.OnDisconnected();
    EXPECT_EQ(tiles->PresetAt(second), nullptr);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Connection Problem: The connection with the server was lost."});
    // Emptied so that the next comparison sees only the box of the failed attempt.
    m_boxes.clear();
    pad.OnConnectFailed();
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Unable To Connect To Server: Unable to connect to the server."});
}

// Feeds six announcements to the bar and expects three servers. Keys 4 and 5 are dropped for their
// program types 3 and 1, key 6 for its product 7. The entry of this computer is shown as "Local
// host" instead of by its name.
TEST_F(ShellDialogsTest, ConnectBarListsOnlyServersOfThisProduct)
{
    const int64_t own = static_cast<int64_t>(m_environment.Package().GetComputerId());
    // Stored before the bar is built, so the choice is already there whenever the bar reads it.
    // The id is that of "pitlane", the third server announced, which shows that the bar does not
    // simply keep the first entry.
    AppProfile().WriteProfileString("Modules\\Ravelo", "LastConnectedHost",
                                    CConnectServerDialog::ComputerIdText(kOtherComputer + 1));
    CConnectServerDialog bar(nullptr, nullptr);
    bar.Create();
    bar.OnKernelInfo(Kernel(1, "this-pc", own, 22, 0));
    bar.OnKernelInfo(Kernel(2, "trackside", kOtherComputer, 22, 0));
    bar.OnKernelInfo(Kernel(3, "pitlane", kOtherComputer + 1, 22, 0));
    bar.OnKernelInfo(Kernel(4, "console-pc", kOtherComputer + 2, 22, 3));
    bar.OnKernelInfo(Kernel(5, "second", kOtherComputer + 3, 22, 1));
    bar.OnKernelInfo(Kernel(6, "elsewhere", kOtherComputer + 4, 7, 0));
    EXPECT_EQ(Entries(bar), (std::vector<std::string>{"Local host", "trackside", "pitlane", "Refresh list ..."}));
    // The last server linked to is chosen again.
    EXPECT_EQ(bar.GetDlgItem<CUTF8ComboBox>(265)->currentText().toStdString(), "pitlane");
    // Three missed passes keep a server; the fourth removes it.
    bar.OnKernelInfo(Kernel(2, "trackside", kOtherComputer, 22, 0, 3));
    // Three servers and the refresh entry.
    EXPECT_EQ(Entries(bar).size(), 4u);
    bar.OnKernelInfo(Kernel(2, "trackside", kOtherComputer, 22, 0, 4));
    EXPECT_EQ(Entries(bar), (std::vector<std::string>{"Local host", "pitlane", "Refresh list ..."}));
    // The local server is under the same rule: four missed passes take "Local host" off the list
    // too.
    bar.OnKernelInfo(Kernel(1, "this-pc", own, 22, 0, 4));
    EXPECT_EQ(Entries(bar), (std::vector<std::string>{"pitlane", "Refresh list ..."}));
    bar.show();
    SaveScreenshot(bar, "connect-bar");
}

// The local server linked while its computer name does not resolve: the bar shows the link's
// address, and its button disconnects under the caption that says so.
TEST_F(ShellDialogsTest, ConnectBarShowsTheLocalLinkWhenTheComputerNameDoesNotResolve)
{
    const int64_t own = static_cast<int64_t>(m_environment.Package().GetComputerId());
    CConnectServerDialog bar(nullptr, nullptr);
    bar.Create();
    // Shown before the checks because isVisible is true only when the parent window is visible as
    // well. Without this the status text would fail, and the hidden list would pass for the wrong
    // reason.
    bar.show();
    bar.OnConnected(Kernel(1, "no-such-computer.invalid", own, 22, 0));
    EXPECT_EQ(bar.GetDlgItem<CZTLStatic>(241)->text().toStdString(), "Connected to the local server (127.0.0.3)");
    EXPECT_TRUE(bar.GetDlgItem<CZTLStatic>(241)->isVisible());
    EXPECT_FALSE(bar.GetDlgItem<CUTF8ComboBox>(265)->isVisible());
    EXPECT_EQ(bar.GetDlgItem<CZTLButton>(251)->text().toStdString(), "Disconnect");
    SaveScreenshot(bar, "connect-bar-local-unresolved");
}

// Replaces the console program with a shell script that records its arguments, then chooses a
// tile. This shows how the arguments arrive in the new process, not just how they were put
// together.
TEST_F(ShellDialogsTest, ATileStartsAConsoleWithTheServerAndPresetAsTwoArguments)
{
    const std::string folder = m_environment.DataFolder();
    const std::string script = folder + "/fake-console";
    {
        // The script writes each argument in brackets on its own line, which makes an empty
        // argument visible as "[]" and would reveal one argument split in two. The stream is
        // closed at the end of this block, so the text is on disk and the file is no longer open
        // for writing when it is run.
        std::ofstream out(script);
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.args\"\n";
    }
    ::chmod(script.c_str(), 0755);
    CSelectPresetDialog tiles(nullptr, nullptr, nullptr, &m_presets);
    tiles.Create();
    tiles.SetProgram(script);
    tiles.SetConnected("trackside.local");
    ASSERT_TRUE(tiles.OnPresetChosen(m_presets[0].get()));
    // The shell creates the output file before the loop fills it, so its existence is not enough
    // and the next wait compares the content.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(script + ".args"); }, 10s));
    // The first preset's argument is empty and must still be passed as a second argument.
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(script + ".args") == "[trackside.local]\n[]\n"; }, 10s))
        << ReadWholeFile(script + ".args");
    // Removed so that a file found at the end could only come from one of the names below.
    std::filesystem::remove(script + ".args");
    // A name from a peer that is no host name starts nothing.
    for (const char* name : {"trackside; touch pwned", "a b", "$(id)", "", "-rf"}) {
        // In turn: a command separator, a blank, a command substitution, no name at all, and a
        // leading dash that a program would take for an option.
        tiles.SetConnected(name);
        EXPECT_FALSE(tiles.OnPresetChosen(m_presets[1].get())) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(script + ".args"));
}

// Runs the dialog through a mismatch and then a match, and reads the kernel's trace to check that
// the change was sent without the password appearing there.
TEST_F(ShellDialogsTest, PasswordDialogChecksBothTextsAndKeepsThePasswordOutOfTheTrace)
{
    TestHost host;
    ASSERT_TRUE(host.StartReady());
    // Message tracing is switched on, and the capture below is in place, before the dialog acts,
    // so the change request is recorded.
    host.Kernel().SetMonitorMessages(true);
    DebugPrintCapture trace;
    CSetPasswordDialog dialog(nullptr, &host.Kernel());
    dialog.Create();
    auto* first = dialog.GetDlgItem<CUTF8Edit>(236);
    auto* second = dialog.GetDlgItem<CUTF8Edit>(237);
    auto* check = dialog.GetDlgItem<QCheckBox>(238);
    EXPECT_FALSE(first->isEnabled());
    check->setChecked(true);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(second->isEnabled());
    first->SetWindowTextUTF8("Zo\xC3\xAB-s3cret");
    // Differs from the first text only in the case of its last letter, so the comparison has to be
    // case-sensitive.
    second->SetWindowTextUTF8("Zo\xC3\xAB-s3creT");
    int result = -1;
    // DoModal blocks until the dialog closes, so both OK presses are queued beforehand and run
    // inside its loop. The first one must leave the dialog open; the second, with equal texts,
    // ends the loop.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.OnOK();
        EXPECT_TRUE(dialog.isVisible());
        SaveScreenshot(dialog, "set-password");
        second->SetWindowTextUTF8("Zo\xC3\xAB-s3cret");
        dialog.OnOK();
    });
    result = dialog.DoModal();
    EXPECT_EQ(result, IDOK);
    // Exactly one box: the second OK adds none.
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Password: The passwords you typed do not match.\r\nType the new "
                                                "password in both text boxes."});
    // Waits for the request to be traced first, because the absence of the password proves nothing
    // before that.
    ASSERT_TRUE(host.RunUntil([&] { return trace.Contains("MODIFY_PASSWORD"); }, 5s)) << trace.Joined();
    // Searches for the plain ASCII part of the password, which would be found however the trace
    // writes the accented letter.
    EXPECT_FALSE(trace.Contains("s3cret")) << trace.Joined();
    EXPECT_TRUE(host.ShutDown());
}

TEST_F(ShellDialogsTest, LanguageSplashAndAboutShowTheirTexts)
{
    {
        CLanguageDialog dialog(nullptr, nullptr);
        dialog.Create();
        auto* list = dialog.GetDlgItem<CUTF8ComboBox>(200);
        ASSERT_GE(list->count(), 1);
        EXPECT_EQ(list->currentText().toStdString(), "English");
        std::string caption;
        dialog.GetWindowTextUTF8(caption);
        EXPECT_EQ(caption, "Select Language");
        dialog.show();
        SaveScreenshot(dialog, "language-dialog");
        // The current language again: the dialog closes and nothing goes to the (absent) kernel.
        QTimer::singleShot(0, &dialog, [&] { dialog.OnOK(); });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    {
        // No one closes the splash here: DoModal returns when it ends by itself. The lower bound
        // checks that it stays up for about two seconds, and the wide upper bound leaves room for
        // a slow machine.
        CSplashDlg splash(nullptr);
        const auto start = std::chrono::steady_clock::now();
        // Taken from a timer because the splash is on screen only while DoModal runs.
        QTimer::singleShot(100, &splash, [&] { SaveScreenshot(splash, "splash"); });
        EXPECT_EQ(splash.DoModal(), IDOK);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 1900ms);
        EXPECT_LT(took, 10s);
        EXPECT_EQ(splash.size(), QSize(480, 300));
        EXPECT_EQ(splash.GetDlgItem<CZTLStatic>(233)->text().toStdString(), "Build d36e844");
    }
    {
        // The key's range runs from white upwards, so only white is cut away.
        QImage card(20, 10, QImage::Format_RGB32);
        card.fill(Qt::white);
        // Close to white but not white, so it must stay in the region together with the two dark
        // pixels: x 5 to 7 in row 5, a strip of 3 by 1.
        card.setPixel(5, 5, qRgb(250, 250, 250));
        card.setPixel(6, 5, qRgb(10, 10, 10));
        card.setPixel(7, 5, qRgb(10, 10, 10));
        const QRegion region = CSplashDlg::CreateRegionFromBitmap(card, 0xFFFFFF, 0x101010);
        EXPECT_EQ(region, QRegion(5, 5, 3, 1));
    }
    {
        CAboutDlg about(nullptr, "Announcer");
        about.Create();
        EXPECT_EQ(about.GetDlgItem<CZTLStatic>(252)->text().toStdString(), "Announcer");
        EXPECT_EQ(about.GetDlgItem<CZTLStatic>(261)->text().toStdString(), "Release 2026-09-01");
        EXPECT_EQ(about.GetDlgItem<CZTLStatic>(180)->text().toStdString(), "Ravelo");
        const std::string agreement = CAboutDlg::AgreementText();
        // A match at position 0 means that the text begins with the product name.
        EXPECT_EQ(agreement.rfind("Ravelo", 0), 0u);
        EXPECT_NE(agreement.find("(Press CTRL+C to copy this text to the clipboard)"), std::string::npos);
        about.show();
        SaveScreenshot(about, "about-box");
    }
}

}  // namespace
}  // namespace ravelo::test
