/*
 * Turns the data store's notifications into rows and keeps them in step with the store. Build
 * attaches to the store and copies what is there; Update then finds a row by the notification's
 * id, fills it again and sends it. Each row points at an object the store owns, so Update sets
 * that pointer anew before each fill.
 */
#include "server/views/NotificationView.h"

#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseNotification.h"
#include "framework/views/TTViewCell.h"

namespace ravelo {

NotificationViewRow::NotificationViewRow(const CParameters& viewParameters, CBaseNotification& notification)
    : CBaseViewRow(notification.m_id, viewParameters), m_notification(&notification)
{
}

void NotificationViewRow::FillCells(CBaseDataCommInterface&)
{
    const CBaseNotification& n = *m_notification;
    const uint8_t attribute = n.IsSeen() ? kSeen : kUnseen;
    Clear();
    SetValue(0);
    WriteDWordCell(n.m_id, attribute);
    WriteDateTimeCell(n.m_dateTime, attribute, FormatDate(kDatePattern, n.m_dateTime).c_str());
    WriteStringCell(n.m_text, attribute);
}

bool NotificationView::Build()
{
    AttachSubject(static_cast<CNotificationsSubject*>(&m_data));
    AddColumn(kCellDWord, "lgHeader_UniqueID", 40, 1, false, false);
    AddColumn(kCellDateTime, "lgHeader_DateTime", 140, 0, false, false);
    AddColumn(kCellString, "lgobsHeader_Message", 400, 0, true, false);
    AddStoredRows();
    return true;
}

void NotificationView::AddStoredRows()
{
    for (CBaseNotification* n = m_data.GetFirstNotification(); n != nullptr; n = m_data.GetNextNotification()) {
        // Marked notifications are left out here only; Update does not test the mark.
        if (n->IsDeleted())
            continue;
        auto row = std::make_unique<NotificationViewRow>(GetParameters(), *n);
        row->FillCells(m_data);
        AddRow(std::move(row));
    }
}

void NotificationView::Update(int action, CBaseNotification* notification, int, int)
{
    if (action == kRowsAll) {
        // The store's notifications were replaced: the rows would point at objects gone.
        DeleteAllRows();
        AddStoredRows();
        if (GetClientCount() > 0)
            SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
        return;
    }
    // The id is read from the notification next, so a call without one ends here, as does an
    // action outside added to removed.
    if (notification == nullptr || action < kRowsAdded || action > kRowsRemoved)
        return;
    auto* row = static_cast<NotificationViewRow*>(FindRow(notification->m_id));
    // A repeated addition refills the row it finds instead of making a second one; a change or
    // removal without a row sends nothing.
    if (action == kRowsAdded && row == nullptr)
        row = static_cast<NotificationViewRow*>(
            AddRow(std::make_unique<NotificationViewRow>(GetParameters(), *notification)));
    if (row == nullptr)
        return;
    row->SetNotification(*notification);
    row->FillCells(m_data);
    SendRowsToClients(action, {row});
    // The message is made from the row, so the row goes only after it is sent.
    if (action == kRowsRemoved)
        DeleteRow(row);
}

}  // namespace ravelo
