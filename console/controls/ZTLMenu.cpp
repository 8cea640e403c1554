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
#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

constexpr int kImageSize = 16;
// The spacing of the modern style with raised images.
constexpr int kSpacing = 7;
constexpr int kColumnWidth = kImageSize + kSpacing;
// The system's menu-bar height.
constexpr int kMenuBarHeight = 19;
constexpr uint32_t kRussian = 1049;

std::set<const QMenu*>& Registered()
{
    static std::set<const QMenu*> menus;
    return menus;
}

QFont MenuFont()
{
    QFont font = QApplication::font("QMenu");
    font.setBold(true);
    return font;
}

COLORREF Reduced(COLORREF c)
{
    auto down = [](int v) { return static_cast<int>(v - v * 0.02); };
    return RGB(down(GetRValue(c)), down(GetGValue(c)), down(GetBValue(c)));
}

}  // namespace

CZTLMenu::CZTLMenu() : m_menu(std::make_unique<QMenu>())
{
    m_menu->setStyle(Style());
    Registered().insert(m_menu.get());
}

CZTLMenu::~CZTLMenu() { DestroyMenu(); }

QStyle* CZTLMenu::Style()
{
    static CZTLMenuStyle* style = new CZTLMenuStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return style;
}

bool CZTLMenu::IsMenu(const QMenu* menu) { return Registered().count(menu) != 0; }

void CZTLMenu::DestroyMenu()
{
    if (!m_menu)
        return;
    m_menu->clear();
    m_items.clear();
    m_subMenus.clear();
    Registered().erase(m_menu.get());
    m_menu.reset();
}

const CZTLMenuData* CZTLMenu::GetItem(int position) const
{
    return position >= 0 && position < static_cast<int>(m_items.size()) ? m_items[position].get() : nullptr;
}

bool CZTLMenu::Insert(int index, unsigned flags, unsigned commandId, const QString& text, const QIcon& image,
                      CZTLMenu* popup)
{
    if (!m_menu)
        return false;
    auto data = std::make_unique<CZTLMenuData>();
    if (commandId == 0 && popup == nullptr)
        flags = (flags & MF_BYPOSITION) | MF_SEPARATOR;
    data->m_nFlags = flags | MF_OWNERDRAW;
    data->m_nCommand = commandId;
    data->m_pszText = text;
    data->m_image = image;
    data->m_pPopup = popup;
    if (index < 0 || index > static_cast<int>(m_items.size()))
        index = static_cast<int>(m_items.size());
    m_items.insert(m_items.begin() + index, std::move(data));
    Rebuild();
    return true;
}

void CZTLMenu::Rebuild()
{
    m_menu->clear();
    for (const auto& item : m_items) {
        QAction* action = nullptr;
        if (item->m_nFlags & MF_SEPARATOR) {
            action = m_menu->addSeparator();
        } else if (item->m_pPopup != nullptr) {
            QMenu* sub = item->m_pPopup->GetMenu();
            sub->setTitle(item->m_pszText);
            action = m_menu->addMenu(sub);
        } else {
            action = m_menu->addAction(item->m_image, item->m_pszText);
            const unsigned command = item->m_nCommand;
            QObject::connect(action, &QAction::triggered, m_menu.get(), [this, command] {
                if (OnCommand)
                    OnCommand(command);
            });
            action->setCheckable((item->m_nFlags & MF_CHECKED) != 0);
            action->setChecked((item->m_nFlags & MF_CHECKED) != 0);
        }
        action->setEnabled((item->m_nFlags & MF_GRAYED) == 0);
        action->setProperty("commandId", item->m_nCommand);
        action->setProperty("radio", (item->m_nFlags & MFT_RADIOCHECK) != 0);
        item->m_action = action;
    }
}

bool CZTLMenu::AppendItem(unsigned flags, unsigned commandId, const char* text, int toolbarId)
{
    return Insert(-1, flags, commandId, Utf8ToQString(text), QIcon(), nullptr);
}

bool CZTLMenu::AppendImageItem(unsigned flags, unsigned commandId, const char* text, const QImage* images, int index)
{
    QIcon icon;
    if (images != nullptr && !images->isNull() && index >= 0 && (index + 1) * kImageSize <= images->width()) {
        QImage image = images->copy(index * kImageSize, 0, kImageSize, images->height());
        // Magenta is the strip's mask colour.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                    image.setPixel(x, y, 0);
        icon = QIcon(QPixmap::fromImage(image));
    }
    return Insert(-1, flags, commandId, Utf8ToQString(text), icon, nullptr);
}

CZTLMenu* CZTLMenu::AppendPopup(const char* text)
{
    auto popup = std::make_unique<CZTLMenu>();
    CZTLMenu* raw = popup.get();
    raw->OnCommand = [this](unsigned command) {
        if (OnCommand)
            OnCommand(command);
    };
    m_subMenus.push_back(std::move(popup));
    Insert(-1, MF_POPUP, 0, Utf8ToQString(text), QIcon(), raw);
    return raw;
}

