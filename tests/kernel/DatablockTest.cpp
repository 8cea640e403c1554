#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "framework/kernel/Datablock.h"
#include "framework/kernel/FileHelpers.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

class DatablockFiles : public ::testing::Test {
protected:
    void SetUp() override { m_dir = m_folder.Path(); }

    int OpenWrite(const std::string& name)
    {
        int handle = kInvalidFile;
        EXPECT_EQ(OpenFileForWrite(handle, m_dir + "/" + name, true), 0);
        return handle;
    }
    int OpenRead(const std::string& name)
    {
        int handle = kInvalidFile;
        EXPECT_EQ(OpenFileForRead(handle, m_dir + "/" + name), 0);
        return handle;
    }

    TempFolder m_folder{"datablock"};
    std::string m_dir;
};

std::vector<uint8_t> Content(const CTTBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// Blocks stored one after another, as a data file holds its records, come
// back whole and in order, readable with the ordinary buffer reads.
TEST_F(DatablockFiles, BlocksSavedBackToBackLoadBackInOrder)
{
    std::vector<std::unique_ptr<CDatablock>> saved;
    for (int kind = 1; kind <= 3; ++kind) {
        auto block = std::make_unique<CDatablock>(kind);
        block->Write(static_cast<uint32_t>(kind * 1000)).WriteText("Block " + std::to_string(kind));
        // The second block is larger than the initial capacity.
        std::vector<char> bulk(kind == 2 ? 5000 : 10, static_cast<char>(kind));
        block->WriteBlock(bulk);
        saved.push_back(std::move(block));
    }

    int out = OpenWrite("records.dat");
    for (auto& block : saved) {
        EXPECT_EQ(block->SaveToFile(out), static_cast<int>(block->GetLength()));
    }
    ASSERT_EQ(CloseFile(out), 0);

    int in = OpenRead("records.dat");
    for (auto& original : saved) {
        SCOPED_TRACE(original->GetKind());
        CDatablock loaded(original->GetKind());
        int count = static_cast<int>(original->GetLength());
        ASSERT_EQ(loaded.LoadFromFile(in, count), count);
        EXPECT_EQ(loaded.GetKind(), original->GetKind());
        EXPECT_EQ(Content(loaded), Content(*original));
        EXPECT_EQ(loaded.GetPosition(), 0u);
        uint32_t number = 0;
        std::string text;
        std::vector<char> bulk;
        loaded.Read(number).ReadText(text).ReadBlock(bulk);
        EXPECT_EQ(number, static_cast<uint32_t>(original->GetKind() * 1000));
        EXPECT_EQ(text, "Block " + std::to_string(original->GetKind()));
        EXPECT_FALSE(loaded.IsReadFailed());
    }
    // At the end of the file there is nothing more to load.
    CDatablock after(9);
    EXPECT_EQ(after.LoadFromFile(in, 16), 0);
    EXPECT_EQ(after.GetLength(), 0u);
    CloseFile(in);
}

TEST_F(DatablockFiles, LoadedBufferSavesTheSameBytes)
{
    CDatablock block(1);
    for (uint32_t i = 0; i < 700; ++i)
        block.Write(i);
    int out = OpenWrite("a.dat");
    ASSERT_EQ(block.SaveToFile(out), 2800);
    CloseFile(out);

    CTTBuffer copy(64);
    int in = OpenRead("a.dat");
    ASSERT_EQ(copy.LoadFromFile(in, 2800), 2800);
    CloseFile(in);
    out = OpenWrite("b.dat");
    ASSERT_EQ(copy.SaveToFile(out), 2800);
    CloseFile(out);
    EXPECT_EQ(std::filesystem::file_size(m_dir + "/b.dat"), 2800u);

    CTTBuffer again(16);
    in = OpenRead("b.dat");
    ASSERT_EQ(again.LoadFromFile(in, 2800), 2800);
    CloseFile(in);
    EXPECT_EQ(Content(again), Content(block));
}

// A file shorter than asked for leaves exactly the bytes it had, so a reader
// sees the short block rather than zeros or stale data as content.
TEST_F(DatablockFiles, ShortFileKeepsOnlyTheBytesRead)
{
    int out = OpenWrite("short.dat");
    const char bytes[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(WriteToFile(out, bytes, sizeof bytes), 5);
    CloseFile(out);

    CDatablock block(1);
    block.WriteText("previous content that is longer than the file");
    int in = OpenRead("short.dat");
    EXPECT_EQ(block.LoadFromFile(in, 100), 5);
    CloseFile(in);
    EXPECT_EQ(Content(block), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    uint32_t word = 0;
    uint16_t tail = 0;
    block.Read(word).Read(tail);
    EXPECT_TRUE(block.IsReadFailed());
}

TEST_F(DatablockFiles, FailuresReturnMinusOne)
{
    CDatablock block(1);
    block.Write(uint32_t{7});
    EXPECT_EQ(block.SaveToFile(kInvalidFile), -1);
    EXPECT_EQ(block.LoadFromFile(kInvalidFile, 4), -1);

    int out = OpenWrite("x.dat");
    ASSERT_EQ(block.SaveToFile(out), 4);
    CloseFile(out);
    int in = OpenRead("x.dat");
    EXPECT_EQ(block.LoadFromFile(in, -1), -1);
    // A descriptor open only for reading cannot take the bytes.
    EXPECT_EQ(block.SaveToFile(in), -1);
    CloseFile(in);

    // Reading a folder fails in the read itself; the buffer is left empty.
    int folder = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(block.LoadFromFile(folder, 8), -1);
    EXPECT_EQ(block.GetLength(), 0u);
    ::close(folder);
}

}  // namespace
}  // namespace ravelo::test
