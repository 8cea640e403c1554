/*
 * Builds popup menus on Qt's QMenu from a list of item records, and measures and paints them in a
 * classic or a modern look. Inserting and deleting change the records, after which Rebuild creates
 * the Qt actions anew from them. A chosen action calls OnCommand of its menu, and a popup passes
 * the call on to its parent, so it climbs to the outermost menu. Images cut from toolbar bitmaps
 * are shared by command id across all menus. The look is one program-wide setting that both the
 * painting and the making of images read, so it has to be set before images are made.
 */
#include "console/controls/ZTLMenu.h"

#include <algorithm>
#include <set>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "console/controls/Colors.h"
#include "console/controls/DC.h"
#include "console/controls/UTF8Controls.h"
#include "console/resources/Resources.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

// Images are square cells of this many pixels, side by side in toolbar bitmaps and image strips;
// the cell at index n starts at n * 16.
constexpr int kImageSize = 16;
// The spacing of the modern style with raised images.
constexpr int kSpacing = 7;
// 23 pixels: the image and the spacing. Item text in the modern style starts 8 pixels further
// right.
constexpr int kColumnWidth = kImageSize + kSpacing;
// The system's menu-bar height.
constexpr int kMenuBarHeight = 19;
constexpr uint32_t kRussian = 1049;
// The spacing and the image column of the classic style.
constexpr int kClassicSpacing = 4;
// 25 pixels from the left edge of the item, past the image cell, which ends at 18.
constexpr int kClassicTextLeft = kImageSize + 9;
// Toolbar bitmaps mark their transparent pixels in this colour.
constexpr QRgb kBitmapTransparent = 0xC0C0C0;

// Read anew at each measuring and painting, so no menu holds a copy of it.
int g_menuStyle = CZTLMenu::kClassicStyle;

// The Qt menus that currently belong to a CZTLMenu. The constructor adds an entry and DestroyMenu
// takes it out before the menu is deleted, so the set holds no pointer to a dead menu.
std::set<const QMenu*>& Registered()
{
    static std::set<const QMenu*> menus;
    return menus;
}

// The bold form of the application's menu font, used to measure item texts.
QFont MenuFont()
{
    QFont font = QApplication::font("QMenu");
    font.setBold(true);
    return font;
}

// Takes two per cent off each channel and cuts the fraction: 255 becomes 249, and 0 stays 0.
COLORREF Reduced(COLORREF c)
{
    auto down = [](int v) { return static_cast<int>(v - v * 0.02); };
    return RGB(down(GetRValue(c)), down(GetGValue(c)), down(GetBValue(c)));
}

// Each channel c of the opaque pixels turned by f(c, pixel); transparent pixels stay.
template <typename F>
QPixmap Derived(const QImage& image, F f)
{
    // The conversion makes a separate image, so the caller's stays as it is. It also allows
    // setPixel to take colours, where an indexed format would expect palette numbers.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            // The function sees the colour without its alpha. The pixel's own alpha is put back
            // afterwards, so soft edges stay soft.
            const COLORREF c = f(RGB(qRed(p), qGreen(p), qBlue(p)));
            out.setPixel(x, y, qRgba(GetRValue(c), GetGValue(c), GetBValue(c), qAlpha(p)));
        }
    return QPixmap::fromImage(out);
}

}  // namespace

// Open to change at any time for painting, but icons made earlier keep the forms they were given:
// those made under the classic style have no derived images and are drawn plainly in the modern
// one.
void CZTLMenu::SetMenuStyle(int style) { g_menuStyle = style; }

int CZTLMenu::GetMenuStyle() { return g_menuStyle; }

// One map for the whole program. An image that ToolbarImage stores here is found by any menu at
// its next Rebuild.
std::map<unsigned, QIcon>& CZTLMenu::SharedImages()
{
    static std::map<unsigned, QIcon> images;
    return images;
}

QIcon CZTLMenu::RegisteredImage(unsigned commandId)
{
    // Uses find because operator[] would add an empty icon for an unknown id. The empty icon
    // returned here means that no image is registered.
    const auto found = SharedImages().find(commandId);
    return found != SharedImages().end() ? found->second : QIcon();
}

