#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ravelo {

class CKernelThread;

// What the server's notices need of the kernel: its counts of open links to programs of this
// product, on this computer and on others, and the forced shutdown.
class ITrayKernel {
public:
    virtual ~ITrayKernel() = default;
    virtual int GetLocalLinkCount() const = 0;
    virtual int GetRemoteLinkCount() const = 0;
    virtual void RequestForcedShutdown() = 0;
};

// Where the notices go. On a desktop: the notification-area icon with its balloons and message
// boxes; without one (CLogNotices) log items and stderr lines, and boxes through
// platform::ShowMessageBox.
class INoticeSink {
public:
    virtual ~INoticeSink() = default;
    // An information balloon with the product's display name as its title.
    virtual void ShowBalloon(const std::string& title, const std::string& text) = 0;
    // A message box of the type (MB_* of platform/MessageBox.h); the button pressed.
    virtual int ShowBox(const std::string& text, const std::string& caption, uint32_t type) = 0;
    // A question whose button pressed comes to answered later, while the main loop goes on; by
    // default ShowBox answers at once. One at a time.
    virtual void AskQuestion(const std::string& text, const std::string& caption, uint32_t type,
                             std::function<void(int)> answered)
    {
        answered(ShowBox(text, caption, type));
    }
    // The open question, if any, closes without an answer.
    virtual void CloseQuestion() {}
};

// The server's notices and questions: the start notice, a notice when a program of this
// product on another computer links or leaves, the question whether the server may close 3 s
// after the last program of this computer left (and on the menu's exit), the menu's state, the
// console's start, and a notice when the time zone changes.
//
// Lives on the program's first thread (the main loop calls OnTick each pass); the kernel's
// counts are read without a lock.
class CTrayIcon {
public:
    static constexpr uint32_t kCloseDelayMs = 3000;
    static constexpr uint32_t kZoneCheckMs = 1000;
    static constexpr uint32_t kCommandStartConsole = 1;
    static constexpr uint32_t kCommandExit = 6;

    struct SIdentity {
        std::string displayName;
        std::string versionText;
        std::string hostName;
        std::string shortName;      // the console is "<short name>Console"
        std::string programFolder;  // with '/'
        uint8_t productId = 0;
        int64_t computerId = 0;
    };
    struct SMenu {
        bool startConsoleEnabled = false;  // grey while a program of this computer is linked
        bool startConsoleDefault = false;  // the bold item while none is
    };
    // Milliseconds of a steady clock; the zone bias in seconds.
    using Clock = std::function<uint64_t()>;
    using ZoneBias = std::function<int64_t()>;

    // The bias is taken now; clock and bias default to the system's.
    CTrayIcon(ITrayKernel& kernel, INoticeSink& notices, SIdentity identity, Clock clock = {}, ZoneBias bias = {});
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // true: the start notice; false: nothing (the icon goes with a desktop).
    void ShowStartBalloon(bool show);
    void ShowBalloon(const std::string& text);
    // Kernel notifications 3 and 5.
    void OnKernelConnected(uint8_t productId, int64_t computerId, const std::string& kernelName);
    void OnKernelDisconnected(uint8_t productId, int64_t computerId);
    // One question at a time, answered while the main loop goes on; any answer but No asks the
    // kernel for the forced shutdown.
    void AskCloseServer();
    // The server stops: an open question closes unanswered.
    void CloseQuestion();
    bool IsQuestionOpen() const { return m_questionOpen; }
    SMenu GetMenu() const;
    void OnMenuCommand(uint32_t command);
    // "<program folder><short name>Console" with the parameter text; false (nothing started)
    // when it is missing.
    bool StartConsole(const std::string& parameters);
    // The close timer and, once a second, the zone watch.
    void OnTick();
    // The zone bias is read again; a change gives the restart notice once.
    void OnTimeChange();

    // The menu's captions (kCommandStartConsole, kCommandExit) and the icon's tooltip.
    std::string GetMenuText(uint32_t command) const;
    std::string GetTooltip() const;
    // The balloon title; the standby notice.
    const std::string& GetDisplayName() const { return m_identity.displayName; }
    std::string GetStandbyText() const;

    bool IsCloseTimerRunning() const { return m_closeAt.has_value(); }
    std::string GetKernelName(int64_t computerId) const;
    std::string GetConsolePath() const;

private:
    std::string Text(const char* key) const;

    ITrayKernel& m_kernel;
    INoticeSink& m_notices;
    SIdentity m_identity;
    Clock m_clock;
    ZoneBias m_bias;
    int64_t m_biasSeconds = 0;
    uint64_t m_lastZoneCheck = 0;
    std::optional<uint64_t> m_closeAt;  // when the close question is due
    bool m_questionOpen = false;
    std::map<int64_t, std::string> m_kernelNames;  // entries are never removed
};

// The notices of a server without a desktop: each balloon a log item of the kernel
// ("servernotice", priority 100) and a line on stderr; boxes through platform::ShowMessageBox.
class CLogNotices : public INoticeSink {
public:
    explicit CLogNotices(CKernelThread* kernel) : m_kernel(kernel) {}
    void ShowBalloon(const std::string& title, const std::string& text) override;
    int ShowBox(const std::string& text, const std::string& caption, uint32_t type) override;

private:
    CKernelThread* m_kernel;  // not owned; may be null
};

}  // namespace ravelo
