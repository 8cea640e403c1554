/*
 * Checks GzipBuffer, GunzipBuffer and Crc32 by round trips, against Python's gzip and zlib
 * modules, and by the zlib codes returned for damaged input or too little room. Sample makes
 * repeatable input and Gzip packs it, so the tests share one way to get a good stream. The length
 * argument of both buffer calls goes in as the capacity and comes back as the bytes produced, so
 * it has to be set again before each call.
 */
#include "framework/kernel/Compression.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The fixed seed gives the same bytes on each run. In every 64 bytes the first 40 are letters that
// advance every 7 positions, and the other 24 are bits 16 to 23 of the generator, which hardly
// compress.
Bytes Sample(size_t size)
{
    // Compressible but not trivial: text-like runs with a drifting pattern.
    Bytes data(size);
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245 + 12345;
        data[i] = static_cast<uint8_t>((i % 64 < 40) ? 'a' + (i / 7) % 26 : (x >> 16));
    }
    return data;
}

Bytes Gzip(const Bytes& data)
{
    // Leaves room for input that does not shrink; with no data at all there are still 64 bytes for
    // the gzip framing.
    Bytes out(data.size() + data.size() / 100 + 64);
    size_t length = out.size();
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_EQ(GzipBuffer(out.data(), length, data.data(), data.size()), 0);
    out.resize(length);
    return out;
}

void WriteFile(const std::string& path, const Bytes& data)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CompressionTest, GzipRoundTripsAndWritesTheGzipHeader)
{
    for (size_t size : {size_t{0}, size_t{1}, size_t{100}, size_t{70000}, size_t{3} << 20}) {
        SCOPED_TRACE(size);
        const Bytes data = Sample(size);
        const Bytes packed = Gzip(data);
        // A 10-byte header and an 8-byte trailer make 18 the least size, and this also guards the
        // indexing below.
        ASSERT_GE(packed.size(), 18u);
        EXPECT_EQ(packed[0], 0x1F);
        EXPECT_EQ(packed[1], 0x8B);
        EXPECT_EQ(packed[2], 8);  // deflate
        // The spare byte shows that the call reports the real length: left at size + 1, the
        // comparison would fail.
        Bytes back(size + 1);
        size_t length = back.size();
        ASSERT_EQ(GunzipBuffer(back.data(), length, packed.data(), packed.size()), 0);
        back.resize(length);
        EXPECT_EQ(back, data);
        // On tiny inputs the framing can outweigh what deflate saves.
        if (size > 1000) {
            EXPECT_LT(packed.size(), size);
        }
    }
}

