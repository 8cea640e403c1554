// The competitor tracker on a result-manager client fed by a scripted module 5, sending through
// a real app feed server to one loopback client: which lists it follows from the start, when
// the active event changes and when runs change or go, what it sends, and the rule of the
// active event.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/CompetitorTracker.h"
#include "Libraries/DistributionPage/RISTCPServer.h"
#include "framework/data/BaseEvent.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/views/RMComm.h"
#include "tests/feeds/ScriptedResultManager.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// Event ids here have the top bit set and run ids the bit below it. FrameReader prints ids in
// decimal, so 0x80000001 appears as 2147483649 and 0x40000001 as 1073741825 in the expected
// frames.
constexpr uint32_t kEventA = 0x80000001;
constexpr uint32_t kEventAChild = 0x80000003;
constexpr uint32_t kEventB = 0x80000002;
constexpr uint32_t kRunA1 = 0x40000001;  // of A, active
constexpr uint32_t kRunA2 = 0x40000002;  // of A's child event
constexpr uint32_t kRunB1 = 0x40000003;  // of B

// Two top-level events, A with a child, and one run for each of the three events. The argument
// sets the active flag on A or B, and any other id leaves both inactive. Run A1 is active whatever
// the argument, so a test can tell a list kept for its active run from one kept for its event.
SDataSet DataSet(uint32_t activeEvent)
{
    SDataSet set;
    set.tracks.push_back({3, "Ring", "Venue", 1.0, false, {}, {}});
    set.events.push_back(
        {kEventA, "A", "A", CBaseEvent::kNone, 3, activeEvent == kEventA ? CBaseEvent::kFlagActive : uint8_t{0}});
    set.events.push_back(
        {kEventB, "B", "B", CBaseEvent::kNone, 3, activeEvent == kEventB ? CBaseEvent::kFlagActive : uint8_t{0}});
    set.events.push_back({kEventAChild, "A2", "A2", kEventA, 3});
    SRunSpec a1{kRunA1, kEventA, "A1", "A1", CBaseRun::kTypeRace};
    // Or-ed in, so the flags SRunSpec starts with stay set.
    a1.flags |= CBaseRun::kFlagActive;
    set.runs.push_back(a1);
    set.runs.push_back({kRunA2, kEventAChild, "A2", "A2", CBaseRun::kTypeRace});
    set.runs.push_back({kRunB1, kEventB, "B1", "B1", CBaseRun::kTypeRace});
    return set;
}

// Frames read from a socket, as owner ids of competitor views and delete notices.
class FrameReader {
public:
    // The descriptor is borrowed: the reader never closes it, so the owner must outlive its last
    // Read.
    explicit FrameReader(int fd) : m_fd(fd) {}
    // Every frame that came within the time, as "view <id> <rows>" or "delete <id> <ids...>".
    std::vector<std::string> Read(std::chrono::milliseconds time = 300ms)
    {
        // Data does not end the wait early. An empty result therefore means that no complete frame
        // came in the whole period, which the tests for silence rely on; only a closed or failed
        // socket cuts it short.
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{m_fd, POLLIN, 0};
            // The short poll makes the loop look at the deadline again about every 20 ms. A
            // timeout and a poll error are both just tried again.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[65536];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Zero is an orderly close and a negative value an error; what was gathered before is
            // still parsed below.
            if (n <= 0)
                break;
            m_bytes.append(buffer, static_cast<size_t>(n));
        }
        std::vector<std::string> frames;
        while (m_bytes.size() >= 4) {
            uint32_t length = 0;
            // Little-endian: bytes 2C 01 00 00 give 0x2C + 0x100 = 300. The inner cast to uint8_t
            // keeps a byte of 0x80 or more from being sign-extended into the higher bytes where
            // char is signed.
            for (int i = 0; i < 4; ++i)
                length |= static_cast<uint32_t>(static_cast<uint8_t>(m_bytes[i])) << (8 * i);
            // A frame that has only partly arrived stays in m_bytes, and the next Read completes
            // it.
            if (m_bytes.size() < 4 + length)
                break;
            RaveloViews::View view;
            // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
            // returns one. A bad frame fails the test but is still removed, so the loop moves on.
            EXPECT_TRUE(view.ParseFromArray(m_bytes.data() + 4, static_cast<int>(length)));
            m_bytes.erase(0, 4 + length);
            // A message of another kind is consumed without leaving an entry in the result.
            if (view.has_competitor_view()) {
                frames.push_back("view " + std::to_string(view.competitor_view().unique_id()) + " " +
                                 std::to_string(view.competitor_view().competitors_size()));
            } else if (view.has_delete_competitor_message()) {
                std::string line = "delete " + std::to_string(view.delete_competitor_message().unique_id());
                for (uint32_t id : view.delete_competitor_message().competitor_id())
                    line += " " + std::to_string(id);
                frames.push_back(line);
            }
        }
        return frames;
    }

private:
    int m_fd;
    std::string m_bytes;
};

