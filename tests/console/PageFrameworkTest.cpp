// The page framework with test pages in a stand-in main window: pages, the View menu, the header
// band and its pixels, the start event, the notifications button; and the child window's
// placement in "Ravelo.ini".

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QVBoxLayout>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "console/shell/ConsoleWindow.h"
#include "console/shell/FrameLibraryChildWnd.h"
#include "console/shell/FrameLibraryDialog.h"
#include "framework/data/BaseDataComm.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/Languages.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// The main window's part: an area for the child, a menu bar with File, View, Help.
class StandInWindow : public IConsoleWindow {
public:
    // Registers itself through ConsoleMainWindow(), so one window of this kind can be current at a
    // time. The order of the three popups matters, since View() finds its menu by position.
    StandInWindow() : m_area(new QMdiArea(&m_window))
    {
        m_window.setCentralWidget(m_area);
        m_menu.AppendPopup("File");
        m_menu.AppendPopup("View");
        m_menu.AppendPopup("Help");
        ConsoleMainWindow() = this;
    }
    // Takes the pointer back, so that nothing reached through ConsoleMainWindow() after this point
    // finds a destroyed window.
    ~StandInWindow() override { ConsoleMainWindow() = nullptr; }
    QMdiArea* GetMdiArea() override { return m_area; }
    CZTLMenu* GetMenu() override { return m_fullScreen ? nullptr : &m_menu; }
    void DrawMenuBar() override { ++m_redraws; }
    void PostCommand(unsigned command) override { m_posted.push_back(command); }
    QWidget* GetWindow() override { return &m_window; }

    // Position 1 counts from zero: File is 0, View is 1, Help is 2.
    CZTLMenu* View() { return m_menu.GetItem(1)->m_pPopup; }
    // "id:caption[:checked][:grey]" per entry; separators as "-".
    std::vector<std::string> ViewEntries()
    {
        std::vector<std::string> entries;
        for (int i = 0; i < View()->GetMenuItemCount(); ++i) {
            const CZTLMenuData* item = View()->GetItem(i);
            // A separator has no text or command worth comparing, so it is finished here, before
            // the caption is read.
            if (item->m_nFlags & MF_SEPARATOR) {
                entries.push_back("-");
                continue;
            }
            // The flags are added in a fixed order, checked before grey, so that tests can compare
            // whole strings. Command 10251 with the caption "Page 1" and a check mark gives
            // "10251:Page 1:checked".
            std::string entry = std::to_string(item->m_nCommand) + ":" + item->m_pszText.toStdString();
            if (item->m_nFlags & MF_CHECKED)
                entry += ":checked";
            if (item->m_nFlags & MF_GRAYED)
                entry += ":grey";
            entries.push_back(entry);
        }
        return entries;
    }

    // Has to stay declared before m_area, because the constructor passes its address as the area's
    // parent. The area is a plain pointer: as a child widget it is deleted together with this
    // window.
    QMainWindow m_window;
    QMdiArea* m_area;
    CZTLMenu m_menu;
    bool m_fullScreen = false;
    int m_redraws = 0;
    std::vector<unsigned> m_posted;
};

// A data store the test fills directly.
class TestStore : public CBaseDataComm {
public:
    // With the defaults the event is a root without a track or flags. The returned pointer lets a
    // test compare the selected event by address; it must not be used after Empty().
    CBaseEvent* AddEvent(uint32_t id, const std::string& name, uint32_t startDate, uint8_t flags = 0,
                         uint32_t parent = CBaseEvent::kNone, uint32_t track = CBaseEvent::kNone)
    {
        auto* event = new CBaseEvent();
        event->m_id = id;
        event->m_name = name;
        event->m_startDate = startDate;
        event->m_flags = flags;
        event->m_parentId = parent;
        event->m_trackId = track;
        m_events.SetAt(id, event);
        return event;
    }
    void AddTrack(uint32_t id, const std::string& name)
    {
        auto* track = new CBaseTrack();
        track->m_id = id;
        track->m_name = name;
        m_tracks.SetAt(id, track);
    }
    void AddNotification(uint32_t id, uint8_t flags)
    {
        auto* notification = new CBaseNotification();
        notification->m_id = id;
        notification->m_flags = flags;
        m_notifications.SetAt(id, notification);
    }
    void SetServerName(const std::string& name) { m_serverHostName = name; }
    // Tracks stay in the store. An event added again later with the same track id therefore still
    // finds its track.
    void Empty()
    {
        m_events.RemoveAll();
        m_notifications.RemoveAll();
    }
};

