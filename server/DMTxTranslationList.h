#pragma once

#include <cstdint>

#include "server/DMIdMap.h"
#include "server/DMListFile.h"
#include "server/DMTxTranslation.h"

namespace ravelo {

class CDMOwner;
class CMessage;
class CTTBuffer;

// The transponder translations of the data folder ("TxTranslations.data", taken over once from
// "TxTranslationSetup.dat"), keyed by the transponder value the sender gives; messages 128 add,
// 129 change and 130 delete. A value has at most one translation.
//
// Used only on the data manager's thread.
class CDMTxTranslationList {
public:
    explicit CDMTxTranslationList(CDMOwner& owner);
    CDMTxTranslationList(const CDMTxTranslationList&) = delete;
    CDMTxTranslationList& operator=(const CDMTxTranslationList&) = delete;

    // The reply or null; the reply also goes to every other module-level subscriber.
    CMessage* OnMessage(CMessage& request);
    // u32 count, each buffer form in key order.
    void WriteAll(CTTBuffer& buffer) const { m_translations.WriteAll(buffer); }
    void Load();
    void Save(bool onlyIfModified);
    void Clear() { m_translations.Clear(); }

    CDMTxTranslation* Find(uint32_t transponder) const { return m_translations.Find(transponder); }
    int GetCount() const { return m_translations.GetCount(); }
    bool IsModified() const { return m_modified; }

private:
    CDMOwner& m_owner;
    bool m_modified = false;
    CDMIdMap<CDMTxTranslation> m_translations;
    CDMListFile m_file;
};

}  // namespace ravelo
