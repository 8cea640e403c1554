// A monitor's tab offscreen: the ".xconf" monitor configuration read and written back byte for
// byte, its edge cases (missing flag, empty file names, more elements than tabs), the sequence
// chosen per run type, merge and screen saver on the full-screen window, the same run not
// reloading, the designer entry points, and a failed save.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultMonitorDialog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "Libraries/ResultMonitor/SequenceEditorDialog.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "platform/MessageBox.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

// A sequence of one pane whose name tells the screens apart.
std::string OnePane(const std::string& name, int width, int height)
{
    // The name goes into the markup unescaped and serves as both sequence and pane name, so it
    // must hold no quote, ampersand or angle bracket.
    return "<sequence name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" filter=\"\" adjusttoscreen=\"0\"><theme/><pane name=\"" + name +
           "\" timeout=\"0\"><background><color begin_color=\"#102030\"/></background></pane></sequence>";
}

// The two mode titles that the console's other libraries register.
constexpr LanguageText kOtherTexts[] = {{"lgLabel_Race", "Race"}, {"lgLabel_Merge", "Merge"}};

// Tests build their windows with Add() and reach them through m_windows. The position there
// decides which monitor element of a configuration a window gets: the first element goes to
// m_windows[0], the second to m_windows[1].
class ResultMonitorDialogTest : public ::testing::Test {
protected:
    ResultMonitorDialogTest()
    {
        // The fixture is constructed anew for each test, but a function-local static is
        // initialised once per process, so the table is registered a single time.
        static const bool registered = RegisterLanguageTable(MakeLanguageTable("other", kOtherTexts));
        (void)registered;
        m_languages.Init("/nonexistent/");
        m_sequences = g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Sequences/";
        std::filesystem::create_directories(m_sequences);
        // The file stem and the sequence name differ on purpose of lookup: "race" gives race.xseq
        // holding "Board race". Playing() compares stems and Names() compares sequence names, so a
        // check shows which of the two it relies on.
        for (const char* name : {"practice", "qualify", "race", "merge", "screensaver", "default-race"})
            Write(m_sequences + name + ".xseq", OnePane(std::string("Board ") + name, 1920, 1080));
        Write(m_sequences + "empty.xseq", "<sequence name=\"Nothing\" width=\"10\" height=\"10\"><theme/></sequence>");
        // The catalog takes its displays from this function instead of the machine, so the tests
        // have the same two monitors everywhere: index 0 is 1024 x 768 at the origin, index 1 is
        // 640 x 360 directly to its right.
        m_catalog = std::make_unique<CResultMonitorCatalog>("Sequences", "Themes", [] {
            return std::vector<SDisplayDevice>{{"DP-1", "Main", QRect(0, 0, 1024, 768), false, nullptr},
                                               {"DP-2", "Board", QRect(1024, 0, 640, 360), false, nullptr}};
        });
        // Add() asks the catalog for a monitor by index, so the enumeration has to come first.
        m_catalog->EnumerateMonitors();
        m_page.resize(900, 420);
    }
    ~ResultMonitorDialogTest() override
    {
        m_windows.clear();
        // The designer is global to the process, and the tests put lambdas into it that capture
        // their locals by reference. Resetting it keeps the next test from calling into a stack
        // frame that is gone.
        ResultDesigner() = CResultDesigner();
    }

    // ASSERT_EQ needs a function that returns void. When it fails it leaves only this helper, so
    // the calling test is marked as failed but runs on.
    static void Write(const std::string& path, const std::string& text)
    {
        ASSERT_EQ(WriteFileAtomically(path, text, 0644), 0);
    }

