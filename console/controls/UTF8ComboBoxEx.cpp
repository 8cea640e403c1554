/*
 * Builds a combo box whose items carry an image, a selected image and an indent, kept as extra
 * item roles beside the text and the data value. InsertItemUTF8 writes the roles, and the delegate
 * installed by the constructor reads them back when it paints a row.
 */
#include "console/controls/UTF8ComboBoxEx.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "console/controls/ImageList.h"

namespace ravelo {

namespace {

// Clear of Qt::UserRole itself, where SetItemData keeps the item's data value.
constexpr int kImageRole = Qt::UserRole + 10;
constexpr int kSelectedImageRole = Qt::UserRole + 11;
constexpr int kIndentRole = Qt::UserRole + 12;

// Draws an item as the extended box does: indent, image (the selected one when highlighted), text.
class CItemDelegate : public QStyledItemDelegate {
public:
    CItemDelegate(const CUTF8ComboBoxEx& box) : QStyledItemDelegate(const_cast<CUTF8ComboBoxEx*>(&box)), m_box(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted = option;
        const int indent = index.data(kIndentRole).toInt() * CUTF8ComboBoxEx::kIndentWidth;
        shifted.rect.adjust(indent, 0, 0, 0);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const int image = index.data(selected ? kSelectedImageRole : kImageRole).toInt();
        if (m_box.GetImageList() != nullptr && image >= 0 && image < m_box.GetImageList()->GetImageCount()) {
            // The base paint gets only the shifted rectangle, so the highlight behind the indent
            // and the image is filled here.
            if (selected)
                painter->fillRect(option.rect, option.palette.highlight());
            const QImage picture = m_box.GetImageList()->GetImage(image);
            // Centres a picture 16 pixels high: in a row of 22 it starts 3 pixels down. The text
            // then starts 20 pixels further right.
            painter->drawImage(shifted.rect.left() + 2, shifted.rect.top() + (shifted.rect.height() - 16) / 2, picture);
            shifted.rect.adjust(20, 0, 0, 0);
        }
        QStyledItemDelegate::paint(painter, shifted, index);
    }

private:
    const CUTF8ComboBoxEx& m_box;
};

}  // namespace

// setItemDelegate takes no ownership; the box deletes the delegate as its QObject parent.
CUTF8ComboBoxEx::CUTF8ComboBoxEx(QWidget* parent) : CUTF8ComboBox(parent) { setItemDelegate(new CItemDelegate(*this)); }

int CUTF8ComboBoxEx::InsertItemUTF8(int index, const char* text, int image, int selectedImage, int indent, int64_t data)
{
    // With 3 items, both -1 and 7 become 3.
    const int at = index < 0 || index > count() ? count() : index;
    insertItem(at, Utf8ToQString(text));
    SetItemData(at, data);
    setItemData(at, image, kImageRole);
    setItemData(at, selectedImage, kSelectedImageRole);
    setItemData(at, indent, kIndentRole);
    return at;
}

void CUTF8ComboBoxEx::SetImageList(const CImageList* images)
{
    m_images = images;
    update();
}

int CUTF8ComboBoxEx::GetItemImage(int index) const { return itemData(index, kImageRole).toInt(); }

int CUTF8ComboBoxEx::GetItemSelectedImage(int index) const { return itemData(index, kSelectedImageRole).toInt(); }

int CUTF8ComboBoxEx::GetItemIndent(int index) const { return itemData(index, kIndentRole).toInt(); }

void CUTF8ComboBoxEx::SetDroppedWidth(int width) { m_droppedWidth = width; }

void CUTF8ComboBoxEx::showPopup()
{
    // Worked out at each opening, as the box may have been resized: 300 on a box of 120 gives 300,
    // 80 gives 120.
    view()->setMinimumWidth(std::max(m_droppedWidth, width()));
    CUTF8ComboBox::showPopup();
}

}  // namespace ravelo
