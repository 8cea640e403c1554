// The single-instance mutex and the program semaphore: a second instance sees the first, and a
// first that is killed leaves nothing behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>

#include "framework/kernel/ProductPackage.h"
#include "platform/NamedMutex.h"
#include "platform/NamedObjects.h"
#include "platform/ProgramSemaphore.h"
#include "tests/kernel/PackageTestEnvironment.h"
#include "tests/support/ChildProcess.h"

namespace ravelo::test {
namespace {

using platform::CNamedMutex;
using platform::CProgramSemaphore;

// The tests lean on the base fixture for m_root, m_prefix and m_env, so object names and the
// runtime folder stay within the test's own environment.
class NamedObjectsTest : public PackageEnvironment {
protected:
    std::string ServerSemaphore() const { return CProductPackage().GetProgramSemaphoreName(0); }
};

TEST_F(NamedObjectsTest, SecondProgramSeesTheFirstUntilItCloses)
{
    const std::string name = ServerSemaphore();
    std::string error;
    // Starts as the opposite of the expected answer, so the check below passes only if Create
    // really writes it.
    bool existed = true;
    CProgramSemaphore first;
    ASSERT_TRUE(first.Create(name, existed, error)) << error;
    EXPECT_FALSE(existed);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_TRUE(CProgramSemaphore::Exists(name));

    CProgramSemaphore second;
    // Create returns true although the name is taken: the return value tells whether the call
    // worked, existed whether someone was there first, and IsHeld whether this object owns the
    // semaphore.
    ASSERT_TRUE(second.Create(name, existed, error));
    EXPECT_TRUE(existed);
    EXPECT_FALSE(second.IsHeld());

    // Other program types and other prefixes are other objects.
    CProgramSemaphore console;
    ASSERT_TRUE(console.Create(CProductPackage().GetProgramSemaphoreName(3), existed, error));
    EXPECT_FALSE(existed);
    {
        EnvironmentGuard env;
        // The prefix is read at the time of the call, so the unchanged name now leads to another
        // object while first still holds its own.
        env.Set(platform::kEnvObjectPrefix, m_prefix + "otherpc-");
        EXPECT_FALSE(CProgramSemaphore::Exists(name));
    }

    first.Close();
    EXPECT_FALSE(CProgramSemaphore::Exists(name));
    // The same object that lost above may try again, and it becomes the holder now that the name
    // is free.
    ASSERT_TRUE(second.Create(name, existed, error));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(second.IsHeld());
}

TEST_F(NamedObjectsTest, KilledProgramFreesItsSemaphoreAndMutex)
{
    const std::string semaphore = ServerSemaphore();
    const std::string mutex = CProductPackage().GetMutexName();
    // The lambda runs in the child, and its one character reaches the parent through WaitReport.
    // Both objects come from new because locals would be destroyed when the lambda returns, ahead
    // of the kill.
    ChildProcess program([&] {
        // Held until the child is killed.
        auto* held = new CProgramSemaphore;
        auto* programMutex = new CNamedMutex;
        std::string error;
        bool existed = true;
        // A name that already existed counts as failure too, so '+' also proves that the child was
        // the first holder.
        if (!held->Create(semaphore, existed, error) || existed)
            return '!';
        if (!programMutex->Create(mutex, false, existed, error) || !programMutex->IsHeld())
            return '!';
        return '+';
    });
    ASSERT_TRUE(program.Started());
    // Waiting here puts the parent's checks after the child's Create calls; without it, second
    // could take the semaphore first.
    ASSERT_EQ(program.WaitReport(), '+');

    std::string error;
    bool existed = false;
    CProgramSemaphore second;
    ASSERT_TRUE(second.Create(semaphore, existed, error));
    EXPECT_TRUE(existed);
    EXPECT_TRUE(CNamedMutex::Exists(mutex));

    program.Kill();
    // Checked straight after Kill with no retry, so this relies on the child's objects being
    // released by the time Kill returns.
    EXPECT_FALSE(CProgramSemaphore::Exists(semaphore));
    EXPECT_FALSE(CNamedMutex::Exists(mutex));
    ASSERT_TRUE(second.Create(semaphore, existed, error));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(second.IsHeld());
}

TEST_F(NamedObjectsTest, ProgramMutexIsSharedAndOwnedMutexIsExclusive)
{
    std::string error;
    bool existed = true;
    const std::string shared = CProductPackage().GetMutexName();
    CNamedMutex server, console;
    // With false as the second argument, both objects hold the mutex at once, and existed only
    // reports that the name was in use.
    ASSERT_TRUE(server.Create(shared, false, existed, error));
    EXPECT_FALSE(existed);
    ASSERT_TRUE(console.Create(shared, false, existed, error));
    EXPECT_TRUE(existed);
    EXPECT_TRUE(server.IsHeld());
    EXPECT_TRUE(console.IsHeld());
    server.Close();
    EXPECT_TRUE(CNamedMutex::Exists(shared));  // the console still holds it
    console.Close();
    EXPECT_FALSE(CNamedMutex::Exists(shared));

    const std::string instance = CProductPackage().GetConsoleFileName() + "_timing";
    CNamedMutex first, second;
    // With true, only the first object holds the mutex. The second Create still succeeds, so a
    // caller has to look at existed or IsHeld to notice the other instance.
    ASSERT_TRUE(first.Create(instance, true, existed, error));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(first.IsHeld());
    ASSERT_TRUE(second.Create(instance, true, existed, error));
    EXPECT_TRUE(existed);
    EXPECT_FALSE(second.IsHeld());
}

// Letters, digits, underscores and inner dots stay; other bytes here become a percent sign and two
// hex digits. The slash in "a/b" is 0x2F and gives "a%2Fb". The percent sign is escaped as well,
// so a name that already reads "a%2Fb" becomes "a%252Fb" and cannot collide. Escaping the first
// dot of ".." keeps it from meaning the parent folder.
TEST_F(NamedObjectsTest, ObjectNamesBecomeDistinctSafeFileNames)
{
    EnvironmentGuard env;
    // A prefix left in the environment would appear in front of the expected file names.
    env.Unset(platform::kEnvObjectPrefix);
    struct Case {
        const char* name;
        const char* file;
    };
    // clang-format off
    const Case cases[] = {
        {"ZTL_Ravelo_MUTEX", "ZTL_Ravelo_MUTEX"},
        {"RaveloConsole.exe_timing", "RaveloConsole.exe_timing"},
        {"a/b", "a%2Fb"},
        {"a%2Fb", "a%252Fb"},
        {"..", "%2E."},
        {"Local\\x y", "Local%5Cx%20y"},
        {"\xC3\xA9", "%C3%A9"},
    };
    // clang-format on
    std::set<std::string> files;
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ObjectFileName(c.name), c.file) << c.name;
        files.insert(platform::ObjectFileName(c.name));
    }
    EXPECT_EQ(files.size(), std::size(cases));
    env.Set(platform::kEnvObjectPrefix, "pc2/");
    // The prefix goes through the same escaping, so its slash cannot create a subfolder.
    EXPECT_EQ(platform::ObjectFileName("ZTL_Ravelo_MUTEX"), "pc2%2FZTL_Ravelo_MUTEX");
}

