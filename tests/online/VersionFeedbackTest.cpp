// The console's version-check, updates and feedback dialogs and the main frame's background checks
// against the Python HTTPS stand-in on 127.0.0.1, offscreen; and once through the real
// RaveloConsole, whose frame asks the version service five seconds after start.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "Libraries/Online/OnlineLanguageTexts.h"
#include "RaveloConsole/BetaFeedbackDialog.h"
#include "RaveloConsole/MainFrame.h"
#include "RaveloConsole/UpdatesAvailableDialog.h"
#include "RaveloConsole/VersionCheckDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "console/shell/DialogTemplates.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "platform/MessageBox.h"
#include "platform/ProcessInfo.h"
#include "platform/SystemInfo.h"
#include "tests/online/OnlineTestService.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// Each fixture test scripts what the service will answer, drives a dialog or frame with simulated
// clicks and keys, and then compares the requests the service recorded with the expected ones.
// Message boxes are collected as text instead of being shown, and links go to a recording opener,
// so both can be checked after the event. Because recordings accumulate, a test takes a mark or a
// byte length before it acts and looks at what came later. Settings and replies have to be in
// place before the dialog or frame sends its request. The last two tests use neither the fixture
// nor its widgets: they start server and console as child processes and judge them by their
// output, files and requests.
constexpr const char* kFeedbackPath = "/ravelo/feedback.php";
constexpr const char* kReleasePath = "/version/Ravelo/windows";
constexpr const char* kBetaPath = "/version/RaveloBeta/windows";

// Undoes percent encoding: "%26" becomes "&". A percent sign with fewer than two characters behind
// it is copied as it stands, and a plus sign stays a plus, so the blanks of a message match the
// expected text only if they were posted as %20.
std::string Decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The posted form as (name, value) pairs in their order.
std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    std::istringstream in(body);
    for (std::string pair; std::getline(in, pair, '&');) {
        const size_t eq = pair.find('=');
        // The split at '&' comes before decoding, so an encoded ampersand inside a value cannot
        // break the pair apart. A pair without '=' keeps its whole text as the name and gets an
        // empty value. Names are not decoded.
        fields.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : Decode(pair.substr(eq + 1)));
    }
    return fields;
}

// Returns the first value under that name. The marker for a missing field differs from an empty
// string, so a test can tell a field posted empty from one not posted at all.
std::string Field(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& name)
{
    for (const auto& [key, value] : fields)
        if (key == name)
            return value;
    return "(absent)";
}

class OnlineDialogs : public ServiceFixture {
public:
    static void SetUpTestSuite()
    {
        // The Qt application comes first, since widgets and timers need one. The base's set-up
        // must be called by name because this static function hides it.
        QtTestApp();
        ServiceFixture::SetUpTestSuite();
    }
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // Only changes the text of the fixture's beta package. A test that wants to run as the
        // beta build installs the package itself with a PackageGuard.
        m_beta.SetVersionText("5.15.1 beta 2");
        for (const LanguageTable& table :
             {ConsoleLanguageTable(), ControlsLanguageTable(), WidgetsLanguageTable(), OnlineLanguageTable()})
            RegisterLanguageTable(table);
        m_languages.Init(m_service.Folder());
        m_theme.Build();
        RegisterConsoleDialogTemplates();
        // Answers each box at once with OK, so no test blocks on one, and keeps "caption: text" in
        // the order the boxes came. The handler captures this fixture, which is why TearDown takes
        // it away again.
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            m_boxes.push_back(caption + ": " + text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler(nullptr);
        m_theme.Destroy();
    }

