// The user's secrets: sealed under a key of the user's configuration folder that only the user
// reads, opened again by the same user, read as empty under another user's key, and values stored
// in clear before read as they are.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/UserSecret.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

using namespace ravelo::platform;

TEST(UserSecret, SealedUnderTheUsersOwnKey)
{
    TempFolder folder;
    EnvironmentGuard home("XDG_CONFIG_HOME", folder.File("alice/config"));
    const std::string secret = "pa55 wörd:protected:";
    const std::string stored = ProtectUserSecret(secret);
    ASSERT_TRUE(IsProtectedUserSecret(stored)) << stored;
    EXPECT_EQ(stored.find("pa55"), std::string::npos);
    EXPECT_NE(ProtectUserSecret(secret), stored) << "a new nonce each time";
    EXPECT_EQ(UnprotectUserSecret(stored), secret);
    EXPECT_EQ(UserSecretKeyFile(), folder.File("alice/config/Ravelo/user.key"));
    struct stat key {};
    ASSERT_EQ(::stat(UserSecretKeyFile().c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    struct stat keyFolder {};
    ASSERT_EQ(::stat(folder.File("alice/config/Ravelo").c_str(), &keyFolder), 0);
    EXPECT_EQ(keyFolder.st_mode & 0077, 0u);

    // One character of the sealed bytes changed (not of the padding, which decodes to nothing).
    std::string damaged = stored;
    const size_t at = std::string(kUserSecretPrefix).size() + 8;
    damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
    const struct {
        const char* what;
        std::string stored;
        std::string read;
    } cases[] = {
        {"a value stored in clear before", "old plain", "old plain"},
        {"an empty value", "", ""},
        {"a damaged value", damaged, ""},
        {"no Base64 after the mark", "protected:%%%", ""},
        {"the mark alone", "protected:", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnprotectUserSecret(c.stored), c.read) << c.what;

    // Another user, or this one on another PC: the key is not theirs.
    EnvironmentGuard other("XDG_CONFIG_HOME", folder.File("bob/config"));
    EXPECT_EQ(UnprotectUserSecret(stored), "");
    EXPECT_FALSE(std::filesystem::exists(folder.File("bob/config/Ravelo/user.key"))) << "reading makes no key";
}

TEST(UserSecret, WithoutAConfigurationFolderNothingIsSealed)
{
    TempFolder folder;
    EnvironmentGuard config("XDG_CONFIG_HOME", "");
    EnvironmentGuard home("HOME", folder.File("home"));
    EXPECT_EQ(UserSecretKeyFile(), folder.File("home/.config/Ravelo/user.key"));
    EXPECT_EQ(UnprotectUserSecret(ProtectUserSecret("x")), "x");
    // A key folder that cannot be made (a file in its place) seals nothing rather than clear text.
    EnvironmentGuard blocked("XDG_CONFIG_HOME", folder.File("file"));
    std::filesystem::create_directories(folder.Path());
    {
        std::ofstream(folder.File("file")) << "not a folder";
    }
    EXPECT_EQ(ProtectUserSecret("x"), "");
}

}  // namespace
}  // namespace ravelo::test
