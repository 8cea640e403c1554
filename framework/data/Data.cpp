/*
 * Finds the module instance to follow, subscribes to it, and clears the store when that instance
 * is lost or replaced. Open starts the search, OnModuleChanged chooses the instance, and Subscribe
 * asks it for data. The followed module, kernel id and computer id form the address that
 * CreateMessage puts on outgoing messages and IsFromFollowed compares with incoming ones;
 * kNoComputer means that nothing is followed. Requests pass through SendRequest, which refuses
 * them in that state, and changes to parameters are asked for rather than made in the store.
 */
#include "framework/data/Data.h"

#include "framework/data/BaseChampionship.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/DataCallback.h"
#include "framework/data/DataMessages.h"
#include "framework/data/PassingList.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"

namespace ravelo {

int ContextLow(const CMessage& message) { return static_cast<int>(message.GetContext() & 0xFFFFFFFF); }

// The shift is done unsigned, so a negative context does not fill the upper bits with its sign.
int ContextHigh(const CMessage& message) { return static_cast<int>(static_cast<uint64_t>(message.GetContext()) >> 32); }

// Each value passes through uint32_t first, since a negative low half would otherwise overwrite
// the high one. MakeContext(-1, 2) gives 0x00000002FFFFFFFF, from which ContextLow reads -1 and
// ContextHigh reads 2.
int64_t MakeContext(int low, int high)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                static_cast<uint32_t>(low));
}

CData::CData(CBaseModule* module, CDataCallback* callback, CDataObjects* objects)
    : m_module(module),
      m_callback(callback),
      m_objects(objects),
      m_passings(std::make_unique<CPassingList>(module, this, static_cast<CPassingsSubject*>(this)))
{
}

// Clears while all members still exist; ClearAll uses the passing list.
CData::~CData() { ClearAll(); }

// --- The store --------------------------------------------------------------

void CData::SetActiveRun(CBaseRun* run)
{
    if (run == nullptr)
        return;
    const bool active = run->IsActive();
    // A run that turns inactive takes back the pointer only if it is its own. If run B became
    // active before run A reports inactive, B stays the active run.
    if (active)
        m_activeRun = run;
    else if (m_activeRun == run)
        m_activeRun = nullptr;
    if (m_callback != nullptr)
        m_callback->OnActiveRunChanged(active ? run : nullptr);
}

void CData::NotifyRunPassingsCleared(CBaseRun* run)
{
    if (m_callback != nullptr)
        m_callback->OnRunPassingsCleared(run);
}

// The old list is destroyed with this assignment, so a reference obtained earlier from
// GetPassingList must not be used afterwards.
void CData::LeaveOwnPassingsToRuns() { m_passings = std::make_unique<CPassingList>(m_module, this, nullptr); }

CBasePassing* CData::GetFirstPassing() { return m_passings->GetFirst(); }

CBasePassing* CData::GetNextPassing() { return m_passings->GetNext(); }

void CData::ClearAll()
{
    // The plain pointers are dropped before the objects they point to go. The change sets and the
    // address of the followed instance are not touched, so pending edits survive a reset.
    m_activeRun = nullptr;
    m_defaultTrack = nullptr;
    m_defaultRun = nullptr;
    ClearTracks();
    ClearEvents();
    ClearRuns();
    ClearMerges();
    ClearNotifications();
    m_passings->Clear();
    for (auto& list : m_fields)
        list.RemoveAll();
    m_parameters.Reset();
    m_translations.RemoveAll();
    m_championships.RemoveAll();
}

void CData::ClearTracks()
{
    // The default track is one of the tracks removed next, so the pointer must not outlive them.
    m_defaultTrack = nullptr;
    m_tracks.RemoveAll();
}

void CData::ClearEvents() { m_events.RemoveAll(); }

void CData::ClearRuns()
{
    m_activeRun = nullptr;
    m_defaultRun = nullptr;
    m_runs.RemoveAll();
}

void CData::ClearMerges() { m_merges.RemoveAll(); }

void CData::ClearNotifications() { m_notifications.RemoveAll(); }

// --- Following the data module -------------------------------------------------

void CData::Open(uint16_t module, uint32_t valueA, uint32_t valueB)
{
    // These three values outlive a Reset, so a renewed search looks for the same module and
    // subscribes with the same values.
    m_followedModule = module;
    m_valueA = valueA;
    m_valueB = valueB;
    if (m_module != nullptr)
        m_module->SendWaitingMessage(1);
    AskKernelForModules();
}

// Addressed by hand, because CreateMessage would send it to the followed module.
void CData::AskKernelForModules() { SendMessage(std::make_unique<CMessage>(ALL_MODULES, 0, 0, 0)); }

