#pragma once

#include "framework/data/Subjects.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

class CBaseNotification;

// One notification: id, date and time, text; every cell with attribute 21 while it is unseen,
// 0 once seen. Row id = the notification's id, row value 0.
class NotificationViewRow : public CBaseViewRow {
public:
    static constexpr uint8_t kUnseen = 21;
    static constexpr uint8_t kSeen = 0;
    static constexpr const char* kDatePattern = "%B %d, %H:%M";

    NotificationViewRow(const CParameters& viewParameters, CBaseNotification& notification);
    void FillCells(CBaseDataCommInterface& data) override;
    // The store's notification to show at the next fill (the store owns it).
    void SetNotification(CBaseNotification& notification) { m_notification = &notification; }

private:
    CBaseNotification* m_notification;  // the data store's
};

// "lgView_Notifications": the data store's notifications, one row each, those marked deleted
// left out at the start. Additions, changes and removals each go to the clients as a one-row
// message of that kind; a reload of all notifications as all rows (0x8024).
//
// Thread: the result manager's module thread only.
class NotificationView : public CBaseView, public CNotificationsObserver {
public:
    using CBaseView::CBaseView;

    bool Build() override;
    void Update(int action, CBaseNotification* notification, int value1, int value2) override;

private:
    void AddStoredRows();
};

}  // namespace ravelo
