#pragma once
// A real RaveloServer on loopback with a race of six run by RaveloTrackSim, seen by a race
// set-up console on the test thread whose client the results console's panes and page use. The
// console's commands: "results" and "order" (the race's results view), "merge" (a merge "Both"
// of the race, not calculated, whose competitors are qualified up to position 3), "calculate"
// and "live" (the merge's calculation asked for, live the second time).

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "Libraries/ResultPage/panes/ResultPanesLanguageTexts.h"
#include "Libraries/Wizards/MergeDefinition.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "console/shell/DialogLib.h"
#include "framework/data/Merge.h"
#include "framework/views/TTView.h"
#include "platform/MessageBox.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/views/SimulatedRace.h"

namespace ravelo::test {

class ResultsConsole;
inline ResultsConsole* g_resultsConsole = nullptr;  // on the test thread

class ResultsConsole : public RaceSetupModule {
public:
    static constexpr int kQualifiedUpTo = 3;

    ~ResultsConsole() override { CDialogLib::Destroy(); }
    void OnInitialize() override
    {
        RaceSetupModule::OnInitialize();
        g_resultsConsole = this;
        CDialogLib::Create(this, m_comm.get(), nullptr, nullptr, nullptr);
    }
    CRMComm* Comm() const { return m_comm.get(); }
    CBaseEvent* SimEvent() { return Event(); }
    CBaseRun* RaceOfSim() { return Race(); }
    CMerge* Merge() { return dynamic_cast<CMerge*>(m_comm->GetFirstMerge()); }

private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "green" && GiveGreenFlag()) || (line == "competitors" && AddNumberedCompetitors(6, true)))
            return;
        if (line == "results") {
            CParameters parameters;
            parameters.SetUInt("UniqueID", Race()->m_id);
            m_results = m_comm->GetView("lgView_Results", false, parameters, 0);
            m_results->SetSortColumn("lgHeader_Pos", true);
            m_watcher.AttachView(m_results);
        } else if (line == "order") {
            Note(OrderNote(*m_results));
        } else if (line == "merge") {
            CMergeDefinition definition;
            definition.SetComm(m_comm.get());
            definition.Load(CMergeDefinition::kNoId, Event()->m_id);
            definition.SetName("Both");
            definition.SetType(CMergeDefinition::kTypeBestLap);
            definition.AddItem(Race()->m_id);
            definition.m_requirement = CMergeDefinition::kRequirePosition;
            definition.m_positionLimit = kQualifiedUpTo + 1;
            definition.Commit(0, 0);
        } else if ((line == "calculate" || line == "live") && Merge() != nullptr) {
            CMergeDefinition definition;
            definition.SetComm(m_comm.get());
            definition.Load(Merge()->m_id, CMergeDefinition::kNoId);
            definition.Commit(1, line == "live" ? 1 : 0);
        }
        Note("done " + line);
    }

    // The view is refreshed only while it is observed.
    struct SWatcher : CTTViewObserver {
        void OnViewUpdate(int, CTTView&) override {}
    } m_watcher;
    CTTView* m_results = nullptr;
};

inline CBaseModule* MakeResultsConsole() { return new ResultsConsole(); }

class ResultsConsoleFixture : public ::testing::Test {
protected:
    static constexpr uint16_t kConsoleModule = 0x38;
    static constexpr int kCompetitors = 6;

    void SetUp() override
    {
        QtTestApp();
        static const bool registered = [] {
            RegisterLanguageTable(ConsoleLanguageTable());
            RegisterLanguageTable(WizardsLanguageTable());
            RegisterLanguageTable(RegistrationLanguageTable());
            RegisterLanguageTable(ResultPanesLanguageTable());
            return true;
        }();
        (void)registered;
        UseEnglishTexts();
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t type) {
            asked.push_back(caption + ": " + text);
            return answers.empty() ? platform::DefaultMessageBoxButton(type) : Next();
        });
        server = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
        ASSERT_TRUE(server->Started());
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
        std::filesystem::create_directories(folder.Path() + "/Config");
        AppProfile().SetPath(folder.Path() + "/Config/Ravelo.ini");
        console = std::make_unique<SClientConsole>(kConsoleModule, &MakeResultsConsole, 1);
        ASSERT_TRUE(SetUpRace(*console, environment.kernelPort)) << JournalText();
        ASSERT_TRUE(Step("results", "done results"));
        ASSERT_FALSE(RunSimulatedRace(*console, environment, TRACK_SIM_HOST, kCompetitors,
                                      [this](const std::function<bool()>& done) { return Pump(done); })
                         .empty());
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler({});
        AppProfile().SetPath("");
        console.reset();
        if (server) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        }
    }
    bool Step(const std::string& command, const std::string& note)
    {
        console->Command(command);
        return console->kernel.WaitFor(note);
    }
    // Serves the console's kernel and the window events until done (false when it does not
    // come within the time).
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        return console->kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            timeout);
    }
    int Next()
    {
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    ServerEnvironment environment;
    TempFolder folder;
    // The message boxes' captions and texts, and the answers the next ones give (then the
    // default button).
    std::vector<std::string> asked;
    std::vector<int> answers;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<SClientConsole> console;
};

}  // namespace ravelo::test
