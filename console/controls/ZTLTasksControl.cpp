/*
 * Shows groups of clickable tasks under black captions and reports a click through OnCommand.
 * Changes to the task data go through Repaint, and paintEvent then lays out the rows, stores each
 * task's text rectangle and decides whether the scroll bar is needed. HitTest reads those
 * rectangles, so the mouse follows what was last painted. The mouse handlers share m_pHotTask, a
 * plain pointer into the groups, which has to be cleared before its task is disabled or destroyed.
 * The background is built separately, on resize and in Setup, and kept as an image.
 */
#include "console/controls/ZTLTasksControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLBitmapDC.h"

namespace ravelo {

namespace {

// The platform's menu height, from which rows and page steps are measured.
constexpr int kMenuHeight = 20;
constexpr int kCaptionHeight = 26;
constexpr int kGroupGap = 20;
constexpr int kBackgroundTimer = 1;

}  // namespace

CZTLTasksControl::CZTLTasksControl() : m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    m_scrollBar->hide();
    m_scrollBar->setSingleStep(1);
    QObject::connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this](int action) { OnVScroll(action); });
    // Scrolling calls update directly, so it does not count in m_repaints.
    QObject::connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int) { update(); });
    // Without tracking, move events would arrive only with a button held, and no task would become
    // hot by hovering.
    setMouseTracking(true);
    // Tells Qt not to clear the widget first; paintEvent has to cover the whole area beside the
    // scroll bar itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CZTLTasksControl::~CZTLTasksControl() = default;

// Scales the menu height by 105 / 80 and rounds to the nearest pixel by adding half the divisor:
// (20 * 105 + 40) / 80 = 26.
int CZTLTasksControl::RowHeight() { return (kMenuHeight * 105 + 40) / 80; }

bool CZTLTasksControl::Create(const QRect& rect, QWidget* parent, unsigned id)
{
    setParent(parent);
    setObjectName(QString::number(id));
    setWindowTitle(QStringLiteral("ZTLTasksControl"));
    setGeometry(rect);
    show();
    return true;
}

void CZTLTasksControl::Setup(const CImageList* imageList, COLORREF colour, unsigned pictureId)
{
    setEnabled(true);
    // Kept as a plain pointer: the image list must outlive this control and its groups.
    m_pImageList = imageList;
    m_crSetupColour = colour;
    if (!m_pPicture)
        m_pPicture = std::make_unique<CZTLPng>();
    m_pPicture->LoadFromResource(pictureId);
    RebuildBackground(width(), height());
}

bool CZTLTasksControl::SetImageList(const CImageList* imageList)
{
    m_pImageList = imageList;
    Repaint();
    return true;
}

void CZTLTasksControl::SetPicture(unsigned pictureId)
{
    if (!m_pPicture)
        m_pPicture = std::make_unique<CZTLPng>();
    // Only loads the picture; it reaches the screen when RebuildBackground next runs.
    m_pPicture->LoadFromResource(pictureId);
}

int CZTLTasksControl::AddGroup(const STaskGroupEntry& group)
{
    const int index = AddGroup(TranslateKey(group.caption));
    for (const STaskEntry& task : group.tasks)
        AddTask(index, TranslateKey(task.caption), task.command, task.image, false, task.enabled);
    return index;
}

int CZTLTasksControl::AddGroup(const std::string& caption)
{
    auto group = std::make_unique<CTaskGroup>();
    group->m_strCaption = Utf8ToQString(caption);
    // Painting uses the group's own pointer, so a group keeps the image list that was set when it
    // was added.
    group->m_pImageList = m_pImageList;
    m_groups.push_back(std::move(group));
    Repaint();
    return static_cast<int>(m_groups.size()) - 1;
}

void CZTLTasksControl::Recalculate(CTaskGroup& group)
{
    // 27 is the caption's 26 pixels plus the one below it, where paintEvent starts the rows. Three
    // tasks give 27 + 3 * 26 = 105, and the next group starts 20 further down. This has to agree
    // with the layout in paintEvent.
    group.m_nHeight = 27 + static_cast<int>(group.m_tasks.size()) * RowHeight();
}

