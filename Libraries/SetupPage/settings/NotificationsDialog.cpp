/*
 * Shows the site's notifications and turns clicks and menu choices into changes of their flags.
 * The registered builder creates the controls; OnInitDialog binds the list to the CRMComm and
 * filters the events of its viewport. From there a left click goes straight to MarkSelected, while
 * a context menu goes through BuildMenu and OnCommand to MarkSelected or DeleteSelected. Both end
 * in ChangeSelected, the one place that edits and commits data.
 */
#include "Libraries/SetupPage/settings/NotificationsDialog.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "Libraries/SetupPage/settings/SettingsPage.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMNotificationListCtrl.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/Data.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// The menu pictures: 1 mark unseen, 2 delete.
constexpr unsigned kMenuPictures = 11120;

void BuildNotifications(CZTLDialog& d)
{
    d.setWindowTitle("lgobsTitle_Notifications");
    d.setMinimumSize(480, 300);
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(0, 0, 0, 5);
    column->addLayout(HeaderBand(d, CNotificationsDialog::kPictureId, CNotificationsDialog::kTitleId,
                                 "lgobsTitle_Notifications", 16295, ""));
    auto* list = DialogControl<CRMNotificationListCtrl>(d, CNotificationsDialog::kListId);
    list->setMinimumSize(460, 160);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(10, 10, 10, 10);
    body->addWidget(list, 1);
    column->addLayout(body, 1);
    auto* close = DialogControl<QPushButton>(d, IDCANCEL, "lgButton_Close");
    // The dialog is also the connection's context object, so Qt drops the connection when the
    // dialog is destroyed and the captured reference cannot outlive it.
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 10, 0);
    bottom->addStretch(1);
    bottom->addWidget(close);
    column->addLayout(bottom);
}

const bool kRegistered = (RegisterDialogTemplate(CNotificationsDialog::kTemplateId, BuildNotifications), true);

}  // namespace

CNotificationsDialog::CNotificationsDialog(CBaseModule* module, CRMComm* comm, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_module(module), m_comm(comm)
{
    (void)kRegistered;
    RegisterSettingsTexts();
}

CRMNotificationListCtrl* CNotificationsDialog::GetList() const { return GetDlgItem<CRMNotificationListCtrl>(kListId); }

bool CNotificationsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    if (g_pUITheme != nullptr)
        GetDlgItem<QWidget>(kTitleId)->setFont(g_pUITheme->m_pFontLargeBold);
    GetDlgItem<QLabel>(kPictureId)->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    auto* list = GetList();
    list->SetComm(nullptr, m_comm);
    if (m_comm != nullptr)
        list->OpenNotifications();
    // Qt delivers the mouse and context menu events of a scrolling view to its viewport, so a
    // filter on the list itself would miss them.
    list->viewport()->installEventFilter(this);
    return true;
}

// Makes one change copy for each selected notification that exists and is wanted. With three
// unlike rows selected, one of them already seen, MarkSelected(true) makes two copies, commits
// once and returns 2. Without a comm it returns 0.
int CNotificationsDialog::ChangeSelected(const std::function<bool(const CBaseNotification&)>& wanted,
                                         const std::function<void(CModifyNotification&)>& change)
{
    if (m_comm == nullptr)
        return 0;
    CData* data = m_comm->GetData();
    auto* list = GetList();
    int copies = 0;
    for (int row = list->GetNextSelectedItem(-1); row >= 0; row = list->GetNextSelectedItem(row)) {
        const int id = list->GetRowKey(row);
        // A negative key must not reach the cast, which would turn -1 into a huge unsigned id.
        const CBaseNotification* n = id >= 0 ? data->GetNotification(static_cast<unsigned>(id)) : nullptr;
        if (n == nullptr || !wanted(*n))
            continue;
        change(*data->ModifyNotification(n));
        ++copies;
    }
    // One commit covers the whole selection, and there is none when no copy was made, so clicking
    // rows already seen sends nothing.
    if (copies > 0)
        data->Commit(0, 0);
    return copies;
}

int CNotificationsDialog::MarkSelected(bool seen)
{
    return ChangeSelected([seen](const CBaseNotification& n) { return n.IsSeen() != seen; },
                          [seen](CModifyNotification& copy) {
                              // The bit operations promote to int, hence the cast back to uint8_t;
                              // the other flag bits are kept.
                              copy.m_flags = static_cast<uint8_t>(seen ? copy.m_flags | CBaseNotification::kFlagSeen
                                                                       : copy.m_flags & ~CBaseNotification::kFlagSeen);
                          });
}

int CNotificationsDialog::DeleteSelected()
{
    // Deleting only sets a flag on the copy; the record itself is not removed here.
    return ChangeSelected([](const CBaseNotification&) { return true; },
                          [](CModifyNotification& copy) { copy.m_flags |= CBaseNotification::kFlagDeleted; });
}

void CNotificationsDialog::BuildMenu(CZTLMenu& menu)
{
    auto* list = GetList();
    const bool selected = list->GetSelectedCount() > 0;
    bool anySeen = false;
    if (m_comm != nullptr) {
        for (int row = list->GetNextSelectedItem(-1); row >= 0; row = list->GetNextSelectedItem(row)) {
            const int id = list->GetRowKey(row);
            const CBaseNotification* n =
                id >= 0 ? m_comm->GetData()->GetNotification(static_cast<unsigned>(id)) : nullptr;
            anySeen = anySeen || (n != nullptr && n->IsSeen());
        }
    }
    // Static, so the pictures are loaded for the first menu and reused by later ones.
    static const QImage icons = LoadResourceImage(EResourceKind::kBitmap, kMenuPictures);
    const unsigned flags = selected ? MF_STRING : MF_GRAYED;
    menu.AppendImageItem(flags | MF_DEFAULT, kDeleteCommand, SettingsText("lgobsMenu_Delete").c_str(), &icons, 2);
    // A seen notification can only be found among selected rows, so this entry is never grayed; it
    // is left out instead.
    if (anySeen)
        menu.AppendImageItem(flags, kMarkUnseenCommand, SettingsText("lgobsMenu_MarkUnseen").c_str(), &icons, 1);
}

void CNotificationsDialog::OnCommand(unsigned command)
{
    if (command == kMarkUnseenCommand)
        MarkSelected(false);
    else if (command == kDeleteCommand)
        DeleteSelected();
}

bool CNotificationsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GetList()->viewport()) {
        // By the release, the press has normally updated the selection, so the clicked row is
        // included. Only the left button counts, so opening the menu with the right one marks
        // nothing. The event still goes on to the base class.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            MarkSelected(true);
        } else if (event->type() == QEvent::ContextMenu) {
            CZTLMenu menu;
            BuildMenu(menu);
            // A result of 0 means that no command was chosen.
            if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
                OnCommand(command);
            return true;
        }
    }
    return CZTLDialog::eventFilter(watched, event);
}

}  // namespace ravelo
