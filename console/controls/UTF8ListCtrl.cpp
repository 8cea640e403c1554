/*
 * Draws and drives a report list: rows of cells under a movable header, with its own selection,
 * focus, scrolling and in-place label edit. m_states holds one state word per row and defines the
 * row count; m_rows runs parallel to it, except in owner-data mode, where it stays empty and
 * NotifyGetDispInfo supplies the cells. Selection and focus changes from mouse and keys end in
 * ChangeState, which stores and reports them. Scroll values are pixels, and m_rowHeight turns them
 * into rows, so a change of rows, columns or size has to be followed by UpdateScrollBars.
 */
#include "console/controls/UTF8ListCtrl.h"

#include <algorithm>

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolTip>

#include "console/controls/DC.h"
#include "console/controls/ImageList.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMemoryDC.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr int kDefaultColumnWidth = 100;
constexpr int kHeaderParamRole = Qt::UserRole + 1;
constexpr int kFormatRole = Qt::UserRole + 2;

// Only the two low bits choose the side. Flags above them do not matter here, and a value that is
// neither right nor centre falls back to left.
Qt::Alignment AlignmentOf(int format)
{
    switch (format & 3) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

CUTF8ListCtrl::CUTF8ListCtrl(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_headerModel(new QStandardItemModel(0, 0, this)),
      m_header(new QHeaderView(Qt::Horizontal, this)),
      m_bkColor(GetSysColor(COLOR_WINDOW))
{
    m_header->setModel(m_headerModel);
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(true);
    m_header->setStretchLastSection(false);
    // Lets a column shrink to width 0, which PaintRows then skips.
    m_header->setMinimumSectionSize(0);
    m_header->setDefaultSectionSize(kDefaultColumnWidth);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(false);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Set before the scroll step and PlaceHeader below, which both use it.
    m_rowHeight = fontMetrics().height() + 5;
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // The paint fills its whole area: a redrawn row must not repaint every window behind it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves therefore arrive only while a button is held down.
    viewport()->setMouseTracking(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(m_rowHeight);

    // A new width or order of columns shifts the cells and can change the horizontal range, so the
    // viewport has to follow the header.
    auto changed = [this] {
        UpdateScrollBars();
        viewport()->update();
    };
    QObject::connect(m_header, &QHeaderView::sectionResized, this, changed);
    QObject::connect(m_header, &QHeaderView::sectionMoved, this, changed);
    // The header reports logical indexes, so a column keeps its number after the user has dragged
    // it elsewhere.
    QObject::connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) { NotifyColumnClick(column); });
    QObject::connect(m_header, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& point) { NotifyHeaderRClick(m_header->mapToGlobal(point)); });
    PlaceHeader();
}

CUTF8ListCtrl::~CUTF8ListCtrl()
{
    // The edit is a child and goes with the list; no notification reaches a half-destroyed list.
    if (m_labelEdit != nullptr)
        m_labelEdit->removeEventFilter(this);
    m_labelEdit = nullptr;
}

QLineEdit* CUTF8ListCtrl::EditLabel(int item)
{
    // A running edit is accepted first. Its notification may change the rows, so item is checked
    // only afterwards.
    EndEditLabel(true);
    if (item < 0 || item >= GetItemCount() || GetColumnCount() == 0)
        return nullptr;
    auto* edit = new QLineEdit(viewport());
    edit->setText(GetItemText(item, 0));
    // True from the hook refuses the edit. The line edit exists already, so that the hook can
    // adjust it.
    if (NotifyBeginLabelEdit(item, *edit)) {
        delete edit;
        return nullptr;
    }
    // Scrolls before m_labelEdit is set: scrollContentsBy ends the edit found there, and would
    // otherwise end this one at once. The rectangles below also need the final scroll position.
    EnsureVisible(item);
    const QRect row = GetItemRect(item);
    const QRect icon = GetIconRect(item);
    // Without an image list the icon rectangle is 0 wide, and the edit starts at the column's left
    // edge.
    const int left = icon.width() > 0 ? icon.right() + 2 : m_header->sectionViewportPosition(0);
    const int room = m_header->sectionViewportPosition(0) + m_header->sectionSize(0) - left;
    // As wide as the cell, wider while the text needs it (a narrow first column stays readable).
    const auto place = [this, edit, left, room, top = row.top()] {
        // With room for 50 pixels, a text needing 130, left at 22 and a viewport of 400, the edit
        // is 130 wide. A text needing 40 would give the minimum of 80.
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + 16;
        const int width = std::min(std::max({room, needed, 80}), std::max(viewport()->width() - left, 20));
        edit->setGeometry(left, top, width, m_rowHeight);
    };
    place();
    // The edit is its own context object, so the connection ends with it.
    QObject::connect(edit, &QLineEdit::textChanged, edit, place);
    edit->selectAll();
    edit->installEventFilter(this);
    m_labelEdit = edit;
    m_labelItem = item;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    return edit;
}

void CUTF8ListCtrl::CancelEditLabel() { EndEditLabel(false); }

