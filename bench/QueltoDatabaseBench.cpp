// QueltoSDK's SQLite layer on its key/value tables, each figure beside the same statements on the
// raw sqlite3 API (select the key, then insert or update the padded value; select a value and copy
// it out), in the same round:
//   10,000 PutValue of 10 KiB, each its own transaction;
//   the same 10,000 keys again in one transaction (updates of their rows);
//   10,000 GetValue of those values.
// The files lie below /dev/shm when it is there, so that the figures show the layer and the engine,
// not the disk's sync.
#include <sqlite3.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/SQLiteKeyValue.h"
#include "sdk/core/Message.h"
#include "sdk/core/SQLiteLayer.h"

using namespace ravelo::bench;

namespace {

// The report titles in main spell out 10,000 and 10 KiB as plain text, so a change to either
// constant needs those titles changed with it.
constexpr int kValues = 10000;
constexpr uint32_t kValueBytes = 10 * 1024;

// Takes /dev/shm if it is writable, else TMPDIR, else /tmp. mkdtemp overwrites the six X
// characters in place, which is why the pattern is a writable string. An empty result means that
// no folder was made, and main stops on it.
std::string Folder()
{
    const char* shm = "/dev/shm";
    const char* root =
        ::access(shm, W_OK) == 0 ? shm : (std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp");
    std::string pattern = std::string(root) + "/quelto-dbbench-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

std::string Key(int i) { return "value" + std::to_string(i); }

// The raw engine doing what PutValue and GetValue do.
class CRawStore {
public:
    // The table has the name and role of the one RunLayer creates through the layer. The primary
    // key gives it an index, so the select in Put and Get is an index look-up and not a scan of
    // 10,000 rows.
    explicit CRawStore(const std::string& file)
    {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(m_db, "CREATE TABLE file (key TEXT PRIMARY KEY, value BLOB)", nullptr, nullptr, nullptr);
    }
    // sqlite3_close refuses to close while a statement is still open, so Put and Get each finalize
    // theirs before they return.
    ~CRawStore() { sqlite3_close(m_db); }
    void Exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    // Expects the value already padded. Outside an open transaction the write commits by itself,
    // which is what the one-by-one figure measures.
    bool Put(const std::string& key, const std::vector<uint8_t>& padded)
    {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT `key` FROM file WHERE key=?", -1, &select, nullptr);
        // SQLITE_STATIC makes SQLite keep the pointer without a copy, so the key and the padded
        // bytes must outlive their statements. Both belong to the caller and do.
        sqlite3_bind_text(select, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        const bool exists = sqlite3_step(select) == SQLITE_ROW;
        // The select ends before the write starts, so no read is left open on the row that is
        // about to change.
        sqlite3_finalize(select);
        sqlite3_stmt* write = nullptr;
        // Both texts take the value as parameter 1 and the key as parameter 2, so the binds below
        // serve either one.
        sqlite3_prepare_v2(m_db,
                           exists ? "UPDATE file SET value=? WHERE key=?" : "INSERT INTO file(value, key) VALUES(?, ?)",
                           -1, &write, nullptr);
        sqlite3_bind_blob(write, 1, padded.data(), static_cast<int>(padded.size()), SQLITE_STATIC);
        sqlite3_bind_text(write, 2, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        const bool done = sqlite3_step(write) == SQLITE_DONE;
        sqlite3_finalize(write);
        return done;
    }
    // A key without a row leaves the output as it came in and returns its old size, so the caller
    // passes an empty vector to have a miss count as 0 bytes.
    size_t Get(const std::string& key, std::vector<uint8_t>& out)
    {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT value FROM file WHERE key = ?", -1, &select, nullptr);
        sqlite3_bind_text(select, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(select) == SQLITE_ROW) {
            // The blob pointer belongs to the statement and dies with it, hence the copy before
            // sqlite3_finalize.
            const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(select, 0));
            out.assign(bytes, bytes + sqlite3_column_bytes(select, 0));
        }
        sqlite3_finalize(select);
        return out.size();
    }

private:
    sqlite3* m_db = nullptr;
};

// The three times are milliseconds. Once ok is false it stays false, because each later result is
// joined to it with &&.
struct SRound {
    double putEach = 0, putOne = 0, get = 0;
    bool ok = true;
};

SRound RunLayer(const std::string& folder)
{
    SRound round;
    quelto::CSQLiteLayer layer(nullptr);
    const std::string file = folder + "/layer.db";
    // A file left from the round before would turn the first pass of inserts into updates. In the
    // first round there is nothing to remove and the result is ignored.
    std::remove(file.c_str());
    if (!layer.Connect(file, "", "", "") || layer.CreateKeyValueTable("file") != SQLITE_OK)
        return SRound{0, 0, 0, false};
    const std::vector<uint8_t> value(kValueBytes, 0x5A);
    // After one failure the && skips PutValue for the remaining keys, so the times of a failed
    // round say nothing about the layer.
    const auto put = [&](int i) {
        quelto::CMessage message;
        message.WriteBlock(value.data(), value.size());
        round.ok = round.ok && layer.PutValue("file", Key(i), message).has_value();
    };
    round.putEach = Millis([&] {
        for (int i = 0; i < kValues; ++i)
            put(i);
    });
    // The keys are those of the first pass, so each put finds its row and updates it, and the
    // 10,000 updates share one commit.
    round.putOne = Millis([&] {
        layer.BeginTransaction();
        for (int i = 0; i < kValues; ++i)
            put(i);
        layer.CommitTransaction();
    });
    size_t bytes = 0;
    round.get = Millis([&] {
        for (int i = 0; i < kValues; ++i) {
            quelto::CMessage message;
            round.ok = round.ok && layer.GetValue("file", Key(i), message).has_value();
            bytes += message.GetBodyLength();
        }
    });
    // GetValue hands back the padding too, so the sum expects three times kKeyValuePadding for
    // each value. Another kValueBytes may need another factor than 3.
    round.ok = round.ok && bytes == static_cast<size_t>(kValues) * 3 * ravelo::platform::kKeyValuePadding;
    return round;
}

SRound RunRaw(const std::string& folder)
{
    SRound round;
    const std::string file = folder + "/raw.db";
    std::remove(file.c_str());
    CRawStore store(file);
    const std::vector<uint8_t> value(kValueBytes, 0x5A);
    // The padding the layer adds, done by hand once per value as the layer does.
    const auto put = [&](int i) {
        // The copy and the zero fill happen inside the timed call, so the raw side pays for its
        // padding as well.
        std::vector<uint8_t> padded(value);
        padded.resize(value.size() + ravelo::platform::KeyValuePaddingFor(kValueBytes), 0);
        round.ok = round.ok && store.Put(Key(i), padded);
    };
    round.putEach = Millis([&] {
        for (int i = 0; i < kValues; ++i)
            put(i);
    });
    round.putOne = Millis([&] {
        store.Exec("BEGIN TRANSACTION;");
        for (int i = 0; i < kValues; ++i)
            put(i);
        store.Exec("COMMIT TRANSACTION;");
    });
    size_t bytes = 0;
    round.get = Millis([&] {
        for (int i = 0; i < kValues; ++i) {
            // A new vector for each key matches the new message on the layer's side. Get reports
            // no failure itself; a missing row shows up only as a short byte sum below.
            std::vector<uint8_t> out;
            bytes += store.Get(Key(i), out);
        }
    });
    round.ok = round.ok && bytes == static_cast<size_t>(kValues) * 3 * ravelo::platform::kKeyValuePadding;
    return round;
}

}  // namespace

int main(int argc, char** argv)
{
    const SArguments arguments(argc, argv);
    const std::string folder = Folder();
    if (folder.empty()) {
        std::fprintf(stderr, "no folder for the files\n");
        return 1;
    }
    CReport report("QueltoSDK SQLite layer, key/value tables");
    for (int round = 0; round < arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round + 1);
        // Layer and raw engine run back to back in one round, so both figures of a pair come from
        // the same state of the machine.
        const SRound layer = RunLayer(folder);
        const SRound raw = RunRaw(folder);
        if (!layer.ok || !raw.ok)
            std::fprintf(stderr, "a value was not stored or read whole\n");
        report.Add("10,000 PutValue of 10 KiB, one by one", "ms", EBetter::kLower, "raw sqlite3, same statements",
                   layer.putEach, raw.putEach);
        report.Add("10,000 PutValue updates, one transaction", "ms", EBetter::kLower, "raw sqlite3, same statements",
                   layer.putOne, raw.putOne);
        report.Add("10,000 GetValue", "ms", EBetter::kLower, "raw sqlite3, same statements", layer.get, raw.get);
    }
    // rmdir removes only an empty folder, so both files go first. Their connections were closed
    // when RunLayer and RunRaw returned.
    std::remove((folder + "/layer.db").c_str());
    std::remove((folder + "/raw.db").c_str());
    ::rmdir(folder.c_str());
    report.Print();
    return 0;
}
