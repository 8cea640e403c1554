// Units followed through the result-manager client's settings, temperature
// texts, the transponder usage mode with its start-up check, upload status
// codes and class images (checked against Python's zlib).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "RMCommFixture.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/RMClassInfo.h"

namespace ravelo::test {
namespace {

// Drives a client through its settings and compares what it sends, logs or converts with literal
// tables. The helper is one per process and reads its units through the client that made it, so
// the order in which clients are made and destroyed decides whether a test has a source, a helper
// without one, or no helper. Tests that compare sent settings clear the recorder just before the
// step under test. Upload codes and class images need no client and run as plain tests, the
// expected images of undefined classes coming from a python3 process.
class ConversionHelperTest : public RMCommFixture {
protected:
    // Makes a helper when there is none, so a test that asks whether one exists has to use
    // FindInstance instead.
    CConversionHelper& Helper() { return *CConversionHelper::GetInstance(); }
    std::string Format(double celsius, bool withUnit)
    {
        char text[32];
        return Helper().FormatTemperature(text, sizeof text, celsius, withUnit);
    }
    // Each entry becomes "label priority message", the form in which the usage mode cases write
    // their expected logs.
    Lines LogLines() const
    {
        Lines out;
        for (const CLogItem& item : m_sent.LogItems())
            out.push_back(item.GetLabel() + " " + std::to_string(item.GetPriority()) + " " + item.GetMessage());
        return out;
    }
};

TEST_F(ConversionHelperTest, TheClientMakesTheHelperAndItFollowsTheUnits)
{
    ASSERT_EQ(CConversionHelper::FindInstance()->GetSource(), m_comm.get());
    Load();
    EXPECT_EQ(Helper().GetTemperatureUnit(), 0);
    struct SCase {
        double celsius;
        bool withUnit;
        // Both texts belong to the same Celsius input. 255 gives "-" in Fahrenheit too, although
        // it would convert to 491, so the limit applies to the Celsius value. Zero is judged after
        // conversion: 0.00005 shows "0" in Celsius but "32.0" in Fahrenheit, and -17.7777777778
        // shows "-17.8" but "0".
        const char* celsiusText;
        const char* fahrenheitText;
    };
    // clang-format off
    const SCase cases[] = {
        {20.0, true, "20.0 \u00b0C", "68.0 \u00b0F"},
        {20.0, false, "20.0", "68.0"},
        {-3.5, true, "-3.5 \u00b0C", "25.7 \u00b0F"},
        {0.00005, true, "0 \u00b0C", "32.0 \u00b0F"},
        {-17.7777777778, false, "-17.8", "0"},
        {255.0, true, "-", "-"},
        {1e62, true, "-", "-"},
        {-1e70, false, "-", "-"},
    };
    // clang-format on
    for (const SCase& c : cases)
        EXPECT_EQ(Format(c.celsius, c.withUnit), c.celsiusText) << c.celsius;
    SetSetting("TemperatureUnit", "1");
    SetSetting("StrengthUnit", "1");
    EXPECT_EQ(Helper().GetTemperatureUnit(), 1);
    EXPECT_EQ(Helper().GetStrengthUnit(), 1);
    for (const SCase& c : cases)
        EXPECT_EQ(Format(c.celsius, c.withUnit), c.fahrenheitText) << c.celsius;
    // Setting the unit writes it once; the same unit again sends nothing.
    m_sent.Clear();
    // The unit is still 1 from the setting above, so this call is a real change and is written;
    // the second finds 0 already in force.
    EXPECT_EQ(Helper().SetTemperatureUnit(0), 0);
    EXPECT_EQ(Helper().SetTemperatureUnit(0), 0);
    EXPECT_EQ(SentSettings(), Lines{"TemperatureUnit=0"});
}

TEST_F(ConversionHelperTest, HelperWithoutSourceKeepsCelsius)
{
    // The helper goes with the client it reads through, so this leaves none, and GetInstance below
    // makes one that has no source.
    m_comm.reset();
    EXPECT_EQ(CConversionHelper::FindInstance(), nullptr);
    CConversionHelper* helper = CConversionHelper::GetInstance();
    EXPECT_EQ(helper->GetSource(), nullptr);
    // Returns 0 with no client to store the setting, yet the new unit is used for formatting: 20.0
    // * 1.8 + 32 gives the 68.0 expected next.
    EXPECT_EQ(helper->SetTemperatureUnit(1), 0);
    EXPECT_EQ(Format(20.0, true), "68.0 \u00b0F");
    // No client owns this helper, so none would take it away; left in place, it would still be
    // there for later tests in the process.
    CConversionHelper::DestroyInstance();
}

struct SUsageCase {
    const char* name;
    const char* driverId;  // null: not set
    const char* mode;      // null: not set
    // The settings the check must write, in sending order; empty means that it writes nothing.
    Lines settings;
    Lines logs;
};

class UsageModeTest : public ConversionHelperTest, public ::testing::WithParamInterface<SUsageCase> {};

// A DriverID of 1 wins over any stored mode: it is set back to 0 and the mode becomes 2. Otherwise
// a stored mode stays as it is, and a missing one, logged as -1, is written as 0.
TEST_P(UsageModeTest, StartUpCheck)
{
    const SUsageCase& c = GetParam();
    Load();
    if (c.driverId != nullptr)
        SetSetting("DriverID", c.driverId);
    if (c.mode != nullptr)
        SetSetting("TransponderUsageModeKey", c.mode);
    // Drops what the preparation above sent, so that only the check's own settings and log entries
    // are compared.
    m_sent.Clear();
    InitTransponderUsageMode(m_comm.get());
    EXPECT_EQ(SentSettings(), c.settings);
    EXPECT_EQ(LogLines(), c.logs);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, UsageModeTest, ::testing::Values(
    SUsageCase{"driverIdMigrates", "1", nullptr,
               {"DriverID=0", "TransponderUsageModeKey=2"},
               {"transponderusage 100 Transponder usage mode setting is -1",
                "transponderusage 100 Transponder usage mode setting is changed to 2"}},
    SUsageCase{"driverIdOverStoredMode", "1", "1",
               {"DriverID=0", "TransponderUsageModeKey=2"},
               {"transponderusage 100 Transponder usage mode setting is 1",
                "transponderusage 100 Transponder usage mode setting is changed to 2"}},
    SUsageCase{"storedModeStays", "0", "1", {},
               {"transponderusage 100 Transponder usage mode setting is 1"}},
    SUsageCase{"missingModeIsAutomatic", nullptr, nullptr,
               {"TransponderUsageModeKey=0"},
               {"transponderusage 100 Transponder usage mode setting is -1",
                "transponderusage 100 Transponder usage mode setting is changed to 0"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Clients on two module threads of one process go at the same time: the helper goes with the
// client it reads through, once, and the other client's check does not read it as it goes.
TEST_F(ConversionHelperTest, ClientsOfTwoThreadsGoAtOnce)
{
    // The fixture's client is the helper's source until it goes; without this the first client of
    // the loop would not become the source.
    m_comm.reset();
    // The outcome depends on how the two threads interleave, so one round would prove little.
    for (int round = 0; round < 100; ++round) {
        // The modules are declared before the clients that point to them, so they also outlive the
        // clients when a failed assertion leaves the round early.
        OwnerModule firstModule;
        OwnerModule secondModule;
        auto first = std::make_unique<CRMComm>(&firstModule, 1);
        auto second = std::make_unique<CRMComm>(&secondModule, 1);
        ASSERT_EQ(CConversionHelper::FindInstance()->GetSource(), first.get());
        // The other client first: its check then tends to come before the helper goes.
        std::thread other([&] { second.reset(); });
        std::thread owner([&] { first.reset(); });
        // Both threads must end before the check: they use the local clients by reference, and
        // destroying a thread that is still joinable ends the program.
        other.join();
        owner.join();
        ASSERT_EQ(CConversionHelper::FindInstance(), nullptr) << round;
    }
}

// The result -1 covers both an unset mode and a null client, which keeps them apart from a stored
// mode 0.
TEST_F(ConversionHelperTest, ModeTests)
{
    Load();
    EXPECT_EQ(GetTransponderUsageMode(m_comm.get()), -1);
    EXPECT_EQ(GetTransponderUsageMode(nullptr), -1);
    SetSetting("TransponderUsageModeKey", "2");
    EXPECT_TRUE(IsDriverIdMode(m_comm.get()));
    EXPECT_FALSE(IsManualMode(m_comm.get()));
    SetSetting("TransponderUsageModeKey", "1");
    EXPECT_TRUE(IsManualMode(m_comm.get()));
}

// Each classifier takes a word and returns it with its own level bits replaced. A level starts
// strictly below its limit: strength 90 is still normal, 89 is level 1, 59 level 2 and 29 level 3.
TEST_F(ConversionHelperTest, SignalClassesFollowTheWarningLevels)
{
    CConversionHelper& helper = Helper();
    // Levels as the reset button gives them: hits 12, 8, 4; strength 90, 60, 30.
    helper.SetSignalLevels({});
    struct SCase {
        int32_t strength, hits;
        // The word handed to all three classifiers; bits set here show which ones a classifier
        // clears and which it leaves alone.
        uint32_t before;
        uint32_t strengthWord, hitsWord, signalWord;
    };
    // clang-format off
    const SCase cases[] = {
        {95, 20, 0,           0,           0,           0},            // good: nothing set
        {90, 12, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xE3FFFFFFu},  // at normal: words left, quality cleared
        {89, 11, 0,           0x20000000u, 0x00800000u, 0x04000000u},  // below normal: level 1
        {59, 7,  0xE0000700u, 0x40000200u, 0xE1000700u, 0xE8000700u},  // below low clears the other strength bits
        {29, 3,  0,           0x80000400u, 0x02000000u, 0x10000000u},  // below critical
        {10, 20, 0,           0x80000400u, 0,           0x10000000u},  // good hits: the strength level decides
        {95, 3,  0,           0,           0x02000000u, 0x10000000u},  // the hit level comes first
    };
    // clang-format on
    for (const SCase& c : cases) {
        EXPECT_EQ(helper.ClassifyStrength(c.before, c.strength), c.strengthWord) << c.strength;
        EXPECT_EQ(helper.ClassifyHits(c.before, c.hits), c.hitsWord) << c.hits;
        // Starts from the same word again, not from the two results above. For strength 59 and
        // hits 7, 0xE0000700 gains only 0x08000000 and becomes 0xE8000700.
        EXPECT_EQ(helper.ClassifySignal(c.before, c.strength, c.hits), c.signalWord) << c.strength << "/" << c.hits;
    }
}

TEST(UploadStatusTest, CodesByStatus)
{
    // clang-format off
    const int expected[] = {1, 1, 3, 4, 3, 3, 2, 4, 5, 5, 5};
    // clang-format on
    CBaseCompetitor competitor;
    // The status is the index into the table, so the order of the expected codes matters: status 2
    // gives 3 and status 6 gives 2.
    for (int status = 0; status <= 10; ++status) {
        competitor.m_status = static_cast<uint8_t>(status);
        EXPECT_EQ(GetUploadStatusCode(competitor), expected[status]) << status;
    }
    // The largest value the 8-bit status can hold, far beyond the table, still gets the code of
    // statuses 8 to 10.
    competitor.m_status = 255;
    EXPECT_EQ(GetUploadStatusCode(competitor), 5);
}

// zlib.crc32(name) & 7 for each name, one per line, from Python.
std::vector<int> PythonImages(const std::vector<std::string>& names)
{
    // The doubled backslash leaves \n for Python's exec to turn into a line break, which is needed
    // because a for statement cannot follow the import after a semicolon. fsencode gives back the
    // argument's bytes, so a name outside ASCII is hashed as it was passed.
    std::string script = "import sys, os, zlib\\nfor n in sys.argv[1:]: print(zlib.crc32(os.fsencode(n)) & 7)";
    // The empty argument at the end is the first name, so result 0 belongs to the empty class name
    // and the others follow from 1.
    std::string command = "python3 -c \"exec('" + script + "')\" ''";
    // The names stand in single quotes for the shell, so a name must not contain one.
    for (const std::string& n : names)
        command += " '" + n + "'";
    std::vector<int> images;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        int value = 0;
        // Stops at the end of the output or at anything that is no number; without python3 the
        // list stays empty, which the caller takes as a reason to skip.
        while (std::fscanf(pipe, "%d", &value) == 1)
            images.push_back(value);
        ::pclose(pipe);
    }
    return images;
}

TEST(ClassInfoTest, ImagesOfUndefinedClassesMatchZlib)
{
    const std::vector<std::string> names = {"A", "Junior", "Senior 125", "KZ2", "Rotax Max", "Cadet", "Pro \u00e9"};
    const std::vector<int> fromPython = PythonImages(names);
    if (fromPython.empty())
        GTEST_SKIP() << "no python3";
    // One more than the names, for the empty one in front; it must hold before the loop reads at i
    // + 1.
    ASSERT_EQ(fromPython.size(), names.size() + 1);
    CRMClassInfo info;
    EXPECT_EQ(info.GetImage(""), fromPython[0]);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(info.GetImage(names[i]), fromPython[i + 1]) << names[i];
        EXPECT_EQ(info.GetImage(names[i]), fromPython[i + 1]) << names[i];  // stored
    }
}

// A defining competitor gives its class the image laps - 1, cut to 8 bits: 3 gives 2, and 300
// gives 299 - 256 = 43. The cases share one class info and run in order, so a case that defines
// nothing for "Heat" expects the image left by the one before.
TEST(ClassInfoTest, ClassCompetitorsDefineImages)
{
    struct SCase {
        const char* lastName;
        const char* className;
        int16_t laps;
        int image;  // of "Heat" afterwards
    };
    CRMClassInfo info;
    // Asking first stores the computed image, so the later cases also show that a definition
    // replaces a stored one.
    const uint8_t fromCrc = info.GetImage("Heat");
    // clang-format off
    const SCase cases[] = {
        {"ClassCompetitor", "Heat", 0, fromCrc},   // laps 0 defines nothing
        {"classcompetitor", "Heat", 3, fromCrc},   // the name is case-sensitive
        {"ClassCompetitor", "Heat", 3, 2},
        {"ClassCompetitor", "Heat", 5, 4},
        {"ClassCompetitor", "Other", 1, 4},
        {"ClassCompetitor", "Heat", 300, 43},      // 299 cut to 8 bits
    };
    // clang-format on
    for (const SCase& c : cases) {
        CBaseCompetitor competitor;
        competitor.m_lastName = c.lastName;
        competitor.m_class = c.className;
        competitor.m_correctionLaps = c.laps;
        info.Learn(competitor);
        EXPECT_EQ(info.GetImage("Heat"), c.image) << c.lastName << " " << c.laps;
    }
    // Defined by the case with 1 lap, so 1 - 1 = 0; the later definition of "Heat" did not touch
    // it.
    EXPECT_EQ(info.GetImage("Other"), 0);
}

}  // namespace
}  // namespace ravelo::test