// Enter, Escape, a lost focus, scrolling, the start of another edit and CancelEditLabel all come
// through here; a call without a running edit does nothing.
void CUTF8ListCtrl::EndEditLabel(bool accept)
{
    if (m_labelEdit == nullptr)
        return;
    // Forgotten first: the notification may open the next edit, and the focus the edit leaves
    // must not end it twice.
    QLineEdit* edit = m_labelEdit;
    const int item = m_labelItem;
    m_labelEdit = nullptr;
    m_labelItem = -1;
    // Hiding the edit takes its focus away, and the filter would otherwise react to that FocusOut.
    edit->removeEventFilter(this);
    const QString text = edit->text();
    // Read before hide() drops the focus. When the user has already moved to another widget, the
    // list does not pull the focus back.
    const bool hadFocus = edit->hasFocus();
    edit->hide();
    // Not deleted at once, because this can run inside the edit's own key or focus event.
    edit->deleteLater();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    // The hook gets null for a cancel and returns true to have the text stored. Owner data has no
    // place to store it, and the hook may have removed the row, hence the check of the count.
    if (NotifyEndLabelEdit(item, accept ? &text : nullptr) && accept && !m_ownerData && item < GetItemCount())
        SetItemText(item, 0, text);
}

bool CUTF8ListCtrl::NotifyBeginLabelEdit(int, QLineEdit&) { return false; }

bool CUTF8ListCtrl::NotifyEndLabelEdit(int, const QString*) { return true; }

bool CUTF8ListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_labelEdit && m_labelEdit != nullptr) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                // Taken here, before the dialog's own handling of Enter and Escape.
                event->accept();
                // A ShortcutOverride is only claimed, so that the key comes back as a KeyPress;
                // the edit ends on that one.
                if (event->type() == QEvent::KeyPress)
                    EndEditLabel(key != Qt::Key_Escape);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            EndEditLabel(true);
            // False lets the edit still handle its own loss of focus.
            return false;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool CUTF8ListCtrl::SetItemText(int item, int subItem, const QString& text)
{
    if (m_ownerData || item < 0 || item >= GetItemCount() || subItem < 0)
        return false;
    auto& texts = m_rows[item].texts;
    // A row holds texts only as far as they were set: writing column 3 of a row with one text
    // grows it to four, with 1 and 2 empty.
    if (static_cast<int>(texts.size()) <= subItem)
        texts.resize(subItem + 1);
    texts[subItem] = text;
    RedrawItems(item, item);
    return true;
}

bool CUTF8ListCtrl::SetItemTextUTF8(int item, int subItem, const char* text)
{
    return SetItemText(item, subItem, Utf8ToQString(text));
}

int CUTF8ListCtrl::InsertItem(int index, const QString& text, int image)
{
    if (m_ownerData)
        return -1;
    // In a list of 4 rows, 9 becomes 4 and -1 becomes 0, so a negative index inserts at the top
    // and not at the end.
    index = std::clamp(index, 0, GetItemCount());
    SRow row;
    row.texts.push_back(text);
    row.image = image;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    m_states.insert(m_states.begin() + index, 0u);
    // The rows from index on move down by one, and the anchor of Shift selections stays with its
    // row.
    if (m_anchor >= index)
        ++m_anchor;
    UpdateScrollBars();
    viewport()->update();
    return index;
}

int CUTF8ListCtrl::InsertItemUTF8(int index, const char* text, int image)
{
    return InsertItem(index, Utf8ToQString(text), image);
}

// The last parameter is ignored.
int CUTF8ListCtrl::InsertColumnUTF8(int column, const char* heading, int format, int width, int)
{
    column = std::clamp(column, 0, GetColumnCount());
    if (!m_headerModel->insertColumn(column))
        return -1;
    auto* item = new QStandardItem(Utf8ToQString(heading));
    item->setData(static_cast<int>(AlignmentOf(format)), Qt::TextAlignmentRole);
    item->setData(format, kFormatRole);
    item->setData(QVariant::fromValue<qlonglong>(0), kHeaderParamRole);
    m_headerModel->setHorizontalHeaderItem(column, item);
    // A negative width stands for the default of 100; a width of 0 is kept.
    m_header->resizeSection(column, width < 0 ? kDefaultColumnWidth : width);
    for (auto& row : m_rows) {
        // Cells from the new column on move right. A row that ends earlier needs no entry, since a
        // missing text reads as empty.
        if (static_cast<int>(row.texts.size()) >= column)
            row.texts.insert(row.texts.begin() + column, QString());
    }
    UpdateScrollBars();
    viewport()->update();
    return column;
}

int CUTF8ListCtrl::MessageBoxUTF8(const char* text, const char* caption, uint32_t type)
{
    return platform::ShowMessageBox(this, text, caption != nullptr ? caption : "", type);
}

// Counts the states, because m_rows is empty for owner data.
int CUTF8ListCtrl::GetItemCount() const { return static_cast<int>(m_states.size()); }

// Empties the list whichever way the mode goes: m_rows either matches m_states row by row or, for
// owner data, holds nothing.
void CUTF8ListCtrl::SetOwnerData(bool ownerData)
{
    m_ownerData = ownerData;
    DeleteAllItems();
}

void CUTF8ListCtrl::SetItemCount(int count, bool invalidateAll)
{
    count = std::max(count, 0);
    // A list that stores its rows takes the count only as a hint for memory; its rows come from
    // InsertItem.
    if (!m_ownerData) {
        m_states.reserve(count);
        return;
    }
    const int before = static_cast<int>(m_states.size());
    // Remaining rows keep their selection and focus, and new rows start with neither. Rows cut off
    // here send no NotifyItemChanged.
    m_states.resize(count, 0u);
    if (m_anchor >= count)
        m_anchor = -1;
    UpdateScrollBars();
    // Without invalidateAll only the rows that came or went are redrawn: 10 to 13 and 13 to 10
    // both redraw rows 10 to 12.
    if (invalidateAll)
        viewport()->update();
    else if (before != count)
        RedrawItems(std::min(before, count), std::max(before, count) - 1);
}