// Makes each new client ready and publishes it to the test. The pointer is atomic so that the
// server may call from another thread while the test polls it.
class Taking : public CRISObserver {
public:
    void OnNewClient(CRISSocket* client) override
    {
        client->SetAcceptData(true);
        client->SetReady(true);
        // Stored last: whoever sees a non-null pointer also sees a client that already accepts
        // data and is ready.
        m_client.store(client);
    }
    std::atomic<CRISSocket*> m_client{nullptr};
};

class CompetitorTrackerTest : public ::testing::Test {
protected:
    // The order matters: the view is defined before a test connects the manager, and the observer
    // is added before the server starts, so the client's arrival cannot be missed.
    CompetitorTrackerTest() : m_server(nullptr, "RIS", 10)
    {
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        m_rm = std::make_unique<CScriptedResultManager>(*m_comm, m_sent);
        // Two rows with keys 1 and 2. They are the row count 2 in every expected view frame and
        // the ids "1 2" in the delete notice.
        m_rm->DefineView(CompetitorPBView::kViewName, {{"lgHeader_No", kCellString}},
                         {{1, {{"lgHeader_No", std::string("1")}}}, {2, {{"lgHeader_No", std::string("2")}}}});
        m_server.AddObserver(&m_taking);
        m_server.SetAccepting(true);
        // Port 0 lets the system choose a free one, so the number has to be awaited before
        // connecting.
        m_server.Start(0);
        EXPECT_TRUE(WaitUntil([&] { return m_server.GetListeningPort() != 0; }));
        m_socket = ScopedFd(ConnectLoopback(m_server.GetListeningPort()));
        EXPECT_TRUE(WaitUntil([&] { return m_taking.m_client.load() != nullptr; }));
        m_frames = std::make_unique<FrameReader>(m_socket.Get());
    }
    // The tracker was given raw pointers to m_comm and m_server, so it must go while both still
    // exist.
    ~CompetitorTrackerTest() override { m_tracker.reset(); }

    void Start(uint32_t activeEvent)
    {
        m_rm->Connect(DataSet(activeEvent));
        m_tracker = std::make_unique<CompetitorTracker>(m_comm.get());
        m_tracker->SetEnabled(true);
        m_tracker->Start(&m_server);
        m_rm->Pump();
    }
    // A set hides duplicates, so a list held twice shows only in the size of GetEntries().
    std::set<uint32_t> Followed() const
    {
        std::set<uint32_t> ids;
        for (const auto& entry : m_tracker->GetEntries())
            ids.insert(entry->id);
        return ids;
    }

    // Members are destroyed in reverse order: the environment goes last, and the server goes
    // before the observer it was given.
    TestEnvironment m_env;
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
    std::unique_ptr<CScriptedResultManager> m_rm;
    Taking m_taking;
    CRISTCPServer m_server;
    ScopedFd m_socket;
    std::unique_ptr<FrameReader> m_frames;
    std::unique_ptr<CompetitorTracker> m_tracker;
};

TEST_F(CompetitorTrackerTest, FollowsTheAllListTheActiveRunAndTheActiveEventsListsAndSendsTheirData)
{
    Start(kEventA);
    // The active run's list, the events of A's runs, and A2 which is not active.
    EXPECT_EQ(Followed(), (std::set<uint32_t>{0x80000000, kRunA1, kEventA, kEventAChild, kRunA2}));
    std::vector<std::string> frames = m_frames->Read();
    // Arrival order is not part of the check. All ids have ten digits, so sorting as text also
    // sorts them by number.
    std::sort(frames.begin(), frames.end());
    // The lists of the data's runs and events have builders; 0x80000000 names neither.
    EXPECT_EQ(frames, (std::vector<std::string>{"view 1073741825 2", "view 1073741826 2", "view 2147483649 2",
                                                "view 2147483651 2"}));
    DebugPrintCapture capture;
    m_tracker->ConnectCompetitorView(kRunA1);
    EXPECT_TRUE(capture.Contains("ConnectCompetitorView() --> id: 0x40000001 already added"));
    EXPECT_EQ(m_tracker->GetEntries().size(), 5u);
}

TEST_F(CompetitorTrackerTest, AChangedActiveEventDropsEveryListButTheAllListAndActiveRuns)
{
    Start(kEventA);
    m_frames->Read();
    // A loses its flag before B gains one, so the two are never active together.
    SEventSpec a{kEventA, "A", "A", CBaseEvent::kNone, 3, 0};
    m_rm->ChangeEvent(a);
    SEventSpec b{kEventB, "B", "B", CBaseEvent::kNone, 3, CBaseEvent::kFlagActive};
    m_rm->ChangeEvent(b);
    m_rm->Pump();
    EXPECT_EQ(m_tracker->GetHeldActiveEvent(), m_comm->GetEvent(kEventB));
    // A1 belongs to A but stays because it is active itself; A's child and its run A2 go.
    EXPECT_EQ(Followed(), (std::set<uint32_t>{0x80000000, kRunA1, kEventB, kRunB1}));
}

