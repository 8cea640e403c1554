// The data manager on a large folder (1,000 events, a competitor database of 20,000 competitors in
// one stored value, 100 tracks with 8 timelines and 8 sections each, 100 merges), each figure
// beside a baseline measured in the same run:
//   - the full data set (message 3): its size and the time to answer it; baseline: copying an
//     answer of the same bytes into a new buffer, the least any answer costs;
//   - SaveAllModified with every list and the database's value modified: its time; baseline: the
//     same bytes written as the data manager writes them (each list file whole to a temporary
//     file, fsync, rename) and the value put into a plain sqlite3 table in one transaction;
//   - the stall of the module thread: the longest timer step that saves, beside a timer step
//     with nothing to save.
// Run: DataManagerListsBench [rounds]; the folder lies in $TMPDIR.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Message.h"
#include "server/DMEventList.h"
#include "server/DataManager.h"
#include "tests/support/BoundModule.h"

namespace {

using namespace ravelo;
using Clock = std::chrono::steady_clock;

// Source module of every request Send makes. The constructor subscribes under the same source, so
// the manager sees one and the same client throughout.
constexpr uint16_t kClient = 0x38;
constexpr int kEvents = 1000;
constexpr int kDatabaseCompetitors = 20000;
constexpr int kTracks = 100;
constexpr int kMerges = 100;
// Timelines per track and sections per track alike: 100 tracks make 800 of each. It also bounds
// the ids Fill hands out, 0x0A00 to 0x0A07 for the timelines.
constexpr int kChildren = 8;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// An unset and an empty TMPDIR both fall back to /tmp. The process id keeps runs going on side by
// side apart, for instance /tmp/ravelo-dmbench-4711/. The closing slash is needed: main appends
// "Data/" without one, and it removes this whole folder at its end.
std::string Folder()
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ravelo-dmbench-" +
           std::to_string(::getpid()) + "/";
}

// Drives a data manager in the calling thread: requests go straight into HandleMessage, with no
// link between, so a figure holds the manager's own work. The members are public because main also
// calls SaveAllModified and OnTimer directly.
class Bench {
public:
    explicit Bench(const std::string& shared) : m_manager(shared)
    {
        // Bound before OnInitialize, so the manager is already attached to m_sent when it starts.
        // The module id and the two ones are the same address that Send writes into its requests.
        m_sent.Bind(m_manager, CDataManager::kModuleId, 1, 1);
        m_manager.SetMaxLogPriority(0);
        m_manager.OnInitialize();
        Send(DATA_SUBSCRIBE, [](CMessage& m) { m.Write(static_cast<uint32_t>(1)).Write(CDataManager::kProtocol); });
    }

    // Hands one request to the manager and returns its answer, which the caller then owns. fill
    // writes only the body.
    std::unique_ptr<CMessage> Send(uint16_t type, const std::function<void(CMessage&)>& fill)
    {
        CMessage request(type, CDataManager::kModuleId, 1, 1);
        request.SetSource(kClient, 2, 2);
        fill(request);
        // Writing leaves the position at the end of the body; the handler has to read from its
        // start.
        request.Rewind();
        std::unique_ptr<CMessage> reply(m_manager.HandleMessage(&request));
        // Drops what the manager sent on the side. Fill alone makes 2,821 requests (1,700 for
        // tracks and their children, 1,000 events, 100 merges, 1 subscription, 20 competitor
        // batches), and their messages would otherwise pile up in memory.
        m_sent.Clear();
        return reply;
    }

