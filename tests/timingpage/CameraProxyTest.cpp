// The camera-server proxy on a bound module: the stored link at start, the binding rules, the
// hello and what it stores, the box lists and date data, the camera-server kernels, the observer
// walk, and messages whose counts pass their payload.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Libraries/TimingPage/camera/CMComm.h"
#include "console/controls/Profile.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

constexpr int64_t kRemoteA = 0x0000AA0000000001;
constexpr int64_t kRemoteB = 0x0000BB0000000002;
constexpr uint32_t kKernelA = 111;
constexpr uint32_t kKernelB = 222;
constexpr uint32_t kKernelLocal = 333;
constexpr uint32_t kLinkAddress = 0x0500007F;  // 127.0.0.5

// Writes down every notification, in order.
class Noting : public CCMCommObserver {
public:
    std::vector<std::string> seen;
    std::function<void()> onConnected;
    void OnConnected() override
    {
        seen.push_back("connected");
        if (onConnected)
            onConnected();
    }
    void OnDisconnected() override { seen.push_back("disconnected"); }
    void OnServerInfo() override { seen.push_back("info"); }
    void OnStatus() override { seen.push_back("status"); }
    void OnDateData(int kind, const CBaseDateData* d) override
    {
        seen.push_back("date " + std::to_string(kind) + (d ? " " + std::to_string(d->m_key) : ""));
    }
    void OnKernelInfo(const CKernelInfo& info) override { seen.push_back("kernel " + info.GetName()); }
    void OnNewFrames(const CameraFrames& frames) override { seen.push_back("new " + std::to_string(frames.size())); }
    void OnEvents(uint64_t, const CameraEvents& events) override
    {
        seen.push_back("events " + std::to_string(events.size()));
    }
};

class CameraProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_env.DataFolder() + "/Config");
        AppProfile().SetPath(m_env.ConfigFile("Ravelo.ini"));
        m_sent.Bind(m_module, 0x38, m_env.Pid(), kTestComputer);
    }
    void TearDown() override { AppProfile().SetPath(""); }

    std::unique_ptr<CCMComm> Proxy()
    {
        auto proxy = std::make_unique<CCMComm>(&m_module);
        m_noting.Attach(proxy.get());
        return proxy;
    }
    // A message of module 521 from the kernel and computer, its payload written by fill.
    static std::unique_ptr<CMessage> From(uint16_t type, uint32_t kernel, int64_t computer,
                                          const std::function<void(CMessage&)>& fill)
    {
        auto m = std::make_unique<CMessage>(type, 0x38, 0, 0);
        m->SetSource(CCMComm::kModuleId, kernel, computer);
        if (fill)
            fill(*m);
        m->Rewind();
        return m;
    }
    static void WriteHello(CMessage& m, uint32_t claimedAddress, uint32_t dates)
    {
        m.WriteText("Camera").WriteText("text").Write(uint8_t{9}).Write(claimedAddress).Write(uint32_t{1});
        m.WriteText("info");
        for (int i = 0; i < 8; ++i)
            m.Write(uint32_t{0});
        m.Write(dates);
        for (uint32_t k = 0; k < dates; ++k) {
            CBaseDateData d(k + 10);
            d.Serialize(m, false);
        }
    }
    static void WriteBoxes(CMessage& m, const std::vector<int64_t>& ids)
    {
        m.Write(static_cast<uint32_t>(ids.size()));
        for (int64_t id : ids) {
            CBaseCameraBox box(id);
            box.m_name = "box " + std::to_string(id);
            box.Serialize(m, false);
        }
    }
    void Connect(CCMComm& proxy, uint32_t kernel, int64_t computer)
    {
        proxy.OnConnectionOpened(computer, kLinkAddress);
        proxy.OnModuleState(CCMComm::kModuleId, kernel, computer, true);
        proxy.HandleMessage(*From(0, kernel, computer, [](CMessage& m) { WriteHello(m, 0x0708090A, 1); }));
    }
    // Type and destination of what the module sent, as "type@kernel".
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> out;
        for (const CMessage* m : m_sent.Messages())
            out.push_back(std::to_string(m->GetType()) + "@" + std::to_string(m->GetDestKernel()));
        return out;
    }

    TestEnvironment m_env;
    OwnerModule m_module;
    SentMessages m_sent;
    Noting m_noting;
};

