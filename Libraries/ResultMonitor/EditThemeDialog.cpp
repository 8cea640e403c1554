/*
 * Edits a live theme through three lists whose items point straight at the theme's entries.
 * FillLists builds the items; OnAdd, OnEdit and OnDelete work on the list of the current tab and
 * keep theme and list in step, since an item must not be used once its entry is gone. OnOpen loads
 * a file into the theme and rebuilds the lists, and OnSave writes the theme out. Changes take
 * effect at once, so Close, which carries IDOK, has nothing left to store.
 */
#include "Libraries/ResultMonitor/EditThemeDialog.h"

#include <functional>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/EditColorDialog.h"
#include "Libraries/ResultMonitor/EditFontDialog.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultMonitorLanguageTexts.h"
#include "Libraries/ResultMonitor/ResultTexts.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/Colors.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/FileDialog.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLStatic.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

// Has to run before the rest of an item is drawn: it fills the whole row, and the text colour and
// transparent mode it sets serve the texts that follow.
void DrawItemBack(CDC* dc, const QRect& rect, bool selected)
{
    dc->FillSolidRect(rect, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
}

// Leaves the UI theme's normal font selected, so a caller that wants another font selects it
// afterwards, as CFontListItem::Draw does for its sample.
void DrawItemName(CDC* dc, int x, int y, const std::string& name)
{
    if (g_pUITheme != nullptr)
        dc->SelectFont(g_pUITheme->m_pFontNormal);
    dc->TextOut(x, y, Utf8ToQString(ShownName(name)));
}

void DrawBottomLine(CDC* dc, int left, int right, int bottom)
{
    // bottom is exclusive: with bottom 25 the line fills row 24, the last row of the item.
    dc->FillSolidRect(QRect(left, bottom - 1, right - left, 1), RGB(192, 192, 192));
}

// The entry lists of the editor double-click into Edit.
class CEntryList : public CZTLListBox {
public:
    using CZTLListBox::CZTLListBox;
    std::function<void()> onDoubleClick;

protected:
    // The clicked index is not passed on; the handler that OnInitDialog installs goes by the
    // list's current selection.
    void OnDblClk(int) override
    {
        if (onDoubleClick)
            onDoubleClick();
    }
};

void BuildEditThemeDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Edit_Theme_Dialog"));
    QVBoxLayout* column = AddDesignerHeader(d, 19510, "lgLabel_Edit_the_Theme", 19509, "lgLabel_Edit_the_Theme_Extra");
    auto* body = new QHBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    auto* tabs = DialogControl<QTabWidget>(d, CEditThemeDialog::kTabs);
    tabs->setMinimumSize(420, 360);
    // The order of these ids must match ETab, whose values serve as tab indexes in the setTabText
    // calls below and in OnTabChanged.
    for (int id : {CEditThemeDialog::kFonts, CEditThemeDialog::kColors, CEditThemeDialog::kSpecialColors}) {
        auto* list = DialogControl<CEntryList>(d, id);
        tabs->addTab(list, QString());
    }
    tabs->setTabText(CEditThemeDialog::kFontsTab, QStringLiteral("lgLabel_Fonts"));
    tabs->setTabText(CEditThemeDialog::kColorsTab, QStringLiteral("lgLabel_Colors"));
    tabs->setTabText(CEditThemeDialog::kSpecialColorsTab, QStringLiteral("lgLabel_Special_Colors"));
    body->addWidget(tabs, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(DialogControl<CUTF8Button>(d, CEditThemeDialog::kAdd, "lgButton_Add"));
    buttons->addWidget(DialogControl<CUTF8Button>(d, CEditThemeDialog::kEdit, "lgButton_Edit"));
    buttons->addWidget(DialogControl<CUTF8Button>(d, CEditThemeDialog::kDelete, "lgButton_Delete"));
    buttons->addSpacing(16);
    buttons->addWidget(DialogControl<CUTF8Button>(d, CEditThemeDialog::kOpen, "lgButton_Open"));
    buttons->addWidget(DialogControl<CUTF8Button>(d, CEditThemeDialog::kSave, "lgButton_Save"));
    buttons->addStretch(1);
    auto* close = DialogControl<CUTF8Button>(d, IDOK, "lgButton_Close");
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    buttons->addWidget(close);
    body->addLayout(buttons);
    column->addLayout(body);
}

}  // namespace

void CColorListItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool)
{
    // A QRect made from two points includes both of them, while right and bottom are exclusive,
    // hence the - 1.
    DrawItemBack(dc, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), selected);
    // The swatch is 40 pixels wide, from left + 10 to left + 49; in a row from 0 to 25 it covers
    // rows 2 to 22. The value is resolved at each draw, so an edited colour needs only a repaint.
    dc->FillSolidRect(QRect(QPoint(left + 10, top + 2), QPoint(left + 49, bottom - 3)),
                      m_pTheme->ResolveColor(m_pEntry->m_value));
    DrawItemName(dc, left + 60, top + 5, m_pEntry->m_name);
    DrawBottomLine(dc, left, right, bottom);
}

// The entry's number is id and sort key in one. OnAdd looks items up by it to avoid a second item
// for the same entry.
int CColorListItem::GetId() { return m_pEntry->m_nNumber; }

void CFontListItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool)
{
    DrawItemBack(dc, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), selected);
    DrawItemName(dc, left + 5, top + 5, m_pEntry->m_name);
    // When the entry yields no font, the sample is drawn in whatever font DrawItemName left
    // selected.
    if (const QFont* font = m_pEntry->GetFont())
        dc->SelectFont(*font);
    dc->TextOut(left + 100, top + 5, QString::fromLatin1(kSample));
    DrawBottomLine(dc, left, right, bottom);
}

int CFontListItem::GetId() { return m_pEntry->m_nNumber; }

std::string DialogFolder(const std::string& folder)
{
    // The empty test comes first because back() on an empty string is undefined. "themes" becomes
    // "themes/", and "themes/" stays as it is.
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

std::string WithExtension(const std::string& path, const std::string& extension)
{
    // The extension is passed without its dot: "race" with "xtheme" becomes "race.xtheme", and
    // "race.xtheme" is returned unchanged.
    return path.find(extension) == std::string::npos ? path + "." + extension : path;
}

CEditThemeDialog::CEditThemeDialog(CResultTheme* theme, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pTheme(theme)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildEditThemeDialog);
        return true;
    }();
    (void)registered;
}

bool CEditThemeDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    TranslateDesignerTexts(*this);
    Item<CZTLStatic>(kDesignerHeaderPicture)->SetPng(kHeaderPng);
    auto* tabs = Item<QTabWidget>(kTabs);
    // Each tab title still holds the language key the builder gave it, so the key is read back,
    // translated and set again.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, Utf8ToQString(TranslateKey(QStringToUtf8(tabs->tabText(i)))));
    FillLists();
    // The static_cast relies on BuildEditThemeDialog making all three lists as CEntryList; a list
    // of another class under these ids would make it undefined behaviour.
    for (int id : {kFonts, kColors, kSpecialColors})
        static_cast<CEntryList*>(Item<CZTLListBox>(id))->onDoubleClick = [this] { OnEdit(); };
    QObject::connect(tabs, &QTabWidget::currentChanged, this, [this](int tab) { OnTabChanged(tab); });
    QObject::connect(Item<QPushButton>(kAdd), &QPushButton::clicked, this, [this] { OnAdd(); });
    QObject::connect(Item<QPushButton>(kEdit), &QPushButton::clicked, this, [this] { OnEdit(); });
    QObject::connect(Item<QPushButton>(kDelete), &QPushButton::clicked, this, [this] { OnDelete(); });
    QObject::connect(Item<QPushButton>(kOpen), &QPushButton::clicked, this, [this] { OnOpen(); });
    QObject::connect(Item<QPushButton>(kSave), &QPushButton::clicked, this, [this] { OnSave(); });
    tabs->setCurrentIndex(kFontsTab);
    // Called directly because currentChanged is not emitted when the first tab is already the
    // current one, and the buttons need their starting state either way.
    OnTabChanged(kFontsTab);
    return true;
}

