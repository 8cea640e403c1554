#pragma once
// The designer's font picker: an optional default entry (id 0, always first) and the theme's
// fonts in the order the theme received them, each named in the console's font and shown in its
// own. A value is a theme font's name; empty stands for the default.
//
// Thread: the GUI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "console/controls/ZTLComboBox.h"

namespace ravelo {

class CFontInfo;
class CResultTheme;

class CFontComboItem : public CZTLComboBoxItem {
public:
    CFontComboItem(const CFontInfo* info, bool isDefault) : m_pInfo(info), m_bDefault(isDefault) {}
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool) override;
    int GetId() override;
    // The id read as unsigned: the default entry's 0 sorts first.
    int64_t GetSortKey() override { return static_cast<uint32_t>(GetId()); }
    int GetHeight() override { return 50; }
    const CFontInfo& GetInfo() const { return *m_pInfo; }

private:
    const CFontInfo* m_pInfo;
    bool m_bDefault;
};

class CFontComboBox : public CZTLComboBox {
public:
    static constexpr int kDefaultId = 0;

    explicit CFontComboBox(QWidget* parent = nullptr);
    ~CFontComboBox() override;

    // Fills the list once: the theme's fonts, then the default entry (labelled defaultLabel) when
    // asked for; selects the font named value exactly, else the default entry, else nothing.
    void Fill(CResultTheme* theme, const std::string& value, bool withDefault, const std::string& defaultLabel);
    // The selected theme font's name; empty for the default entry or no selection.
    std::string GetSelectedValue() const;

private:
    CResultTheme* m_pTheme = nullptr;
    std::unique_ptr<CFontInfo> m_pDefault;
};

}  // namespace ravelo
