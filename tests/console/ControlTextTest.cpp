/*
 * Writes UTF-8 text into the controls and checks what comes back: the same bytes, a matching combo
 * box item, or a number. The fixture calls QtTestApp() before a test creates its widgets, and the
 * parameterised combo box test inherits that step. The drawing test renders into a bitmap of its
 * own for each call and compares how many columns hold ink, so it needs no stored picture and does
 * not depend on the font.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <QImage>
#include <QPainter>

#include "console/controls/DC.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLBitmapDC.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

class ControlTextTest : public ::testing::Test {
protected:
    void SetUp() override { QtTestApp(); }
};

TEST_F(ControlTextTest, Utf8TextRoundTripsThroughEveryControl)
{
    // A hex escape takes in every hex digit that follows it. When changing the text, split the
    // literal if a digit or a letter from a to f comes right after an escape.
    const std::string name =
        "Zo\xC3\xAB M\xC3\xBCller \xE2\x80\x93 \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";  // Zoë Müller – Иван
    CUTF8Dialog dialog;
    CUTF8Static label;
    CUTF8Edit edit;
    CUTF8ComboBox combo;
    std::string back;
    dialog.SetWindowTextUTF8(name.c_str());
    dialog.GetWindowTextUTF8(back);
    EXPECT_EQ(back, name);
    label.SetWindowTextUTF8(name.c_str());
    label.GetWindowTextUTF8(back);
    EXPECT_EQ(back, name);
    // Reading back alone would also pass if the bytes were kept undecoded; this shows that the
    // widget holds the real characters.
    EXPECT_EQ(label.text(), QString::fromUtf8(name.c_str()));
    edit.SetWindowTextUTF8(name.c_str());
    EXPECT_EQ(edit.GetWindowTextUTF8(), name);
    const int index = combo.AddStringUTF8(name.c_str());
    combo.GetLBTextUTF8(index, back);
    EXPECT_EQ(back, name);
    // Case-insensitive, also beyond ASCII.
    EXPECT_EQ(combo.FindStringExactUTF8(-1, "zo\xC3\xAB m\xC3\xBCller \xE2\x80\x93 \xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD"),
              index);
    // A prefix is enough here, unlike the exact search above. Case is ignored but accents are not:
    // "ZOË" finds the item and "Zoe" does not.
    EXPECT_EQ(combo.FindStringUTF8(-1, "ZO\xC3\x8B"), index);
    EXPECT_EQ(combo.FindStringUTF8(-1, "Zoe"), CB_ERR);
    // A text that is no UTF-8 becomes a text with replacement characters, never a crash.
    edit.SetWindowTextUTF8("\xFF\xFE");
    EXPECT_FALSE(edit.GetWindowTextUTF8().empty());
}

struct SItemTextCase {
    const char* name;
    int selected;  // -1: none
    int changed;
    int expectSelected;
};

class ComboItemTextTest : public ControlTextTest, public ::testing::WithParamInterface<SItemTextCase> {};

// The items carry the data 100 to 103, all different, so a replacement that loses or shifts an
// item's data shows up, as does one that moves the selection.
TEST_P(ComboItemTextTest, KeepsDataAndSelection)
{
    const SItemTextCase& c = GetParam();
    CUTF8ComboBox combo;
    for (int i = 0; i < 4; ++i) {
        combo.AddStringUTF8(("item " + std::to_string(i)).c_str());
        combo.SetItemData(i, 100 + i);
    }
    combo.SetCurSel(c.selected);
    combo.SetItemTextUTF8(c.changed, std::string("Zo\xC3\xAB"));
    std::string text;
    combo.GetLBTextUTF8(c.changed, text);
    EXPECT_EQ(text, "Zo\xC3\xAB");
    EXPECT_EQ(combo.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(combo.GetItemData(i), 100 + i) << "item " << i;
    EXPECT_EQ(combo.GetCurSel(), c.expectSelected);
}

// The last argument turns the name field into the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ComboItemTextTest,
                         ::testing::Values(SItemTextCase{"SelectedItem", 2, 2, 2}, SItemTextCase{"OtherItem", 1, 3, 1},
                                           SItemTextCase{"ItemBeforeSelection", 3, 0, 3},
                                           SItemTextCase{"NoSelection", -1, 1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlTextTest, EditReadsSignedNumbersAsTheCLibraryWould)
{
    // Leading blanks are skipped, a sign must touch its digits, and reading stops at the first
    // other character: "42abc" gives 42, "- 3" gives 0. Values out of range stop at the nearest
    // limit.
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"", 0},
        {"42abc", 42},
        {"  -17", -17},
        {"+5", 5},
        {"abc", 0},
        {"- 3", 0},
        {"9223372036854775807", INT64_MAX},
        {"99999999999999999999", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-99999999999999999999", INT64_MIN},
    };
    CUTF8Edit edit;
    for (const auto& c : cases) {
        edit.SetWindowTextUTF8(c.text);
        // No case expects -1, so an output that GetInt64 leaves untouched fails.
        int64_t value = -1;
        edit.GetInt64(value);
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(edit.GetInt64(), c.value) << '"' << c.text << '"';
    }
    edit.SetUInt64(0);
    EXPECT_EQ(edit.GetWindowTextUTF8(), "0");
    // This value is above INT64_MAX; written through a signed type it would read "-1".
    edit.SetUInt64(UINT64_MAX);
    EXPECT_EQ(edit.GetWindowTextUTF8(), "18446744073709551615");
}

// Counts the columns of the image that hold a pixel other than white.
int InkedColumns(const QImage& image)
{
    // The mask drops the alpha byte, so just the colour decides.
    int columns = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                ++columns;
                // One hit settles the column; going on would count it once per inked pixel.
                break;
            }
    return columns;
}

TEST_F(ControlTextTest, DrawTextWithCountMinusOneDrawsTheWholeText)
{
    const char* text = "Zo\xC3\xAB runs the final lap";
    auto draw = [&](int count) {
        // A new white bitmap for each call, so ink from an earlier count cannot add to this one.
        CZTLBitmapDC dc(300, 30, nullptr, RGB(255, 255, 255));
        QRect area(0, 0, 300, 30);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.SetBkMode(TRANSPARENT);
        dc.DrawTextUTF8(text, count, area, DT_LEFT | DT_SINGLELINE);
        return InkedColumns(dc.RestoreBitmap());
    };
    const int whole = draw(-1);
    EXPECT_GT(whole, 0);
    // strlen counts bytes, here 23 for 22 characters, because "ë" takes two.
    EXPECT_EQ(draw(static_cast<int>(std::strlen(text))), whole);
    EXPECT_LT(draw(3), whole);
    // The measure agrees with what is drawn.
    CZTLBitmapDC dc(10, 10, nullptr, RGB(255, 255, 255));
    // At least and not equal: the extent includes the gaps between letters and words, which hold
    // no ink.
    EXPECT_GE(dc.GetTextExtentUTF8(text).width(), whole);
}

}  // namespace
}  // namespace ravelo::test
