// The template stream's primitives and the base and text records, against the independent
// Python reader and writer (pmt.py): bytes written here are read there and the reverse.

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include "Libraries/Printing/PrintDatablock.h"
#include "Libraries/Printing/Text.h"
#include "RaveloBuildPaths.h"
#include "tests/printing/PmtTool.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Keeps spaces and the double quotes of JSON together as one shell argument. The text must not
// hold a single quote, which would end the quoting.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

TEST(TemplateRecordsTest, ShortStringsTakeTheShortFormBelow255AndTheLongFormFrom255)
{
    struct Case {
        size_t length;
        std::string head;
    };
    // Up to 254 the length is one byte. From 255 on, a byte 0xff comes first and then the length
    // in three bytes, lowest first: 70000 is 0x011170, stored as 70 11 01. Heads with zero bytes
    // are given an explicit size, as a plain literal would end at the first zero.
    const Case cases[] = {{0, std::string("\x00", 1)},
                          {1, "\x01"},
                          {254, "\xfe"},
                          {255, std::string("\xff\xff\x00\x00", 4)},
                          {256, std::string("\xff\x00\x01\x00", 4)},
                          {70000, std::string("\xff\x70\x11\x01", 4)}};
    TempFolder folder("pmt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'a');
        CPrintDatablock block;
        block.WriteShortString(text);
        const std::string bytes = BytesOf(block);
        EXPECT_EQ(Hex(bytes.substr(0, c.head.size())), Hex(c.head));
        // Nothing but the head and the characters is written, so there is no terminator.
        EXPECT_EQ(bytes.size(), c.head.size() + c.length);
        block.Rewind();
        std::string back;
        block.ReadShortString(back);
        EXPECT_FALSE(block.IsReadFailed());
        EXPECT_EQ(back, text);
        // The Python reader sees the same text.
        const std::string path = folder.Path() + "/s.bin";
        WriteWholeFile(path, bytes);
        // The tool answers with an array of the strings it found; exactly one means that it also
        // took the whole file as a single string.
        const Json::Value strings = ParseJson(Tool("strings " + Quote(path)));
        ASSERT_EQ(strings.size(), 1u);
        EXPECT_EQ(strings[0].asString(), text);
    }
}

TEST(TemplateRecordsTest, FloatsKeepEveryBit)
{
    // Negative zero, a quiet NaN with a payload, a signalling NaN, 1.0 and the smallest denormal.
    // Arithmetic or a conversion on the way could change some of these bits.
    for (uint32_t bits : {0x80000000u, 0x7FC12345u, 0xFF800001u, 0x3F800000u, 0x00000001u}) {
        SCOPED_TRACE(bits);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        CPrintDatablock block;
        block.WriteFloat(value);
        EXPECT_EQ(BytesOf(block), std::string(reinterpret_cast<const char*>(&bits), 4));
        block.Rewind();
        float back = 1;
        block.ReadFloat(back);
        uint32_t backBits = 0;
        // Compared as bits, since a NaN is unequal even to itself and negative zero equals zero.
        std::memcpy(&backBits, &back, sizeof backBits);
        EXPECT_EQ(backBits, bits);
    }
}

LOGFONTW SampleFont(const std::u16string& face)
{
    // Every field but lfStrikeOut is set to something other than zero, so a field that came back
    // as zero would show in the comparison.
    LOGFONTW font;
    font.lfCharSet = 1;
    font.lfClipPrecision = 2;
    font.lfEscapement = 900;
    font.lfFaceName = face;
    font.lfHeight = -13;
    font.lfItalic = 1;
    font.lfOrientation = 900;
    font.lfOutPrecision = 3;
    font.lfPitchAndFamily = 0x22;
    font.lfQuality = 5;
    font.lfStrikeOut = 0;
    font.lfUnderline = 1;
    font.lfWeight = 700;
    font.lfWidth = 7;
    return font;
}

