#pragma once

#include <cstdint>
#include <string>

#include "platform/Expected.h"

namespace ravelo {

class CBaseModule;
class CDMStoredObject;
class CMessage;
class CTTBuffer;

// The data version that the data manager writes into every list file and stored value
// (5.13.0); every reader refuses a greater one.
inline constexpr uint32_t kDataVersion = 0x050D0000;

// What the lists, fields and stored objects of the data manager use of it: its log, its
// module-level subscribers, its folders and its object store. CDataManager is the one
// implementation in the program.
//
// Called only on the data manager's thread.
class CDMOwner {
public:
    virtual ~CDMOwner() = default;

    virtual void WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t code) = 0;
    // A copy to every module-level subscriber; the message stays the caller's.
    virtual void Broadcast(const CMessage& message) = 0;
    // A copy to every module-level subscriber but the one that sent request.
    virtual void SendToOtherClients(const CMessage& message, const CMessage& request) = 0;

    // Both end with '/'.
    virtual const std::string& GetDataFolder() const = 0;
    virtual const std::string& GetBackupFolder() const = 0;

    // The object store's table "file". Without an open store each fails.
    virtual Expected<void> GetObject(const std::string& key, CTTBuffer& value) = 0;
    virtual Expected<void> SetObject(const std::string& key, CTTBuffer& value) = 0;
    virtual Expected<void> DeleteObject(const std::string& key) = 0;
    // A value written while a store transaction is open counts only once the transaction is
    // committed: the owner then calls object.OnStored(). False when no transaction is open (the
    // write counts at once).
    virtual bool DeferToCommit(CDMStoredObject& object) = 0;
    // The object goes away: nothing is deferred for it any more.
    virtual void ForgetObject(CDMStoredObject& object) = 0;
    // An older file whose data a list file and the object store now hold: deleted, and text
    // logged under category (priority 100), once what the open store transaction wrote is
    // committed; at once when no transaction is open.
    virtual void DeleteConvertedFile(const std::string& path, const std::string& category, const std::string& text) = 0;

    // The module whose subscribers the objects' client lists hold; null in tests without one.
    virtual CBaseModule* GetModule() = 0;
};

}  // namespace ravelo
