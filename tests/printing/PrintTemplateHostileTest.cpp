// Cut and hostile print templates and background bitmaps, refused before anything is read past
// their end or sized from their counts; a template document's answers. No window: the loader runs as in a program without one,
// so that the sanitizer passes run these.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/Printing/DibPicture.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Workspace.h"
#include "platform/MessageBox.h"
#include "tests/printing/PmtTool.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

std::vector<uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A workspace without window, result-manager client or file client.
class HostileBench {
public:
    std::vector<uint8_t> Golden(uint32_t version)
    {
        const std::string path = m_folder.Path() + "/golden.pmt";
        Tool("golden " + std::to_string(version) + " '" + path + "'");
        return BytesOf(ReadWholeFile(path));
    }
    std::vector<uint8_t> Make(const std::string& json)
    {
        const std::string path = m_folder.Path() + "/made.pmt";
        WriteWholeFile(m_folder.Path() + "/made.json", json);
        Tool("make template 0 \"$(cat '" + m_folder.Path() + "/made.json')\" '" + path + "'");
        return BytesOf(ReadWholeFile(path));
    }
    // The golden template with pmt.py's "set" changes applied ("objects/0/columnCount=7").
    std::vector<uint8_t> GoldenWith(uint32_t version, const std::string& changes)
    {
        const std::string golden = m_folder.Path() + "/golden.pmt";
        const std::string path = m_folder.Path() + "/changed.pmt";
        Tool("golden " + std::to_string(version) + " '" + golden + "'");
        Tool("set '" + golden + "' '" + path + "' " + changes);
        return BytesOf(ReadWholeFile(path));
    }
    CTable* FirstTable()
    {
        for (auto& object : m_workspace.GetObjects())
            if (auto* table = dynamic_cast<CTable*>(object.get()))
                return table;
        return nullptr;
    }
    bool Load(const std::vector<uint8_t>& bytes)
    {
        CPrintDocument document;
        document.SetName("Print\\A4\\Race.pmt");
        if (!bytes.empty())
            document.GetBuffer().WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return m_workspace.LoadTemplate(document, true);
    }

private:
    TempFolder m_folder{"pmt"};
    CWorkspace m_workspace{nullptr, nullptr, nullptr, nullptr};
};

TEST(PrintTemplateHostileTest, CutAndHostileTemplatesAreRefusedWithoutReadingPastTheirEnd)
{
    HostileBench bench;
    const std::vector<uint8_t> golden = bench.Golden(22);
    for (size_t cut = 0; cut < golden.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> part(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(bench.Load(part));
    }
    // Counts far beyond what the bytes hold are refused before anything is made; an unknown type
    // code ends the load.
    struct Hostile {
        const char* what;
        size_t offset;  // of the little-endian word that is replaced
        uint32_t value;
    };
    // The object count follows version, two empty names, four words, the paper and four values.
    const size_t objectCount = 4 + 1 + 1 + 4 + 4 + 4 + 2 + 16;
    std::vector<uint8_t> plain =
        bench.Make(R"({"version": 22, "header": "", "footer": "", "pageWidth": 210, "pageHeight": 297, "landscape": 0,)"
                   R"("paper": 9, "source": [-1, -1, -1], "source4": 0, "objects": [], "screens": []})");
    const Hostile hostile[] = {{"object count", objectCount, 0xFFFFFFFF},
                               {"screen count", objectCount + 4, 0x7FFFFFFF}};
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(h.what);
        std::vector<uint8_t> bytes = plain;
        bytes.resize(std::max(bytes.size(), h.offset + 4));
        for (int i = 0; i < 4; ++i)
            bytes[h.offset + static_cast<size_t>(i)] = static_cast<uint8_t>(h.value >> (8 * i));
        EXPECT_FALSE(bench.Load(bytes));
    }
    for (int32_t code : {2, 3, 6, 9, 4, 100}) {
        SCOPED_TRACE(code);
        std::vector<uint8_t> bytes = plain;
        bytes[objectCount] = 1;
        std::vector<uint8_t> object(24, 0);
        for (int i = 0; i < 4; ++i)
            object[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(code) >> (8 * i));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(objectCount + 4), object.begin(), object.end());
        EXPECT_FALSE(bench.Load(bytes));
    }
}

// A table's stored column count and its continuations cost what their records hold: the count is
// taken from the column records read, and continuations beyond what one page can hold are refused.
TEST(PrintTemplateHostileTest, ATableCostsWhatItsRecordsHold)
{
    HostileBench bench;
    ASSERT_TRUE(bench.Load(bench.GoldenWith(22, "objects/0/columnCount=2147483647")));
    ASSERT_NE(bench.FirstTable(), nullptr);
    EXPECT_EQ(bench.FirstTable()->m_columnCount, 3);

    auto positions = [](int count) {
        std::string list = "[";
        for (int i = 0; i < count; ++i)
            list += (i == 0 ? "[" : ",[") + std::to_string(400 + i) + ",30]";
        return list + "]";
    };
    EXPECT_TRUE(bench.Load(bench.GoldenWith(22, "'objects/0/continuations=" + positions(100) + "'")));
    EXPECT_FALSE(bench.Load(bench.GoldenWith(22, "'objects/0/continuations=" + positions(101) + "'")));
}