// The stored address at start: 0 opens nothing, an address opens a link to it on the camera
// server's kernel port, and a program of the camera server's own product never does.
TEST_F(CameraProxyTest, StoredAddressOpensTheLinkAtStart)
{
    const struct {
        int stored;
        uint8_t product;
        bool opens;
    } cases[] = {{0, 22, false}, {0x0300007F, 22, true}, {0x0300007F, 9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SCOPED_TRACE(c.product);
        m_sent.Clear();
        m_env.Package().SetProductId(c.product);
        AppProfile().WriteProfileInt("CameraServer", "IPAddress", c.stored);
        CCMComm proxy(&m_module);
        const auto sent = m_sent.Messages();
        ASSERT_EQ(sent.size(), c.opens ? 1u : 0u);
        if (!c.opens)
            continue;
        EXPECT_EQ(sent[0]->GetType(), CONNECTION_OPEN);
        uint32_t address = 0;
        uint16_t port = 0;
        sent[0]->Read(address).Read(port);
        EXPECT_EQ(address, static_cast<uint32_t>(c.stored));
        EXPECT_EQ(port, g_pPackage->GetPort(0, 9));
    }
}

// Of two remote servers the first binds and the second is ignored; a local server starting
// while a remote one is bound takes over: goodbye with the own address to the remote, a reset,
// hello to the local one. Only module 521 counts, and a stop of the bound server resets.
TEST_F(CameraProxyTest, BindingRules)
{
    auto proxy = Proxy();
    proxy->OnModuleState(5, kKernelA, kRemoteA, true);
    EXPECT_TRUE(Sent().empty());
    proxy->OnModuleState(CCMComm::kModuleId, kKernelA, kRemoteA, true);
    proxy->OnModuleState(CCMComm::kModuleId, kKernelB, kRemoteB, true);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0@111"}));
    EXPECT_EQ(proxy->GetBoundComputer(), kRemoteA);
    CMessage* hello = m_sent.Messages()[0];
    EXPECT_EQ(hello->GetDestModule(), CCMComm::kModuleId);
    uint32_t own = 0;
    uint32_t value = 0;
    hello->Read(own).Read(value);
    EXPECT_EQ(own, g_pPackage->GetIpAddress());
    EXPECT_EQ(value, 0x01030000u);

    m_sent.Clear();
    proxy->OnModuleState(CCMComm::kModuleId, kKernelLocal, kTestComputer, true);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"1@111", "0@333"}));
    EXPECT_EQ(m_noting.seen, (std::vector<std::string>{"disconnected"}));
    EXPECT_EQ(proxy->GetBoundComputer(), kTestComputer);
    uint32_t goodbyeAddress = 0;
    m_sent.Messages()[0]->Read(goodbyeAddress);
    EXPECT_EQ(goodbyeAddress, g_pPackage->GetIpAddress());

    m_sent.Clear();
    m_noting.seen.clear();
    proxy->OnModuleState(CCMComm::kModuleId, kKernelA, kRemoteA, true);
    proxy->OnModuleState(CCMComm::kModuleId, kKernelA, kRemoteA, false);
    EXPECT_TRUE(Sent().empty()) << "a remote never takes over from a bound one";
    EXPECT_TRUE(m_noting.seen.empty());
    proxy->OnModuleState(CCMComm::kModuleId, kKernelLocal, kTestComputer, false);
    EXPECT_EQ(m_noting.seen, (std::vector<std::string>{"disconnected"}));
    EXPECT_FALSE(proxy->IsBound());

    // The bound remote server's own stop resets, so that a gone server does not stay connected.
    Connect(*proxy, kKernelB, kRemoteB);
    ASSERT_TRUE(proxy->IsConnected());
    proxy->OnModuleState(CCMComm::kModuleId, kKernelB, kRemoteB, false);
    EXPECT_FALSE(proxy->IsConnected());
    EXPECT_FALSE(proxy->IsBound());
}

