#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QImage>

#include "console/controls/UITheme.h"
#include "console/controls/ZTLListBox.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

struct SDrawn {
    int id;
    int top;
    bool isLast;
};

// Draws its key as text and records every drawing in the log.
class CKeyItem : public CZTLListBoxItem {
public:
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
    int GetId() override { return m_id; }
    int64_t GetSortKey() override { return m_key; }
    int GetHeight() override { return 24; }

private:
    int m_id;
    int64_t m_key;
    std::vector<SDrawn>* m_log;
};

class ItemControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        m_theme.Build();
        g_pUITheme = &m_theme;
    }
    void TearDown() override { g_pUITheme = nullptr; }

    // The ids in the order of their drawn rows, and which was drawn as the last.
    static std::vector<int> DrawnOrder(CZTLListBox& box, std::vector<SDrawn>& log, int* lastId)
    {
        log.clear();
        box.grab();
        std::vector<SDrawn> rows = log;
        std::sort(rows.begin(), rows.end(), [](const SDrawn& a, const SDrawn& b) { return a.top < b.top; });
        std::vector<int> ids;
        for (const SDrawn& row : rows) {
            ids.push_back(row.id);
            if (row.isLast && lastId != nullptr)
                *lastId = row.id;
        }
        return ids;
    }

    CUITheme m_theme;
};

TEST_F(ItemControlsTest, ListBoxSortsByKeyFindsByIdAndMovesTheLastFlag)
{
    std::vector<SDrawn> log;
    CZTLListBox box;
    box.resize(240, 120);
    EXPECT_EQ(box.GetSelectedItemId(), -1);
    box.RemoveAllItems();
    EXPECT_EQ(box.count(), 0);

    auto* thirty = new CKeyItem(3, 30, &log);
    box.AddItem(thirty);
    box.AddItem(new CKeyItem(1, 10, &log));
    box.AddItem(new CKeyItem(2, 20, &log));
    box.show();
    EXPECT_EQ(box.count(), 3);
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
    box.RemoveItem(reinterpret_cast<CZTLListBoxItem*>(&log));  // not one of the box's: nothing
    EXPECT_EQ(box.count(), 2);
    lastId = 0;
    EXPECT_EQ(DrawnOrder(box, log, &lastId), (std::vector<int>{1, 2}));
    EXPECT_EQ(lastId, 2);

    box.RemoveAllItems();
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.GetSelectedItemId(), -1);
}

TEST_F(ItemControlsTest, SelectingADuplicateIdEndsOnTheLastOfThem)
{
    CZTLListBox box;
    box.AddItem(new CKeyItem(7, 1, nullptr));
    box.AddItem(new CKeyItem(7, 2, nullptr));
    box.AddItem(new CKeyItem(8, 3, nullptr));
    box.SelectItemById(7);
    EXPECT_EQ(box.currentRow(), 1);
}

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
    log.clear();
    combo.show();
    SaveScreenshot(combo, "ZTLComboBox");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().id, 5);
    EXPECT_TRUE(log.back().isLast);
    combo.RemoveAllItems();
    EXPECT_EQ(combo.GetSelectedItemId(), -1);
    EXPECT_EQ(combo.count(), 0);
}

}  // namespace
}  // namespace ravelo::test
