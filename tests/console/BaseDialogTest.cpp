/*
 * Checks how dialogs built from a registered template translate, nest, close and place themselves,
 * and how a CProfile keeps its values. For each test the fixture loads a small language table,
 * registers the template and points the shared AppProfile at an ini file in a temporary folder.
 * The dialog tests then build dialogs from that template and read the results back from the
 * widgets, from a journal or from the profile. The profile tests write through one CProfile and
 * mostly read through a second one, so that the values have to come from the file; one of them
 * forks to have two writers at once.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "console/controls/Profile.h"
#include "console/controls/ZTLDialog.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

constexpr unsigned kTemplate = 9001;

// Neither "Name" nor "lgLabel_Unknown_Key" has an entry here, so the controls that use them must
// keep their text.
constexpr LanguageText kTexts[] = {
    {"lgLabel_Name", "Driver name"},
    {"oobeWelcome", "Welcome to the track"},
    {"lgLink_More", "More about it"},
    {"lgTitle_Test", "Entry form"},
};

class BaseDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        m_languages.Init(kTexts, static_cast<int>(std::size(kTexts)), m_folder.Path() + "/");
        // The builder captures nothing, so the registration holds no reference to the fixture that
        // made it.
        RegisterDialogTemplate(kTemplate, [](CZTLDialog& d) {
            d.setWindowTitle(QStringLiteral("lgTitle_Test"));
            auto* column = new QVBoxLayout(&d);
            // The labels cover a key followed by a colon, a bare key, plain text, a key between
            // link tags, an id of 0 and a key that kTexts lacks.
            const struct {
                int id;
                const char* text;
            } controls[] = {{11, "lgLabel_Name:"},      {12, "oobeWelcome"}, {13, "Name"},
                            {14, "<a>lgLink_More</a>"}, {0, "lgLabel_Name"}, {15, "lgLabel_Unknown_Key"}};
            for (const auto& c : controls) {
                auto* label = new QLabel(QString::fromUtf8(c.text), &d);
                // The id is stored as the object name, which is how the test later finds the label
                // with id 0.
                label->setObjectName(QString::number(c.id));
                column->addWidget(label);
            }
            // Has the same key as label 11 but is another widget class, so translation has to
            // reach more than labels.
            auto* button = new QPushButton(QStringLiteral("lgLabel_Name"), &d);
            button->setObjectName(QStringLiteral("16"));
            column->addWidget(button);
        });
        AppProfile().SetPath(m_folder.Path() + "/Config/Ravelo.ini");
    }
    // AppProfile outlives the fixture, so it must let go of the path into m_folder before that
    // member is destroyed.
    void TearDown() override { AppProfile().SetPath(""); }

    TempFolder m_folder{"dialog-test"};
    CLanguages m_languages;
    // Declared after m_languages because it takes its address; members are destroyed in reverse,
    // so the guard goes first.
    LanguagesGuard m_guard{&m_languages};
};

TEST_F(BaseDialogTest, TranslatesTheTemplatesKeysWhenItOpens)
{
    CZTLDialog dialog(kTemplate, nullptr);
    dialog.Create();
    std::string caption;
    dialog.GetWindowTextUTF8(caption);
    EXPECT_EQ(caption, "Entry form");
    // Looked up by object name, since the id 0 marks a control without an id.
    auto* unnamed = dialog.findChild<QLabel*>(QStringLiteral("0"));
    ASSERT_NE(unnamed, nullptr);
    const std::vector<std::pair<int, std::string>> expected = {
        {11, "Driver name:"},         {12, "Welcome to the track"}, {13, "Name"},
        {14, "<a>More about it</a>"}, {15, "lgLabel_Unknown_Key"},  {16, "Driver name"}};
    for (const auto& [id, text] : expected)
        EXPECT_EQ(GetControlText(dialog.GetDlgItem(id)).toStdString(), text) << "control " << id;
    // A child without id keeps its key.
    EXPECT_EQ(unnamed->text().toStdString(), "lgLabel_Name");
    dialog.show();
    SaveScreenshot(dialog, "base-dialog-translated");
}

// Records which dialog's OnCancel ran, in order.
class RecordingDialog : public CZTLDialog {
public:
    RecordingDialog(const char* name, std::vector<std::string>& journal, QWidget* parent)
        : CZTLDialog(kTemplate, parent), m_name(name), m_journal(journal)
    {
    }
    // Journals before the base call, so the entry precedes whatever the closing sets off.
    void OnCancel() override
    {
        m_journal.push_back(std::string("cancel ") + m_name);
        CZTLDialog::OnCancel();
    }

private:
    const char* m_name;
    // A reference, so the journal has to be declared before the dialogs that write to it.
    std::vector<std::string>& m_journal;
};

TEST_F(BaseDialogTest, ClosesNestedModalDialogsNewestFirstFromAPostedNotification)
{
    std::vector<std::string> journal;
    RecordingDialog outer("outer", journal, nullptr);
    RecordingDialog inner("inner", journal, &outer);
    int innerResult = 0;
    bool outerClosed = false;
    // Queued now but run only inside the loop that outer.DoModal() starts below, when outer is
    // already on the list of open dialogs.
    QTimer::singleShot(0, &outer, [&] {
        EXPECT_EQ(CZTLDialog::GetOpenModalDialogs().size(), 1u);
        // As a kernel notification would arrive: posted while the inner loop runs.
        QTimer::singleShot(0, &inner, [&] {
            EXPECT_EQ(CZTLDialog::GetOpenModalDialogs().size(), 2u);
            CZTLDialog::CloseAllModalDialogs();
        });
        // Blocks here while the inner loop runs the timer queued above; it returns once
        // CloseAllModalDialogs has cancelled the inner dialog.
        innerResult = inner.DoModal();
        journal.push_back("inner returned");
        // The outer dialog's code after the inner loop learns that its run was closed; an OK it
        // still gives ends it cancelled.
        outerClosed = outer.IsClosedFromOutside();
        outer.EndDialog(IDOK);
    });
    const int outerResult = outer.DoModal();
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_EQ(outerResult, IDCANCEL);
    EXPECT_TRUE(outerClosed);
    // The outer one cleans up only once the loop above it has returned.
    EXPECT_EQ(journal, (std::vector<std::string>{"cancel inner", "inner returned", "cancel outer"}));
    EXPECT_TRUE(CZTLDialog::GetOpenModalDialogs().empty());
}

TEST_F(BaseDialogTest, RestoresItsPlacementAndCentresOneThatLiesOffTheScreen)
{
    QWidget parent;
    parent.setGeometry(100, 100, 600, 400);
    CZTLDialog dialog(kTemplate, &parent);
    dialog.setWindowFlags(Qt::Window);
    dialog.Create();
    dialog.setGeometry(0, 0, 300, 200);
    // Read back rather than assumed, as a layout may impose a minimum size on the dialog.
    const QSize size = dialog.size();

    // A stored place on the screen, size included.
    dialog.setGeometry(50, 60, 300, 200);
    dialog.SavePlacement("PlacedDialog");
    EXPECT_EQ(AppProfile().GetProfileInt("Window", "PlacedDialogLeft", -1), 50);
    // The stored bottom is top plus height, 60 + 200 = 260, not QRect::bottom(), which would give
    // 259.
    EXPECT_EQ(AppProfile().GetProfileInt("Window", "PlacedDialogBottom", -1), 260);
    // Widens the stored place to 450 - 50 = 400, unlike the current width, so the restored width
    // can only come from the profile.
    AppProfile().WriteProfileInt("Window", "PlacedDialogRight", 450);
    dialog.setGeometry(0, 0, size.width(), size.height());
    dialog.RestorePlacement("PlacedDialog", false);
    EXPECT_EQ(dialog.geometry(), QRect(50, 60, 400, 200));

    // Position only: the stored size is not used.
    dialog.setGeometry(0, 0, size.width(), size.height());
    dialog.RestorePlacement("PlacedDialog", true);
    EXPECT_EQ(dialog.geometry(), QRect(50, 60, size.width(), size.height()));

    // A monitor that is gone: centred on the parent in its current size.
    for (const char* side : {"Top", "Left", "Bottom", "Right"})
        AppProfile().WriteProfileInt("Window", std::string("GoneDialog") + side, 50000);
    dialog.setGeometry(0, 0, size.width(), size.height());
    dialog.RestorePlacement("GoneDialog", false);
    EXPECT_EQ(dialog.size(), size);
    // The parent covers x from 100 to 699, with its centre at 399 in integer halves; one pixel is
    // allowed for rounding.
    EXPECT_NEAR(dialog.geometry().center().x(), parent.frameGeometry().center().x(), 1);
    EXPECT_NEAR(dialog.geometry().center().y(), parent.frameGeometry().center().y(), 1);
}

TEST_F(BaseDialogTest, ProfileKeepsIntegersTextsAndBinaryInTheIniFile)
{
    CProfile& profile = AppProfile();
    profile.WriteProfileInt("Frame", "Top", -12);
    profile.WriteProfileString("Modules\\Ravelo", "LastConnectedHost", "0A0B0C0D0E0F");
    // The zero byte would cut the value short if it were handled as a C string.
    profile.WriteProfileBinary("listctrl", "Columns", {0x00, 0x7F, 0xFF});
    // A second reader of the file sees every value.
    CProfile other;
    other.SetPath(profile.GetPath());
    EXPECT_EQ(other.GetProfileInt("Frame", "Top", 0), -12);
    EXPECT_EQ(other.GetProfileString("Modules\\Ravelo", "LastConnectedHost", ""), "0A0B0C0D0E0F");
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(other.GetProfileBinary("listctrl", "Columns", bytes));
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x00, 0x7F, 0xFF}));
    EXPECT_EQ(other.GetProfileInt("Frame", "Missing", 7), 7);
    // A text cannot break the file's lines.
    profile.WriteProfileString("General", "Note", "one\ntwo");
    other.SetPath(profile.GetPath());
    // The line break is dropped and the rest joined, and the value written earlier under Frame
    // must still be readable.
    EXPECT_EQ(other.GetProfileString("General", "Note", ""), "onetwo");
    EXPECT_EQ(other.GetProfileInt("Frame", "Top", 0), -12);
}

// Two consoles of one computer (the launch pad and the console it started) write their settings
// into one file at the same time: each write keeps every other one.
TEST_F(BaseDialogTest, ProfileWritesOfTwoProgramsAtOnceKeepEachOthersValues)
{
    const std::string path = AppProfile().GetPath();
    constexpr int kWrites = 150;
    // Both processes go on through the same loop; only the section name in who differs, so no key
    // is written by both.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const char* who = child == 0 ? "Console" : "Pad";
    CProfile writer;
    writer.SetPath(path);
    for (int i = 0; i < kWrites; ++i)
        writer.WriteProfileInt(who, "Value" + std::to_string(i), i);
    // Ends the child without running destructors, which would otherwise clean up the temporary
    // folder the parent still uses, and without going on into the remaining tests.
    if (child == 0)
        ::_exit(0);
    int status = 0;
    // Waits for the child's last write, so the count below sees the finished file.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    CProfile reader;
    reader.SetPath(path);
    // The default of -1 equals no written value, so a lost entry adds 0; with nothing lost the sum
    // is 2 * 150 = 300.
    int kept = 0;
    for (const char* section : {"Console", "Pad"})
        for (int i = 0; i < kWrites; ++i)
            kept += reader.GetProfileInt(section, "Value" + std::to_string(i), -1) == i ? 1 : 0;
    EXPECT_EQ(kept, 2 * kWrites);
}

TEST_F(BaseDialogTest, AProfileWithoutAFileKeepsWhatIsWrittenToIt)
{
    // Gets no path until the end of the test, so the reads before that are answered from memory.
    CProfile memory;
    memory.WriteProfileInt("Rezoze", "SelectNext", 1);
    memory.WriteProfileString("Frame", "Name", "Timing");
    memory.WriteProfileBinary("listctrl", "Columns", {0x01, 0x02});
    EXPECT_EQ(memory.GetProfileInt("Rezoze", "SelectNext", 0), 1);
    EXPECT_EQ(memory.GetProfileString("Frame", "Name", ""), "Timing");
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(memory.GetProfileBinary("listctrl", "Columns", bytes));
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x01, 0x02}));
    // Given a file, it reads that file's values only.
    memory.SetPath(AppProfile().GetPath());
    // Getting the default back shows that "Timing", written before the path was set, is no longer
    // visible.
    EXPECT_EQ(memory.GetProfileString("Frame", "Name", "none"), "none");
}

}  // namespace
}  // namespace ravelo::test