bool CUTF8ListCtrl::DeleteItem(int item)
{
    if (item < 0 || item >= GetItemCount())
        return false;
    if (!m_ownerData)
        m_rows.erase(m_rows.begin() + item);
    m_states.erase(m_states.begin() + item);
    // The anchor is forgotten with its own row and moves up when an earlier row goes.
    if (m_anchor == item)
        m_anchor = -1;
    else if (m_anchor > item)
        --m_anchor;
    UpdateScrollBars();
    viewport()->update();
    return true;
}

void CUTF8ListCtrl::DeleteAllItems()
{
    m_rows.clear();
    m_states.clear();
    m_anchor = -1;
    // A button released after this must not select a row by its old index.
    m_pressRow = -1;
    UpdateScrollBars();
    viewport()->update();
}

QString CUTF8ListCtrl::GetItemText(int item, int subItem) const
{
    if (item < 0 || item >= GetItemCount() || subItem < 0)
        return {};
    if (m_ownerData) {
        LVITEMW request;
        request.mask = LVIF_TEXT;
        request.iItem = item;
        request.iSubItem = subItem;
        // A hook that answers false gives an empty text.
        return NotifyGetDispInfo(request) ? request.pszText : QString();
    }
    const auto& texts = m_rows[item].texts;
    return subItem < static_cast<int>(texts.size()) ? texts[subItem] : QString();
}

std::string CUTF8ListCtrl::GetItemTextUTF8(int item, int subItem) const
{
    return QStringToUtf8(GetItemText(item, subItem));
}

// Fetches text and image together, so that painting a cell of an owner-data list costs one request
// and not two. Text and image are reset first, so a bad index or a refusal leaves an empty text
// and -1.
void CUTF8ListCtrl::GetCell(int item, int subItem, QString& text, int& image) const
{
    text.clear();
    image = -1;
    if (item < 0 || item >= GetItemCount() || subItem < 0)
        return;
    if (m_ownerData) {
        LVITEMW request;
        request.mask = LVIF_TEXT | (subItem == 0 ? LVIF_IMAGE : 0u);
        request.iItem = item;
        request.iSubItem = subItem;
        if (!NotifyGetDispInfo(request))
            return;
        text = request.pszText;
        // The mask is read again after the call: a hook that clears LVIF_IMAGE leaves the image at
        // -1, and one that sets it for a later column gives that cell a picture.
        if ((request.mask & LVIF_IMAGE) != 0)
            image = request.iImage;
        return;
    }
    const auto& texts = m_rows[item].texts;
    if (subItem < static_cast<int>(texts.size()))
        text = texts[subItem];
    if (subItem == 0)
        image = m_rows[item].image;
}

int CUTF8ListCtrl::GetItemImage(int item, int subItem) const
{
    QString text;
    int image = -1;
    GetCell(item, subItem, text, image);
    return image;
}

bool CUTF8ListCtrl::SetItemImage(int item, int image)
{
    if (m_ownerData || item < 0 || item >= GetItemCount())
        return false;
    m_rows[item].image = image;
    RedrawItems(item, item);
    return true;
}

const CImageList* CUTF8ListCtrl::SetImageList(const CImageList* imageList, int kind)
{
    // Only the small list exists here; another kind changes nothing.
    if (kind != LVSIL_SMALL)
        return nullptr;
    const CImageList* previous = m_smallImages;
    m_smallImages = imageList;
    // A row is as tall as its picture at least.
    if (imageList != nullptr && imageList->GetImageSize().height() > m_rowHeight) {
        // The height only grows: a smaller image list, or none, set later does not bring the old
        // height back.
        m_rowHeight = imageList->GetImageSize().height();
        verticalScrollBar()->setSingleStep(m_rowHeight);
        UpdateScrollBars();
    }
    viewport()->update();
    return previous;
}

const CImageList* CUTF8ListCtrl::GetImageList(int kind) const { return kind == LVSIL_SMALL ? m_smallImages : nullptr; }

bool CUTF8ListCtrl::SetBkColor(COLORREF color)
{
    m_bkColor = color;
    viewport()->update();
    return true;
}

unsigned CUTF8ListCtrl::GetItemState(int item, unsigned mask) const
{
    if (item < 0 || item >= GetItemCount())
        return 0;
    return m_states[item] & mask;
}

// Bits outside the mask keep their value: state 0 with the mask LVIS_SELECTED deselects the row
// and leaves its focus alone.
bool CUTF8ListCtrl::SetItemState(int item, unsigned state, unsigned mask)
{
    if (item < 0 || item >= GetItemCount())
        return false;
    // The focus is taken from the whole list before the row gets it, so no two rows carry it.
    if ((mask & state & LVIS_FOCUSED) != 0) {
        for (int other = 0; other < GetItemCount(); ++other)
            ChangeState(other, m_states[other] & ~LVIS_FOCUSED);
    }
    ChangeState(item, (m_states[item] & ~mask) | (state & mask));
    RedrawItems(item, item);
    return true;
}