    // Goes from the tracks to what refers to them. Ids are not read from the answers but worked
    // out from the order of adding, so this counts on a folder that was empty before and on adds
    // that are not reordered.
    void Fill()
    {
        for (int t = 0; t < kTracks; ++t) {
            CBaseTrack track;
            track.m_name = "Track " + std::to_string(t);
            track.m_venue = "Venue";
            Send(TRACK_ADD, [&](CMessage& m) { track.Serialize(m, false); });
            // The first track added is taken to have id 1, so t = 0 gives 1 and t = 99 gives 100.
            // The children below name their track by it.
            const uint32_t id = static_cast<uint32_t>(t + 1);
            for (int k = 0; k < kChildren; ++k) {
                CBaseTimeline timeline;
                // The same eight ids in each track; the track id written ahead of the timeline
                // tells them apart.
                timeline.m_id = static_cast<uint32_t>(0x0A00 + k);
                timeline.m_order = static_cast<uint8_t>(k);
                timeline.m_name = "Line";
                Send(TIMELINE_ADD, [&](CMessage& m) {
                    m.Write(id);
                    timeline.Serialize(m, false);
                });
                CBaseSection section;
                section.m_uniqueId = static_cast<uint8_t>(k);
                // A section starts at the timeline of its own turn and ends at the next id: for k
                // = 0 from 0x0A00 to 0x0A01.
                section.m_entryTimelineId = timeline.m_id;
                section.m_exitTimelineId = timeline.m_id + 1;
                section.m_order = static_cast<uint8_t>(k);
                section.m_name = "Sector";
                Send(SECTION_ADD, [&](CMessage& m) {
                    m.Write(id);
                    section.Serialize(m, false);
                });
            }
        }
        for (int e = 0; e < kEvents; ++e) {
            CBaseEvent event;
            event.m_name = "Event " + std::to_string(e);
            event.m_description = "A meeting of the season";
            // Spreads the events evenly over the tracks: event 0 and event 100 both lie on track
            // 1, event 99 on track 100, which makes ten events a track.
            event.m_trackId = static_cast<uint32_t>(1 + e % kTracks);
            event.m_textLines.assign(5, "value");
            Send(EVENT_ADD, [&](CMessage& m) { event.Serialize(m, false); });
        }
        for (int g = 0; g < kMerges; ++g) {
            CBaseMerge merge;
            merge.m_name = "Merge " + std::to_string(g);
            // One merge for each of the first hundred event ids, 0x80000001 up to 0x80000064.
            merge.m_eventId = 0x80000001u + static_cast<uint32_t>(g);
            merge.m_runIds = {0x40000001, 0x40000002, 0x40000003};
            Send(MERGE_ADD, [&](CMessage& m) { merge.Serialize(m, false); });
        }
        Send(EVENT_SUBSCRIBE, [](CMessage& m) { m.Write(CDMEventList::kDatabaseId); });
        // Twenty messages of 1,000 competitors. The division drops a remainder, so
        // kDatabaseCompetitors has to stay a multiple of 1,000 for the printed count to be true.
        for (int batch = 0; batch < kDatabaseCompetitors / 1000; ++batch) {
            Send(COMPETITOR_ADD, [&](CMessage& m) {
                // The count goes ahead of the competitors and must equal the turns of the loop
                // below, as the reader has nothing else to tell it where the list ends.
                m.Write(CDMEventList::kDatabaseId).Write(static_cast<uint32_t>(1000));
                for (int i = 0; i < 1000; ++i) {
                    CBaseCompetitor c;
                    // Numbers run on across the batches: batch 3, i = 5 gives number 3005,
                    // registration REG3005 and transponder 103005, so none occurs twice.
                    c.m_number = std::to_string(batch * 1000 + i);
                    c.m_firstName = "First";
                    c.m_lastName = "Last";
                    c.m_registration = "REG" + c.m_number;
                    c.m_class = "Open";
                    c.m_transponders = {static_cast<uint32_t>(100000 + batch * 1000 + i)};
                    c.m_additional.assign(10, "");
                    c.Serialize(m, false);
                }
            });
        }
    }

    // One change per list and one competitor of the database: everything is written again.
    void ModifyAll()
    {
        CBaseTrack track;
        track.m_name = "Track 0";
        Send(TRACK_MODIFY, [&](CMessage& m) { track.Serialize(m, false); });
        CBaseEvent event;
        event.m_id = 0x80000001;
        event.m_name = "Event 0";
        Send(EVENT_MODIFY, [&](CMessage& m) { event.Serialize(m, false); });
        Send(MERGE_SUBSCRIBE, [](CMessage& m) { m.Write(CBaseMerge::kMergeIdBit); });
        Send(COMPETITOR_MODIFY, [&](CMessage& m) {
            CBaseCompetitor c;
            c.m_id = 0;
            c.m_number = "0";
            c.m_additional.assign(10, "");
            m.Write(CDMEventList::kDatabaseId).Write(static_cast<uint32_t>(1));
            c.Serialize(m, false);
        });
    }

    CDataManager m_manager;
    test::SentMessages m_sent;
};

// The error_code overload does not throw; a file that is missing or cannot be read counts as 0
// bytes.
uint64_t FileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// The baseline save: each file whole, as the list files are replaced, and one value in sqlite3.
double BaselineSave(sqlite3* db, const std::string& folder,
                    const std::vector<std::pair<std::string, std::string>>& files, const std::vector<char>& value)
{
    // The clock covers the file writes and the transaction. The caller has read the bytes and the
    // value beforehand, so reading them is not part of the figure.
    const auto start = Clock::now();
    for (const auto& [name, bytes] : files) {
        ReplaceFileAtomically(folder + name, 0644, [&](const std::string& temporary) {
            // There is no O_CREAT, so the temporary file must already exist when
            // ReplaceFileAtomically calls this.
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC);
            const bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            if (fd >= 0)
                ::close(fd);
            // A failed open and a short write are both reported as EIO; 0 means the file was
            // written whole.
            return ok ? 0 : EIO;
        });
    }
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    // The key is the table's primary key, so each round replaces the one row and the table does
    // not grow with the rounds.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO file(key, value) VALUES('event80000000', ?)", -1, &statement,
                       nullptr);
    // SQLITE_STATIC makes sqlite3 use the caller's bytes without a copy of its own; value must
    // stay unchanged until the statement is finalized, as it does here.
    sqlite3_bind_blob(statement, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return Ms(Clock::now() - start);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, n);
        std::fclose(file);
    }
    return bytes;
}