void CEditThemeDialog::FillLists()
{
    auto* fonts = Item<CZTLListBox>(kFonts);
    auto* colors = Item<CZTLListBox>(kColors);
    auto* special = Item<CZTLListBox>(kSpecialColors);
    // Emptying the lists first lets the method run again, as after OnOpen, without doubling the
    // items; it also leaves them empty when there is no theme.
    fonts->RemoveAllItems();
    colors->RemoveAllItems();
    special->RemoveAllItems();
    if (m_pTheme == nullptr)
        return;
    // entry.get() only lends the pointer: the theme keeps the entry, and the item is valid just as
    // long as the theme holds it.
    for (const auto& [key, entry] : m_pTheme->GetFonts())
        fonts->AddItem(new CFontListItem(m_pTheme, entry.get()));
    for (const auto& [key, entry] : m_pTheme->GetColors())
        colors->AddItem(new CColorListItem(m_pTheme, entry.get()));
    for (const auto& [key, entry] : m_pTheme->GetSpecialColors())
        special->AddItem(new CColorListItem(m_pTheme, entry.get()));
}

CZTLListBox* CEditThemeDialog::VisibleList() const
{
    // Each tab page is itself a list, so the current page is the visible list. The cast gives null
    // if there is no page, which the callers check.
    return dynamic_cast<CZTLListBox*>(Item<QTabWidget>(kTabs)->currentWidget());
}

void CEditThemeDialog::OnTabChanged(int tab)
{
    // Edit is left alone here, since it works on all three tabs.
    const bool entries = tab != kSpecialColorsTab;
    Item<QPushButton>(kAdd)->setEnabled(entries);
    Item<QPushButton>(kDelete)->setEnabled(entries);
}

void CEditThemeDialog::OnAdd()
{
    CZTLListBox* list = VisibleList();
    if (m_pTheme == nullptr || list == nullptr)
        return;
    if (list == Item<CZTLListBox>(kFonts)) {
        CEditFontDialog dialog(m_pTheme, nullptr, this);
        // The name may have matched a font the theme already had. Its number is then found in the
        // list and no second item is added.
        if (dialog.DoModal() == IDOK && dialog.GetEntry() != nullptr &&
            list->FindItemById(dialog.GetEntry()->m_nNumber) == nullptr)
            list->AddItem(new CFontListItem(m_pTheme, dialog.GetEntry()));
    } else if (list == Item<CZTLListBox>(kColors)) {
        CEditColorDialog dialog(m_pTheme, nullptr, this);
        // A typed name of an existing colour changes that entry: its item is there already.
        if (dialog.DoModal() == IDOK && dialog.GetEntry() != nullptr &&
            list->FindItemById(dialog.GetEntry()->m_nNumber) == nullptr)
            list->AddItem(new CColorListItem(m_pTheme, dialog.GetEntry()));
    }
    // Needed even when no item was added: a changed existing entry shows its new look only after a
    // repaint.
    list->viewport()->update();
}

void CEditThemeDialog::OnEdit()
{
    CZTLListBox* list = VisibleList();
    if (m_pTheme == nullptr || list == nullptr)
        return;
    // Both casts fail on a null item, so in that case the method does no more than repaint.
    CZTLListBoxItem* item = list->GetItem(list->GetCurSel());
    if (auto* font = dynamic_cast<CFontListItem*>(item)) {
        CEditFontDialog dialog(m_pTheme, font->GetEntry(), this);
        dialog.DoModal();
    } else if (auto* color = dynamic_cast<CColorListItem*>(item)) {
        // Special colours are edited here too, as their items are of the same class as those of
        // the ordinary colours.
        CEditColorDialog dialog(m_pTheme, color->GetEntry(), this);
        dialog.DoModal();
    }
    // The items refer to the entries and hold no copies, so a repaint is enough to show the new
    // values.
    list->viewport()->update();
}