CZTLMenuData* CZTLMenu::Find(unsigned positionOrId, unsigned flags, CZTLMenu** owner, int* index)
{
    if (flags & MF_BYPOSITION) {
        if (positionOrId >= m_items.size())
            return nullptr;
        *owner = this;
        *index = static_cast<int>(positionOrId);
        return m_items[positionOrId].get();
    }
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

bool CZTLMenu::InsertItem(int position, unsigned flags, unsigned commandId, const char* text, int toolbarId)
{
    if ((flags & MF_BYPOSITION) || position < 0)
        return Insert(position, flags, commandId, Utf8ToQString(text), QIcon(), nullptr);
    CZTLMenu* owner = nullptr;
    int index = -1;
    if (Find(static_cast<unsigned>(position), 0, &owner, &index) == nullptr)
        return false;
    return owner->Insert(index, flags, commandId, Utf8ToQString(text), QIcon(), nullptr);
}

bool CZTLMenu::DeleteItem(unsigned positionOrId, unsigned flags)
{
    CZTLMenu* owner = nullptr;
    int index = -1;
    CZTLMenuData* item = Find(positionOrId, flags, &owner, &index);
    if (item == nullptr)
        return false;
    CZTLMenu* popup = item->m_pPopup;
    owner->m_items.erase(owner->m_items.begin() + index);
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
    item->m_pszText = text;
    if (item->m_action != nullptr)
        item->m_action->setText(text);
    return true;
}

bool CZTLMenu::GetItemText(unsigned positionOrId, QString& text, unsigned flags) const
{
    CZTLMenu* owner = nullptr;
    int index = -1;
    const CZTLMenuData* item = const_cast<CZTLMenu*>(this)->Find(positionOrId, flags, &owner, &index);
    if (item == nullptr)
        return false;
    text = item->m_pszText;
    return true;
}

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

SMenuItemSize CZTLMenu::MeasureItem(const QString& text, bool separator)
{
    if (separator)
        return {0, 3};
    const QFontMetrics metrics(MenuFont());
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    int width = kImageSize + metrics.horizontalAdvance(shown) + kSpacing + 8;
    if (g_pLanguages != nullptr && g_pLanguages->GetLanguageId() == kRussian)
        width += 2 * width / 3;
    return {width, std::max(kImageSize + kSpacing, kMenuBarHeight)};
}

QSize CZTLMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const
{
    if (type == CT_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            const SMenuItemSize s =
                CZTLMenu::MeasureItem(item->text, item->menuItemType == QStyleOptionMenuItem::Separator);
            // Qt's menu adds the frame and the sub-menu arrow around the item.
            const int extra = item->menuItemType == QStyleOptionMenuItem::SubMenu ? 16 : 0;
            return QSize(s.width + extra, s.height);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void CZTLMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || item == nullptr || qobject_cast<const QMenu*>(widget) == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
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
        dc.FillSolidRect(QRect(r.left() + kColumnWidth + kSpacing, y, r.width() - kColumnWidth - kSpacing, 1),
                         GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    if (selected) {
        dc.FillSolidRect(r, selectionFill);
        dc.FrameRect(r, highlight);
    } else {
        dc.FillSolidRect(r, background);
        dc.FillSolidRect(columnRect, column);
    }
    const QRect cell(r.left() + 1, r.top() + 1, kColumnWidth - 3, r.height() - 2);
    const int imageX = r.left() + std::max(0, static_cast<int>((kColumnWidth - kImageSize) * 0.5 + 0.5));
    const int imageY = r.top() + std::max(0, static_cast<int>((r.height() - kImageSize) * 0.5 + 0.5));
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    if (!item->icon.isNull()) {
        if (checked) {
            dc.FillSolidRect(cell, LightenColor(highlight, selected ? 0.55 : 0.85));
            dc.FrameRect(cell, highlight);
        }
        const QIcon::Mode mode = grayed ? QIcon::Disabled : QIcon::Normal;
        const int lift = selected || checked ? -1 : 0;
        painter->drawPixmap(imageX + lift, imageY + lift, item->icon.pixmap(kImageSize, kImageSize, mode));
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
            static constexpr int kRise[7] = {2, 3, 4, 3, 2, 1, 0};
            for (int k = 0; k < 7; ++k)
                dc.FillSolidRect(QRect(cx + k, cy + kRise[k], 1, 2), mark);
        }
    }
    QString text = item->text;
    QString accelerator;
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        accelerator = text.mid(text.lastIndexOf(QLatin1Char('\t')) + 1);
        text = text.left(tab);
    }
    QRect textRect(QPoint(r.left() + kColumnWidth + 8, r.top() - 1),
                   QPoint(r.right() - (accelerator.isEmpty() ? 0 : 16), r.bottom() - 1));
    COLORREF color = GetSysColor(COLOR_MENUTEXT);
    if (grayed)
        color = selected ? GetSysColor(COLOR_GRAYTEXT) : LightenColor(GetSysColor(COLOR_GRAYTEXT), 0.4);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    painter->setFont(item->font);
    dc.DrawText(text, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (!accelerator.isEmpty())
        dc.DrawText(accelerator, textRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption arrow = *option;
        arrow.rect = QRect(r.right() - 14, r.top() + (r.height() - 8) / 2, 8, 8);
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
}

}  // namespace ravelo
