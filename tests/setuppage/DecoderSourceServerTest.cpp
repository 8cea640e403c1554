// A console on the real RaveloServer while the server's decoder source changes both ways: the
// server ends and starts again with the appliance connection on, then off, the console linking
// to it again each time. The decoder passing list's decimals, the decoder settings dialog's
// appliance mode and the transponder-translation dialog's N6 tasks follow the server's source,
// the translation dialog while it stays open; the console's own package flag stays off.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/DecoderPage/widgets/DMPassingListCtrl.h"
#include "Libraries/DecoderPage/widgets/DecoderDialogs.h"
#include "Libraries/DecoderPage/widgets/DecoderSettingsDialog.h"
#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "Libraries/RegistrationPage/TranslationsDialog.h"
#include "console/controls/ZTLTasksControl.h"
#include "framework/data/BasePassing.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/kernel/Package.h"
#include "tests/decoderwidgets/DecoderSpecs.h"
#include "tests/setuppage/SetupConsoleFixture.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

CBaseModule* MakeSourceModule() { return new SetupConsoleModule(); }

class DecoderSourceServerTest : public SetupConsoleServerTest {
protected:
    // The server again with the appliance connection on or off; true once the console's
    // decoder-manager client is registered with it and knows its source.
    bool RestartServer(bool appliance)
    {
        StopServer();
        std::filesystem::create_directories(m_environment.DataFolder() + "Config");
        WriteWholeFile(m_environment.DataFolder() + "Config/Server.xml",
                       std::string("<?xml version=\"1.0\"?>\r\n<Kernel><KORConnection>") +
                           (appliance ? "enabled" : "disabled") + "</KORConnection></Kernel>\r\n");
        if (StartServerListening(m_environment, m_server, "server") != ServerStart::kListening ||
            !WaitUntil([&] { return CanConnect(m_environment.kernelPort); }, kProgramWait))
            return false;
        m_console->kernel.Kernel().OpenConnection(Loopback(), m_environment.kernelPort);
        return Pump([&] { return Module()->DM()->IsRegistered() && Module()->DM()->IsApplianceSource() == appliance; },
                    60000);
    }
    // The time-of-day text of a passing at 10:00:00.12345 in the decoder passing list.
    static std::string PassingTime(CDMComm& comm)
    {
        CDMPassingListCtrl list;
        list.Init(&comm, false);
        CObjectVector<CBasePassing> passings;  // holds, not owns: the list copies what it shows
        CBasePassing passing;
        passing.m_timeOfDay = 36'000'123'450;
        passings.Add(&passing);
        list.OnPassings(&passings);
        return list.GetItemCount() == 1 ? list.GetItemTextUTF8(0, 1) : std::string("no row");
    }
    // Whether the decoder settings dialog opens in appliance mode: the timing page then hides the
    // values the appliance keeps to itself.
    static bool SettingsInApplianceMode(CDMComm& comm)
    {
        CDecoderSettingsDialog dialog(&comm, MakeDecoder({.id = 1, .port = 11, .timeline = 1, .name = "AMB"}), nullptr,
                                      nullptr);
        dialog.Create();
        return static_cast<CZTLDialog*>(dialog.GetTimingPage())->GetDlgItem<QWidget>(16612)->isHidden();
    }
    static std::vector<int> Tasks(const CTranslationsDialog& dialog)
    {
        std::vector<int> commands;
        for (const auto& group : dialog.GetTasks()->GetGroups())
            for (const auto& task : group->m_tasks)
                commands.push_back(task->m_nCommand);
        return commands;
    }
    static bool HasN6Tasks(const CTranslationsDialog& dialog)
    {
        const std::vector<int> commands = Tasks(dialog);
        const int import = static_cast<int>(CTranslationsDialog::kImportFromN6);
        const int exported = static_cast<int>(CTranslationsDialog::kExportToN6);
        const bool hasImport = std::find(commands.begin(), commands.end(), import) != commands.end();
        const bool hasExport = std::find(commands.begin(), commands.end(), exported) != commands.end();
        EXPECT_EQ(hasImport, hasExport);
        return hasImport && hasExport;
    }
};

TEST_F(DecoderSourceServerTest, ThePassingListTheSettingsDialogAndTheTranslationTasksFollowTheServersSource)
{
    static const bool registered = [] {
        InstallDecoderDialogs();  // the settings dialog's templates and texts
        return RegisterLanguageTable(RegistrationLanguageTable());
    }();
    (void)registered;
    StartConsole(&MakeSourceModule, false);
    ASSERT_FALSE(HasFatalFailure());
    CDMComm& dm = *Module()->DM();
    ASSERT_FALSE(dm.IsApplianceSource());
    CTranslationsDialog translations(Module(), Module()->RMComm(), &dm);
    ASSERT_TRUE(translations.Create());
    translations.show();
    struct SStep {
        bool appliance;
        const char* time;
    };
    // The server as it started, then with the appliance, then without again.
    const SStep steps[] = {{false, "10:00:00.123"}, {true, "10:00:00.1234"}, {false, "10:00:00.123"}};
    bool first = true;
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.appliance ? "appliance" : "decoders");
        if (!first) {
            ASSERT_TRUE(RestartServer(step.appliance)) << m_server->Err();
        }
        first = false;
        EXPECT_FALSE(g_pPackage != nullptr && g_pPackage->IsKORConnectionEnabled()) << "the console's own flag";
        EXPECT_EQ(PassingTime(dm), step.time);
        EXPECT_EQ(SettingsInApplianceMode(dm), step.appliance);
        EXPECT_EQ(HasN6Tasks(translations), step.appliance);
        SaveScreenshot(translations,
                       std::string("decoder_source_translations_") + (step.appliance ? "appliance" : "decoders"));
    }
}

}  // namespace
}  // namespace ravelo::test
