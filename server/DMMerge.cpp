/*
 * Keeps a merge's record, its rows and its announcements, and applies the messages that change
 * them. Read and Write handle the record; ReadChildren and WriteChildren handle rows and
 * announcements and need CreateChildren to have run. The row handlers behind OnMessage change
 * m_rowsById and broadcast the outcome, while a new subscriber gets the full state as a reply. The
 * map owns the rows, so pointers gathered by Rows last only until those rows are deleted or
 * replaced.
 */
#include "server/DMMerge.h"

#include <memory>
#include <vector>

#include "framework/data/DataMessages.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/Message.h"
#include "server/DMAnnouncementContainer.h"
#include "server/DMMergeRow.h"
#include "server/DMOwner.h"
#include "server/DMTextConversion.h"

namespace ravelo {

namespace {

constexpr uint32_t kEventIdBit = 0x80000000;

// A snapshot in key order, so stored rows and messages built from it run by ascending row id.
std::vector<CBaseMergeRow*> Rows(const CObjectMap<uint32_t, CBaseMergeRow>& map)
{
    std::vector<CBaseMergeRow*> rows;
    CObjectMap<uint32_t, CBaseMergeRow>::Position at;
    for (CBaseMergeRow* row = map.GetFirst(at); row != nullptr; row = map.GetNext(at))
        rows.push_back(row);
    return rows;
}

// A row's buffer body read into a blank row first: the row takes it only when it was whole.
bool ReadRowOver(CBaseMergeRow& row, CTTBuffer& message)
{
    CDMMergeRow read;
    read.Serialize(message, true);
    if (message.IsReadFailed())
        return false;
    CTTBuffer form(512);
    read.Serialize(form, false);
    // Serialize writes the u32 row id first but reads from the field after it. Skipping those four
    // bytes lines the two up, and the target row keeps its own id.
    form.SetPosition(sizeof(uint32_t));
    row.Serialize(form, true);
    return true;
}

}  // namespace

CDMMerge::CDMMerge(CDMOwner& owner) : CDMStoredObject(owner, "merge", kMergeIdBit) {}

CDMMerge::CDMMerge(CDMOwner& owner, uint32_t id) : CDMMerge(owner) { SetId(id); }

CDMMerge::~CDMMerge() { DeleteChildren(); }

void CDMMerge::SetId(uint32_t id)
{
    // Setting the bit again changes nothing, so the id may come with or without it; Read passes
    // m_id itself. The object id is set along with m_id so that the two agree.
    m_id = id | kMergeIdBit;
    SetObjectId(m_id);
}

CDMAnnouncementContainer* CDMMerge::GetAnnouncements() const
{
    return static_cast<CDMAnnouncementContainer*>(m_announcements);
}

bool CDMMerge::Read(CTTBuffer& buffer, uint32_t version)
{
    if (version < kFirstRecordVersion)
        return ReadOldRecord(buffer, version);
    uint32_t reserved = 0;
    // The order must match Write field by field. On a short buffer the members may already be
    // partly overwritten when false is returned.
    buffer.Read(m_id).Read(reserved).Read(m_flags).Read(m_eventId).ReadText(m_name).Read(m_kind);
    listio::ReadValues(buffer, m_runIds);
    m_parameters.Serialize(buffer, true);
    if (buffer.IsReadFailed())
        return false;
    SetId(m_id);
    // kNoId is left alone so that it still means no event; an event id of 5 becomes 0x80000005.
    if (m_eventId != kNoId)
        m_eventId |= kEventIdBit;
    if (version < kUtf8DataVersion)
        ConvertToUtf8(version);
    return true;
}

void CDMMerge::ConvertToUtf8(uint32_t version)
{
    LogConversionToUtf8(m_owner, "Merge", version, m_id);
    ConvertTextToUtf8(m_name);
    ConvertParametersToUtf8(m_parameters);
    RewriteStoredValue();
}

void CDMMerge::Write(CTTBuffer& buffer) const
{
    // The zero fills the u32 that Read takes as reserved; without it each later field would be
    // read from the wrong place.
    buffer.Write(m_id).Write(static_cast<uint32_t>(0)).Write(m_flags).Write(m_eventId).WriteText(m_name).Write(m_kind);
    listio::WriteValues(buffer, m_runIds);
    m_parameters.Write(buffer);
}

// --- Children -------------------------------------------------------------------------

void CDMMerge::InsertRow(CDMMergeRow* row)
{
    CBaseMergeRow* replaced = m_rowsById.SetAt(row->m_rowId, row);
    // A row already held under the id is deleted, but not when it is the same object put in again,
    // which the map still points to.
    if (replaced != row)
        delete replaced;
    // Inserting row 7 makes the next id at least 8; a lower id leaves it unchanged.
    if (row->m_rowId >= m_nextRowId)
        m_nextRowId = row->m_rowId + 1;
}

void CDMMerge::DeleteRows()
{
    // m_nextRowId is not reset, so rows added after a clear do not take over the ids of deleted
    // ones.
    m_rowsById.RemoveAll();
    m_rows.Clear();
}

void CDMMerge::CreateChildren()
{
    // An earlier container is deleted first, so a second call starts with a new one; the rows are
    // not touched.
    delete m_announcements;
    m_announcements = new CDMAnnouncementContainer(&m_owner);
}

void CDMMerge::DeleteChildren()
{
    DeleteRows();
    delete m_announcements;
    m_announcements = nullptr;
}

bool CDMMerge::ReadRows(CTTBuffer& buffer, uint32_t version, bool currentLayout)
{
    // Starting from no rows keeps the second try of ReadChildren from mixing with rows left by the
    // first. After a failure the rows read so far stay in the map.
    DeleteRows();
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        auto row = std::make_unique<CDMMergeRow>();
        if (!row->ReadRecord(buffer, version, currentLayout))
            return false;
        InsertRow(row.release());
    }
    return !buffer.IsReadFailed();
}

