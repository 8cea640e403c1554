/*
 * Fills and draws a drop-down list of theme colours with an optional default entry and a custom
 * one. Fill creates the items and selects one; later a user's choice runs the item's OnSelected,
 * which for the custom entry opens the colour dialog and stores the result. GetSelectedValue turns
 * the selected id back into text. Items point to colour infos owned by the theme or by m_pDefault,
 * so these must outlive them.
 */
#include "Libraries/ResultMonitor/ColorComboBox.h"

#include <QColorDialog>

#include "Libraries/ResultMonitor/ResultTexts.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/Colors.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UITheme.h"

namespace ravelo {

void CBaseColorComboItem::DrawSwatch(CDC* dc, int left, int top, int bottom, const std::string& value,
                                     bool framed) const
{
    // QRect includes both corner points: with left 0, top 0 and bottom 25 the swatch covers
    // columns 5 to 49 and rows 2 to 22.
    const QRect swatch(QPoint(left + 5, top + 2), QPoint(left + 49, bottom - 3));
    if (m_pTheme != nullptr)
        m_pTheme->FillBackground(dc, swatch, value);
    if (framed)
        dc->Draw3dRect(swatch, RGB(0, 0, 0), RGB(0, 0, 0));
}

void CBaseColorComboItem::DrawName(CDC* dc, int left, int top, const std::string& text) const
{
    if (g_pUITheme != nullptr)
        dc->SelectFont(g_pUITheme->m_pFontNormal);
    dc->SetBkMode(TRANSPARENT);
    dc->TextOut(left + 60, top + 2, QString::fromStdString(text));
}

void CColorComboItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool)
{
    const QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    dc->FillSolidRect(rect, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawSwatch(dc, left, top, bottom, m_pInfo->GetValue(), true);
    DrawName(dc, left, top, ShownName(m_pInfo->m_name));
}

int CColorComboItem::GetId() { return m_pInfo->m_nNumber; }

// Returns the name, not the colour that Draw paints, because Fill finds the entry again by name.
std::string CColorComboItem::GetValue() const { return m_pInfo->m_name; }

void CCustomColorComboItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool)
{
    const QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    dc->FillSolidRect(rect, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawSwatch(dc, left, top, bottom, m_text, false);
    DrawName(dc, left, top, TranslateKey("lgLabel_Custom"));
}

void CCustomColorComboItem::OnSelected(QWidget* parent)
{
    // Without a theme the dialog starts at black.
    const COLORREF initial = m_pTheme != nullptr ? m_pTheme->ResolveColor(m_text) : 0;
    QColorDialog dialog(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Cancelling keeps the previous text.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QColor chosen = dialog.selectedColor();
    m_text = ColorToText(RGB(chosen.red(), chosen.green(), chosen.blue()));
}

CColorComboBox::CColorComboBox(QWidget* parent)
    : CZTLComboBox(parent), m_pDefault(std::make_unique<CColorInfo>(kDefaultId, ""))
{
    // Only the user's choices (the arrow keys too), never a selection made by the program.
    QObject::connect(this, &QComboBox::activated, this, [this](int index) {
        auto* item = dynamic_cast<CBaseColorComboItem*>(GetItem(index));
        if (item != nullptr && item->GetId() != kDefaultId) {
            // Theme colours inherit the empty OnSelected; the custom entry may change its text,
            // hence the repaint.
            item->OnSelected(this);
            update();
        }
    });
}

// The items go first, since the default item points to m_pDefault, which is destroyed before the
// base class.
CColorComboBox::~CColorComboBox() { RemoveAllItems(); }

void CColorComboBox::Fill(CResultTheme* theme, const std::string& value, bool withDefault,
                          const std::string& defaultLabel)
{
    m_pTheme = theme;
    // Custom is the fallback: a value like "rgb(1, 2, 3)" that matches no theme name leaves it
    // selected.
    int select = kCustomId;
    if (withDefault) {
        m_pDefault = std::make_unique<CColorInfo>(kDefaultId, defaultLabel);
        AddItem(new CColorComboItem(theme, m_pDefault.get()));
        if (value.empty())
            select = kDefaultId;
    }
    if (theme != nullptr)
        for (const auto& [key, info] : theme->GetColors()) {
            AddItem(new CColorComboItem(theme, info.get()));
            if (info->m_name == value)
                select = info->m_nNumber;
        }
    // Receives the value even when a theme colour is selected, so the colour dialog starts from
    // it.
    AddItem(new CCustomColorComboItem(theme, value));
    SelectItemById(select);
}

CBaseColorComboItem* CColorComboBox::FindItem(int id) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItem(i)->GetId() == id)
            return dynamic_cast<CBaseColorComboItem*>(GetItem(i));
    return nullptr;
}

std::string CColorComboBox::GetSelectedValue() const
{
    const int id = GetSelectedItemId();
    // Answered without a lookup, as the default entry's own value would be its label.
    if (id == kDefaultId)
        return {};
    const CBaseColorComboItem* item = FindItem(id);
    return item != nullptr ? item->GetValue() : std::string();
}

}  // namespace ravelo
