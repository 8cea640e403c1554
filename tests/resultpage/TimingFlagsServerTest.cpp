// The timing page's flag buttons and its run information on a real RaveloServer, the race still
// running after a RaceTrackSim race of six: flags given through the run control (as the buttons
// and function keys give them) reach the server as lap-view rows, and the buttons follow the
// server's run information for each flag; the elapsed time runs on whatever the flag.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Libraries/TimingPage/PassingView.h"
#include "Libraries/TimingPage/RunControlDialog.h"
#include "console/controls/ZTLButton.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "tests/resultpage/ResultsConsoleFixture.h"

namespace ravelo::test {
namespace {

constexpr int64_t kNow = INT64_MAX;

class TimingFlagsServerTest : public ResultsConsoleFixture {
protected:
    void SetUp() override
    {
        ResultsConsoleFixture::SetUp();
        if (HasFatalFailure())
            return;
        CRMComm* comm = g_resultsConsole->Comm();
        race = g_resultsConsole->RaceOfSim();
        ASSERT_NE(race, nullptr);
        ASSERT_NE(race->m_flags & CBaseRun::kFlagActive, 0u) << "the race is no longer running";
        view = std::make_unique<CPassingView>();
        view->resize(600, 300);
        view->Init(g_resultsConsole, comm, nullptr, nullptr);
        view->SetRun(race);
        view->show();
        control = std::make_unique<CRunControlDialog>();
        control->Initialize(g_resultsConsole, comm, nullptr, nullptr, nullptr, nullptr);
        control->SetRun(race);
        runInfo = comm->GetView("lgView_RunInfo", false, CParameters("UniqueID", race->m_id), 0);
        ASSERT_NE(runInfo, nullptr);
        watcher.AttachView(runInfo);
    }
    void TearDown() override
    {
        watcher.DetachView(runInfo);
        control.reset();
        view.reset();
        ResultsConsoleFixture::TearDown();
    }
    std::string Cell(const char* key) const
    {
        if (runInfo == nullptr || runInfo->GetOrderedRows().empty())
            return {};
        const CTTViewCell* cell = runInfo->GetCell(*runInfo->GetOrderedRows().front(), key);
        return cell != nullptr && cell->GetText() != nullptr ? cell->GetText() : "";
    }
    int Flag() const
    {
        const CTTViewCell* cell = runInfo != nullptr && !runInfo->GetOrderedRows().empty()
                                      ? runInfo->GetCell(*runInfo->GetOrderedRows().front(), "lgHeader_Flag")
                                      : nullptr;
        return cell != nullptr ? static_cast<int>(cell->GetInt()) : -1;
    }
    // Warm-up, green, yellow, yellow not counting, red, white, finish, stop.
    std::array<bool, 8> Buttons() const
    {
        std::array<bool, 8> on{};
        for (size_t k = 0; k < on.size(); ++k)
            on[k] = view->GetFlagButton(static_cast<int>(k))->isEnabled();
        return on;
    }

    struct SWatcher : CTTViewObserver {
        void OnViewUpdate(int, CTTView&) override {}
    } watcher;
    CBaseRun* race = nullptr;
    std::unique_ptr<CPassingView> view;
    std::unique_ptr<CRunControlDialog> control;
    CTTView* runInfo = nullptr;
};

// Each flag in turn from the run control: once the server's run information has it, the buttons
// are those of the flag (the flag in force disabled, the others offered), and the elapsed time
// changes within two seconds under it (not under red).
TEST_F(TimingFlagsServerTest, TheButtonsFollowEachFlagAndTheElapsedTimeRunsOn)
{
    struct SStep {
        const char* name;
        int type;
        std::array<bool, 8> buttons;
        bool clockRuns;  // a red flag stops the race's clock unless the run times during red
    };
    const SStep steps[] = {
        {"yellow", 2, {true, true, false, true, true, true, true, true}, true},
        {"green again", 1, {true, false, true, true, true, true, true, true}, true},
        {"red", 4, {true, true, true, true, false, true, true, true}, false},
        {"yellow after red", 2, {true, true, false, true, true, true, true, true}, true},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        control->AddFlagGuarded(step.type, 0, kNow);
        ASSERT_TRUE(Pump([&] { return Flag() == step.type && Buttons() == step.buttons; }, std::chrono::seconds(10)))
            << "flag " << Flag() << "\n"
            << JournalText();
        if (!step.clockRuns)
            continue;
        const std::string elapsed = Cell("lgHeader_ElapsedTime");
        EXPECT_TRUE(Pump([&] { return Cell("lgHeader_ElapsedTime") != elapsed; }, std::chrono::seconds(2)))
            << "elapsed stood at " << elapsed;
    }
}

}  // namespace
}  // namespace ravelo::test
