// Product values, derived names and ports, overrides, folders and the zone bias of the package.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>

#include <arpa/inet.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/ProductPackage.h"
#include "platform/SystemClock.h"
#include "tests/kernel/PackageTestEnvironment.h"

namespace ravelo::test {
namespace {

class PackageTest : public PackageEnvironment {};

TEST_F(PackageTest, ProductValuesAndDerivedNames)
{
    CProductPackage package;
    EXPECT_EQ(package.GetProductId(), 22);
    EXPECT_EQ(package.GetProductVersion(), 0x050F0001u);
    EXPECT_EQ(package.GetBuildNumber(), 0x0D36E844u);
    EXPECT_EQ(package.GetProtocolVersion(), 0x04010000u);
    EXPECT_EQ(package.GetProductName(), "Ravelo");
    EXPECT_EQ(package.GetApplicationName(), "Ravelo");
    EXPECT_EQ(package.GetFileNameSuffix(), "");
    EXPECT_EQ(package.GetVersionText(), "5.15.1");
    EXPECT_FALSE(package.GetCompanyName().empty());
    EXPECT_EQ(package.GetProgramType(), CPackage::kProgramConsole);
    EXPECT_EQ(package.GetProcessId(), static_cast<uint32_t>(::getpid()));
    EXPECT_EQ(package.GetRemoteServer(), 0u);
    EXPECT_EQ(package.GetComputerId(), 0u);
    EXPECT_EQ(package.GetIpAddressText(), "127.0.0.1");
    EXPECT_FALSE(package.GetUserName().empty());

    // Each name is its own text: taking one does not change another taken before.
    const std::string server = package.GetServerFileName();
    const std::string console = package.GetConsoleFileName();
    const std::string mutex = package.GetMutexName();
    const std::string server0 = package.GetProgramSemaphoreName(0);
    const std::string console3 = package.GetProgramSemaphoreName(3);
    EXPECT_EQ(server, "RaveloServer.exe");
    EXPECT_EQ(console, "RaveloConsole.exe");
    EXPECT_EQ(mutex, "ZTL_Ravelo_MUTEX");
    EXPECT_EQ(server0, "ZTL_Ravelo_PROGRAM0");
    EXPECT_EQ(console3, "ZTL_Ravelo_PROGRAM3");
    EXPECT_EQ(package.GetTimeBaseMemoryName(), "ZTLTimeMemory16");
    EXPECT_EQ(package.GetTimeBaseMutexName(), "ZTLTimeMutex16");
}

TEST_F(PackageTest, BasePackageDefaults)
{
    CPackage package;
    EXPECT_EQ(package.GetProductId(), 0);
    EXPECT_EQ(package.GetProductVersion(), 0u);
    EXPECT_EQ(package.GetProtocolVersion(), 0u);
    EXPECT_EQ(package.GetTimeBaseMemoryName(), "ZTLTimeMemory0");
    EXPECT_EQ(package.GetPort(0, 255), 51650);
    EXPECT_FALSE(package.IsKORConnectionEnabled());
}

TEST_F(PackageTest, Ports)
{
    struct Case {
        uint32_t programType;
        uint32_t instance;
        uint16_t port;
    };
    // clang-format off
    const Case cases[] = {
        {0, 255, 51738},  // server
        {1, 255, 51739},  // second server
        {3, 255, 51741},  // console
        {0, 9, 51686},
        {3, 0, 51653},
        {0, 22, 51738},
    };
    // clang-format on
    CProductPackage package;
    for (const Case& c : cases)
        EXPECT_EQ(package.GetPort(c.programType, c.instance), c.port) << c.programType << "/" << c.instance;
    EXPECT_EQ(package.GetTimeServerPort(), 52672);
}

TEST_F(PackageTest, PortBaseOverrides)
{
    struct Case {
        const char* kernelBase;
        const char* timeBase;
        uint16_t serverPort;
        uint16_t timePort;
        bool complaint;
    };
    // clang-format off
    const Case cases[] = {
        {"40000", "41000", 40088, 41022, false},
        {"0x9C40", nullptr, 40088, 52672, false},
        {"64512", "65280", 64600, 65302, false},
        {"64513", nullptr, 51738, 52672, true},  // port 3 of product 255 would pass 65535
        {nullptr, "65281", 51738, 52672, true},
        {"0", nullptr, 51738, 52672, true},
        {"4000x", nullptr, 51738, 52672, true},
        {"-5", nullptr, 51738, 52672, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        EnvironmentGuard env;
        if (c.kernelBase)
            env.Set(platform::kEnvKernelPortBase, c.kernelBase);
        if (c.timeBase)
            env.Set(platform::kEnvTimePortBase, c.timeBase);
        DebugPrintCapture capture;
        CProductPackage package;
        const std::string label =
            std::string(c.kernelBase ? c.kernelBase : "-") + " " + (c.timeBase ? c.timeBase : "-");
        EXPECT_EQ(package.GetPort(0, 255), c.serverPort) << label;
        EXPECT_EQ(package.GetTimeServerPort(), c.timePort) << label;
        EXPECT_EQ(capture.Contains("Ignoring invalid RAVELO_"), c.complaint) << label;
    }
    CProductPackage package;
    EXPECT_EQ(package.GetPort(3, 255), 51741);
}

TEST_F(PackageTest, TimePrecisionFollowsTheKorConnection)
{
    CProductPackage package;
    package.ApplyTimePrecision();
    EXPECT_EQ(TimeResolution.load(), 1000);
    for (const auto& decimals : TimeDecimals)
        EXPECT_EQ(decimals.load(), 3);
    package.SetKORConnectionEnabled(true);
    EXPECT_TRUE(package.IsKORConnectionEnabled());
    package.ApplyTimePrecision();
    EXPECT_EQ(TimeResolution.load(), 100);
    for (const auto& decimals : TimeDecimals)
        EXPECT_EQ(decimals.load(), 4);
}

TEST_F(PackageTest, GlobalPointerIsClearedWithItsPackage)
{
    {
        CProductPackage package;
        g_pPackage = &package;
    }
    EXPECT_EQ(g_pPackage, nullptr);
    CProductPackage kept;
    g_pPackage = &kept;
    {
        CProductPackage other;
    }
    EXPECT_EQ(g_pPackage, &kept);
    g_pPackage = nullptr;
}

TEST_F(PackageTest, InitGivesTheProductItsOwnDefaultTexts)
{
    // clang-format off
    static constexpr LanguageText kTexts[] = {
        {"lgHeader_CarBike", "Car/Bike"},
        {"lgHeader_CarBike_RegNumber", "Reg. number"},
        {"lgHeader_CarBike_Transponders", "Transponders"},
        {"lgLabel_CarBike", "Car/Bike"},
        {"lgLabel_Run_Stopped", "Run stopped"},
        {"lgLabel_Select_a_CarBike", "Select a car/bike"},
        {"lgLabel_Car", "Car"},
    };
    // clang-format on
    CLanguages languages;
    languages.Init(kTexts, static_cast<int>(std::size(kTexts)), m_root + "/");
    g_pLanguages = &languages;
    CProductPackage package;
    RemoveLater(package.GetTimeBaseMemoryName());
    EXPECT_TRUE(package.Init());
    g_pLanguages = nullptr;
    // clang-format off
    const std::pair<const char*, const char*> expected[] = {
        {"lgHeader_Car", "Car/Bike"},
        {"lgHeader_Car_RegNumber", "Reg. number"},
        {"lgHeader_Car_Transponders", "Transponders"},
        {"lgLabel_Car", "Car/Bike"},
        {"lgLabel_Extra_Flag", "Run stopped"},
        {"lgLabel_Select_a_Car", "Select a car/bike"},
    };
    // clang-format on
    for (const auto& [key, text] : expected)
        EXPECT_EQ(languages.Translate(key), text) << key;

    // Without language texts the package still starts, and says why the texts are missing.
    DebugPrintCapture capture;
    CProductPackage alone;
    EXPECT_TRUE(alone.Init());
    EXPECT_TRUE(capture.Contains("language texts"));
}

// ---- folders ---------------------------------------------------------------------------------

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(PackageTest, ProgramFolderHoldsTheRunningProgram)
{
    CProductPackage package;
    const std::string program = package.GetFolder(CPackage::kFolderProgram);
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.front(), '/');
    EXPECT_EQ(program.back(), '/');
    EXPECT_TRUE(std::filesystem::is_regular_file(program + "PackageTest"));
    EXPECT_EQ(package.GetFolder(7), "");
}

TEST_F(PackageTest, SharedDataFolderIsChosenAndCreated)
{
    struct Case {
        const char* dataDir;      // RAVELO_DATA_DIR below the root, or null
        const char* xdgDataHome;  // XDG_DATA_HOME below the root, or null
        const char* expected;     // below the root
    };
    // clang-format off
    const Case cases[] = {
        {"/given/a/b", "/xdg", "/given/a/b/"},
        {"/given/slash/", nullptr, "/given/slash/"},
        {nullptr, "/xdg", "/xdg/Ravelo/"},
        {nullptr, nullptr, "/home/.local/share/Ravelo/"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EnvironmentGuard env;
        if (c.dataDir)
            env.Set(platform::kEnvDataDir, m_root + c.dataDir);
        else
            env.Unset(platform::kEnvDataDir);
        if (c.xdgDataHome)
            env.Set("XDG_DATA_HOME", m_root + c.xdgDataHome);
        CProductPackage package;
        const std::string folder = package.GetFolder(CPackage::kFolderSharedData);
        EXPECT_EQ(folder, m_root + c.expected);
        EXPECT_TRUE(IsFolder(folder)) << folder;
    }
}

TEST_F(PackageTest, SharedDataFolderThatCannotBeCreatedFallsBackToTheProgramFolder)
{
    std::ofstream(m_root + "/plainfile") << "x";
    m_env.Set(platform::kEnvDataDir, m_root + "/plainfile/data");
    DebugPrintCapture capture;
    CProductPackage package;
    EXPECT_EQ(package.GetFolder(CPackage::kFolderSharedData), package.GetFolder(CPackage::kFolderProgram));
    EXPECT_TRUE(capture.Contains("shared data folder"));
}

TEST_F(PackageTest, DocumentsFolder)
{
    const std::string home = m_root + "/home";
    std::filesystem::create_directories(home + "/Dokumente");
    std::filesystem::create_directories(m_root + "/elsewhere");
    std::filesystem::create_directories(m_root + "/config");
    struct Case {
        const char* name;
        const char* xdgDocuments;  // below the root
        std::string userDirsLine;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {"environment", "/elsewhere", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", m_root + "/elsewhere/"},
        {"user dirs", nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", home + "/Dokumente/"},
        {"user dirs absolute", nullptr, "XDG_DOCUMENTS_DIR=\"" + m_root + "/elsewhere\"", m_root + "/elsewhere/"},
        {"missing folder", nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"", home + "/"},
        {"no entry", nullptr, "# nothing here", home + "/"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EnvironmentGuard env;
        if (c.xdgDocuments)
            env.Set("XDG_DOCUMENTS_DIR", m_root + c.xdgDocuments);
        env.Set("XDG_CONFIG_HOME", m_root + "/config");
        std::ofstream(m_root + "/config/user-dirs.dirs") << "# written by a test\n"
                                                         << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                         << c.userDirsLine << "\n";
        CProductPackage package;
        EXPECT_EQ(package.GetFolder(CPackage::kFolderDocuments), c.expected) << c.name;
    }
}

// ---- zone bias -------------------------------------------------------------------------------

TEST_F(PackageTest, ZoneBiasHasTheSignUtcEqualsLocalPlusBias)
{
    struct Case {
        const char* zone;
        int64_t biasMinutes;
    };
    // clang-format off
    const Case cases[] = {
        {"UTC0", 0},
        {"EST5", 300},          // five hours west: UTC = local + 5 h
        {"CET-1", -60},         // one hour east
        {"NPT-5:45", -345},
        {"HST10", 600},
    };
    // clang-format on
    for (const Case& c : cases) {
        EnvironmentGuard env;
        env.Set("TZ", c.zone);
        EXPECT_EQ(platform::LocalZoneBiasMicroseconds(), c.biasMinutes * 60000000) << c.zone;
        CProductPackage package;
        EXPECT_EQ(package.GetTimeZoneBias(), c.biasMinutes * 60000000) << c.zone;
        ASSERT_TRUE(package.Init());
        RemoveLater(package.GetTimeBaseMemoryName());
        // A new time base starts from the wall clock: local time = UTC - bias.
        package.SetTimeBase(platform::UtcMicroseconds() - CPackage::GetSteadyMicroseconds(), package.GetTimeZoneBias());
        const int64_t localMinusUtc = package.GetCurrentTime() - platform::UtcMicroseconds();
        EXPECT_NEAR(static_cast<double>(localMinusUtc), static_cast<double>(-c.biasMinutes * 60000000), 1e6) << c.zone;
    }
    ::tzset();
}

}  // namespace
}  // namespace ravelo::test
