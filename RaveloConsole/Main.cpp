/*
 * Runs the administration console's module: it owns one client per server module and the child
 * window whose pages work on them. Messages and module states from the kernel are passed on to the
 * clients. The pages follow the server's data: OnReset freezes and resets them, OnReady creates,
 * starts and shows them, and OnSubscribed asks for the passings. Work on the pages waits until
 * open modal loops have returned, and later steps queue behind it, so the order of reset, ready
 * and subscribed holds.
 */
#include "RaveloConsole/Main.h"

#include "Libraries/Online/OnlineSettings.h"
#include "console/controls/ModalLoops.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLDialog.h"
#include "console/shell/ConsoleModules.h"
#include "console/shell/ConsoleWindow.h"
#include "console/shell/DialogLib.h"
#include "console/shell/FrameLibraryDialog.h"
#include "console/shell/PageFactories.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyNotification.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/views/DMRecords.h"
#include "platform/SystemClock.h"

namespace ravelo {

namespace {

// Module ids as HandleMessage finds them in a message's source; the data manager's and the data
// feed's also serve to open their clients.
constexpr uint16_t kFileServer = 1;
constexpr uint16_t kDecoderManager = 3;
constexpr uint16_t kDataManager = 4;
constexpr uint16_t kResultManager = 5;
constexpr uint16_t kN6DataManager = 19;
constexpr uint16_t kDataFeed = 32;
// The passings of every run: message 112 to the data manager.
constexpr uint16_t kPassingsRequest = 112;
constexpr unsigned kWizardPicture = 10096;
// The replay page is an operator's opt-in through the profile; both values that switch it on
// in the field are taken.
bool ReplayerOn(int value) { return value == 2001 || value == 7364; }

CBaseModule* MakeMain() { return new CMain(); }

// Without a package the server counts as local.
bool ServerOnThisComputer() { return g_pPackage == nullptr || g_pPackage->GetRemoteServer() == 0; }

}  // namespace

ModuleDescriptor CMain::GetDescriptor() { return MakeConsoleModuleDescriptor(kModuleId, "Main Module", &MakeMain); }

// The sink is empty until someone assigns it, so callers test it before the call. It is made at
// the first use and shared by the whole program.
std::function<void(unsigned)>& CMain::CommandSink()
{
    static std::function<void(unsigned)> sink;
    return sink;
}

CMain::~CMain()
{
    // The window goes before the clients, because its pages were given plain pointers to them. The
    // placement is saved while the window still exists.
    if (m_childWnd) {
        m_childWnd->SavePlacement();
        m_childWnd.reset();
    }
    // The dialog library holds plain pointers to this module and its clients, so it goes before
    // them, but not when it belongs to another module.
    if (CDialogLib::Instance() != nullptr && CDialogLib::Instance()->GetModule() == this)
        CDialogLib::Destroy();
    // The data store's subjects outlive nothing that observes them here.
    m_dataStore.reset();
    m_datafeed.reset();
    m_cmComm.reset();
    m_n6Check.reset();
    m_n6Comm.reset();
    m_wfComm.reset();
    m_dmComm.reset();
    m_rmComm.reset();
}

// The clients are made before the dialog library and the page container, which take pointers to
// them. The frame has no pages yet: CreatePages adds them when the data is ready.
void CMain::OnInitialize()
{
    m_childWnd = std::make_unique<CFrameLibraryChildWnd>();
    m_rmComm = std::make_unique<CRMComm>(this, 1);
    m_dmComm = std::make_unique<CDMComm>(this);
    m_wfComm = std::make_unique<CWFComm>(this);
    m_n6Comm = std::make_unique<CN6DataComm>(this);
    m_cmComm = std::make_unique<CCMComm>(this);
    m_datafeed = std::make_unique<CDatafeedComm>(this, kDataFeed);
    m_dataStore = std::make_unique<CClientDataComm>(this, nullptr);
    m_n6Check = std::make_unique<VersionCheckN6>(
        [this](int32_t result, int32_t edition) { OnN6ServerVersion(result, edition); });
    m_dataStore->GetData()->Open(kDataManager, 0x01000000, 1);
    CRMCommObserver::AttachComm(m_rmComm.get());
    m_dmComm->AddObserver(this);
    CDialogLib::Create(this, m_rmComm.get(), m_wfComm.get(), m_dmComm.get(), m_n6Comm.get())
        ->SetWizardPictureId(kWizardPicture);
    IConsoleWindow* window = ConsoleMainWindow();
    m_childWnd->SetSection("MainFrame");
    m_childWnd->Create("MainFrame", QRect(), window != nullptr ? window->GetMdiArea() : nullptr);
    m_childWnd->CreatePageContainer(this, m_rmComm->GetData(), m_dmComm.get());
    m_childWnd->GetContainer()->SetModuleText("lgLabel_Admin");
    // Hidden until OnReady has started the pages.
    m_childWnd->hide();
    // The key comes back through OnKey, which asks for the change of full screen.
    RegisterHotKey(kF11, true);
}

// The source module chooses the client. A message from another source, or for a client that does
// not exist, is dropped, and the result is null in every case.
CMessage* CMain::HandleMessage(CMessage* msg)
{
    switch (msg->GetSourceModule()) {
    case kFileServer:
        if (m_wfComm)
            m_wfComm->HandleMessage(*msg);
        break;
    case kDecoderManager:
        if (m_dmComm)
            m_dmComm->OnMessage(*msg);
        break;
    case kDataManager:
        if (m_dataStore)
            m_dataStore->OnMessage(*msg);
        break;
    case kResultManager:
        if (m_rmComm)
            m_rmComm->OnMessage(*msg);
        break;
    case kN6DataManager:
        if (m_n6Comm)
            m_n6Comm->OnMessage(*msg);
        break;
    case kDataFeed:
        if (m_datafeed)
            m_datafeed->OnMessage(msg);
        break;
    case CCMComm::kModuleId:
        if (m_cmComm)
            m_cmComm->HandleMessage(*msg);
        break;
    case CMain::kModuleId:
        if (msg->GetType() == kClosePages && m_rmComm) {
            // The page that asked may hold the asking dialog on its stack: the pages go once its
            // loop has returned, and till then they act on nothing.
            if (!m_childWnd) {
                // Without a window there are no pages to wait for, so the close is reported at
                // once.
                OnPagesClosed();
            } else {
                m_childWnd->FreezePages();
                AfterModalLoops(m_childWnd.get(), [this] {
                    m_childWnd->RemoveAllPages();
                    OnPagesClosed();
                });
            }
        } else if (msg->GetType() == 1 && CDialogLib::Instance() != nullptr) {
            CDialogLib::Instance()->ShowNotifications();
        }
        break;
    default:
        break;
    }
    return nullptr;
}

// Hands the result client a message made here instead of one received. m_rmComm must exist;
// HandleMessage tests it before taking this path.
void CMain::OnPagesClosed()
{
    // Made here, it comes as from the result manager the client follows, whose data messages
    // alone the client takes.
    CData* data = m_rmComm->GetData();
    CMessage closed(8, 0, 0, 0);
    closed.SetSource(data->GetFollowedModule(), data->GetModuleKernelId(), data->GetModuleComputerId());
    m_rmComm->OnMessage(closed);
}

void CMain::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active)
{
    if (m_rmComm)
        m_rmComm->OnModuleChanged(moduleId, kernelId, computerId, active);
    if (m_dmComm)
        m_dmComm->OnModuleChanged(moduleId, kernelId, computerId, active);
    if (m_wfComm)
        m_wfComm->OnModuleChanged(moduleId, kernelId, computerId, active != 0);
    if (m_n6Comm)
        m_n6Comm->OnModuleChanged(moduleId, kernelId, computerId, active);
    if (m_dataStore)
        m_dataStore->GetData()->OnModuleChanged(moduleId, kernelId, computerId, static_cast<int>(active));
    if (m_cmComm)
        m_cmComm->OnModuleState(moduleId, kernelId, computerId, active != 0);
    // This client takes the computer id in two halves, low then high: 0x0000000500000007 goes in
    // as 7 and 5.
    if (m_datafeed)
        m_datafeed->OnModuleChanged(moduleId, kernelId, static_cast<uint32_t>(computerId),
                                    static_cast<uint32_t>(static_cast<uint64_t>(computerId) >> 32), active != 0);
    // The pages are not told, but the start-up watch needs to know where the result manager runs.
    if (m_childWnd && m_childWnd->GetContainer() != nullptr)
        m_childWnd->GetContainer()->OnModuleState(moduleId, kernelId, computerId, static_cast<int>(active));
}