// The hello connects, asks for the box list once, tells the observers in order and stores the
// address of the link it came over, not the one it names; Connect and Disconnect by state.
TEST_F(CameraProxyTest, HelloConnectsAndStoresTheLinksAddress)
{
    auto proxy = Proxy();
    proxy->Connect(0x0100007F, 51686);
    EXPECT_EQ(m_sent.Messages().back()->GetType(), CONNECTION_OPEN);
    proxy->Disconnect();
    EXPECT_NE(m_sent.Messages().back()->GetType(), CONNECTION_CLOSE) << "not connected";
    m_sent.Clear();
    Connect(*proxy, kKernelA, kRemoteA);
    EXPECT_TRUE(proxy->IsConnected());
    EXPECT_EQ(proxy->GetServerName(), "Camera");
    EXPECT_EQ(proxy->GetServerProductId(), 9);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0@111", "4352@111"}));
    EXPECT_EQ(m_noting.seen, (std::vector<std::string>{"connected", "info", "date 0"}));
    EXPECT_EQ(proxy->GetDateData().size(), 1u);
    EXPECT_EQ(AppProfile().GetProfileInt("CameraServer", "IPAddress", 0), static_cast<int>(kLinkAddress));

    m_sent.Clear();
    proxy->HandleMessage(*From(0x0DDD, kKernelA, kRemoteA, nullptr));
    proxy->Connect(0x0100007F, 51686);
    EXPECT_TRUE(m_sent.Messages().empty()) << "no link while connected";
    proxy->Disconnect();
    ASSERT_EQ(m_sent.Messages().size(), 1u);
    int64_t computer = 0;
    uint32_t kernel = 0;
    m_sent.Messages()[0]->Read(computer).Read(kernel);
    EXPECT_EQ(computer, kRemoteA);
    EXPECT_EQ(kernel, kKernelA);

    // An empty date list still tells kind 0; a server that is not bound is not listened to.
    m_noting.seen.clear();
    proxy->HandleMessage(*From(552, kKernelA, kRemoteA, [](CMessage& m) { m.Write(uint32_t{0}); }));
    proxy->HandleMessage(*From(5, kKernelB, kRemoteB, [](CMessage& m) { m.Write(uint32_t{1}).Write(int64_t{2}); }));
    EXPECT_EQ(m_noting.seen, (std::vector<std::string>{"date 0"}));
    proxy->HandleMessage(*From(1, kKernelA, kRemoteA, nullptr));
    EXPECT_FALSE(proxy->IsConnected());
    EXPECT_TRUE(proxy->GetDateData().empty());
}

// 4352 twice leaves the second list; 4353 adds; 4354 for an unknown id reads past its body and
// changes nothing; 554 for an unknown key changes and tells nothing, for a known one rereads.
TEST_F(CameraProxyTest, BoxListsAndDateData)
{
    auto proxy = Proxy();
    Connect(*proxy, kKernelA, kRemoteA);
    proxy->HandleMessage(*From(4352, kKernelA, kRemoteA, [](CMessage& m) { WriteBoxes(m, {1, 2}); }));
    proxy->HandleMessage(*From(4352, kKernelA, kRemoteA, [](CMessage& m) { WriteBoxes(m, {3}); }));
    ASSERT_EQ(proxy->GetBoxes().size(), 1u);
    EXPECT_EQ(proxy->GetBoxes()[0]->m_id, 3);
    proxy->HandleMessage(*From(4353, kKernelA, kRemoteA, [](CMessage& m) { WriteBoxes(m, {4}); }));
    EXPECT_EQ(proxy->GetBoxes().size(), 2u);
    proxy->HandleMessage(*From(4354, kKernelA, kRemoteA, [](CMessage& m) {
        m.Write(uint32_t{2});
        CBaseCameraBox unknown(9);
        unknown.m_name = "unknown";
        unknown.Serialize(m, false);
        CBaseCameraBox known(4);
        known.m_name = "renamed";
        known.Serialize(m, false);
    }));
    EXPECT_EQ(proxy->GetBoxes().size(), 2u);
    EXPECT_EQ(proxy->FindBox(9), nullptr);
    EXPECT_EQ(proxy->FindBox(4)->m_name, "renamed") << "the entry after the unknown one is read in place";

    m_noting.seen.clear();
    auto date = [](uint32_t key, uint32_t value) {
        return [=](CMessage& m) {
            CBaseDateData d(key);
            d.m_value1 = value;
            d.Serialize(m, false);
        };
    };
    proxy->HandleMessage(*From(554, kKernelA, kRemoteA, date(99, 1)));
    EXPECT_TRUE(m_noting.seen.empty());
    EXPECT_EQ(proxy->GetDateData().count(99), 0u);
    proxy->HandleMessage(*From(553, kKernelA, kRemoteA, date(99, 1)));
    proxy->HandleMessage(*From(554, kKernelA, kRemoteA, date(99, 5)));
    EXPECT_EQ(m_noting.seen, (std::vector<std::string>{"date 1 99", "date 2 99"}));
    EXPECT_EQ(proxy->GetDateData().at(99)->m_value1, 5u);
}

