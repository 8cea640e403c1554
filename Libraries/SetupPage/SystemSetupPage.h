#pragma once
// The console's system setup page (only when the console runs on its server's computer): the
// event selector and the task side bar on the left, the setup frame on the right. It creates,
// edits, switches and deletes events, opens the track and decoder tools, checks and applies the
// timeline order of the active event's track, offers the backup entries of the File menu while
// the archiver is found, and asks for a backup before the console closes. It owns the modeless
// restore, reconnect and connect-decoders dialogs. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <QTimer>

#include "console/controls/ImageList.h"
#include "console/shell/FrameLibraryPage.h"
#include "console/shell/PageFactories.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseEvent;
class CBaseTrack;
class CConnectDecodersDialog;
class CData;
class CReconnectDecoderDialog;
class CRestoreDialog;
class CRMEventComboBox;
class CSetupFrameWnd;
class CZTLMenu;
class CZTLStatic;
class CZTLTasksControl;

// The notification text of an invalid timeline order: "Track [%s]: %s", at most 255 bytes, cut at
// a character boundary of the UTF-8 text.
std::string TimelineOrderNotificationText(const std::string& trackName, const std::string& statusText);
// The timeline-order check of the event's track, when the event is the active one, its track is
// not the active run's and the track's order mark is 0: the orders and lap positions written
// back, or a notification of the broken rule. The mark is not in the server's track record, so
// the check runs again after every start of the server.
void CheckTimelineOrder(CData& data, const CBaseEvent* event);
// Whether the active run's event is the event or one of its groups (an unknown id on the way
// refuses too); false without an active run.
bool IsActiveRunUnder(CData& data, uint32_t eventId);
// The archiver of the backups is found (the data-management dialog's program, looked up on PATH
// when it is a bare name).
bool IsArchiverFound();

class CSystemSetupPage : public CFrameLibraryPage, public CTracksObserver {
public:
    static constexpr int kDialogId = 13652;
    static constexpr int kLabel = 13670;
    static constexpr int kEventSelector = 13671;
    static constexpr int kTasksId = 1001;
    static constexpr int kTaskTimer = static_cast<int>(0xCAFE1234);
    static constexpr int kTaskTimerMs = 1000;
    static constexpr int kNewEventTimer = static_cast<int>(0xCAFE0000);
    static constexpr int kNewEventDelayMs = 2000;
    static constexpr int kRestoreBackup = 10015;
    static constexpr int kCreateBackup = 10016;
    enum ECommand {
        kNewEvent = 10000,
        kEditEvent = 10001,
        kDeleteEvent = 10002,
        kConnectDecoders = 10003,
        kChangeDecoder = 10004,
        kDisconnectDecoder = 10005,
        kTrackManager = 10006,
        kEditTrack = 10007,
        kCheckSystem = 10008,
        kRestorePassings = 10010,
        kTrackRecords = 10011,
        kShowPassings = 10013,
        kNothing = 10014,
        kTimebase = 10017,
    };

    explicit CSystemSetupPage(const SPageServices& services);
    ~CSystemSetupPage() override;

    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return 13675; }
    std::string GetCaption() const override;
    bool OnInitDialog() override;
    void AttachData() override;
    void DetachData() override;
    void OnStart() override;
    void InstallMenu() override;
    void RemoveMenu() override;
    void OnMenuCommand(int command) override;
    void SelectEvent(CBaseEvent* event) override;
    void OnLogItem(const CLogItem& item) override;
    bool CanClose() override;
    void Update(int action, CBaseTrack* track, int value1, int value2) override;

    void OnCommand(int command);
    // The event selector's choice; the switch question decides whether the system follows.
    void OnSelectorChange();
    void DeleteCurrentEvent();
    void CheckTimelineOrder();
    void OnTaskTimer();
    bool IsTaskEnabled(int command) const;

    CSetupFrameWnd* GetFrame() const { return m_frame; }
    CRestoreDialog* GetRestoreDialog() const { return m_restore.get(); }
    CReconnectDecoderDialog* GetReconnectDialog() const { return m_reconnect.get(); }
    CConnectDecodersDialog* GetConnectDialog() const { return m_connect.get(); }
    CRMEventComboBox* GetEventSelector() const;
    CBaseEvent* GetCurrentEvent() const { return m_event; }
    int GetInsertedMenuEntries() const { return m_menuEntries; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CData& Data() const;
    void EnableTasks(std::initializer_list<int> commands, bool enabled);
    int RunBackup(bool restore);

    SPageServices m_services;
    CZTLTasksControl* m_tasks = nullptr;  // child windows
    CZTLStatic* m_label = nullptr;
    CBaseEvent* m_event = nullptr;
    CSetupFrameWnd* m_frame = nullptr;
    CZTLMenu* m_fileMenu = nullptr;
    int m_menuEntries = 0;
    std::unique_ptr<CRestoreDialog> m_restore;
    std::unique_ptr<CReconnectDecoderDialog> m_reconnect;
    std::unique_ptr<CConnectDecodersDialog> m_connect;
    CImageList m_images;
    QImage m_menuImages;
    QTimer m_taskTimer;
    QTimer m_newEventTimer;
};

// The page factory of the system setup page; registers the page's texts too.
void RegisterSystemSetupPage();
std::unique_ptr<CFrameLibraryPage> CreateSystemSetupPage(const SPageServices& services);

}  // namespace ravelo
