#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "platform/Socket.h"

namespace ravelo {

class CKernelThread;
class CLogNotices;
class CTrayIcon;
class INoticeSink;
class ITrayKernel;

// What a desktop adds to the server: notices on the screen (INoticeSink), and a main loop that also
// serves the desktop's events while it waits.
class IServerDesktop {
public:
    virtual ~IServerDesktop() = default;
    virtual INoticeSink& GetNotices() = 0;
    // The tray's logic exists: the icon, its menu and the standby block start.
    virtual void Attach(CTrayIcon& tray, CKernelThread& kernel) = 0;
    // Before the tray goes.
    virtual void Detach() = 0;
    // Returns when a descriptor (-1: none) is readable or timeoutMs passed, serving the desktop's
    // events meanwhile.
    virtual void WaitForWork(int signalDescriptor, int wakeDescriptor, int timeoutMs) = 0;
};

namespace platform {
class CTerminationSignals;
}

// RaveloServer's application object: it creates the kernel, registers the server modules when
// the kernel is ready, starts them and runs the program's main loop on the first thread until
// the kernel reports that every module has stopped. SIGTERM and SIGINT ask the kernel for the
// same shutdown as the tray's "Exit". Its notices (CTrayIcon) hear of links that open and close
// and run their timers on each pass of the main loop.
class CServer : public CKernelObserver {
public:
    // signals: read by the main loop; null when the program handles none. notices: where the
    // notices go (not owned); null for log items and stderr lines. desktop: the screen's notices
    // and events (not owned; takes the place of notices), or null.
    explicit CServer(platform::CTerminationSignals* signals, INoticeSink* notices = nullptr,
                     IServerDesktop* desktop = nullptr);
    ~CServer() override;
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    // Kernel, main loop, then the kernel's destruction.
    void Run();
    // One notification or signal per pass until the modules have stopped. A failure inside a
    // pass is reported (error report to the kernel and the report file) and the loop goes on.
    void MainLoop();
    // On the kernel-ready notification: the module table, the time precision, then all starts.
    void RegisterModules();
    // The forced shutdown that the tray's "Exit" asks for; once only.
    void RequestStop();

    void Wake() override;
    void OnKernelReady(int64_t value) override;
    void OnAllModulesStopped() override;
    void OnLinkOpened(uint8_t productId, uint32_t programType, std::string name, int64_t computerId, uint32_t address,
                      uint32_t kernelId) override;
    void OnLinkClosed(uint8_t productId, uint32_t programType, std::string name, int64_t computerId, uint32_t address,
                      uint32_t kernelId) override;
    // Null outside Run.
    CTrayIcon* GetTrayIcon() const { return m_tray.get(); }

    CKernelThread* GetKernelThread() const;
    bool IsStopRequested() const { return m_stopRequested; }

    // The modules of the server in the order they are registered, for a KOR-connection choice.
    static std::vector<ModuleDescriptor> GetServerModules(bool korConnection);

private:
    // Returns after a notification or signal arrived or a short while passed.
    void WaitForWork();
    void TakeSignals();
    void PrintStartInfo() const;
    void CreateTrayIcon();

    platform::CTerminationSignals* m_signals;
    platform::CSocketWake m_wake;
    bool m_running = false;
    bool m_stopRequested = false;
    // The notices, from the kernel's start to its end; the tray last.
    std::unique_ptr<ITrayKernel> m_trayKernel;
    INoticeSink* m_noticeSink;
    IServerDesktop* m_desktop;
    std::unique_ptr<CLogNotices> m_notices;
    std::unique_ptr<CTrayIcon> m_tray;
};

// The desktop of this session, or null when no display opens or no tray host runs.
using DesktopFactory = std::unique_ptr<IServerDesktop> (*)(int& argc, char** argv);

// The built-in English tables the server carries (the framework's and its own), registered
// before its CLanguages is made: the views' cells and captions are made here in display texts.
void RegisterServerLanguageTables();

// The program: environment, single-instance test, CServer, clean-up. Returns the exit code.
// desktop: asked once the single-instance test passed; null for none.
int ServerMain(int argc, char** argv, DesktopFactory desktop = nullptr);

}  // namespace ravelo
