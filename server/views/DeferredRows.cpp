/*
 * Folds successive row updates of a view into the net state of each row, so that a client receives
 * less. Parse locates the rows inside an update's shared body, Merge keeps one entry per row id,
 * and Take writes the entries out as removals, adds and changes. CoalesceWaiting applies this to a
 * queue of waiting messages, with one run per client address and view key. Updates must be merged
 * in the order they were queued, since an entry's new state depends on its previous one.
 */
#include "server/views/DeferredRows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include "framework/kernel/SocketPair.h"

#include "server/ClientList.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

namespace {

// Reads the little-endian u32 at offset into value; false past the end.
bool ReadU32(const uint8_t* data, uint64_t size, uint64_t offset, uint32_t& value)
{
    // The sum is 64-bit and cannot wrap for offsets within a message. With a size of 10, offset 6
    // is the last that reads.
    if (offset + 4 > size)
        return false;
    std::memcpy(&value, data + offset, 4);
    return true;
}

// Skips a text (u32 length, bytes); false past the end.
bool SkipText(const uint8_t* data, uint64_t size, uint64_t& offset)
{
    uint32_t length = 0;
    if (!ReadU32(data, size, offset, length) || offset + 4 + length > size)
        return false;
    offset += 4 + uint64_t{length};
    return true;
}

}  // namespace

// Returns null for other message types and for a body that does not read exactly to its end.
// CoalesceWaiting takes null as the end of a run, so a malformed update is passed on unmerged.
std::shared_ptr<const CDeferredRows::SUpdate> CDeferredRows::Parse(const CMessage& message)
{
    const uint16_t type = message.GetType();
    if (type != kViewRowsAdded && type != kViewRowsChanged && type != kViewRowsRemoved)
        return nullptr;
    auto update = std::make_shared<SUpdate>();
    update->type = type;
    update->body.ShareBody(message);
    // Read through a const body: a writable pointer would copy the shared bytes.
    const uint8_t* data = std::as_const(update->body).GetData();
    const uint64_t size = update->body.GetLength();
    // The first four bytes are the client's key; CoalesceWaiting reads them itself and MakeMessage
    // writes them anew.
    uint64_t at = 4;
    uint32_t count = 0;
    if (!ReadU32(data, size, at, count))
        return nullptr;
    at += 4;
    for (uint32_t i = 0; i < count; ++i) {
        at += 4;
        if (!SkipText(data, size, at) || !SkipText(data, size, at))
            return nullptr;
    }
    // Marks where the part ahead of the row count ends, so that MakeMessage can copy it unchanged.
    update->infoEnd = static_cast<uint32_t>(at);
    if (!ReadU32(data, size, at, count))
        return nullptr;
    at += 4;
    update->rows.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        uint32_t cells = 0;
        // The length of a row's cells stands 10 bytes into its head; the row spans the head plus
        // that length.
        if (!ReadU32(data, size, at, id) || !ReadU32(data, size, at + 10, cells) ||
            at + CBaseViewRow::kHeadSize + cells > size)
            return nullptr;
        const uint32_t length = CBaseViewRow::kHeadSize + cells;
        update->rows.push_back({id, static_cast<uint32_t>(at), length});
        at += length;
    }
    return at == size ? update : nullptr;
}

void CDeferredRows::Merge(const std::shared_ptr<const SUpdate>& update)
{
    m_info = update;
    for (const SUpdate::SRow& row : update->rows) {
        // Holds a share of the update rather than a copy of the row, so the body lives as long as
        // an entry refers to it.
        const SBytes bytes{update, row.offset, row.length};
        const auto [it, fresh] = m_rows.try_emplace(row.id);
        SEntry& entry = it->second;
        if (update->type == kViewRowsRemoved) {
            // The removal stands even if the row's add was still waiting here; that add is
            // dropped. A row already listed keeps its place in the order.
            entry.state = EState::kRemoved;
            entry.removal = bytes;
            entry.latest = {};
            if (fresh)
                entry.order = m_next++;
        } else if (fresh) {
            entry.state = update->type == kViewRowsAdded ? EState::kAdded : EState::kChanged;
            entry.order = m_next++;
            entry.latest = bytes;
        } else if (entry.state == EState::kRemoved) {
            // A change of a removed row reaches no client; an add brings the row back at the end.
            if (update->type == kViewRowsAdded) {
                // A replaced row needs both messages, so the removal bytes stay beside the new
                // ones.
                entry.state = EState::kReplaced;
                entry.order = m_next++;
                entry.latest = bytes;
            }
        } else {
            // A client that did not hold a changed row adds it only now.
            if (entry.state == EState::kChanged && update->type == kViewRowsAdded) {
                entry.state = EState::kAdded;
                entry.order = m_next++;
            }
            // The state otherwise stays: an add of row 7 followed by a change of it remains one
            // add, carrying the bytes of the change.
            entry.latest = bytes;
        }
    }
}