// Stores the state before it notifies, so the hook already reads the new one. An unchanged state
// sends nothing, and redrawing is left to the callers.
void CUTF8ListCtrl::ChangeState(int item, unsigned state)
{
    const unsigned old = m_states[item];
    if (old == state)
        return;
    m_states[item] = state;
    NotifyItemChanged(item, old, state);
}

// The ends may come in either order, and rows outside are deselected: 6 and 3 leave exactly 3 to 6
// selected. The focus bits are not touched.
void CUTF8ListCtrl::SelectRange(int first, int last)
{
    for (int i = 0; i < GetItemCount(); ++i) {
        const bool inside = i >= std::min(first, last) && i <= std::max(first, last);
        ChangeState(i, inside ? (m_states[i] | LVIS_SELECTED) : (m_states[i] & ~LVIS_SELECTED));
    }
}

// Keeps the focused row and does not redraw; the caller updates the viewport.
void CUTF8ListCtrl::ClearSelection()
{
    for (int i = 0; i < GetItemCount(); ++i)
        ChangeState(i, m_states[i] & ~LVIS_SELECTED);
}

intptr_t CUTF8ListCtrl::GetItemData(int item) const
{
    if (m_ownerData || item < 0 || item >= GetItemCount())
        return 0;
    return m_rows[item].data;
}

bool CUTF8ListCtrl::SetItemData(int item, intptr_t data)
{
    if (m_ownerData || item < 0 || item >= GetItemCount())
        return false;
    m_rows[item].data = data;
    return true;
}

int CUTF8ListCtrl::GetSelectedCount() const
{
    return static_cast<int>(
        std::count_if(m_states.begin(), m_states.end(), [](unsigned s) { return (s & LVIS_SELECTED) != 0; }));
}

// Steps through the selection: begin with -1 and pass each result back in until -1 comes out.
int CUTF8ListCtrl::GetNextSelectedItem(int after) const
{
    for (int i = std::max(after + 1, 0); i < GetItemCount(); ++i) {
        if ((m_states[i] & LVIS_SELECTED) != 0)
            return i;
    }
    return -1;
}

int CUTF8ListCtrl::HitTest(const QPoint& viewportPoint) const
{
    // Checked before the division, which rounds towards zero and would turn a y just above the
    // viewport into row 0.
    if (viewportPoint.y() < 0 || viewportPoint.x() < 0)
        return -1;
    // With rows of 18 pixels and a scroll value of 40, y 10 is content pixel 50 and therefore row
    // 2.
    const int row = (viewportPoint.y() + verticalScrollBar()->value()) / m_rowHeight;
    if (row >= GetItemCount())
        return -1;
    // Full-row select: the row counts across the columns, not beyond the last one.
    const int right = m_header->length() - m_header->offset();
    return viewportPoint.x() < right ? row : -1;
}

// In viewport coordinates and without a check of the index; a row scrolled away lies outside the
// viewport. Row 3 at 18 pixels a row and a scroll value of 40 has its top at 14.
QRect CUTF8ListCtrl::GetItemRect(int item) const
{
    return QRect(-m_header->offset(), item * m_rowHeight - verticalScrollBar()->value(), m_header->length(),
                 m_rowHeight);
}

// A width of 0 tells the caller that there is no icon.
QRect CUTF8ListCtrl::GetIconRect(int item) const
{
    const QRect row = GetItemRect(item);
    if (m_smallImages == nullptr || GetColumnCount() == 0)
        return QRect(row.left(), row.top(), 0, row.height());
    const QSize size = m_smallImages->GetImageSize();
    const int x = m_header->sectionViewportPosition(0) + 2;
    return QRect(x, row.top() + (m_rowHeight - size.height()) / 2, size.width(), size.height());
}

void CUTF8ListCtrl::RedrawItems(int first, int last)
{
    if (first > last)
        return;
    const QRect a = GetItemRect(first);
    const QRect b = GetItemRect(last);
    // Spans the whole viewport, because PaintRows also fills the area right of the columns.
    // bottom() is the last pixel inside, hence the + 1: rows 2 to 4 of 18 pixels make 54.
    viewport()->update(QRect(0, a.top(), viewport()->width(), b.bottom() - a.top() + 1));
}

// Paints before it returns, where update() only queues a paint.
void CUTF8ListCtrl::UpdateWindow() { viewport()->repaint(); }

// Paint requests made while redraw is off are lost, so switching it on asks for the whole
// viewport. Calls do not nest.
void CUTF8ListCtrl::SetRedraw(bool redraw)
{
    setUpdatesEnabled(redraw);
    if (redraw)
        viewport()->update();
}

// Scrolls no further than needed: row 10 of 18 pixels ends at 198, so a viewport 100 high moves
// from 0 to 98. A move also ends a running label edit, by way of scrollContentsBy.
void CUTF8ListCtrl::EnsureVisible(int item)
{
    if (item < 0 || item >= GetItemCount())
        return;
    const int top = item * m_rowHeight;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + m_rowHeight > bar->value() + viewport()->height())
        bar->setValue(top + m_rowHeight - viewport()->height());
}

// A row cut off at the top counts as the top row.
int CUTF8ListCtrl::GetTopIndex() const { return m_rowHeight > 0 ? verticalScrollBar()->value() / m_rowHeight : 0; }

int CUTF8ListCtrl::GetCountPerPage() const
{
    // Counts whole rows only, but at least 1, even in a viewport lower than a row.
    return m_rowHeight > 0 ? std::max(1, viewport()->height() / m_rowHeight) : 1;
}