// The database's stored value as the data manager wrote it.
std::vector<char> StoredValue(const std::string& store)
{
    // Stays empty when the store cannot be opened, the query fails or the key has no row: the
    // chain of conditions stops at the first failure, and a column is read only once a row is
    // there.
    std::vector<char> value;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM file WHERE key = 'event80000000'", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        // The blob belongs to the statement and is gone once that is finalized, hence the copy
        // into value first.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        value.assign(bytes, bytes + sqlite3_column_bytes(statement, 0));
    }
    // Both calls accept null, so they can run after any failure above. The statement goes first,
    // because sqlite3_close refuses a connection that still has one open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// Takes a copy, so the caller's order stays as it was. An even count gives the upper of the two
// middle values: of 4 it is the third smallest.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, so the loops below run at least
    // once.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string shared = Folder();
    std::filesystem::create_directories(shared);
    // Every timer step saves what is modified.
    ::setenv("RAVELO_DATA_SAVE_MS", "0", 1);
    {
        // Made after the save interval is set in the environment, and gone at the end of this
        // block, before the folder is removed.
        Bench bench(shared);
        const auto fillStart = Clock::now();
        bench.Fill();
        std::printf("folder filled in %.0f ms: %d events, %d database competitors, %d tracks, %d merges\n",
                    Ms(Clock::now() - fillStart), kEvents, kDatabaseCompetitors, kTracks, kMerges);

        std::vector<double> answer, copy;
        size_t answerBytes = 0;
        for (int r = 0; r < rounds; ++r) {
            auto start = Clock::now();
            std::unique_ptr<CMessage> reply = bench.Send(DATA_FULL_SET, [](CMessage&) {});
            answer.push_back(Ms(Clock::now() - start));
            answerBytes = reply->GetLength();
            start = Clock::now();
            // Made inside the timed stretch, so that getting its memory counts towards the copy as
            // well.
            CTTBuffer same(4096);
            same.WriteRaw(reply->GetData(), reply->GetLength());
            copy.push_back(Ms(Clock::now() - start));
        }
        std::printf("full data set: %zu bytes, answered in %.2f ms; baseline copy of the same bytes %.2f ms\n",
                    answerBytes, Median(answer), Median(copy));

        std::vector<double> save, baseline;
        const std::string data = shared + "Data/";
        sqlite3* db = nullptr;
        // The baseline's database lies beside the manager's files, so both saves go to the same
        // file system. sqlite3 creates the file but not the folder: Data/ must be there by now.
        sqlite3_open((data + "baseline.db").c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS file (key TEXT PRIMARY KEY, value BLOB)", nullptr, nullptr,
                     nullptr);
        for (int r = 0; r < rounds; ++r) {
            // Outside the clock, and needed in each round: the save before has left nothing
            // modified.
            bench.ModifyAll();
            const auto start = Clock::now();
            bench.m_manager.SaveAllModified();
            save.push_back(Ms(Clock::now() - start));
            std::vector<std::pair<std::string, std::string>> files;
            // Read after the save, so the baseline writes the bytes the manager has just written.
            // The prefix keeps it from replacing the manager's own lists.
            for (const char* name : {"Tracks.data", "Events.data", "Merges.data", "FieldInfo.data"})
                files.emplace_back(std::string("baseline-") + name, ReadBytes(data + name));
            const std::vector<char> value = StoredValue(data + "Objects.data");
            if (r == 0)
                std::printf("  the database's value: %zu bytes\n", value.size());
            baseline.push_back(BaselineSave(db, data, files, value));
        }
        sqlite3_close(db);
        std::printf("SaveAllModified (everything modified): %.1f ms; baseline same files and value %.1f ms\n",
                    Median(save), Median(baseline));
        std::printf("  files: Tracks.data %llu, Events.data %llu, Merges.data %llu bytes\n",
                    static_cast<unsigned long long>(FileSize(data + "Tracks.data")),
                    static_cast<unsigned long long>(FileSize(data + "Events.data")),
                    static_cast<unsigned long long>(FileSize(data + "Merges.data")));

        // A timer step saves once the tick moved past the last save.
        const auto tickMoves = [&] {
            // Spins instead of sleeping, and returns at once when the tick has already moved on.
            while (CDataManager::GetTick() == bench.m_manager.GetLastSaveTick()) {
            }
        };
        // The saving step is judged by its worst round, as one long step is what holds up the
        // module; the idle step by its median.
        double stall = 0;
        std::vector<double> idle;
        for (int r = 0; r < rounds; ++r) {
            bench.ModifyAll();
            tickMoves();
            auto start = Clock::now();
            bench.m_manager.OnTimer();
            stall = std::max(stall, Ms(Clock::now() - start));
            bench.m_sent.Clear();
            // The step above has just saved, so the tick must move again. Otherwise the idle step
            // could end at the tick check and not measure a pass that finds nothing modified.
            tickMoves();
            start = Clock::now();
            bench.m_manager.OnTimer();
            idle.push_back(Ms(Clock::now() - start));
            bench.m_sent.Clear();
        }
        std::printf(
            "module-thread stall: longest timer step saving everything %.1f ms; baseline timer step "
            "saving nothing modified %.3f ms\n",
            stall, Median(idle));
    }
    // By now the manager is destroyed and the baseline's database closed, so nothing here still
    // writes into the folder.
    std::filesystem::remove_all(shared);
    return 0;
}
