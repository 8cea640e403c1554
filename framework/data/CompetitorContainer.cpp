/*
 * Keeps a competitor list equal to the data module's copy and sends local edits back as messages.
 * Incoming messages go through HandleMessage to one of three readers, which update the map,
 * rebuild the transponder index and tell the owner through the callback. Edits take the other way:
 * the Add...Copy methods put copies on the change set and Commit sends them. A commit leaves the
 * held competitors alone; they change when a message arrives. The lists of changed and deleted
 * competitors are filled for one message and emptied after its callback.
 */
#include "framework/data/CompetitorContainer.h"

#include <memory>

#include "framework/data/CompetitorContainerCallback.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ObjectMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/Utf.h"
#include "platform/CaseMapping.h"

namespace ravelo {

namespace {

// At most count units from the start; a surrogate pair is never cut in half.
std::u16string Prefix(const std::u16string& text, size_t count)
{
    // With count 3 and a high surrogate at index 2, the cut moves back to 2 units, so the result
    // can be one unit shorter than asked.
    if (text.size() <= count)
        return text;
    if (count > 0 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF)
        --count;
    return text.substr(0, count);
}

// Converts by code point, so that a character stored as a surrogate pair gets its upper case too.
// Units that do not decode are passed on without case mapping.
std::u16string Upper(const std::u16string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const CodePointRead c = ReadUtf16Char(text.data() + i, text.size() - i);
        AppendUtf16(out, c.valid ? platform::ToUpperCase(c.codePoint) : c.codePoint);
        i += c.units;
    }
    return out;
}

}  // namespace

CCompetitorContainer::CCompetitorContainer(CBaseModule* module, CData* data, CCompetitorContainerCallback* callback)
    : m_module(module), m_data(data), m_callback(callback)
{
}

CCompetitorContainer::~CCompetitorContainer() = default;

// For example, "Max" "van Dijk" gives "Dijk" after the last blank and then "DIJ". If "DIJ" was
// already given, the second form takes "M" and the first two units of the whole last name, "va",
// which makes "MVA".
void CCompetitorContainer::AssignTla(CBaseCompetitor& competitor)
{
    // A TLA that came with the competitor ends the method here, so m_tlasInUse lists only those
    // made below.
    if (!competitor.m_tla.empty())
        return;
    const std::u16string first = Utf8StringToWide(competitor.m_firstName);
    const std::u16string last = Utf8StringToWide(competitor.m_lastName);
    // A last name such as "Ng" is too short for three letters, so the first name supplies them.
    std::u16string text = last.size() < 3 ? first : last;
    const size_t blank = text.rfind(u' ');
    if (blank != std::u16string::npos)
        text.erase(0, blank + 1);
    std::u16string tla = Upper(Prefix(text, 3));
    if (tla == u"-")
        return;
    if (m_tlasInUse.count(tla) != 0)
        tla = Upper(Prefix(first, 1) + Prefix(last, 2));
    m_tlasInUse[tla] = 1;
    competitor.m_tla = WideStringToUtf8(tla);
}

void CCompetitorContainer::HandleMessage(CMessage& message)
{
    switch (message.GetType()) {
    // The full list shares the reader of added competitors, so a repeated subscription answer adds
    // the ids that are new and leaves held competitors as they are.
    case EVENT_SUBSCRIBE:
    case RUN_SUBSCRIBE:
        m_loaded = true;
        ReadAdded(message);
        break;
    case COMPETITOR_ADD:
        ReadAdded(message);
        break;
    case COMPETITOR_MODIFY:
        ReadModified(message);
        break;
    case COMPETITOR_DELETE:
        ReadDeleted(message);
        break;
    default:
        break;
    }
}

void CCompetitorContainer::ReadAdded(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint32_t id = 0;
        message.Read(id);
        auto competitor = std::make_unique<CBaseCompetitor>();
        // The entry is read before the id is looked up, because a duplicate's bytes must be
        // consumed too or the next id would be read from the wrong place.
        competitor->Serialize(message, true);
        if (message.IsReadFailed())
            break;
        if (m_competitors.Lookup(id) != nullptr)
            continue;
        competitor->m_id = id;
        AssignTla(*competitor);
        m_competitors.SetAt(id, competitor.get());
        // The unique_ptr gives the competitor up here; otherwise the end of this pass would delete
        // an object that the map still points to.
        m_changed.Add(competitor.release());
    }
    // Entries read before a failure stay and are reported. The index comes first, so that the
    // owner can already find the new competitors by transponder during the callback.
    RebuildTransponderIndex();
    if (m_callback != nullptr)
        m_callback->CompetitorsAdded(ContextLow(message), ContextHigh(message));
    m_changed.Clear();
}

