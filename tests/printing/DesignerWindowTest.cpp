// The template designer window driven by the mouse and its commands: zoom limits, the rubber band,
// creation tools inside the bands only, the object clipboard, the popup menu's greyed items,
// dragging held in its band, and the screen show's refusal; its notices reach the parent queued.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Text.h"
#include "Libraries/Printing/Workspace.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"
#include "tests/printing/PrintTestSupport.h"
#include "tests/support/BoundModule.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// The preview's place: it records the designer's notices.
class NoticeParent : public QWidget {
public:
    // Message and parameter of each notice in order of arrival. It keeps growing, so a test clears
    // it before the action whose notices it wants to see.
    std::vector<std::pair<int, int>> notices;

protected:
    // Comparing the type first is what makes the cast valid. Notices are posted, so they get here
    // only when the event loop runs, and a test must call processEvents before it looks at the
    // list.
    bool event(QEvent* event) override
    {
        if (event->type() == CDesignerNotice::EventType()) {
            const auto* notice = static_cast<CDesignerNotice*>(event);
            notices.emplace_back(notice->GetMessage(), notice->GetParameter());
            return true;
        }
        return QWidget::event(event);
    }
};

// A shown designer at zoom 1 with one screen, printout editing on.
class Designer {
    // First: the application exists before any widget.
    PrintingTexts m_texts;

public:
    Designer()
    {
        m_sent.Bind(m_module, 0x38, 77, 0x0000123456789ABCll);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        parent.resize(900, 1250);
        // The size of 900 by 1250 enters the expected values of the zoom and scroll checks, which
        // use it as the page at zoom 1.
        window = new CMainWnd(nullptr, nullptr, m_comm.get(), &parent);
        window->resize(900, 1250);
        window->GetWorkspace()->AddScreen();
        // Screens are chosen here by a number counted from one, whereas GetScreens() is indexed
        // from zero: the screen added second is GetScreens()[1].
        window->GetWorkspace()->SetCurrentScreen(1);
        window->SetPrintoutEditing(true);
        parent.show();
        // Lets the show and first paint events run, so that tests start from a settled window.
        QCoreApplication::processEvents();
    }
    // The handler is global and the show test installs one that refers to a local vector. Without
    // this, a message box in a later test would call into a vector that is gone.
    ~Designer() { platform::SetMessageBoxHandler(nullptr); }

    CResultScreen& Screen() { return *window->GetWorkspace()->GetCurrentScreen(); }
    QRect Header() { return Screen().GetHeaderBand(); }
    QRect Footer() { return Screen().GetFooterBand(); }
    // A text of the origin in the workspace at the rectangle.
    CText* AddText(uint32_t origin, QRect rect)
    {
        // Ownership passes to the workspace, so the returned pointer is good only while the object
        // stays there. After a cut or delete of the object a test must not use it.
        auto text = std::make_unique<CText>(m_comm.get(), window, origin);
        text->SetRect(rect.x(), rect.y(), rect.width(), rect.height());
        text->SetFrameBitmaps(&window->GetFrameBitmaps());
        CText* placed = text.get();
        window->GetWorkspace()->AddObject(std::move(text));
        return placed;
    }
    // Layout units are window pixels at zoom 1 and no scroll.
    void Drag(QPoint from, QPoint to)
    {
        // The stop halfway gives the window a real move with the button down before the last one,
        // as a hand would.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(window, (from + to) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    }
    void Click(QPoint at) { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at); }
    void Shot(const std::string& name)
    {
        window->grab().save(QString::fromStdString(ScreenshotFolder() + "/" + name + ".png"));
    }

    NoticeParent parent;
    CMainWnd* window = nullptr;

private:
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
};

