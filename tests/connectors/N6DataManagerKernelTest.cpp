// Module 19 in a server kernel of this process beside the real data manager (4) and result
// manager (5), with a module 3 that notes what it is sent and a console main module (0x38)
// that sets a race up through module 5 and switches the export with the console's client of
// module 19. The competitor records module 3 gets are read back by an independent Python
// reader of the record.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/BasePassing.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyPassing.h"
#include "framework/views/N6DataComm.h"
#include "server/DataManager.h"
#include "server/connectors/N6DataConnector.h"
#include "server/connectors/N6DataManager.h"
#include "server/results/ResultManager.h"
#include "tests/connectors/ExportConsole.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kConsoleMain = CN6DataManager::kConsoleMainModule;
constexpr uint16_t kDecoderManager = 3;

// Module 3 of the kernel: notes each competitor record as "312 <payload in hex>" and each flag
// code as "326 <code>"; it answers nothing.
class RecordingDecoderManager : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == CN6DataConnector::kCompetitorRecord) {
            Note("312 " + Hex(std::string(reinterpret_cast<const char*>(msg->GetData()), msg->GetLength())));
        } else if (msg->GetType() == CN6DataConnector::kFlagCode) {
            uint32_t code = 0;
            msg->Read(code);
            Note("326 " + std::to_string(code));
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
};

CBaseModule* MakeRecordingDecoderManager() { return new RecordingDecoderManager(); }

std::string JournalText()
{
    std::string all;
    for (const std::string& entry : TheJournal().Entries())
        all += entry + "\n";
    return all;
}

// The journal's entries that start with prefix, the prefix taken off.
std::vector<std::string> Noted(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& entry : TheJournal().Entries())
        if (entry.starts_with(prefix))
            found.push_back(entry.substr(prefix.size()));
    return found;
}

