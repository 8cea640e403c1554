// The report list on screen (offscreen): its columns read back from "Ravelo.ini", sorting by header
// clicks, the selection across re-sorts, the header menu, the exports read back by Python's csv and
// XML readers and by xmllint, the interactive export through its file dialog, drag and drop between
// lists of two windows, the column chooser, and the print-out on PDF pages read by poppler.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLColumnDialog.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLPrintout.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TextConversion.h"
#include "platform/MessageBox.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// The data behind one row. The defaults give black text on white and no pictures, so an untouched
// entry exports with a single colour pair. The cells are found by column key and not by position
// on screen, so a hidden column still keeps its text here.
struct SEntry {
    // The row's identity, which stays with it when sorting moves it. Competitors gives 1000 + i,
    // so after a sort a test can tell which object sits in a row.
    int key = 0;
    std::vector<std::string> cells;  // by column key - 1
    // Rows with equal text in sequence share one group line in the CSV, text and HTML exports. An
    // empty text at the start of a list gives no group line.
    std::string group;
    COLORREF text = RGB(0, 0, 0);
    COLORREF back = RGB(255, 255, 255);
    int image = -1;           // the first column's picture
    int nameImage = -1;       // the name column's picture, asked for with the image flag
    bool nameFlagged = true;  // whether the name's picture comes with the image flag
};

// A list in virtual mode over entries, sorted by the sort column's cell text, with the drops it
// sees recorded.
class CTestList : public CZTLListCtrl {
public:
    struct SDrop {
        QWidget* source;
        int highlight;
    };

    CTestList()
    {
        // In virtual mode the list holds just a row count and asks GetDispInfo for texts and
        // pictures, so m_entries must have an entry for each counted row.
        SetOwnerData(true);
        resize(560, 300);
    }
    void Fill(std::vector<SEntry> entries)
    {
        // The entries are put in place before the count, so a row asked for while the new count is
        // taken already has its entry.
        m_entries = std::move(entries);
        SetItemCount(static_cast<int>(m_entries.size()));
    }
    const SEntry& Entry(int row) const { return m_entries[row]; }

    int GetDispInfo(LVITEMW* item) const override
    {
        // iSubItem is a column index among the shown columns, and its parameter is the column key.
        // With keys 1, 2 and 4 shown, index 2 gives key 4 and so cell 3. A cell past the end of a
        // short entry reads as empty text.
        const size_t cell = GetColumnParam(item->iSubItem) - 1;
        const auto& cells = m_entries[item->iItem].cells;
        item->pszText = cell < cells.size() ? QString::fromStdString(cells[cell]) : QString();
        const SEntry& entry = m_entries[item->iItem];
        // This picture goes by index 0, so it belongs to whichever column holds that index, while
        // the name's picture below goes by key 2.
        if (item->iSubItem == 0)
            item->iImage = entry.image;
        // The picture number is filled in with or without LVIF_IMAGE. That lets the picture test
        // check that a number given without the flag is not painted.
        if (GetColumnParam(item->iSubItem) == 2 && entry.nameImage >= 0) {
            item->iImage = entry.nameImage;
            if (entry.nameFlagged)
                item->mask |= LVIF_IMAGE;
        }
        return 1;
    }
    // Sorts the entries themselves, so row numbers change their meaning and the selection has to
    // be carried over by row key. The sort column must be a key of at least 1, and each entry
    // needs that cell, because the access is not checked. Cells compare as text, so "10" comes
    // before "2".
    void ApplySort() override
    {
        ++m_sorts;
        const size_t cell = static_cast<size_t>(m_nSortColumn - 1);
        const bool ascending = m_bSortAscending != 0;
        // Descending order swaps the operands instead of negating the result. Equal cells then
        // still compare as not less, as the sort requires, and they keep their earlier order in
        // both directions.
        std::stable_sort(m_entries.begin(), m_entries.end(), [&](const SEntry& a, const SEntry& b) {
            return ascending ? a.cells[cell] < b.cells[cell] : b.cells[cell] < a.cells[cell];
        });
        // The row count is unchanged by a sort, so the repaint is asked for here to bring the
        // moved entries onto the screen.
        viewport()->update();
    }
    // With m_keys off the base class answers. The re-sort test uses this to show what happens to
    // the selection when a list does not identify its rows.
    int GetRowKey(int row) const override { return m_keys ? m_entries[row].key : CZTLListCtrl::GetRowKey(row); }
    std::string GetGroupText(int row) const override { return m_entries[row].group; }
    // Supplies the colours of a row to both painting and the HTML export. With m_textOnly the
    // background field is left as it came in, which must end up as the list's own background and
    // not as black.
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override
    {
        if (!m_colours)
            return CZTLListCtrl::OnCustomDrawSubItem(draw);
        draw->clrText = m_entries[draw->dwItemSpec].text;
        if (!m_textOnly)
            draw->clrTextBk = m_entries[draw->dwItemSpec].back;
        return 0;
    }
    void OnDrop(QWidget* source) override
    {
        // The highlight is noted before the base class handles the drop, because the list has no
        // highlight left once the drop is over and a later reading would give -1.
        m_drops.push_back({source, m_nDropHighlight});
        CZTLListCtrl::OnDrop(source);
    }
    // Starting at -1 finds the first selected row, and each row found is the start of the next
    // search. The keys are sorted so that the result does not depend on the row order: rows 0 and
    // 3 holding keys 1003 and 1000 give {1000, 1003}.
    std::vector<int> SelectedKeys() const
    {
        std::vector<int> keys;
        for (int row = GetNextSelectedItem(-1); row >= 0; row = GetNextSelectedItem(row))
            keys.push_back(m_entries[row].key);
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    bool m_keys = true;
    bool m_colours = false;
    bool m_textOnly = false;  // with m_colours: the background left as the list's
    int m_sorts = 0;
    std::vector<SDrop> m_drops;
    // "+<row>" or "-<row>" for each change of a row's selection, as notified.
    std::vector<std::string> m_selectionChanges;

protected:
    void NotifyItemChanged(int item, unsigned oldState, unsigned newState) override
    {
        // The exclusive or keeps the bits that differ, so a notice that changes some other state,
        // with the selected bit equal in both, is not recorded. From 0 to LVIS_SELECTED on row 3
        // gives "+3", the way back "-3".
        if (((oldState ^ newState) & LVIS_SELECTED) != 0)
            m_selectionChanges.push_back(((newState & LVIS_SELECTED) != 0 ? "+" : "-") + std::to_string(item));
    }

private:
    std::vector<SEntry> m_entries;
};

// The columns of a results list: No, Name, Laps (not shown by default), 1st Lap/Pos.
void DefineResultColumns(CZTLListCtrl& list)
{
    list.DefineColumn(1, "No", "lgHeader_No", "", LVCFMT_RIGHT, 40, true);
    list.DefineColumn(2, "Name", "lgHeader_Name", "", LVCFMT_LEFT, 160, true);
    list.DefineColumn(3, "Laps", "lgHeader_Laps", "", LVCFMT_RIGHT, 50, false);
    list.DefineColumn(4, "1st Lap/Pos", "lgHeader_FirstLapPos", "", LVCFMT_CENTER, 90, true);
}

// Builds rows whose texts are awkward to export: quotes, a comma, a line break, markup characters
// and a letter outside ASCII. The values repeat in short cycles, so any row can be worked out. For
// i = 2 the cells are "3", "Line\r\nBreak", "12" and "P3 / 1'12", which the export test looks for.
std::vector<SEntry> Competitors(int count)
{
    static const char* const kNames[] = {"Zoë \"Zippy\" Lang", "Smith, John", "Line\r\nBreak", "<&> Racing", "Ann"};
    std::vector<SEntry> entries;
    for (int i = 0; i < count; ++i) {
        SEntry entry;
        entry.key = 1000 + i;
        entry.cells = {std::to_string(i + 1), kNames[i % 5], std::to_string(10 + i % 7),
                       "P" + std::to_string(i % 9 + 1) + " / 1'" + std::to_string(10 + i % 50)};
        // Rows 0 to 24 are in the first group, 25 to 59 in the second and the rest in the third,
        // so 100 rows make three group lines while lists of up to 25 rows have one.
        entry.group = i < 25 ? "Class A" : i < 60 ? "Class \"B\", open" : "Class C";
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The shown column keys in display order.
std::vector<unsigned long> ShownKeys(const CZTLListCtrl& list)
{
    std::vector<unsigned long> keys;
    // GetVisibleColumns gives column indexes in display order. They are turned into keys because
    // an index depends on which columns are shown, while a key stays with its definition.
    for (int column : list.GetVisibleColumns())
        keys.push_back(list.GetColumnParam(column));
    return keys;
}

// Runs answer on the first modal dialog or pop-up of type T that opens within 30 seconds (polled
// from the event loop, since the opener blocks in its own loop).
template <typename T>
void AnswerWhenOpen(std::function<void(T*)> answer)
{
    // The timer has no parent and must outlive this function, which returns before the dialog
    // opens. It deletes itself after the answer or after the last poll.
    auto* timer = new QTimer();
    timer->setInterval(10);
    // The counter is shared because the handler is copied into the connection. At 10 ms a poll,
    // 3000 polls make the 30 seconds; after that the timer gives up without calling the answer.
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, polls] {
        // The pop-up is asked for first, since a menu can be open on top of a modal dialog and is
        // then the one waiting for input.
        QWidget* open = QApplication::activePopupWidget();
        if (open == nullptr)
            open = QApplication::activeModalWidget();
        // A window of another type gives null here and polling goes on. Several waiters can
        // therefore be armed at once, each picking out its own kind of window.
        auto* widget = dynamic_cast<T*>(open);
        // The timer stops before the answer runs. An answer may run the event loop itself, for
        // instance to wait for the dialog to be exposed, and a timer still running would then
        // answer a second time.
        if (widget != nullptr || ++*polls > 3000) {
            timer->stop();
            timer->deleteLater();
        }
        if (widget != nullptr)
            answer(widget);
    });
    timer->start();
}

// Types a name into a file dialog's name field, as an operator does.
void TypeFileName(QFileDialog& dialog, const char* name)
{
    // Events still queued for the dialog are handled before the name goes in, so they do not run
    // after it.
    QCoreApplication::processEvents();
    // "fileNameEdit" is the object name of the name field in Qt's own file dialog, so this depends
    // on Qt's dialog being used and not a native one. The assertion leaves just this helper; the
    // caller goes on and accepts the dialog.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromUtf8(name));
}

// Writes the expected rows for the Python checker as an array of arrays of strings. Two rows {a,
// b} and {c} give [["a","b"],["c"]], and no rows give []. Rows may differ in length, which the
// one-field group lines need.
std::string Json(const std::vector<std::vector<std::string>>& rows)
{
    std::string out = "[";
    for (size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",[" : "[";
        for (size_t c = 0; c < rows[r].size(); ++c)
            out += (c ? ",\"" : "\"") + EscapeJson(rows[r][c]) + "\"";
        out += "]";
    }
    return out + "]";
}

std::string Checker() { return std::string(RAVELO_SOURCE_DIR) + "/tests/console/check_list_exports.py"; }

// Returns one part more than there are separators, so a text that ends in the separator yields an
// empty last part: "a\r\nb\r\n" gives "a", "b" and "". The separator must not be empty, or the
// search would stay at the same place for ever.
std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

size_t Count(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    // The search moves on by one character after a hit, so overlapping hits count as well: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before a widget is made, so this comes before
        // everything else in the fixture.
        QtTestApp();
        // SetUp runs for each test, but the language table is to be registered once in the
        // process, which the static initialiser ensures.
        static const bool registered = RegisterLanguageTable(ControlsLanguageTable());
        (void)registered;
        m_languages.Init(m_environment.Package().GetFolder(CPackage::kFolderProgram));
        m_theme.Build();
        std::filesystem::create_directories(m_environment.DataFolder() + "/Config");
        // The profile is shared by the whole process. Each test points it at a file in its own
        // data folder, and TearDown clears the path so that nothing later reads or writes a folder
        // that is gone.
        AppProfile().SetPath(ProfilePath());
    }
    void TearDown() override { AppProfile().SetPath(""); }