// Makes the icon of an item, in the modern style with three further forms stored under Qt's icon
// modes. Here Active is the faded image of an item that is not selected, Selected is the shadow
// drawn beneath a raised image, and Disabled is the grayed form. drawControl relies on this
// assignment.
QIcon CZTLMenu::MakeItemImage(const QImage& image)
{
    QIcon icon;
    if (image.isNull())
        return icon;
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    if (g_menuStyle == kModernStyle) {
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        icon.addPixmap(Derived(image, [](COLORREF c) { return LightenColor(c, 0.3); }), QIcon::Active);
        icon.addPixmap(Derived(image, [&](COLORREF) { return LightenColor(shadow, 0.49); }), QIcon::Selected);
        icon.addPixmap(Derived(image,
                               [&](COLORREF c) {
                                   // The mean of the three channels, scaled to 0 to 1, decides how
                                   // far the shadow colour is lightened. A pixel of 200, 100, 0
                                   // gives about 0.39, so the grayed image keeps the light and
                                   // dark parts of the original.
                                   const double brightness = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3.0 / 255.0;
                                   return LightenColor(shadow, brightness);
                               }),
                       QIcon::Disabled);
    }
    return icon;
}

// Asks for the sizes stored under Active, since pixmap() would put another mode's image in place
// of a missing one and so could not tell the difference.
bool CZTLMenu::HasDerivedImages(const QIcon& icon) { return !icon.availableSizes(QIcon::Active).isEmpty(); }

QIcon CZTLMenu::ToolbarImage(const QImage& bitmap, const std::vector<unsigned>& commands, unsigned commandId)
{
    // Counts the cells of the bitmap, not the entries of the list: a 0 is a separator and has no
    // cell. With the commands 10, 0, 11 the last one has index 1 and its image starts at pixel 16.
    int index = 0;
    for (unsigned command : commands) {
        if (command == 0)
            continue;
        if (command == commandId) {
            // The whole cell has to lie inside the bitmap, because copy() would fill the part
            // outside with blank pixels instead of failing.
            if ((index + 1) * kImageSize > bitmap.width())
                return QIcon();
            QImage image = bitmap.copy(index * kImageSize, 0, kImageSize, std::min(kImageSize, bitmap.height()))
                               .convertToFormat(QImage::Format_ARGB32);
            // Alpha is masked out of the comparison, so only the colour counts. The value 0 is
            // fully transparent, and Derived then leaves these pixels alone.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if ((image.pixel(x, y) & 0xFFFFFF) == kBitmapTransparent)
                        image.setPixel(x, y, 0);
            QIcon icon = MakeItemImage(image);
            // Registers the image for other menus and replaces an earlier one for the same
            // command.
            SharedImages()[commandId] = icon;
            return icon;
        }
        ++index;
    }
    return QIcon();
}

// The style is set on the menu without handing over ownership, so the one object can serve all
// menus.
CZTLMenu::CZTLMenu() : m_menu(std::make_unique<QMenu>())
{
    m_menu->setStyle(Style());
    Registered().insert(m_menu.get());
}

CZTLMenu::~CZTLMenu() { DestroyMenu(); }

// Created on first use and not deleted, so it outlives every menu that points to it.
QStyle* CZTLMenu::Style()
{
    static CZTLMenuStyle* style = new CZTLMenuStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return style;
}

// The pointer is only compared with the registered ones and not followed, so any QMenu pointer can
// be asked about.
bool CZTLMenu::IsMenu(const QMenu* menu) { return Registered().count(menu) != 0; }

// May be called more than once; the destructor relies on that after an explicit call. Pointers to
// items and popups of this menu are invalid afterwards, and Insert returns false.
void CZTLMenu::DestroyMenu()
{
    if (!m_menu)
        return;
    // Qt's actions go first and the records that point to them next. The popups follow once no
    // record refers to them, and the QMenu itself goes last.
    m_menu->clear();
    m_items.clear();
    m_subMenus.clear();
    Registered().erase(m_menu.get());
    m_menu.reset();
}