TEST(TemplateRecordsTest, FontRecordsKeepTheirFieldsAndCutTheFaceNameTo31Characters)
{
    CPrintDatablock block;
    WriteFontRecord(block, SampleFont(u"Liberation Sans"));
    // 29 bytes and the face name.
    EXPECT_EQ(block.GetLength(), 29u + 15u);
    // Character set 01, clip precision 02, the escapement 900 = 0x384 as 84 03 00 00, then 0f, the
    // length of the 15-letter face name. That length byte is one of the 29.
    EXPECT_EQ(Hex(BytesOf(block).substr(0, 7)), "0102840300000f");
    block.Rewind();
    EXPECT_EQ(ReadFontRecord(block), SampleFont(u"Liberation Sans"));

    // One character more than a face name may have, and not ASCII, so the cut has to count
    // characters and not bytes.
    const std::u16string longFace(32, u'\u00e9');
    CPrintDatablock stored;
    WriteFontRecord(stored, SampleFont(longFace));
    stored.Rewind();
    const LOGFONTW back = ReadFontRecord(stored);
    EXPECT_FALSE(stored.IsReadFailed());
    EXPECT_EQ(back.lfFaceName, longFace.substr(0, 31));
    // The width is stored after the face name, so its right value shows that the reader is still
    // in step behind the shortened name.
    EXPECT_EQ(back.lfWidth, 7);
}

TEST(TemplateRecordsTest, ShortOrOversizedRecordsFailWithoutReadingPastTheStream)
{
    // A length of 0xFFFFFF in a 20-byte stream, a long form cut inside its length, a text cut short.
    const std::string cases[] = {std::string("\xff\xff\xff\xff", 4) + std::string(16, 'x'), std::string("\xff\x10", 2),
                                 std::string("\x09"
                                             "abc",
                                             4)};
    // The third case joins two literals because a hex escape takes in every hex digit that
    // follows, and a, b and c are such digits.
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(Hex(bytes));
        CTTBuffer buffer(static_cast<uint32_t>(bytes.size()));
        buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // The length is set to exactly the bytes written, so a read beyond them has to fail.
        buffer.SetLength(static_cast<uint32_t>(bytes.size()));
        buffer.Rewind();
        // Starts with a text, so the check also shows that a failed read empties the target
        // instead of leaving the old value.
        std::string text = "old";
        buffer.ReadShortString(text);
        EXPECT_TRUE(buffer.IsReadFailed());
        EXPECT_EQ(text, "");
    }
    // A text record cut at every length fails as a whole.
    CText text(nullptr, nullptr, CDrawObject::kTemplateOrigin);
    text.m_text = "Finish";
    CPrintDatablock whole;
    ASSERT_TRUE(text.Serialize(whole, 5, true));
    const std::string bytes = BytesOf(whole).substr(4);  // the list reader takes the type code
    // Runs from an empty stream to one byte short of the whole record; the complete record is left
    // out because it would load. Each cut gets a fresh object, so nothing read earlier can help.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CTTBuffer buffer(1);
        buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(cut));
        buffer.SetLength(static_cast<uint32_t>(cut));
        buffer.Rewind();
        CText read(nullptr, nullptr, CDrawObject::kTemplateOrigin);
        EXPECT_FALSE(read.Serialize(buffer, 5, false)) << cut;
    }
}