    std::string ProfilePath() const { return m_environment.ConfigFile("Ravelo.ini"); }
    std::string File(const std::string& name) const { return m_environment.DataFolder() + "/" + name; }
    void Show(QWidget& widget)
    {
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }

    TestEnvironment m_environment;
    CLanguages m_languages;
    // Members are destroyed in reverse order. The guard stands after the languages object it
    // points to, so it ends first, and the environment with its folders outlasts them both.
    LanguagesGuard m_languagesGuard{&m_languages};
    CUITheme m_theme;
};

// A list of numbers edited in place: row 2 refuses the edit, at most 5 characters, and only digits
// are taken; each ended edit is written down.
class CNumberList : public CUTF8ListCtrl {
public:
    std::vector<std::string> ended;

protected:
    // The answer true refuses the edit, so row 2 opens no field. The length limit is set on the
    // edit before it is used, which is why typing "1234567" ends as "12345".
    bool NotifyBeginLabelEdit(int item, QLineEdit& edit) override
    {
        edit.setMaxLength(5);
        return item == 2;
    }
    // A null text means the edit was cancelled, while an empty text was entered as such. The call
    // is written down before it is judged, so refused texts appear in the record too.
    bool NotifyEndLabelEdit(int item, const QString* text) override
    {
        ended.push_back(std::to_string(item) + (text != nullptr ? "=" + text->toStdString() : " cancelled"));
        // The test for empty text is needed because all_of is true for an empty range, which would
        // let an empty cell through as digits.
        return text != nullptr && !text->isEmpty() &&
               std::all_of(text->begin(), text->end(), [](QChar c) { return c.isDigit(); });
    }
};

// A row's first cell edited in place: a taken text replaces the cell, a refused or cancelled one
// leaves it, a refused row opens no edit; a longer text is cut to the edit's limit.
TEST_F(ListCtrlTest, LabelEditsReplaceTheFirstCellOnlyWhenTaken)
{
    CNumberList list;
    list.InsertColumnUTF8(0, "Points", LVCFMT_LEFT, 80, 0);
    list.InsertColumnUTF8(1, "Position", LVCFMT_LEFT, 80, 1);
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, QString::number(10 - i), -1);
        list.SetItemText(i, 1, QString::number(i + 1));
    }
    list.resize(300, 120);
    Show(list);
    // Row 2 is turned away by NotifyBeginLabelEdit, while row 3 lies past the three inserted rows.
    // Both give null, so a caller has to check the result before using the edit.
    EXPECT_EQ(list.EditLabel(2), nullptr) << "refused";
    EXPECT_EQ(list.EditLabel(3), nullptr) << "no such row";

    // The cases share one list and build on each other: the refused "x1" must leave the "12345" of
    // the case before it, and the cancelled and the empty edit must leave the "25" of the first
    // case.
    const struct {
        int row;
        const char* typed;
        Qt::Key key;
        const char* ended;
        const char* cell;
    } cases[] = {
        {0, "25", Qt::Key_Return, "0=25", "25"},    {1, "1234567", Qt::Key_Return, "1=12345", "12345"},
        {1, "x1", Qt::Key_Return, "1=x1", "12345"}, {0, "7", Qt::Key_Escape, "0 cancelled", "25"},
        {0, "", Qt::Key_Return, "0=", "25"},
    };
    for (const auto& c : cases) {
        list.ended.clear();
        QLineEdit* edit = list.EditLabel(c.row);
        ASSERT_NE(edit, nullptr) << c.typed;
        EXPECT_EQ(edit->text(), list.GetItemText(c.row, 0)) << "the edit starts with the cell";
        // The field opens with the cell's text, so it is emptied to make the typed keys the whole
        // text.
        edit->clear();
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, c.key);
        EXPECT_EQ(list.ended, std::vector<std::string>{c.ended}) << c.typed;
        EXPECT_EQ(list.GetItemText(c.row, 0).toStdString(), c.cell) << c.typed;
        EXPECT_EQ(list.GetItemText(c.row, 1).toStdString(), std::to_string(c.row + 1)) << "other cells stay";
    }
    // The next edit ends the open one with its text.
    list.ended.clear();
    // Opening the edit on row 1 while row 0 is still being edited must end the first as if it had
    // been confirmed, so "3" is taken. The second is then cancelled, and row 1 keeps its "12345"
    // although "4" stood in the field.
    list.EditLabel(0)->setText("3");
    list.EditLabel(1)->setText("4");
    list.CancelEditLabel();
    EXPECT_EQ(list.ended, (std::vector<std::string>{"0=3", "1 cancelled"}));
    EXPECT_EQ(list.GetItemText(0, 0).toStdString(), "3");
    EXPECT_EQ(list.GetItemText(1, 0).toStdString(), "12345");
}

