// A pane edited with the mouse, the keys, the menus and the clipboard inside a real sequence
// window offscreen: drags that start after 4 pixels, handles and the smallest size, the grid,
// the arrow keys, preview hover and click, the two context menus, copy and paste.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "console/controls/ZTLMenu.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Languages.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Ignores both calls, so nothing here moves on by itself: panes change, hide and change mode
// because a test says so, and a slow run gives the same result as a fast one.
class CNoTimers : public CSequenceTimers {
public:
    void Start(ETimer, int, bool) override {}
    void Stop(ETimer) override {}
};

// One pane: a label at (100, 100) of 200 x 100 over a dark background.
const char* const kPane =
    "<sequence name=\"Edit\" width=\"640\" height=\"360\"><theme/>"
    "<pane name=\"p\"><background><color begin_color=\"#202020\"/></background>"
    "<label xpos=\"100\" ypos=\"100\" width=\"200\" height=\"100\" bg_color=\"#406080\"><static text=\"Leader\"/>"
    "</label></pane></sequence>";

// The items of a menu as "text" or "text (grayed)", "-" for a separator, with their commands.
std::vector<std::string> Items(const CZTLMenu& menu, std::vector<unsigned>* commands = nullptr)
{
    std::vector<std::string> items;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const CZTLMenuData* item = menu.GetItem(i);
        if ((item->m_nFlags & MF_SEPARATOR) != 0) {
            // Separators add no command, so the two lists do not line up by index: the 11 items of
            // the menu on a control give 8 commands.
            items.push_back("-");
            continue;
        }
        items.push_back(item->m_pszText.toStdString() + ((item->m_nFlags & MF_GRAYED) != 0 ? " (grayed)" : ""));
        if (commands != nullptr)
            commands->push_back(item->m_nCommand);
    }
    return items;
}

// The constructor writes the pane to a file, loads it into a sequence that is a child of a shown
// window, and opens pane 0 for editing. The tests then send events to the sequence's viewport and
// read the result back from the pane. Points in the viewport are pane coordinates as they stand,
// so (150, 150) is inside the label.
class ResultPaneMouseTest : public ::testing::Test {
protected:
    ResultPaneMouseTest()
    {
        // With a folder that does not exist, the menu texts expected below cannot come from
        // language files found on the machine.
        m_languages.Init("/nonexistent/");
        m_parent.resize(700, 420);
        const std::string path = m_folder.Path() + "/edit.xseq";
        // EXPECT and not ASSERT: the fatal checks of gtest return from the function, which a
        // constructor does not allow.
        EXPECT_EQ(WriteFileAtomically(path, kPane, 0644), 0);
        m_sequence = CResultSequence::Create(&m_catalog, nullptr, &m_parent, false, std::make_unique<CNoTimers>());
        EXPECT_TRUE(m_sequence->LoadFile(path));
        m_sequence->setGeometry(0, 0, 700, 420);
        m_parent.show();
        // The second argument opens the pane for editing. The preview test passes false after
        // hiding the sequence.
        m_sequence->SelectPane(0, true, &m_parent);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }
    // The tests install handlers that capture their own local variables by reference. Putting back
    // a fresh designer keeps a later test from calling into variables that are gone.
    ~ResultPaneMouseTest() override { ResultDesigner() = CResultDesigner(); }

