/*
 * Runs the console program from its command line to the teardown of its objects. InitInstance
 * builds languages, package, theme, frame and kernel in that order, Run holds the Qt event loop,
 * and ExitInstance takes things down again. Notifications of the kernel are queued: Wake posts an
 * event to the frame, and DrainNotifications hands the queued messages to the handlers here.
 * m_startMode decides much of the rest: 0 works through the launch pad, while 1, set when the
 * command line names a host, starts one preset and shuts down when its link is lost.
 */
#include "RaveloConsole/ConsoleApp.h"

#include <arpa/inet.h>
#include <unistd.h>
#include <clocale>
#include <cstdio>

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>

#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/Printing/PrintingLanguageTexts.h"
#include "RaveloConsole/Main.h"
#include "RaveloConsole/MainDialog.h"
#include "RaveloConsole/MainFrame.h"
#include "RaveloConsole/PrintingDialogs.h"
#include "RaveloConsole/VersionCheckDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/EventWait.h"
#include "console/controls/ModalLoops.h"
#include "console/controls/Profile.h"
#include "console/controls/QtMessageBox.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLDialog.h"
#include "console/shell/AboutDlg.h"
#include "console/shell/ConnectServerDialog.h"
#include "console/shell/ConsoleDialogs.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "console/shell/DialogTemplates.h"
#include "console/shell/FrameLibraryChildWnd.h"
#include "console/shell/HotKeyFilter.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "platform/HostLookup.h"
#include "platform/MessageBox.h"
#include "platform/Overrides.h"
#include "platform/ProgramSemaphore.h"
#include "platform/ProgramStart.h"
#include "platform/Socket.h"