int CUTF8ListCtrl::GetColumnCount() const { return m_headerModel->columnCount(); }

bool CUTF8ListCtrl::DeleteColumn(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return false;
    // The arrow is cleared while the index still names this column; after the removal it would
    // belong to its neighbour.
    if (column == m_header->sortIndicatorSection())
        SetSortState(-1, true);
    m_headerModel->removeColumn(column);
    for (auto& row : m_rows) {
        if (column < static_cast<int>(row.texts.size()))
            row.texts.erase(row.texts.begin() + column);
    }
    UpdateScrollBars();
    viewport()->update();
    return true;
}

int CUTF8ListCtrl::GetColumnWidth(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_header->sectionSize(column) : 0;
}

bool CUTF8ListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return false;
    // Either autosize value is replaced by a measured width before the clamp, which would
    // otherwise treat it as a plain number.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = AutoWidth(column, width == LVSCW_AUTOSIZE_USEHEADER);
    m_header->resizeSection(column, std::clamp(width, 0, 32767));
    return true;
}

int CUTF8ListCtrl::AutoWidth(int column, bool useHeader) const
{
    const QFontMetrics metrics = fontMetrics();
    // The header form measures the heading and ignores the cells; the other form does the reverse.
    if (useHeader) {
        const QFontMetrics headerMetrics = m_header->fontMetrics();
        int width = headerMetrics.horizontalAdvance(GetColumnHeading(column)) + 3 * kTextPadding;
        // The last column reaches the list's right edge.
        if (m_header->visualIndex(column) == GetColumnCount() - 1)
            width = std::max(width, viewport()->width() - m_header->sectionPosition(column));
        return width;
    }
    int width = 0;
    // Measures every row, which for owner data means one NotifyGetDispInfo call per row.
    for (int row = 0; row < GetItemCount(); ++row)
        width = std::max(width, metrics.horizontalAdvance(GetItemText(row, column)));
    return width + 2 * kTextPadding;
}

// The format has a role of its own because the alignment role holds only what AlignmentOf made of
// it. A column that does not exist reads as left-aligned.
int CUTF8ListCtrl::GetColumnFormat(int column) const
{
    const QStandardItem* item = m_headerModel->horizontalHeaderItem(column);
    return item != nullptr ? item->data(kFormatRole).toInt() : LVCFMT_LEFT;
}

bool CUTF8ListCtrl::SetColumnFormat(int column, int format)
{
    QStandardItem* item = m_headerModel->horizontalHeaderItem(column);
    if (item == nullptr)
        return false;
    // Both roles change together: the header aligns its heading by the first, PaintRows its cells
    // by the second.
    item->setData(static_cast<int>(AlignmentOf(format)), Qt::TextAlignmentRole);
    item->setData(format, kFormatRole);
    viewport()->update();
    return true;
}

QString CUTF8ListCtrl::GetColumnHeading(int column) const
{
    const QStandardItem* item = m_headerModel->horizontalHeaderItem(column);
    return item != nullptr ? item->text() : QString();
}

intptr_t CUTF8ListCtrl::GetHeaderItemParam(int column) const
{
    const QStandardItem* item = m_headerModel->horizontalHeaderItem(column);
    return item != nullptr ? static_cast<intptr_t>(item->data(kHeaderParamRole).toLongLong()) : 0;
}

void CUTF8ListCtrl::SetHeaderItemParam(int column, intptr_t param)
{
    if (QStandardItem* item = m_headerModel->horizontalHeaderItem(column))
        item->setData(QVariant::fromValue<qlonglong>(param), kHeaderParamRole);
}

// Entry n is the logical index of the column shown at position n from the left.
std::vector<int> CUTF8ListCtrl::GetColumnOrderArray() const
{
    std::vector<int> order(GetColumnCount());
    for (int position = 0; position < GetColumnCount(); ++position)
        order[position] = m_header->logicalIndex(position);
    return order;
}

bool CUTF8ListCtrl::SetColumnOrderArray(const std::vector<int>& order)
{
    const int count = GetColumnCount();
    if (static_cast<int>(order.size()) != count)
        return false;
    // A sorted copy shows whether each column occurs exactly once: {0, 0, 2} fails at index 1.
    // Nothing has moved yet when this fails.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i) {
        if (sorted[i] != i)
            return false;
    }
    // Filled from the left: each column comes from its target place or from further right, so
    // those already placed stay put. From 0, 1, 2 the order {2, 0, 1} takes a single real move.
    for (int position = 0; position < count; ++position)
        m_header->moveSection(m_header->visualIndex(order[position]), position);
    return true;
}

