#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/TTColumn.h"
#include "server/ClientList.h"
#include "server/views/BaseViewRow.h"
#include "server/views/DeferredRows.h"

namespace ravelo {

class CBaseDataCommInterface;
class CBaseModule;
class CCellCache;

// View message types of module 5.
inline constexpr uint16_t kViewNames = 0x8020;
inline constexpr uint16_t kViewLayout = 0x8021;  // also the client's request to open a view
inline constexpr uint16_t kViewClosed = 0x8022;
inline constexpr uint16_t kViewAllRows = 0x8024;
inline constexpr uint16_t kViewRowsAdded = 0x8025;
inline constexpr uint16_t kViewRowsChanged = 0x8026;
inline constexpr uint16_t kViewRowsRemoved = 0x8027;
// Internal, module 5 to itself: a view filled in slices goes on (u64 the view's serial).
inline constexpr uint16_t kViewFillResumed = 0x8031;
// Internal, a kernel link to module 5: the link of a client that rows are held back for has taken
// what it held (i64 computer id, u32 kernel id of its peer).
inline constexpr uint16_t kViewLinkDrained = 0x8032;

// Kinds of row message: 0 all rows (0x8024), 1 added, 2 changed, 3 removed.
enum ERowsKind : int { kRowsAll = 0, kRowsAdded = 1, kRowsChanged = 2, kRowsRemoved = 3 };

// The base of every result view of module 5: column groups and columns, the rows with their cells
// already encoded, information texts sent with every row message, and the kernel clients
// subscribed to the view. It makes the view messages:
//
//   layout 0x8021   u32 client key; u32 G, G groups (u8 id, text key); u32 C, C columns (u32 id,
//                   u8 group, u8 type, text caption, text key, u32 width, u8 alignment,
//                   u8 option bits)
//   rows 0x8024-27  u32 client key; u32 I, I info texts in ascending key order (i32 key, text,
//                   the same text again); u32 R, R rows (CBaseViewRow::WriteToBuffer)
//
// An update is built once as a template and copied to every client with only the client key,
// the first four bytes, patched. A client whose link still holds more than 64 KiB of what it was
// sent gets its updates later, each row once with its latest cells (CDeferredRows), as soon as
// its link takes more: the link tells the module when it has drained (kViewLinkDrained), and the
// view's next update and the module's timer step look as well. A whole row set goes to a client
// after what it was held back. A link whose peer has taken nothing for its stalled-send
// time is sent to as before, so that the link's own limits deal with a peer that never reads.
//
// Thread: the result manager's module thread only; no locks.
class CBaseView {
public:
    static constexpr uint8_t kNoGroup = 255;
    // Field captions are cut to this many bytes.
    static constexpr size_t kCaptionLimit = 127;

    CBaseView(CBaseModule& module, CBaseDataCommInterface& data);
    virtual ~CBaseView();
    CBaseView(const CBaseView&) = delete;
    CBaseView& operator=(const CBaseView&) = delete;

    // Reads the parameters, attaches the observers, adds groups, columns and the first rows.
    // The outcome is not acted on: a view that finds nothing still serves its layout.
    virtual bool Build() = 0;
    // The whole row set to one client as 0x8024; while the view fills in slices, the client gets
    // it with every other client once the fill ends, and a big view that fills in slices writes
    // it out in slices too.
    virtual void SendRows(const CClient& client);

    // A fill in slices: the rows are made a slice at a time between the module's other messages,
    // so that a big view (every lap of a long race) does not hold the module's thread. Each row
    // added meanwhile is written to the 0x8024 as it comes (so it must be filled before it is
    // added); once FillSlice reports the last slice, every client gets that 0x8024. A fill
    // started again starts over; the module goes on with it at kViewFillResumed.
    void StartFill();
    void ResumeFill();
    bool IsFilling() const { return m_filling; }
    uint64_t GetSerial() const { return m_serial; }
    // Work of one slice, in steady-clock time.
    static constexpr int64_t kSliceNs = 4'000'000;
    // A view that fills in slices also writes out this many rows or more to a client that
    // opens it in slices.
    static constexpr size_t kSlicedSendRows = 2000;
    // Ends every slice after that many rows (0: by time only) and writes out any number of rows
    // to a client in slices, so that tests see slices.
    void SetSliceRowLimit(int rows) { m_sliceRowLimit = rows; }

    // Names the view, copies the parameter set and builds.
    void Initialize(const CParameters& parameters, const std::string& name);
    const std::string& GetName() const { return m_name; }
    const CParameters& GetParameters() const { return m_parameters; }

    void AddColumnGroup(const std::string& key);
    // The column joins the last group added (none: 255). Without a caption the client shows the
    // translated key.
    void AddColumn(uint8_t type, const std::string& key, uint32_t width, uint8_t alignment, bool option0, bool option1,
                   const char* caption = nullptr);
    // One string column per custom field of the kind, in the data store's order.
    void AddFieldColumns(unsigned kind);
    // The competitor columns: always number, names, class, the competitor fields,
    // registrations, transponders, label and main transponder; with fullSet also points,
    // comments, start position, hidden, status and minimum lap time.
    void AddCompetitorColumns(bool fullSet);
    // The competitor group and its first columns: number, first, last and display name, class.
    void AddCompetitorLeadColumns();

