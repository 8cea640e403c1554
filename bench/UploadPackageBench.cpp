// The upload package: writing the run tables of 20 runs x 30 competitors x 50 laps from their
// result views and encoding them (gzip, AES-128-ECB, the 64-character text, ten CRC-32 blocks).
// Beside it the same steps by the simplest direct means over the same bytes: zlib's compress,
// OpenSSL's AES-128-ECB, a plain 3-to-4 loop and ten crc32 calls.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "Libraries/Online/PackageTables.h"
#include "Libraries/Online/PackageWriter.h"
#include "framework/data/BaseRun.h"
#include "tests/views/ViewTestSupport.h"

namespace {

using namespace ravelo;

// Over all runs that makes 20 x 30 x 50 = 30,000 lap rows, by far the largest part of the data.
constexpr int kRuns = 20;
constexpr int kCompetitors = 30;
constexpr int kLaps = 50;

// A run's four views, filled as the server's result views fill them.
struct SRunData {
    CTTView m_results{"lgView_Results", 1, false, 0, false, CParameters()};
    CTTView m_classResults{"lgView_Results", 2, false, 0, false, CParameters()};
    CTTView m_lapTimes{"lgView_LapTimes", 3, false, 0, false, CParameters()};
    CTTView m_lapchart{"lgView_Lapchart", 4, false, 0, false, CParameters()};
    // Declared after the views so that it is destroyed before them: members go in reverse order,
    // and the observer is attached to all four.
    test::CRecordingObserver m_observer;
    CBaseRun m_run;