// Sets only the arrow in the header and moves no rows. A column out of range removes the arrow.
void CUTF8ListCtrl::SetSortState(int column, bool ascending)
{
    if (column < 0 || column >= GetColumnCount()) {
        m_header->setSortIndicatorShown(false);
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int CUTF8ListCtrl::GetSortState(bool* ascending) const
{
    // Written even when the result is -1 for no sorted column.
    if (ascending != nullptr)
        *ascending = m_header->sortIndicatorOrder() == Qt::AscendingOrder;
    if (!m_header->isSortIndicatorShown())
        return -1;
    const int column = m_header->sortIndicatorSection();
    return column >= 0 && column < GetColumnCount() ? column : -1;
}

void CUTF8ListCtrl::SetExtendedStyle(unsigned style)
{
    m_extendedStyle = style;
    // The constructor lets columns be dragged; from the first call on, this style bit decides.
    m_header->setSectionsMovable((style & LVS_EX_HEADERDRAGDROP) != 0);
}

void CUTF8ListCtrl::SetEmptyMarkup(const QString& text)
{
    m_emptyMarkup = text;
    viewport()->update();
}

// Without an override, an owner-data list shows empty cells.
bool CUTF8ListCtrl::NotifyGetDispInfo(LVITEMW&) const { return false; }
// This answer to the first stage makes PaintRows leave out the calls for rows and cells.
int CUTF8ListCtrl::NotifyCustomDraw(NMLVCUSTOMDRAW&) const { return CDRF_DODEFAULT; }
void CUTF8ListCtrl::NotifyColumnClick(int) {}
void CUTF8ListCtrl::NotifyBeginDrag(int, const QPoint&) {}
void CUTF8ListCtrl::NotifyRClick() {}
// The handler connected in the constructor ignores the result.
bool CUTF8ListCtrl::NotifyHeaderRClick(const QPoint&) { return false; }
void CUTF8ListCtrl::OnMouseMove(const QPoint&, Qt::MouseButtons) {}
void CUTF8ListCtrl::OnLButtonUp(const QPoint&) {}
void CUTF8ListCtrl::OnRButtonUp(const QPoint&) {}

// Custom drawing goes in three stages: one call for the list, one per row if the first answer asks
// for it, and one per cell if the row's answer does. Only the cell stage can change colours and
// font.
void CUTF8ListCtrl::PaintRows(QPainter& painter, int first, int last)
{
    const bool focused = hasFocus();
    const COLORREF window = m_bkColor;
    const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
    NMLVCUSTOMDRAW draw;
    draw.dwDrawStage = CDDS_PREPAINT;
    const bool perItem = (NotifyCustomDraw(draw) & CDRF_NOTIFYITEMDRAW) != 0;
    const int columns = GetColumnCount();
    const int width = viewport()->width();
    const QSize iconSize = m_smallImages != nullptr ? m_smallImages->GetImageSize() : QSize();
    painter.setFont(font());
    for (int row = first; row <= last && row < GetItemCount(); ++row) {
        const QRect rowRect = GetItemRect(row);
        const unsigned state = m_states[row];
        bool perCell = false;
        if (perItem) {
            // A fresh structure for each call, so that no colour or font from an earlier cell
            // carries over.
            draw = NMLVCUSTOMDRAW();
            draw.dwDrawStage = CDDS_ITEMPREPAINT;
            draw.dwItemSpec = row;
            perCell = (NotifyCustomDraw(draw) & CDRF_NOTIFYSUBITEMDRAW) != 0;
        }
        // Also covers the area right of the last column, which no cell fills; the viewport is
        // declared opaque, so nothing else would clear it.
        painter.fillRect(QRect(0, rowRect.top(), width, m_rowHeight), ToQColor(window));
        for (int position = 0; position < columns; ++position) {
            // Goes through the columns as they stand on the screen, while texts, formats and hooks
            // use the logical index.
            const int column = m_header->logicalIndex(position);
            const int x = m_header->sectionViewportPosition(column);
            const int w = m_header->sectionSize(column);
            // Columns of width 0 or wholly outside the viewport are skipped, which for owner data
            // also saves their requests.
            if (w <= 0 || x >= width || x + w <= 0)
                continue;
            COLORREF text = windowText;
            COLORREF back = window;
            const QFont* cellFont = nullptr;
            if (perCell) {
                draw = NMLVCUSTOMDRAW();
                draw.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                draw.dwItemSpec = row;
                draw.iSubItem = column;
                // The hook finds the default colours here and changes only what it wants to.
                draw.clrText = text;
                draw.clrTextBk = back;
                if ((NotifyCustomDraw(draw) & CDRF_NEWFONT) != 0)
                    cellFont = draw.font;
                text = draw.clrText;
                back = draw.clrTextBk;
            }
            // Decided after the hook, so selection colours replace its colours while its font
            // stays. A drop target is highlighted with or without the focus; a selected row of a
            // list without the focus gets the button-face colour.
            const bool highlighted = (state & LVIS_DROPHILITED) != 0 || ((state & LVIS_SELECTED) != 0 && focused);
            if (highlighted) {
                back = GetSysColor(COLOR_HIGHLIGHT);
                text = GetSysColor(COLOR_HIGHLIGHTTEXT);
            } else if ((state & LVIS_SELECTED) != 0) {
                back = GetSysColor(COLOR_BTNFACE);
                text = windowText;
            }
            const QRect cell(x, rowRect.top(), w, m_rowHeight);
            painter.fillRect(cell, ToQColor(back));
            QString value;
            int image = -1;
            GetCell(row, column, value, image);
            QRect textRect = cell.adjusted(kTextPadding, 0, -kTextPadding, 0);
            // The first column keeps the picture's room whether or not the row has one.
            if (iconSize.isValid() && (column == 0 || image >= 0)) {
                const QRect icon(x + 2, rowRect.top() + (m_rowHeight - iconSize.height()) / 2, iconSize.width(),
                                 iconSize.height());
                // Drawn only when the picture fits the column's width: 16 pixels starting at 2 end
                // at 17, so the column must be at least 18 wide.
                if (image >= 0 && icon.right() < x + w) {
                    painter.save();
                    painter.setClipRect(cell);
                    m_smallImages->Draw(painter, image, icon.topLeft(), highlighted);
                    painter.restore();
                }
                // Applies without a picture too, so the texts of the first column line up.
                textRect.setLeft(icon.right() + 1 + kTextPadding / 2);
            }
            if (!value.isEmpty() && textRect.width() > 0) {
                painter.setFont(cellFont != nullptr ? *cellFont : font());
                painter.setPen(ToQColor(text));
                painter.drawText(textRect, static_cast<int>(AlignmentOf(GetColumnFormat(column))) | Qt::TextSingleLine,
                                 painter.fontMetrics().elidedText(value, Qt::ElideRight, textRect.width()));
            }
        }
        if ((state & LVIS_FOCUSED) != 0 && focused) {
            QPen pen(ToQColor(windowText), 1, Qt::DotLine);
            painter.setPen(pen);
            // drawRect puts its right and bottom lines one pixel beyond the given size, hence the
            // shorter rectangle.
            painter.drawRect(rowRect.adjusted(0, 0, -1, -1));
        }
    }
}

int CUTF8ListCtrl::FirstVisibleRow() const { return verticalScrollBar()->value() / m_rowHeight; }

void CUTF8ListCtrl::paintEvent(QPaintEvent* event)
{
    // Painter, target and memory are declared in this order because each is built on the one
    // before it and has to be destroyed first.
    QPainter painter(viewport());
    CDC target(&painter);
    CZTLMemoryDC memory(&target, event->rect());
    QPainter& p = *memory.GetPainter();
    p.fillRect(event->rect(), ToQColor(m_bkColor));
    const int first = FirstVisibleRow();
    // One more row than fits, for rows cut at both edges: 100 pixels with rows of 18 and a scroll
    // value of 10 show rows 0 to 6. PaintRows stops at the last item.
    const int last = first + viewport()->height() / m_rowHeight + 1;
    PaintRows(p, first, last);
    if (GetItemCount() == 0 && !m_emptyMarkup.isEmpty()) {
        p.setPen(ToQColor(GetSysColor(COLOR_GRAYTEXT)));
        p.drawText(QRect(0, 8, viewport()->width(), 2 * m_rowHeight),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_emptyMarkup);
    }
}

bool CUTF8ListCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && (m_extendedStyle & LVS_EX_INFOTIP) != 0) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = HitTest(help->pos());
        // A logical index, as GetItemText needs it, so the tip is right after columns have been
        // dragged.
        const int column = m_header->logicalIndexAt(help->pos().x());
        const QString text = row >= 0 && column >= 0 ? GetItemText(row, column) : QString();
        // Only a text that the cell cuts needs a tip.
        if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) > m_header->sectionSize(column) - 2 * kTextPadding)
            QToolTip::showText(help->globalPos(), text, viewport());
        else
            QToolTip::hideText();
        // Marks the request as handled even when no tip is shown.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CUTF8ListCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The header comes first: its margin changes the viewport's height, from which the scroll
    // range is worked out.
    PlaceHeader();
    UpdateScrollBars();
}

