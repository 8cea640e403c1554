// The track model's records: block layouts, defaults, golden wire forms and JSON from records.py,
// the named readers' key sets and cuts, segment bitmasks, route id lists and edit handles.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "sdk/core/Message.h"
#include "sdk/objects/ObjectJson.h"
#include "sdk/trackmodel/MirrorSettings.h"
#include "sdk/trackmodel/TMRecords.h"
#include "tests/sdk/support/ScriptJson.h"
#include "tests/sdk/support/WireScript.h"
#include "tests/support/Command.h"
#include "tests/support/TempFolder.h"

// Both macros must be defined before RecordLayout.h is included, because that header expands them.
// The checks run at compile time, so a record whose size drifts stops the build instead of failing
// a test.
#define RECORD_SIZE(type, size) static_assert(sizeof(type) == (size), #type);
// Offset and width are checked separately: a member may keep its place while its type shrinks into
// padding, and only the width check would notice. The message reads like type.member, so the build
// error names the field.
#define RECORD_AT(type, member, offset, width)                            \
    static_assert(offsetof(type, member) == (offset), #type "." #member); \
    static_assert(sizeof(type::member) == (width), #type "." #member);
#include "tests/sdk/support/RecordLayout.h"

namespace quelto {
namespace {

using ravelo::test::BodyBytes;
using ravelo::test::FromHex;

// One track-model kind behind one face, by its type name.
struct STrackKind {
    // Takes the system setup id first and the record id second, the same order as the records'
    // constructors.
    std::function<std::unique_ptr<CTTObject>(uint32_t, uint32_t)> make;
    // A view of the object's own block bytes, not a copy, so it is valid only while that object
    // lives.
    std::function<std::span<uint8_t>(CTTObject&)> block;
    std::function<CHMRecordExtras&(CTTObject&)> extras;
};

// Builds the three functions for one record class. The casts are to references, so handing a
// function an object of another kind throws std::bad_cast instead of reading the wrong layout.
template <class T>
STrackKind TrackKind()
{
    return {[](uint32_t setup, uint32_t id) { return std::make_unique<T>(setup, id); },
            [](CTTObject& object) {
                auto& typed = dynamic_cast<T&>(object);
                return std::span<uint8_t>(reinterpret_cast<uint8_t*>(&typed.m_block), sizeof typed.m_block);
            },
            [](CTTObject& object) -> CHMRecordExtras& { return dynamic_cast<T&>(object).Extras(); }};
}

const std::map<std::string, STrackKind>& TrackKinds()
{
    // The keys must equal what GetTypeName() returns, which the defaults test checks, and the
    // "kind" texts in the goldens. Lookups use at(), so a golden of an unlisted kind throws and
    // fails the test.
    static const std::map<std::string, STrackKind> kinds = {
        {"tracksolutiongroup", TrackKind<CTMTrackSolutionGroup>()},
        {"tracksolution", TrackKind<CTMTrackSolution>()},
        {"segment", TrackKind<CTMSegment>()},
        {"sequence", TrackKind<CTMSequence>()},
        {"sequencesegment", TrackKind<CTMSequenceSegment>()},
        {"sector", TrackKind<CTMSector>()},
    };
    return kinds;
}

const Json::Value& Goldens() { return ravelo::test::RecordGoldens("trackmodel"); }

// Makes a message whose body is exactly these bytes. The pointer and size are passed on, so zero
// bytes inside the string are kept. The rewind is needed because writing leaves the position at
// the end, where a reader would find nothing.
std::unique_ptr<CMessage> Holding(const std::string& bytes)
{
    auto message = std::make_unique<CMessage>(0x130006, 0x13, 0, 0x1000008);
    message->WriteBlock(bytes.data(), bytes.size());
    message->Rewind();
    return message;
}

TEST(SdkTMRecords, NewObjectsHoldTheirDefaults)
{
    const CTMTrackSolution solution(2, 5);
    EXPECT_EQ(solution.m_block.length, 0);
    // The default input as it lies in memory, lowest byte first. Read as a 64-bit number on a
    // little-endian machine it is 0x0FFFFFFFF0014190, which the loop checks as well, through
    // memcpy because the field is a plain byte array.
    const uint8_t input[8] = {0x90, 0x41, 0x01, 0xF0, 0xFF, 0xFF, 0xFF, 0x0F};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::memcmp(solution.m_block.inputs + 8 * i, input, 8), 0) << i;
        uint64_t value = 0;
        std::memcpy(&value, solution.m_block.inputs + 8 * i, 8);
        EXPECT_EQ(value, 0x0FFFFFFFF0014190u);
    }
    EXPECT_EQ(solution.m_block.flags, 0x30000u);
    EXPECT_EQ(solution.m_block.groupid, 0u);
    for (uint32_t loop :
         {solution.m_block.blendline, solution.m_block.pitins[0], solution.m_block.pitins[1],
          solution.m_block.pitcounters[0], solution.m_block.pitcounters[1], solution.m_block.pitouts[0],
          solution.m_block.pitouts[1], solution.m_block.lapcounters[0], solution.m_block.lapcounters[3]})
        EXPECT_EQ(loop, kUnsetId);
    EXPECT_STREQ(solution.m_block.name, "");
    // The constructor takes (setup, id), so (2, 5) must give id 5 and setup 2. Different numbers
    // are used so that swapped arguments would show.
    EXPECT_EQ(solution.m_block.id, 5u);
    EXPECT_EQ(solution.m_block.systemsetupid, 2u);

    const CTMSequenceSegment part(1, 3);
    EXPECT_EQ(part.m_block.tracksolutionid, 0u);
    EXPECT_EQ(part.m_block.order, 0u);
    EXPECT_EQ(part.m_block.flags, 0u);
    EXPECT_EQ(part.m_block.status, 0u);
    for (uint32_t ref :
         {part.m_block.sequenceid, part.m_block.segmentid, part.m_block.entryloopid, part.m_block.exitloopid})
        EXPECT_EQ(ref, kUnsetId);

    const CTMSector sector(1, 3);
    EXPECT_EQ(sector.m_block.tracksolutionid, 0u);
    for (uint32_t ref : {sector.m_block.order, sector.m_block.entryloopid, sector.m_block.exitloopid})
        EXPECT_EQ(ref, kUnsetId);
    const CTMSegment segment(1, 3);
    EXPECT_EQ(segment.m_block.loopid1, kUnsetId);
    EXPECT_EQ(segment.m_block.loopid2, kUnsetId);
    EXPECT_EQ(segment.m_block.bitmaskwidth, 0u);
    EXPECT_TRUE(segment.Bitmask().empty());
    EXPECT_EQ(CTMSequence(1, 3).m_block.weight, kUnsetId);
    EXPECT_EQ(CTMTrackSolutionGroup(1, 3).m_block.flags, 0u);

    for (const char* name : {"tracksolutiongroup", "tracksolution", "segment", "sequence", "sequencesegment", "sector"})
        EXPECT_STREQ(TrackKinds().at(name).make(1, 2)->GetTypeName(), name);

    // A fresh edit handle carries no ids until the client sets them.
    CTMModifySector handle;
    EXPECT_EQ(handle.m_block->id, kUnsetId);
    EXPECT_EQ(handle.m_block->systemsetupid, kUnsetId);
    // The handle's m_block points into the object the handle owns. Edits made through the pointer
    // are therefore edits of that object, with no step to copy them back.
    EXPECT_EQ(handle.m_block, &handle.GetObject().m_block);
}

TEST(SdkTMRecords, WireFormsEqualTheGoldens)
{
    const Json::Value& records = Goldens()["records"];
    // Guards against an empty or short goldens file, with which the loop below would pass without
    // checking much. Only six kinds can be looked up, so seven entries mean that at least one kind
    // comes in more than one form.
    ASSERT_GE(records.size(), 7u);
    for (const Json::Value& entry : records) {
        const std::string name = entry["kind"].asString();
        SCOPED_TRACE(name);
        const STrackKind& kind = TrackKinds().at(name);
        const std::string wire = FromHex(entry["wire"].asString());

        // Read into an object with other keys: the block and extras arrive, the keys stay.
        auto read = kind.make(4, 7777);
        auto message = Holding(wire);
        // Serialize writes 8 leading bytes that it does not consume when reading, so whoever reads
        // a body must step over them first. Without the skip, every field would be read 8 bytes
        // too early.
        message->Skip(8);
        read->Serialize(*message, true);
        ASSERT_FALSE(message->IsReadFailed());
        EXPECT_EQ(message->GetRemaining(), 0u);
        std::string expected = FromHex(entry["block"].asString());
        const auto block = kind.block(*read);
        std::string held(reinterpret_cast<const char*>(block.data()), block.size());
        // The object keeps its own keys, 4 and 7777, so the comparison starts past the part of the
        // block that holds them. How long that part is depends on the kind. The write below
        // compares the wire form from its first byte.
        EXPECT_EQ(held.substr(name == "tracksolution" ? 48
                              : name == "segment"     ? 16
                                                      : 8),
                  expected.substr(name == "tracksolution" ? 48
                                  : name == "segment"     ? 16
                                                          : 8));
        const CHMRecordExtras& extras = kind.extras(*read);
        EXPECT_EQ(extras.m_databaseid, entry["extras"]["databaseid"].asUInt());
        EXPECT_EQ(extras.m_utcbegintime, entry["extras"]["utcbegintime"].asInt64());
        EXPECT_EQ(extras.m_utcendtime, entry["extras"]["utcendtime"].asInt64());
        EXPECT_EQ(extras.m_userData.GetValue("colour"), "red");

        // Written by an object with the golden keys, the same bytes come out.
        auto written = kind.make(3, 21);
        auto again = Holding(wire);
        again->Skip(8);
        written->Serialize(*again, true);
        CMessage out(0x130006, 0, 0x13, 0x1000008);
        written->Serialize(out, false);
        EXPECT_EQ(ravelo::test::Hex(BodyBytes(out)), entry["wire"].asString());
        if (name == "segment") {
            // Taken from the object made with other keys: the mask bytes arrive after the fixed
            // block and do not depend on the keys.
            const std::vector<uint8_t>& bytes = dynamic_cast<CTMSegment&>(*read).Bitmask();
            EXPECT_EQ(ravelo::test::Hex(std::string(bytes.begin(), bytes.end())), entry["bitmask"].asString());
        }
    }
}

// Each golden record is read from its wire form and turned into JSON under the golden's mask. The
// text is then parsed twice, by jsoncpp for the values and by Python as an independent check of
// the syntax.
TEST(SdkTMRecords, JsonHoldsTheMaskedKeysAndParsesInPython)
{
    ravelo::test::TempFolder folder("tm-json");
    std::ofstream lines(folder.File("json.txt"));
    for (const Json::Value& entry : Goldens()["records"]) {
        const std::string name = entry["kind"].asString();
        SCOPED_TRACE(name);
        const STrackKind& kind = TrackKinds().at(name);
        auto object = kind.make(3, 21);
        auto message = Holding(FromHex(entry["wire"].asString()));
        message->Skip(8);
        object->Serialize(*message, true);
        std::vector<char> text(8192);
        // The mask is stored as text and parsed with stoull, so its full 64 bits survive. The
        // buffer size is passed along, and a false result ends the test before the text is used.
        ASSERT_TRUE(ObjectToJson(*object, std::stoull(entry["mask"].asString()), text.data(), text.size()));
        lines << text.data() << "\n";
        Json::Value parsed;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        ASSERT_TRUE(reader->parse(text.data(), text.data() + std::strlen(text.data()), &parsed, &errors)) << errors;
        // Both sides are compared as text, so a number 5 and a string "5" count as equal. Only the
        // golden's keys are looked at here; the next loop names the ones that must be absent.
        for (const std::string& key : entry["fields"].getMemberNames())
            EXPECT_EQ(parsed[key].asString(), entry["fields"][key].asString()) << key;
        for (const char* tail : {"databaseid", "utcbegintime", "userdata"})
            EXPECT_FALSE(parsed.isMember(tail)) << tail;
        // A segment's bytes travel as "bitmaskdata" only when it has some.
        if (name == "segment") {
            EXPECT_EQ(parsed.isMember("bitmaskdata"), !entry["bitmask"].asString().empty());
        }
    }
    // Closing flushes the stream. Python opens the same file next and could otherwise see it empty
    // or cut short.
    lines.close();
    std::string output;
    // Python parses line by line, so this also requires that no record's JSON contains a raw line
    // break. A line that does not parse raises an exception, which gives a non-zero exit code and
    // prints the reason into output.
    EXPECT_EQ(
        ravelo::test::RunCommand(
            "python3 -c 'import json,sys\nfor line in open(sys.argv[1]): json.loads(line)' " + folder.File("json.txt"),
            output),
        0)
        << output;
}

// One set of parameters goes to three kinds, and each takes only the keys its own reader knows. A
// sector takes id but not systemsetupid, a segment the reverse, and a sequence takes id but not
// flags. Keys a reader doesn't take leave the default in place.
TEST(SdkTMRecords, NamedReadersTakeTheirOwnKeys)
{
    CParameters given;
    given.SetString("id", "12");
    given.SetString("systemsetupid", "9");
    given.SetString("flags", "7");
    given.SetString("name", "twenty-characters-xx");

    CTMModifySector sector;
    sector.GetObject().SerializeParameters(given, true);
    EXPECT_EQ(sector.m_block->id, 12u);
    EXPECT_EQ(sector.m_block->systemsetupid, kUnsetId);
    // The name given has 20 characters; the first 15 are kept and the text still ends in a null.
    EXPECT_STREQ(sector.m_block->name, "twenty-characte");

    CTMModifySegment segment;
    segment.GetObject().SerializeParameters(given, true);
    EXPECT_EQ(segment.m_block->id, kUnsetId);
    EXPECT_EQ(segment.m_block->systemsetupid, 9u);

    CTMModifySequence sequence;
    sequence.GetObject().SerializeParameters(given, true);
    EXPECT_EQ(sequence.m_block->id, 12u);
    EXPECT_EQ(sequence.m_block->flags, 0u);

    // A group's 20-character name from JSON keeps its first 15.
    CTMTrackSolutionGroup group(1, 2);
    const std::string json = R"({"name": "abcdefghijklmnopqrst", "flags": 5})";
    ASSERT_TRUE(ObjectFromJson(group, json.data(), json.size()));
    EXPECT_STREQ(group.m_block.name, "abcdefghijklmno");
    EXPECT_EQ(group.m_block.flags, 5u);

    CTMSequenceSegment part(1, 3);
    CParameters status;
    status.SetString("status", "258");
    status.SetString("flags", "9");
    part.SerializeParameters(status, true);
    // Only the low byte is kept: 258 is 256 + 2, so 2 remains. The flags key is not read for this
    // kind, so that field stays 0.
    EXPECT_EQ(part.m_block.status, 2u);
    EXPECT_EQ(part.m_block.flags, 0u);
}

// In key and value form, flags is a decimal number (0x30000 is 196608), while the loop and input
// fields are hex digits of their bytes in memory order. An input thus starts with 904101, not with
// the 0FFFFF of its 64-bit value.
TEST(SdkTMRecords, TrackSolutionBitFieldsTravelAsHex)
{
    CTMTrackSolution solution(2, 5);
    CParameters written;
    solution.SerializeParameters(written, false);
    EXPECT_EQ(written.GetValue("flags"), "196608");
    EXPECT_EQ(written.GetValue("blendline"), "FFFFFFFF");
    EXPECT_EQ(written.GetValue("pitouts"), std::string(16, 'F'));
    std::string inputs;
    for (int i = 0; i < 4; ++i)
        inputs += "904101F0FFFFFF0F";
    EXPECT_EQ(written.GetValue("inputs"), inputs);
    // This form carries the extras' databaseid, which the masked JSON leaves out.
    EXPECT_TRUE(written.Exists("databaseid"));

    struct SCase {
        const char* key;
        const char* text;
        size_t offset;
        // Built with an explicit length where it holds zeros, since a plain literal would end at
        // the first one. Its size also decides how many bytes of the block are compared.
        std::string bytes;  // the field afterwards
    };
    // A field that is read is cleared first and then filled from its first byte, so "0102" gives
    // 01 02 and six zeros. An odd number of digits counts as if a zero stood in front: "abc"
    // becomes 0a bc.
    const SCase cases[] = {
        {"pitins", "0102", offsetof(kor_tracksolution, pitins), std::string("\x01\x02\0\0\0\0\0\0", 8)},
        {"pitins", "abc", offsetof(kor_tracksolution, pitins), std::string("\x0a\xbc\0\0\0\0\0\0", 8)},
        // More bytes than the field holds: the field is left cleared.
        {"blendline", "0102030405", offsetof(kor_tracksolution, blendline), std::string(4, '\0')},
        // Written but never read.
        {"pitouts", "0102", offsetof(kor_tracksolution, pitouts), std::string(8, '\xff')},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        CTMTrackSolution target(2, 5);
        CParameters given;
        given.SetString(c.key, c.text);
        target.SerializeParameters(given, true);
        const auto* block = reinterpret_cast<const char*>(&target.m_block);
        EXPECT_EQ(std::string(block + c.offset, c.bytes.size()), c.bytes);
        // A neighbouring field must keep its default, which shows that neither the clearing nor a
        // text that is too long reaches past the field.
        EXPECT_EQ(target.m_block.pitcounters[0], kUnsetId);
    }
}

TEST(SdkTMRecords, BitmaskGeometryAndCells)
{
    // The worked example: 16 cells a row, 3 rows and a spare one.
    CTMModifySegment handle;
    // The width is rounded up to whole bytes, so 10 becomes 16, or 2 bytes a row. The storage has
    // one row more than the height: 2 * (3 + 1) = 8 bytes.
    handle.CreateBitmask(100, 40, 10, 3);
    const CTMSegment& segment = handle.GetObject();
    EXPECT_EQ(segment.m_block.bitmaskx, 100u);
    EXPECT_EQ(segment.m_block.bitmasky, 40u);
    EXPECT_EQ(segment.m_block.bitmaskwidth, 16u);
    EXPECT_EQ(segment.m_block.bitmaskheight, 3u);
    ASSERT_EQ(segment.Bitmask().size(), 8u);
    EXPECT_TRUE(handle.SetBit(9, 2));
    // Row 2 starts at byte 2 * 2 = 4 and column 9 lies in the next one, byte 5. The highest bit is
    // the leftmost cell, so column 9 % 8 = 1 is 0x80 >> 1 = 0x40.
    EXPECT_EQ(segment.Bitmask()[5], 0x40);
    // Cells are relative to the mask's origin, so a caller subtracts bitmaskx and bitmasky: point
    // (109, 42) is cell (9, 2).
    EXPECT_TRUE(segment.IsBitSet(109 - 100, 42 - 40));
    EXPECT_FALSE(segment.IsBitSet(8, 2));
    EXPECT_FALSE(segment.IsBitSet(16, 0));
    // Row 3 has bytes, the spare row, but it is outside the height, so it reads clear and SetBit
    // refuses it.
    EXPECT_FALSE(segment.IsBitSet(0, 3));
    EXPECT_FALSE(handle.SetBit(0, 3));
    // Coordinates are 16-bit: 65536 + 3 is column 3.
    EXPECT_TRUE(handle.SetBit(65536 + 3, 0));
    EXPECT_EQ(segment.Bitmask()[0], 0x10);
    // The last addressable cell lies in the second-to-last row of bytes.
    EXPECT_TRUE(handle.SetBit(15, 2));
    // Column 15 is the lowest bit of byte 5, 0x01, added to the 0x40 set earlier. Byte 7, at the
    // end of the spare row, stays 0.
    EXPECT_EQ(segment.Bitmask()[5], 0x41);
    EXPECT_EQ(segment.Bitmask()[7], 0);

    struct SCase {
        uint32_t width, height;
        uint16_t storedWidth, storedHeight;
        size_t bytes;
    };
    // The rounded width is kept in 16 bits. 65529 rounds up to 65536, which is stored as 0, so
    // there are no bytes although the height is kept; a width given as 0 leaves both at 0. 65528
    // is the largest that fits: 8191 bytes * 2 rows = 16382. 65536 + 9 is cut to 9 first, then
    // rounded to 16.
    const SCase cases[] = {
        {1, 2, 8, 2, 3},
        {8, 2, 8, 2, 3},
        {9, 2, 16, 2, 6},
        {0, 5, 0, 0, 0},
        {65529, 4, 0, 4, 0},
        {65535, 4, 0, 4, 0},
        {65528, 1, 65528, 1, 16382},
        {65536 + 9, 1, 16, 1, 4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CTMModifySegment shape;
        // Starts from a mask with a cell set, so the second CreateBitmask has to replace old
        // storage and geometry, even when the new shape has no bytes.
        shape.CreateBitmask(1, 1, 8, 8);
        shape.SetBit(0, 0);
        shape.CreateBitmask(0, 0, c.width, c.height);
        EXPECT_EQ(shape.GetObject().m_block.bitmaskwidth, c.storedWidth);
        EXPECT_EQ(shape.GetObject().m_block.bitmaskheight, c.storedHeight);
        EXPECT_EQ(shape.GetObject().Bitmask().size(), c.bytes);
        // Whatever was set before is gone.
        EXPECT_FALSE(shape.GetObject().IsBitSet(0, 0));
        EXPECT_EQ(shape.SetBit(0, 0), c.bytes != 0 && c.storedHeight != 0);
    }

    // A copy's cells are its own.
    CTMModifySegment copy;
    copy = segment;
    EXPECT_TRUE(copy.GetObject().IsBitSet(9, 2));
    EXPECT_TRUE(copy.SetBit(0, 1));
    EXPECT_FALSE(segment.IsBitSet(0, 1));
}

TEST(SdkTMRecords, ReceivedBitmasksAreBoundedByTheirBytes)
{
    // Geometry that addresses far more cells than the 2 bytes sent: cells beyond them read clear.
    CTMSegment source(1, 2);
    // The geometry is set without creating any cells, so the written body ends in a 4-byte count
    // of 0.
    source.m_block.bitmaskwidth = 800;
    source.m_block.bitmaskheight = 600;
    CMessage out(0x130006, 0, 0x13, 0x1000008);
    source.Serialize(out, false);
    std::string body = BodyBytes(out);
    // Replaces that zero count with a count of 2, lowest byte first, and two full bytes. They
    // cover cells 0 to 15 of row 0. Cell (799, 599) would need byte 599 * 100 + 99 = 59999, so a
    // lookup must check the byte count as well as the geometry.
    body.replace(body.size() - 4, 4, std::string("\x02\0\0\0\xff\xff", 6));
    CTMSegment received(1, 2);
    auto message = Holding(body);
    message->Skip(8);
    received.Serialize(*message, true);
    ASSERT_FALSE(message->IsReadFailed());
    EXPECT_TRUE(received.IsBitSet(15, 0));
    EXPECT_FALSE(received.IsBitSet(16, 0));
    EXPECT_FALSE(received.IsBitSet(799, 599));

    // A count that runs past the body leaves the segment as it was.
    std::string cut = body;
    // The last six bytes are the count and its two bytes. The count now claims 9 with only 2
    // following, so the read must fail.
    cut.replace(cut.size() - 6, 4, std::string("\x09\0\0\0", 4));
    // Marks the object with a value the body does not hold. The loop ids come before the mask
    // bytes in the body, so a read that stored fields as it went would overwrite the 77 before it
    // met the bad count.
    received.m_block.loopid1 = 77;
    auto broken = Holding(cut);
    broken->Skip(8);
    received.Serialize(*broken, true);
    EXPECT_TRUE(broken->IsReadFailed());
    EXPECT_EQ(received.m_block.loopid1, 77u);
    EXPECT_EQ(received.Bitmask().size(), 2u);
}

// The cursor lives in the record's list, so it carries over from one SequenceSegments() call to
// the next. First() goes back to the start, Next() moves on and then returns, and kUnsetId marks
// both an empty list and the end.
TEST(SdkTMRecords, IdListsWalkWithOneCursor)
{
    CTMSector sector(1, 2);
    EXPECT_EQ(sector.SequenceSegments().Next(), kUnsetId);  // never set
    EXPECT_EQ(sector.SequenceSegments().First(), kUnsetId);
    sector.SetRoute({7, 9}, 420);
    EXPECT_EQ(sector.GetLength(), 420);
    // Setting a list puts the cursor on its first entry, so Next() gives the second, 9. A walk
    // that must see the 7 has to begin with First().
    EXPECT_EQ(sector.SequenceSegments().Next(), 9u);  // straight after the list was set
    EXPECT_EQ(sector.SequenceSegments().First(), 7u);
    EXPECT_EQ(sector.SequenceSegments().Next(), 9u);
    EXPECT_EQ(sector.SequenceSegments().Next(), kUnsetId);
    // Stepping past the end again keeps giving kUnsetId; the cursor does not wrap round. Only
    // First() restarts the walk.
    EXPECT_EQ(sector.SequenceSegments().Next(), kUnsetId);
    EXPECT_EQ(sector.SequenceSegments().First(), 7u);
    sector.SetRoute({}, 0);
    EXPECT_EQ(sector.SequenceSegments().First(), kUnsetId);
    EXPECT_EQ(sector.SequenceSegments().Next(), kUnsetId);

    CTMSequence sequence(1, 2);
    EXPECT_EQ(sequence.SequenceSegments().Next(), kUnsetId);
    sequence.SequenceSegments().Set({4});
    EXPECT_EQ(sequence.SequenceSegments().First(), 4u);
    EXPECT_EQ(sequence.SequenceSegments().Next(), kUnsetId);
}

TEST(SdkTMRecords, EditHandlesCopyTheHeldObject)
{
    CTMSequenceSegment held(3, 8);
    held.m_block.status = 4;
    held.Extras().AddUserData("empty", "");
    held.Extras().m_databaseid = 55;
    CTMModifySequenceSegment handle;
    // Assigning a record to a handle copies the block, the keys and the extras. The handle then
    // works on its own copy, and later edits do not reach the held record.
    handle = held;
    EXPECT_EQ(handle.m_block->id, 8u);
    EXPECT_EQ(handle.m_block->systemsetupid, 3u);
    EXPECT_EQ(handle.m_block->status, 4u);
    EXPECT_EQ(handle.GetObject().GetDatabaseId(), 55u);
    char buffer[4] = "xyz";
    // An empty value is still an entry: the lookup succeeds and writes an empty text over the
    // "xyz" put there beforehand.
    EXPECT_TRUE(handle.GetObject().GetUserData("empty", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    handle.AddUserData("colour", "red");
    // A null value stores nothing, unlike an empty text, so removing "none" below finds no entry
    // and returns false.
    handle.AddUserData("none", nullptr);
    EXPECT_FALSE(held.GetUserData("colour", buffer, sizeof buffer));
    EXPECT_FALSE(handle.RemoveUserData("none"));
    EXPECT_TRUE(handle.RemoveUserData("colour"));
    // Opening the handle on its own object changes nothing.
    handle.m_block->order = 6;
    handle = handle.GetObject();
    EXPECT_EQ(handle.m_block->order, 6u);
}

TEST(SdkTMRecords, MirrorRecordsReadWholeOrNotAtAll)
{
    const std::string empty3 = std::string(12, '\0');
    struct SCase {
        std::string bytes;
        bool on;
        std::string first;  // the first text afterwards
    };
    // The body is one byte for the switch, then three texts, each a 4-byte length, lowest byte
    // first, and its characters. Only 1 counts as on in these cases; a 2 reads as off.
    const SCase cases[] = {
        {"\x02" + empty3, false, ""},
        {"\x01" + empty3, true, ""},
        {std::string("\x01\x03\0\0\0abc", 8) + std::string(8, '\0'), true, "abc"},
        // The second text claims more than the body holds: nothing changes.
        {std::string("\x01\x01\0\0\0z\xff\0\0\0", 10), false, "kept"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(ravelo::test::Hex(c.bytes));
        CMirrorSettings settings;
        // Stands in for earlier settings. A complete read replaces it, even with an empty text,
        // while the cut-off body must leave both it and the switch alone, although that body
        // begins with a valid 1 and "z".
        settings.m_texts[0] = "kept";
        auto message = Holding(c.bytes);
        // Mirror records have no leading bytes to step over, so reading starts at the first byte
        // of the body, with no Skip as for the track records.
        settings.Serialize(*message, true);
        EXPECT_EQ(settings.m_on, c.on);
        EXPECT_EQ(settings.m_texts[0], c.first);
    }

    CModifyMirrorSettings edit;
    edit.m_on = true;
    edit.m_texts[2] = "host";
    CMessage out(0x2B0001, 0, 0x2B, 0x1000008);
    edit.Serialize(out, false);
    // 1 byte for the switch, two zero lengths of 4 bytes, the length 4 and "host": 1 + 4 + 4 + 4 +
    // 4 = 17. Texts that are not set still take up their length.
    EXPECT_EQ(BodyBytes(out), std::string("\x01\0\0\0\0\0\0\0\0\x04\0\0\0host", 17));

    CMirrorStatus status;
    CMessage written(0x2B0002, 0, 0x2B, 0x1000008);
    status.m_state = 3;
    status.m_text = "syncing";
    status.Serialize(written, false);
    CMirrorStatus read;
    // The status is read back from the bytes just written, so this checks that both directions
    // agree, not a fixed byte form.
    auto message = Holding(BodyBytes(written));
    read.Serialize(*message, true);
    EXPECT_EQ(read.m_state, 3u);
    EXPECT_EQ(read.m_text, "syncing");
    EXPECT_STREQ(read.GetTypeName(), "mirrorstatus");
}

}  // namespace
}  // namespace quelto