// Gives null outside the list. The records are held by pointer, so the returned address survives
// inserting other items and ends when its own item is deleted.
const CZTLMenuData* CZTLMenu::GetItem(int position) const
{
    return position >= 0 && position < static_cast<int>(m_items.size()) ? m_items[position].get() : nullptr;
}

// The one place where records are added; all append and insert methods end here. The popup pointer
// is not owned by the record: InsertPopup has already stored the popup in m_subMenus.
bool CZTLMenu::Insert(int index, unsigned flags, unsigned commandId, const QString& text, const QIcon& image,
                      CZTLMenu* popup)
{
    if (!m_menu)
        return false;
    auto data = std::make_unique<CZTLMenuData>();
    // An item with neither command nor popup becomes a separator and loses its other flags, such
    // as grayed or checked.
    if (commandId == 0 && popup == nullptr)
        flags = (flags & MF_BYPOSITION) | MF_SEPARATOR;
    data->m_nFlags = flags | MF_OWNERDRAW;
    data->m_nCommand = commandId;
    data->m_pszText = text;
    data->m_image = image;
    data->m_pPopup = popup;
    // The -1 of the append methods, like any other position outside the list, means the end.
    if (index < 0 || index > static_cast<int>(m_items.size()))
        index = static_cast<int>(m_items.size());
    m_items.insert(m_items.begin() + index, std::move(data));
    Rebuild();
    return true;
}

// Throws away all Qt actions and makes new ones from the records. An action pointer taken earlier
// is invalid after this, so outside code should find items by position or command id instead of
// keeping one.
void CZTLMenu::Rebuild()
{
    m_menu->clear();
    for (const auto& item : m_items) {
        QAction* action = nullptr;
        if (item->m_nFlags & MF_SEPARATOR) {
            action = m_menu->addSeparator();
        } else if (item->m_pPopup != nullptr) {
            // Adding the submenu does not hand it over to Qt; its own CZTLMenu goes on owning it.
            // Title and icon are set on the submenu because its action takes them from there.
            QMenu* sub = item->m_pPopup->GetMenu();
            sub->setTitle(item->m_pszText);
            sub->setIcon(item->m_image);
            action = m_menu->addMenu(sub);
        } else {
            // An image of the item's own comes before the registered one. An item without either
            // is added with an empty icon.
            const QIcon image = item->m_image.isNull() ? RegisteredImage(item->m_nCommand) : item->m_image;
            action = m_menu->addAction(image, item->m_pszText);
            const unsigned command = item->m_nCommand;
            // The command is captured by value, so the handler does not depend on the record.
            // OnCommand is looked up when the item is chosen and may therefore be set after the
            // items were added. The connection ends with the QMenu.
            QObject::connect(action, &QAction::triggered, m_menu.get(), [this, command] {
                if (OnCommand)
                    OnCommand(command);
            });
            // Only an item whose record carries the checked flag is made checkable; others reach
            // the style as NotCheckable and get no mark.
            action->setCheckable((item->m_nFlags & MF_CHECKED) != 0);
            action->setChecked((item->m_nFlags & MF_CHECKED) != 0);
        }
        action->setEnabled((item->m_nFlags & MF_GRAYED) == 0);
        if ((item->m_nFlags & MF_DEFAULT) != 0)
            m_menu->setDefaultAction(action);
        action->setProperty("commandId", item->m_nCommand);
        action->setProperty("radio", (item->m_nFlags & MFT_RADIOCHECK) != 0);
        // Kept so that SetItemText can change the text without a rebuild.
        item->m_action = action;
    }
}

bool CZTLMenu::AppendItem(unsigned flags, unsigned commandId, const char* text, int toolbarId)
{
    return InsertItem(-1, flags, commandId, text, toolbarId);
}

// Cuts one image out of a strip. A missing strip or an index outside it gives an empty icon, so
// callers pass -1 for an item without image; index 2 needs a strip at least 48 pixels wide.
QIcon CZTLMenu::StripImage(const QImage* images, int index)
{
    if (images == nullptr || images->isNull() || index < 0 || (index + 1) * kImageSize > images->width())
        return {};
    QImage image = images->copy(index * kImageSize, 0, kImageSize, images->height());
    // Magenta is the strip's mask colour.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Works like the loop in ToolbarImage, but with the strip's own mask colour and over the full
    // height of the strip.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                image.setPixel(x, y, 0);
    return MakeItemImage(image);
}