void CUTF8ListCtrl::scrollContentsBy(int dx, int dy)
{
    // The edit would stay where the row was.
    EndEditLabel(true);
    if (dx != 0) {
        // The header does not scroll by itself. Cell positions are taken from it, so a sideways
        // move redraws the whole viewport, including any vertical part of the same scroll.
        m_header->setOffset(horizontalScrollBar()->value());
        viewport()->update();
        return;
    }
    // Up or down, what is drawn moves with its rows: only the rows that come into view are drawn,
    // so a list that follows its newest row draws that row, not its page.
    viewport()->scroll(0, dy);
}

void CUTF8ListCtrl::SetHeaderShown(bool shown)
{
    // PlaceHeader goes by this flag and not by the header's visibility, which is also false while
    // the window has not been shown yet.
    m_headerShown = shown;
    m_header->setVisible(shown);
    PlaceHeader();
    UpdateScrollBars();
}

void CUTF8ListCtrl::PlaceHeader()
{
    const int height = m_headerShown ? std::max(m_header->sizeHint().height(), m_rowHeight + 4) : 0;
    // Setting the margins lays the viewport out again, which comes back here through its resize:
    // only a change of them may do that.
    if (viewportMargins() != QMargins(0, height, 0, 0))
        setViewportMargins(0, height, 0, 0);
    const QRect area = contentsRect();
    // The header lies in the margin above the viewport and is just as wide, so it ends where the
    // vertical scroll bar begins. The viewport's width is read after the margins have been
    // settled.
    m_header->setGeometry(area.left(), area.top(), viewport()->width(), height);
}

void CUTF8ListCtrl::UpdateScrollBars()
{
    QScrollBar* vertical = verticalScrollBar();
    vertical->setPageStep(std::max(viewport()->height(), m_rowHeight));
    // In pixels: 100 rows of 18 in a viewport 300 high give 0 to 1500. When the rows fit, the
    // range is 0 to 0.
    vertical->setRange(0, std::max(0, GetItemCount() * m_rowHeight - viewport()->height()));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setPageStep(std::max(viewport()->width(), 1));
    horizontal->setRange(0, std::max(0, m_header->length() - viewport()->width()));
    // A smaller range may have lowered the value, and the header has to match it.
    m_header->setOffset(horizontal->value());
}