// Starts the version check for the appliance that the link uses. Without a connection or a known
// appliance there is nothing to compare.
void CMain::OnConnectionSettings(const std::string&, const std::string&, const std::string&, const std::string&,
                                 uint32_t connected, uint32_t applianceInUse, uint32_t)
{
    if (connected == 0 || !m_dmComm || !m_n6Check || m_dmComm->GetAppliances().GetCount() == 0)
        return;
    // The link names its appliance by the low half of the id.
    const CKORAppliance* appliance = nullptr;
    CObjectMap<uint64_t, CKORAppliance>::Position at;
    // The loop ends at the first match. An id of 0x000000010000002A matches an applianceInUse of
    // 42, since only the low 32 bits are compared.
    for (CKORAppliance* a = m_dmComm->GetAppliances().GetFirst(at); a != nullptr && appliance == nullptr;
         a = m_dmComm->GetAppliances().GetNext(at))
        if (static_cast<uint32_t>(a->m_id) == applianceInUse)
            appliance = a;
    // States above 1 are not checked; a lower one goes on to the check as its second argument.
    if (appliance == nullptr || appliance->m_state > 1)
        return;
    const std::string version = FormatVersion(m_dmComm->GetConnectionSettings().m_settingsValue);
    m_n6Check->CheckForUpdate(version.c_str(), appliance->m_state);
}