TEST_F(ListCtrlTest, ColumnSettingsComeFromTheProfileOrTheDefaultsAndAreWrittenBack)
{
    // One stored profile section and what a list must make of it: the shown keys in display order,
    // the widths by column index, and the names line written on saving.
    struct SCase {
        const char* name;
        const char* stored;  // the lines of [listctrl], or none
        std::vector<unsigned long> shown;
        std::vector<int> widths;  // by column index
        const char* namesAfterSave;
    };
    // The stored order and widths are runs of 32-bit numbers in hex, low byte first. In the last
    // case 2C010000 is 0x12C = 300 and 1E000000 is 30, and the order 1, 0 puts the second stored
    // name in front, so keys {2, 1} show as {1, 2}. Three order numbers or one width for two names
    // do not fit and are dropped, leaving the default widths.
    const SCase cases[] = {
        {"nothing stored: the default columns in key order",
         "",
         {1, 2, 4},
         {40, 160, 90},
         "results_internal_names=lgHeader_No|lgHeader_Name|lgHeader_FirstLapPos|"},
        {"no stored name is defined any more",
         "results_internal_names=lgHeader_Gone|lgHeader_Old|\n",
         {1, 2, 4},
         {40, 160, 90},
         "results_internal_names=lgHeader_No|lgHeader_Name|lgHeader_FirstLapPos|"},
        {"stored names in their order, the last without a bar",
         "results_internal_names=lgHeader_Laps|lgHeader_Gone||lgHeader_No\n",
         {3, 1},
         {50, 40},
         "results_internal_names=lgHeader_Laps|lgHeader_No|"},
        {"order and widths of another count are ignored",
         "results_internal_names=lgHeader_Name|lgHeader_No|\nresults_column_order=010000000000000002000000\n"
         "results_column_width=2C010000\n",
         {2, 1},
         {160, 40},
         "results_internal_names=lgHeader_Name|lgHeader_No|"},
        {"order and widths of the count are restored",
         "results_internal_names=lgHeader_Name|lgHeader_No|\nresults_column_order=0100000000000000\n"
         "results_column_width=2C0100001E000000\n",
         {1, 2},
         {300, 30},
         "results_internal_names=lgHeader_Name|lgHeader_No|"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(ProfilePath(), std::string("[listctrl]\n") + c.stored);
        AppProfile().SetPath(ProfilePath());
        CTestList list;
        // The definitions have to come before loading, because stored names are matched against
        // them. A name without a definition is passed over, as is the empty one between two bars.
        DefineResultColumns(list);
        list.LoadColumnSettings("results");
        EXPECT_EQ(ShownKeys(list), c.shown);
        std::vector<int> widths;
        // Widths are read by column index and not in display order. In the last case the column of
        // 300 pixels has index 0 but stands second on screen.
        for (int column = 0; column < list.GetColumnCount(); ++column)
            widths.push_back(list.GetColumnWidth(column));
        EXPECT_EQ(widths, c.widths);

        list.SaveColumnSettings("results");
        const std::string ini = ReadWholeFile(ProfilePath());
        // The line break is part of the searched text, so a longer line with additional names
        // behind the expected ones does not pass.
        EXPECT_NE(ini.find(std::string(c.namesAfterSave) + "\n"), std::string::npos) << ini;
        // What was saved loads into the same columns, order and widths.
        CTestList again;
        DefineResultColumns(again);
        again.LoadColumnSettings("results");
        EXPECT_EQ(ShownKeys(again), ShownKeys(list));
        EXPECT_EQ(again.GetColumnOrderArray(), list.GetColumnOrderArray());
    }
}

TEST_F(ListCtrlTest, LongListNamesAreStoredWhole)
{
    // The list name is the first part of each profile key, so 300 characters give keys longer than
    // a buffer of 256 would hold.
    const std::string name(300, 'n');
    CTestList list;
    DefineResultColumns(list);
    list.LoadColumnSettings(name);
    // Hiding a column makes the saved state differ from the defaults 1, 2, 4. If the long key were
    // cut and not found again, the second list would show the defaults and the test would notice.
    list.HideColumn(2);
    list.SaveColumnSettings(name);
    CTestList again;
    DefineResultColumns(again);
    again.LoadColumnSettings(name);
    EXPECT_EQ(ShownKeys(again), (std::vector<unsigned long>{1, 4}));
    EXPECT_NE(ReadWholeFile(ProfilePath()).find(name + "_internal_names=lgHeader_No|lgHeader_FirstLapPos|"),
              std::string::npos);
}

TEST_F(ListCtrlTest, DefinitionsShowHideAndSearch)
{
    CTestList list;
    DefineResultColumns(list);
    // A key can be defined once. The second definition for key 2 gives null, the first keeps its
    // caption, and the name of the rejected one cannot be found.
    EXPECT_EQ(list.DefineColumn(2, "Other", "lgHeader_Other", "", LVCFMT_LEFT, 10, true), nullptr);
    EXPECT_EQ(list.FindColumnByName("lgHeader_Name")->m_strCaption, "Name");
    EXPECT_EQ(list.FindColumnByName("lgHeader_Other"), nullptr);
    // No settings were loaded, so the list starts without columns. Showing a column twice must not
    // add it twice, and showing an undefined key adds nothing.
    list.ShowColumn(2);
    list.ShowColumn(2);
    list.ShowColumn(99);
    EXPECT_EQ(ShownKeys(list), std::vector<unsigned long>{2});
    list.Fill({{7, {"7", "Zoë Lang", "3", ""}, ""}});
    struct SSearch {
        const char* text;
        bool found;
    };
    // The row's text is compared in lower case and the search text is taken as given, so callers
    // have to lower it first: "zoë" finds "Zoë Lang", "Zoë" does not. An empty search matches the
    // row.
    for (const SSearch& s : {SSearch{"", true}, SSearch{"zoë", true}, SSearch{"lang", true}, SSearch{"Zoë", false},
                             SSearch{"zoë langx", false}}) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(list.ItemContainsText(0, s.text), s.found);
    }
    // The keyboard's context menu point: on the first selected row, else the list's corner.
    Show(list);
    // (-1, -1) is the point that comes with a context menu opened from the keyboard, and it is
    // replaced by a place in the list. A real point such as (7, 9) must come back unchanged.
    QPoint point(-1, -1);
    list.GetContextMenuPoint(point);
    EXPECT_EQ(point, list.mapToGlobal(list.contentsRect().topLeft()) + QPoint(5, 5));
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    point = QPoint(-1, -1);
    list.GetContextMenuPoint(point);
    EXPECT_EQ(point, list.viewport()->mapToGlobal(list.GetItemRect(0).topLeft()) + QPoint(15, 8));
    point = QPoint(7, 9);
    list.GetContextMenuPoint(point);
    EXPECT_EQ(point, QPoint(7, 9));
    // An info tip only for a text the cell cuts.
    list.SetColumnWidth(0, 30);
    // The wide column comes first, because a tip shown for the narrow one could still be on screen
    // when the next width is tried.
    for (const int width : {400, 30}) {
        SCOPED_TRACE(width);
        list.SetColumnWidth(0, width);
        const QPoint at = list.GetItemRect(0).topLeft() + QPoint(10, 5);
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QStringToUtf8(QToolTip::text()) : std::string(),
                  width == 30 ? "Zoë Lang" : "");
    }

    // Hiding leaves the definitions in place, so column 1 can be shown again afterwards.
    // RemoveAllColumns also empties the definitions. With no column shown, even the empty search
    // text matches nothing.
    list.HideAllColumns();
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_FALSE(list.ItemContainsText(0, ""));
    list.ShowColumn(1);
    list.RemoveAllColumns();
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_EQ(list.GetColumns().GetCount(), 0);
}

TEST_F(ListCtrlTest, HeaderClicksSortAscendingDescendingAscendingWithOneArrow)
{
    CTestList list;
    DefineResultColumns(list);
    list.LoadColumnSettings("sorting");
    list.Fill({{1, {"3", "Cid", "", ""}, ""}, {2, {"1", "Bea", "", ""}, ""}, {3, {"2", "Abe", "", ""}, ""}});
    Show(list);
    QHeaderView* header = list.GetHeaderCtrl();
    // Clicks the middle of the section, away from the edges where a press would start to resize
    // the column. The key is turned into an index first, since the header knows just indexes.
    auto click = [&](unsigned long key) {
        const int column = list.FindColumnIndex(key);
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    auto names = [&] {
        std::string text;
        for (int row = 0; row < list.GetItemCount(); ++row)
            text += list.GetItemTextUTF8(row, list.FindColumnIndex(2)) + " ";
        return text;
    };
    struct SStep {
        unsigned long key;
        bool ascending;
        const char* order;
    };
    // The first click on a column sorts ascending and each further click on it turns the
    // direction. Clicking another column starts ascending again, whatever the direction was
    // before. By number, Bea has 1, Abe 2 and Cid 3.
    const SStep steps[] = {
        {2, true, "Abe Bea Cid "}, {2, false, "Cid Bea Abe "}, {2, true, "Abe Bea Cid "}, {1, true, "Bea Abe Cid "}};
    int sorts = 0;
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.order);
        click(step.key);
        bool ascending = false;
        // GetSortColumn gives the key of the column, while GetSortState gives the index of the
        // column that carries the arrow, so the two are compared with different numbers.
        EXPECT_EQ(list.GetSortColumn(&ascending), static_cast<int>(step.key));
        EXPECT_EQ(ascending, step.ascending);
        // One click must lead to exactly one sort; a second one would be invisible in the row
        // order.
        EXPECT_EQ(list.m_sorts, ++sorts);
        EXPECT_EQ(names(), step.order);
        // Starts as the wrong value, so the check fails if the call leaves it untouched.
        bool arrowAscending = !step.ascending;
        EXPECT_EQ(list.GetSortState(&arrowAscending), list.FindColumnIndex(step.key));
        EXPECT_EQ(arrowAscending, step.ascending);
    }
    SaveScreenshot(list, "ListCtrlSorted");
}