TEST_F(CompetitorTrackerTest, ARemovedRunSendsItsWholeListBeforeItIsDropped)
{
    Start(kEventA);
    m_frames->Read();
    SRunSpec gone{kRunA2, kEventAChild, "A2", "A2", CBaseRun::kTypeRace};
    gone.flags |= CBaseRun::kFlagDeleted;
    // A removal is a change of the same run with the deleted flag set. The earlier Read drained
    // the start's views, so the delete notice is the only frame left.
    m_rm->ChangeRun(gone);
    EXPECT_EQ(m_frames->Read(), (std::vector<std::string>{"delete 1073741826 1 2"}));
    EXPECT_EQ(Followed().count(kRunA2), 0u);
}

// The result manager leaves and comes back: the held event is looked up by its id, so nothing its
// data freed is read, and the new data set is followed as at the start.
TEST_F(CompetitorTrackerTest, AResultManagerThatLeavesAndReturnsIsFollowedAgainAsAtTheStart)
{
    Start(kEventA);
    m_frames->Read();
    m_comm->OnModuleChanged(RESULT_MANAGER_MODULE, kScriptedManagerKernel, kScriptedManagerComputer, 0);
    EXPECT_TRUE(Followed().empty());
    EXPECT_EQ(m_tracker->GetHeldActiveEvent(), nullptr);
    m_rm->Connect(DataSet(kEventA));
    // 0x40000012, an id the first data set did not have.
    constexpr uint32_t kRunA3 = kRunA2 + 16;
    m_rm->ChangeRun({kRunA3, kEventA, "A3", "A3", CBaseRun::kTypeRace});
    m_rm->Pump();
    EXPECT_EQ(m_tracker->GetHeldActiveEvent(), m_comm->GetEvent(kEventA));
    const std::set<uint32_t> followed = Followed();
    // Checked id by id, not as a whole set, so a list for the added run may be present too.
    for (uint32_t id : {CompetitorTracker::kAllCompetitors, kRunA1, kEventA, kEventAChild, kRunA2})
        EXPECT_EQ(followed.count(id), 1u) << std::hex << id;
    m_frames->Read();
    m_tracker->SendAll(m_taking.m_client.load());
    EXPECT_GE(m_frames->Read().size(), 4u) << "a new app's snapshot";
}

TEST_F(CompetitorTrackerTest, NothingIsSentWhileDisabledOrWithoutAServer)
{
    m_rm->Connect(DataSet(kEventA));
    m_tracker = std::make_unique<CompetitorTracker>(m_comm.get());
    m_tracker->Start(&m_server);
    m_rm->Pump();
    EXPECT_TRUE(m_frames->Read().empty());
    // This one never gets a server, so even a direct SendAll to a ready client must stay silent.
    CompetitorTracker unstarted(m_comm.get());
    unstarted.SendAll(m_taking.m_client.load());
    EXPECT_TRUE(m_frames->Read().empty());
    // A new client's snapshot comes whole all the same.
    m_tracker->SendAll(m_taking.m_client.load());
    // The same four lists as in an enabled start: A1, A2, A and A's child.
    EXPECT_EQ(m_frames->Read().size(), 4u);
}

TEST_F(CompetitorTrackerTest, TheActiveEventIsTheFirstActiveOneThatIsNeitherDeletedNorTheTemplate)
{
    struct SCase {
        const char* name;
        std::vector<SEventSpec> events;
        uint32_t expected;
    };
    const uint8_t active = CBaseEvent::kFlagActive;
    // Zero stands for no active event. In the template case the template comes first and is
    // active, so expecting B shows that the search passes over it and goes on.
    const SCase cases[] = {
        {"none active", {{kEventA, "A", "A"}, {kEventB, "B", "B"}}, 0},
        {"deleted", {{kEventA, "A", "A", CBaseEvent::kNone, 3, uint8_t(active | CBaseEvent::kFlagDeleted)}}, 0},
        {"template",
         {{kEventA, CBaseEvent::kTemplateName, "T", CBaseEvent::kNone, 3, active},
          {kEventB, "B", "B", CBaseEvent::kNone, 3, active}},
         kEventB},
        {"first of two",
         {{kEventA, "A", "A", CBaseEvent::kNone, 3, active}, {kEventB, "B", "B", CBaseEvent::kNone, 3, active}},
         kEventA},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own manager and comm, so no event from an earlier case can be
        // found.
        SentMessages sent;
        OwnerModule module;
        sent.Bind(module, 0x39, 78, kTestComputer);
        CRMComm comm(&module, 1);
        CScriptedResultManager rm(comm, sent);
        SDataSet set;
        set.events = c.events;
        rm.Connect(set);
        CBaseEvent* found = GetActiveEvent(&comm);
        EXPECT_EQ(found != nullptr ? found->m_id : 0u, c.expected);
    }
}

}  // namespace
}  // namespace ravelo::test
