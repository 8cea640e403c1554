/*
 * Keeps passings in one file of fixed-size records behind a 4-byte version word; a passing's id is
 * its record index, so its place in the file follows from the id. Load opens, repairs or converts
 * the file and derives m_count, the number of records that count as stored. Messages then append
 * or change records through WriteAt, and runs and subscribers hear of them only after the write
 * succeeded. Between BeginBatch and EndBatch new records are not synced one by one: follow-up
 * steps and held messages queue up, and EndBatch syncs once and releases them in their order. A
 * negative m_file means there is no usable file, and nothing is stored or read.
 */
#include "server/DMPassingList.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/data/DataMessages.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TimeTexts.h"
#include "platform/SteadyClock.h"
#include "server/DMCompetitor.h"
#include "server/DMListFile.h"
#include "server/DMPassing.h"
#include "server/DMRun.h"
#include "server/DMRunList.h"
#include "server/DataManager.h"

namespace ravelo {

namespace {

constexpr uint64_t kHeaderSize = 4;
constexpr uint32_t kTimeDecimals = 3;

// Index 2 lies at 4 + 60 * 2 = 124. The product is 64-bit: index 100000000 gives 6000000004, which
// would not fit in 32 bits.
uint64_t RecordOffset(uint32_t index) { return kHeaderSize + uint64_t{CDMPassing::kRecordSize} * index; }

std::string Difference(int64_t gap)
{
    char text[64];
    FormatTimeDiff(text, sizeof text, gap, true, true, kTimeDecimals);
    return text;
}

}  // namespace

CDMPassingList::CDMPassingList(CDataManager& manager) : m_manager(manager) {}

CDMPassingList::~CDMPassingList() { Close(); }

// May be called repeatedly and without an open file; Load, Refuse and the destructor rely on that.
void CDMPassingList::Close()
{
    if (m_file >= 0)
        CloseFile(m_file);
    m_file = -1;
    m_count = 0;
}

// Leaves the list without a file, so later appends, changes and range reads return early until a
// Load succeeds. The reason goes to the log and to stderr.
void CDMPassingList::Refuse(const std::string& path, const std::string& reason)
{
    Close();
    const std::string text = "Passing file [ " + path + " ] is not used (" + reason + "); passings are not stored.";
    m_manager.WriteLog("datamanager", text, 10, 0);
    std::fprintf(stderr, "%s\n", text.c_str());
}

void CDMPassingList::Load()
{
    Close();
    const std::string folder = m_manager.GetDataFolder();
    const std::string older = folder + kOlderFileName;
    const Expected<int64_t> olderLength = [&]() -> Expected<int64_t> {
        int handle = -1;
        if (OpenFileForRead(handle, older) != 0)
            return Unexpected(std::string("absent"));
        int64_t length = 0;
        GetFileLength(handle, length);
        CloseFile(handle);
        return length;
    }();
    // The older name wins even when a current file exists. Convert deletes the older file once its
    // data is in the current one, so the next Load takes the current name.
    const std::string path = olderLength ? older : folder + kFileName;
    RemoveReadOnly(m_manager, path);
    int handle = -1;
    if (OpenFileForWrite(handle, path, false) != 0) {
        ReportFileFailure(m_manager, path, "Passings", false);
        Refuse(path, kLoadPermissions);
        return;
    }
    m_file = handle;
    int64_t length = 0;
    GetFileLength(m_file, length);
    // A file cut inside its version word is damaged, not of an older version: it holds no
    // passing and starts again empty, its bytes set aside.
    const bool shortHeader = path != older && length > 0 && length < static_cast<int64_t>(kHeaderSize);
    // Applies to lengths 1 to 3 only. An empty file goes on to Convert instead, and so does a file
    // of the older name whatever its length.
    if (shortHeader) {
        const std::string aside = SetAside(path, 0, length);
        CTTBuffer header(kHeaderSize);
        header.Write(CDMPassing::kFileVersion);
        if (!WriteAt(0, header, "the version")) {
            Refuse(path, "its version cannot be written");
            return;
        }
        m_manager.Notify("Passing file [ " + path +
                         " ] is cut inside its version: it held no whole passing and starts " + "again empty; its " +
                         std::to_string(length) + " bytes " + AsideText(aside) + ".");
        // The file is now just its header: the version read below is the current one and the count
        // becomes (4 - 4) / 60 = 0.
        length = static_cast<int64_t>(kHeaderSize);
    }
    // An empty file is one the open made: of the version new files had.
    uint32_t version = 0x04000000;
    if (length >= static_cast<int64_t>(kHeaderSize)) {
        uint8_t head[4] = {};
        if (::pread(m_file, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) {
            Refuse(path, "its version cannot be read");
            return;
        }
        // Put together byte by byte, low byte first, so the result does not depend on the host's
        // byte order: 02 00 02 04 gives 0x04020002.
        version = static_cast<uint32_t>(head[0]) | static_cast<uint32_t>(head[1]) << 8 |
                  static_cast<uint32_t>(head[2]) << 16 | static_cast<uint32_t>(head[3]) << 24;
    }
    // A newer file is only closed, never converted or cut, so its contents stay as they are.
    if (version > CDMPassing::kFileVersion) {
        Refuse(path, std::string(kLoadNewer) + ", version " + FormatVersion(version));
        return;
    }
    // Three cases need a rewrite: an earlier version, the older file name even with current
    // records, and an empty file, which Convert turns into a bare header of the current version.
    if (version < CDMPassing::kFileVersion || path == older || length < static_cast<int64_t>(kHeaderSize)) {
        if (!Convert(path, version, length)) {
            Refuse(path, "version " + FormatVersion(version) + " cannot be converted");
            return;
        }
        // Convert has put another file behind m_file; the old length would give a wrong count.
        GetFileLength(m_file, length);
    }
    // With 190 bytes, (190 - 4) / 60 gives 3 records that end at 184; the 6 bytes after them are
    // set aside below. The next append then starts exactly at the end of the file.
    m_count = static_cast<uint32_t>((static_cast<uint64_t>(length) - kHeaderSize) / CDMPassing::kRecordSize);
    const uint64_t whole = RecordOffset(m_count);
    if (static_cast<uint64_t>(length) > whole) {
        const int64_t cut = length - static_cast<int64_t>(whole);
        // Named by the current file name, not by path: if an older file was opened, Convert has
        // already replaced it.
        const std::string aside = SetAside(folder + kFileName, whole, length);
        m_manager.Notify("Passing file [ " + folder + kFileName +
                         " ] ends inside a record: " + std::to_string(m_count) + " passings read, the " +
                         std::to_string(cut) + " bytes after them " + AsideText(aside) + ".");
    }
}

std::string CDMPassingList::AsideText(const std::string& aside)
{
    return aside.empty() ? std::string("are not used (they could not be set aside)") : "set aside as [ " + aside + " ]";
}

// Copies the bytes of m_file from "from" up to length into a new file beside path, then cuts them
// off m_file. Returns the copy's name, or an empty string when reading, copying or cutting fails
// or all 999 names are taken.
std::string CDMPassingList::SetAside(const std::string& path, uint64_t from, int64_t length)
{
    std::string bytes(static_cast<size_t>(length - static_cast<int64_t>(from)), '\0');
    if (::pread(m_file, bytes.data(), bytes.size(), static_cast<off_t>(from)) != static_cast<ssize_t>(bytes.size()))
        return {};
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".unread-" + std::to_string(n);
        int probe = -1;
        // A name that opens belongs to a copy made earlier; it is passed over, not overwritten.
        if (OpenFileForRead(probe, aside) == 0) {
            CloseFile(probe);
            continue;
        }
        if (WriteFileAtomically(aside, bytes, 0644) != 0)
            return {};
        // Only once the copy is safe do the bytes leave the file: the next append would write over them.
        if (::ftruncate(m_file, static_cast<off_t>(from)) != 0 || ::fdatasync(m_file) != 0)
            return {};
        return aside;
    }
    return {};
}

// Rewrites the open file in the current layout: it is read whole, converted in memory, written as
// a separate file and renamed over the current name. Until the rename the old data is untouched.
// On success m_file is the new file; on failure it may be the old handle or -1, and Load's call to
// Refuse handles both.
bool CDMPassingList::Convert(const std::string& path, uint32_t version, int64_t length)
{
    std::vector<uint8_t> old(static_cast<size_t>(std::max<int64_t>(length, 0)));
    size_t done = 0;
    while (done < old.size()) {
        const ssize_t n = ::pread(m_file, old.data() + done, old.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;  // never convert bytes that were not read
        done += static_cast<size_t>(n);
    }
    // 23 bytes is the smallest older record, so this is room for the most records the file can
    // hold: 464 bytes give at most 20 records and 4 + 20 * 60 = 1204 bytes. The returned count is
    // not needed, as Load derives it from the new length.
    CTTBuffer converted(static_cast<uint32_t>(4 + old.size() / 23 * CDMPassing::kRecordSize));
    (void)ConvertRecords(old.data(), old.size(), converted);
    const std::string folder = m_manager.GetDataFolder();
    const std::string fresh = folder + "Passings.new";
    const std::string current = folder + kFileName;
    const int written = ReplaceFileAtomically(fresh, 0644, [&](const std::string& temporary) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return errno;
        const bool whole =
            WriteToFile(fd, converted.GetData(), converted.GetLength()) == static_cast<int64_t>(converted.GetLength());
        // A short write can leave errno at 0; EIO then stands in, because 0 would be taken as
        // success and a cut file would replace the data.
        const int error = whole ? 0 : (errno != 0 ? errno : EIO);
        ::close(fd);
        return error;
    });
    if (written != 0)
        return false;
    if (std::rename(fresh.c_str(), current.c_str()) != 0) {
        DeleteFileUtf8(fresh);
        return false;
    }
    // After the rename the old handle still refers to the replaced file, and writes through it
    // would not reach the new one, hence the close and the open by name.
    CloseFile(m_file);
    m_file = -1;
    // Deleted only now that the converted file is in place. If it stayed, the next Load would
    // choose it again and convert it over newer passings.
    if (path != current)
        DeleteFileUtf8(path);
    int handle = -1;
    if (OpenFileForWrite(handle, current, false) != 0)
        return false;
    m_file = handle;
    m_manager.WriteLog("passingsconvert", "Passings.dat file converted from version: " + FormatVersion(version), 100,
                       0);
    return true;
}

// Writes all the bytes at offset, going on after short or interrupted writes. Outside a batch,
// true means the data has also been synced; within one, the sync is left out here. After false a
// part of the bytes may be in the file, so a caller that appends has to cut them off.
bool CDMPassingList::WriteAt(uint64_t offset, const CTTBuffer& bytes, const char* what)
{
    const uint8_t* data = bytes.GetData();
    size_t left = bytes.GetLength();
    int error = 0;
    while (left > 0) {
        const ssize_t n = ::pwrite(m_file, data, left, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as an I/O error; otherwise the loop could go on forever.
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    if (error == 0 && !m_batching && ::fdatasync(m_file) != 0)
        error = errno;
    if (error == 0)
        return true;
    m_manager.WriteLog("datamanager",
                       std::string("Passing file: ") + what + " not written (" + std::strerror(error) +
                           "); those passings are not stored.",
                       10, 0);
    return false;
}

// Stores the passings and offers them to the current run, at once or, in a batch, after the sync.
// Returns the stored copies with their new ids, which can be fewer than were passed in, and none
// if the write failed.
std::vector<CDMPassing> CDMPassingList::AppendPassings(const std::vector<const CBasePassing*>& passings)
{
    std::vector<CDMPassing> stored = WriteRecords(passings, m_manager.GetRuns().GetCurrentRun());
    if (!m_batching) {
        NotifyCurrentRun(stored);
        return stored;
    }
    // The step owns its own copy, since the caller gets the other one before the step runs. The
    // current run is looked up anew at that time.
    AfterSync([this, offered = stored]() mutable { NotifyCurrentRun(offered); });
    return stored;
}

// Runs the step at once outside a batch. In a batch the messages held since the previous step are
// tied to this one, to go out before it: Hold(A), AfterSync(s), Hold(B) ends as A, s, B.
void CDMPassingList::AfterSync(std::function<void()> step)
{
    if (!m_batching) {
        step();
        return;
    }
    m_steps.push_back({std::move(m_held), std::move(step)});
    // A moved-from vector has no guaranteed contents; clearing it makes sure the next step starts
    // with no messages.
    m_held.clear();
}

void CDMPassingList::BeginBatch()
{
    m_batching = true;
    // The point EndBatch goes back to if the sync fails.
    m_batchFirst = m_count;
    m_batchStart = platform::SteadyMicroseconds();
}

// False outside a batch, and once the batch holds kBatchPassings new records or has lasted
// kBatchMicroseconds. It only reports this; the caller has to end the batch.
bool CDMPassingList::BatchHasRoom() const
{
    return m_batching && m_count - m_batchFirst < kBatchPassings &&
           platform::SteadyMicroseconds() - m_batchStart < kBatchMicroseconds;
}

// Takes ownership of the message; null is ignored. It is sent from EndBatch, in its place among
// the steps.
void CDMPassingList::Hold(CMessage* msg)
{
    if (msg != nullptr)
        m_held.emplace_back(msg);
}

void CDMPassingList::SendHeld(std::vector<std::unique_ptr<CMessage>>& held)
{
    for (std::unique_ptr<CMessage>& msg : held)
        (void)m_manager.SendMessage(msg.release());
    held.clear();
}

// Makes the batch's new records durable with one sync, then runs what was waiting for it. If the
// sync fails, all new records of the batch are dropped together. Does nothing when no batch is
// open.
void CDMPassingList::EndBatch()
{
    if (!m_batching)
        return;
    // Reset before the steps run: a step that writes or calls AfterSync then takes effect at once
    // instead of joining a queue that is already being emptied.
    m_batching = false;
    bool synced = true;
    if (m_file >= 0 && m_count > m_batchFirst && ::fdatasync(m_file) != 0) {
        synced = false;
        // Saved before the log call, which could change errno.
        const int error = errno;
        m_manager.WriteLog("datamanager",
                           std::string("Passing file: new records not written (") + std::strerror(error) +
                               "); those passings are not stored.",
                           10, 0);
        if (::ftruncate(m_file, static_cast<off_t>(RecordOffset(m_batchFirst))) != 0 || ::fdatasync(m_file) != 0)
            m_manager.WriteLog(
                "datamanager",
                std::string("Passing file: the records not stored could not be cut off (") + std::strerror(errno) + ")",
                10, 0);
        // The ids of the dropped records become free again, and the next append starts at the same
        // offset.
        m_count = m_batchFirst;
    }
    // Moved into locals, so that a step that holds further messages cannot change the lists being
    // walked.
    std::vector<SBatchStep> steps = std::move(m_steps);
    m_steps.clear();
    std::vector<std::unique_ptr<CMessage>> rest = std::move(m_held);
    m_held.clear();
    for (SBatchStep& step : steps) {
        // Held messages go out even after a failed sync; only the steps are skipped, so no run is
        // told of a passing that was dropped.
        SendHeld(step.held);
        if (synced)
            step.step();
    }
    SendHeld(rest);
}

// Appends the passings as one block and returns the copies with their ids. With a null run no
// competitor is looked up or added and the usage mode filters nothing out. The result is empty
// without an open file, for empty input, when every passing is filtered out, or when the write
// fails.
std::vector<CDMPassing> CDMPassingList::WriteRecords(const std::vector<const CBasePassing*>& passings, CDMRun* current)
{
    std::vector<CDMPassing> stored;
    if (m_file < 0 || passings.empty())
        return stored;
    CTTBuffer records(static_cast<uint32_t>(passings.size() * CDMPassing::kRecordSize));
    stored.reserve(passings.size());
    const int32_t usageMode = m_manager.GetTransponderUsageMode();
    for (const CBasePassing* passing : passings) {
        // Whatever the usage mode, the current run takes the competitor of a new transponder from
        // its event tree now, whether or not anybody follows its passings.
        if (current != nullptr) {
            const CDMCompetitor* competitor = current->FindOrAddCompetitor(passing->GetTransponder(), true);
            if (competitor != nullptr &&
                !CDMRun::PassesTransponderUsage(usageMode, *passing, competitor->GetMainTransponder()))
                continue;
        }
        CDMPassing copy;
        static_cast<CBasePassing&>(copy) = *passing;
        // Has to come before WriteRecord, because the record holds the passing bits but not the
        // calculated ones.
        copy.StoreCalculatedBits();
        // Counted by what is kept, so a filtered passing leaves no gap: with m_count 100 and the
        // second of three left out, the ids are 100 and 101, matching their record positions.
        copy.m_id = m_count + static_cast<uint32_t>(stored.size());
        copy.WriteRecord(records);
        stored.push_back(copy);
    }
    // The records either all count or none does: what of the batch reached the file is cut off
    // again, or the next start would count it as stored.
    if (!WriteAt(RecordOffset(m_count), records, "new records")) {
        // Cuts back to m_count, so records appended earlier in the same batch remain.
        if (::ftruncate(m_file, static_cast<off_t>(RecordOffset(m_count))) != 0 || ::fdatasync(m_file) != 0)
            m_manager.WriteLog(
                "datamanager",
                std::string("Passing file: the records not stored could not be cut off (") + std::strerror(errno) + ")",
                10, 0);
        stored.clear();
        return stored;
    }
    m_count += static_cast<uint32_t>(stored.size());
    return stored;
}

// For passings of a run that can no longer take them. They are kept in the file, no competitor is
// added for them, and the current run is told to step over their records.
void CDMPassingList::StoreOutsideRuns(const std::vector<const CBasePassing*>& passings, uint32_t runId)
{
    const uint32_t first = m_count;
    const std::vector<CDMPassing> stored = WriteRecords(passings, nullptr);
    if (stored.empty())
        return;
    // Captured by value, since in a batch the step runs after this method has returned. The end is
    // exclusive: 3 records stored from 10 give first 10 and end 13, logged as 10 to 12.
    AfterSync([this, first, end = m_count, runId] {
        if (CDMRun* current = m_manager.GetRuns().GetCurrentRun())
            current->StepOverRecords(first, end);
        char text[160];
        std::snprintf(text, sizeof text,
                      "Passings %u to %u of run 0x%08X, which is not the current run, belong to no run.",
                      static_cast<unsigned>(first), static_cast<unsigned>(end - 1), static_cast<unsigned>(runId));
        m_manager.WriteLog("datamanager", text, 100, 0);
    });
}

// Stores passings for a named run other than the current one; that run also supplies the
// competitors and the usage filter. Only its id is kept for the later step, not a reference.
void CDMPassingList::StoreInRun(const std::vector<const CBasePassing*>& passings, CDMRun& run)
{
    const uint32_t first = m_count;
    std::vector<CDMPassing> stored = WriteRecords(passings, &run);
    if (stored.empty())
        return;
    // Looked up again once the records count: the run may go meanwhile.
    AfterSync([this, first, end = m_count, runId = run.m_id, stored]() mutable {
        if (CDMRun* current = m_manager.GetRuns().GetCurrentRun())
            current->StepOverRecords(first, end);
        CDMRun* target = m_manager.GetRuns().Find(runId);
        if (target == nullptr)
            return;
        // The range takes the last index itself, while StepOverRecords was given the one after it:
        // 10 and 12 here against 10 and 13 there.
        target->AddNewRange(first, end - 1);
        OfferToRun(*target, stored);
    });
}

void CDMPassingList::NotifyCurrentRun(std::vector<CDMPassing>& stored)
{
    CDMRun* current = m_manager.GetRuns().GetCurrentRun();
    if (current == nullptr || stored.empty())
        return;
    OfferToRun(*current, stored);
}

// Offers each passing to the run and broadcasts those it accepted, under the run's id. The
// broadcast goes out even when none was taken, with a count of 0.
void CDMPassingList::OfferToRun(CDMRun& run, std::vector<CDMPassing>& stored)
{
    // These pointers refer into stored, which must not grow or shrink until the broadcast is
    // written.
    std::vector<CDMPassing*> taken;
    for (CDMPassing& passing : stored) {
        if (run.AddPassing(passing))
            taken.push_back(&passing);
    }
    CMessage broadcast(PASSINGS_ADDED, 0, 0, 0);
    broadcast.Write(run.m_id).Write(static_cast<uint32_t>(taken.size()));
    for (CDMPassing* passing : taken)
        passing->Serialize(broadcast, false);
    m_manager.Broadcast(broadcast);
}

void CDMPassingList::OnMessage(CMessage& message)
{
    switch (message.GetType()) {
    case PASSINGS_ADDED:
        OnAddPassings(message);
        break;
    case PASSINGS_CHANGED:
        OnModifyPassings(message);
        break;
    default:
        break;
    }
}

void CDMPassingList::OnAddPassings(CMessage& message)
{
    uint32_t runId = 0;
    uint32_t count = 0;
    message.Read(runId).Read(count);
    std::vector<std::unique_ptr<CDMPassing>> read;
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint32_t id = 0;
        message.Read(id);
        auto passing = std::make_unique<CDMPassing>(id);
        passing->Serialize(message, true);
        // Stops at the first passing that cannot be read whole; the ones before it are still
        // stored.
        if (message.IsReadFailed())
            break;
        read.push_back(std::move(passing));
    }
    std::vector<const CBasePassing*> passings;
    for (const auto& passing : read)
        passings.push_back(passing.get());
    // Passings a client built for a run that has stopped since (sent before the stop reached it)
    // belong neither to that run nor to the one now current; the file still keeps them.
    const CDMRun* current = m_manager.GetRuns().GetCurrentRun();
    CDMRun* named = runId != kAnyRun ? m_manager.GetRuns().Find(runId) : nullptr;
    // With run 5 current, a message for run 3 goes to StoreInRun if run 3 is held and is neither
    // deleted nor a template, otherwise to StoreOutsideRuns. Messages for run 5 or kAnyRun are
    // appended for the current run, and so are those naming an unusable run while there is no
    // current one.
    if (named != nullptr && named != current && !named->IsDeleted() && !named->IsTemplate())
        StoreInRun(passings, *named);
    else if (current != nullptr && runId != kAnyRun && runId != current->m_id)
        StoreOutsideRuns(passings, runId);
    else
        (void)AppendPassings(passings);
}

// Expects an open file and an index below m_count, which the caller checks. A short read gives
// false and leaves the passing unchanged.
bool CDMPassingList::ReadRecord(uint32_t index, CDMPassing& passing)
{
    CTTBuffer record(CDMPassing::kRecordSize);
    std::vector<uint8_t> bytes(CDMPassing::kRecordSize);
    if (::pread(m_file, bytes.data(), bytes.size(), static_cast<off_t>(RecordOffset(index))) !=
        static_cast<ssize_t>(bytes.size()))
        return false;
    record.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing has moved the position to the end; ReadRecord starts at the current position.
    record.SetPosition(0);
    passing.ReadRecord(record);
    return !record.IsReadFailed();
}

// Rewrites existing records in place, passes each change to the runs that hold the passing, and
// broadcasts what was written. A passing whose id is unknown or whose write fails is left out; the
// others still go through.
void CDMPassingList::OnModifyPassings(CMessage& message)
{
    if (m_file < 0)
        return;
    uint32_t echoed = 0;
    int32_t count = 0;
    message.Read(echoed).Read(count);
    std::vector<CDMPassing> written;
    for (int32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint32_t id = 0;
        message.Read(id);
        CDMPassing passing(id);
        // The stored record is read first, so fields the message does not set keep their values.
        const bool held = id < m_count && ReadRecord(id, passing);
        const CDMPassing old = passing;
        // Read even when the id is not held: the next passing in the message starts only after
        // this one's bytes.
        passing.Serialize(message, true);
        passing.m_id = id;
        if (message.IsReadFailed() || !held)
            continue;
        // The transponder of a decoder passing stays.
        if (passing.GetKind() == CBasePassing::kKindTransponder)
            passing.m_transponder = old.m_transponder;
        CTTBuffer record(CDMPassing::kRecordSize);
        passing.WriteRecord(record);
        if (!WriteAt(RecordOffset(id), record, "a changed record"))
            continue;
        char text[256];
        std::snprintf(
            text, sizeof text, "Passing %u modified [TX=%u]: b=0x%02x (0x%02x), cb=0x%02x (0x%02x), dRTC=%s, dUTC=%s",
            static_cast<unsigned>(id), static_cast<unsigned>(passing.GetTransponder()),
            static_cast<unsigned>(passing.m_bits), static_cast<unsigned>(old.m_bits),
            static_cast<unsigned>(passing.m_calculatedBits), static_cast<unsigned>(old.m_calculatedBits & 0xFF),
            Difference(passing.m_rtcTime - old.m_rtcTime).c_str(),
            Difference(passing.m_utcTime - old.m_utcTime).c_str());
        m_manager.WriteLog("passingmodify", text, 100, 0);
        std::vector<CDMRun*> runs;
        m_manager.CollectRunsWithPassing(id, runs);
        for (CDMRun* run : runs) {
            // A copy for each run, so that whatever one run alters in it reaches neither the next
            // run nor the broadcast.
            CDMPassing offered = passing;
            run->ModifyPassing(offered);
        }
        written.push_back(passing);
    }
    CMessage broadcast(PASSINGS_CHANGED, 0, 0, 0);
    broadcast.SetContext(message.GetContext());
    // The first value of the request goes back as it came, followed by the number actually
    // written, which can be 0.
    broadcast.Write(echoed).Write(static_cast<uint32_t>(written.size()));
    for (CDMPassing& passing : written)
        passing.Serialize(broadcast, false);
    m_manager.Broadcast(broadcast);
}

// Appends the raw records from first to last, both included, to the buffer and returns how many.
// Bounds past the end are pulled in: with 10 records, 4 to 0xFFFFFFFF gives records 4 to 9, and 12
// to 20 gives record 9 alone.
uint32_t CDMPassingList::ReadRange(uint32_t first, uint32_t last, CTTBuffer& buffer)
{
    if (m_file < 0 || m_count == 0)
        return 0;
    if (last == 0xFFFFFFFF || last > m_count - 1)
        last = m_count - 1;
    if (first > last)
        first = last;
    const uint32_t count = last - first + 1;
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * CDMPassing::kRecordSize);
    const ssize_t n = ::pread(m_file, bytes.data(), bytes.size(), static_cast<off_t>(RecordOffset(first)));
    if (n < 0)
        return 0;
    // A short read counts only whole records, so no partial record reaches the buffer.
    const uint32_t whole = static_cast<uint32_t>(static_cast<size_t>(n) / CDMPassing::kRecordSize);
    buffer.WriteRaw(bytes.data(), whole * CDMPassing::kRecordSize);
    return whole;
}

}  // namespace ravelo