TEST(TemplateRecordsTest, TheBaseRecordCarriesTheOwnerLinkOnlyFromVersion3ToBelow1000)
{
    struct Case {
        uint32_t version;
        bool ownerLink;
    };
    TempFolder folder("pmt");
    const std::string path = folder.Path() + "/base.bin";
    // The versions stand in pairs on both sides of each limit: 2 and 3, 999 and 1000.
    for (const Case c : {Case{2, false}, Case{3, true}, Case{999, true}, Case{1000, false}}) {
        SCOPED_TRACE(c.version);
        // The tool writes the record as a file of that version holds it.
        CText model(nullptr, nullptr, CDrawObject::kTemplateOrigin);
        model.SetRect(120, 40, 300, 60);
        model.SetOwnerLink(7);
        CPrintDatablock stored;
        // Stored as version 5, which has the link. The tool then rewrites the record for the
        // version under test, so the input does not rest on this engine's own writing of that
        // version.
        ASSERT_TRUE(model.Serialize(stored, 5, true));
        WriteWholeFile(path, BytesOf(stored));
        Json::Value record = ParseJson(Tool("dump text 5 " + Quote(path)));
        // The count of unread bytes is the tool's remark and not a field, so it must not go back
        // into the record.
        record.removeMember("_rest");
        if (!c.ownerLink)
            record.removeMember("owner");
        Json::StreamWriterBuilder writer;
        // Without indentation the JSON stays on one line and fits into the command as an argument.
        writer["indentation"] = "";
        Tool("make text " + std::to_string(c.version) + " " + Quote(Json::writeString(writer, record)) + " " +
             Quote(path));
        EXPECT_EQ(Tool("roundtrip text " + std::to_string(c.version) + " " + Quote(path)), "");

        const std::string bytes = ReadWholeFile(path);
        CTTBuffer buffer(static_cast<uint32_t>(bytes.size()));
        buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        buffer.SetLength(static_cast<uint32_t>(bytes.size()));
        // Steps over the type code: Serialize writes it but does not take it when reading.
        buffer.SetPosition(4);
        CText read(nullptr, nullptr, CDrawObject::kTemplateOrigin);
        ASSERT_TRUE(read.Serialize(buffer, c.version, false));
        // A link read where none is stored, or left unread where one is, would upset the count of
        // bytes here.
        EXPECT_EQ(buffer.GetRemaining(), 0u);
        EXPECT_EQ(read.GetRect(), QRect(120, 40, 300, 60));
        EXPECT_EQ(read.GetOwnerLink(), c.ownerLink ? 7u : 0u);
        EXPECT_EQ(read.m_text, model.m_text);
        // Stored again it holds the link as held, and a file of a version with the link is
        // the same bytes again.
        CPrintDatablock again;
        ASSERT_TRUE(read.Serialize(again, c.version, true));
        // Writing puts the link in for any of these versions. For 2 and 1000 the record therefore
        // grows by the link's four bytes, while for 3 and 999 it matches the file byte for byte.
        if (c.ownerLink)
            EXPECT_EQ(Hex(BytesOf(again)), Hex(bytes));
        else
            EXPECT_EQ(again.GetLength(), bytes.size() + 4);
    }
}

TEST(TemplateRecordsTest, BaseRecordSizes)
{
    // Stored negative sizes load as 10, a stored 0 stays.
    struct Case {
        int32_t stored;
        int32_t loaded;
    };
    // The same stored value goes in as width and as height, so the two are checked under one rule;
    // 0 and 14 show that just negative values are replaced.
    for (const Case c : {Case{-1, 10}, Case{-200, 10}, Case{0, 0}, Case{14, 14}}) {
        CPrintDatablock block;
        block.Write(int32_t{5}).Write(int32_t{6}).Write(c.stored).Write(c.stored).Write(int32_t{1}).Write(uint32_t{0});
        block.Rewind();
        CText text(nullptr, nullptr, CDrawObject::kTemplateOrigin);
        // The qualified call goes past CText's own version and reads the base part alone, so the
        // block needs neither a type code nor text fields.
        ASSERT_TRUE(text.CDrawObject::Serialize(block, 5, false));
        EXPECT_EQ(text.GetWidth(), c.loaded) << c.stored;
        EXPECT_EQ(text.GetHeight(), c.loaded) << c.stored;
    }
}

