// The server's key/value store: SetValue and GetValue of 1 KB and 6 MB values, each outside a
// transaction (every write its own commit, synced to disk) and inside one (a commit every 64
// writes); every write changes the value it replaces. Beside each, the baseline: the same work through direct sqlite3 calls (one prepared
// statement per operation, the value bound as a blob, padded to the same length; no existence
// query, no reports). Each reports operations per second ("items_per_second") and bytes per
// second. The store file lies in $TMPDIR.

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/TTBuffer.h"
#include "server/DBLayer.h"

namespace {

using namespace ravelo;

// Four benchmark functions time writes and reads of one table, two through CDBLayer and two
// through bare sqlite3 calls, with the same keys, sizes and commit rhythm. Sizes gives each of
// them a payload length as range(0) and a transaction flag as range(1). A call opens a new store
// file through StorePath, runs its timed loop and passes the payload length to ReportRates. The
// read benchmarks fill the keys before timing starts, and main deletes the folder after the last
// run.
constexpr int kKeys = 8;
constexpr int kWritesPerCommit = 64;

std::string Folder()
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ravelo-bench-" +
           std::to_string(::getpid());
}

std::string StorePath(const char* name)
{
    const std::string folder = Folder();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    // Google Benchmark may call a function several times while it settles the iteration count, so
    // each call has to start from an empty store. The journal goes too, since SQLite could take a
    // leftover one for an interrupted commit and roll it back into the new file.
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-journal");
    return path;
}

// Eight keys in rotation: i = 0 gives run1073741824, i = 7 gives run1073741831, and i = 8 gives
// the first again, so a loop's ninth write is the first to replace a value.
std::string Key(int64_t i) { return "run" + std::to_string(0x40000000 + i % kKeys); }

// The padded length the layer stores for a value of n bytes.
size_t Padded(size_t n) { return n + 4096 - n % 4096; }

// Each write differs from the value it replaces: the engine skips a write that changes nothing.
void Stamp(void* value, int64_t i) { std::memcpy(value, &i, sizeof i); }

void ReportRates(benchmark::State& state, size_t bytes)
{
    state.SetItemsProcessed(state.iterations());
    // bytes is the payload without padding: a 1 KB value counts as 1024 bytes although 4096 are
    // stored, on both sides of the comparison.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// --- The layer ------------------------------------------------------------------------

std::unique_ptr<CDBLayer> OpenLayer(const char* name)
{
    std::unique_ptr<CDBLayer> layer = CreateDBLayer(nullptr, "sqlite", StorePath(name), "", "", "", 0);
    if (layer != nullptr)
        layer->CreateTable("file");
    return layer;
}

void LayerSet(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const bool transaction = state.range(1) != 0;
    std::unique_ptr<CDBLayer> layer = OpenLayer("layer-set.data");
    if (layer == nullptr) {
        state.SkipWithError("no store");
        return;
    }
    const std::string content(size, 'v');
    int64_t i = 0;
    if (transaction)
        (void)layer->BeginTransaction();
    for (auto _ : state) {
        CTTBuffer value(static_cast<uint32_t>(size));
        value.WriteRaw(content.data(), static_cast<uint32_t>(size));
        // Overwrites the first eight bytes, so write 8, which lands on the key of write 0, differs
        // from it there.
        Stamp(value.GetData(), i);
        if (!layer->SetValue("file", Key(i), value))
            state.SkipWithError("write failed");
        // i must advance once per write on either path. With a transaction the condition itself
        // increments it, and the commits at 64, 128 and so on fall inside the timing. Without one,
        // && stops before ++i and the else branch counts.
        if (transaction && ++i % kWritesPerCommit == 0) {
            (void)layer->CommitTransaction();
            (void)layer->BeginTransaction();
        } else if (!transaction) {
            ++i;
        }
    }
    // Commits what is left after the last full group, outside the timing: 100 writes leave 36 for
    // here.
    if (transaction)
        (void)layer->CommitTransaction();
    ReportRates(state, size);
}

void LayerGet(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const bool transaction = state.range(1) != 0;
    std::unique_ptr<CDBLayer> layer = OpenLayer("layer-get.data");
    if (layer == nullptr) {
        state.SkipWithError("no store");
        return;
    }
    const std::string content(size, 'v');
    // All eight keys are stored up front, so that any Key(i) in the timed loop has a value to
    // find.
    for (int k = 0; k < kKeys; ++k) {
        CTTBuffer value(static_cast<uint32_t>(size));
        value.WriteRaw(content.data(), static_cast<uint32_t>(size));
        (void)layer->SetValue("file", Key(k), value);
    }
    if (transaction)
        (void)layer->BeginTransaction();
    int64_t i = 0;
    for (auto _ : state) {
        CTTBuffer value(1024);
        // The length is looked at only after a successful read. It is 4096 for 1024 bytes and
        // 6295552 for 6291456, since an exact multiple of 4096 still gains a whole block.
        if (!layer->GetValue("file", Key(i++), value) || value.GetLength() != Padded(size))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(value.GetData());
    }
    if (transaction)
        (void)layer->CommitTransaction();
    ReportRates(state, size);
}

// --- The baseline: sqlite3 directly ----------------------------------------------------

sqlite3* OpenDirect(const char* name)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(StorePath(name).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return nullptr;
    // The journal mode and full syncing are set explicitly, so the baseline does not depend on the
    // defaults SQLite was built with.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    // Without IF NOT EXISTS this relies on StorePath having removed the previous file.
    sqlite3_exec(db, "CREATE TABLE file (key TEXT PRIMARY KEY, value BLOB)", nullptr, nullptr, nullptr);
    return db;
}

bool DirectSet(sqlite3* db, const std::string& key, const std::vector<char>& padded)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO file(key, value) VALUES(?, ?)", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // SQLITE_STATIC means SQLite makes no copy: key and padded must stay alive and unchanged until
    // the statement is finalized, which happens before the return.
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_blob(stmt, 2, padded.data(), static_cast<int>(padded.size()), SQLITE_STATIC);
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return done;
}