// One list shared by all test pages, so the order of calls across pages can be checked too. It
// lives as long as the process, which is why SetUp clears it before each test.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

// A page of its own template: a caption on a colour, every call journaled.
class TestPage : public CFrameLibraryPage {
public:
    TestPage(int number, QColor colour) : m_number(number), m_colour(colour)
    {
        // Registers the template under the number that GetDialogId returns, so page 2 uses 17102
        // in both places. Pages are made anew for each container, so the same id is registered
        // again many times in one run.
        RegisterDialogTemplate(static_cast<unsigned>(17100 + number), [](CZTLDialog& d) {
            auto* column = new QVBoxLayout(&d);
            auto* label = new QLabel(&d);
            // The object name is the control id as text, the same 1000 that OnInitDialog asks
            // GetDlgItem for. Change one and the other has to follow.
            label->setObjectName(QStringLiteral("1000"));
            column->addWidget(label);
        });
    }
    int GetDialogId() const override { return 17100 + m_number; }
    int GetButtonPictureId() const override { return 17000; }
    // Appears in three places that tests compare: the child window's title, the View menu entry
    // and the start of each journal line.
    std::string GetCaption() const override { return "Page " + std::to_string(m_number); }
    bool OnInitDialog() override
    {
        CFrameLibraryPage::OnInitDialog();
        // Without this Qt leaves a child widget's background to its parent, and the pixel check
        // with the hidden header would not find the page's colour.
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, m_colour);
        setPalette(colours);
        GetDlgItem<QLabel>(1000)->setText(QString::fromStdString(GetCaption()));
        return true;
    }
    // The event may be null, which means that nothing is selected; the journal then reads "Page 1:
    // select none".
    void SelectEvent(CBaseEvent* event) override
    {
        Note("select " + (event != nullptr ? event->GetName() : std::string("none")));
    }
    void OnStart() override { Note("start"); }
    void AttachData() override { Note("attach"); }
    void OnMenuCommand(int command) override { Note("command " + std::to_string(command)); }
    bool CanClose() override { return m_canClose; }

    void Note(const std::string& what) { Journal().push_back(GetCaption() + ": " + what); }

    int m_number;
    QColor m_colour;
    bool m_canClose = true;
};

class PageFrameworkTest : public ::testing::Test {
protected:
    // The comma makes the application exist before the window is built, since Qt allows no widget
    // without a QApplication. SetUp would be too late, because it runs after the members are
    // constructed.
    PageFrameworkTest() : m_windowOwner((QtTestApp(), std::make_unique<StandInWindow>())) {}
    void SetUp() override
    {
        QtTestApp();
        RegisterLanguageTable(ConsoleLanguageTable());
        RegisterLanguageTable(ControlsLanguageTable());
        m_languages.Init(m_environment.Package().GetFolder(CPackage::kFolderProgram));
        m_theme.Build();
        // Tests and windows reach the profile through AppProfile() and not through a member, so
        // the path has to be set before a test writes a value or creates a child.
        AppProfile().SetPath(m_environment.ConfigFile("Ravelo.ini"));
        // From here on m_sent collects what m_module sends; the start-up watch test searches it
        // for CONNECTION_CLOSE.
        m_sent.Bind(m_module, 0x38, 0, 0);
        Journal().clear();
    }
    // The child goes first, while the main window it was created in still exists. A Qt parent
    // deletes its remaining children, and m_child would then delete the same widget again.
    void TearDown() override
    {
        m_child.reset();
        AppProfile().SetPath("");
    }

    // A child window in the stand-in main window, with its container on the store.
    CFrameLibraryChildWnd& MakeChild(int width = 1024, int height = 600)
    {
        // Tests call this repeatedly to get a fresh child at another size. The assignment below
        // destroys the previous child before the new one is created in the area, so references
        // from an earlier Container() call are dead afterwards.
        m_window.m_window.resize(width, height);
        m_child = std::make_unique<CFrameLibraryChildWnd>();
        m_child->Create("MainFrame", QRect(), m_window.GetMdiArea());
        m_child->CreatePageContainer(&m_module, &m_store, nullptr);
        // Qt reports a widget as visible only when its ancestors are shown too, so without this
        // the isVisible checks on pages, buttons and the progress bar would fail.
        m_window.m_window.show();
        // Sets the size once more on the container itself, because the pixel checks depend on its
        // exact width and not on what the area and the child's frame leave over.
        Container().resize(width, height);
        return *m_child;
    }
    // Usable only after MakeChild, which creates both the child and its container.
    CFrameLibraryDialog& Container() { return *m_child->GetContainer(); }
    void AddPages(int count)
    {
        // Pages are numbered from 1 but indexed from 0, and the colours repeat after three: with
        // seven pages, "Page 4" at index 3 has the colour of "Page 1".
        const QColor colours[] = {QColor(220, 235, 250), QColor(225, 245, 225), QColor(250, 240, 215)};
        for (int i = 0; i < count; ++i)
            m_child->AddPage(std::make_unique<TestPage>(i + 1, colours[i % 3]));
    }
    // Draws the container with its child widgets, so pixel positions in the image are the
    // container's own coordinates and can be taken from a button's geometry.
    QImage Render() { return Container().grab().toImage(); }