    // The argument is an index into the catalog's monitors, not a position in m_windows. The
    // returned reference stays good while further windows are added, because the vector moves only
    // the owning pointers, but it dangles after m_windows.clear().
    CResultMonitorDialog& Add(int monitor)
    {
        auto window =
            std::make_unique<CResultMonitorDialog>(nullptr, m_catalog.get(), m_catalog->GetMonitor(monitor), &m_page);
        window->Create();
        window->resize(m_page.size());
        m_windows.push_back(std::move(window));
        return *m_windows.back();
    }
    std::vector<CResultMonitorDialog*> Windows() const
    {
        std::vector<CResultMonitorDialog*> windows;
        for (const auto& window : m_windows)
            windows.push_back(window.get());
        return windows;
    }
    // The delay is passed in as well as out: a configuration that gives no value leaves the
    // caller's number standing. Text that does not parse stops at the first operand, so neither
    // the delay nor a window is touched.
    bool Read(const std::string& text, int32_t* delay)
    {
        CXmlDocument document;
        return document.SetDocumentUtf8(text) && ReadMonitorConfiguration(document, delay, Windows());
    }
    // The sequence name of every item of a window.
    static std::vector<std::string> Names(const CResultMonitorDialog& window)
    {
        // The result has one entry per item, in item order: practice, qualify, race, merge, screen
        // saver. An item without a sequence gives an empty string, so positions stay comparable.
        std::vector<std::string> names;
        for (int i = 0; i < CResultMonitorDialog::kItemCount; ++i)
            names.push_back(window.GetItem(i)->m_sequenceName);
        return names;
    }
    // A path such as ".../Sequences/race.xseq" comes back as "race". An empty playing file name
    // becomes "(none)", which cannot be mistaken for a stem the tests use.
    std::string Playing(const CResultMonitorDialog& window) const
    {
        const std::string& file = window.GetPlayingFileName();
        return file.empty() ? "(none)" : std::filesystem::path(file).stem().string();
    }

    // Members are constructed in declaration order, so this wrapper runs MonitorTestApp() before
    // the rest. A QWidget such as m_page must not be constructed until the application object
    // exists.
    struct SApp {
        SApp() { MonitorTestApp(); }
    } m_app;
    TestEnvironment m_environment;
    CLanguages m_languages;
    // The guard holds the address of m_languages and therefore has to be declared after it: it is
    // then set up later and destroyed earlier than the object it points to.
    LanguagesGuard m_guard{&m_languages};
    std::string m_sequences;
    std::unique_ptr<CResultMonitorCatalog> m_catalog;
    QWidget m_page;
    // Declared last so that the windows are destroyed first, while the catalog and the page whose
    // pointers they were given still exist.
    std::vector<std::unique_ptr<CResultMonitorDialog>> m_windows;
};

TEST_F(ResultMonitorDialogTest, ConfigurationReadsAndWritesBackByteForByte)
{
    Add(0);
    Add(1);
    const std::string s = m_sequences;
    // Both race entries name a file on purpose: an empty race file name would be replaced by
    // default-race on reading, and the text written back could not match. The other modes may be
    // empty and return as filename="".
    const std::string golden =
        "<configuration screensavertimeout=\"1500\">"
        "<monitor enabled=\"0\"><practice filename=\"" +
        s +
        "practice.xseq\"/><qualify filename=\"\"/>"
        "<race filename=\"" +
        s +
        "race.xseq\"/><merge filename=\"\"/><screensaver filename=\"\"/></monitor>"
        "<monitor enabled=\"1\"><practice filename=\"\"/><qualify filename=\"" +
        s +
        "qualify.xseq\"/>"
        "<race filename=\"" +
        s + "race.xseq\"/><merge filename=\"" + s +
        "merge.xseq\"/>"
        "<screensaver filename=\"" +
        s + "screensaver.xseq\"/></monitor></configuration>";
    int32_t delay = 0;
    ASSERT_TRUE(Read(golden, &delay));
    EXPECT_EQ(delay, 1500);
    EXPECT_FALSE(m_windows[0]->IsEnabled());
    EXPECT_FALSE(m_windows[0]->GetDlgItem<QCheckBox>(CResultMonitorDialog::kEnable)->isChecked());
    EXPECT_TRUE(m_windows[1]->IsEnabled());

    const std::string path = g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Config/ResultMonitor.xconf";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(SaveMonitorConfiguration(path, delay, Windows(), nullptr), 0);
    std::string lines = golden;
    // The saved file has a line break between adjacent tags. Each replacement turns two characters
    // into four, so the "<" that stood at at + 1 moves to at + 3, and the search goes on from
    // there. In "a><b" the match is at 1 and the "<" ends up at 4.
    for (size_t at = lines.find("><"); at != std::string::npos; at = lines.find("><", at + 3))
        lines.replace(at, 2, ">\r\n<");
    const std::string bytes = ReadAll(path);
    EXPECT_NE(bytes.find(lines), std::string::npos) << bytes;
    // The stricter comparison: from the root element on, the file must be exactly these lines plus
    // one closing line break. Whatever precedes the root is left out of it.
    EXPECT_EQ(bytes.substr(bytes.find("<configuration")), lines + "\r\n");

    // Saved again over itself: the same bytes.
    const std::string first = ReadAll(path);
    ASSERT_EQ(SaveMonitorConfiguration(path, delay, Windows(), nullptr), 0);
    EXPECT_EQ(ReadAll(path), first);

    m_windows[1]->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(m_windows[1]->grab().toImage(), "ResultMonitorDialog_Items").empty());
}

