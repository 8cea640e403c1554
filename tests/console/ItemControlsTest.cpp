/*
 * Drives the console's custom controls inside a real Qt application and checks what they draw,
 * return and signal. The fixture prepares the application, theme and languages before a test body
 * runs, and withdraws the global theme pointer afterwards. Drawing is checked either through a log
 * that the test's own list items write to while being painted, or by reading single pixels from a
 * grabbed image. Input arrives as synthetic key and mouse events, and file dialogs are answered by
 * a callback that is armed before the blocking call that opens them. The wizard, drag and folder
 * tests use small subclasses whose flags steer the control and whose counters and records the test
 * reads back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLComboBox.h"
#include "console/controls/ZTLConnectionListBox.h"
#include "console/controls/ZTLCounter.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/controls/ZTLImage.h"
#include "console/controls/ZTLListBox.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLTabCtrl.h"
#include "console/controls/ZTLTreeCtrl.h"
#include "console/controls/ZTLWizardDialog.h"
#include "framework/kernel/Languages.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/GeneratedLocale.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// One Draw call of a CKeyItem. The top edge is kept because the order of painting need not be the
// order of the rows; DrawnOrder sorts by it.
struct SDrawn {
    int id;
    int top;
    bool isLast;
};

// Draws its key as text and records every drawing in the log.
class CKeyItem : public CZTLListBoxItem {
public:
    // The log is borrowed and has to outlive the item's last painting. It may be null for tests
    // that ask only about selection and never read the drawings.
    CKeyItem(int id, int64_t key, std::vector<SDrawn>* log) : m_id(id), m_key(key), m_log(log) {}
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override
    {
        dc->FillSolidRect(QRect(left, top, right - left, bottom - top),
                          GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        dc->SetBkMode(TRANSPARENT);
        DrawBoldText(dc, left + 4, top + 4, "Item key " + std::to_string(m_key) + (isLast ? " (last)" : ""));
        if (m_log != nullptr)
            m_log->push_back({m_id, top, isLast});
    }
    // The id and the sort key are independent, so a test can tell a lookup by id from a lookup by
    // position: id 3 with key 30 may be added first and still belong in the last row.
    int GetId() override { return m_id; }
    int64_t GetSortKey() override { return m_key; }
    // Three rows of 24 take 72 pixels, so they all fit a box 120 high and are painted. A row
    // scrolled out of sight could be absent from the log.
    int GetHeight() override { return 24; }

private:
    int m_id;
    int64_t m_key;
    std::vector<SDrawn>* m_log;
};

class ItemControlsTest : public ::testing::Test {
protected:
    // The application has to exist before any widget or pixmap is made, and the theme is built
    // before its address is published. The language table is registered before Init runs on the
    // temporary folder.
    void SetUp() override
    {
        QtTestApp();
        m_theme.Build();
        g_pUITheme = &m_theme;
        RegisterLanguageTable(ControlsLanguageTable());
        m_languages.Init(m_folder.Path());
    }
    // The pointer refers to a member of the fixture, so it is cleared before that member is
    // destroyed. The controls are locals of the test body and are gone by then.
    void TearDown() override { g_pUITheme = nullptr; }

    // The ids in the order of their drawn rows, and which was drawn as the last.
    static std::vector<int> DrawnOrder(CZTLListBox& box, std::vector<SDrawn>& log, int* lastId)
    {
        // Entries from earlier paintings are dropped first, so what remains comes from the
        // painting that grab() triggers. grab() renders the widget into a pixmap at once, even if
        // the box was never shown.
        log.clear();
        box.grab();
        // The copy is sorted and the log itself keeps its order of painting.
        std::vector<SDrawn> rows = log;
        std::sort(rows.begin(), rows.end(), [](const SDrawn& a, const SDrawn& b) { return a.top < b.top; });
        std::vector<int> ids;
        for (const SDrawn& row : rows) {
            ids.push_back(row.id);
            // lastId is written only when some row carries the flag. Callers therefore preset it
            // to 0, an id no logged item uses, so a missing flag shows up as 0. If several rows
            // had the flag, the lowest of them would win.
            if (row.isLast && lastId != nullptr)
                *lastId = row.id;
        }
        return ids;
    }

    CUITheme m_theme;
    TempFolder m_folder{"items"};
    CLanguages m_languages;
    // The guard holds the address of m_languages, so it is declared after it. Members are
    // destroyed in reverse order, which ends the guard while the object it points to still exists.
    LanguagesGuard m_languagesGuard{&m_languages};
};

// The keys are added as 30, 10, 20 and must come out as rows 10, 20, 30, which is ids 1, 2, 3.
// Removing the last row has to pass the last flag on to the row above it, and an unknown id must
// leave the selection alone.
TEST_F(ItemControlsTest, ListBoxSortsByKeyFindsByIdAndMovesTheLastFlag)
{
    std::vector<SDrawn> log;
    CZTLListBox box;
    box.resize(240, 120);
    EXPECT_EQ(box.GetSelectedItemId(), -1);
    box.RemoveAllItems();
    EXPECT_EQ(box.GetCount(), 0);

    // The pointer is kept to check that FindItemById returns this very object and to name it in
    // RemoveItem. The test deletes none of its items and does not touch this one after its
    // removal.
    auto* thirty = new CKeyItem(3, 30, &log);
    box.AddItem(thirty);
    box.AddItem(new CKeyItem(1, 10, &log));
    box.AddItem(new CKeyItem(2, 20, &log));
    box.show();
    EXPECT_EQ(box.GetCount(), 3);
    EXPECT_EQ(box.GetSelectedItemId(), -1);

    int lastId = 0;
    EXPECT_EQ(DrawnOrder(box, log, &lastId), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(lastId, 3);
    EXPECT_EQ(box.FindItemIndexById(2), 1);
    EXPECT_EQ(box.FindItemById(3), thirty);
    EXPECT_EQ(box.FindItemById(9), nullptr);
    EXPECT_EQ(box.FindItemIndexById(9), -1);

    box.SelectItemById(2);
    EXPECT_EQ(box.GetSelectedItemId(), 2);
    box.SelectItemById(9);
    EXPECT_EQ(box.GetSelectedItemId(), 2);
    SaveScreenshot(box, "ZTLListBox");

    box.RemoveItem(thirty);
    // The address is that of the log vector, so the box may only compare it with its own pointers.
    // A virtual call through it would be undefined behaviour.
    box.RemoveItem(reinterpret_cast<CZTLListBoxItem*>(&log));  // not one of the box's: nothing
    EXPECT_EQ(box.GetCount(), 2);
    // Reset so that the 2 expected below can only come from the new drawing, not from the 3 found
    // before.
    lastId = 0;
    EXPECT_EQ(DrawnOrder(box, log, &lastId), (std::vector<int>{1, 2}));
    EXPECT_EQ(lastId, 2);

    box.RemoveAllItems();
    EXPECT_EQ(box.GetCount(), 0);
    EXPECT_EQ(box.GetSelectedItemId(), -1);
}

// Keys 1, 2, 3 give the rows ids 7, 7, 8. Selecting id 7 ends on index 1, the second match, so the
// search does not stop at the first one.
TEST_F(ItemControlsTest, SelectingADuplicateIdEndsOnTheLastOfThem)
{
    CZTLListBox box;
    box.AddItem(new CKeyItem(7, 1, nullptr));
    box.AddItem(new CKeyItem(7, 2, nullptr));
    box.AddItem(new CKeyItem(8, 3, nullptr));
    box.SelectItemById(7);
    EXPECT_EQ(box.GetCurSel(), 1);
}

// Key 40 sorts before key 50, so id 5 sits at index 1 although it was added first. The closed
// combo box paints its selected entry through the item's own Draw.
TEST_F(ItemControlsTest, ComboBoxShowsTheSelectedItemDrawnByItself)
{
    std::vector<SDrawn> log;
    CZTLComboBox combo;
    combo.resize(200, 30);
    EXPECT_EQ(combo.GetSelectedItemId(), -1);
    combo.AddItem(new CKeyItem(5, 50, &log));
    combo.AddItem(new CKeyItem(4, 40, &log));
    combo.SelectItemById(5);
    EXPECT_EQ(combo.GetSelectedItemId(), 5);
    EXPECT_EQ(combo.currentIndex(), 1);
    // Cleared after the items are added and selected, so the entries checked below stem from
    // showing the combo box and taking its picture.
    log.clear();
    combo.show();
    SaveScreenshot(combo, "ZTLComboBox");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().id, 5);
    // The item with id 5 is also the last of the list, so its flag has to be set in the closed box
    // too.
    EXPECT_TRUE(log.back().isLast);
    combo.RemoveAllItems();
    EXPECT_EQ(combo.GetSelectedItemId(), -1);
    EXPECT_EQ(combo.count(), 0);
}

// Each case starts a new picker, focuses one field and sends keys, comparing the whole text after
// each key and the number of change signals at the end. Digits enter from the right: 37 seconds
// followed by 5 would be 75, which is over 59, so only the 5 stays. Minutes behave differently: 57
// followed by 6 would be 76 and becomes 00.
TEST_F(ItemControlsTest, RaceTimeKeysShiftStepGuardAndWrap)
{
    using F = CZTLDateTimeCtrl;
    // Times are counted in microseconds, so 37 * second + 234000 reads as 37.234 seconds.
    constexpr int64_t second = 1000000;
    constexpr int64_t hour = 3600 * second;
    struct SStep {
        int key;
        // Each text begins with a space, which belongs to the control's format. A negative time
        // puts its minus sign after that space.
        const char* shown;  // after the key
    };
    const struct {
        const char* what;
        int64_t start;
        bool negatives;
        F::EField field;
        std::vector<SStep> steps;
        // Expected number of DateTimeChanged signals for the whole case. A refused key must not
        // signal: the case with Up, Down, Down from zero has three steps but two changes, since
        // the last Down has nowhere to go.
        int changes;
    } cases[] = {
        {"fraction digits shift in from the right",
         0,
         false,
         F::FIELD_FRACTION,
         {{Qt::Key_1, " 00:00:00.001"},
          {Qt::Key_2, " 00:00:00.012"},
          {Qt::Key_3, " 00:00:00.123"},
          {Qt::Key_4, " 00:00:00.234"}},
         4},
        {"seconds over 59 keep the new digit",
         3 * second,
         false,
         F::FIELD_SECONDS,
         {{Qt::Key_7, " 00:00:37.000"}, {Qt::Key_5, " 00:00:05.000"}},
         2},
        {"minutes over 59 become 00", 57 * 60 * second, false, F::FIELD_MINUTES, {{Qt::Key_6, " 00:00:00.000"}}, 1},
        {"down at zero is refused without negatives", 0, false, F::FIELD_HOURS, {{Qt::Key_Down, " 00:00:00.000"}}, 0},
        {"down at zero with negatives", 0, true, F::FIELD_HOURS, {{Qt::Key_Down, " -01:00:00.000"}}, 1},
        {"fraction down at zero wraps to the maximum",
         0,
         false,
         F::FIELD_FRACTION,
         {{Qt::Key_Down, " 99:59:59.009"}},
         1},
        {"above the maximum wraps to zero",
         F::DEFAULT_MAXIMUM,
         false,
         F::FIELD_SECONDS,
         {{Qt::Key_Up, " 00:00:00.000"}},
         1},
        {"backspace drops the field's last digit",
         37 * second + 234000,
         false,
         F::FIELD_SECONDS,
         {{Qt::Key_Backspace, " 00:00:03.234"}, {Qt::Key_Delete, " 00:00:00.234"}},
         2},
        {"minutes and hours step",
         0,
         false,
         F::FIELD_MINUTES,
         {{Qt::Key_Up, " 00:01:00.000"}, {Qt::Key_Down, " 00:00:00.000"}, {Qt::Key_Down, " 00:00:00.000"}},
         2},
        {"other keys change nothing", 5 * hour, false, F::FIELD_HOURS, {{Qt::Key_A, " 05:00:00.000"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZTLDateTimeCtrl picker;
        int changes = 0;
        // Connected before SetTime and SetFocusField, so the cases that expect 0 changes also
        // prove that setting a time or a field from code sends no signal. The case starting at
        // five hours shows this with a time other than zero.
        QObject::connect(&picker, &CZTLDateTimeCtrl::DateTimeChanged, [&changes] { ++changes; });
        picker.SetAllowNegative(c.negatives);
        picker.SetTime(c.start);
        // Without the right field focused the keys would edit another part of the time, so a
        // failure here ends the test.
        ASSERT_TRUE(picker.SetFocusField(c.field));
        for (const SStep& step : c.steps) {
            QTest::keyClick(&picker, static_cast<Qt::Key>(step.key));
            EXPECT_EQ(picker.GetWindowTextUTF8(), step.shown);
        }
        EXPECT_EQ(changes, c.changes);
    }
}

// A time of 60 days and one hour shows only the hour, yet GetTime returns the full sum. The days
// are held apart from the visible value.
TEST_F(ItemControlsTest, RaceTimeFormatsAndDaysKeptAside)
{
    constexpr int64_t hour = 3600000000;
    constexpr int64_t day = 24 * hour;
    CZTLDateTimeCtrl picker;
    picker.SetTime(60 * day + hour);
    EXPECT_EQ(picker.GetShownTime(), hour);
    EXPECT_EQ(picker.GetWindowTextUTF8(), " 01:00:00.000");
    EXPECT_EQ(picker.GetTime(), 60 * day + hour);
    picker.SetTime(CZTLDateTimeCtrl::NO_TIME);  // shows 0, the days stay aside
    EXPECT_EQ(picker.GetTime(), 60 * day);
    // 50 * 24 gives the 1200 hours expected. GetTime must return 50 days and not 110, so a time
    // shown whole also discards the 60 days held from before.
    picker.SetTime(50 * day);  // below 51 days: shown whole
    EXPECT_EQ(picker.GetWindowTextUTF8(), " 1200:00:00.000");
    EXPECT_EQ(picker.GetTime(), 50 * day);

    // Digits beyond the wanted decimals are cut, not rounded: 3.456789 seconds with four decimals
    // reads 03.4567, where rounding would give 03.4568. The number of decimals does not show in
    // the format string, so the rows with 3 and with 1 expect the same one. Hours without minutes
    // still show 01:02.
    const struct {
        bool hours, minutes, seconds;
        int decimals;
        const char* format;
        const char* shown;
    } formats[] = {
        {true, true, true, 3, "' 'XXXX':'XXX':'XX'.'X", " 01:02:03.456"},
        {true, false, false, 0, "' 'XXXX':'XXX", " 01:02"},
        {false, true, true, 2, "' 'XXX':'XX'.'X", " 02:03.45"},
        {false, false, true, 4, "' 'XX'.'X", " 03.4567"},
        {true, true, true, 1, "' 'XXXX':'XXX':'XX'.'X", " 01:02:03.4"},
    };
    for (const auto& f : formats) {
        picker.SetFormat(f.hours, f.minutes, f.seconds, f.decimals);
        picker.SetTime(hour + 2 * 60000000 + 3 * 1000000 + 456789);
        EXPECT_EQ(picker.GetFormat(), f.format);
        EXPECT_EQ(picker.GetWindowTextUTF8(), f.shown);
    }
    // The last row of the table left one decimal, so the full format is restored for the picture
    // and for the button texts expected below.
    picker.SetFormat(true, true, true, 3);
    picker.SetFocusField(CZTLDateTimeCtrl::FIELD_MINUTES);
    picker.resize(picker.sizeHint());
    picker.show();
    picker.activateWindow();
    // Keyboard focus takes effect only in an active window, so the test waits for activation
    // before it sets the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    picker.setFocus();
    SaveScreenshot(picker, "ZTLDateTimeCtrl");

    // The spin buttons step the focused field as Up and Down do.
    picker.SetTime(hour);
    const QList<QToolButton*> arrows =
        picker.findChild<QWidget*>(QString::number(CZTLDateTimeCtrl::kSpinButtons))->findChildren<QToolButton*>();
    // Fixes the order the presses rely on: the first button steps up and the second down.
    ASSERT_EQ(arrows.size(), 2);
    int changes = 0;
    QObject::connect(&picker, &CZTLDateTimeCtrl::DateTimeChanged, [&changes] { ++changes; });
    // Clicks, then runs the event loop for up to two seconds until the text matches. On a timeout
    // the check fails and prints the text actually shown.
    const auto press = [&](QToolButton* arrow, const char* shown) {
        QTest::mouseClick(arrow, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return picker.GetWindowTextUTF8() == shown; }, 2000))
            << picker.GetWindowTextUTF8();
    };
    press(arrows[0], " 01:01:00.000");
    press(arrows[0], " 01:02:00.000");
    press(arrows[1], " 01:01:00.000");
    EXPECT_EQ(changes, 3);
    // Clicking the buttons must not move the field focus, or the next press would step another
    // part of the time.
    EXPECT_EQ(picker.GetFocusField(), CZTLDateTimeCtrl::FIELD_MINUTES);
}

// A comma typed into the empty edit becomes "0," with the cursor behind both characters. A second
// separator, letters and the dot are dropped, so "5,x.7" adds only 5 and 7.
TEST_F(ItemControlsTest, NumericEditTakesTheUsersSeparatorOnce)
{
    TempFolder folder("locales");
    const std::string path = GenerateLocale(folder.Path(), "de_DE");
    if (path.empty())
        GTEST_SKIP() << "no locale sources: install the package locales";
    // The user's locale is made once, at the first use in the process.
    EnvironmentGuard env("LOCPATH", path);
    env.Set("LC_ALL", "de_DE.UTF-8");
    CZTLNumericEdit edit;
    // Everything below assumes the comma, so the test stops here if the locale set above is not
    // the one in effect.
    ASSERT_EQ(edit.GetDecimalSeparator(), ",");
    edit.show();
    QTest::keyClicks(&edit, ",");
    EXPECT_EQ(edit.text().toStdString(), "0,");
    EXPECT_EQ(edit.cursorPosition(), 2);
    QTest::keyClicks(&edit, "5,x.7");
    EXPECT_EQ(edit.text().toStdString(), "0,57");
    edit.clear();
    // The letter is refused, which leaves -123, and Backspace takes the 3. The minus sign is
    // accepted in first place.
    QTest::keyClicks(&edit, "-12a3");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text().toStdString(), "-12");
    QTest::keyClicks(&edit, ",5,");
    EXPECT_EQ(edit.text().toStdString(), "-12,5");
    SaveScreenshot(edit, "ZTLNumericEdit");
}

// The midpoint of a segment of the counter's table for unit u and length L at position x.
QPoint SegmentMiddle(char segment, int x, int u, int L)
{
    // x is the left edge of the character's cell. With u = 6 and L = 37, segment 'a' at x = 0 has
    // its middle at (24, 6), 'b' at (43, 30), 'g' at (24, 55) and 'd' at (24, 98), just inside a
    // height of 100. Integer division drops at most half a pixel, which a pen 10 wide easily
    // covers.
    switch (segment) {
    case 'a':
        return {x + (2 * u + L) / 2, u};
    case 'b':
        return {x + L + u, (2 * u + L + 2 * u) / 2};
    case 'c':
        return {x + L + u, (L + 4 * u + 2 * L + 3 * u) / 2};
    case 'd':
        return {x + (2 * u + L) / 2, 2 * L + 4 * u};
    case 'e':
        return {x + u, (L + 4 * u + 2 * L + 3 * u) / 2};
    case 'f':
        return {x + u, (2 * u + L + 2 * u) / 2};
    case 'g':
        return {x + (2 * u + L) / 2, L + 3 * u};
    case '.':  // decimal point, the colon's lower dot
        return {x + (4 * u + L / 2 + 2 * u) / 2, 2 * L + u};
    default:  // ':' upper dot
        return {x + (4 * u + L / 2 + 2 * u) / 2, L};
    }
}

// The cells of "12:34" start at 0, 61, 104, 142 and 203. A digit followed by a digit advances by L
// + 4 * u = 61, the digit before the colon by only L + u = 43, and the colon by L + 1 = 38. Each
// probe names a cell and a segment that must be lit or unlit.
TEST_F(ItemControlsTest, CounterLightsTheSegmentsOfTheTableOverUnlitEights)
{
    // Height 100: unit 6, segment length 37, pen 10.
    constexpr int u = 6;
    constexpr int L = 37;
    const COLORREF lit = RGB(200, 0, 0);
    const COLORREF unlit = RGB(66, 0, 0);
    const COLORREF black = RGB(0, 0, 0);
    // x repeats the start of the character's cell, so a wrong advance fails the probes of the
    // characters after it as well.
    struct SProbe {
        int x;
        char segment;
        COLORREF colour;
    };
    const struct {
        const char* what;
        std::string text;
        // "%2d" turns 5 into a space and the digit, so the 5 stands in the second cell at L + 4 *
        // u, and the first cell shows unlit segments only.
        int value;  // for SetValue(value, true, "%2d") when text is empty
        std::vector<SProbe> probes;
    } cases[] = {
        {"12:34: the colon advances by u + L, the digit after it by L + 1",
         "12:34",
         0,
         {{0, 'b', lit},
          {0, 'c', lit},
          {0, 'a', unlit},
          {0, 'g', unlit},
          {L + 4 * u, 'a', lit},
          {L + 4 * u, 'g', lit},
          {L + 4 * u, 'c', unlit},
          {2 * L + 5 * u, ':', lit},
          {2 * L + 5 * u, '.', lit},
          {3 * L + 5 * u + 1, 'a', lit},
          {3 * L + 5 * u + 1, 'e', unlit},
          {4 * L + 9 * u + 1, 'f', lit},
          {4 * L + 9 * u + 1, 'a', unlit}}},
        {"7 over an unlit 8",
         "7",
         0,
         {{0, 'a', lit},
          {0, 'b', lit},
          {0, 'c', lit},
          {0, 'd', unlit},
          {0, 'e', unlit},
          {0, 'f', unlit},
          {0, 'g', unlit}}},
        {"a space of %2d gets only the unlit 8",
         "",
         5,
         {{0, 'a', unlit},
          {0, 'g', unlit},
          {0, 'd', unlit},
          {L + 4 * u, 'a', lit},
          {L + 4 * u, 'f', lit},
          {L + 4 * u, 'b', unlit},
          {L + 4 * u, 'e', unlit}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZTLCounter counter;
        // The height must stay 100, as u and L are worked out for it. The last cell of "12:34"
        // starts at 203, so its right segments at 246 still fit a width of 300.
        counter.resize(300, 100);
        if (c.text.empty())
            counter.SetValue(c.value, true, "%2d");
        else
            counter.SetText(c.text);
        const QImage image = counter.grab().toImage();
        for (const SProbe& probe : c.probes) {
            const QPoint at = SegmentMiddle(probe.segment, probe.x, u, L);
            EXPECT_EQ(FromQColor(image.pixelColor(at)), probe.colour)
                << "segment " << probe.segment << " at " << probe.x;
        }
        // Between the digits stays the background.
        EXPECT_EQ(FromQColor(image.pixelColor(L / 2, L + 3 * u - 2 * u)), black);
    }
    CZTLCounter counter;
    counter.resize(300, 100);
    counter.SetText("12:34");
    counter.show();
    SaveScreenshot(counter, "ZTLCounter");
    // The probe below is segment 'a' of the digit 1, which the digit never lights. It therefore
    // shows the background while unlit segments are off, and the unlit colour itself once they are
    // on again.
    counter.SetShowUnlit(false);
    counter.SetColours(RGB(0, 200, 0), RGB(0, 0, 0));
    EXPECT_EQ(FromQColor(counter.grab().toImage().pixelColor(SegmentMiddle('a', 0, u, L))), black);
    counter.SetShowUnlit(true);
    counter.SetUnlitColour(RGB(0, 30, 0));
    EXPECT_EQ(FromQColor(counter.grab().toImage().pixelColor(SegmentMiddle('a', 0, u, L))), RGB(0, 30, 0));
}

TEST_F(ItemControlsTest, TabsDrawTheirTextCutAndTheirPosition)
{
    CZTLTabCtrl tabs;
    tabs.addTab(QStringLiteral("General"));
    // Far longer than a tab label needs to be: its drawn text has to end at MAX_TEXT characters,
    // while the short label next to it stays whole.
    tabs.addTab(QString(250, u'W'));
    tabs.addTab(QStringLiteral("Borders"));
    EXPECT_EQ(tabs.GetDrawnText(1).size(), CZTLTabCtrl::MAX_TEXT);
    EXPECT_EQ(tabs.GetDrawnText(0), QStringLiteral("General"));
    EXPECT_FALSE(tabs.IsBottom());
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGreen);
    tabs.setTabIcon(0, QIcon(icon));
    tabs.resize(500, tabs.sizeHint().height());
    tabs.show();
    SaveScreenshot(tabs, "ZTLTabCtrl");

    CZTLTabCtrl bottom;
    bottom.setShape(QTabBar::RoundedSouth);
    // Called by hand once the shape is set; the bottom position is read only after both steps.
    bottom.PreSubclassWindow();
    EXPECT_TRUE(bottom.IsBottom());
    bottom.addTab(QStringLiteral("Cells"));
    bottom.addTab(QStringLiteral("Table"));
    bottom.SetColours(RGB(255, 255, 255), RGB(0, 0, 128));
    bottom.setTabIcon(1, QIcon(icon));
    // Two short labels leave the right end of 300 pixels bare, which the pixel check at the last
    // column depends on.
    bottom.resize(300, bottom.sizeHint().height());
    bottom.show();
    SaveScreenshot(bottom, "ZTLTabCtrlBottom");
    // The background colour fills what no tab covers.
    const QImage image = bottom.grab().toImage();
    EXPECT_EQ(FromQColor(image.pixelColor(image.width() - 1, 0)), RGB(255, 255, 255));
}

uint32_t Address(const char* dotted)
{
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

TEST_F(ItemControlsTest, ConnectionListOrdersByHeldAddressWithTheManualEntryLast)
{
    constexpr unsigned picture = 231;
    CZTLConnectionListBox list;
    list.resize(420, 300);
    list.AddConnection(picture, "Camera server", "Finish line", Address("10.0.0.2"), 5100, 7);
    list.AddManualEntry(picture, "Other server", "Type its name", 5200);
    list.AddConnection(picture, "Camera server", "Start line", Address("192.168.1.1"), 5100, 8);
    // The address is already listed, so this entry is ignored despite its other name and port. The
    // port read below stays 5100, that of the first entry.
    list.AddConnection(picture, "Duplicate", "Not listed", Address("10.0.0.2"), 9999, 9);
    list.AddManualEntry(picture, "Second manual", "Not listed", 9999);
    ASSERT_EQ(list.GetCount(), 3);
    // Held in network order, so the last part of the dotted form weighs most.
    EXPECT_EQ(list.GetItem(0)->GetId(), static_cast<int>(Address("192.168.1.1")));
    EXPECT_EQ(list.GetItem(1)->GetId(), static_cast<int>(Address("10.0.0.2")));
    EXPECT_EQ(list.GetItem(2)->GetId(), 0);
    EXPECT_EQ(static_cast<CZTLConnectionListItem*>(list.GetItem(1))->GetPort(), 5100);

    uint32_t address = 0;
    uint16_t port = 0;
    list.SelectItemById(static_cast<int>(Address("10.0.0.2")));
    list.UpdateEdit();
    // The list has not been shown yet, so isVisible() would be false in any case. isVisibleTo()
    // tells whether the edit itself is hidden.
    EXPECT_FALSE(list.GetEdit()->isVisibleTo(&list));
    ASSERT_TRUE(list.GetSelectedAddress(address, port));
    EXPECT_EQ(address, Address("10.0.0.2"));
    EXPECT_EQ(port, 5100);

    list.show();
    // Id 0 selects the manual entry, which brings up the edit. It stays selected for the typed
    // addresses at the end of the test.
    list.SelectItemById(0);
    list.UpdateEdit();
    ASSERT_TRUE(list.GetEdit()->isVisibleTo(&list));
    EXPECT_EQ(list.GetEdit()->geometry().topLeft(), QPoint(70, list.GetItemRect(2).top() + 40));
    list.GetEdit()->setText(QStringLiteral("timing-pc"));
    SaveScreenshot(list, "ZTLConnectionListBox");
    // Every entry's picture, drawn off-screen at its own place (not only the first entry's).
    const QImage shown = list.grab().toImage();
    for (int row = 0; row < 3; ++row) {
        // Row rectangles are relative to the viewport, while the grabbed image covers the whole
        // list with its frame, so the point is mapped first. The probe lies 34 to the right and 29
        // down from the row's corner; the background is taken 300 further right.
        const QPoint centre = list.viewport()->mapTo(&list, list.GetItemRect(row).topLeft()) + QPoint(10 + 24, 5 + 24);
        const QColor background = shown.pixelColor(centre + QPoint(300, 0));
        EXPECT_NE(shown.pixelColor(centre), background) << "row " << row;
        // Being different from the background is not enough: blue must be more than twice red,
        // which ties the pixel to the picture's colour.
        EXPECT_GT(shown.pixelColor(centre).blue(), 2 * shown.pixelColor(centre).red()) << "row " << row;
    }

    // A bare number counts as a whole address, so "127" means 0.0.0.127. Text that cannot be a
    // host name gives false.
    const struct {
        const char* typed;
        bool found;
        uint32_t address;
    } typed[] = {
        {"10", false, 0},  // would resolve as 0.0.0.10: 2 characters are never looked up
        {"", false, 0},          {"127", true, Address("0.0.0.127")}, {"127.0.0.1", true, Address("127.0.0.1")},
        {"bad host;", false, 0},
    };
    for (const auto& t : typed) {
        SCOPED_TRACE(t.typed);
        list.GetEdit()->setText(QString::fromLatin1(t.typed));
        // Set to values no successful row expects, so a match proves that the call wrote both
        // results.
        address = 1;
        port = 0;
        EXPECT_EQ(list.GetSelectedAddress(address, port), t.found);
        if (t.found) {
            EXPECT_EQ(address, t.address);
            EXPECT_EQ(port, 5200);
        }
    }
}

// The lookup blocks its caller until there is an answer, yet timers must go on firing meanwhile. A
// 10 ms timer counts its ticks and measures the longest pause between two of them.
TEST_F(ItemControlsTest, TypedHostNamesResolveWhileTheWindowThreadRuns)
{
    CZTLConnectionListBox list;
    list.AddManualEntry(231, "Other server", "Type its name", 5200);
    int ticks = 0;
    qint64 longestGap = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        // restart() returns the milliseconds since the last tick and begins the next measurement
        // in the same step.
        longestGap = std::max(longestGap, gap.restart());
    });
    timer.start(10);

    uint32_t address = 0;
    uint16_t port = 0;
    list.GetEdit()->setText(QStringLiteral("localhost"));
    ASSERT_TRUE(list.GetSelectedAddress(address, port));
    EXPECT_EQ(address, Address("127.0.0.1"));

    // A name no resolver knows: false within the bound, and the timer kept running meanwhile.
    QElapsedTimer clock;
    clock.start();
    // Counting starts again, so the ticks checked below belong to this lookup. The top-level name
    // "invalid" is reserved and never resolves.
    ticks = 0;
    gap.restart();
    list.GetEdit()->setText(QStringLiteral("no-such-timing-host.invalid"));
    EXPECT_FALSE(list.GetSelectedAddress(address, port));
    EXPECT_LT(clock.elapsed(), 4000);
    // A resolver that refuses at once may leave the 10 ms timer no chance to fire, so the ticks
    // are judged only when the lookup took noticeably long.
    if (clock.elapsed() > 100) {
        EXPECT_GT(ticks, 0);
        EXPECT_LT(longestGap, 200);
    }
}

// A page whose answers the test sets; it counts what the frame asked.
class CTestPage : public CZTLWizardPageCallback {
public:
    CTestPage(QWidget* parent, std::string title) : CZTLWizardPageCallback(0, parent), m_title(std::move(title))
    {
        // Uses m_title, as the parameter has been moved from by now. The label is a child of the
        // page and is deleted with it.
        auto* label = new QLabel(QString::fromStdString("Page " + m_title), this);
        label->move(10, 10);
    }
    void Activate(bool active) override { m_bActive = active; }
    bool IsSkipped() override { return m_bSkipped; }
    // Counts every request, refused or not, so a test can tell a page that was asked and refused
    // from one that was never asked.
    bool Validate() override
    {
        ++m_validations;
        return m_bValid;
    }
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return m_bCancel; }
    bool IsFinish() override { return m_bFinish; }
    bool AutoAdvance() override { return m_bAuto; }
    std::string GetTitle() override { return m_title; }
    std::string GetSubtitle() override { return "About " + m_title; }

    // The defaults describe an ordinary middle page: valid, cancellable, neither skipped nor
    // finishing. Tests change single flags while the wizard is running, and the frame asks for
    // them again.
    std::string m_title;
    bool m_bActive = false;
    bool m_bSkipped = false;
    bool m_bValid = true;
    bool m_bCancel = true;
    bool m_bFinish = false;
    bool m_bAuto = false;
    int m_validations = 0;
};

class CTestWizard : public CZTLWizardDialog {
public:
    explicit CTestWizard(int pages) : m_count(pages) {}
    // The index is not checked, and m_made stays empty until the pages are made, so call it only
    // after Create().
    CTestPage* Page(int index) const { return m_made[static_cast<std::size_t>(index)]; }
    QPushButton* Button(int id) const { return GetDlgItem<QPushButton>(id); }
    // Borrowed pointers: the pages are made with the wizard as their parent, which deletes them.
    std::vector<CTestPage*> m_made;

protected:
    void CreatePages() override
    {
        // There are four titles, so a wizard may have at most four pages.
        const char* titles[] = {"Event", "Timeline", "Grid", "Summary"};
        for (int i = 0; i < m_count; ++i) {
            auto* page = new CTestPage(this, titles[i]);
            m_made.push_back(page);
            AddPage(page);
        }
    }

private:
    int m_count;
};

// With a single page the next button reads OK and Back is hidden. The first click meets an invalid
// page and leaves the wizard open, the second closes it, which makes two validations, one for each
// click.
TEST_F(ItemControlsTest, WizardOfOnePageClosesWithOkWithoutBack)
{
    CTestWizard wizard(1);
    wizard.Create();
    wizard.show();
    EXPECT_EQ(wizard.Button(CZTLWizardDialog::ID_NEXT)->text(), QStringLiteral("OK"));
    EXPECT_FALSE(wizard.Button(CZTLWizardDialog::ID_BACK)->isVisible());
    wizard.Page(0)->m_bValid = false;
    QTest::mouseClick(wizard.Button(CZTLWizardDialog::ID_NEXT), Qt::LeftButton);
    EXPECT_TRUE(wizard.isVisible());
    wizard.Page(0)->m_bValid = true;
    QTest::mouseClick(wizard.Button(CZTLWizardDialog::ID_NEXT), Qt::LeftButton);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), IDOK);
    EXPECT_EQ(wizard.Page(0)->m_validations, 2);
}

TEST_F(ItemControlsTest, WizardSkipsBothWaysFinishesAndAdvancesByItself)
{
    CTestWizard wizard(4);
    wizard.Create();
    wizard.show();
    SaveScreenshot(wizard, "ZTLWizardDialog");
    EXPECT_EQ(wizard.GetDlgItem<QLabel>(CZTLWizardDialog::ID_TITLE)->text(), QStringLiteral("Event"));
    EXPECT_FALSE(wizard.Button(CZTLWizardDialog::ID_BACK)->isEnabled());
    EXPECT_EQ(wizard.Button(CZTLWizardDialog::ID_NEXT)->text(), QStringLiteral("Next >"));

    // Skipped pages are passed over forwards and back.
    wizard.Page(1)->m_bSkipped = true;
    wizard.Page(2)->m_bSkipped = true;
    QTest::mouseClick(wizard.Button(CZTLWizardDialog::ID_NEXT), Qt::LeftButton);
    EXPECT_EQ(wizard.GetCurrentIndex(), 3);
    EXPECT_TRUE(wizard.Page(3)->m_bActive);
    EXPECT_FALSE(wizard.Page(0)->m_bActive);
    EXPECT_TRUE(wizard.Page(3)->isVisible());
    EXPECT_FALSE(wizard.Page(0)->isVisible());
    wizard.Back();
    EXPECT_EQ(wizard.GetCurrentIndex(), 0);
    wizard.Page(1)->m_bSkipped = false;
    wizard.Page(2)->m_bSkipped = false;

    // A page that advances by itself moves on at the next poll, without being validated.
    wizard.Page(0)->m_validations = 0;
    wizard.Page(0)->m_bAuto = true;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.GetCurrentIndex() == 1; }, 1000));
    EXPECT_LT(clock.elapsed(), 300);  // one 100 ms poll, with room for a loaded machine
    EXPECT_EQ(wizard.Page(0)->m_validations, 0);
    wizard.Page(0)->m_bAuto = false;
    EXPECT_EQ(wizard.GetDlgItem<QLabel>(CZTLWizardDialog::ID_TITLE)->text(), QStringLiteral("Timeline"));

    // The close box is ignored where the page neither finishes nor allows cancel.
    wizard.Page(1)->m_bCancel = false;
    // The flag alone does not change the buttons at once, so they are refreshed before the Cancel
    // button is checked.
    wizard.UpdateButtons();
    EXPECT_FALSE(wizard.Button(IDCANCEL)->isEnabled());
    wizard.close();
    EXPECT_TRUE(wizard.isVisible());

    // A finishing page reads Finish and closes with OK once it validates.
    wizard.Page(1)->m_bFinish = true;
    wizard.UpdateButtons();
    EXPECT_EQ(wizard.Button(CZTLWizardDialog::ID_NEXT)->text(), QStringLiteral("Finish"));
    SaveScreenshot(wizard, "ZTLWizardDialogFinish");
    wizard.Page(1)->m_bValid = false;
    QTest::mouseClick(wizard.Button(CZTLWizardDialog::ID_NEXT), Qt::LeftButton);
    EXPECT_TRUE(wizard.isVisible());
    wizard.Page(1)->m_bValid = true;
    QTest::mouseClick(wizard.Button(CZTLWizardDialog::ID_NEXT), Qt::LeftButton);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), IDOK);
}

// On the last page an automatic step means closing the wizard, and there the page is validated,
// unlike the automatic step between pages. A refusal does not end the polling.
TEST_F(ItemControlsTest, WizardAutoAdvanceOnTheLastPageClosesOnlyWhenValid)
{
    CTestWizard wizard(4);
    wizard.Create();
    wizard.show();
    for (int i = 0; i < 3; ++i)
        wizard.Next(true);
    ASSERT_EQ(wizard.GetCurrentIndex(), 3);
    wizard.Page(3)->m_bValid = false;
    wizard.Page(3)->m_bAuto = true;
    // Two refused validations prove that the wizard asked again after the first refusal and still
    // stayed open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.Page(3)->m_validations >= 2; }, 2000));
    EXPECT_TRUE(wizard.isVisible());
    wizard.Page(3)->m_bValid = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard.isVisible(); }, 2000));
    EXPECT_EQ(wizard.result(), IDOK);
    // The close box cancels on a page that allows it.
    CTestWizard other(2);
    other.Create();
    other.show();
    other.close();
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(other.result(), IDCANCEL);
}

// A list that takes drops and keeps who dropped on which row.
class CDropList : public CZTLListCtrl {
public:
    CDropList()
    {
        // The list stores no rows of its own; it gets their text from GetDispInfo, and
        // SetItemCount alone makes the six rows.
        SetOwnerData(true);
        DefineColumn(1, "Name", "lgHeader_Name", "", LVCFMT_LEFT, 200, true);
        LoadColumnSettings("treedrops");
        SetItemCount(6);
        resize(260, 200);
    }
    int GetDispInfo(LVITEMW* item) const override
    {
        item->pszText = QStringLiteral("Row %1").arg(item->iItem);
        return 1;
    }
    void OnDrop(QWidget* source) override
    {
        // The highlight is recorded before the base class handles the drop, because it names the
        // target row only while the drag is still going on.
        m_drops.push_back({source, GetDropHighlight()});
        CZTLListCtrl::OnDrop(source);
    }
    std::vector<std::pair<QWidget*, int>> m_drops;
};

class CDropTree : public CZTLTreeCtrl {
public:
    CDropTree()
    {
        // "Event" gets index 0 and "Run 1" to "Run 3" get the indices 1 to 3, so a test's index
        // matches the number in the name.
        for (const char* name : {"Event", "Run 1", "Run 2", "Run 3"})
            addTopLevelItem(new QTreeWidgetItem(QStringList(QString::fromLatin1(name))));
        resize(260, 200);
    }
    bool CanDrag(QTreeWidgetItem* item) override
    {
        // The base class runs first and its answer is not used, so the drag text and the refusal
        // of "Event" set here are the ones that count.
        CZTLTreeCtrl::CanDrag(item);
        m_strDragText = item->text(0).toStdString();
        return item->text(0) != QStringLiteral("Event");
    }
    void OnDrop(QWidget* source) override
    {
        m_drops.push_back({source, GetDropHighlight()});
        CZTLTreeCtrl::OnDrop(source);
    }
    QPoint ItemPoint(int index) const { return viewport()->mapToGlobal(visualItemRect(topLevelItem(index)).center()); }
    std::vector<std::pair<QWidget*, QTreeWidgetItem*>> m_drops;
};

// Sends the event straight to the given viewport, even when the point lies over another window,
// just as a grabbed mouse keeps reporting to the widget where the drag began. buttons is the state
// after the event, so a release of the left button passes NoButton.
void MouseAt(QWidget* viewport, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
             const QPoint& screen)
{
    QMouseEvent event(type, viewport->mapFromGlobal(screen), screen, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

Qt::CursorShape DragCursor()
{
    // An application without an override cursor returns null. BitmapCursor then stands for none,
    // as the tests compare only with the arrow and the forbidden shape.
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::BitmapCursor;
}

// One tree is the source, the list is a target, and the second tree refuses drops until the last
// part. The windows are 260 wide and start at 0, 300 and 600, so they do not overlap and each
// screen point has one window under it.
TEST_F(ItemControlsTest, TreeAndListDragOntoEachOther)
{
    CDropTree tree;
    CDropList list;
    CDropTree refusing;
    tree.move(0, 0);
    list.move(300, 0);
    refusing.move(600, 0);
    for (QWidget* w : {static_cast<QWidget*>(&tree), static_cast<QWidget*>(&list), static_cast<QWidget*>(&refusing)}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    QWidget* view = tree.viewport();
    // Presses on the item and moves 20 pixels with the button held, which is far enough to begin a
    // drag if the tree allows one.
    auto startTreeDrag = [&](int index) {
        MouseAt(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, tree.ItemPoint(index));
        MouseAt(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, tree.ItemPoint(index) + QPoint(0, 20));
    };
    auto rowPoint = [&](int row) {
        return list.viewport()->mapToGlobal(list.GetItemRect(row).topLeft() + QPoint(30, list.GetRowHeight() / 2));
    };

    // Drag disabled, then an item the tree refuses: no drag starts.
    startTreeDrag(1);
    EXPECT_FALSE(tree.IsDragging());
    // Each attempt ends with a release, so the next press does not start with a button still held.
    MouseAt(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, tree.ItemPoint(1));
    tree.SetDragEnabled(true);
    startTreeDrag(0);
    EXPECT_FALSE(tree.IsDragging());
    MouseAt(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, tree.ItemPoint(0));

    // Tree to list: the list highlights the row under the pointer and gets the drop.
    list.SetDropEnabled(true);
    startTreeDrag(2);
    ASSERT_TRUE(tree.IsDragging());
    ASSERT_NE(tree.GetDragImage(), nullptr);
    MouseAt(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, rowPoint(3));
    EXPECT_EQ(list.GetDropHighlight(), 3);
    EXPECT_EQ(DragCursor(), Qt::ArrowCursor);
    // The second tree has not enabled drops yet, so the cursor must turn to forbidden and no item
    // may be highlighted.
    MouseAt(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, refusing.ItemPoint(1));
    EXPECT_EQ(DragCursor(), Qt::ForbiddenCursor);
    EXPECT_EQ(refusing.GetDropHighlight(), nullptr);
    // Moves back to the list on another row, so the recorded drop on row 4 proves that the
    // highlight followed the pointer and did not stay on row 3.
    MouseAt(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, rowPoint(4));
    SaveScreenshot(list, "ZTLTreeCtrlDropOnList");
    MouseAt(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, rowPoint(4));
    ASSERT_EQ(list.m_drops.size(), 1u);
    EXPECT_EQ(list.m_drops[0].first, &tree);
    EXPECT_EQ(list.m_drops[0].second, 4);
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The right button cancels: no drop.
    startTreeDrag(3);
    MouseAt(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, rowPoint(1));
    EXPECT_EQ(list.GetDropHighlight(), 1);
    MouseAt(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, rowPoint(1));
    MouseAt(view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, rowPoint(1));
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(list.GetDropHighlight(), -1);
    // The left button is still down after the cancel. Letting it go must not count as a drop, so
    // the list keeps its single one from before.
    MouseAt(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, rowPoint(1));
    EXPECT_EQ(list.m_drops.size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // List to tree: the tree under the pointer highlights its item and gets the drop.
    list.SetDragEnabled(true);
    refusing.SetDropEnabled(true);
    QWidget* rows = list.viewport();
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rows->mapFromGlobal(rowPoint(2)));
    MouseAt(rows, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, rowPoint(2));
    MouseAt(rows, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, rowPoint(2) + QPoint(0, 20));
    ASSERT_TRUE(list.IsDragging());
    MouseAt(rows, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, refusing.ItemPoint(2));
    EXPECT_EQ(refusing.GetDropHighlight(), refusing.topLevelItem(2));
    // A repeated move over one item must leave the highlight on, not toggle it.
    MouseAt(rows, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, refusing.ItemPoint(2));  // the same item again
    EXPECT_EQ(refusing.GetDropHighlight(), refusing.topLevelItem(2));
    SaveScreenshot(refusing, "ZTLTreeCtrlDropHighlight");
    MouseAt(rows, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, refusing.ItemPoint(2));
    ASSERT_EQ(refusing.m_drops.size(), 1u);
    EXPECT_EQ(refusing.m_drops[0].first, &list);
    EXPECT_EQ(refusing.m_drops[0].second, refusing.topLevelItem(2));
    EXPECT_EQ(refusing.GetDropHighlight(), nullptr);
    EXPECT_FALSE(list.IsDragging());
}

// Collects standard output only; callers append 2>&1 to get error messages too. If the pipe cannot
// be opened the result is empty, and the exit status is not reported.
std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        // Reads until fread returns 0, appending by length, so output longer than the buffer or
        // containing zero bytes is kept whole.
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        ::pclose(pipe);
    }
    return output;
}

TEST_F(ItemControlsTest, ImagesKeepTheirFormatsAndTheLastTypeSaved)
{
    EXPECT_EQ(CZTLImage::GetPattern(2), QString());
    EXPECT_EQ(CZTLImage::GetPattern(4), QStringLiteral("*.png"));
    EXPECT_EQ(CZTLImage::BuildFilter(true), QStringLiteral("BMP files|*.bmp|JPG files|*.jpg;*.jpeg|PNG files|*.png||"));

    TempFolder folder("images");
    CZTLImage image(64, 48, 24, CXIMAGE_FORMAT_JPG);
    // Paints a gradient so that the JPEG has real colour content. The largest values are 252, 235
    // and 220, all within the range of a colour channel.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.GetImage().setPixelColor(x, y, QColor(x * 4, y * 5, (x + y) * 2));
    ASSERT_TRUE(image.Save(folder.File("photo.jpg"), CXIMAGE_FORMAT_JPG));
    // Needs ImageMagick's identify. Quality 100 and equal 1x1 sampling mean the colour channels
    // are stored at full resolution.
    const std::string verbose = CommandOutput("identify -verbose '" + folder.File("photo.jpg") + "' 2>&1");
    EXPECT_NE(verbose.find("Quality: 100"), std::string::npos) << verbose.substr(0, 400);
    EXPECT_NE(verbose.find("sampling-factor: 1x1,1x1,1x1"), std::string::npos);
    CZTLImage readBack(CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(readBack.Load(folder.File("photo.jpg")));
    EXPECT_EQ(readBack.GetImage().size(), QSize(64, 48));

    // Saved once as PNG, the next save dialog opens on PNG; the folder of the process stays.
    const std::string profile = AppProfile().GetPath();
    // Points the profile into the temporary folder, so the remembered image type starts out unset
    // and the user's own settings stay untouched. The old path is put back at the end.
    AppProfile().SetPath(folder.File("Ravelo.ini"));
    const QString before = QDir::currentPath();
    // Armed before SaveWithDialog, because that call does not return until the dialog is closed.
    // With nothing remembered yet, the dialog starts on BMP.
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("BMP files (*.bmp)"));
        SaveScreenshot(*dialog, "ZTLImageSaveDialog");
        dialog->selectNameFilter(QStringLiteral("PNG files (*.png)"));
        // The name is chosen without an extension; the file is looked up below as chart.png, so
        // the selected filter supplies it.
        ChooseFile(dialog, folder.File("chart"));
    });
    image.SaveWithDialog(folder.File("photo"));
    EXPECT_EQ(AppProfile().GetProfileInt("General", "LastImageType", 1), static_cast<int>(CXIMAGE_FORMAT_PNG));
    const std::string saved = CommandOutput("identify -format '%m %wx%h' '" + folder.File("chart.png") + "' 2>&1");
    EXPECT_EQ(saved, "PNG 64x48");
    QString filter;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        // Only noted here and compared after the dialog is gone. Rejecting it saves nothing but
        // lets the call return.
        filter = dialog->selectedNameFilter();
        dialog->reject();
    });
    image.SaveWithDialog(folder.File("again"));
    EXPECT_EQ(filter, QStringLiteral("PNG files (*.png)"));
    EXPECT_EQ(QDir::currentPath(), before);
    AppProfile().SetPath(profile);
}

// Refuses every folder but one named "results".
class CResultsFolderPicker : public CZTLDirDialog {
public:
    bool IsFolderValid(const char* path, QString& status) override
    {
        // fileName() is the part after the last slash, so a path ending in a slash gives an empty
        // name and is refused.
        const bool valid = QFileInfo(QString::fromUtf8(path)).fileName() == QStringLiteral("results");
        status = valid ? QString() : QStringLiteral("Not a results folder");
        return valid;
    }
};

TEST_F(ItemControlsTest, FolderPickerOpensOnTheStartFolderAndRefusesRejectedFolders)
{
    TempFolder folder("folders");
    QDir(QString::fromStdString(folder.Path())).mkpath(QStringLiteral("results"));
    QDir(QString::fromStdString(folder.Path())).mkpath(QStringLiteral("other"));
    CResultsFolderPicker picker;
    // The start folder carries a trailing backslash and a space. The dialog must still open on the
    // plain folder, so both have to be removed first.
    picker.m_strInitialFolder = QString::fromStdString(folder.Path()) + QStringLiteral("\\ ");
    picker.m_strPrompt = QStringLiteral("Select the results folder");
    picker.m_bStatusText = 1;
    bool refused = false;
    QString opened;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        opened = dialog->directory().absolutePath();
        dialog->selectFile(QString::fromStdString(folder.File("other")));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own handling still runs.
        static_cast<QDialog*>(dialog)->accept();
        // A refused folder leaves the dialog open, which is what tells a refusal from an accepted
        // choice here.
        refused = dialog->isVisible();
        SaveScreenshot(*dialog, "ZTLDirDialog");
        dialog->selectFile(QString::fromStdString(folder.File("results")));
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(picker.Browse(nullptr));
    EXPECT_EQ(opened, QString::fromStdString(folder.Path()));
    EXPECT_TRUE(refused);
    EXPECT_EQ(picker.m_strPath, QString::fromStdString(folder.File("results")));

    // Below a root: a start folder outside it opens on the root, the parent cannot be entered or
    // chosen, a folder inside can.
    QDir(QString::fromStdString(folder.File("results"))).mkpath(QStringLiteral("2026"));
    CZTLDirDialog rooted;
    rooted.m_strRoot = QString::fromStdString(folder.File("results"));
    rooted.m_strInitialFolder = QString::fromStdString(folder.File("other"));
    QString rootOpened;
    QString afterParent;
    bool parentRefused = false;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        rootOpened = dialog->directory().absolutePath();
        dialog->setDirectory(QString::fromStdString(folder.Path()));
        // The signal is sent by hand to act as a user who has just entered the parent folder. The
        // directory read next must be the root again.
        Q_EMIT dialog->directoryEntered(QString::fromStdString(folder.Path()));
        afterParent = dialog->directory().absolutePath();
        dialog->selectFile(QString::fromStdString(folder.File("other")));
        static_cast<QDialog*>(dialog)->accept();
        parentRefused = dialog->isVisible();
        // Typed, as the file model lists the folder only later.
        dialog->setDirectory(QString::fromStdString(folder.File("results")));
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("2026"));
        static_cast<QDialog*>(dialog)->accept();
        // Closes a dialog that did not accept the folder. Otherwise Browse would never return and
        // the test would hang instead of failing.
        if (dialog->isVisible())
            dialog->reject();
    });
    ASSERT_TRUE(rooted.Browse(nullptr));
    EXPECT_EQ(rootOpened, QString::fromStdString(folder.File("results")));
    EXPECT_EQ(afterParent, QString::fromStdString(folder.File("results")));
    EXPECT_TRUE(parentRefused);
    EXPECT_EQ(rooted.m_strPath.toStdString(), folder.File("results/2026"));

    // No callback is armed, as a root that does not exist must make Browse return false without
    // waiting for an answer.
    CZTLDirDialog missing;
    missing.m_strRoot = QString::fromStdString(folder.File("missing"));
    EXPECT_FALSE(missing.Browse(nullptr));
}

}  // namespace
}  // namespace ravelo::test