std::unique_ptr<CMessage> CDeferredRows::MakeMessage(uint16_t type, const Entries& entries, bool removal,
                                                     const CClient& client) const
{
    if (entries.empty())
        return nullptr;
    const CMessage& info = m_info->body;
    // The info part already counts the four bytes of the key; the other four are the row count.
    // With the info ending at 40 and two rows of 50 bytes, the size is 40 + 4 + 100 = 144.
    uint64_t size = m_info->infoEnd + 4;
    for (const auto* entry : entries)
        size += (removal ? entry->second.removal : entry->second.latest).length;
    auto message = std::make_unique<CMessage>(type, client.GetModuleId(), client.GetKernelId(), client.GetComputerId());
    if (size <= UINT32_MAX)
        message->Reserve(static_cast<uint32_t>(size));
    message->Write(static_cast<uint32_t>(client.GetKey1()));
    message->WriteRaw(info.GetData() + 4, m_info->infoEnd - 4);
    message->Write(static_cast<uint32_t>(entries.size()));
    for (const auto* entry : entries) {
        const SBytes& bytes = removal ? entry->second.removal : entry->second.latest;
        message->WriteRaw(bytes.update->body.GetData() + bytes.offset, bytes.length);
    }
    message->Rewind();
    return message;
}

std::vector<std::unique_ptr<CMessage>> CDeferredRows::Take(const CClient& client, uint64_t maxBytes)
{
    std::vector<std::unique_ptr<CMessage>> messages;
    if (m_rows.empty())
        return messages;
    Entries removed, added, changed;
    for (const auto& entry : m_rows) {
        const EState state = entry.second.state;
        if (state == EState::kRemoved || state == EState::kReplaced)
            removed.push_back(&entry);
        if (state == EState::kAdded || state == EState::kReplaced)
            added.push_back(&entry);
        if (state == EState::kChanged)
            changed.push_back(&entry);
    }
    // The map runs by row id, so the lists are sorted back into the order in which the rows came.
    const auto byOrder = [](const auto* a, const auto* b) { return a->second.order < b->second.order; };
    std::sort(removed.begin(), removed.end(), byOrder);
    std::sort(added.begin(), added.end(), byOrder);
    std::sort(changed.begin(), changed.end(), byOrder);
    // The rows go in this sequence; a piece is a front of it of about maxBytes (one row at least),
    // and the rest waits, so that a client that held back a whole view takes it a piece at a time.
    uint64_t bytes = 0;
    bool full = false;
    const auto front = [&](Entries& list, bool removal) {
        size_t n = 0;
        for (; n < list.size() && !full; ++n) {
            bytes += (removal ? list[n]->second.removal : list[n]->second.latest).length;
            // Tested after the row is counted, so the last row may pass the limit: with a limit of
            // 100 and rows of 60 bytes, two go and the third waits. The flag is shared by the
            // three lists.
            full = bytes >= maxBytes;
        }
        list.resize(n);
    };
    front(removed, true);
    if (full)
        added.clear();
    front(added, false);
    if (full)
        changed.clear();
    front(changed, false);
    // The messages are built before any entry is erased or changes state, because the lists point
    // into the map. Removals lead, so a client drops the old row before the new one arrives.
    if (auto m = MakeMessage(kViewRowsRemoved, removed, true, client))
        messages.push_back(std::move(m));
    if (auto m = MakeMessage(kViewRowsAdded, added, false, client))
        messages.push_back(std::move(m));
    if (auto m = MakeMessage(kViewRowsChanged, changed, false, client))
        messages.push_back(std::move(m));
    // A row removed and added again whose removal went waits for its add alone.
    std::vector<uint32_t> gone;
    for (const auto* entry : removed) {
        // If its add went in this piece as well, the loop below still lists the row for erasing.
        // Adds start only after all removals have gone, so an add cannot overtake its own removal.
        if (entry->second.state == EState::kReplaced)
            m_rows.at(entry->first).state = EState::kAdded;
        else
            gone.push_back(entry->first);
    }
    for (const Entries* list : {&added, &changed})
        for (const auto* entry : *list)
            gone.push_back(entry->first);
    for (uint32_t id : gone)
        m_rows.erase(id);
    // With nothing left waiting, the last update's body is released and the order count starts
    // over.
    if (m_rows.empty()) {
        m_info.reset();
        m_next = 0;
    }
    return messages;
}