    // Asks the sequence each time, so it still gives the pane in use after SelectPane or NextPane.
    CResultPane& Pane() { return *m_sequence->GetCurrentPane(); }
    // Needs at least one control in the pane: once the label is deleted this must not be called.
    CResultControl& Label() { return *Pane().GetControls().front(); }
    QWidget* View() { return m_sequence->viewport(); }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) { QTest::mousePress(View(), button, {}, at); }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseRelease(View(), button, {}, at); }
    void Move(QPoint to)
    {
        // The left button is reported as held in hovers too, so it is the press before it, not the
        // button state of the event, that tells a drag from a hover. sendEvent returns after the
        // event is handled, so the outcome can be checked at once.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), View()->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(View(), &move);
    }
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        Move(to);
        Release(to);
    }
    // Handles what was posted to the sequence without running a whole event loop. It belongs
    // between a menu command or a preview click and the check of what it did.
    void Deliver() { QCoreApplication::sendPostedEvents(m_sequence); }

    // Must stay the first member: members are built in the order they are declared, and the
    // application has to exist before the QWidget below.
    struct SApp {
        SApp() { MonitorTestApp(); }
    } m_app;
    TestEnvironment m_environment;
    CLanguages m_languages;
    // Holds the address of the languages, so it comes after them and is destroyed before them.
    LanguagesGuard m_guard{&m_languages};
    TempFolder m_folder{"panemouse"};
    // An empty device list keeps the monitors of the machine out of the tests.
    CResultMonitorCatalog m_catalog{m_folder.Path(), m_folder.Path(), [] { return std::vector<SDisplayDevice>{}; }};
    // Declared after the catalog and so destroyed before it, together with the sequence that was
    // given the catalog's address.
    QWidget m_parent;
    CResultSequence* m_sequence = nullptr;  // owned by the parent
};

TEST_F(ResultPaneMouseTest, DesignDragsMoveAfterFourPixelsAndResizeByHandles)
{
    struct SCase {
        const char* what;
        // Steps 0 and 1 both move freely. With 5 the pointer at (163, 157) counts as (160, 155),
        // 10 and 5 away from the press, and the corner lands on (110, 105) instead of (113, 107).
        int grid;
        QPoint from, to;
        // A handle takes its edge to the pointer instead of adding the distance dragged: from the
        // corner at (100, 100) to (350, 260) is 250 x 160. With the left edge at 60 the right one
        // stays at 300, so the width is 240. A pointer at (104, 104) would leave 4 x 4, and the
        // old rectangle is kept whole.
        QRect expected;
    };
    const QRect start(100, 100, 200, 100);
    // The threshold is taken for each axis by itself: (4, -4) is more than 5 pixels long on the
    // diagonal and still does not move. Once past it, the whole distance counts, so 5 pixels give
    // 105 and not 101.
    const SCase cases[] = {
        {"4 pixels do not move", 0, {150, 150}, {154, 146}, start},
        {"5 pixels move", 0, {150, 150}, {155, 150}, QRect(105, 100, 200, 100)},
        {"grid 1 is no grid", 1, {150, 150}, {163, 157}, QRect(113, 107, 200, 100)},
        {"grid 5 snaps pointer and corner", 5, {150, 150}, {163, 157}, QRect(110, 105, 200, 100)},
        {"handle 8 resizes", 0, {295, 195}, {350, 260}, QRect(100, 100, 250, 160)},
        {"handle 8 to a too small size is refused", 0, {295, 195}, {104, 104}, start},
        {"handle 2 moves the left edge", 0, {102, 150}, {60, 150}, QRect(60, 100, 240, 100)},
        {"outside nothing is selected", 0, {20, 20}, {80, 80}, start},
    };
    for (const SCase& c : cases) {
        // The cases share one label, so place, grid and selection are set anew for each.
        Label().SetGeometry(100, 100, 200, 100, 0);
        Pane().SetGridStep(c.grid);
        // With nothing selected beforehand, a single press has to select the label and also start
        // the move or take hold of the handle.
        Pane().Select(nullptr);
        Press(c.from);
        // The drag begins with the press, before the threshold is passed, so the 4-pixel case
        // counts as dragging too.
        EXPECT_EQ(Pane().IsDragging(), Label().GetRect().contains(c.from)) << c.what;
        Move(c.to);
        Release(c.to);
        EXPECT_FALSE(Pane().IsDragging());
        EXPECT_EQ(Label().GetRect(), c.expected) << c.what;
        // The rectangle is the one after the drag. The second condition covers a label dragged
        // clear of the point where it was pressed; for the press at (20, 20) both are false and
        // nothing may be selected.
        EXPECT_EQ(Pane().GetSelected(), Label().GetRect().contains(c.from) || c.expected != start ? &Label() : nullptr)
            << c.what;
    }

    // Hovering a handle of the selected control shows its cursor.
    Label().SetGeometry(100, 100, 200, 100, 0);
    // The last case left nothing selected, and the handles belong to the selected control. A click
    // without a move selects the label and leaves it in place.
    Press({150, 150});
    Release({150, 150});
    // The points lie a few pixels inside the label, which covers 100 to 299 across and 100 to 199
    // down; its middle keeps the plain arrow.
    const std::pair<QPoint, Qt::CursorShape> hovers[] = {
        {{295, 195}, Qt::SizeFDiagCursor}, {{102, 150}, Qt::SizeHorCursor}, {{200, 102}, Qt::SizeVerCursor},
        {{102, 195}, Qt::SizeBDiagCursor}, {{200, 150}, Qt::ArrowCursor},
    };
    for (const auto& [point, cursor] : hovers) {
        Move(point);
        EXPECT_EQ(View()->cursor().shape(), cursor) << point.x() << "," << point.y();
    }

    // The arrow keys move by one grid step.
    Pane().SetGridStep(10);
    m_parent.activateWindow();
    m_sequence->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_parent));
    QTest::keyClick(m_sequence, Qt::Key_Right);
    QTest::keyClick(m_sequence, Qt::Key_Down);
    QTest::keyClick(m_sequence, Qt::Key_Down);
    // One step right and two down with a grid of 10: 100 + 10 and 100 + 20.
    EXPECT_EQ(Label().GetRect(), QRect(110, 120, 200, 100));
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(m_parent.grab().toImage(), "ResultPane_DesignSelected").empty());
    QTest::keyClick(m_sequence, Qt::Key_Delete);
    EXPECT_TRUE(Pane().GetControls().empty());
}

