#pragma once
// The site's notifications in a resizable list: a click marks the selected ones seen, the menu
// marks seen ones unseen or deletes the selected ones; each change goes out at once as change
// copies and a commit. GUI thread only.

#include <functional>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseModule;
class CBaseNotification;
class CModifyNotification;
class CRMComm;
class CRMNotificationListCtrl;
class CZTLMenu;

class CNotificationsDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 16288;
    static constexpr int kTitleId = 16289;
    static constexpr int kListId = 16290;
    static constexpr int kPictureId = 16291;
    static constexpr unsigned kMarkUnseenCommand = 34000;
    static constexpr unsigned kDeleteCommand = 34001;

    CNotificationsDialog(CBaseModule* module, CRMComm* comm, QWidget* parent = nullptr);
    bool OnInitDialog() override;

    // Seen bit set (mark seen) or cleared (mark unseen) on the selected notifications that need
    // it; the number of copies made.
    int MarkSelected(bool seen);
    int DeleteSelected();
    void BuildMenu(CZTLMenu& menu);
    void OnCommand(unsigned command);
    CRMNotificationListCtrl* GetList() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Change copies of the selected notifications that are wanted, then one commit.
    int ChangeSelected(const std::function<bool(const CBaseNotification&)>& wanted,
                       const std::function<void(CModifyNotification&)>& change);

    CBaseModule* m_module;
    CRMComm* m_comm;
};

}  // namespace ravelo