// The competitor records noted so far, one line each as the Python reader prints them.
std::vector<std::string> ReadRecords(const TempFolder& folder)
{
    std::string bytes;
    for (const std::string& hex : Noted("312 "))
        bytes += FromHex(hex);
    const std::string file = folder.Path() + "/records.bin";
    WriteWholeFile(file, bytes);
    std::string output;
    const std::string command = std::string(N6_PYTHON) + " " + RAVELO_SOURCE_DIR +
                                "/tests/connectors/read_competitor_export.py '" + file + "' 2>&1";
    if (RunCommand(command, output) != 0)
        return {"reader failed: " + output};
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The record line of an entrant as its competitor row gives it: the main transponder, then the
// texts, the further transponders cut or filled to two.
std::string RecordLine(const SEntrant& entrant, const std::string& last)
{
    std::string line = std::to_string(entrant.transponders[0]) + "|" + entrant.number + "|" + entrant.first + "|" +
                       last + "|GT|R" + entrant.number + "|D" + entrant.number;
    for (size_t i = 1; i <= 2; ++i)
        line += "|" + (i < entrant.transponders.size() ? std::to_string(entrant.transponders[i]) : std::string());
    line += "|0";
    for (int i = 0; i < 8; ++i)
        line += "|a" + std::to_string(i);
    return line + "|L" + entrant.number;
}

class N6DataManagerKernelTest : public ::testing::Test {
protected:
    N6DataManagerKernelTest() : m_kernel(CPackage::kProgramServer, FastLink())
    {
        ModuleDescriptor decoderManager;
        decoderManager.moduleId = kDecoderManager;
        std::snprintf(decoderManager.name, sizeof decoderManager.name, "Recording decoder manager");
        decoderManager.factory = &MakeRecordingDecoderManager;
        ModuleDescriptor console;
        console.moduleId = kConsoleMain;
        std::snprintf(console.name, sizeof console.name, "Main");
        console.factory = &MakeExportConsole;
        const ModuleDescriptor modules[] = {GetDataManagerModule(), GetResultManagerModule(), decoderManager,
                                            GetN6DataManagerModule(), console};
        for (const ModuleDescriptor& d : modules) {
            m_kernel.Kernel().AddModule(d);
            m_kernel.Kernel().StartModule(d.moduleId, true);
        }
        // The probe and the five.
        m_kernel.Host().RunUntil([&] { return m_kernel.Host().initialized.size() == 6; });
    }

    void Command(const std::string& text)
    {
        auto* command = new CMessage(kCommand, kConsoleMain, 0, 0);
        command->WriteText(text);
        PostFromTest(m_kernel.Kernel(), command);
    }
    bool WaitFor(const std::string& entry) { return m_kernel.WaitFor(entry, 20s); }
    bool WaitRecords(size_t count)
    {
        return m_kernel.Host().RunUntil([&] { return Noted("312 ").size() >= count; }, 20s);
    }
    std::string SettingsFile() { return m_kernel.Env().DataFolder() + "/Config/Module0013.xml"; }

    LocalKernel m_kernel;
    TempFolder m_folder{"n6export"};
};

// The switch goes to every console main module and into module 19's settings at once. With the
// export on, the followed run's competitors go to module 3 once each as the run becomes active,
// then one record per competitor a change touches; the run's flags go as codes 3, 5 and 0 after
// the 1 of its start.
TEST_F(N6DataManagerKernelTest, TheActiveRunsCompetitorsAndFlagsReachModuleThree)
{
    // Module 19 coming up tells the console its switch.
    ASSERT_TRUE(WaitFor("599 0")) << JournalText();
    ASSERT_TRUE(WaitFor("track 0 - ctx 0 0")) << JournalText();
    Command("export 1");
    ASSERT_TRUE(WaitFor("599 1")) << JournalText();
    EXPECT_NE(ReadWholeFile(SettingsFile()).find("<ExportCompetitorsToN6>1</ExportCompetitorsToN6>"), std::string::npos)
        << ReadWholeFile(SettingsFile());

    for (const auto& [command, seen] :
         std::vector<std::pair<std::string, std::string>>{{"track", "track 1 Sim ctx 0 0"},
                                                          {"event", "event 1 Sim ctx 3 0"},
                                                          {"run", "run 1 Race active 0 ctx 4 0"},
                                                          {"competitors", "competitors 1 ctx 7"}}) {
        Command(command);
        ASSERT_TRUE(WaitFor(seen)) << command << "\n" << JournalText();
    }
    // No run is followed before one is active.
    EXPECT_TRUE(Noted("312 ").empty()) << JournalText();
    Command("start");
    ASSERT_TRUE(WaitFor("run 2 Race active 1 ctx 5 0")) << JournalText();
    ASSERT_TRUE(WaitRecords(std::size(kEntrants))) << JournalText();
    std::vector<std::string> expected;
    for (const SEntrant& entrant : kEntrants)
        expected.push_back(RecordLine(entrant, entrant.last));
    EXPECT_EQ(ReadRecords(m_folder), expected);

    Command("change");
    ASSERT_TRUE(WaitRecords(std::size(kEntrants) + std::size(kChanged))) << JournalText();
    for (const SEntrant& entrant : kEntrants)
        for (const char* number : kChanged)
            if (std::string(entrant.number) == number)
                expected.push_back(RecordLine(entrant, std::string(entrant.last) + "-new"));
    EXPECT_EQ(ReadRecords(m_folder), expected);

    // Yellow, the finish, then a flag of no code, each at a later second of the day.
    struct SFlag {
        uint32_t bits;
        const char* code;
    };
    int64_t second = 1;
    for (const SFlag& flag : {SFlag{2, "3"}, SFlag{16, "5"}, SFlag{3, "0"}}) {
        Command("flag " + std::to_string(flag.bits) + " " + std::to_string(second++));
        EXPECT_TRUE(WaitFor(std::string("326 ") + flag.code)) << flag.bits << "\n" << JournalText();
    }
    EXPECT_EQ(Noted("326 "), (std::vector<std::string>{"1", "3", "5", "0"}));
    // No record more: the flags changed no competitor.
    EXPECT_EQ(Noted("312 ").size(), std::size(kEntrants) + std::size(kChanged));
}

}  // namespace
}  // namespace ravelo::test