// Each row: the configuration read into two tabs, then what the tabs hold.
TEST_F(ResultMonitorDialogTest, ConfigurationEdgeCases)
{
    const std::string s = m_sequences;
    struct SCase {
        const char* what;
        std::string text;
        // What Read() must return. A false here goes together with an unchanged delay and
        // unchanged windows.
        bool read;
        int32_t delay;  // starts at 60000
        bool enabled0, enabled1;
        std::vector<std::string> first, second;
    };
    // Five empty names, one for each item, stand for a tab that holds no sequence at all.
    const std::vector<std::string> none(5);
    // A new window starts enabled, so the false in the first row comes from the missing attribute,
    // and the two trues in the last row show that nothing was applied. An empty timeout leaves the
    // 60000, while "0" is a real value. The merge file in the third row has no folder and is still
    // found among the sequences.
    const std::vector<SCase> cases = {
        {"no enabled attribute disables", "<configuration><monitor/><monitor enabled=\"1\"/></configuration>", true,
         60000, false, true, none, none},
        {"an empty race file name takes default-race",
         "<configuration screensavertimeout=\"\">"
         "<monitor enabled=\"1\"><race filename=\"\"/></monitor>"
         "</configuration>",
         true,
         60000,
         true,
         true,
         {"", "", "Board default-race", "", ""},
         none},
        {"three elements on two tabs apply the first two, in any child order",
         "<configuration screensavertimeout=\"0\"><monitor enabled=\"1\"><screensaver filename=\"" + s +
             "screensaver.xseq\"/><unknown/><practice filename=\"" + s +
             "practice.xseq\"/></monitor>"
             "<monitor enabled=\"0\"><merge filename=\"merge.xseq\"/></monitor>"
             "<monitor enabled=\"1\"><race filename=\"" +
             s + "race.xseq\"/></monitor></configuration>",
         true,
         0,
         true,
         false,
         {"Board practice", "", "", "", "Board screensaver"},
         {"", "", "", "Board merge", ""}},
        {"a missing file keeps the item",
         "<configuration><monitor enabled=\"1\"><race filename=\"/gone/x.xseq\"/>"
         "</monitor></configuration>",
         true, 60000, true, true, none, none},
        {"no configuration root reads nothing", "<settings><monitor enabled=\"0\"/></settings>", false, 60000, true,
         true, none, none},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A configuration leaves names and check marks in the windows, and an item whose file is
        // missing keeps what it had. New windows for each row keep one row's results out of the
        // next.
        m_windows.clear();
        Add(0);
        Add(1);
        int32_t delay = 60000;
        EXPECT_EQ(Read(c.text, &delay), c.read);
        EXPECT_EQ(delay, c.delay);
        EXPECT_EQ(m_windows[0]->IsEnabled(), c.enabled0);
        EXPECT_EQ(m_windows[1]->IsEnabled(), c.enabled1);
        EXPECT_EQ(Names(*m_windows[0]), c.first);
        EXPECT_EQ(Names(*m_windows[1]), c.second);
    }
}

