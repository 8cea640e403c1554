#pragma once
// The system's notifications (date and time, message) from the result manager's notification
// view; code 21 rows in blue, the rest light grey, the message column filling the width left.
//
// Thread: the GUI thread only.
#include "console/widgets/RMListCtrl.h"

namespace ravelo {

class CRMNotificationListCtrl : public CRMListCtrl {
public:
    static constexpr uint8_t kHighlightCode = 21;
    static constexpr COLORREF kHighlightText = 0xAD7425;
    static constexpr COLORREF kPlainText = 0xC0C0C0;

    explicit CRMNotificationListCtrl(QWidget* parent = nullptr);

    void OpenNotifications();
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    // The message column's width: 0.98 of what the other shown columns leave.
    void FitMessageColumn();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace ravelo