TEST(DesignerWindowTest, ZoomStaysWithinHalfAndDoubleAndTheScrollPageFollows)
{
    Designer designer;
    // Values outside the range are pulled to the nearer limit, not refused: 0.3 becomes 0.5 and
    // 5.0 becomes 2.0, while the limits themselves pass unchanged.
    const struct {
        double asked;
        double kept;
    } cases[] = {{0.3, 0.5}, {0.5, 0.5}, {1.5, 1.5}, {2.0, 2.0}, {5.0, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        designer.window->SetZoom(c.asked);
        EXPECT_DOUBLE_EQ(designer.window->GetZoom(), c.kept);
        // The page grows with the zoom value: 450 by 625 at 0.5, 1800 by 2500 at 2.0. The casts
        // cut off fractions.
        EXPECT_EQ(designer.window->GetScrollPage(),
                  QSize(static_cast<int>(900 * c.kept), static_cast<int>(1250 * c.kept)));
        // A window point is the layout point at the zoom.
        EXPECT_EQ(designer.window->ToLayout(QPoint(100, 40)),
                  QPoint(static_cast<int>(100 * c.kept), static_cast<int>(40 * c.kept)) +
                      designer.window->GetScrollPosition());
    }
    // Scrolling stops at the range less the page.
    designer.window->SetZoom(1.0);
    designer.window->SetScrollPosition(QPoint(5000, 5000));
    // The range is 1400 both ways, so asking for 5000 leaves 500 across and 150 down.
    EXPECT_EQ(designer.window->GetScrollPosition(), QPoint(1400 - 900, 1400 - 1250));
    designer.window->SetScrollPosition(QPoint(-5, -5));
    EXPECT_EQ(designer.window->GetScrollPosition(), QPoint(0, 0));
}

TEST(DesignerWindowTest, TheRubberBandSelectsInsideABandAndNothingWhenHigherThan500)
{
    Designer designer;
    const QRect header = designer.Header();
    // The left text covers offsets 20 to 100 and the right one begins at 300. The gap lets a drag
    // ending at 150 take one and a drag ending at 400 take both.
    CText* left = designer.AddText(CDrawObject::kHeaderOrigin, QRect(header.x() + 20, header.y() + 10, 80, 30));
    CText* right = designer.AddText(CDrawObject::kHeaderOrigin, QRect(header.x() + 300, header.y() + 10, 80, 30));
    CText* footer = designer.AddText(CDrawObject::kFooterOrigin, designer.Footer().adjusted(20, 10, -500, -20));
    // Above and to the left of both texts, so that pressing here starts a rubber band and does not
    // grab an object.
    const QPoint start(header.x() + 5, header.y() + 3);

    // From the header into the footer: far more than 500 units high.
    designer.Drag(start, designer.Footer().center());
    EXPECT_TRUE(designer.window->GetSelection().empty());
    // Too high a band selects nothing, but it must still be gone after the release.
    EXPECT_TRUE(designer.window->GetRubberBand().isEmpty());

    // Across the first text only, then across both.
    designer.Drag(start, QPoint(header.x() + 150, header.y() + 60));
    EXPECT_EQ(designer.window->GetSelection(), (std::vector<CDrawObject*>{left}));
    // A click on an empty spot of the header drops the selection, so the next drag cannot pass on
    // what the last one selected.
    designer.Click(QPoint(header.x() + 600, header.y() + 70));
    ASSERT_TRUE(designer.window->GetSelection().empty());
    // Pressed and moved by hand instead of through Drag, because the band has to be looked at
    // while the button is still down.
    QTest::mousePress(designer.window, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(designer.window, QPoint(header.x() + 200, header.y() + 40));
    QTest::mouseMove(designer.window, QPoint(header.x() + 400, header.y() + 60));
    // A QRect made from two points includes both, so offsets (5, 3) to (400, 60) give 396 by 58.
    EXPECT_EQ(designer.window->GetRubberBand(), QRect(start, QPoint(header.x() + 400, header.y() + 60)).normalized());
    designer.Shot("printing_designer_rubber_band");
    QTest::mouseRelease(designer.window, Qt::LeftButton, Qt::NoModifier, QPoint(header.x() + 400, header.y() + 60));
    EXPECT_EQ(designer.window->GetSelection().size(), 2u);
    EXPECT_TRUE(right->IsSelected());
    EXPECT_FALSE(footer->IsSelected());
    designer.Shot("printing_designer_selection");
}

TEST(DesignerWindowTest, CreationToolsMakeTheirObjectInABandOnlyAndGoBackToSelect)
{
    for (const auto& [tool, typeCode] :
         {std::pair{CMainWnd::kToolText, CDrawObject::kText}, std::pair{CMainWnd::kToolLine, CDrawObject::kLine},
          std::pair{CMainWnd::kToolPicture, CDrawObject::kPicture}}) {
        SCOPED_TRACE(tool);
        // A new window for each tool, so the object count and the notices start from nothing.
        Designer designer;
        auto objects = [&designer] { return designer.window->GetWorkspace()->GetObjects().size(); };
        // The origin of the first case is not used, as nothing is made there. The other two show
        // that the band under the click decides which origin the object gets.
        const struct {
            const char* what;
            QPoint at;
            bool made;
            uint32_t origin;
        } cases[] = {{"between the bands", QPoint(400, 600), false, 0},
                     {"in the header", designer.Header().topLeft() + QPoint(600, 30), true, CDrawObject::kHeaderOrigin},
                     {"in the footer", designer.Footer().topLeft() + QPoint(10, 10), true, CDrawObject::kFooterOrigin}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const size_t before = objects();
            // Earlier cases have left their own reset notice in the list; with it still there, the
            // search below would succeed without a new one.
            designer.parent.notices.clear();
            // Set anew for each case because a click puts the tool back, also when it misses the
            // bands.
            designer.window->SetTool(tool);
            designer.Click(c.at);
            QCoreApplication::processEvents();
            EXPECT_EQ(designer.window->GetTool(), CMainWnd::kToolSelect);
            EXPECT_NE(std::find(designer.parent.notices.begin(), designer.parent.notices.end(),
                                std::make_pair(CMainWnd::kToolReset, 0)),
                      designer.parent.notices.end());
            // This has to stop the test on a mismatch: front() below is undefined on an empty
            // list.
            ASSERT_EQ(objects(), before + (c.made ? 1 : 0));
            if (!c.made)
                continue;
            // A newly made object is put at the front of the list.
            CDrawObject* made = designer.window->GetWorkspace()->GetObjects().front().get();
            EXPECT_EQ(made->GetTypeCode(), typeCode);
            EXPECT_EQ(made->GetOrigin(), c.origin);
            EXPECT_EQ(designer.window->GetSelection(), (std::vector<CDrawObject*>{made}));
            // Kept inside its band.
            const QRect band = c.origin == CDrawObject::kHeaderOrigin ? designer.Header() : designer.Footer();
            EXPECT_TRUE(band.contains(made->GetRect())) << made->GetX() << "," << made->GetY();
            EXPECT_TRUE(designer.window->IsModified());
        }
        designer.Shot("printing_designer_created_" + std::to_string(typeCode));
    }
}

TEST(DesignerWindowTest, PastedObjectsAreSelectedLastCopiedFirstAndHeldInTheirBand)
{
    Designer designer;
    const QRect header = designer.Header();
    std::vector<CText*> texts;
    // Offsets 20, 170 and 320 from the left: the order of selection and copying is also the order
    // from left to right, which the checks on the clones use.
    for (int k = 0; k < 3; ++k)
        texts.push_back(
            designer.AddText(CDrawObject::kHeaderOrigin, QRect(header.x() + 20 + 150 * k, header.y() + 10, 100, 40)));
    for (CText* text : texts)
        designer.window->Select(text);
    QTest::keyClick(designer.window, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(designer.window->GetClipboard().size(), 3u);
    // The last mouse point fixes where the first clone (of the last copied) goes: near the right edge.
    designer.Click(QPoint(RectRight(header) - 30, header.y() + 50));
    QTest::keyClick(designer.window, Qt::Key_V, Qt::ControlModifier);
    const std::vector<CDrawObject*>& selection = designer.window->GetSelection();
    ASSERT_EQ(selection.size(), 3u);
    // A reference to the live list, so the counts after cutting and deleting need no new call.
    const auto& objects = designer.window->GetWorkspace()->GetObjects();
    ASSERT_EQ(objects.size(), 6u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(selection[k]->GetOrigin(), CDrawObject::kHeaderOrigin);
        EXPECT_LT(RectRight(selection[k]->GetRect()), RectRight(header));
        EXPECT_LT(RectBottom(selection[k]->GetRect()), RectBottom(header));
        // Pasting has to make new objects. Had the originals merely been selected again, these
        // pointers would match.
        for (CText* text : texts)
            EXPECT_NE(selection[k], text);
    }
    // The clone of the last copied comes first and lies at the mouse point, moved back inside.
    EXPECT_GT(selection[0]->GetX(), selection[1]->GetX());
    // The originals rise in x in the order they were copied. The clones are pasted last first, so
    // x has to fall along the selection.
    EXPECT_GT(selection[1]->GetX(), selection[2]->GetX());
    // Cut takes them out; Delete removes the rest.
    QTest::keyClick(designer.window, Qt::Key_X, Qt::ControlModifier);
    // The clones are still selected from the paste, so the cut takes those three and leaves the
    // originals: 6 less 3.
    EXPECT_EQ(objects.size(), 3u);
    EXPECT_TRUE(designer.window->GetSelection().empty());
    designer.window->Select(texts[0]);
    QTest::keyClick(designer.window, Qt::Key_Delete);
    EXPECT_EQ(objects.size(), 2u);
}

// Reads the object names and not the displayed texts, so the result does not depend on the
// language. Separators are left out; the rest keeps the menu's order.
std::vector<std::string> MenuItems(QMenu& menu, bool enabledOnly)
{
    std::vector<std::string> items;
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && (!enabledOnly || action->isEnabled()))
            items.push_back(action->objectName().toStdString());
    return items;
}

TEST(DesignerWindowTest, ThePopupMenuGreysWhatTheSelectionCannotDo)
{
    Designer designer;
    const QRect header = designer.Header();
    CText* first = designer.AddText(CDrawObject::kHeaderOrigin, QRect(header.x() + 20, header.y() + 10, 80, 30));
    CText* second = designer.AddText(CDrawObject::kHeaderOrigin, QRect(header.x() + 200, header.y() + 10, 80, 30));
    using Items = std::vector<std::string>;
    // Compared as a list, so the order of the items counts as well as their presence.
    const Items all = {"lgMenu_Cut",      "lgMenu_Copy",           "lgMenu_Paste",
                       "lgMenu_Delete",   "lgMenu_Bring_to_Front", "lgMenu_Send_To_Back",
                       "lgMenu_Deselect", "lgMenu_Properties"};
    // The cases depend on their order. The clipboard outlives a case, and Paste is expected greyed
    // in the first two, so the one that copies must come last. With two texts selected, Properties
    // is the item that goes grey.
    const struct {
        const char* what;
        std::vector<CText*> selected;
        bool copyFirst;
        Items enabled;
    } cases[] = {
        {"nothing selected", {}, false, {}},
        {"one text",
         {first},
         false,
         {"lgMenu_Cut", "lgMenu_Copy", "lgMenu_Delete", "lgMenu_Bring_to_Front", "lgMenu_Send_To_Back",
          "lgMenu_Deselect", "lgMenu_Properties"}},
        {"two texts, clipboard full",
         {first, second},
         true,
         {"lgMenu_Cut", "lgMenu_Copy", "lgMenu_Paste", "lgMenu_Delete", "lgMenu_Bring_to_Front", "lgMenu_Send_To_Back",
          "lgMenu_Deselect"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        designer.window->ClearSelection();
        for (CText* text : c.selected)
            designer.window->Select(text);
        if (c.copyFirst)
            designer.window->OnCommand(CMainWnd::kCmdCopy);
        std::unique_ptr<QMenu> menu = designer.window->BuildContextMenu();
        // The full list is the same in every case: an item that does not apply is greyed and not
        // removed.
        EXPECT_EQ(MenuItems(*menu, false), all);
        EXPECT_EQ(MenuItems(*menu, true), c.enabled);
        // Properties stays the default item even where it is greyed.
        EXPECT_EQ(menu->defaultAction()->objectName().toStdString(), "lgMenu_Properties");
    }
}

TEST(DesignerWindowTest, DraggingAHeaderObjectNeverLeavesTheHeaderBand)
{
    Designer designer;
    const QRect header = designer.Header();
    CText* text = designer.AddText(CDrawObject::kHeaderOrigin, QRect(header.x() + 100, header.y() + 20, 80, 30));
    designer.window->Select(text);
    // Each case goes on from where the one before left the text, so the targets lie beyond the
    // band's bottom, left and right edges in turn.
    const struct {
        const char* what;
        QPoint to;
    } cases[] = {{"down into the page", QPoint(header.x() + 140, header.y() + 400)},
                 {"far left", QPoint(header.x() - 80, header.y() + 30)},
                 {"right and up", QPoint(RectRight(header) + 50, header.y() - 15)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew each time because the text has moved; an old centre might miss it and start a
        // rubber band instead.
        const QPoint grab = text->GetRect().center();
        QTest::mousePress(designer.window, Qt::LeftButton, Qt::NoModifier, grab);
        // Four equal steps with the last on the target: a way of 40 is walked as 10, 20, 30 and
        // 40.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(designer.window, grab + (c.to - grab) * step / 4);
        QTest::mouseRelease(designer.window, Qt::LeftButton, Qt::NoModifier, c.to);
        EXPECT_TRUE(header.contains(text->GetRect())) << text->GetX() << "," << text->GetY();
    }
    // It did move: the last case ends at the header's right edge.
    EXPECT_GT(text->GetX(), header.x() + 100);
}

TEST(DesignerWindowTest, TheScreenShowRefusesWithoutEnabledScreensAndLocksEditingWhileRunning)
{
    Designer designer;
    std::vector<std::string> shown;
    // Takes the place of the dialog: it records the text and answers at once, so the test does not
    // wait for a user.
    platform::SetMessageBoxHandler([&shown](const std::string& text, const std::string&, uint32_t) {
        shown.push_back(text);
        return IDOK;
    });
    // This is the only screen, so turning it off leaves the show with nothing to run.
    designer.Screen().m_enabled = 0;
    designer.window->OnCommand(CMainWnd::kCmdStartShow);
    EXPECT_FALSE(designer.window->IsShowRunning());
    EXPECT_EQ(shown, (std::vector<std::string>{"No screen is enabled for the show."}));

    designer.window->GetWorkspace()->AddScreen();
    // The timer counts in milliseconds: 3 seconds give the interval of 3000 checked below.
    designer.window->GetWorkspace()->GetScreens()[1]->m_showSeconds = 3;
    QTest::keyClick(designer.window, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(designer.window->IsShowRunning());
    // The show passes over the first screen, which is still disabled, and starts at the second.
    EXPECT_EQ(designer.window->GetWorkspace()->GetCurrentScreen(),
              designer.window->GetWorkspace()->GetScreens()[1].get());
    EXPECT_TRUE(designer.window->GetShowTimer().isActive());
    EXPECT_EQ(designer.window->GetShowTimer().interval(), 3000);
    EXPECT_FALSE(designer.window->IsEditingAllowed());
    EXPECT_FALSE(designer.window->isEnabled());
    // Sent as a command and not as a key press: the window is disabled during the show, and Qt
    // gives a disabled widget no key or mouse input.
    designer.window->OnCommand(CMainWnd::kCmdStopShow);
    EXPECT_FALSE(designer.window->GetShowTimer().isActive());
    EXPECT_TRUE(designer.window->IsEditingAllowed());
    EXPECT_TRUE(designer.window->isEnabled());
}

// The window areas painted while it is installed.
class PaintRecorder : public QObject {
public:
    // Qt drops an event filter when the filter object is destroyed, so recording lasts exactly as
    // long as the recorder.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    // Adds up the regions of all paint events and returns false, so that the window still paints
    // itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST(DesignerWindowTest, TheRedrawTimersRepaintTheOneSelectedObjectAndTheAreaTheyWereSetFor)
{
    Designer designer;
    const QRect header = designer.Header();
    CText* first = designer.AddText(CDrawObject::kHeaderOrigin, QRect(header.x() + 20, header.y() + 10, 80, 30));
    CText* second = designer.AddText(CDrawObject::kHeaderOrigin, QRect(header.x() + 300, header.y() + 10, 80, 30));
    // Two selected objects count as none for this timer: it repaints only when the selection is a
    // single object.
    const struct {
        const char* what;
        std::vector<CText*> selected;
        bool repainted;
    } cases[] = {{"one selected", {first}, true}, {"two selected", {first, second}, false}, {"none", {}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        designer.window->ClearSelection();
        for (CText* text : c.selected)
            designer.window->Select(text);
        // Selecting asks for repaints of its own. They have to be done before the recorder is
        // installed, or they would be taken for the timer's.
        QCoreApplication::processEvents();
        PaintRecorder recorder(designer.window);
        designer.window->SetTimer(CMainWnd::kSelectionRedrawTimer, 10);
        // The wait ends at the first paint. In the two cases without a repaint it runs the full
        // 200 ms, many times the timer's 10, and has to end with nothing painted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 200) == c.repainted);
        // Stopped before the next case, where a timer still running could paint into the new
        // recorder.
        designer.window->KillTimer(CMainWnd::kSelectionRedrawTimer);
        if (c.repainted) {
            EXPECT_TRUE(recorder.painted.contains(first->GetBounds()));
        }
    }
    designer.window->ClearSelection();
    QCoreApplication::processEvents();
    PaintRecorder recorder(designer.window);
    // Lies at height 500, well below the header texts, so a repaint of the area can be told from
    // one of an object.
    const QRect area(40, 500, 120, 60);
    designer.window->SetTimer(CMainWnd::kAreaRedrawTimer, 10, area);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 2000));
    designer.window->KillTimer(CMainWnd::kAreaRedrawTimer);
    EXPECT_TRUE(recorder.painted.contains(area));
    // With a rectangle, QRegion::contains is true for any overlap, so false means that no part of
    // the first text was repainted.
    EXPECT_FALSE(recorder.painted.contains(first->GetBounds()));
}

}  // namespace
}  // namespace ravelo::test