// Camera servers are listed from discovery: product 9 servers only, one entry per kernel id.
TEST_F(CameraProxyTest, OnlyCameraServersAreListed)
{
    auto proxy = Proxy();
    const struct {
        const char* name;
        int64_t key;
        uint8_t product;
        uint32_t type;
    } kernels[] = {{"camera", 1, 9, 0}, {"camera console", 2, 9, 3}, {"ravelo", 3, 22, 0}, {"camera again", 1, 9, 0}};
    for (const auto& k : kernels) {
        CKernelInfo info(k.key);
        info.SetName(k.name);
        info.SetProductId(k.product);
        info.SetProgramType(k.type);
        proxy->OnKernelAvailable(info);
    }
    EXPECT_EQ(m_noting.seen, (std::vector<std::string>{"kernel camera", "kernel camera again"}));
    ASSERT_EQ(proxy->GetServers().size(), 1u);
    EXPECT_EQ(proxy->GetServers().at(1)->GetName(), "camera again");
}

// An observer that detaches itself while being told does not end the walk for those after it.
TEST_F(CameraProxyTest, ObserverDetachingItselfLeavesTheOthersTold)
{
    auto proxy = Proxy();
    Noting first;
    Noting last;
    first.Attach(proxy.get());
    last.Attach(proxy.get());
    m_noting.onConnected = [&] { m_noting.Detach(proxy.get()); };
    Connect(*proxy, kKernelA, kRemoteA);
    EXPECT_EQ(m_noting.seen, (std::vector<std::string>{"connected"}));
    EXPECT_EQ(first.seen, (std::vector<std::string>{"connected", "info", "date 0"}));
    EXPECT_EQ(last.seen, first.seen);
}

// Counts that claim more records than the payload holds are refused whole: nothing is told,
// nothing stored, and the proxy stays usable.
TEST_F(CameraProxyTest, CountsBeyondThePayloadAreRefused)
{
    auto proxy = Proxy();
    Connect(*proxy, kKernelA, kRemoteA);
    m_noting.seen.clear();
    const struct {
        const char* name;
        uint16_t type;
        std::function<void(CMessage&)> fill;
    } cases[] = {
        {"frames", 550,
         [](CMessage& m) {
             m.Write(uint32_t{0x10000000});
             CBaseFrameData().Serialize(m, false);
         }},
        {"frames by request", 544, [](CMessage& m) { m.Write(uint64_t{1}).Write(uint32_t{0xFFFFFFFF}); }},
        {"events", 548,
         [](CMessage& m) {
             m.Write(uint64_t{1}).Write(uint32_t{0x7FFFFFFF});
             CBaseFrameDataEvent().Serialize(m, false);
         }},
        {"boxes", 4353, [](CMessage& m) { m.Write(uint32_t{0x40000000}).Write(int64_t{1}); }},
        {"box changes", 4354, [](CMessage& m) { m.Write(uint32_t{0x40000000}).Write(int64_t{1}); }},
        {"date list", 552,
         [](CMessage& m) {
             m.Write(uint32_t{0xFFFFFFFF});
             CBaseDateData(1).Serialize(m, false);
         }},
        {"short frame", 550, [](CMessage& m) { m.Write(uint32_t{1}).Write(uint32_t{7}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        proxy->HandleMessage(*From(c.type, kKernelA, kRemoteA, c.fill));
    }
    EXPECT_TRUE(m_noting.seen.empty());
    EXPECT_TRUE(proxy->GetBoxes().empty());
    EXPECT_EQ(proxy->GetDateData().size(), 1u);
    proxy->HandleMessage(*From(550, kKernelA, kRemoteA, [](CMessage& m) {
        m.Write(uint32_t{1});
        CBaseFrameData().Serialize(m, false);
    }));
    EXPECT_EQ(m_noting.seen, (std::vector<std::string>{"new 1"}));
}

}  // namespace
}  // namespace ravelo::test