int CZTLTasksControl::AddTask(int group, const std::string& text, int command, int image, bool bold, bool enabled)
{
    // A group index out of range adds nothing and returns -1.
    if (group < 0 || group >= static_cast<int>(m_groups.size()))
        return -1;
    auto task = std::make_unique<CTaskItem>();
    task->m_strText = text;
    task->m_nCommand = command;
    task->m_nImage = image;
    task->m_bBold = bold;
    task->m_bEnabled = enabled;
    CTaskGroup& owner = *m_groups[static_cast<size_t>(group)];
    owner.m_tasks.push_back(std::move(task));
    Recalculate(owner);
    Repaint();
    return static_cast<int>(owner.m_tasks.size()) - 1;
}

CTaskItem* CZTLTasksControl::TaskAt(int group, int task) const
{
    if (group < 0 || group >= static_cast<int>(m_groups.size()))
        return nullptr;
    const auto& tasks = m_groups[static_cast<size_t>(group)]->m_tasks;
    if (task < 0 || task >= static_cast<int>(tasks.size()))
        return nullptr;
    return tasks[static_cast<size_t>(task)].get();
}

// Acts on the first task with this command and returns true when one is found, even if its state
// was already as asked.
bool CZTLTasksControl::EnableTask(int command, bool enabled)
{
    for (const auto& group : m_groups)
        for (const auto& task : group->m_tasks)
            if (task->m_nCommand == command) {
                if (task->m_bEnabled != enabled) {
                    task->m_bEnabled = enabled;
                    // A disabled task must not stay hot, because a mouse release runs the hot
                    // task's command without testing m_bEnabled.
                    if (!enabled && m_pHotTask == task.get()) {
                        task->m_nState &= ~1u;
                        m_pHotTask = nullptr;
                    }
                    Repaint();
                }
                return true;
            }
    return false;
}

bool CZTLTasksControl::EnableTaskAt(int group, int task, bool enabled)
{
    CTaskItem* item = TaskAt(group, task);
    if (item == nullptr)
        return false;
    item->m_bEnabled = enabled;
    if (!enabled && m_pHotTask == item) {
        item->m_nState &= ~1u;
        m_pHotTask = nullptr;
    }
    Repaint();
    return true;
}

bool CZTLTasksControl::SetTask(int group, int task, const std::string& text, int image, bool bold)
{
    CTaskItem* item = TaskAt(group, task);
    if (item == nullptr)
        return false;
    item->m_strText = text;
    // An image of -1 leaves both the image and the bold flag as they were; only the text changes.
    if (image != -1) {
        item->m_nImage = image;
        item->m_bBold = bold;
    }
    Repaint();
    return true;
}

bool CZTLTasksControl::SetTaskByCommand(int command, const std::string& text, int image, bool bold)
{
    for (size_t g = 0; g < m_groups.size(); ++g)
        for (size_t t = 0; t < m_groups[g]->m_tasks.size(); ++t) {
            const CTaskItem& task = *m_groups[g]->m_tasks[t];
            if (task.m_nCommand != command)
                continue;
            // A task that already has this text and image is passed over and the search goes on,
            // so false can mean either no such command or nothing to change.
            if (task.m_strText != text || (image != -1 && task.m_nImage != image))
                return SetTask(static_cast<int>(g), static_cast<int>(t), text, image, bold);
        }
    return false;
}

void CZTLTasksControl::SetTaskImage(int group, int task, int image, bool bold)
{
    CTaskItem* item = TaskAt(group, task);
    if (item == nullptr)
        return;
    item->m_nImage = image;
    item->m_bBold = bold;
    Repaint();
}

bool CZTLTasksControl::RemoveTask(int command)
{
    for (const auto& group : m_groups)
        for (auto it = group->m_tasks.begin(); it != group->m_tasks.end(); ++it)
            if ((*it)->m_nCommand == command) {
                // Erasing destroys the task, and the next mouse move would write through a pointer
                // left behind.
                if (m_pHotTask == it->get())
                    m_pHotTask = nullptr;
                group->m_tasks.erase(it);
                Recalculate(*group);
                Repaint();
                return true;
            }
    return false;
}

void CZTLTasksControl::Repaint()
{
    ++m_repaints;
    update();
}

