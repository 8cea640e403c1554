// An announcer screen offscreen: its settings file read (precision in any case, an unknown word
// leaving it, a face name past 31 characters cut, a missing file keeping the defaults) and written
// whole, what each template opens for a run, the same run not opened again, a merge with the
// coarse decimals even in high precision, full screen with its header row and back, and the
// mouse: leaving full screen by either button, the list's menu of font and columns windowed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/announcer/AnnouncerDialog.h"
#include "Libraries/ResultMonitor/announcer/AnnouncerListCtrl.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FontConversion.h"
#include "console/controls/LogFont.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMResultInfoBox.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/ViewClient.h"

namespace ravelo::test {
namespace {

// The page's side: the requests to leave full screen.
class CAnnouncerPageStandIn : public QWidget {
public:
    // Counts the requests and consumes them; other events take QWidget's usual way. The dialog
    // posts its request, so a test has to deliver the page's posted events before it reads the
    // count.
    bool event(QEvent* e) override
    {
        if (e->type() == kAnnouncerLeaveFullScreenEvent) {
            ++leaves;
            return true;
        }
        return QWidget::event(e);
    }
    int leaves = 0;
};

// Template and precision go into the attributes as given, so an empty or unknown word reaches the
// reader unchanged.
std::string Settings(const std::string& face, const std::string& templ, const std::string& precision)
{
    return "<Settings><ResultFont lfCharSet=\"0\" lfClipPrecision=\"0\" lfEscapement=\"0\" lfHeight=\"24\" "
           "lfItalic=\"0\" lfOrientation=\"0\" lfOutPrecision=\"0\" lfPitchAndFamily=\"0\" lfQuality=\"0\" "
           "lfStrikeOut=\"0\" lfUnderline=\"0\" lfWeight=\"400\" lfWidth=\"0\" lfFaceName=\"" +
           face + "\"/><Info StartRow=\"3\" ResultTemplate=\"" + templ + "\"/><Sections DisplayPrecision=\"" +
           precision + "\"/></Settings>";
}

// Gives each test a monitor, a race, a merge and a page to hold the screen. The members' order
// counts: they are built from top to bottom, and the language tables have to be registered before
// the client is built.
class AnnouncerDialogTest : public ::testing::Test {
protected:
    AnnouncerDialogTest()
    {
        // Number 1 selects Announcer1.xml, the name that Open and the tests use for the settings
        // file.
        m_monitor.m_nNumber = 1;
        m_monitor.m_bActive = true;
        m_monitor.m_rect = QRect(1024, 0, 640, 360);
        // The high bit tells a run's id from a merge's; the number itself is or-ed in below it.
        m_race.m_id = CBaseRun::kRunIdBit | 3;
        m_race.m_type = CBaseRun::kTypeRace;
        m_merge.m_id = CBaseMerge::kMergeIdBit | 5;
        m_page.resize(800, 500);
        // The settings folder has to exist before a test writes or saves a file there.
        std::filesystem::create_directories(g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Config");
    }
    // Writes the settings, if there are any, before the screen is made, so that it starts with
    // them. With an empty text the file stays as it is: missing, or as an earlier screen of the
    // same test saved it.
    std::unique_ptr<CAnnouncerDialog> Open(const std::string& settings = {})
    {
        if (!settings.empty()) {
            const std::string path = g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Config/Announcer1.xml";
            EXPECT_EQ(WriteFileAtomically(path, settings, 0644), 0);
        }
        auto screen = std::make_unique<CAnnouncerDialog>(nullptr, m_client.Comm(), &m_monitor, &m_page);
        // Qt::Widget embeds the screen in the page, which is its windowed state; full screen makes
        // it a window of its own.
        screen->setParent(&m_page, Qt::Widget);
        screen->Create();
        screen->resize(m_page.size());
        return screen;
    }
    // Gives "(none)" for a parameter the view lacks, so that a missing value cannot pass for an
    // empty one.
    static std::string Decimals(const CTTView& view, const char* key)
    {
        std::string value;
        return view.GetParameters().GetString(key, value) ? value : "(none)";
    }

    // Before the client's languages read the tables.
    struct SRegistered {
        SRegistered()
        {
            // The font command's word, which the console takes from the printing texts.
            static constexpr LanguageText kTexts[] = {{"lgCombo_Change_Font", "Font"}};
            // The static makes the registration happen once a process, though the fixture is built
            // anew for each test.
            static const bool registered = RegisterLanguageTable(WidgetsLanguageTable()) &&
                                           RegisterLanguageTable(MakeLanguageTable("announcer screen", kTexts));
            (void)registered;
        }
    } m_registered;
    ViewClient m_client;
    CMonitorInfo m_monitor;
    CBaseRun m_race;
    CBaseMerge m_merge;
    CAnnouncerPageStandIn m_page;
};

TEST_F(AnnouncerDialogTest, SettingsFileReadAndWrittenBack)
{
    struct SCase {
        const char* what;
        std::string text;
        // -1 marks the case whose word is unknown; it has no precision of its own to compare.
        int precision;  // starts at 0 or, for "medium", 1
        uint8_t templ;
        std::string face;
        int height;
    };
    // LOGFONT holds 32 characters with the closing zero, so of these 40 only 31 can remain.
    const std::string longFace(40, 'F');
    const std::vector<SCase> cases = {
        {"high in small letters", Settings("Arial", "2", "high"), 1, 2, "Arial", 24},
        {"HIGH", Settings("Arial", "3", "HIGH"), 1, 3, "Arial", 24},
        {"low", Settings("Arial", "0", "Low"), 0, 0, "Arial", 24},
        {"medium leaves the precision", Settings("Arial", "", "medium"), -1, 1, "Arial", 24},
        {"a face name past 31 characters", Settings(longFace, "1", "LOW"), 0, 1, longFace.substr(0, 31), 24},
        {"no file: the defaults", "", 0, 1, "MS Shell Dlg 2", 16},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Config/Announcer1.xml";
        // The previous case saved this file. Unless it is removed, the last case would read those
        // settings instead of falling back to the defaults.
        std::filesystem::remove(path);
        auto screen = Open(c.text);
        if (c.precision < 0) {
            // Set before the file is read again: an unknown word keeps it.
            screen->SetPrecision(1);
            // A plain Open could not show this, as the precision starts at 0 anyway. With 1 set
            // first, a reader that reset it on "medium" would be caught.
            screen->LoadSettings();
            EXPECT_EQ(screen->GetPrecision(), 1);
        } else {
            EXPECT_EQ(screen->GetPrecision(), c.precision);
        }
        EXPECT_EQ(screen->GetTemplate(), c.templ);
        const LOGFONTW font = LogFontFromFont(screen->GetListFont());
        EXPECT_EQ(WideStringToUtf8(font.lfFaceName), c.face);
        // The character height, as the system gives it back (negative).
        EXPECT_EQ(std::abs(font.lfHeight), c.height);

        ASSERT_EQ(screen->SaveSettings(), 0);
        const std::string written = ReadAll(path);
        EXPECT_NE(written.find("lfFaceName=\"" + c.face + "\""), std::string::npos) << written;
        // The word is written in capitals however it was spelt on reading: "high" comes back as
        // HIGH and "Low" as LOW.
        EXPECT_NE(
            written.find(std::string("DisplayPrecision=\"") + (screen->GetPrecision() == 1 ? "HIGH" : "LOW") + "\""),
            std::string::npos)
            << written;
        // Read back: the same choices.
        auto again = Open();
        EXPECT_EQ(again->GetTemplate(), screen->GetTemplate());
        EXPECT_EQ(again->GetPrecision(), screen->GetPrecision());
        EXPECT_EQ(LogFontFromFont(again->GetListFont()).lfFaceName, font.lfFaceName);
    }
}

TEST_F(AnnouncerDialogTest, AFailedWriteLeavesNothingBeside)
{
    auto screen = Open();
    // A folder in the file's place cannot be replaced by a file.
    const std::string path = screen->GetSettingsPath();
    std::filesystem::remove(path);
    // The folder gets a child so that it is not empty and cannot simply be removed to make room
    // for the file.
    std::filesystem::create_directories(path + "/inside");
    EXPECT_NE(screen->SaveSettings(), 0);
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        entries.push_back(entry.path().filename().string());
    // The only entry may be the folder itself; a temporary file left by the failed write would
    // show up as a second name.
    EXPECT_EQ(entries, std::vector<std::string>{"Announcer1.xml"});
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
}

TEST_F(AnnouncerDialogTest, TemplatesRunsAndMerges)
{
    struct SCase {
        uint8_t templ;
        int precision;
        const char* view;
        const char* sections;
        const char* speed;
    };
    // Template 0 opens no view. Precision 0 gives one decimal for sections and none for speed,
    // precision 1 gives four for both.
    const SCase cases[] = {{0, 0, "(none)", "", ""},
                           {1, 0, "lgView_Results", "1", "0"},
                           {1, 1, "lgView_Results", "4", "4"},
                           {2, 0, "lgView_AtTheLine", "1", "0"},
                           {3, 1, "lgView_RaceControlMessages", "4", "4"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.view);
        auto screen = Open();
        // Template and precision are set before the run, so that the view SetRun opens is built
        // with them.
        screen->SetTemplate(c.templ);
        screen->SetPrecision(c.precision);
        screen->SetRun(&m_race);
        EXPECT_EQ(screen->GetRun(), &m_race) << "kept also without a template";
        const CTTView* view = screen->GetList()->GetOpenView();
        EXPECT_EQ(view != nullptr ? view->GetName() : "(none)", c.view);
        if (view != nullptr) {
            EXPECT_EQ(Decimals(*view, "SectionDecimals"), c.sections);
            EXPECT_EQ(Decimals(*view, "SpeedDecimals"), c.speed);
        }
    }
    // The same run again: the same view; a changed type opens the qualifying columns. (The last
    // screen left its template in the file.)
    auto screen = Open();
    // Nothing was set on this screen: template 3 comes from the last case of the loop through the
    // file.
    EXPECT_EQ(screen->GetTemplate(), CAnnouncerDialog::kAnnouncements);
    screen->SetTemplate(CAnnouncerDialog::kResults);
    screen->SetRun(&m_race);
    const CTTView* first = screen->GetList()->GetOpenView();
    screen->SetRun(&m_race);
    // The same address means the view was left open and not built again.
    EXPECT_EQ(screen->GetList()->GetOpenView(), first);
    EXPECT_EQ(screen->GetList()->GetListName(), "announcers_race_columns0");
    // The run object stays the same and only its type changes, so comparing the run alone would
    // miss that other columns are needed.
    m_race.m_type = CBaseRun::kTypeQualifying;
    screen->SetRun(&m_race);
    EXPECT_EQ(screen->GetList()->GetListName(), "announcers_qualify_columns0");
    // A merge: coarse decimals whatever the precision.
    screen->SetPrecision(1);
    screen->SetMerge(&m_merge);
    ASSERT_NE(screen->GetList()->GetOpenView(), nullptr);
    EXPECT_EQ(screen->GetList()->GetOpenView()->GetName(), "lgView_MergeResults");
    EXPECT_EQ(Decimals(*screen->GetList()->GetOpenView(), "SectionDecimals"), "1");
    EXPECT_EQ(Decimals(*screen->GetList()->GetOpenView(), "SpeedDecimals"), "0");
    // Opening a merge lets go of the run; Release then closes the merge's view too.
    EXPECT_EQ(screen->GetRun(), nullptr);
    screen->Release();
    EXPECT_EQ(screen->GetList()->GetOpenView(), nullptr);
}

TEST_F(AnnouncerDialogTest, FullScreenWithItsHeaderRowAndEscapeAsksThePage)
{
    auto screen = Open();
    screen->SetRun(&m_race);
    screen->OnKey(CAnnouncerDialog::kKeyEscape);
    // Delivers a request that might be waiting; without this the count would be 0 even if one had
    // been posted.
    QCoreApplication::sendPostedEvents(&m_page);
    EXPECT_EQ(m_page.leaves, 0) << "windowed: nothing to leave";
    screen->EnterFullScreen();
    EXPECT_TRUE(screen->isWindow());
    EXPECT_EQ(screen->geometry(), m_monitor.m_rect);
    // In full screen the titles are a row of the list itself and the usual header control is
    // hidden.
    EXPECT_TRUE(screen->GetList()->HasHeaderRow());
    EXPECT_TRUE(screen->GetList()->GetHeaderCtrl()->isHidden());
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(screen->grab().toImage(), "AnnouncerDialog_full_screen").empty());
    // Escape only asks. The screen stays full until the page answers with ExitFullScreen, which
    // the test does in the page's place below.
    screen->OnKey(CAnnouncerDialog::kKeyEscape);
    QCoreApplication::sendPostedEvents(&m_page);
    EXPECT_EQ(m_page.leaves, 1);
    screen->ExitFullScreen(&m_page);
    EXPECT_FALSE(screen->isWindow());
    EXPECT_FALSE(screen->IsFullScreen());
    EXPECT_FALSE(screen->GetList()->HasHeaderRow());
    screen->setGeometry(0, 0, 800, 500);
    // Qt hides a widget when its parent or window flags change, so it is shown again before the
    // picture is taken.
    screen->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(screen->grab().toImage(), "AnnouncerDialog_windowed").empty());
}

// Releases of the mouse buttons over the rows and over the upper box, windowed and full screen:
// which menu each offers (its commands; the first one chosen, or none) and whether the page is
// asked to end full screen.
TEST_F(AnnouncerDialogTest, MouseReleasesOfferTheirMenusAndLeaveFullScreen)
{
    struct SCase {
        const char* what;
        bool fullScreen;
        Qt::MouseButton button;
        bool overList;
        bool choose;
        std::vector<unsigned> menu;
        int leaves;
    };
    const std::vector<unsigned> none;
    const std::vector<unsigned> windowedMenu = {CAnnouncerDialog::kChangeFontCommand,
                                                CAnnouncerDialog::kColumnSettingsCommand};
    const std::vector<unsigned> exitMenu = {CAnnouncerDialog::kExitFullScreenCommand};
    // Windowed, only the right button over the rows offers a menu. In full screen the left button
    // asks to leave at once, over rows and box alike, while the right button asks only if its menu
    // entry is chosen.
    const SCase cases[] = {
        {"windowed, right over the rows", false, Qt::RightButton, true, false, windowedMenu, 0},
        {"windowed, right over the box", false, Qt::RightButton, false, false, none, 0},
        {"windowed, left over the rows", false, Qt::LeftButton, true, false, none, 0},
        {"full screen, left over the rows", true, Qt::LeftButton, true, false, none, 1},
        {"full screen, left over the box", true, Qt::LeftButton, false, false, none, 1},
        {"full screen, right, menu dismissed", true, Qt::RightButton, true, false, exitMenu, 0},
        {"full screen, right, exit chosen", true, Qt::RightButton, false, true, exitMenu, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = Open();
        screen->show();
        screen->SetRun(&m_race);
        if (c.fullScreen)
            screen->EnterFullScreen();
        QCoreApplication::processEvents();
        // All the cases share one page, so the count starts again for each.
        m_page.leaves = 0;
        std::vector<unsigned> offered;
        // Stands in for the popup, which would otherwise wait for a user: it notes the offered
        // commands and returns the first one as chosen, or 0 as for a dismissed menu.
        CDialogLib::PopupMenuHandler() = [&](CZTLMenu& menu) {
            for (int i = 0; i < menu.GetMenuItemCount(); ++i)
                offered.push_back(menu.GetItem(i)->m_nCommand);
            if (!c.fullScreen && !offered.empty()) {
                menu.GetMenu()->adjustSize();
                EXPECT_FALSE(SaveImage(menu.GetMenu()->grab().toImage(), "AnnouncerDialog_list_menu").empty());
            }
            return c.choose && !offered.empty() ? offered.front() : 0u;
        };
        // A scroll area receives its mouse events on the viewport, so a click over the rows has to
        // go there and not to the list.
        QWidget* target = c.overList ? screen->GetList()->viewport() : static_cast<QWidget*>(screen->GetUpperInfo());
        QTest::mouseClick(target, c.button, {}, QPoint(20, 20));
        // The handler holds references to this pass's locals and must be gone before they are.
        CDialogLib::PopupMenuHandler() = nullptr;
        QCoreApplication::sendPostedEvents(&m_page);
        EXPECT_EQ(offered, c.menu);
        EXPECT_EQ(m_page.leaves, c.leaves);
        // Brings the screen back under the page before it is destroyed and the next case opens its
        // own.
        if (c.fullScreen)
            screen->ExitFullScreen(&m_page);
    }

    // The column settings open the list's column menu at the pointer.
    auto screen = Open();
    screen->show();
    screen->SetRun(&m_race);
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(screen->grab().toImage(), "AnnouncerDialog_row_images").empty());
    std::vector<std::string> columnMenu;
    // The column menu blocks while it is open. The timer is therefore set beforehand and fires in
    // the menu's own event loop, where it notes the entries and closes the menu so that the call
    // below can return.
    QTimer::singleShot(0, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : popup->actions())
                columnMenu.push_back(action->text().toStdString());
            EXPECT_FALSE(SaveImage(popup->grab().toImage(), "AnnouncerDialog_column_menu").empty());
            popup->close();
        }
    });
    // Only the first menu passes through this handler, which picks the column settings; the column
    // menu that follows is a real QMenu.
    CDialogLib::PopupMenuHandler() = [](CZTLMenu&) { return CAnnouncerDialog::kColumnSettingsCommand; };
    screen->OnMouseRelease(Qt::RightButton, true);
    CDialogLib::PopupMenuHandler() = nullptr;
    // Offscreen the view has no columns yet: the column menu's own last entry shows it opened.
    ASSERT_FALSE(columnMenu.empty());
    EXPECT_EQ(columnMenu.back(), TranslateKey("lgMenu_More_Columns"));
    // The rows take the height of their 32-pixel pictures.
    EXPECT_GE(screen->GetList()->GetRowHeight(), 32);
}

}  // namespace
}  // namespace ravelo::test
