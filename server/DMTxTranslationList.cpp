/*
 * Holds the transponder translations and applies the add, change and delete messages to them.
 * OnMessage prepares one reply and finds the translation held under the value in the request; a
 * case that succeeds fills the reply, sends it to the other clients and returns it, and a case
 * that cannot be done drops it. Load and Save move the list between the map and its data file,
 * with m_modified telling Save whether there is something to write.
 */
#include "server/DMTxTranslationList.h"

#include <memory>
#include <string>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Datablock.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Message.h"
#include "server/DMOwner.h"
#include "server/DMTxTranslation.h"

namespace ravelo {

namespace {

constexpr SListFileNames kTxFileNames = {"TxTranslations.data", "TxTranslationSetup.dat", "TxTranslations.data",
                                         "Transponder Translations"};
constexpr const char* kTxErrorText = "Error loading tx translation data. ";

}  // namespace

CDMTxTranslationList::CDMTxTranslationList(CDMOwner& owner) : m_owner(owner), m_file(owner, kTxFileNames) {}

CMessage* CDMTxTranslationList::OnMessage(CMessage& request)
{
    const uint16_t type = request.GetType();
    if (type < TXTRANSLATION_ADD || type > TXTRANSLATION_DELETE)
        return nullptr;
    m_modified = true;
    uint32_t transponder = 0;
    request.Read(transponder);
    if (request.IsReadFailed())
        return nullptr;
    // Looked up once for the three cases: an add needs the value to be free, a change and a delete
    // need it to be held.
    CDMTxTranslation* held = Find(transponder);
    auto* reply = new CMessage(type, request);
    switch (type) {
    case TXTRANSLATION_ADD: {
        if (held != nullptr)
            break;
        auto added = std::make_unique<CDMTxTranslation>();
        // The key was read from the request above and what follows it is the rest of the form, the
        // same order as in ReadRecord.
        added->m_id = transponder;
        added->Serialize(request, true);
        if (request.IsReadFailed())
            break;
        held = added.release();
        m_translations.Add(held);
        held->Serialize(*reply, false);
        m_owner.SendToOtherClients(*reply, request);
        return reply;
    }
    case TXTRANSLATION_MODIFY: {
        if (held == nullptr)
            break;
        // Read into a separate object, so that a message cut short leaves the held text alone.
        // Only the text is taken over.
        CDMTxTranslation read;
        read.Serialize(request, true);
        if (request.IsReadFailed())
            break;
        held->m_text = read.m_text;
        held->Serialize(*reply, false);
        m_owner.SendToOtherClients(*reply, request);
        return reply;
    }
    default:
        if (held == nullptr)
            break;
        // The held object is gone after this, so the reply is written from the requested value and
        // not through held.
        m_translations.Delete(transponder);
        reply->Write(transponder);
        m_owner.SendToOtherClients(*reply, request);
        return reply;
    }
    // Each break above ends here: nothing was changed, nobody is told and the sender gets no
    // reply.
    delete reply;
    return nullptr;
}

void CDMTxTranslationList::Load()
{
    Expected<CDMListFile::SRecords> records = m_file.ReadRecords({}, [this](CTTBuffer& block, uint32_t version) {
        auto translation = std::make_unique<CDMTxTranslation>();
        translation->ReadRecord(block, version);
        if (block.IsReadFailed())
            return false;
        m_translations.Add(translation.release());
        return true;
    });
    if (records) {
        m_owner.WriteLog("datamanager", std::to_string(records->count) + " tx translations loaded", 100, 0);
        if (records->fromOlder)
            m_file.ConvertOnNextWrite(
                records->path, "txtranslationsconvert",
                "TxTranslationSetup.dat file converted from version: " + FormatVersion(records->version));
    } else {
        m_owner.WriteLog("datamanager", kTxErrorText + records.error().text, 100, 0);
        // Records read before the damage are already in the map, so it is emptied before the other
        // file is read.
        if (m_file.ReadCurrentInstead()) {
            Clear();
            Load();
            return;
        }
    }
    m_modified = !m_file.IsKeepingUnread();
}

void CDMTxTranslationList::Save(bool onlyIfModified)
{
    if (!m_file.ShouldWrite(onlyIfModified, m_modified))
        return;
    CDatablock block(0);
    block.Write(kDataVersion);
    WriteAll(block);
    if (!m_file.Write(block))
        return;
    // Reached only after a successful write; a failed one leaves m_modified set, and the next save
    // tries again.
    m_owner.WriteLog("datamanager", std::to_string(m_translations.GetCount()) + " tx translations saved", 100, 0);
    m_modified = false;
}

}  // namespace ravelo