    explicit SRunData(uint32_t id)
    {
        m_run.m_id = id;
        m_run.m_name = "Run " + std::to_string(id);
        for (CTTView* view : {&m_results, &m_classResults, &m_lapTimes, &m_lapchart})
            m_observer.AttachView(view);
        // The order of these columns must match the order of the cells in the rows below. This one
        // writer fills both the results and the class results.
        const test::CViewWriter results({{"lgHeader_Pos", kCellDWord},
                                         {"lgHeader_No", kCellString},
                                         {"lgHeader_Name", kCellString},
                                         {"lgHeader_Class", kCellString},
                                         {"lgHeader_Laps", kCellInteger},
                                         {"lgHeader_BestTm", kCellZTLTime},
                                         {"lgHeader_Diff", kCellZTLDiff},
                                         {"lgHeader_Gap", kCellZTLDiff}});
        const test::CViewWriter lapTimes(
            {{"lgHeader_ResultID", kCellDWord}, {"lgHeader_Lap", kCellDWord}, {"lgHeader_LapTm", kCellZTLTime}});
        std::vector<test::SRowDef> rows, laps, chart;
        for (uint32_t c = 1; c <= kCompetitors; ++c) {
            const std::string n = std::to_string(c);
            // Cells are given as text whatever the kind of their column. Competitor 7 becomes "7",
            // "7", "Driver 7", "A", "50" and then the three times, which are the same for
            // everyone.
            rows.push_back({c, 1, {n, n, "Driver " + n, "A", std::to_string(kLaps), "61234000", "1500000", "1500000"}});
            // Row ids are c * 1000 + lap, unique as long as there are fewer than 1000 laps.
            // Competitor 7 on lap 12 has row 7012 and the time 61007012, so no two lap times in a
            // run are equal.
            for (uint32_t lap = 1; lap <= kLaps; ++lap)
                laps.push_back(
                    {c * 1000 + lap, 0, {n, std::to_string(lap), std::to_string(61000000 + c * 1000 + lap)}});
        }
        // One lap column and one column for each position, 31 in all; each chart row below has to
        // supply as many cells.
        std::vector<test::SColumnDef> chartColumns = {{"lgHeader_Lap", kCellDWord}};
        for (int p = 1; p <= kCompetitors; ++p)
            chartColumns.push_back({"lgHeader_Res" + std::to_string(p), kCellDWord});
        // Each lap lists competitors 1 to 30 in the same order, a race without overtaking.
        for (uint32_t lap = 1; lap <= kLaps; ++lap) {
            std::vector<std::string> cells = {std::to_string(lap)};
            for (int p = 1; p <= kCompetitors; ++p)
                cells.push_back(std::to_string(p));
            chart.push_back({lap, 0, cells});
        }
        const test::CViewWriter lapchart(chartColumns);
        // Each view is given its columns before its rows.
        results.ApplyLayout(m_results);
        results.ApplyWhole(m_results, {}, rows);
        results.ApplyLayout(m_classResults);
        results.ApplyWhole(m_classResults, {}, rows);
        lapTimes.ApplyLayout(m_lapTimes);
        lapTimes.ApplyWhole(m_lapTimes, {}, laps);
        lapchart.ApplyLayout(m_lapchart);
        lapchart.ApplyWhole(m_lapchart, {}, chart);
    }
};

// Built once, on the first call, and shared by every benchmark. The runs are held by pointer
// because their observers are attached to the views inside them, which must not move as the vector
// grows.
std::vector<std::unique_ptr<SRunData>>& Runs()
{
    static std::vector<std::unique_ptr<SRunData>> runs = [] {
        std::vector<std::unique_ptr<SRunData>> made;
        // The run ids go from 0x40000001 to 0x40000014.
        for (int i = 0; i < kRuns; ++i)
            made.push_back(std::make_unique<SRunData>(0x40000001u + static_cast<uint32_t>(i)));
        return made;
    }();
    return runs;
}

// The common work of both package benchmarks and of TableBytes(), so all three deal with the same
// tables.
void WriteRunTables(CPackageWriter& writer)
{
    // The count announced here must equal the number of blocks written in the loop; Runs() holds
    // exactly kRuns entries.
    writer.BeginTable(15, kRuns);
    DeclareRunColumns(writer);
    for (const auto& run : Runs())
        WriteRunBlock(writer, run->m_run, {&run->m_results, &run->m_classResults, &run->m_lapTimes, &run->m_lapchart},
                      nullptr, 0);
    writer.EndTable();
}

const SPackageCipher& Cipher()
{
    // The cipher is declared first because the initialiser of the second static fills it, once for
    // the whole program. Key and alphabet have to stay the same as kKey and kAlphabet in the
    // baseline, or the two sides would no longer do the same work.
    static SPackageCipher cipher;
    static const bool parsed = ParsePackageCipher(
        "000102030405060708090A0B0C0D0E0F", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", cipher);
    (void)parsed;
    return cipher;
}

// The written tables, as the baselines get them.
const std::string& TableBytes()
{
    // Taken without calling Encode, so these are the plain tables. The bytes are copied into a
    // string because the writer ends with the lambda.
    static const std::string bytes = [] {
        CPackageWriter writer;
        WriteRunTables(writer);
        return std::string(writer.Written());
    }();
    return bytes;
}

// A new writer for each iteration, so its creation and the writing of the tables are timed along
// with the encoding.
void BM_PackageBuildAndEncode(benchmark::State& state)
{
    for (auto _ : state) {
        CPackageWriter writer;
        WriteRunTables(writer);
        if (!writer.Encode(Cipher()))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(writer.GetBuffer());
    }
    // Counts the plain table bytes, not the encoded size, as the other two benchmarks do; only so
    // can their bytes per second be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TableBytes().size()));
}
BENCHMARK(BM_PackageBuildAndEncode)->Unit(benchmark::kMillisecond);

// The same loop without Encode: the difference from the benchmark above is the cost of encoding.
void BM_PackageBuildOnly(benchmark::State& state)
{
    for (auto _ : state) {
        CPackageWriter writer;
        WriteRunTables(writer);
        benchmark::DoNotOptimize(writer.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TableBytes().size()));
}
BENCHMARK(BM_PackageBuildOnly)->Unit(benchmark::kMillisecond);

// Baseline: the direct steps over the same bytes.
void BM_BaselineDirectSteps(benchmark::State& state)
{
    // Fetched before the loop, so building the tables is not part of the baseline's time.
    const std::string& input = TableBytes();
    // compressBound is the most that compress can need; the 16 bytes more leave room for rounding
    // up to whole cipher blocks.
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(input.size())) + 16);
    std::vector<unsigned char> sealed(packed.size() + 32);
    std::string text;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    static const unsigned char kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (auto _ : state) {
        // compress reads this as the room available and overwrites it with the size used, so it
        // has to be set again in every iteration.
        uLongf packedSize = static_cast<uLongf>(packed.size());
        compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(input.data()),
                 static_cast<uLong>(input.size()));
        // Rounds up to whole 16-byte blocks, adding a full block when the size already fits: 100
        // gives 112, and 96 gives 112 too.
        const size_t blocks = (packedSize + 16) / 16 * 16;
        int out = 0;
        EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
        // The input is already whole blocks, so padding is off and EVP_EncryptUpdate alone
        // delivers everything, with no final call. The setting comes after the init because it
        // applies to a context that is already set up.
        EVP_CIPHER_CTX_set_padding(context, 0);
        EVP_EncryptUpdate(context, sealed.data(), &out, packed.data(), static_cast<int>(blocks));
        text.clear();
        // Takes whole groups of three only: 112 bytes give 37 groups and 148 characters, and the
        // one byte left over is not written.
        for (size_t i = 0; i + 3 <= static_cast<size_t>(out); i += 3) {
            // Three bytes become one 24-bit number, read six bits at a time from the top. 0x4D,
            // 0x61, 0x6E gives the indices 19, 22, 5 and 46, hence "TWFu". The first shift needs
            // no mask as only six bits remain.
            const uint32_t v = uint32_t{sealed[i]} << 16 | uint32_t{sealed[i + 1]} << 8 | sealed[i + 2];
            text += kAlphabet[v >> 18];
            text += kAlphabet[(v >> 12) & 63];
            text += kAlphabet[(v >> 6) & 63];
            text += kAlphabet[v & 63];
        }
        // Each of the ten passes starts from 0 and covers the whole text, so they all give the
        // same value; it is the work that counts here.
        uLong crc = 0;
        for (int i = 0; i < 10; ++i)
            crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
        benchmark::DoNotOptimize(crc);
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_BaselineDirectSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