// Unlike an image from a toolbar, one from a strip belongs to this item alone and is not
// registered for its command.
bool CZTLMenu::AppendImageItem(unsigned flags, unsigned commandId, const char* text, const QImage* images, int index)
{
    return Insert(-1, flags, commandId, Utf8ToQString(text), StripImage(images, index), nullptr);
}

bool CZTLMenu::InsertImageItem(int position, unsigned flags, unsigned commandId, const char* text, const QImage* images,
                               int index)
{
    return Insert(position, flags, commandId, Utf8ToQString(text), StripImage(images, index), nullptr);
}

CZTLMenu* CZTLMenu::AppendPopup(const char* text, const QImage* images, int index)
{
    return InsertPopup(-1, text, images, index);
}

// Creates a submenu, puts it at the position and returns it to be filled. This menu keeps
// ownership: the pointer is valid until the item is deleted or the menu destroyed, and the caller
// must not delete it.
CZTLMenu* CZTLMenu::InsertPopup(int position, const char* text, const QImage* images, int index)
{
    auto popup = std::make_unique<CZTLMenu>();
    CZTLMenu* raw = popup.get();
    // Passes a command up to this menu, whose handler is looked up at that moment. Replacing
    // OnCommand on the returned popup cuts this link, and the parent no longer hears of the
    // popup's commands.
    raw->OnCommand = [this](unsigned command) {
        if (OnCommand)
            OnCommand(command);
    };
    // The popup has to be owned before the record refers to it, and raw was taken beforehand
    // because the move empties the local pointer.
    m_subMenus.push_back(std::move(popup));
    Insert(position, MF_POPUP, 0, Utf8ToQString(text), StripImage(images, index), raw);
    return raw;
}

// Finds an item by position in this menu, or by command id in this menu and its popups. The item
// may lie in a submenu, so callers must go on with owner and index and not with this menu. Both
// are written only when something is found.
CZTLMenuData* CZTLMenu::Find(unsigned positionOrId, unsigned flags, CZTLMenu** owner, int* index)
{
    if (flags & MF_BYPOSITION) {
        if (positionOrId >= m_items.size())
            return nullptr;
        *owner = this;
        *index = static_cast<int>(positionOrId);
        return m_items[positionOrId].get();
    }
    // Goes through the items in order and enters a popup where it stands, so the first match from
    // the top wins. Popups and separators do not match by id; they can be reached with
    // MF_BYPOSITION only.
    for (size_t i = 0; i < m_items.size(); ++i) {
        CZTLMenuData* item = m_items[i].get();
        if (item->m_pPopup == nullptr && !(item->m_nFlags & MF_SEPARATOR) && item->m_nCommand == positionOrId) {
            *owner = this;
            *index = static_cast<int>(i);
            return item;
        }
        if (item->m_pPopup != nullptr)
            if (CZTLMenuData* found = item->m_pPopup->Find(positionOrId, flags, owner, index))
                return found;
    }
    return nullptr;
}

// The position has two meanings. With MF_BYPOSITION, or when negative, it is a place in this menu;
// otherwise it is the command id of an existing item, before which the new one goes. In a menu
// with the commands 100 and 101, position 101 without the flag puts the item between them.
bool CZTLMenu::InsertItem(int position, unsigned flags, unsigned commandId, const char* text, int toolbarId)
{
    QIcon image;
    // A negative toolbar id means no image. If the toolbar cannot be loaded, the item is still
    // inserted, and Rebuild looks for a registered image.
    if (toolbarId >= 0 && commandId != 0) {
        QImage bitmap;
        std::vector<unsigned> commands;
        if (LoadToolbarResource(static_cast<unsigned>(toolbarId), bitmap, commands))
            image = ToolbarImage(bitmap, commands, commandId);
    }
    if ((flags & MF_BYPOSITION) || position < 0)
        return Insert(position, flags, commandId, Utf8ToQString(text), image, nullptr);
    CZTLMenu* owner = nullptr;
    int index = -1;
    if (Find(static_cast<unsigned>(position), 0, &owner, &index) == nullptr)
        return false;
    // The insertion takes place in the menu where the command was found, which can be a submenu.
    // If the command is unknown, nothing is inserted.
    return owner->Insert(index, flags, commandId, Utf8ToQString(text), image, nullptr);
}

