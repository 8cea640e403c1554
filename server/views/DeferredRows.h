#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/kernel/Message.h"

namespace ravelo {

class CClient;

// The row changes of one view that one client has not been sent yet, because its link still
// held what it had been sent: each row once, with its latest bytes, so that a client that reads
// slowly gets the view's state instead of every step to it. What the client ends up with is what
// every message would have left it with (the same rows, their cells, the order rows were added in,
// the latest information texts); only the intermediate states of a row are skipped:
//   added, then changed       -> added with the latest cells
//   changed, then changed     -> changed with the latest cells
//   added or changed, removed -> removed (a client that never held the row skips it)
//   removed, then added       -> removed, then added: the row goes to the end, as it would
// Taken, the rows go as up to three row messages of the usual layout: the removed rows, the added
// rows in the order they were added, the changed rows; a view sends them a piece at a time.
//
// Thread: the thread of the view that owns it. The updates' bodies are shared with the messages
// sent (immutable while shared), so many clients hold one copy of each update.
class CDeferredRows {
public:
    // One row message (0x8025 to 0x8027) as every client gets it but for the key: its body held
    // and where its information texts and each row lie in it.
    struct SUpdate {
        uint16_t type = 0;
        CMessage body{0, 0, 0, 0};
        uint32_t infoEnd = 0;  // the information texts are the bytes [4, infoEnd)
        struct SRow {
            uint32_t id;
            uint32_t offset;
            uint32_t length;
        };
        std::vector<SRow> rows;
    };
    // Null when the message is no row update or its rows do not read whole.
    static std::shared_ptr<const SUpdate> Parse(const CMessage& message);

    void Merge(const std::shared_ptr<const SUpdate>& update);
    bool IsEmpty() const { return m_rows.empty(); }
    // The messages that bring the client up to date, in sending order; empties this. With a
    // limit, a piece of about maxBytes of rows (one row at least): the rows of the sequence
    // that do not fit stay, and later changes merge with them as before.
    std::vector<std::unique_ptr<CMessage>> Take(const CClient& client, uint64_t maxBytes = UINT64_MAX);

    // What waits on a kernel link for a slow console: the row updates of module's views merge
    // as above, per view of a client (address and key), each run of them up to a whole row set,
    // a layout or a close of that view; the merged messages take the place of the run's last
    // update, with its header. Other messages stay as they are. Makes this the links'
    // coalescer (CSocketPair::SetCoalescer); the link's send thread runs it.
    static void CoalesceLinksFor(uint16_t module);
    static void CoalesceWaiting(std::vector<std::unique_ptr<CMessage>>& waiting);

private:
    enum class EState : uint8_t { kAdded, kChanged, kRemoved, kReplaced };
    struct SBytes {
        std::shared_ptr<const SUpdate> update;
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    struct SEntry {
        EState state;
        uint64_t order;  // when the client would have added the row
        SBytes latest;   // the cells of an added or changed row
        SBytes removal;  // the row as its removal carried it
    };
    using Entries = std::vector<const std::pair<const uint32_t, SEntry>*>;
    std::unique_ptr<CMessage> MakeMessage(uint16_t type, const Entries& entries, bool removal,
                                          const CClient& client) const;

    std::unordered_map<uint32_t, SEntry> m_rows;
    // The latest update merged: its information texts go with every message.
    std::shared_ptr<const SUpdate> m_info;
    uint64_t m_next = 0;
};

}  // namespace ravelo
