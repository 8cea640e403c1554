#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CBasePassing;
class CDataManager;
class CDMPassing;
class CDMRun;
class CMessage;
class CTTBuffer;

// Every passing the server received for its data folder, in "Passings.data": u32 version
// 0x04020002, then 60-byte records; the index of a record is the passing's id. The file stays
// open from the load to the end and only ever grows or is written over in place.
//
// A passing is on the disk before anybody hears of it: each batch (one 80 or 113, and each 114)
// is written in one checked piece and synced. A batch that cannot be written does not count and
// goes nowhere; the failure is logged at priority 10.
//
// Appends that come one behind another (the data manager opens a group for them) share one sync:
// their records are written as each comes, what they send is held, and at the end of the group
// one sync makes them all count; then each one's messages go out in their order, with the 113 of
// its passings where it would have gone. A failed sync cuts the whole group off again.
//
// A file cut inside a record or inside its version word is damaged: the bytes past the last
// whole record (the whole file when its version is cut) are copied to "Passings.data.unread-<n>"
// and cut off, and every console is told with their count; a cut version is no older version.
//
// A file of an older layout ("Passings.dat" when it exists, else an older "Passings.data") is
// converted at the load: the new file is written whole and synced, renamed over "Passings.data",
// and only then is "Passings.dat" deleted. A file this build cannot use (it cannot be opened or
// read whole, it is newer, or its conversion fails) is left as it is and reported at priority 10
// and on stderr; passings are then not stored.
//
// Used only on the data manager's thread.
class CDMPassingList {
public:
    static constexpr const char* kFileName = "Passings.data";
    static constexpr const char* kOlderFileName = "Passings.dat";
    // The run id of a 113 that names no run.
    static constexpr uint32_t kAnyRun = 0xFFFFFFFF;

    explicit CDMPassingList(CDataManager& manager);
    ~CDMPassingList();
    CDMPassingList(const CDMPassingList&) = delete;
    CDMPassingList& operator=(const CDMPassingList&) = delete;

    void Load();
    void Close();
    bool IsOpen() const { return m_file >= 0; }
    uint32_t GetCount() const { return m_count; }

    // Stores the passings (the caller keeps them) under the next indexes; the stored copies, or
    // none when nothing could be stored.
    std::vector<CDMPassing> AppendPassings(const std::vector<const CBasePassing*>& passings);
    // 113 add (for a run other than the current one: stored outside every run's range), 114
    // modify; 116 and 117 change nothing. No reply.
    void OnMessage(CMessage& message);
    // Records first to last (0xFFFFFFFF: the last one) as raw records appended to the buffer;
    // first beyond last reads last alone. The number read.
    uint32_t ReadRange(uint32_t first, uint32_t last, CTTBuffer& buffer);

    // A group of appends: from BeginBatch to EndBatch the appends write without a sync and
    // what they send waits in Hold.
    void BeginBatch();
    // The group may take another message: fewer than kBatchPassings records and less than
    // kBatchMicroseconds since it began.
    bool BatchHasRoom() const;
    // Takes an outgoing message of the group and keeps it until the group ends.
    void Hold(CMessage* msg);
    // The one sync, then what was held and each append's offer to the current run, in order.
    void EndBatch();
    static constexpr uint32_t kBatchPassings = 5000;
    static constexpr int64_t kBatchMicroseconds = 20000;

    // The records of a whole passing file of an older layout (a first u32 below 2.0.0 is the
    // first record of the layout without a version) as a current file: version, then each record
    // converted in file order, its index as its id. A trailing partial record is left out. The
    // number of records.
    static uint32_t ConvertRecords(const uint8_t* data, size_t length, CTTBuffer& out);

private:
    void OnAddPassings(CMessage& message);
    // Writes the passings as the next records; with a run, its competitors first (added from its
    // event tree when new) and its usage filter. The stored copies, none when nothing was written.
    std::vector<CDMPassing> WriteRecords(const std::vector<const CBasePassing*>& passings, CDMRun* current);
    // Passings for a run the data does not hold, while another is current: stored, and the
    // current run's open range steps over them, so that no run ever takes them.
    void StoreOutsideRuns(const std::vector<const CBasePassing*>& passings, uint32_t runId);
    // Passings a client committed to a run that is not the current one (a stopped run, or one
    // before its start): stored as that run's own range (the current run's open range steps
    // over them), offered to that run and sent as its 113, so that every console following the
    // run holds them, now and when it reads the run's ranges again.
    void StoreInRun(const std::vector<const CBasePassing*>& passings, CDMRun& run);
    // The stored passings the run takes go out as its 113 (count 0 when it takes none).
    void OfferToRun(CDMRun& run, std::vector<CDMPassing>& stored);
    void OnModifyPassings(CMessage& message);
    // Writes bytes at the offset whole and syncs them; false (logged) when it cannot.
    // Inside a group the sync is left to its end.
    bool WriteAt(uint64_t offset, const CTTBuffer& bytes, const char* what);
    // Runs now, or inside a group once its sync made the records count (never when it failed);
    // what was held until now goes out before it.
    void AfterSync(std::function<void()> step);
    void SendHeld(std::vector<std::unique_ptr<CMessage>>& held);
    bool ReadRecord(uint32_t index, CDMPassing& passing);
    // The stored passings go to the current run; those it takes (with its values) go out as 113.
    void NotifyCurrentRun(std::vector<CDMPassing>& stored);
    void Refuse(const std::string& path, const std::string& reason);
    // Copies the bytes of the file from the offset to its length into "<path>.unread-<n>" and
    // cuts them off the file; the copy's path, or empty (the file as it was) when it cannot.
    std::string SetAside(const std::string& path, uint64_t from, int64_t length);
    static std::string AsideText(const std::string& aside);
    // Replaces "Passings.data" by the converted content of the open file at path: written whole
    // to "Passings.new", synced, renamed; then "Passings.dat" goes. The new file is then open.
    // False (the old files as they were, nothing open) when any step fails.
    bool Convert(const std::string& path, uint32_t version, int64_t length);

    CDataManager& m_manager;
    int m_file = -1;
    uint32_t m_count = 0;

    struct SBatchStep {
        std::vector<std::unique_ptr<CMessage>> held;
        std::function<void()> step;
    };
    bool m_batching = false;
    uint32_t m_batchFirst = 0;
    int64_t m_batchStart = 0;
    std::vector<SBatchStep> m_steps;
    std::vector<std::unique_ptr<CMessage>> m_held;
};

}  // namespace ravelo
