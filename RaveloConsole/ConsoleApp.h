#pragma once
// The one application object of RaveloConsole: it owns the QApplication, creates the process
// environment and the language texts, reads the command line (host, console name), starts the
// kernel, registers the modules of every preset, creates the main frame, starts the local server
// when needed, links to the server and starts the chosen preset once the server's module
// configuration has arrived. It is the kernel's observer: every notification reaches it on the
// window thread through one queued event to the main frame.
//
// Threads: everything here runs on the window thread but Wake, which the kernel's threads call.

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QApplication>
#include <QRect>

#include "RaveloConsole/ConsolePreset.h"
#include "framework/kernel/KernelObserver.h"
#include "platform/NamedMutex.h"
#include "platform/TerminationSignals.h"

class QSocketNotifier;

namespace ravelo {

class CKernelThread;
class CLanguages;
class CMainDialog;
class CHotKeyFilter;
class CMainFrame;
class CProductPackage;
class CUITheme;

class CConsoleApp : public CKernelObserver {
public:
    // Application commands.
    enum : unsigned {
        kCmdAbout = 57664,
        kCmdExit = 57665,
        kCmdChangeLanguage = 32779,
        kCmdCheckForUpdates = 32782,
        kCmdTechnicalSupport = 32783,
        kCmdSetPassword = 32784,
        kCmdProgramManual = 32785,
        kCmdCloseConnections = 32778,
        kCmdToggleFullScreen = 1151,
    };

    // signals: blocked before any thread started (may be null).
    CConsoleApp(int& argc, char** argv, platform::CTerminationSignals* signals);
    ~CConsoleApp() override;

    // Start-up, message loop and end; the program's exit code.
    int Run();
    bool InitInstance();
    int ExitInstance();
    // The shell's English texts and those of the libraries it stands on; InitInstance registers
    // them before the languages are made.
    static void RegisterLanguageTables();

    void Wake() override;
    void DrainNotifications();

    void OnModuleMessages(uint16_t moduleId) override;
    // A module's windows may be under an open modal loop: its stop waits until the loops, ended
    // first, have returned.
    bool DefersModuleStop(uint16_t moduleId) override;
    void OnLinkOpened(uint8_t productId, uint32_t programType, std::string name, int64_t computerId, uint32_t address,
                      uint32_t kernelId) override;
    void OnConnectionFailed(uint32_t address) override;
    void OnLinkClosed(uint8_t productId, uint32_t programType, std::string name, int64_t computerId, uint32_t address,
                      uint32_t kernelId) override;
    void OnAllModulesStopped() override;
    void OnModuleConfiguration(const std::string& name, const std::string& address,
                               const std::string& programType) override;
    void OnProtocolMismatch(uint32_t address, uint32_t peerVersion, uint8_t productId) override;
    void OnAvailableKernel(const CKernelInfo& info) override;
    void OnLanguageChanged(uint32_t languageNumber) override;

    void OnCommand(unsigned command);
    void StartPreset(CConsolePreset* preset);
    bool StartLocalServer();
    void OnToggleFullScreen();
    bool IsFullScreen() const;

    CKernelThread* GetKernelThread() const;
    CMainFrame* GetMainFrame() const { return m_frame.get(); }
    CMainDialog* GetLaunchPad() const { return m_launchPad.get(); }
    const PresetList& GetPresets() const { return m_presets; }
    CConsolePreset* GetCurrentPreset() const { return m_currentPreset; }
    int GetStartMode() const { return m_startMode; }
    bool IsConnected() const { return m_connected; }
    const std::string& GetServerProgram() const { return m_serverProgram; }
    const std::string& GetProfileName() const { return m_profileName; }
    const std::string& GetHelpFile() const { return m_helpFile; }

private:
    void TakeSignals();
    bool ConnectToHost();
    void ShowConnectionError();
    std::string ProgramFileOf(const std::string& windowsName) const;

    std::unique_ptr<QApplication> m_application;
    std::unique_ptr<CHotKeyFilter> m_hotKeys;
    platform::CTerminationSignals* m_signals;
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
    std::unique_ptr<CProductPackage> m_package;
    std::unique_ptr<CLanguages> m_languages;
    std::unique_ptr<CUITheme> m_theme;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CMainDialog> m_launchPad;
    PresetList m_presets;
    CConsolePreset* m_currentPreset = nullptr;
    int m_startMode = 0;
    // What Run returns when InitInstance fails.
    int m_exitCode = 0;
    std::string m_host;
    std::string m_consoleName;
    // An option or a word after the console name: the usage instead of a start.
    std::optional<std::string> m_unknownArgument;
    std::string m_serverProgram;
    std::string m_profileName;
    std::string m_helpFile;
    bool m_connected = false;
    bool m_shutdownAsked = false;
    // The modules whose stop waits for the modal loops to end.
    std::set<uint16_t> m_deferredStops;
    platform::CNamedMutex m_programMutex;
    platform::CNamedMutex m_presetMutex;
    // Full screen: the window's frame and placement before.
    bool m_fullScreen = false;
    QRect m_savedGeometry;
    Qt::WindowFlags m_savedFlags;
    bool m_savedMaximized = false;
};

extern CConsoleApp* g_pConsoleApp;

// The event that carries kernel notifications to the main frame (window message 0x4C8).
constexpr int kNotificationEvent = 1000 + 0x4C8;

}  // namespace ravelo
