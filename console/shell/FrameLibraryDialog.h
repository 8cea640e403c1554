#pragma once
// The page container that fills a console module's child frame: a 120-pixel header band with up
// to seven page buttons, the selected event, date and time, the connection line and the
// notification and feedback buttons, and below it the current page. It forwards the console's
// notifications to every page, keeps the View menu's page entries, follows the data store's events
// and notifications, and watches the start-up: without the console ready about 12 seconds after it
// opened, it asks the kernel to drop the link to the result manager's server. GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "console/controls/ZTLDialog.h"
#include "console/shell/FrameLibraryPage.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/views/DMCommObserver.h"

class QProgressBar;

namespace ravelo {

class CBaseDataComm;
class CDMComm;
class CFrameLibraryChildWnd;
class CZTLHoverLink;
class CZTLLink;

class CFrameLibraryDialog : public CZTLDialog,
                            public CSelectionCallback,
                            public CEventsObserver,
                            public CNotificationsObserver,
                            public CDMCommObserver {
public:
    static constexpr unsigned kTemplateId = 17005;
    static constexpr int kMaxPages = 7;
    static constexpr int kHeaderHeight = 120;
    static constexpr unsigned kCmdToggleHeader = 10250;
    static constexpr unsigned kCmdFirstPage = 10251;
    static constexpr int kProgressControl = 17015;
    static constexpr int kFeedbackControl = 17027;
    static constexpr int kNotificationControl = 17029;
    // The page-button controls, button i for page i.
    static const int kButtonIds[kMaxPages];

    CFrameLibraryDialog(CBaseModule* module, CBaseDataComm* dataStore, CFrameLibraryChildWnd* frame, CDMComm* dmComm,
                        QWidget* parent);
    ~CFrameLibraryDialog() override;

    bool OnInitDialog() override;

    void AddPage(std::unique_ptr<CFrameLibraryPage> page);
    void SelectPage(int index);
    void RemoveAllPages();
    void StartPages();
    void OnConsoleReady();
    void OnModuleState(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int flag);
    void OnFrameCommand(unsigned command);
    void ToggleHeader();
    void LayoutPages();
    void BuildViewMenu();
    void UpdateFrameTitle();
    void UpdateHeaderBitmap();
    void RefreshHeader();
    void SetHeaderText(size_t index, const std::string& text);
    void SetScoreboardHold(bool hold) { m_bScoreboardHold = hold; }
    // Header line 0, under the connection line: what the hosting module says of itself, a
    // language key translated at every refresh.
    void SetModuleText(const std::string& text) { m_strModuleText = text; }
    // Stops following the data store's events and forgets the selected event.
    void DetachEvents();
    // The store frees its data now and the pages go only once the loops on their stack have
    // returned: until then they are neither painted nor told of their timers.
    void FreezePages();

    // CSelectionCallback
    void SelectEvent(CBaseEvent* event) override;
    void SelectRun(CBaseRun* run) override;
    // CEventsObserver, CNotificationsObserver
    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    void Update(int action, CBaseNotification* notification, int value1, int value2) override;
    // CDMCommObserver: the server's message
    void OnOperatorMessage(const std::string& text) override;

    CObjectVector<CFrameLibraryPage>& GetPages() { return m_pages; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    CZTLLink* GetButton(int index) const { return m_buttons[static_cast<size_t>(index)].get(); }
    bool IsHeaderShown() const { return m_bShowHeader; }
    bool IsReady() const { return m_bReady; }
    // Looked up by id: a lost link frees the events while a dialog's loop still holds the pages.
    CBaseEvent* GetSelectedEvent() const;
    const std::vector<std::string>& GetHeaderTexts() const { return m_headerTexts; }
    const QImage& GetHeaderBitmap() const { return m_headerBitmap; }
    QProgressBar* GetProgressBar() const { return m_progress; }
    CZTLHoverLink* GetNotificationButton() const { return m_notificationButton; }
    CZTLHoverLink* GetFeedbackButton() const { return m_feedbackButton; }
    unsigned GetNotificationPicture() const { return m_nNotificationPicture; }
    // The text the connection line shows, and its colour level (negative: drawn).
    static std::string ConnectedText(const std::string& serverName, bool* backup);
    static int FadeLevel(int width);
    // Alpha and beta versions: the header cannot be hidden.
    static bool IsTestVersion();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool IsMainOnServerComputer() const;
    void PaintHeader(QPainter& painter);
    void CountNotifications();
    void OnProgressTimer();

    CBaseModule* m_pModule;
    CBaseDataComm* m_pDataStore;
    CDMComm* m_pDMComm;
    CFrameLibraryChildWnd* m_pFrame;
    std::vector<std::unique_ptr<CZTLLink>> m_buttons;
    CObjectVector<CFrameLibraryPage> m_pages;  // owning
    int m_nCurrentPage = -1;
    CZTLLink* m_pCurrentButton = nullptr;
    QImage m_headerBitmap;
    bool m_bShowHeader = true;
    uint32_t m_selectedEventId = CBaseEvent::kNone;
    CZTLMenu* m_pViewMenu = nullptr;
    int m_nViewEntries = 0;
    std::vector<std::string> m_headerTexts;
    CZTLHoverLink* m_feedbackButton = nullptr;
    CZTLHoverLink* m_notificationButton = nullptr;
    unsigned m_nNotificationPicture = 17030;
    QProgressBar* m_progress = nullptr;
    bool m_bReady = false;
    int m_nProgress = 0;
    bool m_bWatching = false;
    uint32_t m_watchedKernel = 0;
    int64_t m_watchedComputer = 0;
    bool m_bScoreboardHold = false;
    std::string m_strServerMessage;
    std::string m_strModuleText;
    std::unique_ptr<QObject> m_freezer;  // the timer filter of frozen pages
    int m_refreshTimer = 0;
    int m_watchTimer = 0;
    int m_progressTimer = 0;
    int m_messageTimer = 0;
};

}  // namespace ravelo
