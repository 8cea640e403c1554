/*
 * Lists a theme's fonts as entries that draw themselves and hands the choice back as a font name.
 * Fill wraps each CFontInfo in an item that only points at it, so the infos must stay alive while
 * the items are in use. Inside the list a font is selected by its number, outside it is known by
 * its name: Fill turns the name into a number, and GetSelectedValue goes from the item back to the
 * name.
 */
#include "Libraries/ResultMonitor/FontComboBox.h"

#include "Libraries/ResultMonitor/ResultTexts.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/Colors.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"

namespace ravelo {

void CFontComboItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool)
{
    // QRect counts its second point as inside the rectangle, hence the minus one: left 0 and right
    // 200 cover x 0 to 199.
    dc->FillSolidRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                      GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
    if (g_pUITheme != nullptr)
        dc->SelectFont(g_pUITheme->m_pFontNormal);
    dc->TextOut(left + 5, top + 2, Utf8ToQString(ShownName(m_pInfo->m_name)));
    if (m_bDefault)
        return;
    // Without a font of its own, the sample is still drawn in the font selected for the name.
    if (const QFont* font = m_pInfo->GetFont())
        dc->SelectFont(*font);
    dc->TextOut(left + 100, top + 2, Utf8ToQString(TranslateKey("lgLabel_ColumnExample")));
}

int CFontComboItem::GetId() { return m_pInfo->m_nNumber; }

CFontComboBox::CFontComboBox(QWidget* parent) : CZTLComboBox(parent) {}

// The items go first, while m_pDefault, which the default entry points to, still exists.
CFontComboBox::~CFontComboBox() { RemoveAllItems(); }

void CFontComboBox::Fill(CResultTheme* theme, const std::string& value, bool withDefault,
                         const std::string& defaultLabel)
{
    m_pTheme = theme;
    int select = -1;
    if (theme != nullptr)
        for (const auto& [key, info] : theme->GetFonts()) {
            AddItem(new CFontComboItem(info.get(), false));
            if (info->m_name == value)
                select = info->m_nNumber;
        }
    if (withDefault) {
        m_pDefault = std::make_unique<CFontInfo>(kDefaultId, defaultLabel);
        AddItem(new CFontComboItem(m_pDefault.get(), true));
        if (select == -1)
            select = kDefaultId;
    }
    if (select != -1)
        SelectItemById(select);
    else
        setCurrentIndex(-1);
}

std::string CFontComboBox::GetSelectedValue() const
{
    const int index = currentIndex();
    auto* item = dynamic_cast<CFontComboItem*>(GetItem(index));
    if (item == nullptr || item->GetId() == kDefaultId)
        return {};
    return item->GetInfo().m_name;
}

}  // namespace ravelo