bool CZTLMenu::LoadToolbar(unsigned toolbarId)
{
    QImage bitmap;
    std::vector<unsigned> commands;
    return LoadToolbarResource(toolbarId, bitmap, commands) && LoadToolbarData(bitmap, commands);
}

// Gives the toolbar's images to the items that already exist here or in popups. Items are matched
// by command, so load the toolbar after adding them. True means that there was a bitmap, even if
// no command matched.
bool CZTLMenu::LoadToolbarData(const QImage& bitmap, const std::vector<unsigned>& commands)
{
    if (bitmap.isNull())
        return false;
    for (unsigned command : commands) {
        CZTLMenu* owner = nullptr;
        int index = -1;
        if (command == 0 || Find(command, 0, &owner, &index) == nullptr)
            continue;
        // ToolbarImage also registers the image, so later items with this command get it without
        // another load.
        owner->m_items[index]->m_image = ToolbarImage(bitmap, commands, command);
        owner->Rebuild();
    }
    return true;
}

bool CZTLMenu::DeleteItem(unsigned positionOrId, unsigned flags)
{
    CZTLMenu* owner = nullptr;
    int index = -1;
    CZTLMenuData* item = Find(positionOrId, flags, &owner, &index);
    if (item == nullptr)
        return false;
    // Must be read before the erase, which destroys the record that item points to.
    CZTLMenu* popup = item->m_pPopup;
    owner->m_items.erase(owner->m_items.begin() + index);
    // Deleting a popup's item also destroys the popup with everything inside it, including the
    // pointer that InsertPopup returned. The Rebuild comes last because it follows the popup
    // pointers of the remaining records.
    if (popup != nullptr)
        owner->m_subMenus.erase(std::remove_if(owner->m_subMenus.begin(), owner->m_subMenus.end(),
                                               [popup](const auto& m) { return m.get() == popup; }),
                                owner->m_subMenus.end());
    owner->Rebuild();
    return true;
}

bool CZTLMenu::SetItemText(unsigned positionOrId, const QString& text, unsigned flags)
{
    CZTLMenu* owner = nullptr;
    int index = -1;
    CZTLMenuData* item = Find(positionOrId, flags, &owner, &index);
    if (item == nullptr)
        return false;
    // Both places are changed: the record, so that the text survives the next Rebuild, and the
    // live action, so that it shows at once. The text of a popup can be reached by position only.
    item->m_pszText = text;
    if (item->m_action != nullptr)
        item->m_action->setText(text);
    return true;
}

bool CZTLMenu::GetItemText(unsigned positionOrId, QString& text, unsigned flags) const
{
    CZTLMenu* owner = nullptr;
    int index = -1;
    // The cast is needed because Find hands out pointers that allow changes; nothing is changed
    // through them here. If no item is found, text keeps its former value.
    const CZTLMenuData* item = const_cast<CZTLMenu*>(this)->Find(positionOrId, flags, &owner, &index);
    if (item == nullptr)
        return false;
    text = item->m_pszText;
    return true;
}

// Finds the item whose text marks the typed character with an ampersand, regardless of case: S
// matches "&Save". The answer has 2 in the high word and the item's position in the low word, so
// the third item gives 0x20002. Zero means no match, and the first match wins.
long CZTLMenu::OnMenuChar(unsigned character, unsigned flags) const
{
    if (!(flags & MF_POPUP))
        return 0;
    const QString wanted = QString(QLatin1Char('&')) + QChar(character).toLower();
    for (size_t n = 0; n < m_items.size(); ++n)
        if (m_items[n]->m_pszText.toLower().contains(wanted))
            return 0x20000 + static_cast<long>(n);
    return 0;
}

