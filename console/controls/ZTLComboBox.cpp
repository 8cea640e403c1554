#include "console/controls/ZTLComboBox.h"

#include <algorithm>

#include <QPaintEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "console/controls/ZTLMemoryDC.h"

namespace ravelo {

namespace {

// Measures and draws the placeholder entries through their item objects.
class CItemDelegate : public QStyledItemDelegate {
public:
    explicit CItemDelegate(const CZTLItemStore& items) : m_items(items) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_items.DrawEntry(painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CZTLListBoxItem* item = m_items.At(index.row());
        return QSize(option.rect.width(), item != nullptr ? const_cast<CZTLListBoxItem*>(item)->GetHeight() : 0);
    }

private:
    const CZTLItemStore& m_items;
};

}  // namespace

CZTLListBoxItem* CZTLItemStore::At(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
}

bool CZTLItemStore::Remove(CZTLListBoxItem* item)
{
    const auto found =
        std::find_if(m_items.begin(), m_items.end(), [item](const auto& held) { return held.get() == item; });
    if (found == m_items.end())
        return false;
    m_items.erase(found);
    return true;
}

void CZTLItemStore::Sort()
{
    std::sort(m_items.begin(), m_items.end(),
              [](const auto& a, const auto& b) { return a->GetSortKey() < b->GetSortKey(); });
}

int CZTLItemStore::IndexOf(int id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<std::size_t>(i)]->GetId() == id)
            return i;
    return -1;
}

void CZTLItemStore::DrawEntry(QPainter* painter, const QRect& rect, int index, bool selected) const
{
    CZTLListBoxItem* item = At(index);
    if (item == nullptr || rect.isEmpty())
        return;
    painter->save();
    painter->setClipRect(rect);
    {
        CDC target(painter);
        CZTLMemoryDC dc(&target, rect);
        item->m_bSelected = selected ? 1 : 0;
        item->Draw(&dc, rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1, selected, 0,
                   index == GetCount() - 1);
    }
    painter->restore();
}

CZTLComboBox::CZTLComboBox(QWidget* parent)
    : CUTF8ComboBox(parent), m_delegate(std::make_unique<CItemDelegate>(m_items))
{
    setItemDelegate(m_delegate.get());
}

CZTLComboBox::~CZTLComboBox()
{
    setItemDelegate(nullptr);
    clear();
}

void CZTLComboBox::AddItem(CZTLComboBoxItem* item)
{
    m_items.Append(std::unique_ptr<CZTLComboBoxItem>(item));
    AddStringUTF8("");
    m_items.Sort();
    update();
}

void CZTLComboBox::RemoveAllItems()
{
    m_items.Clear();
    clear();
}

int CZTLComboBox::GetSelectedItemId() const
{
    CZTLComboBoxItem* item = m_items.At(currentIndex());
    return item != nullptr ? item->GetId() : -1;
}

void CZTLComboBox::SelectItemById(int id)
{
    for (int i = 0; i < m_items.GetCount(); ++i)
        if (m_items.At(i)->GetId() == id)
            setCurrentIndex(i);
}

void CZTLComboBox::paintEvent(QPaintEvent* event)
{
    // The frame and arrow from the style; the shown entry from its item.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    m_items.DrawEntry(&painter, field, currentIndex(), false);
}

}  // namespace ravelo