// The answer to the check that OnConnectionSettings started. Only result 3 leads to a
// notification; it names the server, its host, its present version and the latest one for the
// edition.
void CMain::OnN6ServerVersion(int32_t result, int32_t edition)
{
    if (result != 3 || !m_rmComm || !m_dmComm || g_pLanguages == nullptr)
        return;
    const SDMConnectionSettings& server = m_dmComm->GetConnectionSettings();
    CModifyNotification* notification = m_rmComm->GetData()->NewNotification(nullptr);
    if (notification == nullptr)
        return;
    notification->m_text =
        g_pLanguages->TranslateFormat(std::string_view("lgobsLabel_N6Server_Version"), server.m_name, server.m_host,
                                      FormatVersion(server.m_settingsValue), m_n6Check->GetLatestVersion(edition));
    // Whole seconds, the fraction cut off: 1700000000900000 microseconds become 1700000000.
    notification->m_dateTime = static_cast<uint32_t>(platform::UtcMicroseconds() / 1'000'000);
    // The commit comes last, when text and time are both filled in.
    m_rmComm->Commit(0, 0);
}

void CMain::OnAvailableKernel(const CKernelInfo& info)
{
    if (m_cmComm)
        m_cmComm->OnKernelAvailable(info);
}

void CMain::OnConnectionOpened(uint8_t, int64_t computerId, uint32_t address, uint32_t)
{
    if (m_cmComm)
        m_cmComm->OnConnectionOpened(computerId, address);
}

void CMain::OnConnectionClosed(uint8_t, int64_t computerId, uint32_t, uint32_t)
{
    if (m_cmComm)
        m_cmComm->OnConnectionClosed(computerId);
}

void CMain::OnLogItem(const CLogItem& item)
{
    if (m_childWnd)
        m_childWnd->OnLogItem(item);
}

// The window gets the key first, F11 included; the full screen command follows.
void CMain::OnKey(uint32_t key, int64_t time)
{
    if (m_childWnd)
        m_childWnd->OnHotKey(static_cast<int>(key), time);
    if (key == kF11 && CommandSink())
        CommandSink()(kToggleFullScreen);
}

// A module without a window agrees to the shutdown; otherwise the window decides. The dialog
// library's mark is reset even if the window then refuses.
bool CMain::OnShutdownRequested()
{
    if (CDialogLib::Instance() != nullptr)
        CDialogLib::Instance()->ResetWhatIsNewPresented();
    return !m_childWnd || m_childWnd->CanClose();
}