void CZTLTasksControl::RebuildBackground(int width, int height)
{
    m_pBackground.reset();
    CZTLBitmapDC dc(width, height, nullptr, RGB(255, 255, 255));
    DrawGradient(&dc, 0, 0, width, height, RGB(255, 255, 255), RGB(255, 255, 255), true);
    // Stands on the bottom edge: a picture 120 high in a control 300 high is drawn at y 180. One
    // taller than the control loses its top.
    if (m_pPicture && !m_pPicture->IsEmpty())
        m_pPicture->Draw(&dc, 0, height - m_pPicture->m_nHeight);
    dc.FrameRect(QRect(0, 0, width, height), g_pUITheme != nullptr ? g_pUITheme->m_crBorder : RGB(0, 0, 0));
    m_pBackground = std::make_unique<QImage>(dc.RestoreBitmap());
    // Each rebuild restarts the wait, so a run of resizes ends in a single Repaint, 500 ms after
    // the last one.
    if (m_backgroundTimer != 0)
        killTimer(m_backgroundTimer);
    m_backgroundTimer = startTimer(500);
}

void CZTLTasksControl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_backgroundTimer)
        return;
    // Qt timers repeat until killed; this one is meant to fire once, and 0 marks that none is
    // running.
    killTimer(m_backgroundTimer);
    m_backgroundTimer = 0;
    Repaint();
}

void CZTLTasksControl::resizeEvent(QResizeEvent*)
{
    const int bar = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - bar, 0, bar, height());
    RebuildBackground(width(), height());
}

// The bar keeps its value while hidden, so a hidden bar has to count as position 0.
int CZTLTasksControl::ScrollPosition() const { return m_scrollBar->isVisible() ? m_scrollBar->value() : 0; }