bool CDMMerge::ReadChildren(CTTBuffer& value, uint32_t version)
{
    const uint32_t start = value.GetPosition();
    // Both parts have to load: a wrong row layout can read through without an error and show only
    // when the announcements fail.
    if (ReadRows(value, version) && GetAnnouncements()->Load(value, version))
        return true;
    // Rows of these versions were stored with or without a driver list: the layout without one
    // first, then the current one, before the value counts as damaged.
    if (!CDMMergeRow::HasEitherLayout(version))
        return false;
    value.SetPosition(start);
    // The failure mark of the first try would otherwise make the second one fail as well.
    value.ClearReadFailed();
    return ReadRows(value, version, true) && GetAnnouncements()->Load(value, version);
}

void CDMMerge::WriteChildren(CTTBuffer& value) const
{
    const std::vector<CBaseMergeRow*> rows = Rows(m_rowsById);
    value.Write(static_cast<uint32_t>(rows.size()));
    for (CBaseMergeRow* row : rows)
        static_cast<CDMMergeRow*>(row)->WriteRecord(value);
    GetAnnouncements()->Write(value);
}

void CDMMerge::ClearRows(bool tellClients)
{
    // The message lists the row ids, so it is built and sent before the rows are deleted. An empty
    // merge sends nothing.
    if (tellClients && m_rowsById.GetCount() > 0) {
        CMessage message(MERGE_ROWS_DELETE, 0, 0, 0);
        const std::vector<CBaseMergeRow*> rows = Rows(m_rowsById);
        message.Write(m_id).Write(static_cast<uint32_t>(rows.size()));
        for (CBaseMergeRow* row : rows)
            message.Write(row->m_rowId);
        m_owner.Broadcast(message);
    }
    DeleteRows();
}

void CDMMerge::AppendFieldValue(const std::string& text)
{
    for (CBaseMergeRow* row : Rows(m_rowsById)) {
        row->m_additional.push_back(text);
        // Marked per row, so a merge without rows is not marked as modified.
        SetModified();
    }
}

void CDMMerge::RemoveFieldValue(int index)
{
    for (CBaseMergeRow* row : Rows(m_rowsById)) {
        // Removing index 1 of three values moves the third to index 1. A row with too few values
        // is passed over.
        if (index >= 0 && static_cast<size_t>(index) < row->m_additional.size())
            row->m_additional.erase(row->m_additional.begin() + index);
        SetModified();
    }
}

// --- Messages -------------------------------------------------------------------------

CMessage* CDMMerge::OnMessage(CMessage& message)
{
    switch (message.GetType()) {
    case ANNOUNCEMENT_ADD:
    case ANNOUNCEMENT_MODIFY:
    case ANNOUNCEMENT_DELETE:
        // The container is null before CreateChildren and after DeleteChildren.
        if (CDMAnnouncementContainer* announcements = GetAnnouncements())
            announcements->OnMessage(m_id, message);
        SetModified();
        return nullptr;
    case MERGE_ROWS_ADD:
        if (IsLoaded())
            OnAddRows(message);
        SetModified();
        return nullptr;
    case MERGE_ROWS_MODIFY:
        if (IsLoaded())
            OnModifyRows(message);
        SetModified();
        return nullptr;
    case MERGE_ROWS_DELETE:
        if (IsLoaded())
            OnDeleteRows(message);
        SetModified();
        return nullptr;
    case MERGE_SUBSCRIBE:
        return OnSubscribe(message);
    case MERGE_UNSUBSCRIBE:
        Unsubscribe(message.GetSourceModule(), message.GetSourceKernel(), message.GetSourceComputer());
        return nullptr;
    default:
        return nullptr;
    }
}