void DirectSetBench(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const bool transaction = state.range(1) != 0;
    sqlite3* db = OpenDirect("direct-set.data");
    if (db == nullptr) {
        state.SkipWithError("no store");
        return;
    }
    const std::string content(size, 'v');
    int64_t i = 0;
    if (transaction)
        sqlite3_exec(db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        // The same copy and zero padding the layer makes.
        std::vector<char> padded(Padded(size), '\0');
        // Only size bytes are copied; the zeros behind them stay as padding, 3072 of them for 1
        // KB.
        std::memcpy(padded.data(), content.data(), size);
        Stamp(padded.data(), i);
        if (!DirectSet(db, Key(i), padded))
            state.SkipWithError("write failed");
        if (transaction && ++i % kWritesPerCommit == 0) {
            sqlite3_exec(db, "COMMIT TRANSACTION;", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
        } else if (!transaction) {
            ++i;
        }
    }
    if (transaction)
        sqlite3_exec(db, "COMMIT TRANSACTION;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ReportRates(state, size);
}

void DirectGetBench(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const bool transaction = state.range(1) != 0;
    sqlite3* db = OpenDirect("direct-get.data");
    if (db == nullptr) {
        state.SkipWithError("no store");
        return;
    }
    std::vector<char> padded(Padded(size), '\0');
    std::memset(padded.data(), 'v', size);
    for (int k = 0; k < kKeys; ++k)
        DirectSet(db, Key(k), padded);
    if (transaction)
        sqlite3_exec(db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
    int64_t i = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM file WHERE key = ?", -1, &stmt, nullptr);
        // A named local, because the binding keeps only the pointer and the text must outlive the
        // step.
        const std::string key = Key(i++);
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_STATIC);
        std::vector<char> value;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const char* blob = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
            // Copied out before sqlite3_finalize, which invalidates the blob pointer. With no row,
            // value stays empty and fails the length check below, as Padded(size) is larger than
            // size.
            value.assign(blob, blob + sqlite3_column_bytes(stmt, 0));
        }
        sqlite3_finalize(stmt);
        if (value.size() != Padded(size))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(value.data());
    }
    if (transaction)
        sqlite3_exec(db, "COMMIT TRANSACTION;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ReportRates(state, size);
}

// Sizes 1 KB and 6 MB; 0 outside a transaction, 1 inside.
void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t size : {int64_t{1024}, int64_t{6} * 1024 * 1024})
        for (int64_t transaction : {0, 1})
            b->Args({size, transaction});
    // Rates go by wall time, because waiting for the disk during a sync uses hardly any CPU time.
    b->ArgNames({"bytes", "transaction"})->UseRealTime();
}

}  // namespace

BENCHMARK(LayerSet)->Apply(Sizes);
BENCHMARK(DirectSetBench)->Apply(Sizes);
BENCHMARK(LayerGet)->Apply(Sizes);
BENCHMARK(DirectGetBench)->Apply(Sizes);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The error_code overload reports a failed removal without throwing, so cleanup cannot change
    // the exit code.
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    return 0;
}