TEST_F(ListCtrlTest, KeysMoveTheSelectionNotifyingEachChangeAndAHeaderDragReordersTheSavedColumns)
{
    CTestList list;
    DefineResultColumns(list);
    list.LoadColumnSettings("keys");
    list.Fill(Competitors(6));
    Show(list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.GetItemRect(1).topLeft() + QPoint(20, list.GetRowHeight() / 2));
    EXPECT_EQ(list.m_selectionChanges, std::vector<std::string>{"+1"});
    // Each key's selection, and each row's change notified once (none where nothing changes).
    struct SKey {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> selected;
        std::vector<std::string> changes;
    };
    // Each step goes on from the selection before it, starting with row 1. Shift extends the range
    // from row 2 while plain keys replace it. Home from rows 2 to 5 reports the four rows that
    // lose the selection before the one that gains it, and Up in the first row changes nothing and
    // reports nothing.
    const SKey keys[] = {{Qt::Key_Down, Qt::NoModifier, {1002}, {"-1", "+2"}},
                         {Qt::Key_Down, Qt::ShiftModifier, {1002, 1003}, {"+3"}},
                         {Qt::Key_End, Qt::ShiftModifier, {1002, 1003, 1004, 1005}, {"+4", "+5"}},
                         {Qt::Key_Home, Qt::NoModifier, {1000}, {"-2", "-3", "-4", "-5", "+0"}},
                         {Qt::Key_Up, Qt::NoModifier, {1000}, {}}};
    for (const SKey& k : keys) {
        SCOPED_TRACE(k.key);
        list.m_selectionChanges.clear();
        QTest::keyClick(&list, k.key, k.modifiers);
        EXPECT_EQ(list.SelectedKeys(), k.selected);
        EXPECT_EQ(list.m_selectionChanges, k.changes);
    }
    list.m_selectionChanges.clear();
    // Row 0 is selected at this point, so selecting all reports just rows 1 to 5. Setting the
    // state of row 0 again is no change either and adds nothing to the record.
    list.SelectAll(true);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.m_selectionChanges, (std::vector<std::string>{"+1", "+2", "+3", "+4", "+5"}));
    list.SelectAll(false);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);

    // Name dragged in front of No: the order array the profile keeps.
    QHeaderView* header = list.GetHeaderCtrl();
    const int y = header->height() / 2;
    const QPoint from(header->sectionViewportPosition(1) + 20, y);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // The pointer moves in small steps with the button held, as a hand would do it, so that the
    // header sees a drag and not a jump from press to release.
    for (int x = from.x(); x >= 2; x -= 10)
        QTest::mouseMove(header->viewport(), QPoint(x, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, y));
    EXPECT_EQ(ShownKeys(list), (std::vector<unsigned long>{2, 1, 4}));
    list.SaveColumnSettings("keys");
    const std::string ini = ReadWholeFile(ProfilePath());
    // The order reads as the numbers 1, 0, 2, so column index 1 (Name) comes first. The names line
    // stays in index order: a drag changes the display order and leaves the indexes alone.
    EXPECT_NE(ini.find("keys_column_order=010000000000000002000000\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("keys_internal_names=lgHeader_No|lgHeader_Name|lgHeader_FirstLapPos|\n"), std::string::npos);
    SaveScreenshot(list, "ListCtrlKeysAndOrder");
}

TEST_F(ListCtrlTest, ResortKeepsTheSelectedObjects)
{
    struct SCase {
        const char* name;
        bool keys;
        std::vector<int> select;  // rows before the sort
        std::vector<int> keysAfter;
    };
    // With row keys the selection is found again by key. Without them the rows cannot be told
    // apart, so after the sort one selected row matches them all, and an empty selection stays
    // empty.
    const SCase cases[] = {
        {"row keys follow the objects", true, {0, 3}, {1000, 1003}},
        {"without row keys one selected row selects all", false, {2}, {1000, 1001, 1002, 1003, 1004}},
        {"without row keys and no selection none", false, {}, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestList list;
        list.m_keys = c.keys;
        DefineResultColumns(list);
        list.LoadColumnSettings("resort");
        list.Fill(Competitors(5));
        for (int row : c.select)
            list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        list.SetSortColumn(2, true);
        EXPECT_EQ(list.SelectedKeys(), c.keysAfter);
        // Sorted by name, "<&> Racing" with key 1003 comes first, because "<" lies before the
        // letters. This makes sure that the sort really moved the rows, or the check of the keys
        // would prove nothing.
        EXPECT_NE(list.Entry(0).key, 1000);  // the rows moved
    }
}

TEST_F(ListCtrlTest, HeaderMenuOffersSizeToFitOnlyWithRowsAndTogglesColumns)
{
    CTestList list;
    DefineResultColumns(list);
    list.LoadColumnSettings("menu");
    Show(list);
    struct SCase {
        const char* name;
        int rows;
        const char* choose;
        std::vector<std::string> items;
        std::vector<unsigned long> shownAfter;
    };
    // Both cases use the same list, so the second starts with Name hidden and showing it adds it
    // after key 4. The menu still names the columns in definition order. Separators read as empty
    // text, and Laps, not shown by default, is reached through the last entry.
    const SCase cases[] = {
        {"no rows: no size to fit; hides Name",
         0,
         "Name",
         {"No", "Name", "1st Lap/Pos", "", "More columns..."},
         {1, 4}},
        {"rows: size to fit first; shows Name again at the end",
         3,
         "Name",
         {"Size to fit", "", "No", "Name", "1st Lap/Pos", "", "More columns..."},
         {1, 4, 2}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        list.Fill(Competitors(c.rows));
        std::vector<std::string> items;
        AnswerWhenOpen<QMenu>([&](QMenu* menu) {
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                items.push_back(QStringToUtf8(action->text()));
                if (action->text() == c.choose)
                    chosen = action;
            }
            ASSERT_NE(chosen, nullptr);
            // The entry is triggered and the menu then closed, because ShowColumnMenu stays in the
            // menu's own loop until that happens.
            chosen->trigger();
            menu->close();
        });
        list.ShowColumnMenu(list.mapToGlobal(QPoint(20, 10)));
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(ShownKeys(list), c.shownAfter);
    }

    // A right click on the header opens the menu; "More columns..." the chooser, whose click shows
    // the hidden Laps column at once.
    AnswerWhenOpen<QMenu>([](QMenu* menu) {
        menu->actions().back()->trigger();
        menu->close();
    });
    // This waiter is armed before the menu opens. It polls past the menu, which is of another
    // type, until the chooser that the menu's last entry opens is there.
    AnswerWhenOpen<CZTLColumnDialog>([](CZTLColumnDialog* dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QListWidget* view = dialog->GetListView();
        const auto laps = view->findItems(QStringLiteral("Laps"), Qt::MatchExactly);
        ASSERT_EQ(laps.size(), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualItemRect(laps[0]).center());
        dialog->GetDlgItem<QPushButton>(IDOK)->click();
    });
    QWidget* headerRows = list.GetHeaderCtrl()->viewport();
    // The event goes to the header's viewport with both its local and its screen position, since
    // the menu has to open at a screen point.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 5), headerRows->mapToGlobal(QPoint(20, 5)));
    QApplication::sendEvent(headerRows, &rightClick);
    EXPECT_EQ(ShownKeys(list), (std::vector<unsigned long>{1, 4, 2, 3}));

    // Size to fit: every column as wide as its widest text or caption, the last not to the edge.
    list.SetColumnWidth(0, 5);
    AnswerWhenOpen<QMenu>([](QMenu* menu) {
        menu->actions().front()->trigger();
        menu->close();
    });
    list.ShowColumnMenu(list.mapToGlobal(QPoint(20, 10)));
    const int last = list.GetColumnCount() - 1;
    const QFontMetrics metrics = list.fontMetrics();
    EXPECT_GE(list.GetColumnWidth(list.FindColumnIndex(2)), metrics.horizontalAdvance("Zoë \"Zippy\" Lang"));
    EXPECT_GT(list.GetColumnWidth(0), 5);
    EXPECT_LT(list.GetHeaderCtrl()->sectionPosition(last) + list.GetColumnWidth(last), list.viewport()->width() - 50);
    SaveScreenshot(list, "ListCtrlSizedToFit");
}

TEST_F(ListCtrlTest, ExportsOfAHundredRowsReadBackExactly)
{
    CTestList list;
    DefineResultColumns(list);
    list.LoadColumnSettings("exports");
    list.ShowColumn(3);
    // Display order: 1st Lap/Pos, No, Name, Laps.
    list.SetColumnOrderArray({2, 0, 1, 3});
    // One name far beyond any fixed buffer: written whole.
    std::vector<SEntry> entries = Competitors(100);
    entries[50].cells[1] = std::string(300, 'x') + "\"," + std::string(300, 'y') + "\r\nZoë";
    list.Fill(entries);
    const std::vector<unsigned long> order = {4, 1, 2, 3};
    const std::vector<std::string> captions = {"1st Lap/Pos", "No", "Name", "Laps"};
    auto cells = [&](int row) {
        std::vector<std::string> texts;
        for (unsigned long key : order)
            texts.push_back(list.Entry(row).cells[key - 1]);
        return texts;
    };

    // CSV: Python's reader gets every cell back, the group lines as one-field rows.
    std::vector<std::vector<std::string>> csvRows = {captions};
    std::string group;
    for (int row = 0; row < 100; ++row) {
        // The assignment inside the call remembers the new group and at the same time adds it as a
        // row of one field. Starting from an empty text, the first row already opens its group.
        if (list.Entry(row).group != group)
            csvRows.push_back({group = list.Entry(row).group});
        csvRows.push_back(cells(row));
    }
    ASSERT_TRUE(list.WriteCsv(File("list.csv")));
    WriteWholeFile(File("csv.json"), Json(csvRows));
    std::string output;
    EXPECT_EQ(RunCommand("python3 " + Checker() + " csv " + File("list.csv") + " " + File("csv.json"), output), 0)
        << output;

    // Text: every row line splits by TAB into the four cells, a line break inside becomes a blank.
    ASSERT_TRUE(list.ExportText(File("list.txt")));
    const std::vector<std::string> lines = Split(ReadWholeFile(File("list.txt")), "\r\n");
    // One line of captions, 100 rows, three group lines, and the empty part behind the last line
    // break make 105.
    ASSERT_EQ(lines.size(), 1u + 100 + 3 + 1);
    EXPECT_EQ(lines[0], "1st Lap/Pos\tNo\tName\tLaps");
    EXPECT_EQ(lines[1], "Class A");
    // After the captions and the group line the rows start at index 2, so this is the row with i =
    // 2. The carriage return and the line feed become one blank each, hence the two blanks.
    EXPECT_EQ(lines[4], "P3 / 1'12\t3\tLine  Break\t12") << lines[4];
    EXPECT_EQ(lines.back(), "");
    for (const std::string& line : lines) {
        const size_t fields = Split(line, "\t").size();
        EXPECT_TRUE(fields == 4 || (fields == 1 && line.rfind("Class", 0) == 0) || line.empty()) << line;
    }

    // XML: well-formed, the attribute names made from the captions, every value read back.
    ASSERT_TRUE(list.ExportXml(File("list.xml")));
    std::string messages;
    EXPECT_TRUE(XmllintAccepts(File("list.xml"), messages)) << messages;
    std::vector<std::vector<std::string>> xmlRows;
    for (int row = 0; row < 100; ++row)
        xmlRows.push_back(cells(row));
    // The XML is expected without group lines: its rows hold the cells alone. The caption "1st
    // Lap/Pos" becomes First_Lap_Pos, because an XML name cannot begin with a digit.
    WriteWholeFile(File("xml.json"),
                   "{\"names\": [\"First_Lap_Pos\", \"No\", \"Name\", \"Laps\"], \"rows\": " + Json(xmlRows) + "}");
    EXPECT_EQ(RunCommand("python3 " + Checker() + " xml " + File("list.xml") + " " + File("xml.json"), output), 0)
        << output;

    // HTML: valid for xmllint's HTML parser, one rule pair for black on white, a cell class each.
    ASSERT_TRUE(list.ExportHtml("Footer", File("list.html"), "Results", "Big header", "Small header"));
    EXPECT_EQ(RunXmllint("--html --noout " + File("list.html"), messages), 0) << messages;
    EXPECT_TRUE(messages.empty()) << messages;
    struct SPath {
        const char* xpath;
        const char* value;
    };
    // The table has 104 rows: the captions, 100 entries and three group lines. The fifth row is
    // therefore the third entry, after the captions, the group line and two entries, and its third
    // cell is the name with the line break. A group line spans the four shown columns.
    for (const SPath& p : {SPath{"count(/html/body/div[@style='']/table[@class='points']/tr)", "104"},
                           SPath{"count(/html/body/div/table/tr[@class='header']/th[@class='column'])", "4"},
                           SPath{"string(/html/body/div/table/tr[1]/th[2]/@text-align)", "right"},
                           SPath{"string(/html/body/div/table/tr[2]/td/@colspan)", "4"},
                           SPath{"string(/html/body/div/table/tr[5]/td[3])", "Line\r\nBreak"},
                           SPath{"string(/html/head/title)", "Results"},
                           SPath{"string(/html/head/meta/@content)", "text/html; charset=utf-8"},
                           SPath{"string(/html/body/div/div[@class='headerbig'])", "Big header"},
                           SPath{"string(/html/body/div/div[@class='footer'])", "Footer"},
                           SPath{"count(/html/body/div[@class='save'])", "1"}}) {
        SCOPED_TRACE(p.xpath);
        std::string value;
        EXPECT_EQ(RunXmllint("--html --xpath \"" + std::string(p.xpath) + "\" " + File("list.html"), value), 0);
        EXPECT_EQ(value, std::string(p.value) + "\n");
    }
    const std::string html = ReadWholeFile(File("list.html"));
    EXPECT_EQ(html.rfind("<html>", 0), 0u);
    EXPECT_EQ(Count(html, "td.s1l {text-align: left; color: rgb(0, 0, 0); background-color: rgb(255, 255, 255);"), 1u);
    EXPECT_EQ(Count(html, "td.s1r {text-align: right;"), 1u);
    EXPECT_EQ(Count(html, "td.s2"), 0u);
    // Centred and right-aligned columns take the r rule: 1st Lap/Pos, No, Laps; Name the l one.
    EXPECT_EQ(Count(html, "class=\"s1r\""), 300u);
    EXPECT_EQ(Count(html, "class=\"s1l\""), 100u);
    EXPECT_EQ(Count(html, "colspan=\"4\""), 3u);
    EXPECT_NE(html.find("&lt;&amp;&gt; Racing"), std::string::npos);
    EXPECT_NE(html.find("_column_width=\"108\""), std::string::npos);  // 90 px x 1.2
    EXPECT_NE(html.find("<div class=\"save\">Generated on "), std::string::npos);
}

TEST_F(ListCtrlTest, XmlAttributeNamesAreValidAndDistinct)
{
    CTestList list;
    // Each character that does not fit a name becomes "_", so " (%)" adds four of them, while "ë"
    // stays. A leading 1st or 2nd turns into a word and another leading digit gets "_" in front. A
    // name already taken gets a number: the second "Name" becomes Name_2, so the caption "Name_2"
    // has to become Name_2_2.
    const char* const captions[] = {"1st Lap/Pos", "2nd / 3rd", "10 km", "Gap (%)", "#",     "A&B",
                                    "Name",        "Name",      "Zoë",   "",        "Name_2"};
    unsigned long key = 1;
    for (const char* caption : captions) {
        // The internal names k1, k2 and so on differ even where the captions are equal, so that
        // loading the settings keeps the columns apart.
        list.DefineColumn(key, caption, "k" + std::to_string(key), "", LVCFMT_LEFT, 50, true);
        ++key;
    }
    list.LoadColumnSettings("names");
    std::vector<std::string> cells;
    for (size_t i = 0; i < std::size(captions); ++i)
        cells.push_back("v\t" + std::to_string(i) + "\x01");
    list.Fill({{1, cells, ""}});
    ASSERT_TRUE(list.ExportXml(File("names.xml")));
    std::string messages;
    EXPECT_TRUE(XmllintAccepts(File("names.xml"), messages)) << messages;
    std::vector<std::string> values;
    for (size_t i = 0; i < std::size(captions); ++i)
        values.push_back("v\t" + std::to_string(i));
    WriteWholeFile(File("names.json"),
                   "{\"names\": [\"First_Lap_Pos\", \"Second___Third\", \"_10_km\", \"Gap____\", \"_\", \"A_B\", "
                   "\"Name\", \"Name_2\", \"Zoë\", \"__2\", \"Name_2_2\"], \"rows\": " +
                       Json({values}) + "}");
    std::string output;
    EXPECT_EQ(RunCommand("python3 " + Checker() + " xml " + File("names.xml") + " " + File("names.json"), output), 0);
    const std::string text = ReadWholeFile(File("names.xml"));
    EXPECT_NE(text.find(" _=\"v&#9;4\" "), std::string::npos) << text;
    EXPECT_NE(text.find(" __2=\"v&#9;9\" "), std::string::npos) << text;
}

TEST_F(ListCtrlTest, EmptyListsColoursAndFailedWrites)
{
    CTestList list;
    DefineResultColumns(list);
    list.LoadColumnSettings("empty");
    ASSERT_TRUE(list.WriteCsv(File("empty.csv")));
    // Without rows the file is still complete: the UTF-8 byte order mark and the quoted captions
    // of the three columns shown by default.
    EXPECT_EQ(ReadWholeFile(File("empty.csv")), "\xEF\xBB\xBF\"No\",\"Name\",\"1st Lap/Pos\"\r\n");
    ASSERT_TRUE(list.ExportXml(File("empty.xml")));
    EXPECT_EQ(ReadWholeFile(File("empty.xml")), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<table>\r\n</table>");
    ASSERT_TRUE(list.ExportHtml("", File("empty.html"), "", "", ""));
    const std::string html = ReadWholeFile(File("empty.html"));
    EXPECT_EQ(Count(html, "<th "), 3u);
    EXPECT_EQ(Count(html, "<td"), 0u);
    EXPECT_EQ(Count(html, "td.s"), 0u);
    // The fixed style sheet: 1605 bytes between the style tags.
    const size_t open = html.find("<style type=\"text/css\">") + 23;
    EXPECT_EQ(html.find("</style>") - open, 1605u);

    // Two colour pairs: rules by background value, classes by first appearance.
    list.m_colours = true;
    // Rows 0 and 2 share black on yellow, and row 1 is white on navy. Yellow appears first and
    // becomes s1, navy becomes s2, and the three cells of row 1 are the ones with an s2 class.
    std::vector<SEntry> entries = Competitors(3);
    entries[0].back = RGB(255, 255, 0);
    entries[1].back = RGB(0, 0, 128);
    entries[1].text = RGB(255, 255, 255);
    entries[2].back = RGB(255, 255, 0);
    list.Fill(entries);
    ASSERT_TRUE(list.ExportHtml("", File("colours.html"), "", "", ""));
    const std::string colours = ReadWholeFile(File("colours.html"));
    const size_t navy =
        colours.find("td.s2l {text-align: left; color: rgb(255, 255, 255); background-color: rgb(0, 0, 128);");
    const size_t yellow =
        colours.find("td.s1l {text-align: left; color: rgb(0, 0, 0); background-color: rgb(255, 255, 0);");
    ASSERT_NE(navy, std::string::npos);
    ASSERT_NE(yellow, std::string::npos);
    EXPECT_LT(yellow, navy);  // 0x0000FFFF before 0x00800000
    EXPECT_EQ(Count(colours, "class=\"s2"), 3u);
    // A list that sets only the text colour keeps its own background, as on screen.
    list.m_textOnly = true;
    list.SetBkColor(RGB(250, 240, 200));
    ASSERT_TRUE(list.ExportHtml("", File("text.html"), "", "", ""));
    const std::string text = ReadWholeFile(File("text.html"));
    // The text colours still differ, black and white, so there are two pairs, each with a left and
    // a right rule. That makes four rules with the list's background and none with black.
    EXPECT_EQ(Count(text, "background-color: rgb(250, 240, 200);"), 4u) << text;
    EXPECT_EQ(Count(text, "background-color: rgb(0, 0, 0);"), 0u) << text;
    list.m_textOnly = false;
    list.SetBkColor(GetSysColor(COLOR_WINDOW));

    // A file that cannot be written: false, and an earlier file stays whole.
    WriteWholeFile(File("kept.csv"), "earlier");
    ::chmod(m_environment.DataFolder().c_str(), 0500);
    // The folder may be read but not written to, so an export can neither create nor replace a
    // file in it. Joined by "or", the result is false if all four exports fail. The rights are
    // given back before the checks, so a failing check does not leave a locked folder behind.
    const bool written = list.WriteCsv(File("kept.csv")) || list.ExportText(File("kept.csv")) ||
                         list.ExportXml(File("kept.csv")) || list.ExportHtml("", File("kept.csv"), "", "", "");
    ::chmod(m_environment.DataFolder().c_str(), 0700);
    // The superuser may write in spite of the folder's rights, so nothing can be concluded from
    // the result then.
    if (::geteuid() != 0) {
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadWholeFile(File("kept.csv")), "earlier");
    }
    EXPECT_FALSE(list.WriteCsv(File("missing/folder/list.csv")));
}

TEST_F(ListCtrlTest, TheListPaintsCellPicturesAndItsBackground)
{
    // A strip of three 16 x 16 pictures on magenta: red, green, blue, each with a magenta corner.
    QImage strip(48, 16, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(220, 0, 0), qRgb(0, 180, 0), qRgb(0, 0, 220)};
    for (int x = 0; x < 48; ++x)
        for (int y = 0; y < 16; ++y)
            strip.setPixel(x, y, x % 16 < 4 && y < 4 ? qRgb(255, 0, 255) : colours[x / 16]);
    CImageList images;
    // The strip is cut into pictures 16 pixels wide, and magenta counts as transparent. The 4 x 4
    // corner of each picture must therefore show the row's colour behind it.
    ASSERT_TRUE(images.Create(strip, 16, RGB(255, 0, 255)));

    CTestList list;
    DefineResultColumns(list);
    list.LoadColumnSettings("pictures");
    std::vector<SEntry> entries = Competitors(4);
    entries[0].image = 0;
    entries[1].image = -1;
    entries[2].image = 2;
    entries[2].nameImage = 1;
    entries[3].image = 7;  // beyond the strip
    entries[3].nameImage = 1;
    entries[3].nameFlagged = false;
    // Rows and list get the same background, so one colour serves for the row without a picture,
    // the transparent corner and the area below the rows.
    for (SEntry& entry : entries)
        entry.back = RGB(250, 240, 200);
    list.m_colours = true;
    list.Fill(entries);
    const COLORREF background = RGB(250, 240, 200);
    list.SetBkColor(background);
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &images);
    Show(list);
    // The viewport alone is grabbed, so positions in the picture equal the coordinates given by
    // GetIconRect and the header's viewport position.
    const QImage shot = list.viewport()->grab().toImage();
    SaveScreenshot(list, "ListCtrlPictures");

    const QRgb back = qRgb(250, 240, 200);
    const int nameX = list.GetHeaderCtrl()->sectionViewportPosition(list.FindColumnIndex(2)) + 2;
    struct SCase {
        int row;
        QRgb icon;      // the middle of the first column's picture
        QRgb corner;    // its top left corner: the strip's transparent colour shows the row
        bool nameIcon;  // the name column shows its picture
    };
    const SCase cases[] = {
        {0, colours[0], back, false},
        {1, back, back, false},
        {2, colours[2], back, true},
        {3, back, back, false},  // an index beyond the strip, a picture without the image flag
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.row);
        // The list reports the number as the entry gave it, even 7, for which the strip has no
        // picture. Such a number is ignored when painting and leaves the row's background.
        EXPECT_EQ(list.GetItemImage(c.row, 0), entries[c.row].image);
        const QRect icon = list.GetIconRect(c.row);
        EXPECT_EQ(icon.size(), QSize(16, 16));
        EXPECT_EQ(shot.pixel(icon.center()), c.icon);
        EXPECT_EQ(shot.pixel(icon.topLeft() + QPoint(1, 1)), c.corner);
        EXPECT_EQ(shot.pixel(nameX + 8, icon.center().y()) == colours[1], c.nameIcon);
    }
    // The rows' background below the last row.
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() - 3), back);
}