void CZTLTasksControl::paintEvent(QPaintEvent*)
{
    if (!m_pBackground)
        RebuildBackground(width(), height());
    int width = this->width();
    const int scroll = ScrollPosition();
    if (m_scrollBar->isVisible())
        width -= m_scrollBar->sizeHint().width();
    // At least 1 x 1, because a painter cannot be opened on an empty image.
    QImage surface(width > 0 ? width : 1, height() > 0 ? height() : 1, QImage::Format_RGB32);
    QPainter painter(&surface);
    painter.drawImage(0, 0, *m_pBackground);
    // Set after the background is drawn, so that the picture stays in place while captions and
    // rows scroll. From here on coordinates are those of the whole list.
    painter.translate(0, -scroll);
    CUTF8DC dc(&painter);
    dc.SetBkMode(TRANSPARENT);
    const QFont bold = g_pUITheme != nullptr ? g_pUITheme->m_pFontBold : font();
    const QFont normal = g_pUITheme != nullptr ? g_pUITheme->m_pFontNormal : font();
    const int row = RowHeight();
    const int left = 10;
    const int right = width - 10;
    int top = 0;
    for (const auto& group : m_groups) {
        // Runs from x 1 to one pixel before the right edge: a width of 200 gives a caption 198
        // wide.
        QRect caption(left - 9, top, (right + 9) - (left - 9), kCaptionHeight);
        dc.FillSolidRect(caption, RGB(0, 0, 0));
        dc.SelectFont(bold);
        dc.SetTextColor(RGB(255, 255, 255));
        QRect text = caption.adjusted(10, 0, 0, 0);
        dc.DrawText(painter.fontMetrics().elidedText(group->m_strCaption, Qt::ElideRight, text.width()), text,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        int y = top + kCaptionHeight + 1;
        for (const auto& task : group->m_tasks) {
            const QRect box(left + 1, y, (right - 1) - (left + 1), row);
            dc.FillSolidRect(QRect(caption.left(), y + row - 1, caption.width(), 1), RGB(220, 220, 220));
            // The font is chosen before the text is shortened, as the cut depends on the width of
            // its letters.
            dc.SelectFont(task->m_bBold ? bold : normal);
            QRect textBox = box.adjusted(20, 0, 0, 0);
            const QString shown =
                painter.fontMetrics().elidedText(Utf8ToQString(task->m_strText), Qt::ElideRight, textBox.width());
            if (!task->m_bEnabled) {
                // A disabled text is drawn twice, white one pixel down and right, then grey on
                // top, which makes it look engraved.
                QRect shadow = textBox.translated(1, 1);
                dc.SetTextColor(RGB(255, 255, 255));
                dc.DrawText(shown, shadow, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
                dc.SetTextColor(RGB(128, 128, 128));
            } else {
                dc.SetTextColor((task->m_nState & 1u) ? RGB(169, 14, 10) : RGB(0, 0, 0));
            }
            QRect drawn = textBox;
            dc.DrawText(shown, drawn, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            QRect measured = box;
            dc.DrawText(shown, measured, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
            // Measured from the row's left edge, then moved by the 20 pixels that the text is
            // indented. The rectangle stays in list coordinates, without the scroll offset, as
            // HitTest expects.
            task->m_rcText = measured.translated(20, 0);
            if (task->m_nImage >= 0 && group->m_pImageList != nullptr)
                group->m_pImageList->Draw(painter, task->m_nImage, QPoint(box.left(), y + (row - 16) / 2),
                                          !task->m_bEnabled || (task->m_nState & 1u));
            y += row;
        }
        top += group->m_nHeight + kGroupGap;
    }
    painter.end();
    QPainter screen(this);
    screen.drawImage(0, 0, surface);
    // The total height: the last group's bottom + 20.
    const int total = m_groups.empty() ? 0 : top;
    const bool needed = height() < total;
    if (needed) {
        m_scrollBar->setRange(0, total - height());
        m_scrollBar->setPageStep(height());
    }
    // Showing or hiding the bar changes the usable width, so another paint is requested. The total
    // does not depend on the width, so that paint finds the bar as needed and the exchange ends.
    if (needed != m_scrollBar->isVisible()) {
        m_scrollBar->setVisible(needed);
        Repaint();
    }
}

CTaskItem* CZTLTasksControl::HitTest(QPoint point) const
{
    // The rectangles are in list coordinates: with the list scrolled by 40, a click at y 10 is
    // looked up at 50.
    point.ry() += ScrollPosition();
    for (const auto& group : m_groups)
        for (const auto& task : group->m_tasks) {
            // A task that has not been painted yet has no rectangle and cannot be hit.
            if (!task->m_bEnabled || task->m_rcText.isNull())
                continue;
            QRect box = task->m_rcText;
            // Widens the area to the left so that the icon reacts too; on the right it still ends
            // with the text.
            box.setLeft(5);
            if (box.contains(point))
                return task.get();
        }
    return nullptr;
}

void CZTLTasksControl::mouseMoveEvent(QMouseEvent* event)
{
    CTaskItem* hot = HitTest(event->position().toPoint());
    // Repaints only when the hot task changes, not on every move.
    if (hot != m_pHotTask) {
        if (m_pHotTask != nullptr)
            m_pHotTask->m_nState &= ~1u;
        if (hot != nullptr)
            hot->m_nState |= 1u;
        m_pHotTask = hot;
        Repaint();
    }
    setCursor(m_pHotTask != nullptr ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void CZTLTasksControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pHotTask != nullptr) {
        // Copied now, since the task may be gone by the time the queued call runs.
        const int command = m_pHotTask->m_nCommand;
        m_pHotTask->m_nState &= ~1u;
        // With the hot task cleared, a second release does nothing until the mouse moves over a
        // task again.
        m_pHotTask = nullptr;
        setCursor(Qt::ArrowCursor);
        Repaint();
        // Queued so that OnCommand runs after this handler has returned and may freely change the
        // tasks. With this control as context, Qt drops the call if the control is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this, command] {
                if (OnCommand)
                    OnCommand(command);
            },
            Qt::QueuedConnection);
    }
    QWidget::mouseReleaseEvent(event);
}

void CZTLTasksControl::OnVScroll(int action)
{
    const int page = kMenuHeight * 9 / 8;
    // Lines move by one pixel (the single step); pages by the menu height x 9 / 8, while the
    // bar's page stays the visible height.
    int position = 0;
    switch (action) {
    case QAbstractSlider::SliderPageStepAdd:
        position = m_scrollBar->sliderPosition() - m_scrollBar->pageStep() + page;
        break;
    case QAbstractSlider::SliderPageStepSub:
        position = m_scrollBar->sliderPosition() + m_scrollBar->pageStep() - page;
        break;
    default:
        // Single steps and dragging keep the position the bar has worked out itself.
        return;
    }
    // The bar emits actionTriggered before it takes its value from the slider position, so the
    // position set here is the one that takes effect.
    m_scrollBar->setSliderPosition(position);
}

}  // namespace ravelo
