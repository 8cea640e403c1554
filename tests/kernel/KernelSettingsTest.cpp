// The kernel's settings file: read at start, written owner-only and whole at
// the end, the remote password kept and never shown, older files still read.

#include <sys/stat.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/KernelSettings.h"
#include "framework/kernel/Languages.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/LanguageFiles.h"
#include "tests/support/RemotePassword.h"

namespace ravelo::test {
namespace {

// Runs whole kernels over settings files in the environment's data folder and checks what they
// take from a file at start and what stands in it afterwards. Most tests follow one path: write an
// older file or none, start the kernel, perhaps change a value through it, end it and read single
// elements back. Ending the kernel is part of that path because the settings are written then; a
// plain password is the exception and is replaced during the start. The language tests also
// install their own language list before the kernel runs, and the last test calls the file writer
// directly.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the folder first, because a stream does not create one and would fail without a word. The
// temporary stream is closed at the end of its statement, so the text is in the file before a
// kernel is started on it.
void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Text of the element <key> in a saved kernel settings file, or "(missing)".
std::string ElementText(const std::string& file, const std::string& key)
{
    // Reads with the program's own settings class. The two texts in brackets keep a file that
    // cannot be loaded apart from an element that is not there; an element that exists but is
    // empty gives an empty string.
    CKernelSettings settings;
    if (!settings.Load(file))
        return "(unreadable)";
    std::string value;
    return settings.Get(key, "(missing)", value) ? value : "(missing)";
}

// Runs one kernel from start to its normal end.
struct KernelRun {
    // Does everything in the constructor: once the object exists, its kernel has run, stopped and
    // been deleted, and the file can be examined. The optional function is called after the start
    // and before the shutdown request, so what it posts or changes belongs to the same run.
    explicit KernelRun(const std::function<void(TestHost&)>& during = nullptr)
    {
        host.StartReady();
        if (during)
            during(host);
        host.Kernel().RequestShutdown(0);
        // The kernel is deleted only after it has reported that all modules stopped.
        host.RunUntil([&] { return host.allStopped == 1; });
        host.DeleteKernel();
    }
    TestHost host;
};

struct FileNameCase {
    uint32_t programType;
    const char* file;
};

class KernelSettingsFileTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(KernelSettingsFileTest, WrittenOnlyAtTheEndOwnerOnlyAndWhole)
{
    TestEnvironment env(GetParam().programType);
    const std::string path = env.ConfigFile(GetParam().file);
    {
        // The inner block destroys the host before the file is examined.
        TestHost host;
        ASSERT_TRUE(host.StartReady());
        EXPECT_TRUE(std::filesystem::is_directory(env.DataFolder() + "/Config"));
        // The folder is already there while the kernel runs, but the file must not be: it appears
        // at the end.
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_TRUE(host.ShutDown());
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask leaves only the permission bits; 0600 lets the owner read and write and gives
    // others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Nothing but the settings file is left in the folder.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(env.DataFolder() + "/Config")) {
        (void)e;
        ++entries;
    }
    // A temporary file left over from writing would make this 2.
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(ElementText(path, "Language"), "9");
    // The element is written even without a password. Were it absent, the result would be
    // "(missing)" instead of an empty text.
    EXPECT_EQ(ElementText(path, "Remote"), "");
}

INSTANTIATE_TEST_SUITE_P(ProgramTypes, KernelSettingsFileTest,
                         ::testing::Values(FileNameCase{CPackage::kProgramServer, "Server.xml"},
                                           FileNameCase{CPackage::kProgramSecondServer, "SecondServer.xml"},
                                           FileNameCase{CPackage::kProgramConsole, "Console.xml"}),
                         [](const auto& info) {
                             // Cuts the four characters of ".xml", so "Server.xml" becomes
                             // "Server". A dot is not allowed in the name of a parameterised test.
                             return std::string(info.param.file).substr(0, std::string(info.param.file).size() - 4);
                         });

struct PasswordAtRestCase {
    const char* name;
    uint32_t programType;
    const char* file;
};

class RemotePasswordAtRestTest : public ::testing::TestWithParam<PasswordAtRestCase> {};

// Set through the kernel: the file keeps a verifier of it, never the password,
// and a server takes the verifier back at the next start.
TEST_P(RemotePasswordAtRestTest, OnlyItsVerifierIsWritten)
{
    const PasswordAtRestCase& c = GetParam();
    TestEnvironment env(c.programType);
    // Holds characters that XML must escape. The searches below look for "s3cr", the part before
    // them, which would be found whether the rest was escaped or not.
    const std::string secret = "s3cr&t<pw>";
    DebugPrintCapture capture;
    KernelRun first([&](TestHost& host) {
        // Switched on before the password is set, so that anything monitoring prints about that
        // change lands in the capture.
        host.Kernel().SetMonitorMessages(true);
        host.Kernel().ModifyPassword(secret);
    });
    EXPECT_FALSE(capture.Contains("s3cr")) << capture.Joined();
    const std::string path = env.ConfigFile(c.file);
    const std::string stored = ElementText(path, "Remote");
    EXPECT_TRUE(IsVerifierOf(stored, secret)) << stored;
    // Searches the raw bytes of the file, so the password would be noticed in any element, not
    // just in "Remote".
    EXPECT_EQ(ReadFile(path).find("s3cr"), std::string::npos);

    // A second kernel in the same environment, which therefore finds the file that the first one
    // wrote.
    TestHost host;
    host.StartKernel();
    std::string root;
    host.Kernel().GetParameters().GetString("root", root);
    // The console keeps the verifier in its file but does not offer it as a parameter, so the
    // string stays empty there.
    EXPECT_EQ(root, c.programType == CPackage::kProgramConsole ? "" : stored);
    host.DeleteKernel();
}

INSTANTIATE_TEST_SUITE_P(ProgramTypes, RemotePasswordAtRestTest,
                         ::testing::Values(PasswordAtRestCase{"Server", CPackage::kProgramServer, "Server.xml"},
                                           PasswordAtRestCase{"Console", CPackage::kProgramConsole, "Console.xml"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An older plain value is taken as the password and replaced on disk by its
// verifier at once, not only when the kernel ends.
TEST(KernelSettingsTest, AnOlderPlainPasswordIsRewrittenAsAVerifierAtStart)
{
    TestEnvironment env(CPackage::kProgramServer);
    const std::string path = env.ConfigFile("Server.xml");
    WriteFile(path, "<?xml version=\"1.0\"?>\r\n<Kernel><Remote>oldpass</Remote></Kernel>\r\n");
    TestHost host;
    host.StartKernel();
    // Read while the kernel still exists. The verifier found here must come from the start and not
    // from the writing at the end.
    const std::string stored = ElementText(path, "Remote");
    EXPECT_TRUE(IsVerifierOf(stored, "oldpass")) << stored;
    std::string root;
    host.Kernel().GetParameters().GetString("root", root);
    EXPECT_EQ(root, stored);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The test created the file with ordinary permissions, so the rewriting must also narrow them.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    host.DeleteKernel();
    EXPECT_EQ(ElementText(path, "Remote"), stored) << "the verifier stays as it was made";
}

// Each case gives the inside of a file, what the kernel must take from it and the language it
// writes back at the end.
struct OlderFileCase {
    const char* name;
    uint32_t programType;
    const char* file;
    const char* body;  // inside <Kernel>
    const char* root;  // the password "root" is a verifier of; "" none, "(none)" not read
    bool kor;
    const char* language;  // written back
};

class KernelOlderFileTest : public ::testing::TestWithParam<OlderFileCase> {};

TEST_P(KernelOlderFileTest, PlainValuesAreReadAsTheyStand)
{
    const OlderFileCase& c = GetParam();
    TestEnvironment env(c.programType);
    const std::string path = env.ConfigFile(c.file);
    WriteFile(path, std::string("<?xml version=\"1.0\"?>\r\n<Kernel>") + c.body + "</Kernel>\r\n");

    TestHost host;
    host.StartKernel();
    // Survives if the parameter does not exist, which tells a password that was not read from one
    // that was read as empty. The console case expects the first, the ill-formed file the second.
    std::string root = "(none)";
    host.Kernel().GetParameters().GetString("root", root);
    // A password is kept as its verifier.
    if (*c.root == '\0' || std::string(c.root) == "(none)") {
        EXPECT_EQ(root, c.root);
    } else {
        EXPECT_TRUE(IsVerifierOf(root, c.root)) << root;
    }
    EXPECT_EQ(env.Package().IsKORConnectionEnabled(), c.kor);
    host.DeleteKernel();
    // Has to follow the deletion, as the language is written back only when the kernel ends.
    EXPECT_EQ(ElementText(path, "Language"), c.language);
}

// The value is compared with its case: "Enabled" does not switch the connection on. The console
// takes the language from its file but neither of the other two keys. An ill-formed file is given
// up as a whole, so the 7 in it is not used and 9 is written back.
INSTANTIATE_TEST_SUITE_P(
    Files, KernelOlderFileTest,
    ::testing::Values(
        OlderFileCase{"Server", CPackage::kProgramServer, "Server.xml",
                      "<Language>7</Language><Remote>oldpass</Remote><KORConnection>enabled</KORConnection>", "oldpass",
                      true, "7"},
        OlderFileCase{"OtherCase", CPackage::kProgramSecondServer, "SecondServer.xml",
                      "<Remote>x</Remote><KORConnection>Enabled</KORConnection>", "x", false, "9"},
        OlderFileCase{"ConsoleIgnoresServerKeys", CPackage::kProgramConsole, "Console.xml",
                      "<Language>12</Language><Remote>oldpass</Remote><KORConnection>enabled</KORConnection>", "(none)",
                      false, "12"},
        OlderFileCase{"IllFormed", CPackage::kProgramServer, "Server.xml", "<Language>7</Lang", "", false, "9"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LanguageCase {
    const char* name;
    const char* lang;
    const char* expected;
};

class KernelDefaultLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(KernelDefaultLanguageTest, MissingLanguageTakesTheUsersOrEnglish)
{
    TestEnvironment env(CPackage::kProgramConsole);
    // Set before the kernel starts, because the default is chosen in a run that finds no settings
    // file.
    env.Env().Set("LANG", GetParam().lang);
    {
        // Constructing the object is the whole run; the block then removes the host before the
        // locale is put back.
        KernelRun run;
    }
    env.Env().Set("LANG", "C");
    EXPECT_EQ(ElementText(env.ConfigFile("Console.xml"), "Language"), GetParam().expected);
}

// The part after the dot does not matter: "de_DE.UTF-8" gives 7. An unknown locale such as "xx_XX"
// falls back to 9, the same as "C".
INSTANTIATE_TEST_SUITE_P(Locales, KernelDefaultLanguageTest,
                         ::testing::Values(LanguageCase{"Posix", "C", "9"}, LanguageCase{"German", "de_DE.UTF-8", "7"},
                                           LanguageCase{"French", "fr_FR", "12"},
                                           LanguageCase{"Unknown", "xx_XX", "9"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KernelSettingsTest, KorConnectionCommandWritesTheSetting)
{
    TestEnvironment env(CPackage::kProgramServer);
    KernelRun run([](TestHost& host) {
        auto* msg = new CMessage(MODIFY_KOR_CONNECTION, 0, 0, 0);
        // The command carries a four-byte 1, while the file holds the word "enabled". It is posted
        // before the shutdown is requested, so the change is part of what gets written at the end.
        msg->Write(static_cast<uint32_t>(1));
        host.Kernel().Post(msg);
    });
    EXPECT_EQ(ElementText(env.ConfigFile("Server.xml"), "KORConnection"), "enabled");
}

// --- The language of the kernel settings ----------------------------------------

class LanguageHost : public TestHost {
public:
    // Keeps repeated numbers as well, so a notification sent for no change would be visible.
    void OnLanguageChanged(uint32_t number) override { changes.push_back(number); }
    std::vector<uint32_t> changes;
};

struct KernelLanguageCase {
    const char* name;
    const char* setting;             // "Language" in the file; null: none
    uint32_t atStart;                // the language selected once the kernel runs
    std::vector<uint32_t> commands;  // MODIFY_LANGUAGE numbers, in order
    std::vector<uint32_t> changes;   // notifications 11 the host got
    const char* written;             // "Language" at the end
};

class KernelLanguageTest : public ::testing::TestWithParam<KernelLanguageCase> {};

TEST_P(KernelLanguageTest, SelectedAtStartChangedByCommandAndWrittenBack)
{
    const KernelLanguageCase& c = GetParam();
    // Only languages 7 and 1049 get a file. The numbers 12 and 3 in the cases therefore stand for
    // languages that are not listed.
    ProgramFolder program;
    program.Write("german.lang", MakeLanguageFile(1, 7, "Deutsch", {{"lgButton_Abort", "Abbrechen"}}));
    program.Write("russian.lang", MakeLanguageFile(2, 1049, "Russian", {{"lgButton_Abort", "Otmena"}}));
    CLanguages languages;
    languages.Init(program.Path());
    // Declared after the list and so destroyed before it. The kernel lives in the inner block
    // below and is gone before either.
    const LanguagesGuard current(&languages);

    TestEnvironment env(CPackage::kProgramConsole);
    if (c.setting != nullptr)
        WriteFile(env.ConfigFile("Console.xml"), std::string("<?xml version=\"1.0\"?>\r\n<Kernel><Language>") +
                                                     c.setting + "</Language></Kernel>\r\n");
    {
        LanguageHost host;
        ASSERT_TRUE(host.StartReady());
        EXPECT_EQ(languages.GetLanguageId(), c.atStart);
        for (uint32_t number : c.commands)
            host.Kernel().ModifyLanguage(number);
        // Waits for as many notifications as are expected; with none expected it is done at once.
        // For the commands 1049, 1049, 3, 7 from a start at 7, the first changes the language, the
        // second repeats it, 3 is not listed and 7 changes it back, which leaves 1049 and 7.
        host.RunUntil([&] { return host.changes.size() >= c.changes.size(); });
        // A command that changed nothing would have told the host before the last one did.
        EXPECT_EQ(host.changes, c.changes);
        host.Kernel().RequestShutdown(0);
        host.RunUntil([&] { return host.allStopped == 1; });
        host.DeleteKernel();
    }
    // For "12" without a file this shows that the choice in the settings is kept apart from the
    // language in use, which is 9.
    EXPECT_EQ(ElementText(env.ConfigFile("Console.xml"), "Language"), c.written);
    if (c.atStart == 7 && c.commands.empty()) {
        // Shows that the texts come from the file too, not merely that its number was selected.
        EXPECT_EQ(languages.Translate("lgButton_Abort"), "Abbrechen");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, KernelLanguageTest,
    ::testing::Values(KernelLanguageCase{"ListedLanguage", "7", 7, {}, {}, "7"},
                      // English is shown while the file is missing; the choice stays for a later start.
                      KernelLanguageCase{"LanguageWithoutFile", "12", 9, {}, {}, "12"},
                      KernelLanguageCase{"NoSetting", nullptr, 9, {}, {}, "9"},
                      // The current language again and one that is not listed change nothing.
                      KernelLanguageCase{"Commands", "7", 7, {1049, 1049, 3, 7}, {1049, 7}, "7"},
                      KernelLanguageCase{"CommandAfterMissingFile", "12", 9, {1049}, {1049}, "1049"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KernelSettingsFileWriteTest, ReplacesTheFileAtomically)
{
    TestEnvironment env;
    const std::string path = env.DataFolder() + "/file.xml";
    WriteFile(path, "old");
    ::chmod(path.c_str(), 0644);
    // Zero means success. The mode is passed along, and the old file was set to 0644 beforehand,
    // so its permissions must not carry over to the new one.
    EXPECT_EQ(WriteFileAtomically(path, "new text", 0600), 0);
    EXPECT_EQ(ReadFile(path), "new text");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A folder that does not exist: an error, and nothing written.
    EXPECT_NE(WriteFileAtomically(env.DataFolder() + "/missing/file.xml", "x", 0600), 0);
}

}  // namespace
}  // namespace ravelo::test