TEST_F(ListCtrlTest, InteractiveExportFollowsTheExtensionRulesAndRemembersTheType)
{
    CTestList list;
    DefineResultColumns(list);
    list.LoadColumnSettings("interactive");
    list.Fill(Competitors(4));
    struct SCase {
        const char* name;
        const char* typed;
        const char* filter;
        const char* openedWith;  // the filter the dialog opens with
        const char* written;
        const char* starts;
    };
    // The order matters, since each dialog must open with the type the case before it exported.
    // What counts is the type really written: "results.csv" under the text filter is written as
    // CSV, so the next dialog opens with the CSV filter.
    const SCase cases[] = {
        {"text filter, no extension", "results", "Text files (*.txt)", "CSV files (*.csv)", "results.txt", "No\t"},
        {"typed csv wins over the text filter", "results.csv", "Text files (*.txt)", "Text files (*.txt)",
         "results.csv", "\xEF\xBB\xBF\"No\""},
        {"csv filter keeps a name holding .csv", "my.csv.old", "CSV files (*.csv)", "CSV files (*.csv)", "my.csv.old",
         "\xEF\xBB\xBF\"No\""},
        {"after a CSV export the CSV filter; html filter", "page", "HTML files (*.html)", "CSV files (*.csv)",
         "page.html", "<html>"},
        {"after an HTML export the HTML filter", "again.txt", "Text files (*.txt)", "HTML files (*.html)", "again.txt",
         "No\t"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string opened;
        AnswerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
            opened = QStringToUtf8(dialog->selectedNameFilter());
            // As an operator: the folder, the type, then the name typed (a new type renames a typed name).
            dialog->setDirectory(QString::fromStdString(m_environment.DataFolder()));
            dialog->selectNameFilter(QString::fromUtf8(c.filter));
            TypeFileName(*dialog, c.typed);
            if (std::string(c.typed) == "page")
                SaveScreenshot(*dialog, "ListCtrlExportDialog");
            // accept is protected in QFileDialog but public in its base class. The call through
            // the base still reaches the file dialog's own accept, since the method is virtual.
            static_cast<QDialog*>(dialog)->accept();
        });
        ASSERT_TRUE(list.Export("Results: Heat 1", "Export results", "", "", "", ""));
        EXPECT_EQ(opened, c.openedWith);
        // A search backwards limited to position 0 tests whether the file begins with the text.
        // The start is enough to tell the formats apart: a byte order mark for CSV, a tab after
        // the caption for text, the html tag for HTML.
        EXPECT_EQ(ReadWholeFile(File(c.written)).rfind(c.starts, 0), 0u)
            << ReadWholeFile(File(c.written)).substr(0, 40);
    }
    // The type is kept under the dialog's title as its key. The last case exported text, so this
    // is the number for text.
    EXPECT_EQ(AppProfile().GetProfileInt("ListCtrl", "Export results", -1), 2);

    // A name typed without extension over an existing file of the filter's type is asked about
    // before it is replaced; an upper-case extension is the type's own.
    WriteWholeFile(File("season.csv"), "old");
    const struct {
        const char* typed;
        const char* written;
        // "season" becomes season.csv, which exists, so one question is expected. "RESULTS.CSV"
        // differs from the earlier results.csv in case and is a new file where file names are
        // case-sensitive, so nothing is asked and no second extension is added.
        int questions;
    } replaced[] = {{"season", "season.csv", 1}, {"RESULTS.CSV", "RESULTS.CSV", 0}};
    for (const auto& c : replaced) {
        SCOPED_TRACE(c.typed);
        int questions = 0;
        AnswerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(QString::fromStdString(m_environment.DataFolder()));
            dialog->selectNameFilter("CSV files (*.csv)");
            TypeFileName(*dialog, c.typed);
            // The waiter for the question is armed before the dialog is accepted, because the
            // question blocks as soon as it opens.
            AnswerWhenOpen<QMessageBox>([&](QMessageBox* question) {
                ++questions;
                question->button(QMessageBox::Yes)->click();
            });
            static_cast<QDialog*>(dialog)->accept();
        });
        ASSERT_TRUE(list.Export("Results: Heat 1", "Export results", "", "", "", ""));
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(ReadWholeFile(File(c.written)).rfind("\xEF\xBB\xBF\"No\"", 0), 0u);
        EXPECT_FALSE(std::filesystem::exists(File(std::string(c.written) + ".csv")));
    }

    AnswerWhenOpen<QFileDialog>([](QFileDialog* dialog) {
        // The title offers itself as the file name, with the colon, which is not valid in names on
        // some systems, turned into a blank. Together with the blank already there this makes two.
        EXPECT_EQ(dialog->selectedFiles().value(0).section('/', -1), "Results  Heat 1");
        dialog->reject();
    });
    EXPECT_FALSE(list.Export("Results: Heat 1", "Export results", "", "", "", ""));
}

