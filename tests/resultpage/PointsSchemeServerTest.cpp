// The list of scheme files against a real RaveloServer on a fresh data folder: good and bad
// files of "Points/" arrive as schemes or as unreadable, a saved scheme is the server's file
// "Points/Club  A.xml" as an independent reader sees it, and a deleted one is gone.

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Libraries/ResultPage/PointsCallback.h"
#include "Libraries/ResultPage/PointsSchemeList.h"
#include "framework/kernel/BaseModule.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kConsoleModule = 0x38;

void Note(const std::string& line) { TheJournal().Add(line); }

// Commands: "list" (a new list asks for the folder; notes "scheme <name> <points of position 1>"
// per scheme, then "loaded <count> unreadable <count>"), "create <name>" with points 25, 18 and
// DNS fixed at 2.5, then saved, "delete <name>". Notes "files ready" once the file server is known,
// "refused <what>" for a refusal, "done <command>" after each command.
class SchemeConsole : public CBaseModule, public CPointsCallback {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand) {
            std::string line;
            msg->ReadText(line);
            Run(line);
        } else if (msg->GetSourceModule() == CWFComm::kFileServerModule) {
            m_files.HandleMessage(*msg);
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        m_files.OnModuleChanged(moduleId, kernelId, computerId, active != 0);
        if (moduleId == CWFComm::kFileServerModule && m_files.IsConnected())
            Note("files ready");
    }
    void OnSchemesLoaded() override
    {
        for (CPointsScheme* s = m_list->GetFirst(); s != nullptr; s = m_list->GetNext()) {
            std::ostringstream line;
            line << "scheme " << s->GetName() << " "
                 << (s->GetPositionPoints().empty() ? 0.0 : s->GetPositionPoints().front());
            Note(line.str());
        }
        // Last: the test reads the schemes once it sees this line.
        Note("loaded " + std::to_string(m_list->GetCount()) + " unreadable " +
             std::to_string(m_list->GetUnreadable().size()));
    }
    void OnSchemeFileRefused(const std::string& fileName, bool deleting, const std::string&) override
    {
        Note(std::string("refused ") + (deleting ? "delete " : "store ") + fileName);
    }

private:
    void Run(const std::string& line)
    {
        const std::string name = line.find(' ') != std::string::npos ? line.substr(line.find(' ') + 1) : "";
        if (line == "list") {
            m_list = std::make_unique<CPointsSchemeList>(&m_files, this);
            m_list->RequestList();
        } else if (line.rfind("create ", 0) == 0) {
            CPointsScheme* scheme = m_list->CreateScheme(name);
            if (scheme != nullptr) {
                scheme->SetPositionPoints({25, 18});
                scheme->SetOtherMethod(static_cast<uint8_t>(6), CPointsScheme::kMethodFixed);
                scheme->SetOtherPoints(static_cast<uint8_t>(6), 2.5);
                m_list->SaveScheme(*scheme);
            } else {
                Note("not created " + name);
            }
        } else if (line.rfind("delete ", 0) == 0) {
            m_list->DeleteScheme(m_list->FindByName(name));
        }
        Note("done " + line);
    }

    CWFComm m_files{this};
    std::unique_ptr<CPointsSchemeList> m_list;
};

CBaseModule* MakeConsole() { return new SchemeConsole(); }

std::string JournalText()
{
    std::string all;
    for (const std::string& entry : TheJournal().Entries())
        all += entry + "\n";
    return all;
}

TEST(PointsSchemeServerTest, SchemeFilesComeAndGoThroughTheServersFileModule)
{
    ServerEnvironment environment;
    const std::string points = environment.DataFolder() + "Points/";
    std::filesystem::create_directories(points + "Old");
    WriteWholeFile(points + "Cup.xml",
                   "<POINTS name=\"Cup\" assigntype=\"0\"><POS pos=\"1\" points=\"12,5\"/></POINTS>");
    WriteWholeFile(points + "old.xml.bak", "<POINTS name=\"Backup\"><POS pos=\"1\" points=\"7\"/></POINTS>");
    WriteWholeFile(points + "Old/Inner.xml", "<POINTS name=\"Inner\"/>");
    WriteWholeFile(points + "results.csv", "1;2;3");
    WriteWholeFile(points + "Cut.xml", "<POINTS name=\"Cut\"><POS pos=\"1\" poi");
    WriteWholeFile(points + "Root.xml", "<SCHEME name=\"Root\"/>");
    WriteWholeFile(points + "Latin.xml", "<POINTS name=\"Z\xfcrich\"><POS pos=\"1\" points=\"3\"/></POINTS>");
    WriteWholeFile(points + "Abc.xml", "<POINTS name=\"Abc\"><POS pos=\"1\" points=\"abc\"/></POINTS>");
    WriteWholeFile(points + "Huge.xml", "<POINTS name=\"Huge\">" + std::string(20 << 20, ' ') + "</POINTS>");

    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server", {}, {{"RAVELO_COMPUTER_ID", "0x0000123456789ABC"}}),
              ServerStart::kListening)
        << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
    SClientConsole console(kConsoleModule, &MakeConsole);
    console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(console.kernel.WaitFor("files ready", kProgramWait)) << JournalText();

    console.Command("list");
    ASSERT_TRUE(console.kernel.WaitFor("done list", kProgramWait));
    ASSERT_TRUE(WaitUntil([] { return JournalText().find("loaded ") != std::string::npos; }, kProgramWait))
        << JournalText();
    const std::string listed = JournalText();
    EXPECT_NE(listed.find("scheme Cup 12.5\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("scheme Backup 7\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("scheme Abc 0\n"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Inner"), std::string::npos) << listed;
    EXPECT_NE(listed.find("unreadable "), std::string::npos);
    EXPECT_EQ(listed.find("unreadable 0\n"), std::string::npos) << "the cut and wrong-root files are unreadable\n"
                                                                << listed;

    console.Command("create Club: A");
    ASSERT_TRUE(console.kernel.WaitFor("done create Club: A", kProgramWait));
    const std::string saved = points + "Club  A.xml";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(saved); }, kProgramWait)) << JournalText();
    std::string output;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return RunCommand(std::string(PYTHON_PATH) + " " + READER_PATH + " '" + saved + "'", output) == 0 &&
                   output.find("other NOT_CLASSIFIED") != std::string::npos;
        },
        kProgramWait))
        << output;
    EXPECT_NE(output.find("name Club  A\n"), std::string::npos) << output;
    EXPECT_NE(output.find("pos 2 18\n"), std::string::npos) << output;
    EXPECT_NE(output.find("other DNS 1 2.5\n"), std::string::npos) << output;
    console.Command("create club: a");
    EXPECT_TRUE(console.kernel.WaitFor("done create club: a", kProgramWait));
    EXPECT_EQ(SClientConsole::Count("not created club: a"), 1) << "the name differs from Club  A only by case";

    console.Command("delete Club  A");
    ASSERT_TRUE(console.kernel.WaitFor("done delete Club  A", kProgramWait));
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(saved); }, kProgramWait));
    EXPECT_EQ(JournalText().find("refused"), std::string::npos) << JournalText();
}

}  // namespace
}  // namespace ravelo::test
