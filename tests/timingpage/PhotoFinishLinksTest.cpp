// The photo-finish links: the Al Kamel address built from its template and opened only when it is
// a web address (through a stand-in opener on the path), and the FinishLynx exchange with a Python
// stand-in on loopback, off the GUI thread with its time-outs.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Libraries/TimingPage/PhotoFinishLinks.h"
#include "console/controls/Profile.h"
#include "framework/kernel/LogItem.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/Files.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/timingpage/OperatorDialogFixture.h"

namespace ravelo::test {
namespace {

constexpr int64_t kSecond = 1000000;

TEST(AlKamelUrlTest, PlaceholdersAreReplacedOnceInOrderAndEncoded)
{
    const struct {
        const char* name;
        const char* urlTemplate;
        const char* host;
        int64_t utc;
        uint32_t flags;
        int64_t offset;
        const char* url;
    } cases[] = {
        {"the default template", kDefaultAlKamelUrlTemplate, "http://cam", 1700000000123456LL, 0, 3600000000LL,
         "http://cam/Show_Event_TM?Event_Time=1700000000123&Event_Circuit_Point=1.0.0&GMT=3600000"},
        {"a pit lap", "%h?p=%p", "http://cam", 0, 1u << 11, 0, "http://cam?p=3.0.0"},
        {"%t twice", "%h/%t/%t", "http://cam", 5000, 0, 0, "http://cam/5/%t"},
        {"a negative offset truncates toward zero", "%h?g=%g", "http://cam", 0, 0, -1500, "http://cam?g=-1"},
        {"no placeholders", "http://fixed/page", "http://cam", 1, 0, 1, "http://fixed/page"},
        {"shorter than a placeholder", "%", "http://cam", 1, 0, 1, "%"},
        {"a host with a blank, quotes and a placeholder", "%h?p=%p", "http://c am\"'%p", 0, 0, 0,
         "http://c%20am%22%27%25p?p=1.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildAlKamelUrl(c.urlTemplate, c.host, c.utc, c.flags, c.offset), c.url) << c.name;
}

TEST(FinishLynxCommandTest, TheTimeHasThreeDecimalsAndAPercentSign)
{
    const int64_t time = ((14 * 60 + 5) * 60 + 3) * kSecond + 123400;
    EXPECT_EQ(FinishLynxImageDrawCommand(time), "Command=ImageDraw;HashTime=14:05:03.123%;Center=1;\n");
    EXPECT_EQ(FinishLynxPort("abc"), 0);
    EXPECT_EQ(FinishLynxPort("8012"), 8012);
}

class PhotoFinishLinksTest : public OperatorDialogFixture {
protected:
    std::vector<std::string> LogLabels() const
    {
        std::vector<std::string> out;
        for (const CLogItem& item : m_sent.LogItems())
            out.push_back(item.GetLabel());
        return out;
    }
};

// The template lives in the profile: written with the default when absent, kept when edited.
TEST_F(PhotoFinishLinksTest, TheTemplateIsAlwaysInTheProfile)
{
    EXPECT_EQ(GetAlKamelUrlTemplate(), "");
    EnsureAlKamelUrlTemplate();
    EXPECT_EQ(GetAlKamelUrlTemplate(), kDefaultAlKamelUrlTemplate);
    AppProfile().WriteProfileString("General", "ALKamelCameraServerRegex", "%h/photo?t=%t");
    EnsureAlKamelUrlTemplate();
    EXPECT_EQ(GetAlKamelUrlTemplate(), "%h/photo?t=%t");
}

// Only http and https addresses reach the desktop's opener; any other is refused and logged.
TEST_F(PhotoFinishLinksTest, OnlyWebAddressesAreOpened)
{
    TempFolder bin;
    const std::string opened = bin.Path() + "/opened";
    {
        std::ofstream opener(bin.Path() + "/xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    }
    std::filesystem::permissions(bin.Path() + "/xdg-open", std::filesystem::perms::owner_all);
    EnvironmentGuard path("PATH", bin.Path() + ":/usr/bin:/bin");

    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://cam/Show_Event_TM?Event_Time=1", true},
        {"HTTPS://cam:8443/x", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"/Show_Event_TM?Event_Time=1", false},
        {"smb://cam/share", false},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        Clear();
        EXPECT_EQ(OpenAlKamelUrl(c.url, &m_module), c.opened) << c.url;
        EXPECT_EQ(LogLabels(), c.opened ? std::vector<std::string>{} : std::vector<std::string>{"alkamel"}) << c.url;
        if (c.opened)
            expected.push_back(c.url);
    }
    std::string wanted;
    for (const std::string& url : expected)
        wanted += url + "\n";
    // The opener is not waited for.
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(opened).size() >= wanted.size(); }));
    EXPECT_EQ(ReadWholeFile(opened), wanted);
}

// The exchange with the stand-in as the console runs it: on the worker, the answer back on the
// GUI thread, a failure logged; a silent peer ends within the time-out while the GUI runs on.
TEST_F(PhotoFinishLinksTest, FinishLynxAnswersDecideAndASilentPeerDoesNotFreezeTheConsole)
{
    const struct {
        const char* mode;
        bool ok;
    } cases[] = {{"ok", true}, {"embedded", true}, {"error", false}, {"close", false}, {"silent", false}};
    const int64_t time = ((14 * 60 + 5) * 60 + 3) * kSecond + 123400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ScriptPeer peer({"/usr/bin/env", "python3",
                         std::string(RAVELO_SOURCE_DIR) + "/tests/timingpage/finishlynx_standin.py", c.mode});
        const std::string port = peer.ReadLine();
        ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
        Clear();
        CFinishLynxLink link(&m_module);
        std::optional<bool> answer;
        link.SetDoneHandler([&](bool ok) { answer = ok; });
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(10);
        QElapsedTimer elapsed;
        elapsed.start();
        ASSERT_TRUE(link.Send(time, "127.0.0.1", FinishLynxPort(port.substr(5))));
        EXPECT_FALSE(link.Send(time, "127.0.0.1", 1)) << "one request at a time";
        ASSERT_TRUE(WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                return answer.has_value();
            },
            std::chrono::seconds(10)));
        EXPECT_EQ(*answer, c.ok);
        EXPECT_EQ(peer.WaitLine("got ", std::chrono::seconds(5)),
                  "got b'Command=ImageDraw;HashTime=14:05:03.123%;Center=1;\\n'");
        EXPECT_EQ(LogLabels(), c.ok ? std::vector<std::string>{} : std::vector<std::string>{"finishlynx"});
        if (std::string(c.mode) == "silent") {
            EXPECT_LT(elapsed.elapsed(), 4500) << "the receive time-out";
            EXPECT_GT(ticks, 100) << "the GUI timer kept firing";
        }
    }
}

// No exchange without a connection: a port text that is no number, a text that is no host, a
// closed port; the connection test says the same.
TEST_F(PhotoFinishLinksTest, FinishLynxWithoutAConnectionFails)
{
    ScriptPeer peer(
        {"/usr/bin/env", "python3", std::string(RAVELO_SOURCE_DIR) + "/tests/timingpage/finishlynx_standin.py", "ok"});
    const std::string line = peer.ReadLine();
    ASSERT_EQ(line.rfind("port ", 0), 0u) << line;
    const uint16_t port = FinishLynxPort(line.substr(5));
    EXPECT_TRUE(TestFinishLynxConnection("127.0.0.1", port));
    EXPECT_FALSE(TestFinishLynxConnection("127.0.0.1", FinishLynxPort("abc")));
    EXPECT_FALSE(TestFinishLynxConnection("no host; rm -rf", port));
    EXPECT_FALSE(SendFinishLynxImageDraw(0, "127.0.0.1", FinishLynxPort("abc")));
    EXPECT_FALSE(SendFinishLynxImageDraw(0, "127.0.0.1", FreePort()));
}

}  // namespace
}  // namespace ravelo::test