    TestEnvironment m_environment;
    // The header's date and time: a day of the season rather than the steady clock's 1970.
    ManualClock m_clock{1781433727000000};
    CLanguages m_languages;
    LanguagesGuard m_languagesGuard{&m_languages};
    CUITheme m_theme;
    OwnerModule m_module;
    SentMessages m_sent;
    TestStore m_store;
    std::unique_ptr<StandInWindow> m_windowOwner;
    // Bound to the object in m_windowOwner, so it has to be declared after it. m_child comes last
    // so that it is destroyed before the window, the store and the module it was given.
    StandInWindow& m_window = *m_windowOwner;
    std::unique_ptr<CFrameLibraryChildWnd> m_child;
};

// StartPages is not called here. The exact journal comparison further down therefore also shows
// that adding pages and switching between them calls neither OnStart, AttachData nor SelectEvent.
TEST_F(PageFrameworkTest, FirstPageIsCurrentAndTheViewMenuOffersExactlyThePages)
{
    MakeChild();
    AddPages(3);
    CFrameLibraryDialog& container = Container();
    EXPECT_EQ(container.GetCurrentPage(), 0);
    EXPECT_EQ(m_child->windowTitle().toStdString(), "Page 1");
    EXPECT_EQ(m_window.ViewEntries(), (std::vector<std::string>{"10250:Hide header", "-", "10251:Page 1:checked",
                                                                "10252:Page 2", "10253:Page 3"}));
    // Stands for an entry that does not belong to the page framework; it has to survive the
    // rebuild that the next page change causes.
    m_window.View()->AppendItem(MF_STRING, 999, "Kept");

    // Page commands start at 10251 for index 0, so 10253 selects index 2, which is "Page 3".
    container.OnFrameCommand(10253);
    EXPECT_EQ(container.GetCurrentPage(), 2);
    EXPECT_EQ(m_child->windowTitle().toStdString(), "Page 3");
    EXPECT_TRUE(container.GetPages().GetAt(2)->isVisible());
    EXPECT_FALSE(container.GetPages().GetAt(0)->isVisible());
    // Ids without a page select nothing; other ids go to every page.
    container.OnFrameCommand(10257);
    container.OnFrameCommand(10254);
    EXPECT_EQ(container.GetCurrentPage(), 2);
    container.OnFrameCommand(4711);
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"Page 1: command 4711", "Page 2: command 4711", "Page 3: command 4711"}));
    // The menu is rebuilt in place: the page framework's entries once, the others kept.
    EXPECT_EQ(m_window.ViewEntries(), (std::vector<std::string>{"10250:Hide header", "-", "10251:Page 1",
                                                                "10252:Page 2", "10253:Page 3:checked", "999:Kept"}));
    // The band behind the current page's button is the theme's red, the others black.
    const QImage image = Render();
    // One row above the button and two columns in from its left edge lies in the band, clear of
    // the button's own picture. The first button is sampled in the same row, as the buttons share
    // one top edge.
    const QRect third = container.GetButton(2)->geometry();
    EXPECT_EQ(image.pixelColor(third.left() + 2, third.top() - 1), QColor(212, 46, 18));
    EXPECT_EQ(image.pixelColor(container.GetButton(0)->geometry().left() + 2, third.top() - 1), QColor(0, 0, 0));
    SaveScreenshot(container, "page-framework-three-pages");

    container.RemoveAllPages();
    EXPECT_EQ(container.GetCurrentPage(), -1);
    // Goes over every possible button and not just the three that had pages, so a button left
    // behind at any index is found.
    for (int i = 0; i < CFrameLibraryDialog::kMaxPages; ++i)
        EXPECT_FALSE(container.GetButton(i)->isVisible());
}

