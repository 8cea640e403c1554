// Thread ownership checks: which thread a check binds to, what a call on any
// other thread does, and that the kernel's and the containers' own functions
// are guarded.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <type_traits>

#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/ThreadCheck.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

#ifdef RAVELO_CHECKS

void OnOtherThread(const std::function<void()>& work)
{
    std::thread other(work);
    other.join();
}

void Guarded(CThreadCheck& check) { RAVELO_CHECK_THREAD(check); }

struct BindCase {
    const char* name;
    // What happens to the check before the test thread calls.
    std::function<void(CThreadCheck&)> before;
    // The test thread owns afterwards; otherwise the other thread does.
    bool testThreadOwns;
};

TEST(ThreadCheckTest, OnlyTheOwnerPassesAndAnyOtherThreadEndsTheProgram)
{
    // clang-format off
    const BindCase cases[] = {
        {"the first check binds", [](CThreadCheck& c) { Guarded(c); }, true},
        {"another thread checked first", [](CThreadCheck& c) { OnOtherThread([&] { Guarded(c); }); }, false},
        {"a bound owner hands over",
         [](CThreadCheck& c) {
             Guarded(c);
             OnOtherThread([&] { c.Bind(); });
         },
         false},
        {"a release lets the next check bind",
         [](CThreadCheck& c) {
             OnOtherThread([&] { Guarded(c); });
             c.Release();
         },
         true},
    };
    // clang-format on
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.testThreadOwns) {
            CThreadCheck check;
            c.before(check);
            Guarded(check);
            EXPECT_TRUE(check.IsOwner());
            EXPECT_DEATH(OnOtherThread([&] { Guarded(check); }), "RAVELO_CHECK_THREAD: .*Guarded.* called on thread");
        } else {
            CThreadCheck check;
            c.before(check);
            EXPECT_FALSE(check.IsOwner());
            EXPECT_DEATH(Guarded(check), "RAVELO_CHECK_THREAD: .*Guarded.* called on thread");
        }
    }
}

// A kernel with module 1 started on its worker, then the call on the test
// thread, which is the host.
void WithRunningKernel(const std::function<void(TestHost&)>& call)
{
    TestHost host;
    host.StartKernel();
    ASSERT_TRUE(host.RunUntil([&] { return host.ready == 1; }));
    host.Kernel().AddModule(Descriptor(1, "Alpha", 0));
    host.Kernel().StartModule(1, true);
    ASSERT_TRUE(host.RunUntil([&] { return host.initialized.size() == 1; }));
    call(host);
}

struct GuardCase {
    const char* name;
    const char* function;
    std::function<void(TestHost&)> call;
};

TEST(ThreadCheckTest, KernelAndContainerFunctionsRefuseAForeignThread)
{
    // clang-format off
    const GuardCase cases[] = {
        {"routing on the host thread", "CKernelThread::SendToLocalModules",
         [](TestHost& host) {
             CMessage item(ADD_LOG, 0, 0, 0);
             host.Kernel().SendToLocalModules(item);
         }},
        {"a lookup on the host thread", "CKernelThread::FindComputer",
         [](TestHost& host) { host.Kernel().FindComputer(kTestComputer); }},
        {"a second host thread registers", "CKernelThread::AddModule",
         [](TestHost& host) { OnOtherThread([&] { host.Kernel().AddModule(Descriptor(2, "Beta", 0)); }); }},
        {"a worker module's messages on the host thread", "CModuleContainer::ProcessMessages",
         [](TestHost& host) { host.Kernel().FindModule(1)->ProcessMessages(false); }},
    };
    // clang-format on
    TestEnvironment env;
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(WithRunningKernel(c.call), std::string("RAVELO_CHECK_THREAD: .*") + c.function);
    }
    // The host's own registry calls and the kernel's own routing pass.
    WithRunningKernel([](TestHost& host) {
        ModuleCursor cursor;
        EXPECT_EQ(host.Kernel().GetFirstModule(cursor), host.Kernel().FindModule(1));
        host.Kernel().RequestShutdown(1);
        EXPECT_TRUE(host.RunUntil([&] { return host.allStopped == 1; }));
    });
}

#else

struct SHolder {
    uint32_t value;
    [[no_unique_address]] CThreadCheck check;
};

TEST(ThreadCheckTest, WithoutChecksACheckTakesNoRoomAndEveryThreadPasses)
{
    EXPECT_TRUE(std::is_empty_v<CThreadCheck>);
    EXPECT_EQ(sizeof(SHolder), sizeof(uint32_t));
    SHolder holder{};
    RAVELO_CHECK_THREAD(holder.check);
    std::thread other([&] { RAVELO_CHECK_THREAD(holder.check); });
    other.join();
    EXPECT_TRUE(holder.check.IsOwner());
}

#endif

}  // namespace
}  // namespace ravelo::test