// Mouse events straight to a list's rows, at screen points.
void Mouse(CZTLListCtrl& list, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
           const QPoint& screen)
{
    // The event goes to this list wherever the screen point lies, as it does while a pressed
    // button holds the mouse. During a drag the local position can thus be far outside the
    // viewport, over another window.
    QWidget* viewport = list.viewport();
    QMouseEvent event(type, viewport->mapFromGlobal(screen), screen, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

QPoint RowPoint(CZTLListCtrl& list, int row)
{
    // The middle of the row's height, 30 pixels from its left end, as a screen point, so that
    // points in lists of different windows can be used for one drag.
    return list.viewport()->mapToGlobal(list.GetItemRect(row).topLeft() + QPoint(30, list.GetRowHeight() / 2));
}

Qt::CursorShape Cursor()
{
    // BitmapCursor is the answer when no override cursor is set. None of the drag steps expects
    // that shape, so a missing cursor cannot pass for the right one.
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::BitmapCursor;
}

TEST_F(ListCtrlTest, RowsDragFromOneWindowsListOntoAnothers)
{
    CTestList a;
    CTestList b;
    CTestList refusing;
    for (CTestList* list : {&a, &b, &refusing}) {
        DefineResultColumns(*list);
        list->LoadColumnSettings("drag");
        list->Fill(Competitors(8));
        list->resize(380, 260);
    }
    // The first list can just start drags and the second just take drops, while the third does
    // neither. The windows stand side by side with gaps, so a screen point lies over one list at
    // most.
    a.SetDragEnabled(true);
    b.SetDropEnabled(true);
    a.move(0, 0);
    b.move(420, 0);
    refusing.move(840, 0);
    Show(a);
    Show(b);
    Show(refusing);

    // Two rows selected, the drag starts on the second.
    QTest::mouseClick(a.viewport(), Qt::LeftButton, Qt::NoModifier, a.viewport()->mapFromGlobal(RowPoint(a, 1)));
    QTest::mouseClick(a.viewport(), Qt::LeftButton, Qt::ControlModifier, a.viewport()->mapFromGlobal(RowPoint(a, 2)));
    ASSERT_EQ(a.SelectedKeys(), (std::vector<int>{1001, 1002}));
    // Presses on a selected row and moves 20 pixels with the button held, which turns the press
    // into a drag. The press must not reduce the selection to the one row, or just that row would
    // be dragged.
    auto startDrag = [&] {
        Mouse(a, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, RowPoint(a, 2));
        Mouse(a, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, RowPoint(a, 2) + QPoint(0, 20));
        ASSERT_TRUE(a.IsDragging());
    };
    startDrag();
    EXPECT_EQ(a.SelectedKeys(), (std::vector<int>{1001, 1002}));
    ASSERT_NE(a.GetDragImage(), nullptr);
    EXPECT_EQ(a.GetDragImage()->GetImage(0).width(), CZTLListCtrl::kDragImageWidth);

    struct SStep {
        CTestList* over;
        int row;
        int highlightB;
        Qt::CursorShape cursor;
    };
    // Moving from list to list must take the highlight along: over the refusing list the second
    // list loses its highlight, row -1, and the cursor forbids the drop. Coming back sets it anew.
    const SStep steps[] = {{&b, 3, 3, Qt::ArrowCursor},
                           {&b, 5, 5, Qt::ArrowCursor},
                           {&refusing, 4, -1, Qt::ForbiddenCursor},
                           {&b, 4, 4, Qt::ArrowCursor}};
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.row);
        const QPoint at = RowPoint(*step.over, step.row);
        Mouse(a, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at);
        EXPECT_EQ(b.GetDropHighlight(), step.highlightB);
        // Looks through all rows, so that a highlight left on the row before is found. With -1 no
        // row may be marked.
        for (int row = 0; row < b.GetItemCount(); ++row)
            EXPECT_EQ(b.GetItemState(row, LVIS_DROPHILITED) != 0, row == step.highlightB);
        EXPECT_EQ(refusing.GetDropHighlight(), -1);
        EXPECT_EQ(Cursor(), step.cursor);
        // The drag picture hangs at a fixed offset from the pointer, which lies 2 pixels right of
        // and 12 below the picture's top left corner.
        EXPECT_EQ(CImageList::DragWindow()->pos(), at - QPoint(2, 12));
    }
    SaveScreenshot(b, "ListCtrlDropHighlight");
    // The release is sent to the list where the drag began, but the drop must arrive at the list
    // under the pointer, with the first list as its source. Afterwards highlight, drag window and
    // cursor must all be gone.
    Mouse(a, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, RowPoint(b, 4));
    ASSERT_EQ(b.m_drops.size(), 1u);
    EXPECT_EQ(b.m_drops[0].source, &a);
    EXPECT_EQ(b.m_drops[0].highlight, 4);
    EXPECT_EQ(b.GetDropHighlight(), -1);
    EXPECT_EQ(b.GetItemState(4, LVIS_DROPHILITED), 0u);
    EXPECT_FALSE(a.IsDragging());
    EXPECT_EQ(CImageList::DragWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A right click cancels: no drop, no highlight left behind.
    startDrag();
    Mouse(a, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, RowPoint(b, 2));
    EXPECT_EQ(b.GetDropHighlight(), 2);
    Mouse(a, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, RowPoint(b, 2));
    Mouse(a, QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, RowPoint(b, 2));
    EXPECT_FALSE(a.IsDragging());
    EXPECT_EQ(b.GetDropHighlight(), -1);
    // The left button is still down after the cancel. Its later release over a list that takes
    // drops must not count as one, so the number of drops stays at 1.
    Mouse(a, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, RowPoint(b, 2));
    EXPECT_EQ(b.m_drops.size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A drag within one list ends on itself; one over no list ends with no drop.
    a.SetDropEnabled(true);
    startDrag();
    Mouse(a, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, RowPoint(a, 6));
    EXPECT_EQ(a.GetDropHighlight(), 6);
    Mouse(a, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, RowPoint(a, 6));
    ASSERT_EQ(a.m_drops.size(), 1u);
    EXPECT_EQ(a.m_drops[0].highlight, 6);
    startDrag();
    // The point lies outside all three windows. The two drops counted after it are the earlier one
    // on the second list and the one of the first list on itself.
    Mouse(a, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(2000, 2000));
    EXPECT_EQ(a.m_drops.size() + b.m_drops.size() + refusing.m_drops.size(), 2u);
}

TEST_F(ListCtrlTest, ColumnChooserGroupsDefinitionsAndShowsOrHidesAtOnce)
{
    CTestList list;
    // The fourth argument is the heading a column appears under, and an empty one is shown as
    // "General". Equal headings that are not next to each other are repeated, so Timing appears
    // twice.
    list.DefineColumn(1, "No", "lgHeader_No", "Timing", LVCFMT_RIGHT, 40, true);
    list.DefineColumn(2, "Name", "lgHeader_Name", "", LVCFMT_LEFT, 160, true);
    list.DefineColumn(3, "Laps", "lgHeader_Laps", "Timing", LVCFMT_RIGHT, 50, true);
    list.DefineColumn(4, "Run id", "lgHeader_RunID", "Timing", LVCFMT_RIGHT, 50, true);
    list.DefineColumn(5, "Leader id", "lgHeader_LeaderID", "Timing", LVCFMT_RIGHT, 50, false);
    list.DefineColumn(6, "Best lap", "lgHeader_BestLap", "Timing", LVCFMT_RIGHT, 70, false);
    list.LoadColumnSettings("chooser");
    list.Fill(Competitors(3));
    CZTLColumnDialog dialog(&list);
    ASSERT_TRUE(dialog.Create());
    Show(dialog);
    QListWidget* view = dialog.GetListView();
    auto texts = [&] {
        std::vector<std::string> shown;
        for (int i = 0; i < view->count(); ++i)
            shown.push_back(QStringToUtf8(view->item(i)->text()));
        return shown;
    };
    auto click = [&](const char* caption) {
        const auto found = view->findItems(QString::fromUtf8(caption), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualItemRect(found[0]).center());
    };
    // Headings whenever the caption changes; the hidden internal column is not offered.
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Timing", "No", "General", "Name", "Timing", "Laps", "Run id", "Best lap"}));
    EXPECT_EQ(QStringToUtf8(dialog.windowTitle()), "Column settings");
    SaveScreenshot(dialog, "ColumnChooser");

    // A column that is hidden and shown again goes to the end of the display order, so the chooser
    // does not bring back its old place.
    click("Name");
    EXPECT_EQ(ShownKeys(list), (std::vector<unsigned long>{1, 3, 4}));
    click("Name");
    EXPECT_EQ(ShownKeys(list), (std::vector<unsigned long>{1, 3, 4, 2}));
    click("Best lap");
    EXPECT_EQ(ShownKeys(list), (std::vector<unsigned long>{1, 3, 4, 2, 6}));
    click("Run id");
    EXPECT_FALSE(list.IsColumnShown(4));
    SaveScreenshot(dialog, "ColumnChooserAfterClicks");
    // Filling again leaves out Run id, which is hidden now, just as Leader id was missing from the
    // start. Best lap was offered while hidden, so not every hidden column is left out.
    dialog.FillList();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Timing", "No", "General", "Name", "Timing", "Laps", "Best lap"}));
    SaveScreenshot(list, "ColumnChooserList");

    CTestList bare;
    CZTLColumnDialog empty(&bare);
    ASSERT_TRUE(empty.Create());
    EXPECT_EQ(empty.GetListView()->count(), 0);
}

TEST_F(ListCtrlTest, PrintoutPaginatesOnPaperSizes)
{
    struct SPaper {
        int code;
        bool landscape;
        QSize page;
    };
    // The sizes are the usable area of a page. Landscape is not portrait with its sides exchanged:
    // code 9 gives 686 x 920 upright and 970 x 636 on its side, so each direction has to be
    // checked.
    for (const SPaper& p : {SPaper{9, false, {686, 920}}, SPaper{9, true, {970, 636}}, SPaper{1, false, {705, 861}},
                            SPaper{5, false, {702, 1110}}, SPaper{8, false, {970, 1322}}, SPaper{11, true, {686, 433}},
                            SPaper{7, false, {601, 819}}}) {
        SCOPED_TRACE(p.code);
        EXPECT_EQ(CZTLPrintout::PageSize(p.code, p.landscape), p.page);
    }
    struct SGrid {
        const char* name;
        int width;
        std::vector<int> rows;
        QSize grid;
        std::vector<int> heightsAfter;
    };
    // All grids use a page of 686 x 920. Nine rows of 100 end at 900 and the tenth would cross
    // 920, so a spacer of 20 pushes it to the next page. Two rows of 460 fill the page exactly and
    // need none. The row of 1000 starts at 920 after a spacer of 910 and ends at 1920, which takes
    // three pages.
    const SGrid grids[] = {
        {"a row that would cross the bottom moves down by a spacer of the rest",
         600,
         {100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
         {1, 2},
         {100, 100, 100, 100, 100, 100, 100, 100, 100, 20, 100}},
        {"exactly one page is one page", 686, {460, 460}, {1, 1}, {460, 460}},
        {"1.5 pages wide: two columns of pages", 1029, {18}, {2, 1}, {18}},
        {"a row taller than a page gets no blank page", 100, {10, 1000}, {1, 3}, {10, 910, 1000}},
    };
    for (const SGrid& g : grids) {
        SCOPED_TRACE(g.name);
        CZTLPrintout printout(nullptr);
        CZTLPrintoutTable* table = printout.AddTable();
        // Columns belong to the first row of the table, so without a row the call gives null and
        // adds nothing. The width of the grid comes from the column added after that row.
        EXPECT_EQ(table->AddColumn("lost", 10, 0, nullptr, nullptr), nullptr);
        table->AddRow(g.rows[0], nullptr);
        table->AddColumn("only", g.width, 0, nullptr, nullptr);
        for (size_t i = 1; i < g.rows.size(); ++i)
            table->AddRow(g.rows[i], nullptr);
        const QSize page = CZTLPrintout::PageSize(9, false);
        // Paginating puts the spacers into the table's rows, so the page count is taken after it
        // and the heights read below contain them.
        printout.Paginate(page.height());
        EXPECT_EQ(printout.PageGrid(page), g.grid);
        std::vector<int> heights;
        for (const auto& row : table->m_rows)
            heights.push_back(row->m_nHeight);
        EXPECT_EQ(heights, g.heightsAfter);
    }
}

std::string PdfText(const std::string& path, int page)
{
    std::string text;
    // The same number as first and last page limits the text to that page. The layout option keeps
    // the words in their places on the page, so cells of one row stay on one line.
    RunCommand("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + path + "' -",
               text);
    return text;
}

int PdfPages(const std::string& path)
{
    std::string info;
    RunCommand("pdfinfo '" + path + "'", info);
    // A file that cannot be read has no such line and gives -1, which matches no expected count.
    // The 6 skips "Pages:" itself, and atoi passes over the blanks before the number.
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

TEST_F(ListCtrlTest, PrintoutSavedAsPdfTilesAcrossAndNumbersDownFirst)
{
    if (std::system("command -v pdfinfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils missing";
    QFont font = QApplication::font();
    font.setPixelSize(12);
    CZTLPrintout printout(&font);
    printout.GetPrinter().setPageSize(QPageSize(QPageSize::A4));
    CZTLPrintoutTable* table = printout.AddTable();
    // The row for the captions has to exist before the columns are added. Three columns of 343 are
    // 1029 pixels, 1.5 times 686, and 77 rows of 18 are 1386, just above 1.5 times 920.
    table->AddRow(18, &font);
    // 1.5 pages wide, 1.5 pages high: four pages, down each column first.
    for (const char* caption : {"Left", "Middle", "Right"})
        table->AddColumn(caption, 343, 0, nullptr, nullptr);
    for (int row = 1; row < 77; ++row) {
        CZTLPrintoutRow* line = table->AddRow(18, &font);
        for (const char* side : {"L", "M", "R"})
            line->AddCell(std::string(side) + std::to_string(row), nullptr);
    }
    AnswerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(QStringToUtf8(dialog->windowTitle()), "Save PDF file");
        dialog->setDirectory(QString::fromStdString(m_environment.DataFolder()));
        TypeFileName(*dialog, "tiles");
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(printout.SaveAsPdf());
    const std::string path = File("tiles.pdf");
    ASSERT_EQ(PdfPages(path), 4);
    struct SPage {
        int page;
        const char* holds;
        const char* lacks;
    };
    // Pages 1 and 2 hold the left and middle columns, pages 3 and 4 the right one. A page takes 51
    // rows, captions included, so row 60 is on the lower pages. The blank in "L1 " keeps L10 to
    // L19 from matching.
    for (const SPage& p :
         {SPage{1, "L1 ", "L60"}, SPage{2, "L60", "R60"}, SPage{3, "R1", "L1 "}, SPage{4, "R60", "M1 "}}) {
        SCOPED_TRACE(p.page);
        const std::string text = PdfText(path, p.page);
        EXPECT_NE(text.find(p.holds), std::string::npos) << text;
        EXPECT_EQ(text.find(p.lacks), std::string::npos) << text;
        EXPECT_NE(text.find("Page " + std::to_string(p.page) + "/4"), std::string::npos) << text;
    }

    // A path holding ".pdf" anywhere stays as it is; a file that cannot be written says so.
    std::filesystem::create_directories(File("old.pdf.d"));
    std::vector<std::string> boxes;
    // The handler takes the message instead of a window that would wait for a click. It refers to
    // the local vector, so it has to be removed before the test ends.
    platform::SetMessageBoxHandler([&boxes](const std::string& text, const std::string& caption, uint32_t) {
        boxes.push_back(caption + ": " + text);
        return IDOK;
    });
    struct SSave {
        const char* typed;
        bool saved;
        const char* written;
    };
    // The first path already holds ".pdf" in its folder's name and gets no extension. The second
    // gets one, but its folder does not exist, so the save fails, leaves no file and reports the
    // one message expected at the end.
    for (const SSave& save :
         {SSave{"old.pdf.d/report", true, "old.pdf.d/report"}, SSave{"missing/report", false, "missing/report.pdf"}}) {
        SCOPED_TRACE(save.typed);
        AnswerWhenOpen<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(QString::fromStdString(m_environment.DataFolder()));
            TypeFileName(*dialog, save.typed);
            static_cast<QDialog*>(dialog)->accept();
        });
        EXPECT_EQ(printout.SaveAsPdf(), save.saved);
        EXPECT_EQ(std::filesystem::exists(File(save.written)), save.saved);
    }
    platform::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"error: Can't create PDF Creator Pilot object"});
}

TEST_F(ListCtrlTest, ListPrintsAllRowsOrTheSelectionThroughThePrintDialog)
{
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils missing";
    CTestList list;
    DefineResultColumns(list);
    list.LoadColumnSettings("print");
    list.Fill(Competitors(70));
    struct SCase {
        const char* name;
        std::vector<int> select;
        int pages;
        std::vector<const char*> holds;
        std::vector<const char*> lacks;
    };
    // Rows 3 and 7 carry the names "<&> Racing" and the one with the line break, so "Ann" or
    // "Smith" in the output would mean that unselected rows were printed.
    const SCase cases[] = {
        {"all rows on two pages", {}, 2, {"No", "Name", "1st Lap/Pos", "Zoë \"Zippy\" Lang", "Page 1/2"}, {}},
        {"the selection of two rows", {3, 7}, 1, {"No", "Name", "<&> Racing", "Page 1/1"}, {"Ann", "Smith"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by the cases, and a selection left over would change both what is
        // printed and what the dialog offers.
        list.SelectAll(false);
        for (int row : c.select)
            list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        const std::string path = File(std::string("print") + std::to_string(c.pages) + ".pdf");
        bool offered = false;
        AnswerWhenOpen<QPrintDialog>([&](QPrintDialog* dialog) {
            // Printing the selection may be offered just when rows are selected, and the dialog
            // must then start with that choice.
            offered = dialog->testOption(QAbstractPrintDialog::PrintSelection);
            EXPECT_EQ(dialog->printRange() == QAbstractPrintDialog::Selection, !c.select.empty());
            // "filename" is the object name of the output file field in Qt's print dialog. Filling
            // it in sends the pages to a PDF file that can be read back.
            dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(QString::fromStdString(path));
            SaveScreenshot(*dialog, "ListCtrlPrintDialog" + std::to_string(c.pages));
            dialog->accept();
        });
        ASSERT_TRUE(list.Print());
        EXPECT_EQ(offered, !c.select.empty());
        ASSERT_EQ(PdfPages(path), c.pages);
        const std::string text = PdfText(path, 1);
        for (const char* piece : c.holds)
            EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
        for (const char* piece : c.lacks)
            EXPECT_EQ(text.find(piece), std::string::npos) << piece << "\n" << text;
        std::string output;
        // Draws the first page as a picture at low resolution into the screenshot folder. The
        // check covers the command's success and not the picture.
        EXPECT_EQ(RunCommand("pdftoppm -r 60 -f 1 -l 1 -png '" + path + "' '" + ScreenshotFolder() + "/ListCtrlPrint" +
                                 std::to_string(c.pages) + "'",
                             output),
                  0)
            << output;
    }
    AnswerWhenOpen<QPrintDialog>([](QPrintDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(list.Print());

    // A printer that cannot start the document: told, and no success.
    std::vector<std::string> boxes;
    platform::SetMessageBoxHandler([&boxes](const std::string& text, const std::string& caption, uint32_t) {
        boxes.push_back(caption + ": " + text);
        return IDOK;
    });
    // The folder in the path does not exist, so the printer cannot open its output. Unlike the
    // cancelled dialog before it, which just returns false, this failure must also show a message.
    AnswerWhenOpen<QPrintDialog>([&](QPrintDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))
            ->setText(QString::fromStdString(File("no such folder/print.pdf")));
        dialog->accept();
    });
    EXPECT_FALSE(list.Print());
    platform::SetMessageBoxHandler(nullptr);
    // The caption of this message is empty, so the recorded text begins with the colon.
    EXPECT_EQ(boxes, std::vector<std::string>{": lgMsgWarning_StartDocError"});
}

// A list without header in a fixed size that holds its rows exactly: laying it out settles
// (it used to recurse through its own resize until the stack ran out).
TEST_F(ListCtrlTest, AFixedListWithoutHeaderLaysItselfOutOnce)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The list is a child of the window, which deletes it. The window itself lives on the stack of
    // the test.
    auto* list = new CUTF8ListCtrl(&window);
    list->SetHeaderShown(false);
    // The room inside the frame is the column's 80 pixels and eight row heights, plus 2 pixels
    // each way. With so little to spare, a scroll bar that appears would take the space the rows
    // need and change the layout again.
    list->setFixedSize(80 + 2 * list->frameWidth() + 2, 8 * list->GetRowHeight() + 2 * list->frameWidth() + 2);
    layout->addWidget(list);
    list->InsertColumnUTF8(0, "", LVCFMT_LEFT, 80, 0);
    for (int row = 0; row < 8; ++row)
        list->InsertItemUTF8(row, ("Row " + std::to_string(row + 1)).c_str(), -1);
    // Showing the window is the real check, since it starts the layout; coming back from it means
    // that the layout settled. The top index 0 adds that the rows were not scrolled.
    Show(window);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->GetTopIndex(), 0);
    SaveScreenshot(window, "ListCtrlFixedWithoutHeader");
}

}  // namespace
}  // namespace ravelo::test