TEST_F(ResultMonitorDialogTest, PlayShowsTheSequenceOfTheRunTypeMergeAndScreenSaver)
{
    CResultMonitorDialog& window = Add(1);
    // The mode keys double as the stems of the files written by the fixture, so each item gets the
    // sequence named after its mode, and the stem that plays tells which item was chosen.
    for (int i = 0; i < CResultMonitorDialog::kItemCount; ++i)
        window.SetItemSequence(i, m_catalog->FindSequence(m_sequences + CResultMonitorDialog::kModeKeys[i] + ".xseq"));
    CBaseRun practice, qualify, race, other;
    // The type is left at its default here, and the steps below expect the practice sequence for
    // it.
    practice.m_id = CBaseRun::kRunIdBit | 1;
    qualify.m_id = CBaseRun::kRunIdBit | 2;
    qualify.m_type = CBaseRun::kTypeQualifying;
    race.m_id = CBaseRun::kRunIdBit | 3;
    race.m_type = CBaseRun::kTypeRace;
    other.m_id = CBaseRun::kRunIdBit | 4;
    // A type that is none of the race, qualifying or default values used here; the screen saver is
    // expected to play for it.
    other.m_type = 7;
    CBaseMerge merge;
    merge.m_id = CBaseMerge::kMergeIdBit | 5;

    window.Play();
    EXPECT_EQ(Playing(window), "screensaver") << "no run yet";
    // The assertion ends the test here when there is no window, as the next line dereferences it.
    ASSERT_NE(window.GetFullScreen(), nullptr);
    EXPECT_EQ(window.GetFullScreen()->geometry(), QRect(1024, 0, 640, 360)) << "on its own monitor";
    struct SStep {
        std::function<void()> choose;
        const char* playing;
    };
    // The order matters: each step expects another sequence than the one before it, starting from
    // the screen saver, so a call that changed nothing would be noticed. Setting no run after the
    // merge also shows that the merge is dropped.
    const std::vector<SStep> steps = {
        {[&] { window.SetRun(&qualify); }, "qualify"},   {[&] { window.SetRun(&race); }, "race"},
        {[&] { window.SetRun(&practice); }, "practice"}, {[&] { window.SetRun(&other); }, "screensaver"},
        {[&] { window.SetMerge(&merge); }, "merge"},     {[&] { window.SetRun(nullptr); }, "screensaver"},
    };
    for (const SStep& step : steps) {
        step.choose();
        EXPECT_EQ(Playing(window), step.playing);
    }

    // The same run again: the ids pass on, the sequence stays loaded.
    window.SetRun(&race);
    // The address identifies the loaded pane: loading the sequence again would build new pane
    // objects. The pointer is only compared, never followed.
    const CResultPane* pane = window.GetFullScreen()->GetPanes().front().get();
    window.SetRun(&race);
    EXPECT_EQ(window.GetFullScreen()->GetPanes().front().get(), pane);

    // A sequence without panes stops the showing instead of an empty screen.
    window.SetItemSequence(CResultMonitorDialog::kQualify, m_catalog->FindSequence(m_sequences + "empty.xseq"));
    // The changed item is not the one playing at this moment, since the race is. Switching to the
    // qualifying run is what makes the window take up the sequence without panes.
    window.SetRun(&qualify);
    EXPECT_EQ(window.GetFullScreen(), nullptr);
    EXPECT_EQ(Playing(window), "(none)");

    // Closing the full-screen window by hand ends playing.
    window.SetRun(&race);
    // No new Play() was needed to get here: after a sequence that could not be shown, the window
    // is still playing, and the next run with a usable sequence brings the full screen back.
    ASSERT_NE(window.GetFullScreen(), nullptr);
    window.GetFullScreen()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_EQ(window.GetFullScreen(), nullptr);

    // Cleared check box: Play does not play; the page hears of the change.
    window.GetDlgItem<QCheckBox>(CResultMonitorDialog::kEnable)->setChecked(false);
    window.Play();
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_EQ(window.GetFullScreen(), nullptr);
}

TEST_F(ResultMonitorDialogTest, InactiveMonitorDoesNotPlay)
{
    // Windows keep a plain pointer to the catalog, so it may be replaced only while none exists,
    // which is before Add(). The empty rectangle is what makes this monitor inactive.
    m_catalog = std::make_unique<CResultMonitorCatalog>("Sequences", "Themes", [] {
        return std::vector<SDisplayDevice>{{"DP-1", "Main", QRect(), false, nullptr}};
    });
    m_catalog->EnumerateMonitors();
    CResultMonitorDialog& window = Add(0);
    window.Play();
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_EQ(window.GetFullScreen(), nullptr);
}