void CEditThemeDialog::OnDelete()
{
    CZTLListBox* list = VisibleList();
    // The special colours are told apart by their list, because the item casts below cannot
    // distinguish them from ordinary colours.
    if (m_pTheme == nullptr || list == nullptr || list == Item<CZTLListBox>(kSpecialColors))
        return;
    CZTLListBoxItem* item = list->GetItem(list->GetCurSel());
    // The item goes before the entry it refers to.
    if (auto* font = dynamic_cast<CFontListItem*>(item)) {
        // The entry is fetched while the item is still in the list; after RemoveItem only this
        // pointer is used.
        CFontInfo* entry = font->GetEntry();
        list->RemoveItem(item);
        m_pTheme->RemoveFont(*entry);
    } else if (auto* color = dynamic_cast<CColorListItem*>(item)) {
        CColorInfo* entry = color->GetEntry();
        list->RemoveItem(item);
        m_pTheme->RemoveColor(*entry);
    }
    list->viewport()->update();
}

void CEditThemeDialog::OnOpen()
{
    if (m_pTheme == nullptr)
        return;
    const std::string files = TranslateKey("lgLabel_Theme_Files");
    // Without a catalogue the folder is empty, and DialogFolder passes that on unchanged instead
    // of turning it into "/".
    const std::string folder = m_pTheme->m_pCatalog != nullptr ? m_pTheme->m_pCatalog->GetThemesFolder() : "";
    CFileDialog dialog(true, DialogFolder(folder), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                       files + " (*.xtheme)|*.xtheme|" + files + " ||", this);
    dialog.m_strTitle = TranslateKey("lgTitle_Open_Theme");
    // The chosen path as it stands: the process's current folder is never changed.
    if (dialog.DoModal() != IDOK)
        return;
    // A damaged file is told and leaves the theme as the sequence holds it.
    CXmlDocument document;
    // The document serves only as a trial read and is not used afterwards. Load gets the path, not
    // the document, and runs only when the trial has succeeded.
    if (Expected<void> loaded = LoadResultMonitorFile(document, dialog.GetPathName()); !loaded) {
        MessageBoxUTF8(
            (DesignerText("lgMsgGeneral_Theme_Not_Read") + "\n\n" + dialog.GetPathName() + "\n" + loaded.error().text)
                .c_str(),
            TranslateKey("lgTitle_Open_Theme").c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    (void)m_pTheme->Load(dialog.GetPathName());
    // The items were made for the entries from before the load, so they are all replaced by items
    // for the entries the theme holds now.
    FillLists();
}

void CEditThemeDialog::OnSave()
{
    if (m_pTheme == nullptr)
        return;
    const std::string files = TranslateKey("lgLabel_Theme_Files");
    const std::string folder = m_pTheme->m_pCatalog != nullptr ? m_pTheme->m_pCatalog->GetThemesFolder() : "";
    CFileDialog dialog(false, DialogFolder(folder), OFN_OVERWRITEPROMPT, files + " (*xtheme)|*.xtheme|" + files + " ||",
                       this);
    dialog.m_strTitle = TranslateKey("lgTitle_Save_Theme");
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = WithExtension(dialog.GetPathName(), "xtheme");
    // Save reports success as 0. On any other result the message names the path that was tried,
    // and the editor stays open.
    if (m_pTheme->Save(path) != 0)
        MessageBoxUTF8((DesignerText("lgMsgWarning_Failed_to_Write_File") + "\n" + path).c_str(),
                       TranslateKey("lgTitle_Save_Theme").c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace ravelo