TEST_F(PageFrameworkTest, ShowHeaderZeroPutsThePagesAtTheTopAndToggleWritesTheProfile)
{
    // Written before the container exists, because the header's state is taken from the profile
    // while the container and its pages are being set up.
    AppProfile().WriteProfileInt("General", "ShowHeader", 0);
    MakeChild();
    AddPages(2);
    m_child->StartPages();
    CFrameLibraryDialog& container = Container();
    EXPECT_FALSE(container.IsHeaderShown());
    EXPECT_FALSE(container.GetButton(0)->isVisible());
    EXPECT_EQ(container.GetPages().GetAt(0)->geometry().top(), 0);
    // No band: the page's own colour from the first row on.
    EXPECT_EQ(Render().pixelColor(600, 2), QColor(220, 235, 250));
    SaveScreenshot(container, "page-framework-header-hidden");
    EXPECT_EQ(m_window.ViewEntries().front(), "10250:Show header");

    container.OnFrameCommand(CFrameLibraryDialog::kCmdToggleHeader);
    EXPECT_TRUE(container.IsHeaderShown());
    EXPECT_EQ(AppProfile().GetProfileInt("General", "ShowHeader", -1), 1);
    EXPECT_TRUE(container.GetButton(1)->isVisible());
    // Showing the header again brings back only the buttons that have a page; with two pages,
    // index 2 stays hidden.
    EXPECT_FALSE(container.GetButton(2)->isVisible());
    // QRect::bottom() is the last row inside the button, so + 4 leaves three free rows: a button
    // ending in row 55 puts the page at row 59.
    EXPECT_EQ(container.GetPages().GetAt(0)->geometry().top(), container.GetButton(0)->geometry().bottom() + 4);
    EXPECT_EQ(m_window.ViewEntries().front(), "10250:Hide header");
}

TEST_F(PageFrameworkTest, ABetaHeaderCannotHide)
{
    // The word in the version text is what fixes the header, so it has to be set before the
    // container is made. The stored 0 is then overruled.
    m_environment.Package().SetVersionText("5.15.1 beta 2");
    AppProfile().WriteProfileInt("General", "ShowHeader", 0);
    MakeChild();
    AddPages(1);
    m_child->StartPages();
    CFrameLibraryDialog& container = Container();
    EXPECT_TRUE(container.IsHeaderShown());
    EXPECT_EQ(m_window.ViewEntries().front(), "10250:Hide header:grey");
    // A grey menu entry does not stop a command that is sent directly, so the container has to
    // refuse it itself. The stored 0 must also stay as it was.
    container.OnFrameCommand(CFrameLibraryDialog::kCmdToggleHeader);
    EXPECT_TRUE(container.IsHeaderShown());
    EXPECT_EQ(AppProfile().GetProfileInt("General", "ShowHeader", -1), 0);
    SaveScreenshot(container, "page-framework-beta-header");
}

