#pragma once
// A real RaveloServer on loopback with a race of six run by RaveloTrackSim, seen by a race
// set-up console on the test thread whose client the results console's panes and page use. The
// race's competitors are numbered 1 to 6, named "Driver <n>", registered "R<n>", with
// transponders from kFirstTransponder. The console's commands: "results" and "order" (the race's
// results view), "merge" (a merge "Both" of the race, not calculated, whose competitors are
// qualified up to position 3), "calculate" and "live" (the merge's calculation asked for, live
// the second time), "final" (a group "Finals" of the event with a run "Final" holding "R1" and
// "R3" already, and "X" with the transponder of the race's number 2), "provisional" (the race's
// results provisional), "points" (n points for number n), "grid" (the race's starting grid
// made), "rename" (the race renamed "Race A"), "delete" (the race deleted). The console's decoder-manager client follows the
// server's module 3 and counts the passing notices (92) that reach it.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "Libraries/Printing/PrintingLanguageTexts.h"
#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "Libraries/ResultPage/panes/ResultPanesLanguageTexts.h"
#include "Libraries/Wizards/MergeDefinition.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "console/shell/DialogLib.h"
#include "framework/data/Merge.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "framework/views/TTView.h"
#include "platform/MessageBox.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/Files.h"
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
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand || msg->GetSourceModule() != DECODER_MANAGER_MODULE)
            return RaceSetupModule::HandleMessage(msg);
        m_passingNotices += msg->GetType() == DM_PASSING ? 1 : 0;
        m_dm.OnMessage(*msg);
        return nullptr;
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        RaceSetupModule::OnModuleChanged(moduleId, kernelId, computerId, active);
        m_dm.OnModuleChanged(moduleId, kernelId, computerId, active);
    }
    CRMComm* Comm() const { return m_comm.get(); }
    CDMComm* DecoderComm() { return &m_dm; }
    int PassingNotices() const { return m_passingNotices; }
    CBaseEvent* SimEvent() { return Event(); }
    CBaseRun* RaceOfSim() { return Race(); }
    CMerge* Merge() { return dynamic_cast<CMerge*>(m_comm->GetFirstMerge()); }
    CBaseRun* Final() { return RunNamed("Final"); }
    CBaseEvent* Finals() { return FindGroup("Finals"); }

private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "green" && GiveGreenFlag()))
            return;
        if (line == "competitors" && FollowCompetitors()) {
            for (int k = 1; k <= 6; ++k) {
                CModifyCompetitor* c = RaceRun()->NewCompetitor();
                c->m_number = std::to_string(k);
                c->m_firstName = "Driver";
                c->m_lastName = std::to_string(k);
                c->m_name = "Driver " + std::to_string(k);
                c->m_registration = "R" + std::to_string(k);
                c->m_transponders = {kFirstTransponder - 1 + static_cast<uint32_t>(k)};
            }
            RaceRun()->Commit(7, 0);
            return;
        }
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
        } else if (line == "final") {
            CData& data = Data();
            CModifyEvent* group = data.NewEvent(nullptr);
            group->m_name = "Finals";
            group->m_parentId = Event()->m_id;
            group->m_trackId = Track()->m_id;
            data.Commit(20, 0);
        } else if (line == "final run" && FindGroup("Finals") != nullptr) {
            CData& data = Data();
            CModifyRun* run = data.NewRun(data.GetDefaultRun());
            run->m_name = "Final";
            run->m_eventId = FindGroup("Finals")->m_id;
            run->m_type = CBaseRun::kTypeRace;
            data.Commit(21, 0);
        } else if (line == "final competitors" && RunNamed("Final") != nullptr) {
            const uint32_t final = RunNamed("Final")->m_id;
            m_final.AttachSubject(dynamic_cast<CCompetitorsSubject*>(RunNamed("Final")));
            const std::tuple<const char*, const char*, uint32_t> entries[] = {
                {"R1", "Old 1", 9001}, {"R3", "Old 3", 9003}, {"X", "Holder", kFirstTransponder + 1}};
            for (const auto& [registration, name, transponder] : entries) {
                CModifyCompetitor* c = m_comm->NewCompetitor(final);
                c->m_number = registration;
                c->m_name = name;
                c->m_lastName = name;
                c->m_registration = registration;
                c->m_transponders = {transponder};
            }
            m_comm->Commit(22, 0);
        } else if (line == "delete") {
            Data().ModifyRun(Race())->m_flags |= CBaseRun::kFlagDeleted;
            Data().Commit(25, 0);
        } else if (line == "provisional" || line == "grid" || line == "rename") {
            CModifyRun* run = Data().ModifyRun(Race());
            if (line == "provisional")
                run->SetResultStatus(2);
            else if (line == "grid")
                run->m_parameters.SetString("StartingGridCreated", "1");
            else
                run->m_name = "Race A";
            Data().Commit(23, 0);
        } else if (line == "points") {
            for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(Race()->m_id); c != nullptr;
                 c = m_comm->GetNextCompetitor(Race()->m_id))
                m_comm->ModifyCompetitor(Race()->m_id, c->m_id)->m_points = std::atof(c->m_number.c_str());
            m_comm->Commit(24, 0);
        }
        Note("done " + line);
    }

    CBaseEvent* FindGroup(const std::string& name)
    {
        for (CBaseEvent* e = m_comm->GetFirstEvent(); e != nullptr; e = m_comm->GetNextEvent())
            if (e->GetName() == name)
                return e;
        return nullptr;
    }

    // Keeps the final's competitors loaded.
    struct SHolder : CCompetitorsObserver {
    } m_final;
    // The view is refreshed only while it is observed.
    struct SWatcher : CTTViewObserver {
        void OnViewUpdate(int, CTTView&) override {}
    } m_watcher;
    CTTView* m_results = nullptr;
    CDMComm m_dm{this};
    int m_passingNotices = 0;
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
            // The event picker's caption and the print task.
            RegisterLanguageTable(DiagnosticsLanguageTable());
            RegisterLanguageTable(PrintingLanguageTable());
            return true;
        }();
        (void)registered;
        UseEnglishTexts();
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t type) {
            asked.push_back(caption + ": " + text);
            return answers.empty() ? platform::DefaultMessageBoxButton(type) : Next();
        });
        if (korConnection) {
            std::filesystem::create_directories(environment.DataFolder() + "Config");
            WriteWholeFile(environment.DataFolder() + "Config/Server.xml",
                           "<?xml version=\"1.0\"?>\r\n<Kernel><KORConnection>enabled</KORConnection></Kernel>\r\n");
        }
        server = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
        ASSERT_TRUE(server->Started());
        ASSERT_EQ(WaitServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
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

    // Set before SetUp: the server's module 3 is the KOR connection's virtual decoder manager.
    bool korConnection = false;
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