    // Runs action on the next modal dialog that opens while run() runs; false when none opened.
    bool WithModal(const std::function<void()>& run, const std::function<void(CZTLDialog&)>& action)
    {
        // A modal dialog holds run() in its own event loop, so the caller cannot act on it from
        // outside. The timer fires inside that loop and does the work there. The action has to
        // close the dialog, or a run() waiting on it would not return.
        bool opened = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const auto& open = CZTLDialog::GetOpenModalDialogs();
            if (open.empty() || opened || !open.back()->isVisible())
                return;
            // Set before the action runs: clicks in the action may spin the event loop again, and
            // a second timeout must not start the action twice. A later dialog in the same run is
            // therefore left alone.
            opened = true;
            poll.stop();
            action(*open.back());
        });
        poll.start();
        run();
        return opened;
    }
    static void Click(CZTLDialog& dialog, int id)
    {
        // Sends a mouse click to the widget, as a user would, instead of calling the dialog's
        // handler.
        QTest::mouseClick(dialog.GetDlgItem<CZTLButton>(id), Qt::LeftButton);
    }
    static std::string Text(const CZTLDialog& dialog, int id)
    {
        return dialog.GetDlgItem<CZTLStatic>(id)->text().toStdString();
    }
    static bool Shown(const CZTLDialog& dialog, int id) { return dialog.GetDlgItem<QWidget>(id)->isVisible(); }
    static QPlainTextEdit* Message(CZTLDialog& dialog)
    {
        return dialog.GetDlgItem<QPlainTextEdit>(BetaFeedbackDialog::kMessageEdit);
    }
    // Presses Neutral and then Happy, so the posted mood also shows that the second choice
    // replaced the first. The message is typed key by key and goes through the editor's input
    // handling, unlike setPlainText.
    void FillIn(CZTLDialog& dialog, const QString& message)
    {
        Click(dialog, BetaFeedbackDialog::kNeutral);
        Click(dialog, BetaFeedbackDialog::kHappy);
        Message(dialog)->setFocus();
        QTest::keyClicks(Message(dialog), message);
    }
    std::vector<SRecordedRequest> SeenAt(const std::string& path)
    {
        std::vector<SRecordedRequest> found;
        for (const SRecordedRequest& request : Seen())
            if (request.m_path == path)
                found.push_back(request);
        return found;
    }
    // What the browser was given after the first skip bytes of its notes.
    std::string OpenedSince(size_t skip) const
    {
        // The notes only grow, so their length before an action serves as the mark. If nothing was
        // added, the result is empty instead of substr being asked for a position past the end.
        const std::string all = m_service.Opened();
        return all.size() > skip ? all.substr(skip) : std::string();
    }
    std::string Boxes() const
    {
        std::string all;
        for (const std::string& box : m_boxes)
            all += box + "\n";
        return all;
    }

    TestPackage m_beta;
    CLanguages m_languages;
    // Each guard is declared after the object it points to. Members are destroyed in reverse
    // order, so the guard goes first and its pointer stays valid for as long as it lives.
    LanguagesGuard m_languagesGuard{&m_languages};
    CUITheme m_theme;
    GlobalGuard<CUITheme, g_pUITheme> m_themeGuard{&m_theme};
    std::vector<std::string> m_boxes;
};

