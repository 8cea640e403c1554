// Restoring a 200 MB compressed file list of an older version (stream inflate under the cap,
// every count, length and name checked, then the entries written), beside the same file read by
// zlib's gzread into a discarded buffer in the same run.
// Run: LegacyRestoreBench [--benchmark_filter=...]; the files lie in $TMPDIR.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Libraries/SetupPage/LegacyBackupReader.h"

namespace {

using namespace ravelo;
namespace fs = std::filesystem;

// Both benchmarks work on one fixture file that is built on first use, outside the timed loops,
// and removed with its directory tree at process exit. The restore benchmark writes entries into
// the fixture's staging directory, while the gzread one only inflates and drops the bytes. Both
// divide by the same unpacked size, so their throughputs compare directly.
constexpr size_t kEntries = 200;
constexpr size_t kEntryBytes = 1 << 20;

std::string Root()
{
    // An empty TMPDIR counts as unset, and the process id keeps two runs at the same time out of
    // each other's directory.
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ravelo-legacyrestorebench-" +
           std::to_string(::getpid());
}

// Shifts put the low byte first whatever the host's byte order: 200 is written as C8 00 00 00.
void PutU32(gzFile out, uint32_t value)
{
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    gzwrite(out, bytes, 4);
}

// 200 entries of 1 MiB of passing-like records: compressible about three to one.
struct SFile {
    SFile() : root(Root()), path(root + "/season.backup"), staging(root + "/Data/RestoreBackup")
    {
        fs::create_directories(staging);
        gzFile out = gzopen(path.c_str(), "wb");
        PutU32(out, 0);
        PutU32(out, kEntries);
        // The fixed seed gives the same content on each run, so compressed size and inflate work
        // stay comparable.
        std::mt19937 random(7);
        std::vector<unsigned char> content(kEntryBytes);
        for (size_t i = 0; i < kEntries; ++i) {
            std::string name = "Passings" + std::to_string(i) + ".data";
            PutU32(out, static_cast<uint32_t>(name.size()));
            gzwrite(out, name.data(), static_cast<unsigned>(name.size()));
            for (size_t b = 0; b < content.size(); ++b)
                content[b] = static_cast<unsigned char>((b % 16 < 8) ? b % 16 : random() % 16);
            PutU32(out, kEntryBytes);
            gzwrite(out, content.data(), static_cast<unsigned>(content.size()));
        }
        gzclose(out);
    }
    ~SFile()
    {
        // The error_code overload reports a failed removal without throwing, which would end the
        // process if it happened in a destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Declared ahead of path and staging because members are initialised in this order and both
    // are built from root.
    std::string root;
    std::string path;
    std::string staging;
};

SFile& File()
{
    static SFile file;
    return file;
}

// Per entry two 4-byte lengths and 16 bytes for the longest name, Passings100.data. Shorter names
// and the 8-byte file header make this 102 bytes more than the real 209,719,898, too little to
// show in the rate.
constexpr int64_t kUnpacked = static_cast<int64_t>(kEntries * (kEntryBytes + 8 + 16));

void BM_RestoreCompressedFileList(benchmark::State& state)
{
    SFile& file = File();
    for (auto _ : state) {
        LegacyRestoreResult result = CLegacyBackupReader::ReadCompressedFileList(file.path, false, file.staging);
        // A restore that fails or reports other than 200 paths is shown as an error, not as a fast
        // time.
        if (!result.Ok() || result.reportedPaths.size() != kEntries)
            state.SkipWithError("restore failed");
    }
    state.SetBytesProcessed(state.iterations() * kUnpacked);
}
BENCHMARK(BM_RestoreCompressedFileList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_Gzread(benchmark::State& state)
{
    SFile& file = File();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        gzFile in = gzopen(file.path.c_str(), "rb");
        int n = 0;
        while ((n = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            benchmark::DoNotOptimize(buffer.data());
        gzclose(in);
    }
    state.SetBytesProcessed(state.iterations() * kUnpacked);
}
BENCHMARK(BM_Baseline_Gzread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