TEST(CompressionTest, GzipAgreesWithPython)
{
    const TempFolder folder("gzip");
    const std::string dir = folder.Path();
    const Bytes data = Sample(200000);
    WriteFile(dir + "/data", data);
    WriteFile(dir + "/ours.gz", Gzip(data));
    const std::string script =
        "import gzip, zlib, sys\n"
        "d = sys.argv[1]\n"
        "data = open(d + '/data', 'rb').read()\n"
        "assert gzip.decompress(open(d + '/ours.gz', 'rb').read()) == data\n"
        "open(d + '/theirs.gz', 'wb').write(gzip.compress(data, 9, mtime=0))\n"
        "open(d + '/crc', 'w').write('%d' % zlib.crc32(data))\n";
    std::ofstream(dir + "/check.py") << script;
    const std::string command = "python3 " + dir + "/check.py " + dir + " 2>&1";
    const int status = std::system(command.c_str());
    // A failing status may only mean there is no interpreter, so an empty program is tried before
    // skipping; if that one runs, the failure is real.
    if (status != 0 && std::system("python3 -c '' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 not available";
    ASSERT_EQ(status, 0) << "python could not read our gzip data";

    const Bytes theirs = ReadFile(dir + "/theirs.gz");
    Bytes back(data.size());
    size_t length = back.size();  // exactly the size: the end must still be found
    ASSERT_EQ(GunzipBuffer(back.data(), length, theirs.data(), theirs.size()), 0);
    EXPECT_EQ(length, data.size());
    EXPECT_EQ(back, data);

    std::ifstream crcFile(dir + "/crc");
    uint64_t crc = 0;
    crcFile >> crc;
    EXPECT_EQ(Crc32(0, data.data(), data.size()), crc);
}

TEST(CompressionTest, BadInputAndShortOutputGiveZlibErrors)
{
    const Bytes data = Sample(5000);
    const Bytes packed = Gzip(data);

    Bytes small(20);
    size_t length = small.size();
    EXPECT_EQ(GzipBuffer(small.data(), length, data.data(), data.size()), Z_BUF_ERROR);
    length = 0;
    EXPECT_EQ(GzipBuffer(small.data(), length, data.data(), data.size()), Z_BUF_ERROR);

    Bytes out(data.size() + 10);
    // Capacity is the room the call is told about, always less than the real size of out.
    // Truncated input must give Z_DATA_ERROR, keeping Z_BUF_ERROR for lack of room.
    struct Case {
        const char* what;
        Bytes input;
        size_t capacity;
        int result;
    };
    Bytes corrupt = packed;
    corrupt[packed.size() / 2] ^= 0xFF;
    Bytes badCrc = packed;
    // The trailer is four CRC bytes, then four length bytes, low byte first. Six from the end is
    // inside the CRC; the last byte is the length's highest, so flipping its low bit turns 5000
    // into 16782216.
    badCrc[packed.size() - 6] ^= 0x01;
    Bytes badLength = packed;
    badLength[packed.size() - 1] ^= 0x01;
    Bytes zlibWrapped(compressBound(data.size()));
    uLongf zlibLength = zlibWrapped.size();
    ASSERT_EQ(compress(zlibWrapped.data(), &zlibLength, data.data(), data.size()), Z_OK);
    zlibWrapped.resize(zlibLength);
    // clang-format off
    const Case cases[] = {
        {"whole", packed, data.size(), Z_OK},
        {"one byte short of room", packed, data.size() - 1, Z_BUF_ERROR},
        {"no room", packed, 0, Z_BUF_ERROR},
        {"cut short", Bytes(packed.begin(), packed.end() - 5), data.size(), Z_DATA_ERROR},
        {"header only", Bytes(packed.begin(), packed.begin() + 10), data.size(), Z_DATA_ERROR},
        {"empty", Bytes(), data.size(), Z_DATA_ERROR},
        {"corrupt", corrupt, data.size(), Z_DATA_ERROR},
        {"bad crc", badCrc, data.size(), Z_DATA_ERROR},
        {"bad length", badLength, data.size(), Z_DATA_ERROR},
        {"zlib format", zlibWrapped, data.size(), Z_DATA_ERROR},
    };
    // clang-format on
    for (const Case& c : cases) {
        size_t capacity = c.capacity;
        EXPECT_EQ(GunzipBuffer(out.data(), capacity, c.input.data(), c.input.size()), c.result) << c.what;
        if (c.result == Z_OK) {
            EXPECT_EQ(capacity, data.size());
        }
    }
}

TEST(CompressionTest, Crc32IsZlibsChecksum)
{
    const std::string check = "123456789";
    EXPECT_EQ(Crc32(0, check.data(), check.size()), 0xCBF43926u);
    EXPECT_EQ(Crc32(0, "", 0), 0u);
    // An empty piece must keep the running value, even with a null pointer, where zlib's own crc32
    // would return 0.
    EXPECT_EQ(Crc32(0x12345678, nullptr, 0), 0x12345678u);
    // Feeding the first result in as the seed must equal one pass over all nine bytes.
    const uint32_t first = Crc32(0, check.data(), 4);
    EXPECT_EQ(Crc32(first, check.data() + 4, 5), 0xCBF43926u);
}

}  // namespace
}  // namespace ravelo::test