TEST_F(ResultMonitorDialogTest, SequenceChooserAndDesigner)
{
    CResultMonitorDialog& window = Add(1);
    std::vector<std::string> edited;
    // Stands in for the chooser dialog and returns at once, as if the user had picked the race
    // sequence. The check inside makes sure the window hands over its own monitor.
    ResultDesigner().selectSequence = [&](QObject*, CResultMonitorCatalog& catalog, CRMComm*, CMonitorInfo* monitor) {
        EXPECT_EQ(monitor, m_catalog->GetMonitor(1));
        return catalog.FindSequence(m_sequences + "race.xseq");
    };
    ResultDesigner().editSequenceFile = [&](CRMComm*, CResultMonitorCatalog&, const std::string& file, int32_t id) {
        edited.push_back(std::filesystem::path(file).stem().string() + " " + std::to_string(id));
    };
    auto* list = window.GetDlgItem<CZTLListBox>(CResultMonitorDialog::kList);
    // Without a selected item the chooser stays shut.
    QTest::mouseClick(window.GetDlgItem<QWidget>(CResultMonitorDialog::kSelectSequence), Qt::LeftButton);
    // The handler would have returned a sequence, so a file name that is still empty shows that it
    // was not asked.
    EXPECT_EQ(window.GetItem(CResultMonitorDialog::kRace)->m_fileName, "");

    list->SetCurSel(CResultMonitorDialog::kRace);
    QTest::mouseClick(window.GetDlgItem<QWidget>(CResultMonitorDialog::kSelectSequence), Qt::LeftButton);
    EXPECT_EQ(window.GetItem(CResultMonitorDialog::kRace)->m_sequenceName, "Board race");
    EXPECT_EQ(window.GetItem(CResultMonitorDialog::kRace)->m_resolution, "1920 x 1080");
    EXPECT_EQ(window.GetPreview()->GetFileName(), m_sequences + "race.xseq");

    // Edit without a run or merge does nothing; with one it opens the previewed file on its id.
    QTest::mouseClick(window.GetDlgItem<QWidget>(CResultMonitorDialog::kEditSequence), Qt::LeftButton);
    EXPECT_TRUE(edited.empty());
    CBaseRun race;
    race.m_id = CBaseRun::kRunIdBit | 3;
    window.SetRun(&race);
    QTest::mouseClick(window.GetDlgItem<QWidget>(CResultMonitorDialog::kEditSequence), Qt::LeftButton);
    // Comparing the whole list also proves that the second click made a single call. The entry is
    // the stem of the previewed file followed by the id of the run.
    EXPECT_EQ(edited, std::vector<std::string>{"race " + std::to_string(CBaseRun::kRunIdBit | 3)});
    window.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(window.grab().toImage(), "ResultMonitorDialog_Preview").empty());
}

// The real designer behind "Edit Sequence": the editor opens on the previewed file, a screen
// inserted and saved there shows in the preview once the editor has closed.
TEST_F(ResultMonitorDialogTest, EditSequenceOpensTheEditorOnThePreviewAndReloadsItAfter)
{
    // Installation comes before the chooser is replaced further down, so the replacement is the
    // one that stays, while editing keeps the real dialog.
    InstallSequenceDesigner(ResultDesigner());
    platform::SetMessageBoxHandler([](const std::string&, const std::string&, uint32_t) { return IDNO; });
    CResultMonitorDialog& window = Add(1);
    auto* list = window.GetDlgItem<CZTLListBox>(CResultMonitorDialog::kList);
    list->SetCurSel(CResultMonitorDialog::kRace);
    ResultDesigner().selectSequence = [&](QObject*, CResultMonitorCatalog& catalog, CRMComm*, CMonitorInfo*) {
        return catalog.FindSequence(m_sequences + "race.xseq");
    };
    QTest::mouseClick(window.GetDlgItem<QWidget>(CResultMonitorDialog::kSelectSequence), Qt::LeftButton);
    // The starting point for the last check: one pane now, two after the editor has inserted and
    // saved another.
    ASSERT_EQ(window.GetPreview()->GetPanes().size(), 1u);
    CBaseRun race;
    race.m_id = CBaseRun::kRunIdBit | 3;
    window.SetRun(&race);
    std::string opened;
    // This has to be set up before the click below, because the click returns only after the
    // editor has closed. Inside, saving comes before cancelling, so the inserted pane is already
    // in the file when the dialog goes.
    WhenOpen<CSequenceEditorDialog>([&](CSequenceEditorDialog* editor) {
        opened = editor->GetSequence()->GetFileName();
        editor->GetPaneList()->OnMenuCommand(CPaneListBox::kInsertPane);
        editor->Item<QPushButton>(CSequenceEditorDialog::kSave)->click();
        editor->OnCancel();
    });
    QTest::mouseClick(window.GetDlgItem<QWidget>(CResultMonitorDialog::kEditSequence), Qt::LeftButton);
    platform::SetMessageBoxHandler({});
    EXPECT_EQ(opened, m_sequences + "race.xseq");
    EXPECT_EQ(window.GetPreview()->GetPanes().size(), 2u) << "reloaded from the saved file";
}

