/*
 * Draws the output lines and turns a click into a command. The base class handles the mouse
 * release first, then the box reads the selected line's id, clears the selection and calls
 * OnCommand, so a line does not stay highlighted.
 */
#include "Libraries/DistributionPage/Page/OutputListBox.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "Libraries/DistributionPage/Page/DistributionTexts.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"

namespace ravelo {

namespace {

// Where the on or off picture stands, whatever the line's left edge.
constexpr int kStatePictureX = 800;

}  // namespace

COutputListItem::COutputListItem(const std::string& name, int commandId, unsigned pictureId)
    : m_name(DistributionText(name)), m_commandId(commandId)
{
    // All three pictures are loaded once here, so that Draw only has to choose between on and off.
    m_picture.LoadFromResource(pictureId);
    m_on.LoadFromResource(kOnPicture);
    m_off.LoadFromResource(kOffPicture);
}

void COutputListItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool)
{
    // QRect's corner points are inclusive, hence the -1: top 0 and bottom 65 give a height of 65.
    const QRect item(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const QPalette palette;
    const QColor fill = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    dc->FillSolidRect(item, RGB(fill.red(), fill.green(), fill.blue()));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    // Without a theme, both texts use the font already set in the device context.
    const QFont normal = g_pUITheme != nullptr ? g_pUITheme->m_pFontNormal : dc->GetFont();
    dc->SelectFont(g_pUITheme != nullptr ? g_pUITheme->m_pFontBold : normal);
    dc->TextOut(left + 70, top + 20, QString::fromStdString(m_name));
    dc->SelectFont(normal);
    dc->TextOut(left + 270, top + 20, QString::fromStdString(m_detail));
    m_picture.Draw(dc, left + 4, top);
    (m_enabled != 0 ? m_on : m_off).Draw(dc, kStatePictureX, top + 11);
    QLinearGradient gradient(0, 0, right, 0);
    gradient.setColorAt(0, QColor(200, 200, 200));
    gradient.setColorAt(1, Qt::white);
    dc->GetPainter()->fillRect(QRect(0, bottom - 6, right, 1), gradient);
}

void COutputListBox::mouseReleaseEvent(QMouseEvent* event)
{
    CZTLListBox::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // With three lines the limit is 195, so a click at 200 only clears the selection.
    if (event->position().toPoint().y() > GetCount() * COutputListItem::kHeight) {
        SetCurSel(-1);
        return;
    }
    // Must be read before the selection is cleared, which would lose it.
    const int id = GetSelectedItemId();
    SetCurSel(-1);
    if (id != -1 && OnCommand)
        OnCommand(id);
}

}  // namespace ravelo
