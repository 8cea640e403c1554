#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "tests/kernel/FakeKernel.h"
#include "tests/kernel/TestModule.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kAlpha = 10;

class TestObserver : public CKernelObserver {
public:
    void Wake() override { ++wakes; }
    std::atomic<int> wakes{0};
};

class HostThreadModuleTest : public ::testing::Test {
protected:
    void SetUp() override { Script().Reset(); }
    void TearDown() override
    {
        if (m_container) {
            m_kernel.Detach(m_container.get());
            m_container.reset();
        }
    }

    static SModuleScript& Script() { return Scripts()[kAlpha]; }

    CModuleContainer& Make(uint32_t threadFlag, CKernelObserver* host)
    {
        const ModuleDescriptor descriptor = TestDescriptor<kAlpha>("Alpha", threadFlag);
        m_container = std::make_unique<CModuleContainer>(kAlpha, kTestKernelId, kTestComputerId, &m_kernel, host);
        m_kernel.Attach(m_container.get());
        m_container->Initialize(descriptor);
        return *m_container;
    }

    FakeKernel m_kernel;
    std::unique_ptr<CModuleContainer> m_container;
};

TEST_F(HostThreadModuleTest, RunsOnlyWhenTheHostProcessesIt)
{
    TestObserver host;
    CModuleContainer& container = Make(1, &host);
    EXPECT_FALSE(container.IsRunning());

    auto drainNotifications = [&] {
        std::vector<uint16_t> ids;
        while (CMessage* note = host.Pop(false)) {
            EXPECT_EQ(note->GetType(), CKernelObserver::kModuleMessages);
            uint16_t id = 0;
            note->Read(id);
            ids.push_back(id);
            delete note;
        }
        return ids;
    };

    container.Post(FromKernel(MODULE_START, kAlpha));
    EXPECT_EQ(drainNotifications(), (std::vector<uint16_t>{kAlpha}));
    EXPECT_EQ(host.wakes, 1);
    EXPECT_FALSE(container.IsActive());
    // A drain handles whatever is queued until the queue is empty, so an
    // answer of the kernel that came in meanwhile would be handled by the
    // same call: the kernel is held until the drain has returned.
    m_kernel.Hold();
    container.ProcessMessages(false);
    EXPECT_TRUE(container.IsActive());
    m_kernel.Resume();

    // The kernel's MODULE_INITIALIZE and ALL_MODULES answers come in through
    // the host queue too. The notification follows the queued message.
    ASSERT_TRUE(WaitUntil([&] { return host.GetCount() == 1; }));
    EXPECT_EQ(container.GetCount(), 1u);
    EXPECT_EQ(drainNotifications(), (std::vector<uint16_t>{kAlpha}));
    EXPECT_EQ(container.GetModule(), nullptr);
    m_kernel.Hold();
    container.ProcessMessages(false);
    ASSERT_NE(container.GetModule(), nullptr);
    m_kernel.Resume();
    ASSERT_TRUE(WaitUntil([&] { return host.GetCount() == 1; }));
    EXPECT_EQ(container.GetCount(), 1u);
    EXPECT_EQ(drainNotifications(), (std::vector<uint16_t>{kAlpha}));
    EXPECT_FALSE(container.IsModuleListKnown());
    container.ProcessMessages(false);
    EXPECT_TRUE(container.IsModuleListKnown());

    Script().onMessage = [](CBaseModule& module, CMessage&) -> CMessage* {
        // Not allowed on the host thread: null at once, request dropped.
        CMessage* answer = module.SendRequest(new CMessage(200, 11, kTestKernelId, kTestComputerId));
        EXPECT_EQ(answer, nullptr);
        return nullptr;
    };
    for (int i = 0; i < 5; ++i)
        container.Post(FromModule(static_cast<uint16_t>(100 + i), kAlpha));
    EXPECT_EQ(drainNotifications(), std::vector<uint16_t>(5, kAlpha));
    EXPECT_EQ(Script().Journal(), (std::vector<std::string>{"OnInitialize"}));

    container.ProcessMessages(false);
    EXPECT_EQ(Script().Journal(), (std::vector<std::string>{"OnInitialize", "message 100", "message 101", "message 102",
                                                            "message 103", "message 104"}));
    for (const auto& id : Script().Threads())
        EXPECT_EQ(id, std::this_thread::get_id());
    container.ProcessMessages(false);  // nothing left: returns at once
    ASSERT_TRUE(m_kernel.Flush());
    EXPECT_TRUE(m_kernel.Seen(200).empty());
}

}  // namespace
}  // namespace ravelo::test