    // Appends the row and files it under its id (a row already filed there stays in the list).
    CBaseViewRow* AddRow(std::unique_ptr<CBaseViewRow> row);
    CBaseViewRow* FindRow(uint32_t id) const;
    // Takes the row out of the list and the map and hands it back; null when not held.
    std::unique_ptr<CBaseViewRow> RemoveRow(CBaseViewRow* row);
    void DeleteRow(CBaseViewRow* row) { RemoveRow(row); }
    // Empties the list and the map, handing every row back.
    std::vector<std::unique_ptr<CBaseViewRow>> ClearRows();
    // Empties the rows; in a following pass the rows the clients hold are kept to compare with.
    void DeleteAllRows();
    const std::vector<std::unique_ptr<CBaseViewRow>>& GetRows() const { return m_rows; }
    // Every row, in sending order, for a row message.
    std::vector<const CBaseViewRow*> AllRows() const;
    // Writes out every waiting client's rows now, before the rows change.
    void FlushSends();
    // The sending order by row position, ascending; rows of equal position in any order.
    void SortRowsByPosition();

    void SetInfoText(int32_t key, std::string text) { m_infoTexts[key] = std::move(text); }
    void ClearInfoTexts() { m_infoTexts.clear(); }
    const std::map<int32_t, std::string>& GetInfoTexts() const { return m_infoTexts; }

    // A subscription of the request's source under the client key.
    CClient& AddClient(const CMessage& request, uint32_t clientKey);
    // Removes the first entry of the address with the key, or with -1 every entry of the address;
    // true when the view has no client left, also when nothing was removed.
    bool RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t clientKey)
    {
        return RemoveClient(moduleId, kernelId, computerId, clientKey, clientKey == -1);
    }
    // The same with the key matched exactly unless anyKey is set.
    bool RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t clientKey, bool anyKey);
    int GetClientCount() const { return static_cast<int>(m_clients.size()); }
    const std::vector<std::unique_ptr<CClient>>& GetClients() const { return m_clients; }

    const std::vector<std::unique_ptr<CTTColumnGroup>>& GetColumnGroups() const { return m_groups; }
    const std::vector<std::unique_ptr<CTTColumn>>& GetColumns() const { return m_columns; }

    // 0x8021 to the client.
    void SendLayout(const CClient& client);
    // Empties the groups and columns, so that a view whose columns follow its object can add them
    // again; its rows must be made again after it.
    void ClearLayout();
    // The layout again to every client, after what was held back for it under the old one: a
    // client takes the new columns and empties its rows, so a whole row set must follow.
    void SendLayoutToClients();
    // A row message of the kind with the rows, addressed to the client (null: a template with
    // key 0 and no address); null for a kind outside 0 to 3.
    std::unique_ptr<CMessage> CreateRowsMessage(int kind, const std::vector<const CBaseViewRow*>& rows,
                                                const CClient* client) const;
    // A copy of the template to every client, each with its own key; the template is used up.
    void SendToClients(std::unique_ptr<CMessage> templateMessage);
    // CreateRowsMessage (no client) and SendToClients, when there are rows and clients.
    void SendRowsToClients(int kind, const std::vector<const CBaseViewRow*>& rows);
    // Every row as 0x8024 to every client, also when there is none: a rebuild that found
    // nothing empties the clients' copies.
    void SendAllRowsToClients();
    // Row changes held back for clients whose links were busy, to those that take more now.
    void SendDeferredRows();
    // Bytes of held-back rows sent to a client at once: a client that held back a whole big view
    // takes it in pieces, so that many such clients stay within the links' send budget.
    static constexpr uint64_t kDeferredPieceBytes = 256u << 10;
    bool HasDeferredRows() const { return !m_deferred.empty(); }

    // Following a race. A view whose rows the table's rebuild alone makes (the lap lists, the lap
    // chart, the leaders, the pit stops ...) notes when laps come (MarkStale); at the module's
    // timer step it makes its rows again (Refollow: its rebuild, whose emptying keeps the rows the
    // clients hold and whose whole row set becomes the difference) and sends its clients only
    // what changed: rows of new ids added, rows whose bytes changed, rows gone removed (0x8025,
    // 0x8026, 0x8027). A client that opened the view meanwhile, or a rebuild of the table, makes it
    // a whole row set (0x8024) to every client as before. A following pass comes a second after
    // the last one at the soonest, and waits at least nine times as long as the last one took, so
    // that a big list costs the module at most a tenth.
    static constexpr int64_t kFollowPeriodNs = 1'000'000'000;
    void MarkStale() { m_stale = true; }
    void FollowStep();
    bool IsFollowing() const { return m_following; }

    // The cells its rows share with other views' rows (the generator's); null: every row writes
    // its own.
    void SetCellCache(CCellCache* cells) { m_cells = cells; }
    CCellCache* GetCellCache() const { return m_cells; }

