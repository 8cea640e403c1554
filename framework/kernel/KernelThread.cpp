#include "framework/kernel/KernelThread.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "framework/kernel/Computer.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelSettings.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Process.h"
#include "platform/SystemClock.h"
#include "platform/UserLanguage.h"

namespace ravelo {

namespace {

constexpr size_t kMaxLogText = 127;
constexpr uint32_t kEnglish = 9;

// The C library's decimal reading: leading blanks, a sign, digits up to the
// first other character; 0 without digits.
int64_t ParseDecimalPrefix(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 0xFFFFFFFFll)
            value = 0xFFFFFFFFll;
    }
    return negative ? -value : value;
}

std::string JoinFolder(std::string folder, const std::string& name)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder + name;
}

bool IsAwaitingRequest(const CMessage& msg)
{
    return msg.IsRequest() && !msg.IsNoAnswer() && msg.GetSourceModule() != 0;
}

}  // namespace

// --- Construction and destruction -------------------------------------------

// Here rather than with the observer: only a host that starts a kernel needs
// the kernel thread and everything it brings.
void CKernelObserver::StartKernel()
{
    if (m_kernel == nullptr)
        m_kernel = new CKernelThread(this);
}

CKernelThread::CKernelThread(CKernelObserver* observer) : m_observer(observer), m_parameters("")
{
    m_ownKernelId = g_pPackage ? g_pPackage->GetProcessId() : 0;

    std::string configFolder = JoinFolder(g_pPackage ? g_pPackage->GetFolder(CPackage::kFolderSharedData) : "", "Config");
    if (::mkdir(ToNativePath(configFolder).c_str(), 0755) != 0 && errno != EEXIST)
        DebugPrint("Failed to create the folder %s, error: %d\r\n", configFolder.c_str(), errno);

    switch (ProgramType()) {
    case CPackage::kProgramServer:
        m_settingsFileName = "Server.xml";
        break;
    case CPackage::kProgramSecondServer:
        m_settingsFileName = "SecondServer.xml";
        break;
    default:
        m_settingsFileName = "Console.xml";
        break;
    }
    m_settings = std::make_unique<CKernelSettings>();
    m_settings->Load(GetSettingsPath());
    ReadSettings();

    if (g_pPackage != nullptr) {
        int64_t offset = platform::UtcMicroseconds() - CPackage::GetSteadyMicroseconds();
        g_pPackage->SetTimeBase(offset, g_pPackage->GetTimeZoneBias());
    }

    uint32_t ip = g_pPackage ? g_pPackage->GetIpAddress() : 0x0100007Fu;
    m_localComputer = new CComputer(this, m_observer, OwnComputerId(), ip);
    m_localComputer->CreateLocalProcess();
    m_computers.SetAt(m_localComputer->GetId(), m_localComputer);

    // Keyboard hook, time service, discovery, timer service, socket listener
    // and logging service are made here once they exist.

    m_logServerKernel = kNoAddress;
    m_logServerComputer = kNoComputer;

    // OnStart tells the observer that the kernel is ready.
    Start();
}

CKernelThread::~CKernelThread()
{
    // The thread stops first: its commands change the settings and the
    // parameters that are written here.
    Stop();

    WriteSettings();
    int error = m_settings->Save(GetSettingsPath());
    if (error != 0)
        DebugPrint("Failed to save the kernel settings %s, error: %d\r\n", m_settingsFileName.c_str(), error);
    m_settings.reset();

    m_localComputer = nullptr;
    m_computers.RemoveAll();
    // Time service, discovery, timer service, socket listener, logging
    // service and keyboard hook are deleted here, in this order.
}

std::string CKernelThread::GetSettingsPath() const
{
    std::string folder = g_pPackage ? g_pPackage->GetFolder(CPackage::kFolderSharedData) : "";
    return JoinFolder(JoinFolder(folder, "Config"), m_settingsFileName);
}

int64_t CKernelThread::OwnComputerId() const
{
    return g_pPackage ? static_cast<int64_t>(g_pPackage->GetComputerId()) : 0;
}

uint32_t CKernelThread::OwnVersion() const { return g_pPackage ? g_pPackage->GetProductVersion() : 0; }

uint32_t CKernelThread::ProgramType() const
{
    return g_pPackage ? g_pPackage->GetProgramType() : CPackage::kProgramConsole;
}

// --- Registry -----------------------------------------------------------------

void CKernelThread::AddModule(const ModuleDescriptor& descriptor) { m_localComputer->AddModule(descriptor); }

CModuleContainer* CKernelThread::GetFirstModule(ModuleCursor& cursor) { return m_localComputer->GetFirstModule(cursor); }

CModuleContainer* CKernelThread::GetNextModule(ModuleCursor& cursor) { return m_localComputer->GetNextModule(cursor); }

CModuleContainer* CKernelThread::FindModule(uint16_t moduleId) { return m_localComputer->FindModule(0, moduleId); }

CComputer* CKernelThread::FindComputer(int64_t id) const { return m_computers.Lookup(id); }

void CKernelThread::SetLogServer(uint32_t kernelId, int64_t computerId)
{
    m_logServerKernel = kernelId;
    m_logServerComputer = computerId;
}

// --- Services -----------------------------------------------------------------

void CKernelThread::OnStart()
{
    DebugPrint("   Starting services...\r\n");
    DebugPrint("   --------------------\r\n");
    // The logging service (server only), the timer service, discovery, and
    // then the keyboard hook (console) or the socket listener and the time
    // service (server) start here once they exist; a failure forces the
    // shutdown.

    // The registry has been in place since construction: the host may
    // register its modules now. Sent once, also when a service failed.
    if (!m_readySent && m_observer != nullptr) {
        m_readySent = true;
        auto* ready = new CMessage(CKernelObserver::kKernelReady, 0, 0, 0);
        ready->Write(OwnComputerId());
        m_observer->Post(ready);
    }
}

