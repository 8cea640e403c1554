#pragma once
// The data side of the result-manager client: the client copy of the event
// data that module 5 serves (a store following it with value A 0x01010000),
// the observers of the client and the class images. The store's callbacks
// become the observers' notifications; a full data set makes it ask for the
// view names (0x8020), a reset takes the client's views and lap views with it.
//
// Observers are walked as the subjects of the data model walk theirs: one
// that attaches or detaches, itself or another, during a notification does
// not make the walk skip anyone.
//
// Thread: the thread of the module that owns the client; no locks.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/data/ClientDataComm.h"
#include "framework/data/DataCallback.h"
#include "framework/data/Subjects.h"
#include "framework/views/RMClassInfo.h"
#include "framework/views/RMCommObserver.h"

namespace ravelo {

class CBaseModule;
class CMessage;
class CRMComm;

class CRMData : public CDataCallback, public CSubjectCore<CRMData, CRMCommObserver> {
public:
    // Opens the store against module 5; the subscription carries flags and
    // 0x01010000.
    CRMData(CBaseModule* module, CRMComm& comm, uint32_t flags);
    // Observers lose this copy; the store and all it holds are deleted.
    ~CRMData() override;
    CRMData(const CRMData&) = delete;
    CRMData& operator=(const CRMData&) = delete;

    CData* GetData() const { return m_dataComm->GetData(); }
    CClientDataComm& GetDataComm() { return *m_dataComm; }
    CRMClassInfo& GetClassInfo() { return m_classInfo; }
    CBaseModule* GetModule() const { return m_module; }

    // A message of the type to module 5 where it was found, empty payload.
    std::unique_ptr<CMessage> CreateMessage(uint16_t type) const;
    // Through the owner module; false when it could not be sent.
    bool Send(std::unique_ptr<CMessage> message);

    // Appends the observer unless listed; once a data set was read (ever),
    // it hears OnReady at once.
    void AddCallback(CRMCommObserver* observer);
    void RemoveCallback(CRMCommObserver* observer);
    // Calls call(observer) for every observer in list order.
    template <class F>
    void Notify(F&& call)
    {
        Walk(call);
    }

    // The store's callbacks.
    void OnSubscribed() override;
    void OnDataReset() override;
    void OnDataLoaded() override;
    void OnActiveRunChanged(CBaseRun* run) override;
    void OnRunPassingsCleared(CBaseRun* run) override;
    void OnDataMessage8() override;
    void OnBackupCreated() override;
    void OnBackupValidated(unsigned result) override;
    void OnRunFileImported(unsigned eventId) override;
    void OnRunFileExported(unsigned eventId, const std::string& xml) override;

private:
    CBaseModule* m_module;  // the owner, not owned
    CRMComm& m_comm;
    CRMClassInfo m_classInfo;  // before the store: it watches one of the store's events
    std::unique_ptr<CClientDataComm> m_dataComm;
};

}  // namespace ravelo