// At any width and page count the notification and feedback buttons stay in the band (right of the
// last page button where it fits, drawn over the page buttons where they reach that far) and no
// header line reaches into the logo's place.
TEST_F(PageFrameworkTest, TheHeaderKeepsItsControlsInsideNarrowBands)
{
    m_environment.Package().SetVersionText("5.15.1 beta 2");
    m_store.AddTrack(7, "Circuit Zolder long track name");
    // Being active, this event is selected by StartPages, which puts both long names into the
    // header lines.
    m_store.AddEvent(0x80000001, "Club race with a very long name that runs on", 10, CBaseEvent::kFlagActive,
                     CBaseEvent::kNone, 7);
    const struct {
        int width;
        int pages;
        const char* shot;
    } cases[] = {{560, 3, "page-framework-narrow-560"},
                 {648, 3, "page-framework-narrow-640"},
                 {648, 7, "page-framework-narrow-640-seven-pages"},
                 {1024, 5, nullptr},
                 {1024, 3, nullptr},
                 {1300, 7, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px, " << c.pages << " pages");
        MakeChild(c.width, 300);
        AddPages(c.pages);
        m_child->StartPages();
        Container().RefreshHeader();
        Container().UpdateHeaderBitmap();
        const int w = Container().width();
        const QRect notification = Container().GetNotificationButton()->geometry();
        const QRect feedback = Container().GetFeedbackButton()->geometry();
        // Measured from the last possible button, not the last one with a page, so the place is
        // the same for three pages as for seven. right() is the last column inside the button,
        // hence + 1.
        const int partX = Container().GetButton(CFrameLibraryDialog::kMaxPages - 1)->geometry().right() + 1;
        // The two buttons are 24 pixels apart and need 48 together. At a width of 560 the
        // notification button starts at 512 at the latest and the feedback button at 536, which
        // ends within column 559.
        EXPECT_EQ(notification.left(), std::min(partX, w - 48));
        EXPECT_EQ(feedback.left(), notification.left() + 24);
        EXPECT_LE(feedback.right(), w - 1);
        const QImage image = Render();
        // The speech box's green, whole (a page button drawn over it leaves a sliver).
        int feedbackGreen = 0;
        for (int y = feedback.top(); y <= feedback.bottom(); ++y)
            for (int x = feedback.left(); x <= feedback.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // A pixel counts when green exceeds both red and blue by more than 40: (60, 160,
                // 70) counts, while grey, white and the band's red do not.
                feedbackGreen += p.green() > p.red() + 40 && p.green() > p.blue() + 40 ? 1 : 0;
            }
        EXPECT_GE(feedbackGreen, 100);
        // The logo's place looks the same with every header line empty.
        const QRect logo(w - 116, 10, 96, 40);
        const QImage withLines = image.copy(logo);
        for (size_t line = 1; line <= 4; ++line)
            Container().SetHeaderText(line, "");
        EXPECT_EQ(Render().copy(logo), withLines);
        if (c.shot != nullptr) {
            // The lines were emptied for the comparison above, so they are filled again before the
            // picture is saved.
            Container().RefreshHeader();
            SaveScreenshot(Container(), c.shot);
        }
    }
}

// The connection line: nothing up to 1227 pixels, then grey from white to mid-grey; "backup" in
// any case in red with " (BACKUP)".
TEST_F(PageFrameworkTest, TheConnectionLineFadesInWithTheWidth)
{
    struct Case {
        int width;
        const char* server;
        int darkest;  // -1: nothing drawn; -2: red
    };
    // The expected greys fit one step per pixel from 1228 on: at 1300 it is 255 - 72 = 183, at
    // 1355 it is 255 - 127 = 128, and wider windows stay at 128.
    const Case cases[] = {
        {1100, "Track-PC", -1},  {1227, "Track-PC", -1},  {1300, "Track-PC", 183},
        {1355, "Track-PC", 128}, {1600, "Track-PC", 128}, {1400, "BackUp-Server", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        m_store.SetServerName(c.server);
        MakeChild(c.width, 400);
        AddPages(1);
        Container().UpdateHeaderBitmap();
        const QImage image = Render();
        int darkest = 255;
        bool red = false;
        // Right of the date, track and event lines, left of the logo's margin.
        for (int y = 9; y < 40; ++y)
            for (int x = 800; x < c.width - 170; ++x) {
                const QColor p = image.pixelColor(x, y);
                // One channel is enough for grey text, where all three are equal. The red line is
                // recognised separately by its exact colour, which needs at least one fully
                // covered pixel.
                darkest = std::min(darkest, p.green());
                red = red || (p.red() == 200 && p.green() == 0 && p.blue() == 0);
            }
        if (c.darkest == -1)
            EXPECT_EQ(darkest, 255);
        else if (c.darkest == -2)
            EXPECT_TRUE(red);
        else {
            // Antialiased text: the darkest pixel is the text colour or a little lighter.
            EXPECT_GE(darkest, c.darkest);
            EXPECT_LE(darkest, c.darkest + 12);
        }
        if (c.width == 1355 || c.darkest == -2)
            SaveScreenshot(Container(), "page-framework-connection-" + std::to_string(c.width));
    }
    bool backup = false;
    EXPECT_EQ(CFrameLibraryDialog::ConnectedText("BackUp-Server", &backup), "Connected to backup-server (BACKUP)");
    EXPECT_TRUE(backup);
    // The flag is still true from the call before, so this also checks that ConnectedText writes
    // it in both cases and does not merely set it.
    EXPECT_EQ(CFrameLibraryDialog::ConnectedText("Track-PC", &backup), "Connected to track-pc");
    EXPECT_FALSE(backup);
}

// Which event the pages start with: the first active one, else "lastevent" when it is a root,
// else the newest root; never a deleted one nor 0x80000000.
TEST_F(PageFrameworkTest, StartEventRules)
{
    constexpr uint32_t kDb = 0x80000000;
    constexpr uint8_t kDeleted = CBaseEvent::kFlagDeleted;
    constexpr uint8_t kActive = CBaseEvent::kFlagActive;
    struct Ev {
        uint32_t id;
        uint32_t date;
        uint8_t flags;
        uint32_t parent;
    };
    struct Case {
        const char* name;
        std::vector<Ev> events;
        int lastEvent;
        const char* expected;
    };
    const uint32_t root = CBaseEvent::kNone;
    // Each event is named after its id, so kDb + 2 is "E2". In "lastevent a group" the stored E2
    // has a parent and is passed over for the root E1. In "active group" the active E2 is a child
    // as well, so the newest root wins: E3 with date 30. With equal dates E1 wins although it was
    // added second.
    const std::vector<Case> cases = {
        {"active wins over lastevent", {{kDb + 1, 10, 0, root}, {kDb + 2, 20, kActive, root}}, int(kDb + 1), "E2"},
        {"lastevent root", {{kDb + 1, 10, 0, root}, {kDb + 2, 20, 0, root}}, int(kDb + 1), "E1"},
        {"lastevent deleted",
         {{kDb + 1, 10, kDeleted, root}, {kDb + 2, 20, 0, root}, {kDb + 3, 15, 0, root}},
         int(kDb + 1),
         "E2"},
        {"lastevent a group", {{kDb + 1, 10, 0, root}, {kDb + 2, 5, 0, kDb + 1}}, int(kDb + 2), "E1"},
        {"active group", {{kDb + 1, 10, 0, root}, {kDb + 3, 30, 0, root}, {kDb + 2, 50, kActive, kDb + 1}}, -1, "E3"},
        {"deleted active skipped", {{kDb + 1, 10, kActive | kDeleted, root}, {kDb + 2, 5, 0, root}}, -1, "E2"},
        {"database left out", {{kDb, 99, 0, root}, {kDb + 1, 10, 0, root}}, -1, "E1"},
        {"equal dates: first", {{kDb + 2, 10, 0, root}, {kDb + 1, 10, 0, root}}, -1, "E1"},
        {"no events", {}, -1, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's container goes before the store is emptied, so it cannot meet events
        // that are no longer there.
        m_child.reset();
        m_store.Empty();
        for (const Ev& e : c.events)
            m_store.AddEvent(e.id, "E" + std::to_string(e.id - kDb), e.date, e.flags, e.parent);
        // The profile stores a signed number, so an id with the top bit set is written as a
        // negative one: kDb + 1 becomes -2147483647. The check below converts the selected id in
        // the same way.
        AppProfile().WriteProfileInt("framepage", "lastevent", c.lastEvent);
        MakeChild();
        AddPages(1);
        Journal().clear();
        m_child->StartPages();
        CBaseEvent* selected = Container().GetSelectedEvent();
        EXPECT_EQ(selected != nullptr ? selected->GetName() : std::string("none"), c.expected);
        if (selected == nullptr)
            EXPECT_EQ(Container().GetHeaderTexts().at(4), "No event selected");
        else
            EXPECT_EQ(AppProfile().GetProfileInt("framepage", "lastevent", 0), int(selected->m_id));
    }
}

TEST_F(PageFrameworkTest, DeletingTheSelectedEventClearsTheSelection)
{
    m_store.AddTrack(7, "Zolder");
    CBaseEvent* event = m_store.AddEvent(0x80000001, "Club race", 10, CBaseEvent::kFlagActive, CBaseEvent::kNone, 7);
    CBaseEvent* other = m_store.AddEvent(0x80000002, "Other", 5);
    MakeChild(1400, 500);
    AddPages(2);
    m_child->StartPages();
    ASSERT_EQ(Container().GetSelectedEvent(), event);
    EXPECT_EQ(Container().GetHeaderTexts().at(3), "Zolder");
    EXPECT_EQ(Container().GetHeaderTexts().at(4), "Club race");
    Container().RefreshHeader();
    Container().UpdateHeaderBitmap();
    SaveScreenshot(Container(), "page-framework-event-selected");
    Journal().clear();
    // A notice about another event must change nothing. The journal comparison at the end covers
    // this call too, since it allows just one "select none" for each page.
    Container().Update(3, other, 0, 0);
    EXPECT_EQ(Container().GetSelectedEvent(), event);
    // The event is still in m_store at this point, so it is the notice itself that clears the
    // selection and not a failed lookup.
    Container().Update(3, event, 0, 0);
    EXPECT_EQ(Container().GetSelectedEvent(), nullptr);
    EXPECT_EQ(Container().GetHeaderTexts().at(4), "No event selected");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Page 1: select none", "Page 2: select none"}));
}

// A lost link frees every event at once, without a deletion each, while a dialog's loop keeps the
// pages until it returns; the header's clock goes on meanwhile and shows the event again once the
// data is back.
TEST_F(PageFrameworkTest, TheHeaderReadsNoEventFreedByALostLink)
{
    m_store.AddTrack(7, "Zolder");
    m_store.AddEvent(0x80000001, "Club race", 10, CBaseEvent::kFlagActive, CBaseEvent::kNone, 7);
    MakeChild(1400, 500);
    AddPages(1);
    m_child->StartPages();
    ASSERT_NE(Container().GetSelectedEvent(), nullptr);
    // No Update call accompanies this, so the container learns nothing of the loss.
    // GetSelectedEvent has to look the event up by its id instead of returning a pointer kept from
    // before.
    m_store.Empty();
    EXPECT_EQ(Container().GetSelectedEvent(), nullptr);
    Container().RefreshHeader();
    // A new object under the old id, with a different name: the header has to find it by id and
    // read the name afresh.
    m_store.AddEvent(0x80000001, "Club race again", 10, CBaseEvent::kFlagActive, CBaseEvent::kNone, 7);
    Container().RefreshHeader();
    ASSERT_NE(Container().GetSelectedEvent(), nullptr);
    EXPECT_EQ(Container().GetHeaderTexts().at(4), "Club race again");
}

// The main module's button counts what is neither deleted nor seen: 17030 + n up to ten, 17040 above.
TEST_F(PageFrameworkTest, NotificationPictureFollowsTheUnseenCount)
{
    MakeChild(1300, 400);
    AddPages(1);
    const struct {
        int unseen;
        int seenOrDeleted;
        unsigned picture;
    } cases[] = {{0, 3, 17030}, {4, 0, 17034}, {9, 2, 17039}, {10, 0, 17040}, {11, 0, 17040}, {25, 1, 17040}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unseen);
        m_store.Empty();
        // The id runs on through both loops, because a repeated id would replace an earlier
        // notification and make the count too low.
        uint32_t id = 1;
        for (int i = 0; i < c.unseen; ++i)
            m_store.AddNotification(id++, 0);
        for (int i = 0; i < c.seenOrDeleted; ++i)
            m_store.AddNotification(id++, static_cast<uint8_t>(i % 2 == 0 ? 1 : 2));
        // The cast picks the Update overload for notifications, which a bare nullptr would not
        // settle. The container is the same for all cases, so each call has to count the store
        // anew and not add to the last result.
        Container().Update(1, static_cast<CBaseNotification*>(nullptr), 0, 0);
        EXPECT_EQ(Container().GetNotificationPicture(), c.picture);
    }
    Container().UpdateHeaderBitmap();
    EXPECT_TRUE(Container().GetNotificationButton()->isVisible());
    SaveScreenshot(Container(), "page-framework-notifications-above-ten");
}

// Without the console ready, the container asks the kernel to drop the link to the result
// manager's server about 12 seconds after it opened; a ready console ends the watch.
TEST_F(PageFrameworkTest, TheStartUpWatchClosesTheLinkToAServerThatNeverAnswers)
{
    // Taken before the container is made, so the measured time is never shorter than the
    // container's own. The watch runs in real time and m_clock has no influence on it.
    const auto opened = std::chrono::steady_clock::now();
    MakeChild(1300, 400);
    AddPages(1);
    // Beside it, a container that never saw where a result manager runs: it has nothing to drop.
    OwnerModule quiet;
    SentMessages quietSent;
    quietSent.Bind(quiet, 0x208, 0, 0);
    CFrameLibraryChildWnd quietChild;
    quietChild.Create("AnnouncerFrame", QRect(), m_window.GetMdiArea());
    quietChild.CreatePageContainer(&quiet, &m_store, nullptr);
    constexpr int64_t kServer = 0x0000A1B2C3D4E5F6;
    // Only the first report of a present result manager counts.
    Container().OnModuleState(4, 11, kServer, 1);
    Container().OnModuleState(5, 42, kServer, 0);
    Container().OnModuleState(5, 77, kServer, 1);
    Container().OnModuleState(5, 78, kServer + 1, 1);
    // Searches the messages anew on each call. The pointers refer to messages held by m_sent and
    // must not be used after its Clear().
    auto closes = [&] {
        std::vector<CMessage*> found;
        for (CMessage* m : m_sent.Messages())
            if (m->GetType() == CONNECTION_CLOSE)
                found.push_back(m);
        return found;
    };
    bool shown = false;
    // The watch depends on Qt timers, so the loop has to keep processing events. It ends at the
    // first close message, or after 20 seconds so that a missing one fails the test instead of
    // hanging it.
    while (closes().empty() && std::chrono::steady_clock::now() - opened < std::chrono::seconds(20)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!shown && Container().GetProgressBar()->isVisible()) {
            shown = true;
            EXPECT_GE(std::chrono::steady_clock::now() - opened, std::chrono::milliseconds(1400));
            Container().UpdateHeaderBitmap();
            SaveScreenshot(Container(), "page-framework-connecting");
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    // Has to be an ASSERT, because front() below needs an element.
    ASSERT_EQ(closes().size(), 1u);
    EXPECT_TRUE(shown);
    EXPECT_GT(seconds, 11.5);
    EXPECT_LT(seconds, 15.0);
    CMessage& close = *closes().front();
    int64_t computer = 0;
    uint32_t kernel = 0;
    // The fields are read in the order they were written, the 64-bit computer first and then the
    // 32-bit kernel.
    close.Read(computer).Read(kernel);
    EXPECT_EQ(computer, kServer);
    EXPECT_EQ(kernel, 77u);
    // The quiet container was created slightly after the first one. The extra second lets a watch
    // of its own run out as well before its messages are checked.
    const auto settle = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - settle < 1s)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (CMessage* m : quietSent.Messages())
        EXPECT_NE(m->GetType(), CONNECTION_CLOSE);

    // A second container that becomes ready: the bar goes and nothing is closed.
    m_sent.Clear();
    MakeChild(1300, 400);
    const auto second = std::chrono::steady_clock::now();
    Container().OnModuleState(5, 77, kServer, 1);
    // The bar appears only after a delay; waiting for it makes sure that OnConsoleReady has
    // something to hide.
    while (!Container().GetProgressBar()->isVisible() && std::chrono::steady_clock::now() - second < 5s)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(Container().GetProgressBar()->isVisible());
    m_child->OnConsoleReady();
    EXPECT_TRUE(Container().IsReady());
    EXPECT_FALSE(Container().GetProgressBar()->isVisible());
    const auto after = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - after < 500ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(closes().empty());
}

// Placement in "Ravelo.ini": none keeps the window as made; a maximised one comes back maximised
// whatever show command the caller passes; the ten values are written.
TEST_F(PageFrameworkTest, ChildWindowPlacementThroughTheProfile)
{
    QMainWindow window;
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    window.resize(900, 700);
    window.show();
    {
        CZTLBaseChildWnd child;
        child.SetSection("TestFrame");
        child.Create("Test", QRect(10, 20, 300, 200), area);
        EXPECT_EQ(child.LoadPlacement(), -1);
        child.ActivateFrame(SW_SHOWNORMAL);
        EXPECT_FALSE(child.isMaximized());
        EXPECT_EQ(child.geometry(), QRect(10, 20, 300, 200));
        // Set before maximising, so that this becomes the normal position that is saved beside the
        // maximised state.
        child.setGeometry(40, 50, 320, 240);
        child.showMaximized();
        child.SavePlacement();
    }
    const std::string ini = AppProfile().GetPath();
    // The unlikely default tells a missing key from one that was stored with 0 or -1.
    for (const char* key :
         {"Flags", "ShowCmd", "MinPosition_x", "MinPosition_y", "MaxPosition_x", "MaxPosition_y", "NormalPosition_top",
          "NormalPosition_bottom", "NormalPosition_left", "NormalPosition_right"})
        EXPECT_NE(AppProfile().GetProfileInt("TestFrame", key, -12345), -12345) << key;
    EXPECT_EQ(AppProfile().GetProfileInt("TestFrame", "ShowCmd", 0), SW_SHOWMAXIMIZED);
    // The stored right edge is exclusive, 40 + 320 = 360, whereas QRect::right() would give 359.
    EXPECT_EQ(AppProfile().GetProfileInt("TestFrame", "NormalPosition_right", 0), 360);
    // A new profile object on the same file: what another console start reads.
    CProfile& profile = AppProfile();
    profile.SetPath(ini);
    for (int showCmd : {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED}) {
        CZTLBaseChildWnd child;
        child.SetSection("TestFrame");
        // Made with a different rectangle on purpose, so the geometry checked after showNormal can
        // only come from the profile.
        child.Create("Test", QRect(0, 0, 100, 100), area);
        child.ActivateFrame(showCmd);
        EXPECT_TRUE(child.isMaximized()) << showCmd;
        child.showNormal();
        EXPECT_EQ(child.geometry(), QRect(40, 50, 320, 240));
    }
}

}  // namespace
}  // namespace ravelo::test
