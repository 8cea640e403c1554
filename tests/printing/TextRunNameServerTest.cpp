// The text object's run name (data code 5) from a console's result-manager client linked to a
// real RaveloServer: the translation of "lgHeader_No_Current_Run" without an active run, the
// active run's name while it runs, and that name kept after the run ends.

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Libraries/Printing/PrintingLanguageTexts.h"
#include "Libraries/Printing/Text.h"
#include "framework/kernel/Languages.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kConsoleModule = 0x38;

// The race commands of RaceSetupModule, and "runname": notes "runname <text>", the data text
// of a text object of data code 5 that the module keeps, as a template's object is kept.
class RunNameConsole : public RaceSetupModule {
private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line))
            return;
        if (line == "runname") {
            if (!m_text) {
                m_text = std::make_unique<CText>(m_comm.get(), nullptr, CDrawObject::kHeaderOrigin);
                m_text->m_dataCode = CText::kRunName;
            }
            Note("runname " + m_text->ComputeDataText());
            return;
        }
        Note("done " + line);
    }
    std::unique_ptr<CText> m_text;
};

CBaseModule* MakeConsole() { return new RunNameConsole(); }

std::string JournalText()
{
    std::string all;
    for (const std::string& entry : TheJournal().Entries())
        all += entry + "\n";
    return all;
}

TEST(TextRunNameServerTest, TheRunNameFollowsTheActiveRunAndStaysAfterItEnds)
{
    RegisterLanguageTable(PrintingLanguageTable());
    CLanguages languages;
    languages.Init("/nonexistent/");
    LanguagesGuard guard(&languages);
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server", {}, {{"RAVELO_COMPUTER_ID", "0x0000123456789ABC"}}),
              ServerStart::kListening)
        << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();

    SClientConsole console(kConsoleModule, &MakeConsole);
    console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(console.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait)) << JournalText();
    const std::pair<std::string, std::string> steps[] = {
        {"track", "track 1 Sim ctx 0 0"},         {"event", "event 1 Sim ctx 3 0"},
        {"run", "run 1 Race active 0 ctx 4 0"},   {"runname", "runname No current run"},
        {"start", "run 2 Race active 1 ctx 5 0"}, {"runname", "runname Race"},
        {"stop", "run 2 Race active 0 ctx 6 0"},  {"runname", "runname Race"},
    };
    for (const auto& [command, entry] : steps) {
        console.Command(command);
        ASSERT_TRUE(console.kernel.WaitFor(entry)) << command << ": no " << entry << "\n" << JournalText();
    }
}

}  // namespace
}  // namespace ravelo::test
