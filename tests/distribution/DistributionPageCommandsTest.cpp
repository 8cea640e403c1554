// The distribution page's scoreboard commands as module 32 receives them, on a data-feed proxy
// and a result-manager client of a bound test module (module 5 scripted): refresh with and
// without a run, F2, reset, a run chosen in the run box, and nothing while module 32 is away.

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/DatafeedComm.h"
#include "Libraries/DistributionPage/Page/DistributionPage.h"
#include "console/controls/Profile.h"
#include "console/widgets/RMRunComboBox.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Message.h"
#include "framework/views/RMComm.h"
#include "tests/feeds/ScriptedResultManager.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// Drives the page by direct calls and compares the exact text of what leaves the bound module for
// module 32. The fixture builds a chain: a recorder on the module, a client filled by a scripted
// result manager, a data-feed proxy, and the page on top of both. The test first brings module 32
// up, then runs a table of steps that share the page's state, draining the recorder after each,
// and finally takes the module down. No event loop runs in between, so a command has to be sent
// within the call that triggers it.
constexpr uint32_t kEventId = 0x80000001;
constexpr uint32_t kRunId = 0x40000001;
// A second run, so that a choice in the run box and the console's own choice give different ids in
// the sent text.
constexpr uint32_t kOtherRunId = 0x40000002;
// OnModuleChanged takes this as two 32-bit halves, low half first; here both are 0x0000000A.
constexpr int64_t kServer = 0x0000000A0000000All;
constexpr uint16_t kDataFeed = 32;

class DistributionPageCommands : public ::testing::Test {
protected:
    DistributionPageCommands()
    {
        QtTestApp();
        AppProfile().SetPath("");
        // Written before the page exists: the app feed counts as on when the profile has no value.
        AppProfile().WriteProfileInt("Modules\\Distribution", "ProBufFeedEnabled", 0);
        RegisterDistributionPage();
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        m_rm = std::make_unique<CScriptedResultManager>(*m_comm, m_sent);
        SDataSet set;
        set.events = {{kEventId, "Sim", "S"}};
        set.runs = {{kRunId, kEventId, "Race", "R", 2, CBaseRun::kFlagAlwaysSet},
                    {kOtherRunId, kEventId, "Heat", "H", 2, CBaseRun::kFlagAlwaysSet}};
        // The data set has to be delivered before GetEvent and GetRun can find the ids below.
        m_rm->Connect(set);
        m_datafeed = std::make_unique<CDatafeedComm>(&m_module, kDataFeed);
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(1200, 700);
        m_page = std::make_unique<CDistributionPage>(m_comm.get(), m_datafeed.get(), nullptr);
        m_page->CreatePage(m_frame.get());
        // An event is selected but no run, which the first steps of the test rely on.
        m_page->SelectEvent(m_comm->GetData()->GetEvent(kEventId));
    }
    // The page goes first, while the frame it was created in and the two clients it was given as
    // raw pointers still exist.
    ~DistributionPageCommands() override { m_page.reset(); }
    // Module 32 of another computer comes up and answers the registration.
    void ModuleUp()
    {
        m_datafeed->OnModuleChanged(kDataFeed, 9, static_cast<uint32_t>(kServer), static_cast<uint32_t>(kServer >> 32),
                                    true);
        // Addressed to the same module, kernel and computer numbers that m_sent was bound with.
        CMessage answer(CDatafeedComm::kSubscribe, 0x38, 77, kTestComputer);
        answer.WriteText("timing-server").Write(uint32_t{0}).Write(uint32_t{0});
        // Back to the start, so that the proxy reads the fields from the name on.
        answer.Rewind();
        m_datafeed->OnMessage(&answer);
        ASSERT_TRUE(m_datafeed->IsAvailable());
    }
    // What went to module 32 since the last call: "<type>" or "<type> <run id in hex>".
    std::vector<std::string> ToModule32()
    {
        std::vector<std::string> lines;
        const std::vector<CMessage*> sent = m_sent.Messages();
        // Each message is visited once, so reading the run id out of it cannot disturb a later
        // call.
        for (size_t i = m_seen; i < sent.size(); ++i) {
            CMessage& m = *sent[i];
            if (m.GetDestModule() != kDataFeed)
                continue;
            std::string line = std::to_string(m.GetType());
            if (m.GetType() == CDatafeedComm::kSelectRun) {
                uint32_t run = 0;
                m.Read(run);
                // A space, eight digits and the terminating zero take 10 of the 16 bytes; run
                // 0x40000002 gives "532 40000002".
                char hex[16];
                std::snprintf(hex, sizeof hex, " %08X", run);
                line += hex;
            }
            lines.push_back(line);
        }
        // Moves past messages for other modules too, so a later call starts behind everything
        // recorded so far.
        m_seen = sent.size();
        return lines;
    }

    // Declared in order of dependence: members are destroyed in reverse, so each goes before those
    // it points to.
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
    std::unique_ptr<CScriptedResultManager> m_rm;
    std::unique_ptr<CDatafeedComm> m_datafeed;
    std::unique_ptr<QWidget> m_frame;
    std::unique_ptr<CDistributionPage> m_page;
    size_t m_seen = 0;
};

TEST_F(DistributionPageCommands, TheScoreboardCommandsReachModule32)
{
    ModuleUp();
    // Drops what the registration sent, or the first step would see it as its own.
    ToModule32();
    using P = CDistributionPage;
    const auto runBox = [this](uint32_t runId) {
        auto* box = m_page->GetDlgItem<CRMRunComboBox>(P::kRunBox);
        box->SelectRun(m_comm->GetData()->GetRun(runId));
        m_page->OnRunBoxChanged();
    };
    // The order matters: "refresh of the run" repeats the run box's choice, and the last F2 shows
    // that the console's selection, silent in itself, replaced that run.
    const struct {
        const char* step;
        std::function<void()> act;
        std::vector<std::string> sent;
    } steps[] = {
        {"refresh without a run", [&] { m_page->OnCommand(P::kRefresh); }, {"532 FFFFFFFF"}},
        {"F2 without a run", [&] { m_page->OnHotKey(P::kKeyF2, 0); }, {"532 FFFFFFFF"}},
        {"another key", [&] { m_page->OnHotKey(P::kKeyF2 + 1, 0); }, {}},
        {"hold without a run", [&] { m_page->OnCommand(P::kHold); }, {}},
        {"reset", [&] { m_page->OnCommand(P::kReset); }, {"533"}},
        {"the run box", [&] { runBox(kOtherRunId); }, {"532 40000002"}},
        {"refresh of the run", [&] { m_page->OnMenuCommand(P::kRefresh); }, {"532 40000002"}},
        {"the console's run", [&] { m_page->SelectRun(m_comm->GetData()->GetRun(kRunId)); }, {}},
        {"F2 with the run", [&] { m_page->OnHotKey(P::kKeyF2, 0); }, {"532 40000001"}},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(ToModule32(), s.sent) << s.step;
    }
    // Module 32 gone: the commands send nothing.
    m_datafeed->OnModuleChanged(kDataFeed, 9, static_cast<uint32_t>(kServer), static_cast<uint32_t>(kServer >> 32),
                                false);
    // Drops anything the module's leaving caused, so the check below covers the two commands
    // alone.
    ToModule32();
    m_page->OnCommand(P::kRefresh);
    m_page->OnCommand(P::kReset);
    EXPECT_EQ(ToModule32(), std::vector<std::string>{});
}

}  // namespace
}  // namespace ravelo::test