TEST_F(OnlineDialogs, TheFeedbackPostCarriesItsFieldsInOrderAndReportOkStoresTheVersion)
{
    // Feedback is offered in a beta build only; the release round of the five-second test shows
    // that even OfferFeedback(true) opens nothing there.
    PackageGuard beta(&m_beta);
    // These two values feed the expectations further down: de_DE gives the language "German" and
    // the region "DE", and the POSIX zone "RVT-3" gives the abbreviation "RVT". Without them the
    // results would depend on the machine.
    EnvironmentGuard environment("LANG", "de_DE.UTF-8");
    environment.Set("TZ", "RVT-3");
    m_service.WriteSettings({"ReportHost=" + m_service.Host()});
    ASSERT_TRUE(m_service.Reply(kFeedbackPath, 200, "text/plain", "REPORT_OK"));
    const std::string folder = std::filesystem::current_path().string();
    CMainFrame frame(nullptr);

    const bool opened = WithModal([&] { frame.OfferFeedback(false); },
                                  [&](CZTLDialog& dialog) {
                                      FillIn(dialog, QStringLiteral("Lap times look right & fast"));
                                      SaveScreenshot(dialog, "beta-feedback");
                                      Click(dialog, IDOK);
                                  });
    ASSERT_TRUE(opened);
    // An assertion that ends the test, because the next line takes the front element, which an
    // empty list does not have.
    ASSERT_EQ(SeenAt(kFeedbackPath).size(), 1u);
    const SRecordedRequest post = SeenAt(kFeedbackPath).front();
    EXPECT_EQ(post.m_method, "POST");
    const auto fields = FormFields(post.m_body);
    std::vector<std::string> names;
    for (const auto& field : fields)
        names.push_back(field.first);
    // Comparing the whole list of names catches a missing, added, repeated or moved field in one
    // step.
    const std::vector<std::string> order = {
        "reportType",     "feedbacktype", "reportTime",      "contactName",    "contactEmail",    "companyName",
        "companyId",      "OSname",       "OSversion",       "OSarch",         "CPUcores",        "OSuser",
        "OSuserHome",     "OSuserLang",   "OSuserRegion",    "OSuserTimezone", "applicationName", "applicationVersion",
        "revisionNumber", "revisionDate", "applicationPath", "message"};
    EXPECT_EQ(names, order);
    EXPECT_EQ(Field(fields, "reportType"), "feedback");
    EXPECT_EQ(Field(fields, "feedbacktype"), "Fast Beta Feedback");
    EXPECT_EQ(Field(fields, "OSname"), "Linux");
    // Machine-dependent values are read here from the system instead of being fixed, so the test
    // holds on any number of processors and for any home folder.
    EXPECT_EQ(Field(fields, "CPUcores"), std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_EQ(Field(fields, "OSuserLang"), "German");
    EXPECT_EQ(Field(fields, "OSuserRegion"), "DE");
    EXPECT_EQ(Field(fields, "OSuserTimezone"), "RVT");
    EXPECT_EQ(Field(fields, "OSuserHome"), std::getenv("HOME"));
    // Must be present and empty; a field left out would read "(absent)" and fail.
    EXPECT_EQ(Field(fields, "contactEmail"), "");
    EXPECT_EQ(Field(fields, "applicationName"), "Ravelo");
    EXPECT_EQ(Field(fields, "applicationVersion"), "5.15.1 beta 2");
    EXPECT_EQ(Field(fields, "revisionNumber"), "d36e844");
    EXPECT_EQ(Field(fields, "revisionDate"), "2026-09-01");
    // The mood is put in front of the typed text, separated by an empty line with CRLF ends. The
    // ampersand in the message proves the encoding: sent raw, it would end the field after "right
    // ".
    EXPECT_EQ(Field(fields, "message"), "Mood: Happy\r\n\r\nLap times look right & fast");
    const std::string version = Field(fields, "OSversion");
    // Two dots mean a version of three parts, such as 6.8.0; a suffix without dots does not
    // disturb the count.
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    EXPECT_NE(Boxes().find("Beta feedback: Thank you for your feedback!"), std::string::npos) << Boxes();
    // This stored version is what keeps OfferFeedback(false) silent below. Passing true opens the
    // dialog regardless of it.
    EXPECT_EQ(AppProfile().GetProfileString("Beta", "Feedback", ""), "5.15.1 beta 2");
    // The dialogs leave the process's folder where it was.
    EXPECT_EQ(std::filesystem::current_path().string(), folder);

    // Sent for this version: not offered again on closing, but the header's button still opens it.
    EXPECT_FALSE(WithModal([&] { frame.OfferFeedback(false); }, [](CZTLDialog& d) { d.OnCancel(); }));
    EXPECT_TRUE(WithModal([&] { frame.OfferFeedback(true); }, [](CZTLDialog& d) { d.OnCancel(); }));
    // Both later calls were cancelled or opened nothing, so the count must still be the one from
    // the first post.
    EXPECT_EQ(SeenAt(kFeedbackPath).size(), 1u);
}

TEST_F(OnlineDialogs, AReplyOtherThanReportOkOrADoubtfulServerFailsAndKeepsTheText)
{
    // Each row breaks one condition of success. The reply must match exactly, so a trailing blank
    // or lower case fails, and the right text with status 500 fails too. The field reaches tells
    // whether the service gets to record a request: with a refused certificate the connection ends
    // before one is sent.
    const struct {
        const char* label;
        const char* server;  // empty: no reporting host set
        int status;
        const char* reply;
        bool reaches;
        const char* box;
    } cases[] = {
        {"trailing blank", "good", 200, "REPORT_OK ", true, "Your feedback could not be sent. Please try again later."},
        {"lower case", "good", 200, "report_ok", true, "Your feedback could not be sent. Please try again later."},
        {"server error", "good", 500, "REPORT_OK", true, "Your feedback could not be sent. Please try again later."},
        {"certificate of another CA", "stranger", 200, "REPORT_OK", false,
         "Your feedback could not be sent. Please try again later."},
        {"expired certificate", "expired", 200, "REPORT_OK", false,
         "Your feedback could not be sent. Please try again later."},
        {"no reporting host", "", 200, "REPORT_OK", false, "Do you have an active internet connection?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Emptied each round, since the wait below ends at the first box and would otherwise stop
        // at once on one from the round before.
        m_boxes.clear();
        const size_t mark = m_service.Mark();
        // An empty server name writes no ReportHost line at all, which is the case with its own
        // box text.
        m_service.WriteSettings(std::string(c.server).empty()
                                    ? std::vector<std::string>{}
                                    : std::vector<std::string>{"ReportHost=" + m_service.Host(c.server)});
        ASSERT_TRUE(m_service.Reply(kFeedbackPath, c.status, "text/plain", c.reply));
        BetaFeedbackDialog dialog(nullptr);
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        FillIn(dialog, QStringLiteral("Second lap missing"));
        Click(dialog, IDOK);
        // The answer arrives through the event loop, so the loop has to be pumped until the dialog
        // reports the result.
        ASSERT_TRUE(PumpUntil([&] { return !m_boxes.empty(); })) << "no box";
        EXPECT_NE(m_boxes.front().find(c.box), std::string::npos) << Boxes();
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix.
        EXPECT_EQ(m_boxes.front().rfind("Beta feedback: ", 0), 0u) << Boxes();
        // After a failure the user must be able to try again without retyping: the button works,
        // the text is still there and the dialog stays open.
        EXPECT_TRUE(dialog.GetDlgItem<CZTLButton>(IDOK)->isEnabled());
        EXPECT_EQ(Message(dialog)->toPlainText(), QStringLiteral("Second lap missing"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(m_service.Since(mark).size(), c.reaches ? 1u : 0u);
    }
}

TEST_F(OnlineDialogs, TheFormWantsOneMoodAndAMessageOfAtMost4096Characters)
{
    BetaFeedbackDialog dialog(nullptr);
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    SaveScreenshot(dialog, "beta-feedback-empty");
    // With neither mood nor message given, this press complains about the mood alone. Once Sad is
    // chosen, the next press gets as far as the message. The combined text below proves both the
    // order and that each press brings one box.
    Click(dialog, IDOK);
    Click(dialog, BetaFeedbackDialog::kSad);
    Click(dialog, IDOK);
    EXPECT_EQ(Boxes(),
              "Beta feedback: Please choose how you feel about this version.\n"
              "Beta feedback: Please write a message.\n");

    // One mood at a time; pressing the chosen one keeps it.
    const auto latched = [&] {
        // One digit each for Happy, Neutral and Sad, then the mood the dialog reports. "001 Sad"
        // means that the third button alone is latched and that GetMood() agrees with it.
        std::string which;
        for (int id : {BetaFeedbackDialog::kHappy, BetaFeedbackDialog::kNeutral, BetaFeedbackDialog::kSad})
            which += dialog.GetDlgItem<CZTLButton>(id)->IsLatched() ? "1" : "0";
        return which + " " + dialog.GetMood();
    };
    EXPECT_EQ(latched(), "001 Sad");
    Click(dialog, BetaFeedbackDialog::kHappy);
    EXPECT_EQ(latched(), "100 Happy");
    Click(dialog, BetaFeedbackDialog::kHappy);
    EXPECT_EQ(latched(), "100 Happy");

    QPlainTextEdit* message = Message(dialog);
    // Tests the limit from both sides: 4096 characters are taken whole, one more typed key is
    // refused, and a text of 5000 set at once loses its last 904. The typed letter differs from
    // the filling, so a replaced character would show as well.
    message->setPlainText(QString(4096, QLatin1Char('x')));
    EXPECT_EQ(message->toPlainText().size(), 4096);
    message->setFocus();
    message->moveCursor(QTextCursor::End);
    QTest::keyClick(message, Qt::Key_Y);
    EXPECT_EQ(message->toPlainText(), QString(4096, QLatin1Char('x')));
    message->setPlainText(QString(5000, QLatin1Char('z')));
    EXPECT_EQ(message->toPlainText().size(), 4096);
}

TEST_F(OnlineDialogs, TheVersionCheckDialogOffersTryAgainOnlyAfterAFailureAndTheDownloadOnlyForANewerVersion)
{
    m_service.WriteSettings({"VersionHost=" + m_service.Host()});
    // The program that opens links is looked up through PATH, so this puts the recording one in
    // its place and no browser starts.
    EnvironmentGuard path("PATH", m_service.RecordingOpener());
    const size_t opened = m_service.Opened().size();
    ASSERT_TRUE(m_service.Reply(kReleasePath, 500, "text/plain", "down"));
    // Holds back the answer to the first request until Release(), which keeps the dialog in its
    // checking state long enough to look at.
    ASSERT_TRUE(m_service.Stall(kReleasePath, 1));
    CVersionCheckDialog dialog(nullptr);
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    const int status = CVersionCheckDialog::kStatusText;
    const int download = CVersionCheckDialog::kDownloadButton;
    const int again = CVersionCheckDialog::kTryAgainButton;

    // Checking: the dots grow each second, no button is offered, another try starts nothing.
    ASSERT_TRUE(PumpUntil([&] { return Text(dialog, status).find("Please wait") != std::string::npos; }));
    const std::string waiting = Text(dialog, status);
    // Four more dots at one a second take about four seconds, so the limit of 5000 ms leaves
    // little to spare.
    ASSERT_TRUE(PumpUntil([&] { return Text(dialog, status) == waiting + "...."; }, 5000ms)) << Text(dialog, status);
    EXPECT_FALSE(Shown(dialog, download));
    EXPECT_FALSE(Shown(dialog, again));
    SaveScreenshot(dialog, "version-check-checking");
    // The button is hidden at this point, so click() is called on it directly instead of sending a
    // mouse event.
    dialog.GetDlgItem<CZTLButton>(again)->click();
    // Gives a wrongly started second request time to arrive before the count is taken.
    PumpFor(300ms);
    EXPECT_EQ(SeenAt(kReleasePath).size(), 1u);

    ASSERT_TRUE(m_service.Release());
    ASSERT_TRUE(PumpUntil([&] { return Shown(dialog, again); }));
    EXPECT_FALSE(Shown(dialog, download));
    EXPECT_EQ(Text(dialog, status),
              "An error occurred while checking for a new version.\r\n\r\nDo you have an active internet connection?");
    SaveScreenshot(dialog, "version-check-failed");

    // The new reply must be in place before the click, or the retry would meet the 500 again.
    ASSERT_TRUE(m_service.Reply(kReleasePath, 200, "application/json",
                                R"({"number": "5.16", "url": "https://downloads.example/ravelo-5.16.deb"})"));
    Click(dialog, again);
    ASSERT_TRUE(PumpUntil([&] { return Shown(dialog, download); }));
    EXPECT_FALSE(Shown(dialog, again));
    EXPECT_EQ(Text(dialog, status), "A new version of Ravelo (5.16) is available.");
    // Counts both attempts, the failed one and the retry.
    EXPECT_EQ(SeenAt(kReleasePath).size(), 2u);
    SaveScreenshot(dialog, "version-check-newer");

    Click(dialog, download);
    ASSERT_TRUE(PumpUntil([&] { return !Shown(dialog, download); }));
    EXPECT_EQ(dialog.GetCheck()->GetState(), CVersionCheck::kDownloadStarted);
    EXPECT_NE(Text(dialog, status).find("The download of the update started."), std::string::npos);
    EXPECT_TRUE(PumpUntil([&] { return OpenedSince(opened) == "https://downloads.example/ravelo-5.16.deb\n"; }))
        << m_service.Opened();
}

TEST_F(OnlineDialogs, TheFrameChecksFiveSecondsAfterStartTheBetaLineOnlyInABetaBuild)
{
    EnvironmentGuard path("PATH", m_service.RecordingOpener());
    m_service.WriteSettings({"VersionHost=" + m_service.Host()});
    // The service names 5.15.1, the version the release build itself reports in its User-Agent
    // below, so there is nothing to offer on this line. The beta line gets the newer 5.16.0.
    ASSERT_TRUE(m_service.Reply(kReleasePath, 200, "application/json",
                                R"({"number": "5.15.1", "url": "https://downloads.example/ravelo.deb"})"));
    ASSERT_TRUE(m_service.Reply(kBetaPath, 200, "application/json",
                                R"({"number": "5.16.0", "url": "https://downloads.example/ravelo-beta.deb"})"));

    {
        SCOPED_TRACE("release build");
        const size_t mark = m_service.Mark();
        CMainFrame frame(nullptr);
        frame.StartTimer();
        ASSERT_TRUE(PumpUntil([&] { return !m_service.Since(mark).empty(); }, 15000ms));
        // Up to date: the check is gone once it answered.
        EXPECT_TRUE(PumpUntil([&] { return frame.GetVersionCheck(0) == nullptr; }));
        // The wait for an empty slot can end as soon as the release check is done. The extra half
        // second would let a stray request for the beta line show up before the count.
        PumpFor(500ms);
        ASSERT_EQ(m_service.Since(mark).size(), 1u);
        EXPECT_EQ(m_service.Since(mark)[0].m_path, kReleasePath);
        EXPECT_EQ(m_service.Since(mark)[0].Header("User-Agent"), "Ravelo 5.15.1");
        EXPECT_FALSE(WithModal([&] { frame.OfferFeedback(true); }, [](CZTLDialog& d) { d.OnCancel(); }));
    }
    {
        SCOPED_TRACE("beta build");
        // Lives to the end of this block, so the round before ran as a release build and this one
        // runs as a beta.
        PackageGuard beta(&m_beta);
        const size_t mark = m_service.Mark();
        const size_t before = m_service.Opened().size();
        CMainFrame frame(nullptr);
        std::string offered;
        const bool opened = WithModal(
            [&] {
                frame.StartTimer();
                // Slot 1 holds the beta check. Its being empty would not show on its own that a
                // check took place, so two recorded requests are required as well. The offer opens
                // while this loop is pumping, which is how WithModal gets to see it.
                PumpUntil([&] { return m_service.Since(mark).size() >= 2 && frame.GetVersionCheck(1) == nullptr; },
                          15000ms);
            },
            [&](CZTLDialog& dialog) {
                offered = Text(dialog, CUpdatesAvailableDialog::kText);
                SaveScreenshot(dialog, "updates-available");
                Click(dialog, IDOK);
            });
        ASSERT_TRUE(opened);
        EXPECT_EQ(offered, "Do you want to install version 5.16.0 now?");
        std::vector<std::string> paths;
        for (const SRecordedRequest& request : m_service.Since(mark))
            paths.push_back(request.m_path);
        // The two checks may reach the service in either order. Sorted, the release path comes
        // first, because '/' sorts before 'B'.
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, (std::vector<std::string>{kReleasePath, kBetaPath}));
        EXPECT_TRUE(PumpUntil([&] { return OpenedSince(before) == "https://downloads.example/ravelo-beta.deb\n"; }))
            << m_service.Opened();
        EXPECT_EQ(frame.GetVersionCheck(0), nullptr);
    }
}

// The real program: a console started with a command line asks the version service about its
// release line five seconds after start, and only about it.
TEST(ConsoleVersionCheck, RaveloConsoleAsksTheVersionServiceFiveSecondsAfterStart)
{
    OnlineTestService service;
    ASSERT_TRUE(service.Ready());
    ASSERT_TRUE(service.Reply(kReleasePath, 200, "application/json",
                              R"({"number": "5.15.1", "url": "https://downloads.example/ravelo.deb"})"));
    // Taken before the console starts, so whatever is recorded later belongs to this run.
    const size_t mark = service.Mark();
    ServerEnvironment environment;
    std::filesystem::create_directories(environment.DataFolder() + "Config");
    WriteWholeFile(environment.DataFolder() + "Config/Online.ini",
                   "[Online]\nCaFile=" + service.CaFile() + "\nVersionHost=" + service.Host() + "\n");
    auto serverProgram = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(environment, serverProgram, "server"), ServerStart::kListening)
        << serverProgram->Out() << serverProgram->Err();
    // Taken before the launch, so the measured span includes the start-up. That can only lengthen
    // it, and a slow machine cannot make the five-second minimum fail.
    const auto spawned = std::chrono::steady_clock::now();
    ChildProgram console(environment, ConsoleProgram(), "console", {"127.0.0.1", "announcer"},
                         {{"QT_QPA_PLATFORM", "offscreen"}, {"RAVELO_MESSAGE_BOX", "stderr"}});
    ASSERT_TRUE(console.WaitOut("Started the preset announcer")) << console.Out() << console.Err();
    ASSERT_TRUE(WaitUntil([&] { return !service.Since(mark).empty(); }, 30s)) << console.Err();
    // The frame's timer runs from the end of start-up.
    EXPECT_GE(std::chrono::steady_clock::now() - spawned, 5s);
    // Every check of the timer is started (and traced) before its request reaches the service.
    const std::string log = ReadWholeFile(environment.root + "/debug.log");
    size_t started = 0;
    // Searching on from one character past each hit finds the next one, and npos ends the loop.
    for (size_t at = log.find("Download started"); at != std::string::npos; at = log.find("Download started", at + 1))
        ++started;
    EXPECT_EQ(started, 1u) << log;
    const std::vector<SRecordedRequest> seen = service.Since(mark);
    // Must hold before the first element is read below.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].m_path, kReleasePath);
    EXPECT_EQ(seen[0].m_method, "GET");
    EXPECT_TRUE(console.Signal(SIGTERM));
    EXPECT_EQ(console.WaitExit(kProgramWait), 0) << console.Err();
}

// The main console's N6 check in the real console on a real server: module 3 tells of a link to an
// N6 server of edition 0 whose version the service knows a newer one of, and the console adds the
// notification at the data manager, which hands it back to the console's data.
TEST(ConsoleVersionCheck, AnOlderN6ServerBecomesANotificationAtTheServer)
{
    OnlineTestService service;
    ASSERT_TRUE(service.Ready());
    // The path is built from the settings below: N6Product gives "N6Server", and edition 0 selects
    // N6Edition0, "standard".
    ASSERT_TRUE(service.Reply("/version/N6Server/standard", 200, "application/json",
                              R"({"number": "2.4.0", "url": "https://downloads.example/n6.deb"})"));
    const size_t mark = service.Mark();
    ServerEnvironment environment;
    std::filesystem::create_directories(environment.DataFolder() + "Config");
    WriteWholeFile(environment.DataFolder() + "Config/Online.ini",
                   "[Online]\nCaFile=" + service.CaFile() + "\nVersionHost=" + service.Host() +
                       "\nN6Product=N6Server\nN6Edition0=standard\nN6Edition1=professional\n");
    auto serverProgram = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(environment, serverProgram, "server"), ServerStart::kListening)
        << serverProgram->Out() << serverProgram->Err();
    const std::string journal = environment.root + "/n6.journal";
    // The script reports a link with name, address, version 2.3.0 and edition 0, then writes out
    // the notes and shuts the console down. 2.3.0 is older than the 2.4.0 the service names, so a
    // notification is due.
    ChildProgram console(environment, std::string(RAVELO_BINARY_DIR) + "/server/PageTestConsole", "n6",
                         {"127.0.0.1", "x"},
                         {{"QT_QPA_PLATFORM", "offscreen"},
                          {"RAVELO_MESSAGE_BOX", "stderr"},
                          {"RAVELO_TEST_JOURNAL", journal},
                          {"RAVELO_TEST_SCRIPT", "n6link n6.example 10.0.0.7 2.3.0 0;notes;shutdown"}});
    // The script ends the console, so no signal is needed. Waiting for the exit first means that
    // the journal is read after its writer has finished.
    EXPECT_EQ(console.WaitExit(kProgramWait), 0) << console.Err();
    EXPECT_NE(ReadWholeFile(journal).find("note Server: <n6.example:10.0.0.7> is running version 2.3.0 when newer "
                                          "version 2.4.0 is available. Please update N6 Server"),
              std::string::npos)
        << ReadWholeFile(journal);
    const std::vector<SRecordedRequest> seen = service.Since(mark);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].m_path, "/version/N6Server/standard");
}

}  // namespace
}  // namespace ravelo::test