CMessage* CDMMerge::OnSubscribe(CMessage& message)
{
    // A refused subscription gets no reply. The announcements are used below without a null check,
    // so the children must exist once Subscribe has succeeded.
    if (!Subscribe(message.GetSourceModule(), message.GetSourceKernel(), message.GetSourceComputer()))
        return nullptr;
    auto* reply = new CMessage(MERGE_SUBSCRIBE, message);
    const std::vector<CBaseMergeRow*> rows = Rows(m_rowsById);
    reply->Write(m_id).Write(static_cast<uint32_t>(rows.size()));
    for (CBaseMergeRow* row : rows)
        row->Serialize(*reply, false);
    GetAnnouncements()->WriteToBuffer(*reply);
    return reply;
}

void CDMMerge::OnAddRows(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    std::vector<CDMMergeRow*> added;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t ignored = 0;
        // The sender's id is read only to get past it; ids are given out here.
        message.Read(ignored);
        auto row = std::make_unique<CDMMergeRow>();
        row->Serialize(message, true);
        // A message that is cut short ends the loop, and the rows read whole before it are still
        // kept and announced.
        if (message.IsReadFailed())
            break;
        // InsertRow then raises m_nextRowId: with 12 as the next id, two new rows get 12 and 13,
        // and 14 comes next.
        row->m_rowId = m_nextRowId;
        added.push_back(row.get());
        InsertRow(row.release());
    }
    CMessage broadcast(MERGE_ROWS_ADD, 0, 0, 0);
    broadcast.SetContext(message.GetContext());
    broadcast.Write(m_id).Write(static_cast<uint32_t>(added.size()));
    for (CDMMergeRow* row : added)
        row->Serialize(broadcast, false);
    m_owner.Broadcast(broadcast);
}

void CDMMerge::OnModifyRows(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    std::vector<CBaseMergeRow*> changed;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t rowId = 0;
        message.Read(rowId);
        CBaseMergeRow* row = message.IsReadFailed() ? nullptr : m_rowsById.Lookup(rowId);
        if (row == nullptr) {
            // An unknown row is passed over: its body is read and dropped, and what the message
            // changed elsewhere is still announced.
            CDMMergeRow skipped;
            // Reading the body is needed even for an unknown row, because the next row's id
            // follows directly after it.
            skipped.Serialize(message, true);
        } else if (ReadRowOver(*row, message)) {
            changed.push_back(row);
        }
        if (message.IsReadFailed())
            break;
    }
    CMessage broadcast(MERGE_ROWS_MODIFY, 0, 0, 0);
    broadcast.SetContext(message.GetContext());
    broadcast.Write(m_id).Write(static_cast<uint32_t>(changed.size()));
    // Written after all changes are made, so a row named twice in the message is sent twice with
    // its final values.
    for (CBaseMergeRow* row : changed)
        row->Serialize(broadcast, false);
    m_owner.Broadcast(broadcast);
}

void CDMMerge::OnDeleteRows(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t rowId = 0;
        message.Read(rowId);
        // One unknown id cancels the whole message.
        if (message.IsReadFailed() || m_rowsById.Lookup(rowId) == nullptr)
            return;
        ids.push_back(rowId);
    }
    // No row has been touched up to this point, so a cancelled message leaves the rows as they
    // were.
    CMessage broadcast(MERGE_ROWS_DELETE, 0, 0, 0);
    broadcast.SetContext(message.GetContext());
    broadcast.Write(m_id).Write(static_cast<uint32_t>(ids.size()));
    for (uint32_t rowId : ids)
        broadcast.Write(rowId);
    m_owner.Broadcast(broadcast);
    for (uint32_t rowId : ids) {
        // RemoveKey only takes the entry out, and the unique_ptr deletes the row. An id listed
        // twice finds null the second time, so nothing is deleted twice.
        std::unique_ptr<CBaseMergeRow> row(m_rowsById.Lookup(rowId));
        m_rowsById.RemoveKey(rowId);
    }
}

}  // namespace ravelo
