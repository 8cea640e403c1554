/*
 * Applies clients' changes to the championships and moves the list between memory and its data
 * file. OnMessage carries out an add, change or delete on the id map, sends the reply to the other
 * clients and hands it to the caller. Load fills the same map through the list file's record
 * callback, and Save writes it back behind the data version and the record count. The modified
 * flag links them: a change sets it, a successful write clears it, and Save passes it on when
 * asking whether to write.
 */
#include "server/DMChampionshipList.h"

#include <cstdio>
#include <memory>
#include <string>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Datablock.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Message.h"
#include "server/DMChampionship.h"
#include "server/DMOwner.h"
#include "server/DMTextConversion.h"

namespace ravelo {

namespace {

constexpr SListFileNames kChampionshipFileNames = {"Championships.data", nullptr, "Championships.data",
                                                   "Championships"};
constexpr const char* kChampionshipErrorText = "Championship data not or partially loaded. ";

}  // namespace

CDMChampionshipList::CDMChampionshipList(CDMOwner& owner) : m_owner(owner), m_file(owner, kChampionshipFileNames) {}

CMessage* CDMChampionshipList::OnMessage(CMessage& request)
{
    const uint16_t type = request.GetType();
    if (type < CHAMPIONSHIP_ADD || type > CHAMPIONSHIP_DELETE)
        return nullptr;
    m_modified = true;
    uint32_t id = 0;
    request.Read(id);
    if (request.IsReadFailed())
        return nullptr;
    // An add carries an id too, which is read to reach the texts and then ignored: the list gives
    // out its own.
    CDMChampionship* held = type == CHAMPIONSHIP_ADD ? nullptr : Find(id);
    if (type != CHAMPIONSHIP_ADD && held == nullptr)
        return nullptr;
    auto reply = std::make_unique<CMessage>(type, request);
    if (type == CHAMPIONSHIP_DELETE) {
        char text[512];
        // Made before the delete, while held can still be read; a longer text is cut to 511 bytes.
        std::snprintf(text, sizeof text, "The championship '%s' [0x%08X] is deleted", held->m_secondText.c_str(),
                      static_cast<unsigned>(id));
        m_owner.WriteLog("championshipdelete", text, 100, 0);
        m_championships.Delete(id);
        reply->Write(id);
    } else {
        // Read aside first, so that a request cut short leaves the held championship as it was.
        CDMChampionship read;
        read.Serialize(request, true);
        if (request.IsReadFailed())
            return nullptr;
        if (held == nullptr) {
            held = new CDMChampionship(read);
            held->m_id = m_championships.GetNextId();
            AddChampionship(held);
        } else {
            // The texts are copied one by one; the id, the key in the map, stays.
            held->m_definition = read.m_definition;
            held->m_secondText = read.m_secondText;
            held->m_thirdText = read.m_thirdText;
        }
        held->Serialize(*reply, false);
    }
    m_owner.SendToOtherClients(*reply, request);
    return reply.release();
}

void CDMChampionshipList::Load()
{
    Expected<CDMListFile::SRecords> records = m_file.ReadRecords({}, [this](CTTBuffer& block, uint32_t version) {
        auto championship = std::make_unique<CDMChampionship>();
        championship->ReadRecord(block, version);
        if (block.IsReadFailed())
            return false;
        // Goes into the list at once, so the records before a failing one are already in it.
        AddChampionship(championship.release());
        return true;
    });
    // A load that ended before the version counts as version 0; a newer file is kept unread.
    uint32_t version = 0;
    if (records) {
        version = records->version;
        m_owner.WriteLog("datamanager", std::to_string(records->count) + " championships loaded", 100, 0);
    } else {
        m_owner.WriteLog("datamanager", kChampionshipErrorText + records.error().text, 100, 0);
    }
    // Deleting the last championship leaves no trace of its id in the file's records, so the next
    // id kept apart from them is asked for too.
    m_championships.RaiseNextId(m_file.KeptNextId(m_championships.GetNextId()));
    // The data folder's copy is older than what was read: it is written again.
    m_modified = records && records->fromBackup;
    if (version < kUtf8DataVersion && !m_file.IsKeepingUnread()) {
        m_owner.WriteLog("datamanager",
                         "Championships data (V" + FormatVersion(version) + ") will be converted to UTF-8", 100, 0);
        // A rewrite that fails is tried again by the next periodic save.
        m_modified = true;
        // The texts were converted as they were read, so writing the list completes the
        // conversion.
        Save(false);
    }
}

void CDMChampionshipList::KeepNextId() { m_file.KeepNextId(m_championships.GetNextId()); }

void CDMChampionshipList::Save(bool onlyIfModified)
{
    if (!m_file.ShouldWrite(onlyIfModified, m_modified))
        return;
    CDatablock block(0);
    block.Write(kDataVersion).Write(static_cast<uint32_t>(m_championships.GetCount()));
    CObjectMap<uint32_t, CDMChampionship>::Position at;
    const CObjectMap<uint32_t, CDMChampionship>& records = m_championships.GetRecords();
    for (CDMChampionship* c = records.GetFirst(at); c != nullptr; c = records.GetNext(at))
        c->WriteRecord(block);
    // Returning here leaves the flag set, so the list still counts as modified.
    if (!m_file.Write(block))
        return;
    m_owner.WriteLog("datamanager", std::to_string(m_championships.GetCount()) + " championships saved", 100, 0);
    m_modified = false;
}

}  // namespace ravelo