void CMain::OnSubscribed()
{
    // A reset or a start of the pages may still be waiting for modal loops. Going on now would
    // call OnConsoleReady ahead of it, so the whole method runs again after that work and tests
    // anew.
    if (m_childWnd && HasWorkAfterModalLoops()) {
        AfterWaitingWork(m_childWnd.get(), [this] { OnSubscribed(); });
        return;
    }
    if (m_childWnd)
        m_childWnd->OnConsoleReady();
    if (!m_dataStore)
        return;
    CData* data = m_dataStore->GetData();
    std::unique_ptr<CMessage> request = data->CreateMessage(kPassingsRequest);
    request->Write(0xFFFFFFFFu).Write(0u).Write(0xFFFFFFFFu);
    data->SendMessage(std::move(request));
}

void CMain::OnReset()
{
    // Full screen ends with the server's data.
    if (CommandSink())
        CommandSink()(0);
    // Ends the loops that the page reset below waits for; otherwise the pages would stay frozen
    // for as long as a dialog was left open.
    CZTLDialog::CloseAllModalDialogs();
    // A dialog may live on a page's stack: the pages go once the dialogs' loops have returned.
    // The store frees its objects as soon as this returns: until the pages go they read none of
    // them, neither in a paint nor in a timer.
    if (m_childWnd) {
        m_childWnd->FreezePages();
        AfterModalLoops(m_childWnd.get(), [this] { m_childWnd->ResetPages(); });
    }
}

void CMain::OnReady()
{
    // Behind a reset whose pages wait for the dialogs' loops.
    if (m_childWnd && HasWorkAfterModalLoops()) {
        // Going on now would start the pages first and let the waiting ResetPages run on them
        // afterwards.
        AfterWaitingWork(m_childWnd.get(), [this] { OnReady(); });
        return;
    }
    CreatePages();
    if (!m_childWnd)
        return;
    m_childWnd->StartPages();
    m_childWnd->show();
}

void CMain::OnActiveRunChanged(CBaseRun* run)
{
    if (m_childWnd)
        m_childWnd->OnActiveRunChanged(run);
}

// Does nothing while the window has pages, so a repeated OnReady adds no second set.
void CMain::CreatePages()
{
    if (!m_childWnd || m_childWnd->HasPages())
        return;
    CProfile& profile = AppProfile();
    const bool local = ServerOnThisComputer();
    if (local) {
        int upload = profile.GetProfileInt("Upload", "UploadSetting", -1);
        // -1 means that the profile holds no choice: upload is then switched on under a default
        // name. A stored 0 stays 0 and leaves the name alone.
        if (upload == -1) {
            upload = 1;
            m_rmComm->SetParameter("veloridge_upload_name", DefaultLiveTimingName(*m_rmComm));
        }
        // Only a console beside its server sets this; a remote one leaves the parameter as it is.
        m_rmComm->SetInt64Parameter("upload_setting", upload);
    }
    // The pages get plain pointers and own none of these clients, hence the order in the
    // destructor.
    SPageServices services;
    services.module = this;
    services.rmComm = m_rmComm.get();
    services.dmComm = m_dmComm.get();
    services.wfComm = m_wfComm.get();
    services.dataStore = m_dataStore.get();
    services.n6Comm = m_n6Comm.get();
    services.datafeed = m_datafeed.get();
    services.cmComm = m_cmComm.get();
    // The rows stand in the order in which the pages are added. A remote console with neither
    // remote timing nor the replay page enabled gets four: registration, distribution, result and
    // championship.
    const struct {
        EPageKind kind;
        bool when;
    } order[] = {
        {EPageKind::kSystemSetup, local},
        {EPageKind::kRegistration, true},
        {EPageKind::kTiming, local || m_rmComm->GetInt64Parameter("enable_remote_timing_console") == 1},
        {EPageKind::kDistribution, true},
        {EPageKind::kResult, true},
        {EPageKind::kChampionship, true},
        {EPageKind::kReplay, ReplayerOn(profile.GetProfileInt("General", "Replayer", 0))},
    };
    // A kind for which MakePage returns null is left out and the rest still follow.
    for (const auto& entry : order)
        if (entry.when)
            if (std::unique_ptr<CFrameLibraryPage> page = MakePage(entry.kind, services))
                m_childWnd->AddPage(std::move(page));
    // Reached only when pages were created in this call, because of the early return above.
    if (CDialogLib::Instance() != nullptr)
        CDialogLib::Instance()->ShowWhatIsNewOnce();
}

}  // namespace ravelo