// A sequence file that went bad after it was chosen: picking it in the list, playing it and
// editing it each tell the user once which file and why, and show or keep nothing of it; the
// editor leaves the file as it is.
TEST_F(ResultMonitorDialogTest, AnUnreadableSequenceIsToldAndNothingOfItIsShownOrSaved)
{
    InstallSequenceDesigner(ResultDesigner());
    std::vector<std::string> told;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, uint32_t) {
        told.push_back(text);
        return IDOK;
    });
    const std::string good = OnePane("Board race", 1920, 1080);
    const std::string path = m_sequences + "race.xseq";
    struct SCase {
        const char* what;
        std::string bytes;  // empty with exists false: the file is gone
        bool exists;
        // A part of the message that is specific to the kind of damage; it is searched for, not
        // compared as a whole.
        const char* reason;
    };
    // The second row keeps five characters from the start of the background tag, so the text ends
    // in "<back". The third gives its length of 16 explicitly, because a string built from the
    // bare literal would end at the first zero byte, after 8 characters.
    const std::vector<SCase> cases = {
        {"an empty file", "", true, "Empty document"},
        {"cut inside its pane", good.substr(0, good.find("<background>") + 5), true, "Root element"},
        {"not XML at all", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), true, "No root element"},
        {"no sequence root", "<theme name=\"T\"/>", true, "no sequence element"},
        {"removed", "", false, "No such file"},
    };
    CBaseRun race;
    race.m_id = CBaseRun::kRunIdBit | 3;
    race.m_type = CBaseRun::kTypeRace;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts over with a readable file, since the row before has damaged or removed
        // it. The sequence is assigned and previewed while the file is still good, and only then
        // does it go bad.
        m_windows.clear();
        told.clear();
        Write(path, good);
        CResultMonitorDialog& window = Add(1);
        window.SetItemSequence(CResultMonitorDialog::kRace, m_catalog->FindSequence(path));
        auto* list = window.GetDlgItem<CZTLListBox>(CResultMonitorDialog::kList);
        // A real click in the middle of the row takes the same path as a user's choice, and the
        // events are run so that what follows from it has happened before the checks.
        const auto pick = [&](int item) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(item).center());
            QCoreApplication::processEvents();
        };
        pick(CResultMonitorDialog::kRace);
        ASSERT_EQ(window.GetPreview()->GetPanes().size(), 1u);
        if (c.exists)
            Write(path, c.bytes);
        else
            std::filesystem::remove(path);

        // Moving away first makes the next pick of the race a change of selection, which reads the
        // file again. The practice item has no sequence in this window.
        pick(CResultMonitorDialog::kPractice);
        EXPECT_TRUE(told.empty()) << "an item without a sequence is no failure";
        pick(CResultMonitorDialog::kRace);
        // An assertion rather than an expectation, because the lines below index the first
        // message.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("cannot be read"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(c.reason), std::string::npos) << told[0];
        EXPECT_TRUE(window.GetPreview()->GetPanes().empty()) << "nothing half-loaded";

        // Playing it: told once however often the run changes, and nothing shows.
        window.SetRun(&race);
        window.Play();
        window.SetRun(&race);
        QCoreApplication::processEvents();
        // One message came from the pick and one from playing. The second call with the same run
        // adds none.
        EXPECT_EQ(told.size(), 2u);
        EXPECT_EQ(window.GetFullScreen(), nullptr);
        EXPECT_EQ(Playing(window), "(none)");
        window.Stop();

        // Editing it: the editor opens on no sequence, so that a save cannot write over the file.
        bool opened = false;
        WhenOpen<CSequenceEditorDialog>([&](CSequenceEditorDialog* editor) {
            opened = true;
            QCoreApplication::processEvents();
            EXPECT_EQ(editor->GetSequence(), nullptr);
            // Saving is tried on purpose: with a sequence loaded it could replace the damaged
            // file, which the comparison of bytes below would show.
            editor->Item<QPushButton>(CSequenceEditorDialog::kSave)->click();
            editor->OnCancel();
        });
        QTest::mouseClick(window.GetDlgItem<QWidget>(CResultMonitorDialog::kEditSequence), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(opened);
        // The two messages from before, one from the editor and one from the preview.
        EXPECT_EQ(told.size(), 4u) << "the editor, and the preview reloaded after it";
        // For the removed file this means that the save has not created it again.
        EXPECT_EQ(std::filesystem::exists(path), c.exists);
        if (c.exists) {
            EXPECT_EQ(ReadWholeFile(path), c.bytes);
        }
    }
    // The handler writes into the local list of messages and outlives the test unless it is taken
    // out here; the fixture's destructor resets only the designer.
    platform::SetMessageBoxHandler({});
    Write(path, good);
}