// A bitmap block (info header, colour table, pixels) of width x height at the bit count.
std::vector<uint8_t> Dib(int32_t width, int32_t height, uint16_t bits, uint32_t used, uint32_t tableEntries,
                         size_t pixelBytes, uint32_t headerSize = 40, uint32_t compression = 0)
{
    std::vector<uint8_t> block(40 + 4 * tableEntries + pixelBytes, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, headerSize);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    block[12] = 1;
    block[14] = static_cast<uint8_t>(bits);
    put32(16, compression);
    put32(32, used);
    return block;
}

TEST(PrintTemplateHostileTest, BackgroundBitmapsAreCheckedWholeBeforeTheyAreKept)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        bool kept;
    };
    const Case cases[] = {
        {"8 bits, biClrUsed 0: 256 entries", Dib(4, 2, 8, 0, 256, 8), true},
        {"8 bits, 256 entries missing their pixels", Dib(4, 2, 8, 0, 256, 7), false},
        {"8 bits, 16 entries used", Dib(4, 2, 8, 16, 16, 8), true},
        {"8 bits, more entries than the bit count holds", Dib(4, 2, 8, 300, 300, 8), false},
        {"24 bits", Dib(3, 3, 24, 0, 0, 36), true},
        {"24 bits, rows cut short", Dib(3, 3, 24, 0, 0, 35), false},
        {"32 bits with bit fields", Dib(2, 2, 32, 0, 3, 16, 40, 3), true},
        {"bit fields without their masks", Dib(2, 2, 32, 0, 0, 16, 40, 3), false},
        {"a bit count of 7", Dib(2, 2, 7, 0, 0, 64), false},
        {"a header of another size", Dib(2, 2, 24, 0, 0, 16, 124), false},
        {"a huge width", Dib(0x7FFFFFFF, 1, 24, 0, 0, 16), false},
        {"run-length compression", Dib(4, 2, 8, 0, 256, 8, 40, 1), false},
        {"a top-down bitmap", Dib(3, -3, 24, 0, 0, 36), true},
        {"shorter than a header", std::vector<uint8_t>(39, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDibPicture picture;
        EXPECT_EQ(picture.SetBits(c.block), c.kept);
        EXPECT_EQ(picture.IsValid(), c.kept);
    }
    EXPECT_EQ(CDibPicture::ColourTableEntries(8, 0, 0), 256u);
    EXPECT_EQ(CDibPicture::ColourTableEntries(16, 0, 3), 3u);
}

// Notes the documents handed to it.
class NotedCallback : public CPrintDocumentCallback {
public:
    void OnDocumentLoaded(CPrintDocument* document) override { loaded.push_back(document); }
    std::vector<CPrintDocument*> loaded;
};

TEST(PrintTemplateHostileTest, ADocumentTakesOnlyItsOwnAnswerAndShowsAFailedOne)
{
    std::vector<std::string> shown;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, uint32_t) {
        shown.push_back(text);
        return IDOK;
    });
    NotedCallback callback;
    CPrintDocument document;
    document.Init(nullptr, nullptr, &callback);
    // No file client: nothing is sent and nothing will come.
    document.Load("Print\\A4\\Race.pmt");
    EXPECT_EQ(document.GetRequestId(), -1);
    // Another request's answer fills the buffer and is not handed on.
    const std::vector<char> bytes = {'\x16', 0, 0, 0};
    document.OnFile(7, bytes, true, "Print\\A4\\Race.pmt");
    EXPECT_EQ(document.GetBuffer().GetLength(), 4u);
    EXPECT_TRUE(callback.loaded.empty());
    document.OnFile(static_cast<uint32_t>(-1), bytes, true, "Print\\A4\\Race.pmt");
    ASSERT_EQ(callback.loaded.size(), 1u);
    EXPECT_EQ(callback.loaded[0], &document);
    // A failed read shows the file module's text and hands nothing on.
    document.OnFile(static_cast<uint32_t>(-1), {}, false, "The file does not exist");
    EXPECT_EQ(shown, std::vector<std::string>{"The file does not exist"});
    EXPECT_EQ(callback.loaded.size(), 1u);
    platform::SetMessageBoxHandler({});
    // Names with a separator in front are asked for relative to the data folder.
    EXPECT_EQ(CPrintDocument::ServedName("\\Print\\A4\\Header.pmt"), "Print\\A4\\Header.pmt");
    EXPECT_EQ(CPrintDocument::ServedName("Print\\A4\\Race.pmt"), "Print\\A4\\Race.pmt");
}

}  // namespace
}  // namespace ravelo::test