void CKernelThread::OnStop()
{
    DebugPrint("\r\n\r\n   Stopping services...\r\n");
    DebugPrint("   --------------------\r\n");
    // Timer service, discovery, then the keyboard hook (console) or the
    // socket listener, time service and logging service stop here.
}

// --- Routing ------------------------------------------------------------------

void CKernelThread::PrintTrace(const CMessage& msg)
{
    int64_t now = g_pPackage ? g_pPackage->GetCurrentTime() : 0;
    std::string line = msg.Describe(now);
    if (!line.empty())
        DebugPrint("%s", line.c_str());
}

void CKernelThread::HandleMessage(CMessage* msg)
{
    if (msg == nullptr)
        return;
    if (m_monitorMessages.load())
        PrintTrace(*msg);
    if (m_stopping) {
        StopPhaseHandler(msg);
        return;
    }
    int64_t target;
    if (msg->GetDestModule() != 0) {
        target = msg->GetDestComputer() != 0 ? msg->GetDestComputer() : OwnComputerId();
    } else if (msg->GetDestKernel() == 0 || msg->GetDestKernel() == m_ownKernelId) {
        HandleCommand(msg);
        return;
    } else {
        target = msg->GetDestComputer();
    }
    Route(msg, target);
}

void CKernelThread::Route(CMessage* msg, int64_t targetComputer)
{
    CComputer* computer = FindComputer(targetComputer);
    if (computer == nullptr) {
        Undeliverable(msg);
        return;
    }
    computer->Deliver(msg->GetDestKernel(), msg);
}

void CKernelThread::DeliverReply(CMessage* reply)
{
    int64_t target = reply->GetDestComputer() != 0 ? reply->GetDestComputer() : OwnComputerId();
    Route(reply, target);
}

void CKernelThread::Undeliverable(CMessage* msg)
{
    if (msg == nullptr)
        return;
    // A reply built for a request is addressed to the request's source,
    // which is also its origin: a lost reply is not answered again, or two
    // modules could bounce messages between them for ever.
    if (!(msg->GetOrigin() == msg->GetDestination()))
        AnswerNothing(*msg);
    delete msg;
}

void CKernelThread::AnswerNothing(const CMessage& msg)
{
    if (!IsAwaitingRequest(msg))
        return;
    // The answer's source is the request's destination as addressed: that is
    // what the waiting container compares with.
    auto* answer = new CMessage(msg.GetType(), msg);
    answer->SetFlags(true, true, 0, OwnVersion());
    DeliverReply(answer);
}

void CKernelThread::SendToLocalModules(const CMessage& msg)
{
    CProcess* local = m_localComputer->GetLocalProcess();
    if (local == nullptr)
        return;
    const int64_t computerId = OwnComputerId();
    ModuleCursor cursor;
    for (CModuleContainer* c = local->GetFirstModule(cursor); c != nullptr; c = local->GetNextModule(cursor)) {
        if (!c->IsActive())
            continue;
        auto* copy = new CMessage(msg.GetType(), c->GetModuleId(), m_ownKernelId, computerId);
        copy->CopyBody(msg);
        copy->SetSource(0, m_ownKernelId, computerId);
        m_localComputer->Deliver(m_ownKernelId, copy);
    }
}

void CKernelThread::SendToRemoteKernels(const CMessage& msg)
{
    if (m_monitorMessages.load())
        PrintTrace(msg);
    CObjectMap<int64_t, CComputer>::Position position;
    for (CComputer* c = m_computers.GetFirst(position); c != nullptr; c = m_computers.GetNext(position))
        c->SendToRemoteProcesses(msg);
}

void CKernelThread::WriteKernelLog(const char* key, const char* text, uint8_t priority)
{
    std::string cut = text ? text : "";
    if (cut.size() > kMaxLogText)
        cut.resize(kMaxLogText);
    CLogItem item(key ? key : "", cut, priority, 0);
    auto* msg = new CMessage(ADD_LOG, 0, 0, 0);
    *msg << item;
    Post(msg);
}

// --- Settings -----------------------------------------------------------------

bool CKernelThread::GetSetting(const std::string& key, const std::string& defaultValue, std::string& value)
{
    return m_settings ? m_settings->Get(key, defaultValue, value) : (value = defaultValue, false);
}

bool CKernelThread::SetSetting(const std::string& key, const std::string& value)
{
    return m_settings ? m_settings->Set(key, value) : false;
}

void CKernelThread::ReadSettings()
{
    uint32_t defaultLanguage = platform::GetUserDefaultLanguageId() & 0xFF;
    if (defaultLanguage == 0)
        defaultLanguage = kEnglish;
    std::string text;
    GetSetting("Language", std::to_string(defaultLanguage), text);
    m_languageId = static_cast<uint32_t>(ParseDecimalPrefix(text));
    // The language texts select m_languageId here once they exist.

    if (ProgramType() != CPackage::kProgramConsole) {
        std::string password;
        GetSetting("Remote", "", password);
        m_parameters.SetString("root", password);
        std::string kor;
        GetSetting("KORConnection", "disabled", kor);
        if (kor == "enabled" && g_pPackage != nullptr)
            g_pPackage->SetKORConnectionEnabled(true);
    }
}

void CKernelThread::WriteSettings()
{
    SetSetting("Language", std::to_string(static_cast<int32_t>(m_languageId)));
    std::string password;
    m_parameters.GetString("root", password);
    SetSetting("Remote", password);
}

}  // namespace ravelo
