#pragma once
// The console's menus: the main frame's menu bar, its pop-ups and every context menu. Items carry
// their UTF-8 caption ("&" marks the mnemonic, a tab starts the accelerator text), a command id and
// an optional 16 x 16 image. A QProxyStyle measures and draws the items in the console's flat
// look: a near-white background, a coloured column for images and check marks, a light
// highlight box with a 1-pixel frame, accelerators right-aligned. GUI thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QIcon>
#include <QMenu>
#include <QProxyStyle>
#include <QString>

#include "console/controls/Colors.h"

class QStyleOptionMenuItem;

namespace ravelo {

// Item flags.
constexpr unsigned MF_STRING = 0x0;
constexpr unsigned MF_GRAYED = 0x1;
constexpr unsigned MF_CHECKED = 0x8;
constexpr unsigned MF_POPUP = 0x10;
constexpr unsigned MF_OWNERDRAW = 0x100;
constexpr unsigned MFT_RADIOCHECK = 0x200;
constexpr unsigned MF_BYPOSITION = 0x400;
constexpr unsigned MF_SEPARATOR = 0x800;
// The menu's default item (one a menu).
constexpr unsigned MF_DEFAULT = 0x1000;

class CZTLMenu;

struct CZTLMenuData {
    QString m_pszText;
    int m_nImage = -1;
    unsigned m_nFlags = 0;
    unsigned m_nCommand = 0;
    QIcon m_image;
    CZTLMenu* m_pPopup = nullptr;  // owned by the menu, for pop-up items
    QAction* m_action = nullptr;
};

struct SMenuItemSize {
    int width = 0;
    int height = 0;
};

class CZTLMenu {
public:
    CZTLMenu();
    virtual ~CZTLMenu();
    CZTLMenu(const CZTLMenu&) = delete;
    CZTLMenu& operator=(const CZTLMenu&) = delete;

    // The drawing style of every menu: classic until the main frame chooses the modern one.
    enum EStyle { kClassicStyle = 0, kModernStyle = 1 };
    static void SetMenuStyle(int style);
    static int GetMenuStyle();

    // Command id 0 makes a separator. With a toolbar id, the item's image is the image of the
    // toolbar's button of that command, registered for the command in every menu; without one,
    // the item shows the image registered for its command, if any.
    bool AppendItem(unsigned flags, unsigned commandId, const char* text, int toolbarId = -1);
    // With image index of images (a strip of 16-pixel-wide images).
    bool AppendImageItem(unsigned flags, unsigned commandId, const char* text, const QImage* images, int index);
    // With image index of images, as AppendImageItem.
    CZTLMenu* AppendPopup(const char* text, const QImage* images = nullptr, int index = -1);
    // A new pop-up, owned by this menu, at the position (-1 or beyond the items: at the end); its
    // commands are this menu's. Deleting its item deletes it.
    CZTLMenu* InsertPopup(int position, const char* text, const QImage* images = nullptr, int index = -1);
    // position -1: at the end; without MF_BYPOSITION, position is the command id before which the
    // item goes (searched through the pop-ups).
    bool InsertItem(int position, unsigned flags, unsigned commandId, const char* text, int toolbarId = -1);
    // At the position (-1 or beyond the items: at the end), with image index of images, as
    // AppendImageItem.
    bool InsertImageItem(int position, unsigned flags, unsigned commandId, const char* text, const QImage* images,
                         int index);
    bool DeleteItem(unsigned positionOrId, unsigned flags);
    // Every button of the toolbar resource whose command is an item here gives that item its image
    // (registered by command id). False when the toolbar or its bitmap is missing.
    bool LoadToolbar(unsigned toolbarId);
    // The same from a toolbar's bitmap (16-pixel-wide button images) and its buttons' commands
    // (0 = separator, which takes no image).
    bool LoadToolbarData(const QImage& bitmap, const std::vector<unsigned>& commands);
    bool SetItemText(unsigned positionOrId, const QString& text, unsigned flags);
    bool GetItemText(unsigned positionOrId, QString& text, unsigned flags) const;
    void DestroyMenu();
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    const CZTLMenuData* GetItem(int position) const;

    // 0x20000 + n for the first item whose lower-case text holds "&" and the lower-case
    // character; 0 otherwise.
    long OnMenuChar(unsigned character, unsigned flags) const;

    // Measuring of one item, in the style in force.
    static SMenuItemSize MeasureItem(const QString& text, bool separator);

    // The native menu (a pop-up of a menu bar, or a context menu).
    QMenu* GetMenu() const { return m_menu.get(); }
    // Every chosen command of this menu and its pop-ups.
    std::function<void(unsigned)> OnCommand;

    static bool IsMenu(const QMenu* menu);
    // The image registered for the command, null when none.
    static QIcon RegisteredImage(unsigned commandId);
    // An item's image as the style in force keeps it: in the modern style with the faded (the
    // icon's Active mode), shadow (Selected) and disabled (Disabled) images behind the normal one.
    static QIcon MakeItemImage(const QImage& image);
    static bool HasDerivedImages(const QIcon& icon);

    // The menus' shared style.
    static QStyle* Style();

private:
    CZTLMenuData* Find(unsigned positionOrId, unsigned flags, CZTLMenu** owner, int* index);
    bool Insert(int index, unsigned flags, unsigned commandId, const QString& text, const QIcon& image,
                CZTLMenu* popup);
    void Rebuild();
    // The toolbar's image of the command, registered; null when the toolbar has no such button.
    // Picture index of a strip of 16-pixel-wide pictures on magenta; null when out of range.
    static QIcon StripImage(const QImage* images, int index);
    static QIcon ToolbarImage(const QImage& bitmap, const std::vector<unsigned>& commands, unsigned commandId);
    static std::map<unsigned, QIcon>& SharedImages();

    std::unique_ptr<QMenu> m_menu;
    std::vector<std::unique_ptr<CZTLMenuData>> m_items;
    std::vector<std::unique_ptr<CZTLMenu>> m_subMenus;
};

// Draws the menu items of the console's look on top of the application's style.
class CZTLMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    void DrawClassic(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const;
    void DrawText(const QStyleOptionMenuItem& item, QPainter* painter, int left, COLORREF color) const;
    void DrawArrow(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const;
};

}  // namespace ravelo