namespace ravelo {

// Set at the start of the constructor and cleared after ExitInstance, so code that runs during the
// teardown can still reach the application.
CConsoleApp* g_pConsoleApp = nullptr;

namespace {

// A started server: at most this long for its semaphore, then the settling time.
constexpr int kServerStartTimeoutMs = 15000;
// Spent after the semaphore wait, whether or not the semaphore appeared.
constexpr int kServerSettleMs = 2000;

// Returns the key itself while no language object exists, as before InitInstance creates it and
// after ExitInstance drops it.
std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Boxes as Qt windows, unless the environment asks for the stderr form.
int QtMessageBox(const std::string& text, const std::string& caption, uint32_t type)
{
    std::unique_ptr<QMessageBox> box(MakeMessageBox(text, caption, type));
    return MessageBoxAnswer(type, box->exec());
}

}  // namespace

// QApplication takes argc by reference and removes its own options from it, so it has to be
// created before the arguments are read. argc and argv must outlive it. The signals object is
// borrowed and may be null.
CConsoleApp::CConsoleApp(int& argc, char** argv, platform::CTerminationSignals* signals) : m_signals(signals)
{
    g_pConsoleApp = this;
    m_application = std::make_unique<QApplication>(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The launch pad and the frame are hidden in turn, and Qt must not take that for the end of
    // the program. The loop ends through an explicit exit instead.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every key press of the console's windows, for the kernel's hot keys.
    m_hotKeys = std::make_unique<CHotKeyFilter>();
    // The command line's two words, Qt's own options already taken out. A first word that is an
    // option is no host, and a third word has no meaning: either ends the program with the usage.
    if (argc > 1) {
        // "server1 timing" gives the host "server1" and the console "timing"; "server1 timing
        // extra" records "extra" as the unknown argument, which InitInstance reports.
        m_startMode = 1;
        m_host = argv[1];
        if (argc > 2)
            m_consoleName = argv[2];
        if (m_host.rfind('-', 0) == 0)
            m_unknownArgument = m_host;
        else if (argc > 3)
            m_unknownArgument = argv[3];
    }
}

// Also runs after an InitInstance that gave up halfway, so ExitInstance has to cope with objects
// that were never created.
CConsoleApp::~CConsoleApp()
{
    ExitInstance();
    g_pConsoleApp = nullptr;
}

// An unchecked cast: the kernel this application holds must be a CKernelThread.
CKernelThread* CConsoleApp::GetKernelThread() const { return static_cast<CKernelThread*>(m_kernel); }

std::string CConsoleApp::ProgramFileOf(const std::string& windowsName) const
{
    // The programs lie side by side without the Windows suffix.
    std::string name = windowsName;
    // "Server.exe" becomes "Server". The comparison is case-sensitive, and a name that is nothing
    // but ".exe" is kept whole.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    // The name is appended without a separator, so the folder text has to end with one.
    return m_package->GetFolder(CPackage::kFolderProgram) + name;
}

void CConsoleApp::RegisterLanguageTables()
{
    RegisterLanguageTable(ConsoleLanguageTable());
    RegisterLanguageTable(ControlsLanguageTable());
    RegisterLanguageTable(PrintingLanguageTable());
    RegisterLanguageTable(OnlineLanguageTable());
    RegisterFrameworkLanguageTables();
}

// Returning false makes Run end with m_exitCode, which is set to 2 here for command line errors.
// The order of the steps matters, as later ones use the globals and objects set up by earlier
// ones.
bool CConsoleApp::InitInstance()
{
    // Handled before anything is created. m_presets is still empty at this point, so the usage
    // text gets a list made for the purpose.
    if (m_unknownArgument) {
        std::fprintf(stderr, "Unknown argument \"%s\"; %s\n", m_unknownArgument->c_str(),
                     ConsoleUsage(MakeConsolePresets()).c_str());
        m_exitCode = 2;
        return false;
    }
    RegisterLanguageTables();
    m_languages = std::make_unique<CLanguages>();
    g_pLanguages = m_languages.get();
    // The language object needs the program folder for its Init, so the package is created first
    // and told its program type before either of them is initialised.
    m_package = std::make_unique<CProductPackage>();
    g_pPackage = m_package.get();
    m_package->SetProgramType(CPackage::kProgramConsole);
    g_pLanguages->Init(m_package->GetFolder(CPackage::kFolderProgram));
    if (!m_package->Init())
        return false;

    // Neither a failure nor an existing mutex stops the start, so several consoles can run side by
    // side. The limit of one instance applies per preset, in StartPreset.
    bool existed = false;
    std::string error;
    if (!m_programMutex.Create(m_package->GetMutexName(), false, existed, error))
        DebugPrint("Failed to create the program mutex: %s\r\n", error.c_str());

    // An empty m_serverProgram stands for "no local server here"; the server start below and
    // OnLinkOpened both test it.
    const std::string server = ProgramFileOf(m_package->GetServerFileName());
    if (::access(server.c_str(), R_OK) == 0)
        m_serverProgram = server;

    m_theme = std::make_unique<CUITheme>();
    g_pUITheme = m_theme.get();

    if (!m_package->InitNetwork())
        return false;

    // "debug" is another word for "timing". The typed word is kept, so that the message about an
    // unknown console repeats what the user entered.
    const std::string typedName = m_consoleName;
    if (m_consoleName == "debug")
        m_consoleName = "timing";

    // Until the handler is set, boxes do not appear as Qt windows. The value "stderr" keeps it
    // that way for the whole run.
    if (std::getenv(platform::kEnvMessageBox) == nullptr ||
        std::string(std::getenv(platform::kEnvMessageBox)) != "stderr")
        platform::SetMessageBoxHandler(QtMessageBox);
    RegisterConsoleDialogTemplates();
    RegisterPrintingDialogs();

    // The frame exists before the kernel: the kernel's first notification is posted to it.
    m_frame = std::make_unique<CMainFrame>(this);
    ConsoleMainWindow() = m_frame.get();
    StartKernel();
    GetKernelThread()->SetMonitorMessages(true);

    // The kernel is given the modules of all presets, not just the chosen one, because the preset
    // may be picked later. Adding does not start them; StartPreset does.
    m_presets = MakeConsolePresets();
    for (const auto& preset : m_presets)
        for (const ModuleDescriptor& descriptor : preset->m_modules)
            m_kernel->AddModule(descriptor);
    m_currentPreset = ChoosePreset(m_presets, m_consoleName);
    if (m_currentPreset == nullptr) {
        std::fprintf(stderr, "Unknown console \"%s\"; %s\n", typedName.c_str(), ConsoleUsage(m_presets).c_str());
        m_exitCode = 2;
        return false;
    }
    // A command line's preset has no local server to fall back on: without a host it would wait
    // for nothing.
    if (m_startMode == 1 && m_host.empty()) {
        // Reached when the first argument is an empty string: argc is above 1, which sets the
        // start mode, yet there is no host to connect to.
        std::fprintf(stderr, "No server host; %s\n", ConsoleUsage(m_presets).c_str());
        m_exitCode = 2;
        return false;
    }
    // The full-screen switch is put off to the next pass of the event loop, so it does not change
    // the window while the caller is still handling its own event. With the frame as context, the
    // call is dropped if the frame is destroyed first. Command 0 leaves full screen and does
    // nothing otherwise.
    CMain::CommandSink() = [this](unsigned command) {
        if (command == kCmdToggleFullScreen)
            QTimer::singleShot(0, m_frame.get(), [this] { OnCommand(kCmdToggleFullScreen); });
        else if (command == 0 && IsFullScreen())
            OnToggleFullScreen();
    };

    m_frame->SaveBeepState();
    m_theme->Build();

    m_profileName = m_package->GetProductName() + ".ini";
    AppProfile().SetPath(m_package->GetFolder(CPackage::kFolderSharedData) + "Config/" + m_profileName);
    // From here on the C library follows the environment's locale, which also changes the decimal
    // separator of printf and its relatives.
    std::setlocale(LC_ALL, "");
    m_helpFile = m_package->GetFolder(CPackage::kFolderProgram) + "Manual.pdf";

    m_frame->PreCreateWindow();
    m_frame->CreateMenuHandle();

    // A command line that names a host never starts a server here, even if the program is
    // installed. Otherwise the local server is brought up first and becomes the host unless one is
    // already set.
    if (!m_serverProgram.empty() && m_startMode != 1) {
        if (!StartLocalServer())
            return false;
        if (m_host.empty())
            m_host = "127.0.0.1";
    }

    if (m_startMode != 1) {
        CSplashDlg splash(m_frame.get());
        splash.DoModal();
    }

    // Without a host, which happens when no server program was found, no connection is tried here
    // and the launch pad comes up unconnected.
    if (!m_host.empty() && !ConnectToHost())
        return false;

    // m_launchPad is null until this point and stays null in the other start mode, which is why
    // the link handlers test it before use.
    if (m_startMode == 0) {
        m_launchPad = std::make_unique<CMainDialog>(this, GetKernelThread(), &m_presets);
        m_launchPad->Create();
        m_launchPad->show();
    }

    // The notifier turns the signals' descriptor into an event of the GUI loop, so TakeSignals
    // runs as ordinary code there and may touch windows and the kernel.
    if (m_signals != nullptr && m_signals->GetDescriptor() >= 0) {
        m_signalNotifier = std::make_unique<QSocketNotifier>(m_signals->GetDescriptor(), QSocketNotifier::Read);
        QObject::connect(m_signalNotifier.get(), &QSocketNotifier::activated, m_frame.get(), [this] { TakeSignals(); });
    }
    m_frame->StartTimer();
    return true;
}

// True means that the attempt was started, not that the link stands. The outcome comes later
// through OnLinkOpened, OnConnectionFailed or OnProtocolMismatch.
bool CConsoleApp::ConnectToHost()
{
    if (!platform::IsHostText(m_host)) {
        DebugPrint("Refused the host text \"%s\": no host name or address\r\n", m_host.c_str());
        ShowConnectionError();
        return false;
    }
    const std::optional<uint32_t> address = ResolveHostWaiting(m_host);
    if (!address) {
        ShowConnectionError();
        return false;
    }
    m_kernel->OpenConnection(*address, m_package->GetPort(CPackage::kProgramServer, 255));
    return true;
}

void CConsoleApp::ShowConnectionError()
{
    const std::string text =
        g_pLanguages->TranslateFormat(std::string_view("lgMsgGeneral_Unable_To_Make_Connection_With_Server"),
                                      m_package->GetProductName(), m_package->GetVersionText(), m_host);
    platform::ShowMessageBox(m_frame.get(), text, m_package->GetProductName(), MB_OK | MB_ICONERROR);
}

// The server's named semaphore is the sign that it runs; if it exists already, no second server is
// started. A server that was started but did not show its semaphore in time still gives true, and
// false is left for a program that could not be launched.
bool CConsoleApp::StartLocalServer()
{
    const std::string semaphore = m_package->GetProgramSemaphoreName(
        static_cast<uint32_t>(m_currentPreset != nullptr ? m_currentPreset->m_serverProgramType : 0));
    if (platform::CProgramSemaphore::Exists(semaphore))
        return true;
    std::printf("Starting the local server %s\n", m_serverProgram.c_str());
    std::fflush(stdout);
    if (!platform::StartDetachedProgram(m_serverProgram, std::vector<std::string>{},
                                        m_package->GetFolder(CPackage::kFolderProgram)))
        return false;
    // Bounded: a server that never comes up is met by the link's own failure.
    WaitProcessingEvents(kServerStartTimeoutMs, [&] { return platform::CProgramSemaphore::Exists(semaphore); });
    // The condition is never met, so the full time passes while events are still processed. A
    // semaphore seen after 3 seconds makes the whole start take about 5.
    WaitProcessingEvents(kServerSettleMs, [] { return false; });
    return true;
}

int CConsoleApp::Run()
{
    if (!InitInstance())
        return m_exitCode;
    SetMainLoopDepth(1);
    while (true) {
        // An exception that escapes a handler ends exec; it is logged and the loop is entered
        // again. A normal return of exec leaves through the break.
        try {
            QApplication::exec();
            break;
        } catch (const std::exception& e) {
            DebugPrint("Exception in the message loop: %s\r\n", e.what());
            // A modal dialog cut short by the exception may have left the frame disabled, and it
            // would then take no more input.
            if (m_frame && !m_frame->isEnabled())
                m_frame->setEnabled(true);
        }
    }
    return 0;
}

// Tears down in the order of dependence. Pointers are tested or reset and set to null, so members
// that were never filled do no harm here.
int CConsoleApp::ExitInstance()
{
    // The notifier goes first, as its handler uses the kernel and the frame.
    m_signalNotifier.reset();
    if (m_presetMutex.IsHeld())
        m_presetMutex.Close();
    m_programMutex.Close();
    // The kernel posts into this observer and into modules that live on this thread: it goes
    // first, with the windows its modules use still there.
    delete m_kernel;
    m_kernel = nullptr;
    // The sink's lambda holds this object and uses the frame, so it is removed before the frame is
    // destroyed; the same goes for the pointer to the main window.
    CMain::CommandSink() = nullptr;
    m_launchPad.reset();
    ConsoleMainWindow() = nullptr;
    m_frame.reset();
    // Destroy runs while g_pUITheme still points to the theme; the global is cleared before the
    // object itself goes.
    if (m_theme) {
        m_theme->Destroy();
        g_pUITheme = nullptr;
        m_theme.reset();
    }
    platform::SetMessageBoxHandler(nullptr);
    // Languages and package outlast the kernel and the windows, which may still ask for texts or
    // folders while closing. Each global is cleared before its object is destroyed, so Translate
    // falls back to the key.
    if (m_languages) {
        g_pLanguages = nullptr;
        m_languages.reset();
    }
    if (m_package) {
        g_pPackage = nullptr;
        m_package.reset();
    }
    return 0;
}

// Takes signals until Take gives 0, since one activation can stand for several. The shutdown is
// requested once; further signals are just logged.
void CConsoleApp::TakeSignals()
{
    if (m_signals == nullptr)
        return;
    while (const int signal = m_signals->Take()) {
        DebugPrint("Signal %d received: shutting down.\r\n", signal);
        // Nobody is there to answer a module's closing question (a backup, unsaved work): the
        // modules are stopped without being asked.
        if (m_kernel != nullptr && !m_shutdownAsked) {
            m_shutdownAsked = true;
            // Saved now, while the frame still has the place and size the user gave it.
            if (m_frame)
                m_frame->SavePlacement();
            m_kernel->RequestShutdown(1);
        }
    }
}

// postEvent may be called from another thread and takes ownership of the event, so nothing is
// deleted here. The frame has to exist whenever a notification can come.
void CConsoleApp::Wake()
{
    // One event per notification: an event skipped while one was pending left later
    // notifications waiting about a millisecond for Qt's next pass (see bench/ConsoleBench).
    QCoreApplication::postEvent(m_frame.get(), new QEvent(static_cast<QEvent::Type>(kNotificationEvent)));
}

// Empties the queue in one go, so events posted for notes already taken simply find nothing. The
// unique_ptr frees the note even when a handler throws, which Run survives.
void CConsoleApp::DrainNotifications()
{
    while (CMessage* note = Pop(false)) {
        std::unique_ptr<CMessage> owned(note);
        Dispatch(note);
    }
}

// The kernel is null once ExitInstance has deleted it, and a module may be unknown by the time its
// event is handled; both cases are ignored.
void CConsoleApp::OnModuleMessages(uint16_t moduleId)
{
    if (m_kernel == nullptr)
        return;
    if (CModuleContainer* container = m_kernel->FindModule(moduleId))
        container->ProcessMessages(false);
}

// True tells the caller that the stop was put off. This happens inside a modal loop, where the
// module's code may still be on the stack, and also while earlier postponed work is waiting.
bool CConsoleApp::DefersModuleStop(uint16_t moduleId)
{
    if (!IsInModalLoop() && !HasWorkAfterModalLoops())
        return false;
    // The set keeps one postponed call per module: a second request finds the id present and adds
    // nothing.
    if (m_deferredStops.insert(moduleId).second)
        AfterModalLoops(
            m_frame.get(),
            [this, moduleId] {
                // Removed before the messages are processed, so a stop met during that processing
                // can be put off anew.
                m_deferredStops.erase(moduleId);
                OnModuleMessages(moduleId);
            },
            true);
    return true;
}

void CConsoleApp::OnLinkOpened(uint8_t productId, uint32_t programType, std::string name, int64_t computerId,
                               uint32_t address, uint32_t kernelId)
{
    if (productId != m_package->GetProductId())
        return;
    m_connected = true;
    std::printf("Linked to %s\n", name.c_str());
    std::fflush(stdout);
    // The server counts as local if it runs on this computer and its program was found beside the
    // console; both are needed.
    const bool local = static_cast<uint64_t>(computerId) == m_package->GetComputerId() && !m_serverProgram.empty();
    m_package->SetRemoteServer(local ? 0 : 1);
    if (m_startMode == 0 && m_launchPad)
        m_launchPad->OnConnected(productId, programType, name, computerId, address, kernelId);
}

// With a preset from the command line a lost link ends the program. Otherwise the frame is hidden
// and the launch pad is told, so the user can connect again. The modules are stopped in both
// cases.
void CConsoleApp::OnLinkClosed(uint8_t productId, uint32_t, std::string, int64_t, uint32_t, uint32_t)
{
    if (productId != m_package->GetProductId())
        return;
    m_connected = false;
    std::printf("Link closed\n");
    std::fflush(stdout);
    if (m_startMode == 1) {
        m_kernel->RequestShutdown(1);
    } else {
        if (m_launchPad)
            m_launchPad->OnDisconnected();
        m_frame->hide();
    }
    m_kernel->StopAllModules();
}

void CConsoleApp::OnConnectionFailed(uint32_t address)
{
    // A failed attempt means nothing while a link stands.
    if (m_connected)
        return;
    if (m_startMode == 0) {
        if (m_launchPad)
            m_launchPad->OnConnectFailed();
        return;
    }
    // No box for this computer's own address or the loopback address. The comparison uses htonl
    // because addresses are held in network byte order.
    if (address != m_package->GetIpAddress() && address != htonl(0x7F000001u))
        ShowConnectionError();
    m_kernel->RequestShutdown(1);
}

void CConsoleApp::OnProtocolMismatch(uint32_t address, uint32_t peerVersion, uint8_t productId)
{
    if (productId != m_package->GetProductId())
        return;
    const std::string dotted = platform::DottedAddress(address);
    const std::string& product = m_package->GetProductName();
    // A peer with the higher protocol version means this console is the older side: peer 12
    // against own 11 picks the "Older" text. The "Newer" text takes the address a second time,
    // hence its extra argument.
    const std::string text =
        peerVersion > m_package->GetProtocolVersion()
            ? g_pLanguages->TranslateFormat(std::string_view("lgMsgGeneral_Version_Conflict_Older"), product, dotted,
                                            product, product)
            : g_pLanguages->TranslateFormat(std::string_view("lgMsgGeneral_Version_Conflict_Newer"), product, dotted,
                                            product, product, dotted);
    platform::ShowMessageBox(m_frame.get(), text, Translate("lgTitle_Version_Conflict"), MB_OK | MB_ICONERROR);
    m_kernel->RequestShutdown(0);
}

// The moment at which a preset from the command line starts its modules. With the launch pad just
// the time precision is applied, as no preset is started from here.
void CConsoleApp::OnModuleConfiguration(const std::string&, const std::string&, const std::string&)
{
    if (m_startMode == 1)
        StartPreset(m_currentPreset);
    else
        m_package->ApplyTimePrecision();
}

void CConsoleApp::OnAvailableKernel(const CKernelInfo& info)
{
    if (m_launchPad)
        m_launchPad->GetConnectDialog()->OnKernelInfo(info);
}

// Works in three passes over the current preset: StartModule with false for all its modules, then
// the new menu, then StartModule with true. Joining the loops would bring modules up before the
// menu is rebuilt.
void CConsoleApp::OnLanguageChanged(uint32_t)
{
    if (m_currentPreset == nullptr)
        return;
    for (const ModuleDescriptor& descriptor : m_currentPreset->m_modules)
        m_kernel->StartModule(descriptor.moduleId, false);
    m_frame->BuildMenu();
    for (const ModuleDescriptor& descriptor : m_currentPreset->m_modules)
        m_kernel->StartModule(descriptor.moduleId, true);
}

// The last step of a shutdown: exit ends the loop in Run, which then returns 0. RestoreBeepState
// undoes what InitInstance saved with SaveBeepState.
void CConsoleApp::OnAllModulesStopped()
{
    m_frame->RestoreBeepState();
    m_frame->CloseForShutdown();
    // Not quit(): that asks every window to close first, and the launch pad answers a close with
    // a shutdown request instead.
    QCoreApplication::exit(0);
}

void CConsoleApp::StartPreset(CConsolePreset* preset)
{
    if (preset == nullptr)
        return;
    // The preset's name is part of the mutex name, so different presets can run at the same time
    // while a second copy of one is turned away.
    std::string name = m_package->GetConsoleFileName();
    if (!preset->m_name.empty())
        name += "_" + preset->m_name;
    bool existed = false;
    std::string error;
    // A mutex that cannot be created is treated like one that exists already: a warning, then the
    // end of the program. Once acquired it is held until ExitInstance.
    if (!m_presetMutex.Create(name, true, existed, error) || existed) {
        const std::string text = Translate("lgobsLabel_Multiple_Instances");
        platform::ShowMessageBox(nullptr, text, m_package->GetProductName() + " console warning",
                                 MB_OK | MB_ICONWARNING);
        QCoreApplication::exit(0);
        return;
    }
    if (m_launchPad)
        m_launchPad->hide();
    m_frame->RestorePlacement();
    m_frame->showMaximized();
    m_frame->raise();
    m_frame->activateWindow();
    m_frame->SetPreset();
    m_frame->SetFrameIcon(101);
    for (const ModuleDescriptor& descriptor : preset->m_modules)
        m_kernel->StartModule(descriptor.moduleId, true);
    // Set after the modules were asked to start; the about box and OnLanguageChanged work with
    // this preset from then on.
    m_currentPreset = preset;
    std::printf("Started the preset %s\n", preset->m_name.empty() ? "(first)" : preset->m_name.c_str());
    std::fflush(stdout);
}

// Commands of the application are handled here, with dialogs run modally, so those cases return
// after the dialog has closed.
void CConsoleApp::OnCommand(unsigned command)
{
    switch (command) {
    case kCmdAbout: {
        CAboutDlg about(m_frame.get(), m_currentPreset != nullptr ? m_currentPreset->GetTitleText() : std::string());
        about.DoModal();
        break;
    }
    case kCmdExit:
        m_frame->close();
        break;
    case kCmdChangeLanguage: {
        CLanguageDialog dialog(m_frame.get(), GetKernelThread());
        dialog.DoModal();
        break;
    }
    case kCmdSetPassword: {
        CSetPasswordDialog dialog(m_frame.get(), GetKernelThread());
        dialog.DoModal();
        break;
    }
    case kCmdProgramManual:
        m_frame->OpenManual();
        break;
    case kCmdCloseConnections:
        m_kernel->CloseAllConnections();
        break;
    case kCmdToggleFullScreen:
        OnToggleFullScreen();
        break;
    case kCmdCheckForUpdates:
    case IConsoleWindow::kCheckForUpdates: {
        CVersionCheckDialog dialog(m_frame.get());
        dialog.DoModal();
        break;
    }
    case IConsoleWindow::kFeedback:
        m_frame->OfferFeedback(true);
        break;
    // The current subwindow is asked first, since QMdiArea may report no active one while its
    // window is inactive. A subwindow of another type fails the cast and the command is dropped.
    default:
        // The rest belongs to the active module's pages.
        if (auto* child = dynamic_cast<CFrameLibraryChildWnd*>(m_frame->GetMdiArea()->currentSubWindow()))
            child->OnCommand(command);
        else if (auto* child = dynamic_cast<CFrameLibraryChildWnd*>(m_frame->GetMdiArea()->activeSubWindow()))
            child->OnCommand(command);
        break;
    }
}

// The hidden menu is the state itself; there is no separate flag to keep in step. isHidden tells
// an explicit hide, so a menu that is invisible because the frame is hidden does not count as full
// screen.
bool CConsoleApp::IsFullScreen() const
{
    return m_frame && m_frame->menuWidget() != nullptr && m_frame->menuWidget()->isHidden();
}

void CConsoleApp::OnToggleFullScreen()
{
    CMainFrame* frame = m_frame.get();
    if (!IsFullScreen()) {
        // Saved before anything changes, as the way back relies on these three values.
        // normalGeometry gives the size without maximising, even if the frame is maximised now.
        m_savedGeometry = frame->normalGeometry();
        m_savedMaximized = frame->isMaximized();
        m_savedFlags = frame->windowFlags();
        frame->setUpdatesEnabled(false);
        frame->menuWidget()->hide();
        // Qt hides a window whose flags are changed, so the show calls further down are needed in
        // both directions.
        frame->setWindowFlags(m_savedFlags | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        frame->setUpdatesEnabled(true);
        const QScreen* screen = QGuiApplication::primaryScreen();
        frame->setGeometry(QRect(QPoint(0, 0), screen != nullptr ? screen->size() : QSize(1024, 768)));
        frame->show();
        return;
    }
    frame->setUpdatesEnabled(false);
    frame->menuWidget()->show();
    frame->setWindowFlags(m_savedFlags);
    frame->setUpdatesEnabled(true);
    // Set before showMaximized, so that the frame has its old normal size to return to when the
    // user restores it.
    frame->setGeometry(m_savedGeometry);
    if (m_savedMaximized)
        frame->showMaximized();
    else
        frame->showNormal();
}

}  // namespace ravelo
