#pragma once
// The theme editor: the live theme's fonts, colours and special colours in three lists, one per
// tab, each in the order the theme made its entries. Add, Edit and Delete change the theme at
// once (special colours can only be edited); Open reads a ".xtheme" file into the theme, Save
// writes the theme as one. There is no undo.
//
// The theme and the catalogue are borrowed; the items refer to the theme's entries. Thread: the
// GUI thread.

#include <cstdint>

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLListBox.h"

class QTabWidget;

namespace ravelo {

class CColorInfo;
class CFontInfo;
class CResultTheme;

// One colour: the swatch of its resolved value and its name with "_" shown as blanks.
class CColorListItem : public CZTLListBoxItem {
public:
    CColorListItem(CResultTheme* theme, CColorInfo* entry) : m_pTheme(theme), m_pEntry(entry) {}
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override;
    int64_t GetSortKey() override { return GetId(); }
    int GetHeight() override { return 25; }
    CColorInfo* GetEntry() const { return m_pEntry; }

private:
    CResultTheme* m_pTheme;
    CColorInfo* m_pEntry;
};

// One font: its name, then a sample in the font itself.
class CFontListItem : public CZTLListBoxItem {
public:
    static constexpr const char* kSample = "Diff: +12:32.543";

    CFontListItem(CResultTheme* theme, CFontInfo* entry) : m_pTheme(theme), m_pEntry(entry) {}
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override;
    int64_t GetSortKey() override { return GetId(); }
    int GetHeight() override { return 80; }
    CFontInfo* GetEntry() const { return m_pEntry; }

private:
    CResultTheme* m_pTheme;
    CFontInfo* m_pEntry;
};

class CEditThemeDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19511;
    static constexpr unsigned kHeaderPng = 19508;
    static constexpr int kTabs = 19561;
    static constexpr int kFonts = 19512;
    static constexpr int kSpecialColors = 19513;
    static constexpr int kColors = 19514;
    static constexpr int kAdd = 19527;
    static constexpr int kEdit = 19537;
    static constexpr int kDelete = 19538;
    static constexpr int kOpen = 19568;
    static constexpr int kSave = 19569;
    enum ETab { kFontsTab, kColorsTab, kSpecialColorsTab };

    CEditThemeDialog(CResultTheme* theme, QWidget* parent);

    bool OnInitDialog() override;
    void FillLists();
    void OnTabChanged(int tab);
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnOpen();
    void OnSave();

    template <typename T>
    T* Item(int id) const
    {
        return findChild<T*>(QString::number(id));
    }
    CZTLListBox* VisibleList() const;

private:
    CResultTheme* m_pTheme;
};

// The folder of a file dialog: the folder with its closing "/", or empty.
std::string DialogFolder(const std::string& folder);
// The path as chosen, or with the extension appended when the path names it nowhere.
std::string WithExtension(const std::string& path, const std::string& extension);

}  // namespace ravelo