namespace {

std::atomic<uint16_t> s_coalescedModule{0};

// One view of one client: its address and key.
using ViewKey = std::tuple<uint16_t, uint32_t, int64_t, uint32_t>;

struct SRun {
    CDeferredRows rows;
    std::vector<size_t> members;  // indices of the updates merged, in order
};

// Covers more types than Parse accepts: layouts, closes and whole row sets must also reach the run
// they end.
bool IsViewMessage(uint16_t type)
{
    return type == kViewLayout || type == kViewClosed || (type >= kViewAllRows && type <= kViewRowsRemoved);
}

// The run's updates give way to the merged messages, placed where its last update was.
void CloseRun(SRun& run, const ViewKey& key, std::vector<std::unique_ptr<CMessage>>& waiting,
              std::map<size_t, std::vector<std::unique_ptr<CMessage>>>& placed)
{
    // A lone update gains nothing from merging and stays in the queue as it is. An empty run ends
    // here too, so there is a last member below.
    if (run.members.size() < 2) {
        run = SRun();
        return;
    }
    const CClient client(std::get<0>(key), std::get<1>(key), std::get<2>(key), static_cast<int32_t>(std::get<3>(key)),
                         0, 0);
    const CMessage& last = *waiting[run.members.back()];
    std::vector<std::unique_ptr<CMessage>> merged = run.rows.Take(client);
    for (std::unique_ptr<CMessage>& message : merged) {
        // The merged messages take their source, origin, context and flags from the last update,
        // which must be read before the members are reset below.
        message->SetSource(last.GetSourceModule(), last.GetSourceKernel(), last.GetSourceComputer());
        message->SetOrigin(last.GetOriginModule(), last.GetOriginKernel(), last.GetOriginComputer());
        message->SetContext(last.GetContext());
        message->SetFlags(last.IsRequest(), last.IsNoAnswer(), last.GetReserved(), last.GetVersion());
    }
    placed[run.members.back()] = std::move(merged);
    for (size_t member : run.members)
        waiting[member].reset();
    run = SRun();
}

}  // namespace

void CDeferredRows::CoalesceLinksFor(uint16_t module)
{
    // Stored before the callback is set, so that its first call already finds the module.
    s_coalescedModule.store(module);
    CSocketPair::SetCoalescer(&CDeferredRows::CoalesceWaiting);
}

void CDeferredRows::CoalesceWaiting(std::vector<std::unique_ptr<CMessage>>& waiting)
{
    const uint16_t module = s_coalescedModule.load();
    // Separate runs per key let updates for different clients interleave without ending each
    // other's run.
    std::map<ViewKey, SRun> runs;
    std::map<size_t, std::vector<std::unique_ptr<CMessage>>> placed;
    for (size_t i = 0; i < waiting.size(); ++i) {
        const CMessage* message = waiting[i].get();
        if (message == nullptr || message->GetSourceModule() != module || !IsViewMessage(message->GetType()) ||
            message->GetLength() < 4)
            continue;
        uint32_t clientKey = 0;
        std::memcpy(&clientKey, std::as_const(*message).GetData(), 4);
        const ViewKey key{message->GetDestModule(), message->GetDestKernel(), message->GetDestComputer(), clientKey};
        SRun& run = runs[key];
        std::shared_ptr<const SUpdate> update = Parse(*message);
        if (update == nullptr) {
            // A whole row set, a layout, a close or an update that does not read whole: what came
            // before it stays before it.
            CloseRun(run, key, waiting, placed);
            continue;
        }
        run.rows.Merge(update);
        run.members.push_back(i);
    }
    // Runs still open at the end of the queue are merged here.
    for (auto& [key, run] : runs)
        CloseRun(run, key, waiting, placed);
    if (placed.empty())
        return;
    // Rebuilds the queue without the merged members. For A1, B1, A2, where A1 and A2 belong to one
    // view, the result is B1 followed by the messages merged from A, at the place of A2.
    std::vector<std::unique_ptr<CMessage>> result;
    result.reserve(waiting.size());
    for (size_t i = 0; i < waiting.size(); ++i) {
        if (const auto it = placed.find(i); it != placed.end()) {
            for (std::unique_ptr<CMessage>& message : it->second)
                result.push_back(std::move(message));
        } else if (waiting[i] != nullptr) {
            result.push_back(std::move(waiting[i]));
        }
    }
    waiting = std::move(result);
}

}  // namespace ravelo
