/*
 * Routes decoder-manager messages to one connector and returns its results as replies.
 * HandleMessage finds the handler for a type in a table; list and state requests get a new message
 * that the connector fills, while commands are passed on and return nullptr. The connector is
 * given this object, whose last methods offer it the log, the settings, translations and a message
 * to self that leads back to its SDK processing. Start-up readies the SDK, then the settings, then
 * the timer, and the settings are saved before the connector is destroyed.
 */
#include "server/connectors/VirtualDecoderManager.h"

#include <cstdio>
#include <filesystem>

#include "framework/kernel/Languages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/views/DMMessages.h"
#include "platform/Folders.h"
#include "server/connectors/N6DataConnector.h"

namespace ravelo {

namespace {

// One row of the dispatch table: a message type and the member function that handles it.
struct SRoute {
    uint16_t type;
    CMessage* (CVirtualDecoderManager::*handler)(CMessage&);
};

}  // namespace

CBaseModule* CreateVirtualDecoderManagerModule() { return new CVirtualDecoderManager(); }

ModuleDescriptor GetVirtualDecoderManagerModule()
{
    ModuleDescriptor descriptor;
    descriptor.moduleId = CDecoderManagerModule::kModuleId;
    // Bounded by the size of the name field, so a longer name would be cut and still terminated.
    std::snprintf(descriptor.name, sizeof descriptor.name, "%s", "Virtual Decoder Manager");
    descriptor.threadFlag = 0;
    descriptor.factory = &CreateVirtualDecoderManagerModule;
    return descriptor;
}

// The connector receives this object before its constructor has finished, so it must not rely on a
// fully started module at that point.
CVirtualDecoderManager::CVirtualDecoderManager() : m_connector(std::make_unique<CKORConnector>(this)) {}

CVirtualDecoderManager::~CVirtualDecoderManager()
{
    // Saving needs the connector, so it comes before the reset. Resetting here, and not leaving it
    // to member destruction, ends the connector while this object can still serve its calls for
    // log and settings.
    m_connector->SaveSettings();
    m_connector.reset();
}

void CVirtualDecoderManager::OnInitialize()
{
    // The timer is registered last, so that Supervise does not start from it before the SDK and
    // the settings are ready.
    m_connector->InitSdk();
    m_connector->LoadSettings();
    RegisterTimer(kTimerMs);
}

bool CVirtualDecoderManager::OnShutdownRequested()
{
    // The settings file is written when the module stops, before it is destroyed.
    m_connector->SaveSettings();
    return true;
}

// The connector's periodic work runs here, once for each tick of the timer registered in
// OnInitialize.
void CVirtualDecoderManager::OnTimer() { m_connector->Supervise(); }

// Returns the handler's reply, or nullptr when there is nothing to send back. A new message type
// needs a row in the table, otherwise it ends in OnUnknown. The rows are searched from the top and
// the first match wins, so a second row for the same type would have no effect.
CMessage* CVirtualDecoderManager::HandleMessage(CMessage* msg)
{
    // The handlers call the connector without taking a lock, so they depend on running on the
    // module's own thread.
    RAVELO_CHECK_THREAD(m_thread);
    if (msg == nullptr)
        return nullptr;
    // clang-format off
    static constexpr SRoute kRoutes[] = {
        {DM_REGISTER, &CVirtualDecoderManager::OnRegisterClient},
        {DM_UNREGISTER, &CVirtualDecoderManager::OnUnregister},
        {DM_PORT_LIST, &CVirtualDecoderManager::OnPortList},
        {DM_PORT_ADD, &CVirtualDecoderManager::OnPortAdd},
        {DM_PORT_DELETE, &CVirtualDecoderManager::OnPortDelete},
        {DM_DECODER_LIST, &CVirtualDecoderManager::OnDecoderList},
        {DM_DECODER_MODIFY, &CVirtualDecoderManager::OnDecoderModify},
        {DM_CONNECTION_SETTINGS, &CVirtualDecoderManager::OnConnectionRecord},
        {DM_APPLIANCE_LIST, &CVirtualDecoderManager::OnApplianceList},
        {DM_CONNECTION_STATE, &CVirtualDecoderManager::OnConnectionState},
        {DM_APPLIANCE_CONNECT, &CVirtualDecoderManager::OnConnect},
        {DM_APPLIANCE_DISCONNECT, &CVirtualDecoderManager::OnDisconnect},
        {DM_TRACK_DATA_REQUEST, &CVirtualDecoderManager::Accept},
        {322, &CVirtualDecoderManager::Accept},
        {DM_RESTORE_LIST, &CVirtualDecoderManager::OnRestoreList},
        {DM_RESTORE, &CVirtualDecoderManager::OnRestorePassings},
        {DM_RESTORE_PASSINGS, &CVirtualDecoderManager::OnForgetPassings},
        // A console's manual or replayed crossing is its own passing already: an empty 92 for
        // it is counted and beeped for by every passing monitor as if a decoder had seen it.
        {DM_MANUAL_PASSING, &CVirtualDecoderManager::Accept},
        {DM_INSERT_MANUAL_EVENT, &CVirtualDecoderManager::OnInsertManualEvent},
        {DM_DECODER_CONNECT, &CVirtualDecoderManager::OnCreateManualDecoder},
        {DM_APPLIANCE_COMPETITORS_REQUEST, &CVirtualDecoderManager::OnCompetitorList},
        {CN6DataConnector::kCompetitorRecord, &CVirtualDecoderManager::OnExportCompetitor},
        {DM_WRITE_TRANSLATIONS, &CVirtualDecoderManager::OnImportTranslations},
        {DM_IMPORT_TRANSPONDERS, &CVirtualDecoderManager::OnExportTranslations},
        {DM_IO_TERMINAL_LIST, &CVirtualDecoderManager::OnIOTerminalList},
        {DM_DECODER_DELETE, &CVirtualDecoderManager::OnDeleteManualDecoder},
        {DM_UPDATE_MANUAL_EVENT, &CVirtualDecoderManager::OnUpdateManualEvent},
        {324, &CVirtualDecoderManager::OnFlagSettings},
        {325, &CVirtualDecoderManager::OnFlagSettingsRequest},
        {326, &CVirtualDecoderManager::OnCurrentFlag},
        {DM_EVENT_SETTING, &CVirtualDecoderManager::OnEventSport},
        {kSdkMessage, &CVirtualDecoderManager::OnSdkMessages},
    };
    // clang-format on
    for (const SRoute& route : kRoutes)
        if (route.type == msg->GetType())
            return (this->*route.handler)(*msg);
    return OnUnknown(*msg);
}

CMessage* CVirtualDecoderManager::OnRegisterClient(CMessage& request)
{
    // The base class does the registration; only its reply is inspected here, and it is returned
    // unchanged.
    CMessage* reply = OnRegister(request);
    // The appliance reports incompatible transponders with its transponder loads, which a client
    // that comes later never hears: it gets the report of those the appliance holds now.
    if (reply->GetType() == DM_REGISTER) {
        // The unique_ptr frees the report when the connector writes no entries. Otherwise release
        // hands it to SendMessage, so it must not be used afterwards.
        auto report = std::make_unique<CMessage>(DM_INCOMPATIBLE_TRANSPONDERS, request);
        if (m_connector->WriteIncompatibleTransponders(*report) != 0)
            SendMessage(report.release());
    }
    return reply;
}

CMessage* CVirtualDecoderManager::OnPortList(CMessage& request)
{
    // The reply is created from the request and returned as a raw pointer; the other list handlers
    // follow the same pattern, with the connector writing the content.
    auto* reply = new CMessage(DM_PORT_LIST, request);
    m_connector->WritePortList(*reply);
    return reply;
}

CMessage* CVirtualDecoderManager::OnPortAdd(CMessage& request)
{
    // The request is passed on unread, so its layout is known to the connector alone. The same
    // holds for the other commands that take the request whole.
    m_connector->AddPort(request);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnPortDelete(CMessage& request)
{
    m_connector->DeletePort(request);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnDecoderList(CMessage& request)
{
    auto* reply = new CMessage(DM_DECODER_LIST, request);
    m_connector->WriteDecoderList(*reply);
    return reply;
}

CMessage* CVirtualDecoderManager::OnDecoderModify(CMessage& request)
{
    // A modify request has no separate path for changing a decoder: the whole request goes to
    // RestartLiveData.
    m_connector->RestartLiveData(request);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnConnectionRecord(CMessage& request)
{
    auto* reply = new CMessage(DM_CONNECTION_SETTINGS, request);
    m_connector->WriteConnectionRecord(*reply);
    return reply;
}

CMessage* CVirtualDecoderManager::OnApplianceList(CMessage& request)
{
    auto* reply = new CMessage(DM_APPLIANCE_LIST, request);
    m_connector->WriteApplianceList(*reply);
    return reply;
}

CMessage* CVirtualDecoderManager::OnConnectionState(CMessage& request)
{
    auto* reply = new CMessage(DM_CONNECTION_STATE, request);
    // The state is the only field this handler writes, so a client reads a single value.
    reply->Write(m_connector->GetConnectionState());
    return reply;
}

CMessage* CVirtualDecoderManager::OnConnect(CMessage& request)
{
    m_connector->Connect(request);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnDisconnect(CMessage&)
{
    // The request's content is ignored; there is one connector and it is the one disconnected.
    m_connector->Disconnect();
    return nullptr;
}

// The receiving end of PostSdkMessage. The message is only a signal and its content is not read;
// what there is to process is held by the connector.
CMessage* CVirtualDecoderManager::OnSdkMessages(CMessage&)
{
    m_connector->ProcessSdkMessages();
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnRestoreList(CMessage& request)
{
    auto* reply = new CMessage(DM_RESTORE_LIST, request);
    m_connector->WriteRestoreList(*reply);
    return reply;
}

// Reached by DM_RESTORE. The similarly named DM_RESTORE_PASSINGS leads to OnForgetPassings, so
// check the table before changing either.
CMessage* CVirtualDecoderManager::OnRestorePassings(CMessage& request)
{
    m_connector->RestoreHistoricalPassings(request);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnForgetPassings(CMessage&)
{
    m_connector->ForgetHistoricalPassings();
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnCompetitorList(CMessage&)
{
    // No reply is built here; sending the list is left to the connector.
    m_connector->SendCompetitorList();
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnExportCompetitor(CMessage& request)
{
    m_connector->ExportCompetitor(request);
    return nullptr;
}

// Handles DM_WRITE_TRANSLATIONS, while DM_IMPORT_TRANSPONDERS leads to OnExportTranslations. The
// method names give the direction as the connector sees it, not as the message types do.
CMessage* CVirtualDecoderManager::OnImportTranslations(CMessage& request)
{
    m_connector->ImportTransponderTranslations(request);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnExportTranslations(CMessage&)
{
    m_connector->ExportTransponderTranslations();
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnIOTerminalList(CMessage& request)
{
    auto* reply = new CMessage(DM_IO_TERMINAL_LIST, request);
    m_connector->WriteIOTerminalList(*reply, 1);
    return reply;
}

// Creating and deleting manual decoders hang on the general types DM_DECODER_CONNECT and
// DM_DECODER_DELETE, so these have no other meaning in this module.
CMessage* CVirtualDecoderManager::OnCreateManualDecoder(CMessage& request)
{
    m_connector->CreateManualDecoder(request);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnDeleteManualDecoder(CMessage& request)
{
    m_connector->DeleteManualDecoder(request);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnInsertManualEvent(CMessage& request)
{
    m_connector->InsertManualEvent(request);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnUpdateManualEvent(CMessage& request)
{
    m_connector->UpdateManualEvent(request);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnFlagSettings(CMessage& request)
{
    // Type 324 stores the settings and gets no reply from here; a client reads them back with 325.
    m_connector->SetFlagSettings(request);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnFlagSettingsRequest(CMessage& request)
{
    // The reply has the same type as the request, 325.
    auto* reply = new CMessage(325, request);
    m_connector->WriteFlagSettings(*reply);
    return reply;
}

CMessage* CVirtualDecoderManager::OnCurrentFlag(CMessage& request)
{
    uint32_t flag = 0;
    // A message too short to hold the value is dropped. Without this test the 0 from the
    // initialisation would be set as the current flag.
    if (!request.Read(flag).IsReadFailed())
        m_connector->SetCurrentFlag(flag);
    return nullptr;
}

CMessage* CVirtualDecoderManager::OnEventSport(CMessage& request)
{
    uint32_t sport = 0;
    // As with the flag, a failed read leaves the connector's sport as it was and does not set it
    // to 0.
    if (!request.Read(sport).IsReadFailed())
        m_connector->SetSport(sport);
    return nullptr;
}

// Takes a message and does nothing with it. Types routed here are known but need no action, and
// the row keeps them from reaching OnUnknown.
CMessage* CVirtualDecoderManager::Accept(CMessage&) { return nullptr; }

// The message returns through HandleMessage, whose table leads it to OnSdkMessages. The
// connector's processing thus runs as an ordinary handler and not inside the call that announced
// the work.
void CVirtualDecoderManager::PostSdkMessage()
{
    PostToSelf(new CMessage(kSdkMessage, CDecoderManagerModule::kModuleId, 0, 0));
}

void CVirtualDecoderManager::LogItem(const std::string& key, const std::string& text, uint8_t priority,
                                     uint32_t reference)
{
    WriteLog(key, text, priority, reference);
}

int CVirtualDecoderManager::GetIntSetting(const std::string& key, int defaultValue)
{
    // Preset to the default, so the result is defined even if the lookup leaves the variable
    // untouched.
    int value = defaultValue;
    GetSetting(key, value, defaultValue);
    return value;
}

void CVirtualDecoderManager::SetIntSetting(const std::string& key, int value) { SetSetting(key, value); }

std::string CVirtualDecoderManager::GetTextSetting(const std::string& key, const std::string& defaultValue)
{
    std::string value;
    GetSetting(key, value, defaultValue);
    return value;
}

void CVirtualDecoderManager::SetTextSetting(const std::string& key, const std::string& value)
{
    SetSetting(key, value);
}

std::string CVirtualDecoderManager::Translate(const std::string& key)
{
    // Without languages the key itself is the text, so callers get something they can show and
    // need no test of their own.
    return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key;
}

std::string CVirtualDecoderManager::PasswordKeyFile()
{
    // Without the program's folders (a module hosted by a test) nothing is kept.
    if (g_pPackage == nullptr)
        return {};
    const std::string folder = platform::JoinPath(g_pPackage->GetFolder(CPackage::kFolderSharedData), "Config");
    std::error_code error;
    // The error_code overload reports a failure in error and does not throw for it. The result is
    // not examined, so a returned path does not prove that the folder exists; whoever opens the
    // file has to handle that.
    std::filesystem::create_directories(folder, error);
    return platform::JoinPath(folder, "KORPassword.key");
}

std::string CVirtualDecoderManager::SdkName()
{
    // Without a package there is no product name or version to join, so a fixed name is used.
    if (g_pPackage == nullptr)
        return "RaveloServer";
    return g_pPackage->GetProductName() + " " + g_pPackage->GetVersionText();
}

}  // namespace ravelo
