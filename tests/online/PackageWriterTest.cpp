// The upload package writer: the serial form of its tables, the buffer's growth, the cipher, and
// the package text unpacked again with the real tools the service side would use (Python for the
// alphabet and check blocks, the openssl program for AES-128-ECB, gunzip).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Libraries/Online/PackageWriter.h"
#include "Libraries/Online/Rijndael.h"
#include "framework/kernel/Compression.h"
#include "tests/online/RunCipher.h"
#include "tests/support/Command.h"
#include "tests/support/TempFolder.h"

namespace ravelo {
namespace {

// Checks the package writer step by step: the serial bytes of a table, the growth of the buffer
// behind them, the cipher settings it accepts, and the finished text turned back into its input.
// The block cipher is tested on its own first. The last two tests hand the text to Unpack, which
// saves it in a temporary folder, lets the Python script undo the alphabet and verify the check
// blocks, and has openssl decrypt the complete blocks. Key and alphabet are drawn anew by
// SRunCipher, so these tests compare lengths, check sums and unpacked content, not a fixed package
// text.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    // Two digits make one byte. The condition i + 1 < size() also holds up for an empty string,
    // where size() - 1 would wrap round; a lone last digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// An owned copy with its length, so that comparisons see the zero bytes inside the tables and do
// not stop at the first one.
std::string Bytes(const CPackageWriter& writer) { return std::string(writer.Written()); }

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, which then shows up in the caller's
    // comparison.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using test::SRunCipher;

// Runs the package through the service side's tools; the decrypted complete blocks, and the
// unpack script's own line in report.
bool Unpack(const test::TempFolder& folder, const CPackageWriter& package, const SRunCipher& run,
            std::string& decrypted, std::string& report)
{
    const std::string text = folder.File("package.txt");
    std::FILE* file = std::fopen(text.c_str(), "wb");
    if (file == nullptr || package.SaveToFile(file) != static_cast<long>(package.GetLength()))
        return false;
    // The script opens the file by its name, so the buffered bytes must be on disk before the
    // command starts.
    std::fclose(file);
    std::ofstream(folder.File("alphabet"), std::ios::binary) << run.m_alphabet;
    std::string output;
    const std::string script = std::string(RAVELO_SOURCE_DIR) + "/tests/online/unpack_package.py";
    if (test::RunCommand("python3 '" + script + "' '" + text + "' '" + folder.File("alphabet") + "' '" +
                             folder.File("blocks") + "' 2>&1",
                         report) != 0)
        return false;
    // The key goes only on the command line of openssl, never into what the test prints.
    if (test::RunCommand("openssl enc -d -aes-128-ecb -nopad -K " + run.m_hexKey + " -in '" + folder.File("blocks") +
                             "' -out '" + folder.File("decrypted") + "' 2>&1",
                         output) != 0) {
        ADD_FAILURE() << "openssl could not decrypt the blocks";
        return false;
    }
    // With -nopad openssl neither checks nor strips a padding, so the zero fill behind the data is
    // still here and the callers must expect it.
    decrypted = ReadFile(folder.File("decrypted"));
    return true;
}

TEST(Rijndael, EncryptsTheStandardVectorsAndDecryptsThemBack)
{
    const std::string plain = "00112233445566778899aabbccddeeff";
    // One plain block under keys of 16, 24 and 32 bytes, the three key lengths of AES.
    const struct {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::vector<uint8_t> key = FromHex(c.key);
        CRijndael aes;
        ASSERT_TRUE(aes.MakeKey(key.data(), key.size()));
        std::vector<uint8_t> block = FromHex(plain);
        // Input and output are the same buffer: encrypting in place has to work.
        ASSERT_TRUE(aes.EncryptBlock(block.data(), block.data()));
        EXPECT_EQ(block, FromHex(c.cipher));
        // Each block stands alone: the same block again gives the same cipher text.
        std::vector<uint8_t> again = FromHex(plain);
        ASSERT_TRUE(aes.EncryptBlock(again.data(), again.data()));
        EXPECT_EQ(again, FromHex(c.cipher));
        ASSERT_TRUE(aes.DecryptBlock(block.data(), block.data()));
        EXPECT_EQ(block, FromHex(plain));
    }
    CRijndael unkeyed;
    uint8_t block[16] = {};
    EXPECT_FALSE(unkeyed.EncryptBlock(block, block));
    // 15 bytes is no AES key length, and the refused key must leave the object as unkeyed as
    // before.
    EXPECT_FALSE(unkeyed.MakeKey(block, 15));
    EXPECT_FALSE(unkeyed.EncryptBlock(block, block));
}

TEST(PackageWriter, WritesTablesInTheirSerialForm)
{
    CPackageWriter transponders;
    transponders.BeginTable(1, 2).AddColumn(EColumnKind::kText, "Code").WriteText("AB").WriteText("C").EndTable();

    CPackageWriter writer;
    // BeginTable takes the column count, then the row count. The five AddColumn calls must match
    // the 5, and the cells then follow in column order.
    writer.BeginTable(5, 1)
        .AddColumn(EColumnKind::kUInt32, "Id")
        .AddColumn(EColumnKind::kDouble, "Km")
        .AddColumn(EColumnKind::kTime, "T")
        .AddColumn(EColumnKind::kText, "Name")
        .AddColumn(EColumnKind::kTransponders, "Tx");
    EXPECT_EQ(writer.OpenTables(), 1u);
    writer.WriteInt32(0x01020304).WriteDouble(1.5).WriteInt64(0x1122334455667788ull).WriteText("Zoë");
    // The inner table becomes the value of the last cell, whole and with no length before it.
    // EndTable adds no bytes here; it closes the table in the count.
    writer.AppendWriter(transponders).EndTable();
    EXPECT_EQ(writer.OpenTables(), 0u);

    // A column is its kind code, its name and a zero byte. Numbers are little-endian: 0x01020304
    // gives 04 03 02 01, and 1.5 ends in f8 3f. The inner literal is split after its 05 because
    // the C of Code is a hexadecimal digit and would join the escape. Its 19 bytes are 8 for the
    // counts, 6 for the column, 3 and 2 for the texts.
    const std::string expected = std::string("\x05\0\0\0\x01\0\0\0", 8) + std::string("\x02Id\0", 4) +
                                 std::string("\x04Km\0", 4) + std::string("\x06T\0", 3) + std::string("\x05Name\0", 6) +
                                 std::string("\x0aTx\0", 4) + std::string("\x04\x03\x02\x01", 4) +
                                 std::string("\0\0\0\0\0\0\xf8\x3f", 8) +
                                 std::string("\x88\x77\x66\x55\x44\x33\x22\x11", 8) + std::string("Zo\xc3\xab\0", 5) +
                                 std::string(
                                     "\x01\0\0\0\x02\0\0\0\x05"
                                     "Code\0AB\0C\0",
                                     19);
    EXPECT_EQ(Bytes(writer), expected);

    const struct {
        EColumnKind kind;
        uint8_t code;
    } codes[] = {{EColumnKind::kUInt32, 2},   {EColumnKind::kInt32, 3},
                 {EColumnKind::kDouble, 4},   {EColumnKind::kText, 5},
                 {EColumnKind::kTime, 6},     {EColumnKind::kRunningTime, 5},
                 {EColumnKind::kDate, 7},     {EColumnKind::kTimeDifference, 12},
                 {EColumnKind::kDateTime, 8}, {EColumnKind::kTransponders, 10},
                 {EColumnKind::kTable, 100}};
    for (const auto& c : codes)
        EXPECT_EQ(CPackageWriter::KindCode(c.kind), c.code) << static_cast<int>(c.kind);
}

TEST(PackageWriter, CutsTextsAtAZeroByteGrowsInWholeStepsAndAppendsOnlyWrittenBytes)
{
    CPackageWriter text;
    // The zero byte is the text's end mark in the serial form, so whatever follows one inside the
    // value would be read as the next cell.
    text.WriteText(std::string("ab\0cd", 5));
    EXPECT_EQ(Bytes(text), std::string("ab\0", 3));

    // Two writes, then the buffer's size: reaching the size exactly keeps it, one byte more grows
    // it to the next multiple of 4096 above the new end (an empty buffer has size 0).
    const struct {
        // With 1+4095 the first byte already brought 4096, and the end lands on it exactly. With
        // 4096+0 the single write meets size 0, so it grows to the multiple above 4096, which is
        // 8192.
        size_t first, second, size;
    } growth[] = {{1, 4095, 4096}, {1, 4096, 8192}, {4095, 1, 4096}, {4096, 0, 8192}, {1, 8192, 12288}, {10, 0, 4096}};
    for (const auto& g : growth) {
        SCOPED_TRACE(std::to_string(g.first) + "+" + std::to_string(g.second));
        CPackageWriter writer;
        writer.AppendString(std::string(g.first, 'x'));
        writer.AppendString(std::string(g.second, 'y'));
        EXPECT_EQ(writer.GetBufferSize(), g.size);
        EXPECT_EQ(writer.GetLength(), g.first + g.second);
        // The unused rest must be zero because Encode packs the whole buffer, not just the written
        // length.
        EXPECT_TRUE(std::all_of(writer.GetBuffer() + writer.GetLength(), writer.GetBuffer() + writer.GetBufferSize(),
                                [](uint8_t b) { return b == 0; }));
    }

    CPackageWriter small;
    small.AppendString("0123456789");
    ASSERT_EQ(small.GetBufferSize(), 4096u);
    CPackageWriter whole;
    // Both appends must take the 10 written bytes and not the 4096 of the buffer.
    whole.AppendString("<").AppendWriter(small).AppendTableBody(small).AppendString(">");
    EXPECT_EQ(Bytes(whole), "<01234567890123456789>");
}

TEST(PackageWriter, RefusesMissingOrBrokenCipherSettings)
{
    const SRunCipher run;
    const std::string good = run.m_alphabet;
    std::string repeated = good;
    // With one character standing for two values the text could not be decoded again.
    repeated[1] = repeated[0];
    std::string withPad = good;
    withPad[5] = '=';
    std::string withBlank = good;
    withBlank[7] = ' ';
    const struct {
        std::string key, alphabet;
    } bad[] = {
        {"", ""},
        {run.m_hexKey, ""},
        {"", good},
        {run.m_hexKey.substr(0, 30), good},
        {run.m_hexKey + "00", good},
        {"G" + run.m_hexKey.substr(1), good},
        {run.m_hexKey, good.substr(0, 63)},
        {run.m_hexKey, repeated},
        {run.m_hexKey, withPad},
        {run.m_hexKey, withBlank},
    };
    // The cases cover absent settings, keys of 30 and 34 digits where 32 are needed, a digit that
    // is not hexadecimal, and alphabets that are short, repeat a character or hold = or a blank.
    for (const auto& b : bad) {
        SPackageCipher cipher;
        EXPECT_FALSE(ParsePackageCipher(b.key, b.alphabet, cipher)) << b.key.size() << " " << b.alphabet;
        EXPECT_TRUE(cipher.m_alphabet.empty());
    }
    // Without settings nothing is encoded and the tables stay as written.
    CPackageWriter writer;
    writer.BeginTable(0, 0).EndTable();
    const SPackageCipher none;
    EXPECT_FALSE(writer.Encode(none));
    EXPECT_EQ(Bytes(writer), std::string(8, '\0'));
}

TEST(PackageWriter, SealsCompressedBytesIntoTextAndChainedCheckBlocks)
{
    const SRunCipher run;
    const test::TempFolder folder("package");
    // Compressed length, then the bytes after encryption, the text length, the whole length.
    const struct {
        // For 100 bytes the cipher gives 7 blocks, 112 bytes, and a tail of 100 % 16 = 4, so 116.
        // Three bytes become four characters, rounded up: 39 * 4 = 156. Ten check blocks of 8
        // digits and a final zero make 237. An exact multiple such as 96 still gets one more
        // block.
        size_t compressed, encrypted, tail, text, length;
    } cases[] = {{100, 116, 4, 156, 237}, {96, 112, 0, 152, 233}, {1, 17, 1, 24, 105}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compressed);
        std::string input;
        // The steps of 7 give 100 different byte values, so a lost or swapped byte is noticed.
        for (size_t i = 0; i < c.compressed; ++i)
            input += static_cast<char>(i * 7 + 3);
        CPackageWriter writer;
        writer.AppendString(input);
        ASSERT_TRUE(writer.SealCompressed(run.m_cipher));
        ASSERT_EQ(writer.GetLength(), c.length);
        const std::string all(reinterpret_cast<const char*>(writer.GetBuffer()), writer.GetLength());
        EXPECT_EQ(all.back(), '\0');
        EXPECT_EQ(all.find('\0'), c.length - 1);
        const std::string text = all.substr(0, c.text);
        const std::string checks = all.substr(c.text, 80);
        char first[9], second[9];
        // The first check covers the text, the second the text and the first check: each block
        // seals what stands before it.
        std::snprintf(first, sizeof first, "%08X", Crc32(0, text.data(), text.size()));
        const std::string withFirst = text + checks.substr(0, 8);
        std::snprintf(second, sizeof second, "%08X", Crc32(0, withFirst.data(), withFirst.size()));
        EXPECT_EQ(checks.substr(0, 8), first);
        EXPECT_EQ(checks.substr(8, 8), second);

        std::string decrypted, report;
        ASSERT_TRUE(Unpack(folder, writer, run, decrypted, report)) << report;
        EXPECT_EQ(report, "bytes " + std::to_string(c.encrypted) + " tail " + std::to_string(c.tail) + "\n");
        // For 100 bytes this is the input and 116 - 4 - 100 = 12 zero bytes. The tail is counted
        // in the report and is not part of the decrypted file.
        EXPECT_EQ(decrypted, input + std::string(c.encrypted - c.tail - c.compressed, '\0'));

        writer.DropTerminator();
        EXPECT_EQ(Bytes(writer), text + checks);
    }
}

TEST(PackageWriter, EncodedPackageUnpacksWithOpensslAndGunzip)
{
    const SRunCipher run;
    const test::TempFolder folder("package");
    CPackageWriter writer;
    writer.BeginTable(2, 300).AddColumn(EColumnKind::kUInt32, "Nr").AddColumn(EColumnKind::kText, "Name");
    for (uint32_t i = 0; i < 300; ++i)
        writer.WriteInt32(i).WriteText("Competitor " + std::to_string(i));
    writer.EndTable();
    // The whole buffer is packed, the zero bytes after the written tables too.
    const std::string tables(reinterpret_cast<const char*>(writer.GetBuffer()), writer.GetBufferSize());
    // Makes sure the tables outgrew the first step of the buffer: they take 5608 bytes, so the
    // buffer has 8192.
    ASSERT_GT(tables.size(), 4096u);
    ASSERT_TRUE(writer.Encode(run.m_cipher));

    std::string decrypted, report;
    ASSERT_TRUE(Unpack(folder, writer, run, decrypted, report)) << report;
    std::string output;
    ASSERT_EQ(test::RunCommand("gunzip -c < '" + folder.File("decrypted") + "' > '" + folder.File("tables") + "' 2>&1",
                               output),
              0)
        << output;
    EXPECT_EQ(ReadFile(folder.File("tables")), tables);

    // A broken check block is noticed.
    std::string text(reinterpret_cast<const char*>(writer.GetBuffer()), writer.GetLength() - 1);
    // The last character belongs to the tenth check block. Swapping it for 0, or for 1 if it is 0
    // already, changes it in either case and leaves the earlier blocks matching.
    text[text.size() - 1] = text[text.size() - 1] == '0' ? '1' : '0';
    CPackageWriter damaged;
    damaged.AppendString(text);
    EXPECT_FALSE(Unpack(folder, damaged, run, decrypted, report));
    EXPECT_NE(report.find("check block 10"), std::string::npos) << report;
}

}  // namespace
}  // namespace ravelo
