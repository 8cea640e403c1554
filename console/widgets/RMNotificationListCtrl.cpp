/*
 * Shows the shared notification view with a time and a message column, colours cells by their
 * attribute code and refits the message column on each resize.
 */
#include "console/widgets/RMNotificationListCtrl.h"

#include <QPalette>

#include "console/controls/UITheme.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

constexpr const char* kMessageKey = "lgobsHeader_Message";

}  // namespace

CRMNotificationListCtrl::CRMNotificationListCtrl(QWidget* parent) : CRMListCtrl(parent) { SetThemeBackground(0x101); }

void CRMNotificationListCtrl::OpenNotifications()
{
    const CParameters none;
    OpenViewWithParameters("lgView_Notifications", 0, &none, 0);
    // Until the view's layout is known these requests wait in the base class, and FitMessageColumn
    // finds no column and returns.
    ShowViewColumn("lgHeader_DateTime");
    ShowViewColumn(kMessageKey);
    FitMessageColumn();
}

int CRMNotificationListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const CTTViewRow* row = RowAt(static_cast<int>(draw->dwItemSpec));
    const CTTViewCell* cell = row != nullptr ? row->GetCell(static_cast<int>(GetColumnParam(draw->iSubItem))) : nullptr;
    if (cell == nullptr)
        return 1;
    // Set for cells the view supplies; a row-number cell or a missing row keeps the colours it
    // came with.
    draw->clrTextBk = RGB(255, 255, 255);
    draw->clrText = cell->GetAttribute() == kHighlightCode ? kHighlightText : kPlainText;
    return 1;
}

void CRMNotificationListCtrl::FitMessageColumn()
{
    const int message = ViewColumnIndex(kMessageKey);
    if (message < 0)
        return;
    const int index = FindColumnIndex(static_cast<unsigned long>(GetOpenView()->GetColumn(message)->GetId()));
    if (index < 0)
        return;
    int others = 0;
    for (int column = 0; column < GetColumnCount(); ++column)
        if (column != index)
            others += GetColumnWidth(column);
    // With a viewport of 800 and other columns of 200, the message gets 588. When nothing is left,
    // its width stays unchanged.
    const int rest = viewport()->width() - others;
    if (rest > 0)
        SetColumnWidth(index, static_cast<int>(0.98 * rest));
}

void CRMNotificationListCtrl::resizeEvent(QResizeEvent* event)
{
    CRMListCtrl::resizeEvent(event);
    FitMessageColumn();
}

}  // namespace ravelo