// Gives the focus to a row and scrolls to it, optionally clearing the other selections and
// selecting the row. An index out of range does nothing, so a caller may pass a row that has since
// gone.
void CUTF8ListCtrl::SetFocusRow(int item, bool clearSelection, bool select)
{
    if (item < 0 || item >= GetItemCount())
        return;
    // The row that stays selected is left alone, so that it sees no change.
    if (clearSelection)
        for (int other = 0; other < GetItemCount(); ++other)
            if (other != item || !select)
                ChangeState(other, m_states[other] & ~LVIS_SELECTED);
    // With select false the mask holds only the focus bit, and the row's selection stays as the
    // loop above left it.
    SetItemState(item, LVIS_FOCUSED | (select ? LVIS_SELECTED : 0u), LVIS_FOCUSED | (select ? LVIS_SELECTED : 0u));
    EnsureVisible(item);
    viewport()->update();
}

void CUTF8ListCtrl::mousePressEvent(QMouseEvent* event)
{
    // Comes before the hit test: taking the focus from a label edit ends the edit, and its
    // notification may change the rows.
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    const int row = HitTest(point);
    if (event->button() == Qt::LeftButton) {
        // A press beside the rows leaves -1 here, and then neither a drag nor a selection on
        // release follows.
        m_pressRow = -1;
        m_beginDragSent = false;
        m_pressPoint = point;
        if (row < 0) {
            if ((event->modifiers() & Qt::ControlModifier) == 0) {
                ClearSelection();
                viewport()->update();
            }
            return;
        }
        m_pressRow = row;
        if ((event->modifiers() & Qt::ShiftModifier) != 0 && m_anchor >= 0) {
            // The anchor stays where it is: with anchor 3, Shift and row 6 select 3 to 6, and
            // Shift and row 1 after that select 1 to 3.
            SelectRange(m_anchor, row);
            SetFocusRow(row, false, true);
        } else if ((event->modifiers() & Qt::ControlModifier) != 0) {
            m_anchor = row;
            // The mask limits the toggle to this row's selection bit; the other rows keep theirs.
            SetItemState(row, m_states[row] ^ LVIS_SELECTED, LVIS_SELECTED);
            SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
        } else {
            m_anchor = row;
            // A press on a selected row keeps the others for a drag; the release selects it alone.
            SetFocusRow(row, (m_states[row] & LVIS_SELECTED) == 0, true);
        }
    } else if (event->button() == Qt::RightButton && (event->buttons() & Qt::LeftButton) == 0 && row >= 0 &&
               (m_states[row] & LVIS_SELECTED) == 0) {
        // Only an unselected row gets here. A right press on a selected row keeps the whole
        // selection for what follows the click.
        m_anchor = row;
        SetFocusRow(row, true, true);
    }
}

void CUTF8ListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) != 0 && m_pressRow >= 0 && !m_beginDragSent &&
        (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // Set before the hook runs, so a press reports at most one drag; it also keeps the release
        // from reducing the selection. With a start distance of 10, a move by 6 and 5 counts as 11
        // and is enough.
        m_beginDragSent = true;
        NotifyBeginDrag(m_pressRow, viewport()->mapToGlobal(m_pressPoint));
    }
    OnMouseMove(point, event->buttons());
}

void CUTF8ListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Completes a plain click by selecting the pressed row alone. A drag, a Ctrl or Shift
        // click and a press beside the rows leave the selection as it is.
        if (m_pressRow >= 0 && !m_beginDragSent &&
            (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == 0)
            SetFocusRow(m_pressRow, true, true);
        m_pressRow = -1;
        OnLButtonUp(point);
    } else if (event->button() == Qt::RightButton) {
        // The plain button hook comes before the click notification.
        OnRButtonUp(point);
        NotifyRClick();
    }
}

void CUTF8ListCtrl::keyPressEvent(QKeyEvent* event)
{
    const int count = GetItemCount();
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Stays -1 when no row has the focus; Up and Down then both lead to row 0.
    int focus = -1;
    for (int i = 0; i < count && focus < 0; ++i) {
        if ((m_states[i] & LVIS_FOCUSED) != 0)
            focus = i;
    }
    // One less than the rows that fit, so that a row of the old page stays in view: 100 pixels
    // hold 5 rows of 18, and a page is 4.
    const int page = std::max(1, viewport()->height() / m_rowHeight - 1);
    int target = focus;
    switch (event->key()) {
    case Qt::Key_Up:
        target = std::max(focus - 1, 0);
        break;
    case Qt::Key_Down:
        target = std::min(focus + 1, count - 1);
        break;
    case Qt::Key_PageUp:
        target = std::max(focus - page, 0);
        break;
    case Qt::Key_PageDown:
        target = std::min(focus + page, count - 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    // Other keys go to the base class and leave selection and anchor alone.
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Shift extends from the anchor without moving it. While there is no anchor, the key works as
    // if Shift were not held, and sets one.
    if ((event->modifiers() & Qt::ShiftModifier) != 0 && m_anchor >= 0) {
        SelectRange(m_anchor, target);
        SetFocusRow(target, false, true);
    } else {
        m_anchor = target;
        SetFocusRow(target, true, true);
    }
}

// PaintRows draws selected rows and the dotted frame differently with and without the focus, so
// both focus events redraw the viewport.
void CUTF8ListCtrl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CUTF8ListCtrl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace ravelo