void CCompetitorContainer::ReadModified(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    if (count == 0)
        return;
    // An entry for an id that is not held is read and passed over, so that
    // the entries behind it still arrive; a held competitor takes an entry
    // only when it was read whole.
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint32_t id = 0;
        message.Read(id);
        CBaseCompetitor* held = m_competitors.Lookup(id);
        CBaseCompetitor scratch;
        // Starting from the held state keeps the value of any member that Serialize does not read.
        // Reading into a copy also leaves the held competitor untouched when the message breaks
        // off.
        if (held != nullptr)
            scratch = *held;
        scratch.Serialize(message, true);
        if (message.IsReadFailed() || held == nullptr)
            continue;
        // An entry without a TLA keeps the one given: held, it counts as in use by everyone.
        if (scratch.m_tla.empty())
            scratch.m_tla = held->m_tla;
        *held = scratch;
        // The id must match the map key, whatever the assignment brought along.
        held->m_id = id;
        AssignTla(*held);
        m_changed.Add(held, true);
    }
    // When no entry was applied, the owner hears nothing, unlike for added and deleted
    // competitors, where the callback comes even for an empty result.
    if (m_changed.GetCount() == 0)
        return;
    RebuildTransponderIndex();
    if (m_callback != nullptr)
        m_callback->CompetitorsModified(ContextLow(message), ContextHigh(message));
    m_changed.Clear();
}

void CCompetitorContainer::ReadDeleted(CMessage& message)
{
    ReadIdList(message, [this](uint32_t id) {
        if (CBaseCompetitor* held = m_competitors.Lookup(id)) {
            // The competitor leaves the map but stays alive in m_deleted, so during the callback a
            // lookup by id no longer finds it while the object can still be read.
            m_competitors.RemoveKey(id);
            m_deleted.Add(held);
        }
    });
    // The observers may still read the deleted competitors during the call.
    if (m_callback != nullptr)
        m_callback->CompetitorsDeleted(ContextLow(message), ContextHigh(message));
    m_deleted.RemoveAll();
    RebuildTransponderIndex();
}

CModifyCompetitor* CCompetitorContainer::AddNewCopy() { return m_changes.AddNewCopy(nullptr); }

CModifyCompetitor* CCompetitorContainer::AddModifyCopy(uint32_t id)
{
    const CBaseCompetitor* held = m_competitors.Lookup(id);
    return held != nullptr ? m_changes.AddModifiedCopy(held) : nullptr;
}

CModifyCompetitor* CCompetitorContainer::AddDeleteCopy(uint32_t id)
{
    const CBaseCompetitor* held = m_competitors.Lookup(id);
    return held != nullptr ? m_changes.AddDeletedCopy(held) : nullptr;
}

void CCompetitorContainer::SendCopies(uint16_t type, CObjectVector<CModifyCompetitor>& list, unsigned ownerId, int ctx1,
                                      int ctx2)
{
    // An empty list sends no message, so one commit produces between zero and three messages.
    if (list.GetCount() == 0 || m_data == nullptr)
        return;
    std::unique_ptr<CMessage> message = NewOwnerMessage(*m_data, type, ownerId, ctx1, ctx2);
    message->Write(static_cast<uint32_t>(list.GetCount()));
    // The walk uses the list's own cursor, so the loop body must not start another walk over the
    // same list. A delete entry is just the id; the other two types carry the whole copy.
    for (CModifyCompetitor* copy = list.GetFirst(); copy != nullptr; copy = list.GetNext()) {
        if (type == COMPETITOR_DELETE)
            message->Write(copy->m_id);
        else
            copy->Serialize(*message, false);
    }
    SendThroughModule(m_module, std::move(message));
}

void CCompetitorContainer::Commit(unsigned ownerId, int ctx1, int ctx2)
{
    SendCopies(COMPETITOR_ADD, m_changes.GetAddList(), ownerId, ctx1, ctx2);
    SendCopies(COMPETITOR_MODIFY, m_changes.GetModifyList(), ownerId, ctx1, ctx2);
    SendCopies(COMPETITOR_DELETE, m_changes.GetDeleteList(), ownerId, ctx1, ctx2);
    // The copies go whether or not they could be sent: without a data store SendCopies returns
    // early and the edits are dropped here.
    m_changes.Clear();
}

void CCompetitorContainer::WriteAll(CTTBuffer& buffer) const
{
    buffer.Write(static_cast<uint32_t>(m_competitors.GetCount()));
    // The position is kept outside the map, which lets this const method walk it without moving a
    // shared cursor.
    CObjectMap<uint32_t, CBaseCompetitor>::Position position;
    for (CBaseCompetitor* c = m_competitors.GetFirst(position); c != nullptr; c = m_competitors.GetNext(position))
        c->Serialize(buffer, false);
}

}  // namespace ravelo