// A sequence of 100,000 screens loads in a time that grows with its screens, not their square.
TEST_F(ResultMonitorDialogTest, ALongSequenceLoadsInLinearTime)
{
    const auto panes = [](int count) {
        std::string text =
            "<sequence name=\"Long\" width=\"640\" height=\"360\" filter=\"\" adjusttoscreen=\"0\"><theme/>";
        for (int i = 0; i < count; ++i)
            text += "<pane name=\"s" + std::to_string(i) + "\" timeout=\"5\"/>";
        return text + "</sequence>";
    };
    CResultMonitorDialog& window = Add(1);
    auto* list = window.GetDlgItem<CZTLListBox>(CResultMonitorDialog::kList);
    std::vector<double> seconds;
    for (int count : {10000, 100000}) {
        const std::string path = m_sequences + "long" + std::to_string(count) + ".xseq";
        Write(path, panes(count));
        window.SetItemSequence(CResultMonitorDialog::kRace, m_catalog->FindSequence(path));
        // In the second round the race item is still selected from the first. Clearing the
        // selection makes the click a change again, so that the longer file is really loaded.
        list->SetCurSel(-1);
        // Writing the file and looking it up lie before this point, so the clock covers the click
        // and the loading it sets off.
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->GetItemRect(CResultMonitorDialog::kRace).center());
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ASSERT_EQ(window.GetPreview()->GetPanes().size(), static_cast<size_t>(count));
        // The index of the last pane, 9999 or 99999, shows that numbering starts at zero and runs
        // through to the end.
        EXPECT_EQ(window.GetPreview()->GetPanes().back()->m_nIndex, count - 1);
    }
    std::printf("10,000 screens: %.3f s, 100,000 screens: %.3f s\n", seconds[0], seconds[1]);
    // Ten times the screens: about ten times the time (a hundred when quadratic).
    EXPECT_LT(seconds[1], 30 * seconds[0] + 0.5);
}

TEST_F(ResultMonitorDialogTest, FailedSaveReportsAndLeavesNothingBeside)
{
    Add(1);
    // A folder in the file's place cannot be replaced by a file.
    const std::string folder = g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Config/";
    const std::string path = folder + "ResultMonitor.xconf";
    // The folder inside keeps the one in the file's place from being empty, so it cannot give way
    // to a file being renamed over it.
    std::filesystem::create_directories(path + "/inside");
    EXPECT_NE(SaveMonitorConfiguration(path, 0, Windows(), nullptr), 0);
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries.push_back(entry.path().filename().string());
    // The iterator does not descend, so the inner folder is not listed. A single entry means that
    // the failed save has left no temporary file next to its target.
    EXPECT_EQ(entries, std::vector<std::string>{"ResultMonitor.xconf"});
}

}  // namespace
}  // namespace ravelo::test