protected:
    // One slice of a fill: makes rows until slice says stop; true when the fill is complete.
    // StartFill has emptied the rows; the view keeps its own place between slices.
    class CSlice {
    public:
        CSlice(int64_t endNs, int rowLimit) : m_endNs(endNs), m_rowLimit(rowLimit) {}
        // Counts a row made; true when the slice is used up.
        bool Done();

    private:
        int64_t m_endNs;
        int m_rowLimit;
        int m_rows = 0;
    };
    virtual bool FillSlice(CSlice& slice) { return true; }
    // The view's rebuild, for a following pass: a fill (StartFill), or DeleteAllRows, rows made
    // at once and the whole row set sent. Nothing by default.
    virtual void Refollow() {}
    // The rows the clients held before (kept by the pass), against those held now; what changed
    // goes to the clients.
    void SendChangesSince(std::vector<std::unique_ptr<CBaseViewRow>> before);
    // Begins a following pass (FollowStep); a rebuild in its own right ends it.
    bool BeginFollow();
    // At most how many rows the fill makes, for sizing its 0x8024 once; 0: unknown.
    virtual size_t GetFillRowBound() const { return 0; }

    CBaseModule& m_module;           // sends every message of the view
    CBaseDataCommInterface& m_data;  // the module's data store

private:
    CParameters m_parameters;
    // Files every row under its id again when the index is stale.
    void IndexRows() const;

    std::vector<std::unique_ptr<CBaseViewRow>> m_rows;
    // Into m_rows, the latest row added under each id. A view refilled whole (the lap lists: over
    // 100,000 rows) is indexed at its first look-up, not row by row as it fills.
    mutable std::unordered_map<uint32_t, CBaseViewRow*> m_rowMap;
    mutable bool m_rowMapStale = false;
    const uint64_t m_serial;
    bool m_filling = false;
    // Sizes the fill's message from the rows so far and the bound, once.
    void ReserveFillMessage();
    // Ends the fill and hands its message to every client.
    void FinishFill();
    // Writes rows of the clients waiting for them until the slice ends; true when none waits.
    bool SendSlice(CSlice& slice);
    // Whether a client's rows go out in slices; queues them for the client.
    bool IsSendSliced() const;
    void QueueSend(const CClient& client);
    void DropSendsOfGoneClients();

    // A client's 0x8024 written out in slices.
    struct SPendingSend {
        const CClient* client;  // in m_clients
        std::unique_ptr<CMessage> message;
        size_t next;  // the next row to write
    };
    std::vector<SPendingSend> m_pendingSends;
    // Row changes held back per client, while its link is busy.
    std::unordered_map<const CClient*, CDeferredRows> m_deferred;
    // What is held back for the client goes now, or a piece of it (the rest when its link takes
    // more); all of it before anything else is sent to the client directly.
    void SendDeferred(const CClient& client, uint64_t maxBytes = UINT64_MAX);
    void SendAllDeferred();
    // The links of the clients that rows are held back for tell the module once they drain.
    void WatchDeferred() const;
    // Every message of the view to a client: counted toward the client's link on its way there.
    void Send(std::unique_ptr<CMessage> message);
    bool m_fills = false;  // the view has filled in slices
    // Following (MarkStale): laps came since the rows were made; a pass is under way, with the
    // rows the clients held before it; the steady time it began, and when the next may begin.
    bool m_stale = false;
    bool m_following = false;
    bool m_inRefollow = false;  // Refollow runs
    bool m_kept = false;        // the pass holds the rows the clients held in m_followed
    std::vector<std::unique_ptr<CBaseViewRow>> m_followed;
    // In a following pass, the first emptying keeps the rows; true when it did.
    bool KeepRowsForFollowing();
    std::map<int32_t, std::string> m_followedInfoTexts;  // the clients' before the pass
    int64_t m_followBeganNs = 0;
    int64_t m_nextFollowNs = 0;
    void EndFollow();
    CCellCache* m_cells = nullptr;  // outlives the view

    bool m_resumePosted = false;  // a kViewFillResumed is on its way
    // The 0x8024 template written as the fill goes, with the info texts it was begun with and
    // where its row count goes.
    std::unique_ptr<CMessage> m_fillMessage;
    std::map<int32_t, std::string> m_fillInfoTexts;
    uint32_t m_fillCountAt = 0;
    uint32_t m_fillRows = 0;
    bool m_fillReserved = false;
    int m_sliceRowLimit = 0;
    std::map<int32_t, std::string> m_infoTexts;
    std::string m_name = "Uninitialized";
    std::vector<std::unique_ptr<CClient>> m_clients;
    std::vector<std::unique_ptr<CTTColumnGroup>> m_groups;
    std::vector<std::unique_ptr<CTTColumn>> m_columns;
};

}  // namespace ravelo