void CData::OnModuleChanged(uint16_t module, uint32_t kernelId, int64_t computerId, int available)
{
    if (module != m_followedModule)
        return;
    const bool local = computerId == OwnComputerId();
    if (available == 0) {
        // Another program of the followed computer going away is not the followed one.
        if (IsFollowing() && computerId == m_computerId && kernelId == m_kernelId)
            Reset(true);
        return;
    }
    // A second instance elsewhere never replaces the one followed.
    if ((!local && IsFollowing()) || computerId == m_computerId)
        return;
    if (IsFollowing() && m_computerId != OwnComputerId()) {
        // Must be created before the address changes, since it goes to the instance being left.
        SendMessage(CreateMessage(DATA_RELOAD));
        m_computerId = kNoComputer;
        // The replacement is already known, so the kernel is not asked again. The new address is
        // stored only afterwards, because Reset erases it.
        Reset(false);
    }
    m_kernelId = kernelId;
    m_computerId = computerId;
    Subscribe();
}

void CData::Subscribe()
{
    std::unique_ptr<CMessage> message = CreateMessage(DATA_SUBSCRIBE);
    // Value B goes before value A, the reverse of the parameter order of Open.
    message->Write(m_valueB).Write(m_valueA);
    SendMessage(std::move(message));
}

void CData::Reset(bool askKernel)
{
    // The observer is told first, while the entities still exist, so that it can let go of its
    // pointers to them.
    if (m_callback != nullptr)
        m_callback->OnDataReset();
    if (m_module != nullptr)
        m_module->SendWaitingMessage(1);
    m_kernelId = 0;
    m_computerId = kNoComputer;
    ClearAll();
    m_subscribed = 0;
    if (askKernel)
        AskKernelForModules();
}

bool CData::IsFromFollowed(const CMessage& message) const
{
    return IsFollowing() && message.GetSourceModule() == m_followedModule && message.GetSourceKernel() == m_kernelId &&
           message.GetSourceComputer() == m_computerId;
}

std::unique_ptr<CMessage> CData::CreateMessage(uint16_t type) const
{
    return std::make_unique<CMessage>(type, m_followedModule, m_kernelId, m_computerId);
}

bool CData::SendMessage(std::unique_ptr<CMessage> message)
{
    if (m_module == nullptr || message == nullptr)
        return false;
    // The message is handed over before the result is known, so after a false return the caller
    // has nothing left to send again.
    return m_module->SendMessage(message.release());
}

// The fill function runs before this returns and is not stored, which is why the callers' lambdas
// may capture their arguments by reference. It is not called while nothing is followed.
bool CData::SendRequest(uint16_t type, const std::function<void(CMessage&)>& fill)
{
    if (!IsFollowing())
        return false;
    std::unique_ptr<CMessage> message = CreateMessage(type);
    fill(*message);
    return SendMessage(std::move(message));
}

bool CData::RequestBackup(const std::string& folder)
{
    return SendRequest(DATA_BACKUP, [&](CMessage& m) { m.WriteText(folder); });
}

bool CData::RequestRestore(const std::string& folder, unsigned a, unsigned b)
{
    return SendRequest(DATA_RESTORE, [&](CMessage& m) {
        m.WriteText(folder).Write(static_cast<uint32_t>(a)).Write(static_cast<uint32_t>(b));
    });
}

bool CData::RequestBackupValidation(const std::string& folder, unsigned a)
{
    return SendRequest(DATA_VALIDATE_BACKUP, [&](CMessage& m) { m.WriteText(folder).Write(static_cast<uint32_t>(a)); });
}

bool CData::RequestPassings(unsigned first, unsigned last)
{
    // The list is emptied even when no module is followed and the request then returns false.
    m_passings->Clear();
    return SendRequest(PASSINGS, [&](CMessage& m) {
        m.Write(static_cast<uint32_t>(0xFFFFFFFF));
        m.Write(static_cast<uint32_t>(first)).Write(static_cast<uint32_t>(last));
    });
}

bool CData::DeleteTxTranslation(unsigned id)
{
    return SendRequest(TXTRANSLATION_DELETE, [&](CMessage& m) { m.Write(static_cast<uint32_t>(id)); });
}

bool CData::DeleteChampionship(unsigned id)
{
    return SendRequest(CHAMPIONSHIP_DELETE, [&](CMessage& m) { m.Write(static_cast<uint32_t>(id)); });
}

bool CData::ImportRunFile(unsigned eventId, const std::string& xml)
{
    return SendRequest(RUN_FILE_IMPORT, [&](CMessage& m) { m.Write(static_cast<uint32_t>(eventId)).WriteText(xml); });
}

bool CData::ExportRunFile(unsigned eventId)
{
    return SendRequest(RUN_FILE_EXPORT, [&](CMessage& m) { m.Write(static_cast<uint32_t>(eventId)); });
}

bool CData::SetParameter(const std::string& name, const std::string& value)
{
    std::string current;
    m_parameters.GetString(name, current);
    // False therefore also means that nothing had to change. An absent name leaves the text empty,
    // so setting it to an empty value sends nothing.
    if (current == value)
        return false;
    return SendRequest(SETTING_ADD, [&](CMessage& m) { m.WriteText(name).WriteText(value); });
}

bool CData::SetParameter(const std::string& name, int64_t value) { return SetParameter(name, std::to_string(value)); }

bool CData::SetParameter(const std::string& name, double value)
{
    // A temporary parameter set formats the number, so the comparison with the store is made on
    // text written in the same way.
    CParameters text;
    text.SetDouble("value", value);
    return SetParameter(name, text.GetValue("value"));
}

}  // namespace ravelo
