// The web control: its element read and written, the designer's text, and full screen in a real
// sequence window: the browser over the control's rectangle, the fragment's page (one temporary
// file, rewritten at each reload, gone with the control), pages beside the sequence and pages
// served over HTTP by a local Python server. And the browser window itself: no engine until it is
// first shown.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <QCoreApplication>
#include <QCursor>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>

#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "Libraries/ResultMonitor/ResultWebControl.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Languages.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/SpawnProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

// Directory order is unspecified, so two results can be compared as they are only while the folder
// holds at most one entry, as the temporary folder does in these tests. A folder that does not
// exist throws.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Events handled until the condition holds.
bool PumpUntil(const std::function<bool()>& condition)
{
    // The engine reports back through this thread's event loop, so a wait that only slept would
    // block the very answer it waits for. Events are handled before each look at the condition.
    return WaitUntil([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

// What a script gives back in the page of the browser, once the engine has answered.
QVariant RunScript(CDHtmlDialog& browser, const QString& script)
{
    // runJavaScript returns at once and hands the value to the callback later. A separate flag
    // marks the arrival, because a script without a result gives an invalid QVariant, which could
    // not be told from an answer still outstanding. When the wait runs out, the failure is
    // recorded and an invalid value returned.
    QVariant answer;
    bool answered = false;
    browser.page()->runJavaScript(script, [&](const QVariant& value) {
        answer = value;
        answered = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return answered; })) << script.toStdString();
    return answer;
}

// python3's http.server on a loopback port of its own choosing, serving a folder.
class CPageServer {
public:
    // m_portFile is built from m_work, which therefore has to stay declared before it: members are
    // initialised in the order of their declaration, whatever this list says.
    explicit CPageServer(const std::string& folder) : m_portFile(m_work.File("port"))
    {
        // Port 0 lets the system pick a free port, so parallel runs don't collide. The number goes
        // into a ".new" file that is then renamed: the port file appears complete or not at all,
        // and the constructor, which waits for its existence, cannot read half a number. With
        // "-c", argv[1] is the folder and argv[2] the port file.
        const std::string script =
            "import functools, http.server, sys\n"
            "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
            "server = http.server.HTTPServer(('127.0.0.1', 0), handler)\n"
            "open(sys.argv[2] + '.new', 'w').write(str(server.server_port))\n"
            "import os; os.rename(sys.argv[2] + '.new', sys.argv[2])\n"
            "server.serve_forever()\n";
        // A failed start or a wait that runs out leaves m_port at 0, which the user of the class
        // has to check before building an address.
        m_pid = SpawnProgram({"/usr/bin/python3", "-c", script, folder, m_portFile}, CurrentEnvironment(), nullptr);
        if (m_pid > 0 && WaitUntil([&] { return std::filesystem::exists(m_portFile); }, kProgramWait))
            m_port = std::stoi(ReadAll(m_portFile));
    }
    ~CPageServer()
    {
        // The guard matters beyond tidiness: kill() with -1 would signal every process the user
        // may signal, and 0 the whole process group. After the signal, waitpid collects the child,
        // so the server has ended before m_work is removed and no zombie remains.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    int Port() const { return m_port; }

private:
    TempFolder m_work{"pageserver"};
    std::string m_portFile;
    pid_t m_pid = -1;
    int m_port = 0;
};

// A browser window that keeps the addresses of the pages it completed.
class CRecordingBrowser : public CDHtmlDialog {
public:
    using CDHtmlDialog::CDHtmlDialog;
    // In order of completion and as handed to OnDocumentComplete, so a page loaded in passing
    // would show up as an extra entry.
    std::vector<std::string> completed;

protected:
    void OnDocumentComplete(const std::string& url) override { completed.push_back(url); }
};

// What the control writes in front of a fragment. The tests compare the page file byte for byte,
// so a change to the control's wrapper, even of a space, has to be made here too.
const char* const kWrapperHead =
    "<html><body style=\"border:none; margin: 0px;\"><div style=\"width:100%; height:100%;\">";

class ResultWebControlTest : public ::testing::Test {
protected:
    ResultWebControlTest()
    {
        m_languages.Init("/nonexistent/");
        m_parent.resize(800, 600);
        // Temporary files of the control land in a folder of the test's own, which makes it
        // possible to count them and to see them disappear.
        m_environment.Set("TMPDIR", m_temp.Path());
    }
    // The sequence goes while the catalogue, the parent window and the languages it was made with
    // still exist, since members are destroyed after this body. A test that deletes it earlier has
    // to set the pointer to null.
    ~ResultWebControlTest() override { delete m_sequence; }

    // A sequence of one pane with the web element, full screen on the board monitor.
    CResultWebControl& ShowFullScreen(const std::string& web)
    {
        // The sequence file lies in m_folder, so a relative address such as "board.html" is looked
        // for there. Each call overwrites m_sequence: whoever shows a second sequence in one test
        // deletes the first one before.
        const std::string path = m_folder.File("web.xseq");
        EXPECT_EQ(
            WriteFileAtomically(path,
                                "<sequence name=\"Web\" width=\"640\" height=\"360\" adjusttoscreen=\"0\"><theme/>"
                                "<pane name=\"one\"><background><color begin_color=\"#203040\"/></background>" +
                                    web + "</pane></sequence>",
                                0644),
            0);
        // The monitors are enumerated before one is chosen by index. Index 1 is the 640x360 board,
        // exactly the sequence's size, so with adjusttoscreen off the coordinates in the element
        // are also pixels in the window.
        m_sequence = CResultSequence::Create(&m_catalog, nullptr, &m_parent, false, nullptr);
        EXPECT_TRUE(m_sequence->LoadFile(path));
        m_catalog.EnumerateMonitors();
        m_sequence->ShowOnMonitor(1);
        QCoreApplication::processEvents();
        // The cast relies on the element given being a web element, the first control of the first
        // pane. The reference is good until m_sequence is deleted.
        return *static_cast<CResultWebControl*>(m_sequence->GetPanes().at(0)->GetControls().at(0).get());
    }
    QImage Screenshot(const std::string& name)
    {
        // The pending repaint is handled before the grab, so the image shows the current state.
        // Its pixels count from the sequence's top left corner.
        m_sequence->viewport()->update();
        QCoreApplication::processEvents();
        QImage shot = m_sequence->grab().toImage();
        EXPECT_FALSE(SaveImage(shot, name).empty());
        return shot;
    }

    // A member rather than a call in the constructor's body: it comes first, so the application is
    // there before m_parent is built. Qt ends the program when a QWidget is made without one.
    struct SApp {
        SApp() { MonitorTestApp(); }
    } m_app;
    TestEnvironment m_kernel;
    CLanguages m_languages;
    // Holds the address of m_languages, so it is declared after it and destroyed before it.
    LanguagesGuard m_guard{&m_languages};
    TempFolder m_folder{"websequence"};
    TempFolder m_temp{"webtemp"};
    EnvironmentGuard m_environment;
    // Two made-up displays side by side keep the tests independent of the real screens. The board
    // starts at x 1024, where the main display ends.
    CResultMonitorCatalog m_catalog{m_folder.Path(), m_folder.Path(), [] {
                                        return std::vector<SDisplayDevice>{
                                            {"DP-1", "Main", QRect(0, 0, 1024, 768), false, nullptr},
                                            {"DP-2", "Board", QRect(1024, 0, 640, 360), false, nullptr}};
                                    }};
    QWidget m_parent;
    CResultSequence* m_sequence = nullptr;
};

}  // namespace

TEST_F(ResultWebControlTest, ElementReadsTheModeAndFlagAsWrittenOnly)
{
    CResultTheme theme;
    struct SCase {
        const char* element;
        int mode;
        bool local;
        bool hasContent;
    };
    // Values are compared with case: "URL" is not "url", so the third element falls back to code
    // mode, and "Yes" is not "yes", so its flag stays off. Content is judged by the current mode
    // alone: the last element has code, but in address mode with an empty address it counts as
    // empty.
    const SCase cases[] = {
        // Without "mode" the control is in code mode: an address alone is no content.
        {"<web url=\"board.html\"/>", CResultWebControl::kCode, false, false},
        {"<web url=\"board.html\" mode=\"url\" localurl=\"yes\"/>", CResultWebControl::kAddress, true, true},
        {"<web url=\"board.html\" mode=\"URL\" localurl=\"Yes\"/>", CResultWebControl::kCode, false, false},
        {"<web code=\"&lt;h1&gt;Heat&lt;/h1&gt;\" mode=\"code\"/>", CResultWebControl::kCode, false, true},
        {"<web code=\"x\" mode=\"url\"/>", CResultWebControl::kAddress, false, false},
    };
    for (const SCase& c : cases) {
        CResultWebControl web(&theme, nullptr, nullptr);
        ASSERT_TRUE(LoadElement(web, c.element, u"web")) << c.element;
        EXPECT_EQ(web.m_nMode, c.mode) << c.element;
        EXPECT_EQ(web.m_bLocalUrl, c.local) << c.element;
        EXPECT_EQ(web.HasContent(), c.hasContent) << c.element;
        EXPECT_EQ(web.GetBrowser(), nullptr) << "no browser outside full screen";
    }

    CResultWebControl web(&theme, nullptr, nullptr);
    web.m_url = "http://results/a b";
    web.m_code = "<p class=\"x\">&</p>";
    web.m_nMode = CResultWebControl::kCode;
    CXmlDocument written;
    web.Serialize(written, false);
    // Both address and code are written whatever the mode, so switching modes loses neither. The
    // markup in the fragment is escaped as attribute text, while the space in the address stays as
    // it is. Position and size are those of a control nobody has placed.
    EXPECT_EQ(written.GetDocumentText(),
              "<web xpos=\"0\" ypos=\"0\" width=\"200\" height=\"100\" url=\"http://results/a b\" "
              "code=\"&lt;p class=&quot;x&quot;&gt;&amp;&lt;/p&gt;\" mode=\"code\" localurl=\"no\"/>\r\n");
}

TEST_F(ResultWebControlTest, DesignerDrawsTheResolvedAddressCentredInWhiteAndPreviewNothing)
{
    CResultTheme theme;
    // "board.html" is relative, so this folder takes part in the address drawn. The picture is
    // judged by its white pixels; the text itself is not read.
    theme.SetWebBaseFolder("/srv/screens/");
    CResultWebControl web(&theme, nullptr, nullptr);
    web.SetPaneSize(640, 360);
    web.SetGeometry(20, 20, 600, 60, 0);
    web.m_nMode = CResultWebControl::kAddress;
    web.m_url = "board.html";

    web.SetMode(CResultControl::kModeDesign);
    const QImage design = PaintControl(web, 640, 100);
    SaveImage(design, "ResultWebControl_DesignAddress");
    // The starting values lie at the opposite ends, so the first white pixel sets both. The scan
    // covers the control's rectangle, x 20 to 619 and y 20 to 79, less two pixels at the left and
    // right edges.
    int white = 0;
    int leftmost = 640;
    int rightmost = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 22; x < 618; ++x)
            if (QColor(design.pixel(x, y)).lightness() > 200) {
                ++white;
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    EXPECT_GT(white, 50) << "the address is drawn";
    // Compares the left margin with the right one. Text from x 220 to 419 would give 200 and 201,
    // a difference of 1; text set flush left would differ by hundreds.
    EXPECT_LT(std::abs((leftmost - 20) - (620 - rightmost)), 12) << "centred: " << leftmost << ".." << rightmost;

    web.SetMode(CResultControl::kModePreview);
    const QImage preview = PaintControl(web, 640, 100);
    // Every third pixel each way is enough to find text or a frame. An assertion rather than an
    // expectation, so that one stray drawing gives one message and not thousands.
    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 640; x += 3)
            ASSERT_EQ(PixelAt(preview, x, y), RGB(40, 40, 40)) << "preview draws nothing at " << x << "," << y;

    // Without content the designer shows the placeholder, not white text.
    web.m_url.clear();
    // The control is still in preview mode, where it would draw nothing and differ from the first
    // picture for the wrong reason.
    web.SetMode(CResultControl::kModeDesign);
    const QImage empty = PaintControl(web, 640, 100);
    SaveImage(empty, "ResultWebControl_DesignPlaceholder");
    EXPECT_NE(empty, design);
}

TEST_F(ResultWebControlTest, FragmentPageIsOneTemporaryFileRewrittenAtReloadAndGoneWithTheControl)
{
    CResultWebControl& web = ShowFullScreen(
        "<web xpos=\"40\" ypos=\"60\" width=\"400\" height=\"200\" code=\"&lt;h1&gt;Heat 3 &#xe9;&lt;/h1&gt;\" "
        "mode=\"code\"/>");
    CResultWebDialog* browser = web.GetBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->geometry(), QRect(40, 60, 400, 200)) << "over the control's rectangle";
    // The geometry counts from the browser's parent, this position from the sequence's window.
    // Both being (40, 60) shows that nothing between the two shifts the page.
    EXPECT_EQ(browser->mapTo(m_sequence, QPoint(0, 0)), QPoint(40, 60));
    // Text, style and pixels can be asked for only once the page is complete, hence an assertion
    // before all that follows.
    ASSERT_TRUE(PumpUntil([&] { return browser->GetLoadCount() == 1; }));
    EXPECT_EQ(browser->GetPlainText(), "Heat 3 \xC3\xA9") << "UTF-8 without a declared character set";
    // No pointer: neither the window's nor the one the page asks for over it.
    EXPECT_EQ(browser->cursor().shape(), Qt::BlankCursor);
    ASSERT_NE(browser->focusProxy(), nullptr);
    EXPECT_EQ(browser->focusProxy()->cursor().shape(), Qt::BlankCursor);
    // The style is checked as well because the engine sets the pointer from what the page asks
    // for, which would replace a shape set on the widgets alone.
    EXPECT_EQ(RunScript(*browser, "getComputedStyle(document.querySelector('h1')).cursor").toString().toStdString(),
              "none");

    const std::vector<std::string> temp = FilesIn(m_temp.Path());
    ASSERT_EQ(temp.size(), 1u);
    const std::string page = m_temp.File(temp[0]);
    EXPECT_EQ(web.GetTempPage(), page);
    // The five characters of ".html". The ending matters because a browser tells the type of a
    // local file by it.
    EXPECT_EQ(temp[0].substr(temp[0].size() - 5), ".html");
    EXPECT_EQ(ReadAll(page), std::string(kWrapperHead) + "<h1>Heat 3 \xC3\xA9</h1></div></body></html>");
    // The mask leaves the nine read, write and execute bits, which must be exactly 0600: nobody
    // but the owner may read or change the page.
    EXPECT_EQ(std::filesystem::status(page).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The page covers the control's rectangle, the pane's background shows around it.
    const QImage shot = Screenshot("ResultWebControl_FullScreenFragment");
    // The control covers x 40 to 439 and y 60 to 259. (420, 240) and (42, 62) lie inside near
    // opposite corners, (460, 240) to the right of it and (38, 58) two pixels outside the top left
    // corner.
    EXPECT_EQ(PixelAt(shot, 420, 240), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(shot, 42, 62), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(shot, 460, 240), RGB(0x20, 0x30, 0x40));
    EXPECT_EQ(PixelAt(shot, 38, 58), RGB(0x20, 0x30, 0x40));

    // Hiding and showing the pane keeps the browser and its page: still the same document once
    // the page has answered.
    ASSERT_TRUE(RunScript(*browser, "document.title = 'shown once'; true").toBool());
    m_sequence->GetPanes()[0]->Activate(false);
    EXPECT_FALSE(browser->isVisible());
    m_sequence->GetPanes()[0]->Activate(true);
    EXPECT_EQ(web.GetBrowser(), browser);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(RunScript(*browser, "document.title").toString().toStdString(), "shown once");
    EXPECT_EQ(browser->GetLoadCount(), 1);

    // Reading the element again reloads into the same file.
    ASSERT_TRUE(LoadElement(web, "<web code=\"&lt;p&gt;Final&lt;/p&gt;\" mode=\"code\"/>", u"web"));
    EXPECT_TRUE(PumpUntil([&] { return browser->GetLoadCount() == 2; }));
    EXPECT_EQ(FilesIn(m_temp.Path()), temp);
    EXPECT_EQ(ReadAll(page), std::string(kWrapperHead) + "<p>Final</p></div></body></html>");
    EXPECT_EQ(browser->GetPlainText(), "Final");
    // An empty fragment hides the browser.
    ASSERT_TRUE(LoadElement(web, "<web mode=\"code\"/>", u"web"));
    EXPECT_FALSE(browser->isVisible());

    // The pointer is cleared before the deletion, so the fixture's destructor finds null and does
    // not delete twice. From here on web and browser refer to objects that are gone; page and
    // m_temp are the test's own.
    delete std::exchange(m_sequence, nullptr);
    EXPECT_TRUE(FilesIn(m_temp.Path()).empty()) << "the page goes with the control";
}

TEST_F(ResultWebControlTest, AddressesBesideTheSequenceAndOverHttpAreShown)
{
    {
        // The unnamed stream is closed at the end of the statement, so the whole page is on disk
        // before the browser asks for it.
        std::ofstream(m_folder.File("board.html")) << "<html><body><p>Leader: Anna Berg</p></body></html>";
        CResultWebControl& web =
            ShowFullScreen("<web xpos=\"0\" ypos=\"0\" width=\"640\" height=\"180\" url=\"board.html\" mode=\"url\"/>");
        ASSERT_NE(web.GetBrowser(), nullptr);
        EXPECT_EQ(web.GetBrowser()->GetLocation(), "file://" + m_folder.Path() + "/board.html");
        ASSERT_TRUE(PumpUntil([&] { return web.GetBrowser()->GetLoadCount() == 1; }));
        EXPECT_EQ(web.GetBrowser()->GetPlainText(), "Leader: Anna Berg");
        EXPECT_TRUE(FilesIn(m_temp.Path()).empty()) << "addresses write no page";
        Screenshot("ResultWebControl_FullScreenFile");
        delete std::exchange(m_sequence, nullptr);
    }
    {
        CResultWebControl& web = ShowFullScreen(
            "<web xpos=\"0\" ypos=\"0\" width=\"640\" height=\"180\" url=\"missing.html\" mode=\"url\"/>");
        // A failed load counts as a load as well, once the error page is in place. Without that
        // this wait would run out.
        ASSERT_TRUE(PumpUntil([&] { return web.GetBrowser()->GetLoadCount() == 1; }));
        EXPECT_NE(web.GetBrowser()->GetPlainText().find("This page cannot be shown"), std::string::npos);
        EXPECT_NE(web.GetBrowser()->GetPlainText().find("missing.html"), std::string::npos);
        Screenshot("ResultWebControl_FullScreenError");
        delete std::exchange(m_sequence, nullptr);
    }

    TempFolder site("website");
    std::ofstream(site.File("live.html")) << "<html><body><h2>Lap 12 of 40</h2></body></html>";
    // Declared after the folder it serves, so the server is stopped before the folder is removed.
    CPageServer server(site.Path());
    ASSERT_GT(server.Port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    struct SCase {
        std::string address;
        std::string text;
    };
    const SCase cases[] = {
        {base + "/live.html", "Lap 12 of 40"},
        {base + "/gone.html", "This page cannot be shown"},
    };
    for (const SCase& c : cases) {
        CResultWebControl& web = ShowFullScreen("<web xpos=\"0\" ypos=\"0\" width=\"640\" height=\"180\" url=\"" +
                                                c.address + "\" mode=\"url\"/>");
        EXPECT_EQ(web.GetBrowser()->GetLocation(), c.address) << "used as it is";
        EXPECT_TRUE(PumpUntil([&] { return web.GetBrowser()->GetLoadCount() == 1; })) << c.address;
        EXPECT_NE(web.GetBrowser()->GetPlainText().find(c.text), std::string::npos)
            << c.address << ": " << web.GetBrowser()->GetPlainText();
        // "Error response" is the heading of the page Python's server sends along with a 404.
        // Finding it would mean the server's answer was shown in place of the window's own text.
        EXPECT_EQ(web.GetBrowser()->GetPlainText().find("Error response"), std::string::npos)
            << "the window's own error page, not the server's";
        if (c.text == "Lap 12 of 40")
            Screenshot("ResultWebControl_FullScreenHttp");
        delete std::exchange(m_sequence, nullptr);
    }

    // A reload asks the server again, past the browser's cache.
    CResultWebControl& web = ShowFullScreen("<web url=\"" + base + "/live.html\" mode=\"url\"/>");
    ASSERT_TRUE(PumpUntil([&] { return web.GetBrowser()->GetLoadCount() == 1; }));
    // Python's server sends a modification time in whole seconds and answers 304 to a browser that
    // holds a copy of that time. Both versions may be written within one second, so a reload that
    // merely asked whether the page had changed could keep showing lap 12.
    std::ofstream(site.File("live.html")) << "<html><body><h2>Lap 13 of 40</h2></body></html>";
    web.Reload();
    ASSERT_TRUE(PumpUntil([&] { return web.GetBrowser()->GetLoadCount() == 2; }));
    EXPECT_EQ(web.GetBrowser()->GetPlainText(), "Lap 13 of 40");
}

TEST_F(ResultWebControlTest, BrowserMakesItsEngineAtTheFirstShowingAndLoadsTheLastAddressAskedForThen)
{
    std::ofstream(m_folder.File("first.html")) << "<html><body><p>First</p></body></html>";
    std::ofstream(m_folder.File("last.html")) << "<html><body><p>Last</p></body></html>";
    struct SCase {
        const char* name;
        bool inWindow;  // shown with the window it is in, else a window of its own
        std::string last;
        std::string text;
    };
    // The address is given once as a plain path and once as a file URL, and one file does not
    // exist: waiting for the first showing must work alike for all of them.
    const SCase cases[] = {
        {"in a window", true, m_folder.File("last.html"), "Last"},
        {"a window of its own", false, "file://" + m_folder.File("last.html"), "Last"},
        {"a missing file", true, m_folder.File("missing.html"), "This page cannot be shown"},
    };
    for (const SCase& c : cases) {
        QWidget window;
        window.resize(400, 300);
        // Declared after the window that may be its parent, so it is destroyed first and the
        // window has no child left to delete.
        CRecordingBrowser browser(c.inWindow ? &window : nullptr);
        browser.setGeometry(10, 10, 300, 200);
        // Shown in a hidden window, as the championship page's template does.
        if (c.inWindow)
            browser.show();
        // Two addresses and a script before the first showing: each would need an engine if it
        // were carried out at once. Of the addresses, the second has to replace the first.
        browser.Navigate(m_folder.File("first.html"));
        browser.Navigate(c.last);
        browser.RunScript(QStringLiteral("document.title = 'early';"));
        // Whatever the window posted has run once a zero-delay timer has.
        bool posted = false;
        QTimer::singleShot(0, [&] { posted = true; });
        ASSERT_TRUE(PumpUntil([&] { return posted; }));
        EXPECT_EQ(browser.findChild<QWebEnginePage*>(), nullptr) << c.name << ": no engine before the showing";
        EXPECT_EQ(browser.GetLoadCount(), 0) << c.name;
        EXPECT_TRUE(browser.completed.empty()) << c.name;
        // The location follows the request at once, although nothing has been loaded yet.
        EXPECT_EQ(browser.GetLocation(), c.last) << c.name;

        if (c.inWindow)
            window.show();
        else
            browser.show();
        ASSERT_TRUE(PumpUntil([&] { return browser.GetLoadCount() == 1; })) << c.name;
        // The address is reported in the form it was asked for, path or file URL, and also when
        // the error page stands in for a missing file.
        EXPECT_EQ(browser.completed, std::vector<std::string>{c.last}) << c.name << ": the last address only";
        EXPECT_NE(browser.GetPlainText().find(c.text), std::string::npos) << c.name << ": " << browser.GetPlainText();

        // Shown, it loads as it is asked.
        browser.Navigate(m_folder.File("first.html"));
        ASSERT_TRUE(PumpUntil([&] { return browser.GetLoadCount() == 2; })) << c.name;
        EXPECT_EQ(browser.GetPlainText(), "First") << c.name;
        // In the third case the browser comes from the error page, so this also shows that a
        // failed load does not keep the next address from being shown.
        EXPECT_EQ(browser.url().toLocalFile().toStdString(), m_folder.File("first.html")) << c.name;
    }
}

}  // namespace ravelo::test