TEST(TemplateRecordsTest, TextRecordsTravelBothWaysBetweenTheEngineAndTheReferenceTool)
{
    TempFolder folder("pmt");
    const std::string path = folder.Path() + "/text.bin";
    CText text(nullptr, nullptr, CDrawObject::kHeaderOrigin);
    text.SetRect(110, 30, 400, 80);
    // The euro sign takes three bytes in UTF-8, so a length counted in characters would not fit
    // the stored text.
    text.m_text = "lgLabel_PlaceYourTextHere \xE2\x82\xAC";
    text.m_textColour = RGB(1, 2, 3);
    text.m_backColour = RGB(250, 251, 252);
    text.m_gradientEndColour = RGB(9, 8, 7);
    text.m_dataCode = 21;
    text.m_hAlign = 2;
    text.m_boxBorderSize = 3;
    const uint32_t nanBits = 0x7FC00ABC;
    // Copied as bytes, so the NaN's payload reaches the field without a float conversion.
    std::memcpy(&text.m_aspect, &nanBits, 4);
    text.m_font = SampleFont(u"Liberation Serif");
    CPrintDatablock block;
    ASSERT_TRUE(text.Serialize(block, 5, true));
    WriteWholeFile(path, BytesOf(block));

    Json::Value record = ParseJson(Tool("dump text 5 " + Quote(path)));
    EXPECT_EQ(record["type"].asInt(), 0);
    EXPECT_EQ(record["text"].asString(), text.m_text);
    EXPECT_EQ(record["textColour"].asUInt(), RGB(1, 2, 3));
    EXPECT_EQ(record["dataCode"].asInt(), 21);
    EXPECT_EQ(record["aspect_bits"].asUInt(), nanBits);
    EXPECT_EQ(record["font"]["FaceName"].asString(), "Liberation Serif");
    EXPECT_EQ(record["font"]["Weight"].asInt(), 700);
    // Nothing is left over, so both sides agree on where the record ends.
    EXPECT_EQ(record["_rest"].asInt(), 0);
    // Read as an object of a template, the type code picks the text record.
    const Json::Value object = ParseJson(Tool("dump object 22 " + Quote(path)));
    EXPECT_EQ(object["kind"].asString(), "text");
    EXPECT_EQ(object["_rest"].asInt(), 0);

    // The tool's record, changed there, read here.
    record.removeMember("_rest");
    // 300 characters need the long form of the length, which the first text did not.
    record["text"] = std::string(300, 'w');
    record["hAlign"] = 1;
    record["gradient"] = 1;
    // The tool stores all 40 letters, so the cut to 31 checked below is made by the reader.
    record["font"]["FaceName"] = std::string(40, 'F');
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    const std::string made = folder.Path() + "/made.bin";
    Tool("make text 5 " + Quote(Json::writeString(writer, record)) + " " + Quote(made));
    const std::string bytes = ReadWholeFile(made);
    CTTBuffer buffer(static_cast<uint32_t>(bytes.size()));
    buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    buffer.SetLength(static_cast<uint32_t>(bytes.size()));
    buffer.Rewind();
    // Starts at a value other than the expected 0, so a read that did nothing would be noticed.
    // Taking the code here also leaves the buffer at the point where Serialize begins to read.
    uint32_t type = 99;
    buffer.Read(type);
    CText read(nullptr, nullptr, CDrawObject::kHeaderOrigin);
    ASSERT_TRUE(read.Serialize(buffer, 5, false));
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(read.m_text, std::string(300, 'w'));
    EXPECT_EQ(read.m_hAlign, 1);
    EXPECT_EQ(read.m_gradient, 1);
    EXPECT_EQ(read.m_font.lfFaceName, std::u16string(31, u'F'));
    uint32_t aspectBits = 0;
    std::memcpy(&aspectBits, &read.m_aspect, 4);
    EXPECT_EQ(aspectBits, nanBits);

    // Written again here, the bytes are the tool's, but for the face name cut to 31.
    record["font"]["FaceName"] = std::string(31, 'F');
    // The file is made anew with the short name, because the engine no longer holds the nine
    // letters it cut. After that the two records can be compared byte for byte.
    Tool("make text 5 " + Quote(Json::writeString(writer, record)) + " " + Quote(made));
    CPrintDatablock again;
    ASSERT_TRUE(read.Serialize(again, 5, true));
    EXPECT_EQ(Hex(BytesOf(again)), Hex(ReadWholeFile(made)));
}

}  // namespace
}  // namespace ravelo::test
