// The sequence editor's trial run on a real X display (run under xvfb-run on one 3840 x 1080
// screen, QT_QPA_PLATFORM=xcb), its two monitors given by the catalogue's device source: Play
// full screen saves the sequence, covers the second monitor with it (a whole-screen picture taken
// with `import -window root`) and swaps Play for Exit; Exit brings Play back, and so does the
// player's own exit command.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <string>

#include "Libraries/ResultMonitor/ResultSequence.h"
#include "Libraries/ResultMonitor/SequenceEditorDialog.h"
#include "console/controls/UTF8Controls.h"
#include "tests/resultmonitor/DesignerFixture.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

// The fixture's two monitors.
const QRect kLeft(0, 0, 1920, 1080);
const QRect kRight(1920, 0, 1280, 1024);

class SequenceEditorXvfbTest : public DesignerFixture {};

QImage ScreenPicture(const std::string& name)
{
    const char* display = std::getenv("DISPLAY");
    const std::string path = ScreenshotFolder() + "/" + name + ".png";
    if (display == nullptr ||
        std::system(("import -display '" + std::string(display) + "' -window root '" + path + "'").c_str()) != 0)
        return {};
    return QImage(QString::fromStdString(path));
}

}  // namespace

TEST_F(SequenceEditorXvfbTest, PlayCoversTheChosenMonitorAndExitBringsPlayBack)
{
    const std::string file = WriteSequence("wall.xseq", 1920, 1080, true,
                                           "<pane name=\"one\"><background><color begin_color=\"#a00000\"/>"
                                           "</background></pane>");
    bool ran = false;
    WhenOpen<CSequenceEditorDialog>([&](CSequenceEditorDialog* editor) {
        ran = true;
        ASSERT_EQ(editor->Item<CUTF8ComboBox>(CSequenceEditorDialog::kMonitors)->count(), 2);
        EXPECT_EQ(editor->Item<CUTF8ComboBox>(CSequenceEditorDialog::kMonitors)->itemText(1), "2. Side");
        editor->Item<CUTF8ComboBox>(CSequenceEditorDialog::kMonitors)->setCurrentIndex(1);
        editor->Item<QPushButton>(CSequenceEditorDialog::kPlay)->click();
        CResultSequence* player = editor->GetPlayer();
        ASSERT_TRUE(WaitUntil([&] {
            QCoreApplication::processEvents();
            return player->isVisible() && player->geometry() == kRight;
        }));
        EXPECT_FALSE(editor->Item(CSequenceEditorDialog::kPlay)->isVisible());
        EXPECT_TRUE(editor->Item(CSequenceEditorDialog::kExitPlay)->isVisible());
        // The picture of the whole X screen: the right monitor shows the pane.
        QImage picture;
        ASSERT_TRUE(WaitUntil([&] {
            QTest::qWait(100);
            picture = ScreenPicture("SequenceEditorXvfb_playing");
            return !picture.isNull() && picture.width() >= 3840 &&
                   QColor(picture.pixel(kRight.center())) == QColor(0xa0, 0, 0);
        })) << "the second monitor shows the sequence";
        EXPECT_NE(QColor(picture.pixel(kLeft.center())), QColor(0xa0, 0, 0)) << "the first monitor keeps the editor";

        editor->Item<QPushButton>(CSequenceEditorDialog::kExitPlay)->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(player->isVisible());
        EXPECT_TRUE(editor->Item(CSequenceEditorDialog::kPlay)->isVisible());
        EXPECT_FALSE(editor->Item(CSequenceEditorDialog::kExitPlay)->isVisible());

        // The player's own exit command: its close notice brings Play back.
        editor->Item<QPushButton>(CSequenceEditorDialog::kPlay)->click();
        ASSERT_TRUE(WaitUntil([&] {
            QCoreApplication::processEvents();
            return player->isVisible();
        }));
        player->OnCommand(CResultSequence::kExitFullScreen);
        ASSERT_TRUE(WaitUntil([&] {
            QCoreApplication::processEvents();
            return editor->Item(CSequenceEditorDialog::kPlay)->isVisible();
        }));
        EXPECT_FALSE(editor->Item(CSequenceEditorDialog::kExitPlay)->isVisible());
        m_answers.push_back(IDNO);
        editor->OnCancel();
    });
    RunSequenceEditor(nullptr, &m_catalog, file, -1, &m_parent);
    EXPECT_TRUE(ran);
}

}  // namespace ravelo::test