TEST_F(NamedObjectsTest, RuntimeFolderIsPrivateAndMustBeAFolder)
{
    std::string folder, error;
    ASSERT_TRUE(platform::RuntimeFolder(folder, error)) << error;
    EXPECT_EQ(folder, m_root + "/run/");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask keeps just the permission bits: full access for the owner, none for group or
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::ofstream(m_root + "/file") << "x";
    m_env.Set(platform::kEnvRuntimeDir, m_root + "/file");
    EXPECT_FALSE(platform::RuntimeFolder(folder, error));
    EXPECT_FALSE(error.empty());
    CProgramSemaphore semaphore;
    bool existed = false;
    // Here Create itself returns false, unlike the case of a name already in use, because there is
    // no folder to work in.
    EXPECT_FALSE(semaphore.Create(ServerSemaphore(), existed, error));

    // Without an override: the runtime folder of the session, else one per user in /tmp.
    m_env.Unset(platform::kEnvRuntimeDir);
    // The trailing slash must not be doubled in the result checked below.
    m_env.Set("XDG_RUNTIME_DIR", m_root + "/xdg/");
    std::filesystem::create_directories(m_root + "/xdg");
    ASSERT_TRUE(platform::RuntimeFolder(folder, error)) << error;
    EXPECT_EQ(folder, m_root + "/xdg/ravelo/");
    m_env.Unset("XDG_RUNTIME_DIR");
    ASSERT_TRUE(platform::RuntimeFolder(folder, error)) << error;
    // The effective user id keeps users apart: id 1000 gives "/tmp/ravelo-1000/". This path lies
    // outside m_root.
    EXPECT_EQ(folder, "/tmp/ravelo-" + std::to_string(::geteuid()) + "/");
}

}  // namespace
}  // namespace ravelo::test