// A text 100 pixels wide gives 131 by 23 in the modern style and 133 by 20 in the classic one. A
// separator is 3 pixels high in the modern style and 10 in the classic one, and has no width of
// its own.
SMenuItemSize CZTLMenu::MeasureItem(const QString& text, bool separator)
{
    const bool modern = g_menuStyle == kModernStyle;
    const int spacing = modern ? kSpacing : kClassicSpacing;
    if (separator)
        return {0, modern ? 3 : std::max((spacing + kImageSize) / 2, kMenuBarHeight / 2)};
    const QFontMetrics metrics(MenuFont());
    QString shown = text;
    // Ampersands are removed before measuring because they mark the shortcut letter and take no
    // room.
    shown.remove(QLatin1Char('&'));
    const int textWidth = metrics.horizontalAdvance(shown);
    int width = modern ? kImageSize + textWidth + spacing + 8 : 2 * kImageSize + textWidth + 1;
    // Russian menus are made wider by two thirds: 131 becomes 218. The pointer is tested because a
    // menu can be measured while no language object exists.
    if (g_pLanguages != nullptr && g_pLanguages->GetLanguageId() == kRussian)
        width += 2 * width / 3;
    return {width, std::max(kImageSize + spacing, kMenuBarHeight)};
}

QSize CZTLMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const
{
    // The size that Qt proposes is ignored for menu items. Other contents, and options that are
    // not menu items, go to the base style.
    if (type == CT_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            const SMenuItemSize s =
                CZTLMenu::MeasureItem(item->text, item->menuItemType == QStyleOptionMenuItem::Separator);
            // Qt's menu adds the frame and the sub-menu arrow around the item.
            const int extra = item->menuItemType == QStyleOptionMenuItem::SubMenu ? 16 : 0;
            // A separator measures no width, which Qt's menu takes for no item at all.
            return QSize(std::max(s.width + extra, 1), s.height);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void CZTLMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The base style draws whatever is not an item of a QMenu, so the style does no harm to other
    // controls.
    if (element != CE_MenuItem || item == nullptr || qobject_cast<const QMenu*>(widget) == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    if (CZTLMenu::GetMenuStyle() != CZTLMenu::kModernStyle) {
        DrawClassic(*item, painter, widget);
        return;
    }
    CDC dc(painter);
    const QRect r = item->rect;
    const COLORREF background = Reduced(GetSysColor(COLOR_WINDOW));
    const COLORREF column = LightenColor(GetSysColor(COLOR_BTNFACE), 0.25);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF selectionFill = LightenColor(highlight, 0.85);
    const QRect columnRect(r.left(), r.top(), kColumnWidth, r.height());
    const bool grayed = !(item->state & State_Enabled);
    // A grayed item is never drawn selected.
    const bool selected = (item->state & State_Selected) && !grayed;
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        dc.FillSolidRect(r, background);
        dc.FillSolidRect(columnRect, column);
        const int y = r.top() + r.height() / 2;
        // The line starts to the right of the image column: in an item 200 pixels wide it begins
        // at 30 and runs 170 pixels to the right edge.
        dc.FillSolidRect(QRect(r.left() + kColumnWidth + kSpacing, y, r.width() - kColumnWidth - kSpacing, 1),
                         GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    // The selection covers the image column too, so the column's own colour is painted only for an
    // item that is not selected.
    if (selected) {
        dc.FillSolidRect(r, selectionFill);
        dc.FrameRect(r, highlight);
    } else {
        dc.FillSolidRect(r, background);
        dc.FillSolidRect(columnRect, column);
    }
    const QRect cell(r.left() + 1, r.top() + 1, kColumnWidth - 3, r.height() - 2);
    // Centres the image with rounding: (23 - 16) * 0.5 + 0.5 gives 4. The lower limit of 0 keeps
    // it from starting outside an item lower than the image.
    const int imageX = r.left() + std::max(0, static_cast<int>((kColumnWidth - kImageSize) * 0.5 + 0.5));
    const int imageY = r.top() + std::max(0, static_cast<int>((r.height() - kImageSize) * 0.5 + 0.5));
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    if (!item->icon.isNull()) {
        // With its derived images an image is raised over its shadow when selected, faded when
        // not, and has its own disabled form.
        const bool derived = CZTLMenu::HasDerivedImages(item->icon);
        const auto image = [&](QIcon::Mode mode) { return item->icon.pixmap(kImageSize, kImageSize, mode); };
        // The box of a checked item is painted before the image, which would otherwise be covered
        // by it.
        if (checked) {
            dc.FillSolidRect(cell, LightenColor(highlight, selected ? 0.55 : 0.85));
            dc.FrameRect(cell, highlight);
        }
        // Grayed is tested first, so a disabled item shows its disabled image even when it is
        // checked. An icon without derived forms is embossed instead.
        if (grayed) {
            if (derived)
                painter->drawPixmap(imageX, imageY, image(QIcon::Disabled));
            else
                dc.DrawEmbossed(image(QIcon::Normal).toImage(), imageX, imageY);
        } else if (checked) {
            painter->drawPixmap(imageX - 1, imageY - 1, image(QIcon::Normal));
        } else if (selected && derived) {
            // The shadow goes one pixel down and right and the image one pixel up and left, on top
            // of it. The order matters, since the image has to cover the shadow.
            painter->drawPixmap(imageX + 1, imageY + 1, image(QIcon::Selected));
            painter->drawPixmap(imageX - 1, imageY - 1, image(QIcon::Normal));
        } else {
            painter->drawPixmap(imageX, imageY, image(derived && !selected ? QIcon::Active : QIcon::Normal));
        }
    } else if (checked) {
        dc.FillSolidRect(cell, LightenColor(highlight, selected ? 0.55 : 0.85));
        dc.FrameRect(cell, highlight);
        // Centred: half the cell less 3, or the corner of a cell under 6 pixels.
        const int cx = cell.left() + (cell.width() < 6 ? 0 : cell.width() / 2 - 3);
        const int cy = cell.top() + (cell.height() < 6 ? 0 : cell.height() / 2 - 3);
        const COLORREF mark = GetSysColor(COLOR_MENUTEXT);
        if (item->checkType == QStyleOptionMenuItem::Exclusive) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(ToQColor(mark));
            painter->drawEllipse(QRect(cx, cy, 6, 6));
        } else {
            // The tick is drawn as seven columns, each two pixels high; the numbers are their
            // distances from the top. It falls from 2 to 4 and then rises to 0.
            static constexpr int kRise[7] = {2, 3, 4, 3, 2, 1, 0};
            for (int k = 0; k < 7; ++k)
                dc.FillSolidRect(QRect(cx + k, cy + kRise[k], 1, 2), mark);
        }
    }
    COLORREF color = GetSysColor(COLOR_MENUTEXT);
    if (grayed)
        color = selected ? GetSysColor(COLOR_GRAYTEXT) : LightenColor(GetSysColor(COLOR_GRAYTEXT), 0.4);
    DrawText(*item, painter, r.left() + kColumnWidth + 8, color);
    DrawArrow(*item, painter, widget);
}

void CZTLMenuStyle::DrawText(const QStyleOptionMenuItem& item, QPainter* painter, int left, COLORREF color) const
{
    CDC dc(painter);
    const QRect r = item.rect;
    QString text = item.text;
    QString accelerator;
    // The label ends at the first tab and the shortcut begins after the last one: "Open\tCtrl+O"
    // gives "Open" and "Ctrl+O". Without a tab the whole text is the label.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        accelerator = text.mid(text.lastIndexOf(QLatin1Char('\t')) + 1);
        text = text.left(tab);
    }
    // Label and shortcut share this rectangle, one aligned left and the other right. With a
    // shortcut the right edge moves in by 16 pixels. Both corner points belong to the rectangle.
    QRect textRect(QPoint(left, r.top() - 1), QPoint(r.right() - (accelerator.isEmpty() ? 0 : 16), r.bottom() - 1));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    painter->setFont(item.font);
    dc.DrawText(text, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (!accelerator.isEmpty())
        dc.DrawText(accelerator, textRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

void CZTLMenuStyle::DrawArrow(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const
{
    if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
        const QRect r = item.rect;
        // A copy of the option keeps the item's state and colours while the rectangle shrinks to 8
        // by 8 pixels. In an item 200 pixels wide and 23 high the arrow stands at 185, 7.
        QStyleOption arrow = item;
        arrow.rect = QRect(r.right() - 14, r.top() + (r.height() - 8) / 2, 8, 8);
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
}

void CZTLMenuStyle::DrawClassic(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const
{
    CDC dc(painter);
    const QRect r = item.rect;
    const COLORREF background = GetSysColor(COLOR_MENU);
    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        dc.FillSolidRect(r, background);
        // A dark line with a light one directly below it looks like a groove.
        const int y = r.top() + r.height() / 2;
        dc.FillSolidRect(QRect(r.left(), y, r.width(), 1), GetSysColor(COLOR_BTNSHADOW));
        dc.FillSolidRect(QRect(r.left(), y + 1, r.width(), 1), GetSysColor(COLOR_BTNHIGHLIGHT));
        return;
    }
    const bool grayed = !(item.state & State_Enabled);
    // In this style a disabled item keeps its selection.
    const bool selected = (item.state & State_Selected) != 0;
    const bool checked = item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked;
    // Tells whether the image cell is in use. If so, the selection colour starts 21 pixels in and
    // leaves the cell on the menu's background; otherwise it fills the whole item.
    const bool marked = !item.icon.isNull() || checked;
    dc.FillSolidRect(r, background);
    if (selected)
        dc.FillSolidRect(marked ? r.adjusted(kImageSize + 5, 0, 0, 0) : r, GetSysColor(COLOR_HIGHLIGHT));
    // Additional height is divided above and below the cell: 0 for an item 20 pixels high, 3 for
    // one of 26.
    const int e = std::max(0, (r.height() - kImageSize - 4) / 2);
    const QRect cell(r.left() + 2, r.top() + e + 2, kImageSize, kImageSize);
    // The cell's 3-D frames belong to systems older than this one's kind: none are drawn.
    if (checked && !selected)
        dc.FillSolidRect(cell, LightenColor(background, 0.6));
    const COLORREF mark = GetSysColor(COLOR_MENUTEXT);
    // An icon takes the place of the dot or tick. A checked item with an icon is therefore marked
    // by the lighter cell alone, and only while it is not selected.
    if (!item.icon.isNull()) {
        const QPixmap image = item.icon.pixmap(kImageSize, kImageSize, QIcon::Normal);
        if (grayed)
            dc.DrawEmbossed(image.toImage(), cell.left(), cell.top());
        else
            painter->drawPixmap(cell.topLeft(), image);
    } else if (checked && item.checkType == QStyleOptionMenuItem::Exclusive) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ToQColor(mark));
        painter->drawEllipse(QRect(r.left() + 5, r.top() + 4, 6, 6));
    } else if (checked) {
        static constexpr int kRise[7] = {2, 3, 4, 3, 2, 1, 0};
        for (int k = 0; k < 7; ++k)
            dc.FillSolidRect(QRect(r.left() + 4 + k, r.top() + 4 + kRise[k], 1, 3), mark);
    }
    const int left = r.left() + kClassicTextLeft;
    // On the selection colour a disabled text is drawn once, in the menu's background colour,
    // without the engraved effect used below.
    if (grayed && selected) {
        DrawText(item, painter, left, background);
    } else if (grayed) {
        // The light copy, one pixel down and right, comes first and the gray text over it, which
        // makes the text look engraved. The left edge is passed separately from the rectangle, so
        // it has to be moved as well.
        QStyleOptionMenuItem shifted = item;
        shifted.rect.translate(1, 1);
        DrawText(shifted, painter, left + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawText(item, painter, left, GetSysColor(COLOR_GRAYTEXT));
    } else {
        DrawText(item, painter, left, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : mark);
    }
    DrawArrow(item, painter, widget);
}

}  // namespace ravelo