TEST_F(ResultPaneMouseTest, ContextMenusAndClipboard)
{
    // On a control: every item; on the empty pane: the control items grayed, the background's properties.
    Press({150, 150}, Qt::RightButton);
    Release({150, 150}, Qt::RightButton);
    // The menu is open while the test goes on, so the pane shows it without waiting for a choice
    // and keeps it for reading.
    ASSERT_NE(Pane().GetContextMenu(), nullptr);
    std::vector<unsigned> commands;
    EXPECT_EQ(Items(*Pane().GetContextMenu(), &commands),
              (std::vector<std::string>{"New...", "-", "Cut", "Copy", "Paste", "Delete", "-", "Send to back",
                                        "Bring to front", "-", "Properties..."}));
    EXPECT_EQ(commands, (std::vector<unsigned>{1028, 1029, 1030, 1031, 1032, 1026, 1027, 1033}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(
        SaveImage(Pane().GetContextMenu()->GetMenu()->grab().toImage(), "ResultPane_ContextMenuOnControl").empty());
    Pane().GetContextMenu()->GetMenu()->close();
    Press({500, 300}, Qt::RightButton);
    Release({500, 300}, Qt::RightButton);
    // Items appends to the list, so the commands of the first menu have to go first.
    commands.clear();
    EXPECT_EQ(Items(*Pane().GetContextMenu(), &commands),
              (std::vector<std::string>{"New...", "-", "Cut (grayed)", "Copy (grayed)", "Paste", "Delete (grayed)", "-",
                                        "Properties..."}));
    // The same text carries another command here: 1033 for the control's properties, 1034 for the
    // background's.
    EXPECT_EQ(commands.back(), 1034u);
    // The point outlives the menu; the paste further down puts its controls there.
    EXPECT_EQ(Pane().GetMenuPoint(), QPoint(500, 300));
    int backgrounds = 0;
    ResultDesigner().editBackground = [&](QObject*, CResultTheme&, CResultBackground&) { ++backgrounds; };
    Pane().GetContextMenu()->GetMenu()->actions().back()->trigger();
    Deliver();
    EXPECT_EQ(backgrounds, 1) << "the menu's command reaches the window";
    Pane().GetContextMenu()->GetMenu()->close();

    // Copy the label, paste two controls and an unknown element at the menu point.
    Press({150, 150});
    Release({150, 150});
    // Copy works on the selected control, hence the click before it. OnCommand is called directly,
    // so no Deliver is needed.
    m_sequence->OnCommand(CResultPane::kCopyCommand);
    const std::string copied = QApplication::clipboard()->text().toStdString();
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // text begins with the element, with no pane or sequence around it.
    EXPECT_EQ(copied.rfind("<label xpos=\"100\"", 0), 0u) << copied;
    // Two elements side by side without a common root: a paste takes each of them in turn.
    QApplication::clipboard()->setText(QString::fromStdString(copied) +
                                       "<line width=\"300\" height=\"40\" line_width=\"5\"/>");
    m_sequence->OnCommand(CResultPane::kPasteCommand);
    ASSERT_EQ(Pane().GetControls().size(), 3u);
    // The xpos and ypos of 100 in the text give way to the menu point. The rectangle may reach
    // past the pane, here to 700 in a width of 640.
    EXPECT_EQ(Pane().GetControls()[1]->GetRect(), QRect(500, 300, 200, 100)) << "at the menu point, own size";
    EXPECT_EQ(Pane().GetControls()[2]->GetRect(), QRect(500, 300, 300, 40));
    EXPECT_EQ(Pane().GetSelected(), Pane().GetControls()[2].get()) << "the last one pasted is selected";
    QApplication::clipboard()->setText(QString::fromStdString(copied) + "<unknown/>");
    m_sequence->OnCommand(CResultPane::kPasteCommand);
    // The label before the unknown element is still added: 3 + 1. The selection stays on the line
    // from the paste before, not on this new label.
    EXPECT_EQ(Pane().GetControls().size(), 4u);
    EXPECT_EQ(Pane().GetSelected(), Pane().GetControls()[2].get()) << "an unknown last element selects nothing";
    // Text that is not XML changes neither the controls nor the selection, so the cut below takes
    // the line.
    QApplication::clipboard()->setText("not <xml");
    m_sequence->OnCommand(CResultPane::kPasteCommand);
    EXPECT_EQ(Pane().GetControls().size(), 4u);
    m_sequence->OnCommand(CResultPane::kCutCommand);
    EXPECT_EQ(Pane().GetControls().size(), 3u);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString().rfind("<line ", 0), 0u);
}

TEST_F(ResultPaneMouseTest, PreviewHoverAndClickOpenSimpleProperties)
{
    std::vector<std::vector<EResultPage>> opened;
    ResultDesigner().showProperties = [&](QObject*, CResultControl&, const std::vector<EResultPage>& pages) {
        opened.push_back(pages);
        return false;
    };
    // The fixture opened the pane for editing; it is hidden and selected again with false to get
    // the preview.
    m_sequence->Hide(false);
    m_sequence->SelectPane(0, false, &m_parent);
    Move({20, 20});
    EXPECT_EQ(View()->cursor().shape(), Qt::ArrowCursor);
    Move({150, 150});
    EXPECT_EQ(View()->cursor().shape(), Qt::PointingHandCursor);
    // A click beside the control opens nothing, even after the posted events are handled.
    Press({20, 20});
    Release({20, 20});
    Deliver();
    EXPECT_TRUE(opened.empty());
    Press({150, 150});
    Release({150, 150});
    Deliver();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::vector<EResultPage>{EResultPage::kSimpleLabelText});

    // Full screen: the cursor goes, a right click offers the way out.
    m_sequence->Hide(false);
    m_sequence->SetMode(CResultControl::kModeFullScreen);
    m_sequence->show();
    // The sequence holds a single pane, so this comes to the same one, now in the new mode.
    m_sequence->NextPane();
    // The same point showed the pointing hand in the preview.
    Move({150, 150});
    EXPECT_EQ(View()->cursor().shape(), Qt::BlankCursor);
    Press({150, 150}, Qt::RightButton);
    Release({150, 150}, Qt::RightButton);
    ASSERT_NE(Pane().GetContextMenu(), nullptr);
    std::vector<unsigned> commands;
    EXPECT_EQ(Items(*Pane().GetContextMenu(), &commands), std::vector<std::string>{"Exit full screen"});
    Pane().GetContextMenu()->GetMenu()->actions().front()->trigger();
    Deliver();
    EXPECT_FALSE(m_sequence->isVisible());
}

}  // namespace
}  // namespace ravelo::test
