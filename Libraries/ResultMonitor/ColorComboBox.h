#pragma once
// The designer's colour picker: the theme's colours in the order the theme received them, an
// optional default entry (an empty value) and, always last, the custom entry, whose own
// "rgb(r, g, b)" text the colour dialog sets each time the user moves onto it. A value names a
// theme colour (kept by name, resolved when drawn) or is the custom entry's text.
//
// Thread: the GUI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "console/controls/ZTLComboBox.h"

namespace ravelo {

class CColorInfo;
class CResultTheme;

class CBaseColorComboItem : public CZTLComboBoxItem {
public:
    explicit CBaseColorComboItem(CResultTheme* theme) : m_pTheme(theme) {}
    int GetHeight() override { return 25; }
    // The colour text the entry stands for.
    virtual std::string GetValue() const = 0;
    virtual void OnSelected(QWidget*) {}

protected:
    // The swatch: the value painted 5 to 50 pixels in, 2 pixels inside the item's height.
    void DrawSwatch(CDC* dc, int left, int top, int bottom, const std::string& value, bool framed) const;
    void DrawName(CDC* dc, int left, int top, const std::string& text) const;

    CResultTheme* m_pTheme;
};

// A theme colour, or the box's default entry (id -2).
class CColorComboItem : public CBaseColorComboItem {
public:
    CColorComboItem(CResultTheme* theme, const CColorInfo* info) : CBaseColorComboItem(theme), m_pInfo(info) {}
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool) override;
    int GetId() override;
    // The id read as unsigned: the default entry sorts after every theme colour.
    int64_t GetSortKey() override { return static_cast<uint32_t>(GetId()); }
    std::string GetValue() const override;

private:
    const CColorInfo* m_pInfo;
};

class CCustomColorComboItem : public CBaseColorComboItem {
public:
    CCustomColorComboItem(CResultTheme* theme, std::string text) : CBaseColorComboItem(theme), m_text(std::move(text))
    {
    }
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool) override;
    int GetId() override { return -1; }
    int64_t GetSortKey() override { return static_cast<uint32_t>(-1); }
    std::string GetValue() const override { return m_text; }
    // The colour dialog on the text's colour; OK keeps the choice as "rgb(r, g, b)".
    void OnSelected(QWidget* parent) override;

private:
    std::string m_text;
};

class CColorComboBox : public CZTLComboBox {
public:
    static constexpr int kDefaultId = -2;
    static constexpr int kCustomId = -1;

    explicit CColorComboBox(QWidget* parent = nullptr);
    ~CColorComboBox() override;

    // Fills the list once: the default entry (labelled defaultLabel) when asked for, the theme's
    // colours, the custom entry holding value; selects the colour named value exactly, else the
    // default entry for an empty value, else the custom entry.
    void Fill(CResultTheme* theme, const std::string& value, bool withDefault, const std::string& defaultLabel);
    // The selected entry's text; with nothing selected the custom entry's.
    std::string GetSelectedValue() const;

private:
    CBaseColorComboItem* FindItem(int id) const;

    CResultTheme* m_pTheme = nullptr;
    std::unique_ptr<CColorInfo> m_pDefault;
};

}  // namespace ravelo
