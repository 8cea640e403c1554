/*
 * Drives CR5Parser in both directions: records of tagged fields are encoded to framed bytes, and
 * byte streams are fed in and come back as records. A record runs from 0x8E to 0x8F with a
 * ten-byte header holding its length and a CRC-16; the values 0x8D to 0x8F in between are sent as
 * 0x8D and the value plus 0x20. Feed leads to OnRecord, whose handler takes queued records with
 * PopRecord. CollectingParser does this for most tests, while Frame builds frames by hand, so that
 * unsound field lists can sit behind a valid checksum.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/kernel/R5Parser.h"

namespace ravelo::test {
namespace {

using Bytes = std::vector<uint8_t>;
using FieldMap = std::map<uint8_t, Bytes>;

// Takes hex bytes separated by white space, so vectors can be written as they would be printed. A
// word that is not hex makes stoul throw, which fails the test.
Bytes Hex(const std::string& text)
{
    Bytes bytes;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

// Comparing these texts instead of the vectors makes a mismatch readable as bytes in the failure
// message.
std::string ToHex(const Bytes& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Takes the whole data from the start, whatever the field's position, and does not move it.
Bytes FieldBytes(CR5Field& field) { return Bytes(field.GetData(), field.GetData() + field.GetLength()); }

// The walk keeps its place inside the record, hence the non-const reference; a second walk over
// the same record must not be started during this one.
FieldMap Fields(CR5Record& record)
{
    FieldMap fields;
    for (CR5Field* field = record.FirstField(); field != nullptr; field = record.NextField()) {
        fields[field->GetTag()] = FieldBytes(*field);
    }
    return fields;
}

// Keeps every record it is told about, in order.
class CollectingParser : public CR5Parser {
public:
    // PopRecord hands over ownership, so the records are held here and outlive the call that
    // delivered them.
    std::vector<std::unique_ptr<CR5Record>> records;
    // One value per OnRecord call, not per record, in call order.
    std::vector<uint32_t> users;
    int calls = 0;

    // Hides the base class's pointer form, which is therefore called by its qualified name;
    // without the qualifier this would not find it.
    void Feed(const Bytes& bytes, uint32_t user = 0) { CR5Parser::Feed(bytes.data(), bytes.size(), user); }

    // Returns no bytes when a record is already open or when the writer refuses this one. Fields
    // are added in ascending tag order because the map is sorted.
    Bytes Encode(uint16_t type, uint16_t flags, const FieldMap& fields)
    {
        CR5Record* record = BeginRecord(type, flags);
        if (record == nullptr)
            return {};
        for (const auto& [tag, data] : fields) {
            record->AddField(tag)->WriteRaw(data.data(), static_cast<uint32_t>(data.size()));
        }
        return FinishRecord();
    }

protected:
    void OnRecord(uint32_t user) override
    {
        ++calls;
        users.push_back(user);
        // Empties the queue, so that a call which finds several records waiting leaves none for a
        // later test step to trip over.
        while (CR5Record* record = PopRecord()) {
            records.emplace_back(record);
        }
    }
};

// Frames an unescaped body with a correct length and CRC, then escapes it.
// Lets a test put any field list, sound or not, behind a valid checksum.
Bytes Frame(const Bytes& body, uint16_t flags = 0, uint16_t type = 1)
{
    // Length and checksum start as zero and are filled in below: the length must be known before
    // the checksum is taken, and the checksum is computed with its own two bytes still zero.
    Bytes raw = {0x8E,
                 0,
                 0,
                 0,
                 0,
                 0,
                 static_cast<uint8_t>(flags),
                 static_cast<uint8_t>(flags >> 8),
                 static_cast<uint8_t>(type),
                 static_cast<uint8_t>(type >> 8)};
    raw.insert(raw.end(), body.begin(), body.end());
    raw.push_back(0x8F);
    // The length counts unescaped bytes, both markers included, so escaping later does not change
    // it.
    raw[2] = static_cast<uint8_t>(raw.size());
    raw[3] = static_cast<uint8_t>(raw.size() >> 8);
    uint16_t table[256];
    InitCrc16Table(table);
    uint16_t crc = ComputeCrc16(table, raw.data(), raw.size());
    raw[4] = static_cast<uint8_t>(crc);
    raw[5] = static_cast<uint8_t>(crc >> 8);
    // The first and last bytes go out bare since they are the real markers. All that lies between
    // is escaped, header included: a length byte of 0x8E would be sent as 8D AE.
    Bytes sent = {raw.front()};
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        if (raw[i] >= 0x8D && raw[i] <= 0x8F) {
            sent.push_back(0x8D);
            sent.push_back(static_cast<uint8_t>(raw[i] + 0x20));
        } else {
            sent.push_back(raw[i]);
        }
    }
    sent.push_back(raw.back());
    return sent;
}

// Fourteen empty fields and an eight-byte id in field 15, low byte first. Unescaped this takes 10
// + 14 * 2 + 2 + 8 + 1 = 49 bytes, the 0x31 seen in the wire vector.
FieldMap SearchFields(uint64_t searchId)
{
    FieldMap fields;
    for (uint8_t tag = 1; tag <= 14; ++tag)
        fields[tag] = {};
    Bytes id;
    for (int i = 0; i < 8; ++i)
        id.push_back(static_cast<uint8_t>(searchId >> (8 * i)));
    fields[15] = id;
    return fields;
}

// ---- CRC-16 ----

TEST(Crc16, TableIsThePolynomial0x1021MsbFirst)
{
    uint16_t table[256];
    InitCrc16Table(table);
    EXPECT_EQ(table[0], 0x0000);
    // Index 1 gives the polynomial itself, and index 2 the same shifted left once, with no bit yet
    // falling off the top.
    EXPECT_EQ(table[1], 0x1021);
    EXPECT_EQ(table[2], 0x2042);
    EXPECT_EQ(table[0x80], 0x9188);
    EXPECT_EQ(table[255], 0x1EF0);
}

struct CrcCase {
    const char* name;
    std::string text;
    uint16_t asBytes;
    uint16_t asText;
};

// googletest finds this by argument-dependent lookup and prints the name; otherwise it would dump
// the raw bytes of the struct.
void PrintTo(const CrcCase& c, std::ostream* os) { *os << c.name; }

class Crc16Vectors : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Crc16Vectors, BytesAndTextForms)
{
    const CrcCase& c = GetParam();
    uint16_t table[256];
    InitCrc16Table(table);
    EXPECT_EQ(ComputeCrc16(table, c.text.data(), c.text.size()), c.asBytes);
    // The forms part at bytes from 0x80 up. For 0xE9 the first is 0xFF00 ^ 0x00E9 ^ 0x1EF0 =
    // 0xE119; sign-extended to 0xFFE9 the same sum gives 0x1E19. Below 0x80 they agree.
    EXPECT_EQ(ComputeCrc16String(table, c.text.c_str()), c.asText);
}

// The row names become test names, so they must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Vectors, Crc16Vectors,
                         ::testing::Values(CrcCase{"check_digits", "123456789", 0xA69D, 0xA69D},
                                           CrcCase{"empty", "", 0xFFFF, 0xFFFF}, CrcCase{"abc", "abc", 0xD278, 0xD278},
                                           // Bytes from 0x80 up enter the text form sign-extended.
                                           CrcCase{"high_byte", "\xE9", 0xE119, 0x1E19}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- wire vectors ----

struct WireCase {
    const char* name;
    FieldMap fields;
    // Not fed to the parser: just its size is used, as the length a decoded record should report.
    std::string unescaped;
    std::string sent;
};

void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

class R5WireVectors : public ::testing::TestWithParam<WireCase> {};

TEST_P(R5WireVectors, EncodesToTheExactBytes)
{
    const WireCase& c = GetParam();
    CollectingParser parser;
    // Both sides pass through ToHex, so spacing in the vector does not matter.
    EXPECT_EQ(ToHex(parser.Encode(1, 0, c.fields)), ToHex(Hex(c.sent)));
}

TEST_P(R5WireVectors, SentFormDecodesToTheFields)
{
    const WireCase& c = GetParam();
    CollectingParser parser;
    parser.Feed(Hex(c.sent), 0x0A000001);
    ASSERT_EQ(parser.records.size(), 1u);
    CR5Record& record = *parser.records[0];
    EXPECT_EQ(record.GetVersion(), 0);
    EXPECT_EQ(record.GetFlags(), 0);
    EXPECT_EQ(record.GetRecordType(), 1);
    // The reported length is the unescaped one. In start_byte_in_data that is 14, although 15
    // bytes were sent.
    EXPECT_EQ(record.GetLength(), Hex(c.unescaped).size());
    EXPECT_EQ(record.GetFieldCount(), static_cast<int>(c.fields.size()));
    EXPECT_EQ(Fields(record), c.fields);
    // The user value given to Feed must reach the handler unchanged, and once, for the single
    // record.
    EXPECT_EQ(parser.users, std::vector<uint32_t>{0x0A000001});
}

// Each row runs through both tests above, so the same bytes are checked as the writer's output and
// as the reader's input.
INSTANTIATE_TEST_SUITE_P(
    Vectors, R5WireVectors,
    ::testing::Values(
        WireCase{"discovery_search", SearchFields(0x0123456789ABCDEFull),
                 "8E 00 31 00 19 46 00 00 01 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 0B 00 "
                 "0C 00 0D 00 0E 00 0F 08 EF CD AB 89 67 45 23 01 8F",
                 "8E 00 31 00 19 46 00 00 01 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 0B 00 "
                 "0C 00 0D 00 0E 00 0F 08 EF CD AB 89 67 45 23 01 8F"},
        WireCase{"start_byte_in_data", FieldMap{{6, {0x8E}}}, "8E 00 0E 00 15 68 00 00 01 00 06 01 8E 8F",
                 "8E 00 0E 00 15 68 00 00 01 00 06 01 8D AE 8F"},
        WireCase{"escape_and_end_byte_in_data", FieldMap{{6, {0x8D, 0x8F}}},
                 "8E 00 0F 00 58 45 00 00 01 00 06 02 8D 8F 8F", "8E 00 0F 00 58 45 00 00 01 00 06 02 8D AD 8D AF 8F"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- framing of the input stream ----

TEST(R5Feed, TwoRecordsInOneCallGiveTwoCallsInOrder)
{
    CollectingParser parser;
    Bytes stream = parser.Encode(1, 0, SearchFields(1));
    Bytes second = parser.Encode(1, 0, SearchFields(2));
    stream.insert(stream.end(), second.begin(), second.end());
    parser.Feed(stream, 7);
    ASSERT_EQ(parser.calls, 2);
    ASSERT_EQ(parser.records.size(), 2u);
    // The id is stored low byte first, so its first byte alone tells the two records apart.
    EXPECT_EQ(parser.records[0]->GetField(15)->GetData()[0], 1);
    EXPECT_EQ(parser.records[1]->GetField(15)->GetData()[0], 2);
    EXPECT_EQ(parser.users, (std::vector<uint32_t>{7, 7}));
}

TEST(R5Feed, RecordSplitAtAnyPointIsDecodedOnceAfterTheLastChunk)
{
    CollectingParser writer;
    // Escapes in the data make some splits fall between an escape and its byte.
    Bytes record = writer.Encode(1, 0, FieldMap{{3, {0x8D, 0x8E, 0x8F, 0x11}}, {9, {0x22}}});
    // Runs from 1 to size - 1, so neither chunk is empty and the end byte is always in the second
    // one. The parser must not report anything before it arrives.
    for (size_t split = 1; split < record.size(); ++split) {
        SCOPED_TRACE(split);
        CollectingParser parser;
        parser.Feed(Bytes(record.begin(), record.begin() + split));
        EXPECT_EQ(parser.calls, 0);
        parser.Feed(Bytes(record.begin() + split, record.end()));
        ASSERT_EQ(parser.records.size(), 1u);
        EXPECT_EQ(Fields(*parser.records[0]), (FieldMap{{3, {0x8D, 0x8E, 0x8F, 0x11}}, {9, {0x22}}}));
    }
}

TEST(R5Feed, ByteAtATimeStillDecodes)
{
    CollectingParser parser;
    Bytes record = parser.Encode(1, 0, SearchFields(0x55));
    // The parser has to carry an unfinished record over from call to call, here through a whole
    // record with no two bytes arriving together.
    for (uint8_t b : record)
        parser.Feed(Bytes{b});
    ASSERT_EQ(parser.records.size(), 1u);
    EXPECT_EQ(parser.records[0]->GetFieldCount(), 15);
}

TEST(R5Feed, NoiseAndBadRecordsAreSkippedAndLaterRecordsKept)
{
    CollectingParser parser;
    Bytes good = parser.Encode(1, 0, FieldMap{{1, {0x42}}});
    Bytes badCrc = good;
    // One changed bit in the checksum bytes is enough to have this copy dropped, while the good
    // copies on both sides of it must survive.
    badCrc[5] ^= 0x01;
    // An end byte outside a record closes nothing and counts as noise like the bytes around it.
    Bytes stream = Hex("00 11 8F 22 33");  // noise, with a stray end byte
    stream.insert(stream.end(), good.begin(), good.end());
    stream.insert(stream.end(), {0x44, 0x55});
    stream.insert(stream.end(), badCrc.begin(), badCrc.end());
    stream.insert(stream.end(), good.begin(), good.end());
    stream.insert(stream.end(), {0x66});  // trailing noise is discarded
    parser.Feed(stream);
    EXPECT_EQ(parser.records.size(), 2u);
    // Nothing is left over: a new record decodes on its own.
    parser.Feed(good);
    EXPECT_EQ(parser.records.size(), 3u);
}

// A start byte inside an open record can only begin the next record (a record escapes its own):
// the open bytes are dropped and the record that follows is kept, fed whole or a byte at a time.
TEST(R5Feed, AStartByteInsideAnOpenRecordBeginsTheNextRecord)
{
    CollectingParser writer;
    const Bytes good = writer.Encode(1, 0, FieldMap{{1, {0x42}}, {2, {0x8E, 0x8F}}});
    // Seven bytes stop inside the ten-byte header, so the parser has not yet seen a complete
    // header when the next start byte comes.
    const Bytes cut(good.begin(), good.begin() + 7);
    struct SCase {
        const char* name;
        // Each piece goes into its own Feed call, so most strays are already held from an earlier
        // call when the record arrives. The last case puts both into one call.
        std::vector<Bytes> pieces;
        size_t records;
    };
    const SCase cases[] = {
        {"a stray start byte", {Hex("8E"), good}, 1},
        {"a stray start byte with bytes after it", {Hex("8E 01 02 03"), good}, 1},
        {"a cut record", {cut, good}, 1},
        {"strays between records", {Hex("8E"), good, Hex("8E 8E 00"), good}, 2},
        {"the stray in the same piece",
         {[&] {
             Bytes joined = Hex("8E 05");
             joined.insert(joined.end(), good.begin(), good.end());
             return joined;
         }()},
         1},
    };
    for (const SCase& c : cases) {
        for (const bool byteWise : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byteWise ? ", a byte at a time" : ""));
            CollectingParser parser;
            for (const Bytes& piece : c.pieces) {
                if (byteWise) {
                    for (uint8_t b : piece)
                        parser.Feed(Bytes{b});
                } else {
                    parser.Feed(piece);
                }
            }
            ASSERT_EQ(parser.records.size(), c.records);
            // The good record has 0x8E and 0x8F in its data. They come back intact because they
            // were sent escaped and so are not mistaken for a new start or end.
            for (const auto& record : parser.records)
                EXPECT_EQ(Fields(*record), (FieldMap{{1, {0x42}}, {2, {0x8E, 0x8F}}}));
        }
    }
}

TEST(R5Feed, PopRecordHandsOutOldestFirstAndNullWhenEmpty)
{
    // Takes nothing from the queue in its handler, so records pile up and the order of PopRecord
    // can be seen from outside.
    struct Quiet : CR5Parser {
        void OnRecord(uint32_t) override {}
    } parser;
    CollectingParser writer;
    Bytes a = writer.Encode(1, 0, FieldMap{{1, {0xA1}}});
    Bytes b = writer.Encode(2, 0, FieldMap{{1, {0xB2}}});
    parser.Feed(a.data(), a.size(), 0);
    parser.Feed(b.data(), b.size(), 0);
    // The caller owns what it pops, hence the unique_ptr around each result.
    std::unique_ptr<CR5Record> first(parser.PopRecord());
    std::unique_ptr<CR5Record> second(parser.PopRecord());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetRecordType(), 1);
    EXPECT_EQ(second->GetRecordType(), 2);
    EXPECT_EQ(parser.PopRecord(), nullptr);
    // Left in the queue: freed by the parser (the leak checker watches this).
    parser.Feed(a.data(), a.size(), 0);
}

// A handler that answers a search at once and hears its own answer, as
// discovery does: writing and feeding again from inside OnRecord.
TEST(R5Feed, HandlerMayWriteAndFeedFromInsideOnRecord)
{
    struct Answering : CollectingParser {
        void OnRecord(uint32_t user) override
        {
            // Marks where this call's records begin. Without it, earlier records would be looked
            // at again and the search answered more than once.
            size_t before = records.size();
            CollectingParser::OnRecord(user);
            for (size_t i = before; i < records.size(); ++i) {
                CR5Field* first = records[i]->FirstField();
                // A search has an empty first field, while the answer's holds "host". This test
                // keeps the handler from answering its own answer without end.
                if (first != nullptr && first->GetLength() == 0) {
                    // Encoding while a Feed is still under way works because the record being
                    // written is kept apart from the input being read.
                    Feed(Encode(1, 0, FieldMap{{1, {'h', 'o', 's', 't'}}}), user + 1);
                }
            }
        }
    } parser;
    // The tail is placed behind the search in the same Feed, so there are bytes still waiting when
    // the answer is fed.
    Bytes stream = parser.Encode(1, 0, SearchFields(9));
    Bytes tail = parser.Encode(1, 0, FieldMap{{1, {'x'}}});
    stream.insert(stream.end(), tail.begin(), tail.end());
    parser.Feed(stream, 10);
    // The answer comes after the bytes already fed, with its own user value.
    ASSERT_EQ(parser.records.size(), 3u);
    EXPECT_EQ(parser.records[0]->GetFieldCount(), 15);
    EXPECT_EQ(Fields(*parser.records[1]), (FieldMap{{1, {'x'}}}));
    EXPECT_EQ(Fields(*parser.records[2]), (FieldMap{{1, {'h', 'o', 's', 't'}}}));
    // The user value stays with the bytes it came with: the tail keeps 10 although the answer was
    // fed with 11 before the tail was handled.
    EXPECT_EQ(parser.users, (std::vector<uint32_t>{10, 10, 11}));
}

// ---- decoding field lists behind a valid checksum ----

struct FieldListCase {
    const char* name;
    uint16_t flags;
    std::string body;  // unescaped bytes between the header and the end byte
    bool valid;
    // Looked at for valid rows; for the others the record must not be reported at all.
    FieldMap fields;
};

void PrintTo(const FieldListCase& c, std::ostream* os) { *os << c.name; }

class R5FieldLists : public ::testing::TestWithParam<FieldListCase> {};

TEST_P(R5FieldLists, DecodesOrDropsWithoutReadingPastTheRecord)
{
    const FieldListCase& c = GetParam();
    CollectingParser parser;
    // Frame supplies a matching length and checksum, so acceptance turns on the field list alone.
    parser.Feed(Frame(Hex(c.body), c.flags));
    if (c.valid) {
        ASSERT_EQ(parser.records.size(), 1u);
        EXPECT_EQ(parser.records[0]->GetFlags(), c.flags);
        EXPECT_EQ(Fields(*parser.records[0]), c.fields);
    } else {
        EXPECT_EQ(parser.calls, 0);
    }
    // Whatever happened, the stream goes on with the next record.
    parser.Feed(Frame(Hex("01 01 77")));
    // The second frame adds one record whether or not the first was dropped.
    ASSERT_EQ(parser.records.size(), c.valid ? 2u : 1u);
    EXPECT_EQ(Fields(*parser.records.back()), (FieldMap{{1, {0x77}}}));
}

// Flag 1 switches lengths from one byte to four, low byte first. In length_one_past_the_end, "06
// 03 AA BB" would need the end byte as its third data byte, so the record is dropped. With flag 1,
// "06 01 AA" does not have four length bytes left even if the end byte were counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, R5FieldLists,
    ::testing::Values(
        FieldListCase{"no_fields", 0, "", true, {}},
        FieldListCase{"data_up_to_the_end_byte", 0, "06 02 AA BB", true, {{6, {0xAA, 0xBB}}}},
        FieldListCase{"empty_field", 0, "06 00", true, {{6, {}}}},
        FieldListCase{"later_duplicate_replaces", 0, "06 01 AA 02 00 06 01 BB", true, {{2, {}}, {6, {0xBB}}}},
        // An escaped 0x8F where a tag belongs leaves bytes behind the list.
        FieldListCase{"end_byte_value_before_the_end", 0, "06 01 AA 8F 07 01 CC", false, {}},
        FieldListCase{"end_byte_value_as_data", 0, "06 01 8F", true, {{6, {0x8F}}}},
        FieldListCase{
            "four_byte_lengths", 1, "06 03 00 00 00 01 02 03 07 00 00 00 00", true, {{6, {1, 2, 3}}, {7, {}}}},
        FieldListCase{"length_one_past_the_end", 0, "06 03 AA BB", false, {}},
        FieldListCase{"length_far_past_the_end", 0, "06 FF AA", false, {}},
        FieldListCase{"second_field_past_the_end", 0, "06 01 AA 07 05 BB", false, {}},
        FieldListCase{"tag_without_length", 0, "06", false, {}},
        FieldListCase{"four_byte_length_huge", 1, "06 FF FF FF FF AA", false, {}},
        FieldListCase{"four_byte_length_cut_by_end", 1, "06 01 00", false, {}},
        FieldListCase{"one_byte_lengths_read_as_four", 1, "06 01 AA", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(R5Decode, HeaderChecksRejectShortAndMislabelledRecords)
{
    uint16_t table[256];
    InitCrc16Table(table);
    // The first row states its true length, 10, but a record without fields already takes 11. The
    // other two are 13 bytes long and claim 11 and 14.
    struct Case {
        const char* name;
        Bytes raw;  // unescaped; length field as given, CRC made correct
    } cases[] = {
        {"ten_bytes", Hex("8E 00 0A 00 00 00 00 00 01 8F")},
        {"length_too_small", Hex("8E 00 0B 00 00 00 00 00 01 00 06 00 8F")},
        {"length_too_large", Hex("8E 00 0E 00 00 00 00 00 01 00 06 00 8F")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the checksum made right for the bytes as they stand, it cannot be the reason for
        // the rejection; the length check has to be.
        uint16_t crc = ComputeCrc16(table, c.raw.data(), c.raw.size());
        c.raw[4] = static_cast<uint8_t>(crc);
        c.raw[5] = static_cast<uint8_t>(crc >> 8);
        // These records skip escaping, so a checksum byte from 0x8D to 0x8F would break the
        // framing and the test would no longer check what it says.
        ASSERT_TRUE(c.raw[4] < 0x8D || c.raw[4] > 0x8F);  // sent as is
        ASSERT_TRUE(c.raw[5] < 0x8D || c.raw[5] > 0x8F);
        CollectingParser parser;
        parser.Feed(c.raw);
        EXPECT_EQ(parser.calls, 0);
    }
}

// An escape byte right before the end byte would swallow the end byte; a
// record whose length and CRC match what is left has no end and a field list
// that runs off the data. It must be dropped, not read.
TEST(R5Decode, EscapeBeforeTheEndByteIsDropped)
{
    uint16_t table[256];
    InitCrc16Table(table);
    // Eleven bytes, as the length field states. The last, 0x6F, is what 8D 8F turns into when
    // unescaped, so length and checksum both fit and just the missing end byte gives the record
    // away.
    Bytes left = Hex("8E 00 0B 00 00 00 00 00 01 00 6F");  // 0x8F - 0x20 as the last byte
    uint16_t crc = ComputeCrc16(table, left.data(), left.size());
    left[4] = static_cast<uint8_t>(crc);
    left[5] = static_cast<uint8_t>(crc >> 8);
    Bytes sent = {0x8E};
    // Leaves out the final 0x6F, which is sent as the pair 8D 8F after the loop.
    for (size_t i = 1; i + 1 < left.size(); ++i) {
        if (left[i] >= 0x8D && left[i] <= 0x8F) {
            sent.push_back(0x8D);
            sent.push_back(static_cast<uint8_t>(left[i] + 0x20));
        } else {
            sent.push_back(left[i]);
        }
    }
    sent.insert(sent.end(), {0x8D, 0x8F});
    CollectingParser parser;
    parser.Feed(sent);
    EXPECT_EQ(parser.calls, 0);
    parser.Feed(Frame(Hex("01 00")));
    EXPECT_EQ(parser.records.size(), 1u);
}

// ---- writing ----

TEST(R5Write, OneRecordAtATime)
{
    CollectingParser parser;
    EXPECT_TRUE(parser.FinishRecord().empty());  // nothing begun
    CR5Record* record = parser.BeginRecord(1, 0);
    ASSERT_NE(record, nullptr);
    // While one record is open a second cannot be begun, and null tells the caller so.
    // FinishRecord closes it, after which a further finish gives no bytes.
    EXPECT_EQ(parser.BeginRecord(1, 0), nullptr);
    record->AddField(2)->Write(uint8_t{5});
    EXPECT_FALSE(parser.FinishRecord().empty());
    EXPECT_TRUE(parser.FinishRecord().empty());
    EXPECT_NE(parser.BeginRecord(1, 0), nullptr);  // freed by the parser at its end
}

TEST(R5Write, AddFieldReturnsTheSameFieldRewoundAndFieldsWalkInTagOrder)
{
    CollectingParser parser;
    CR5Record* record = parser.BeginRecord(1, 0);
    record->AddField(9)->Write(uint32_t{0x11111111});
    record->AddField(2)->Write(uint16_t{0x2222});
    // Adding a tag that exists gives back the field with its data, not an empty one. Code that
    // wants a shorter value cannot get it by writing again, since the old tail stays.
    CR5Field* again = record->AddField(9);
    EXPECT_EQ(again->GetPosition(), 0u);
    again->Write(uint8_t{0x33});  // overwrites in place, length stays 4
    EXPECT_EQ(record->GetField(4), nullptr);
    EXPECT_EQ(record->GetFieldCount(), 2);
    std::vector<uint8_t> tags;
    // Walks in tag order, 2 before 9, although 9 was added first.
    for (CR5Field* f = record->FirstField(); f != nullptr; f = record->NextField())
        tags.push_back(f->GetTag());
    EXPECT_EQ(tags, (std::vector<uint8_t>{2, 9}));
    parser.Feed(parser.FinishRecord());
    ASSERT_EQ(parser.records.size(), 1u);
    EXPECT_EQ(Fields(*parser.records[0]), (FieldMap{{2, {0x22, 0x22}}, {9, {0x33, 0x11, 0x11, 0x11}}}));
    uint32_t value = 0;
    parser.records[0]->GetField(9)->Read(value);
    // Field 9 held 11 11 11 11 and its first byte became 33; read low byte first that is
    // 0x11111133.
    EXPECT_EQ(value, 0x11111133u);
}

TEST(R5Write, RecordsThatCannotBeFramedAreRefused)
{
    // A 0x8F tag is refused because the reader rejects that value where a tag belongs; 256 bytes
    // do not fit a one-byte length. The last row has flag 1, so its fields are allowed, but 10 + 5
    // + 40000 + 5 + 30000 + 1 = 70021 exceeds the 16-bit record length.
    struct Case {
        const char* name;
        uint16_t flags;
        FieldMap fields;
    } cases[] = {
        {"end_byte_tag", 0, {{1, {1}}, {0x8F, {2}}}},
        {"field_over_255_bytes", 0, {{1, Bytes(256, 7)}}},
        {"record_over_65535_bytes", 1, {{1, Bytes(40000, 7)}, {2, Bytes(30000, 7)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CollectingParser parser;
        EXPECT_TRUE(parser.Encode(1, c.flags, c.fields).empty());
        // A refusal must also close the record, or the parser could not write again.
        EXPECT_NE(parser.BeginRecord(1, 0), nullptr);  // the refused record is gone
    }
}

TEST(R5Write, LongLengthFlagWritesFourByteLengths)
{
    CollectingParser parser;
    // 300 is 0x012C, hence the length bytes 2C 01 00 00. The data runs through all 256 byte
    // values, so the three marker values are among them.
    Bytes data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    Bytes sent = parser.Encode(7, 1, FieldMap{{4, data}});
    ASSERT_FALSE(sent.empty());
    // Field data starts at offset 10 of the sent form only while no header byte needs escaping; a
    // change of type, flags or data could shift it.
    EXPECT_EQ(ToHex(Bytes(sent.begin() + 10, sent.begin() + 15)), "04 2C 01 00 00");
    parser.Feed(sent);
    ASSERT_EQ(parser.records.size(), 1u);
    EXPECT_EQ(parser.records[0]->GetRecordType(), 7);
    EXPECT_EQ(parser.records[0]->GetFlags(), 1);
    EXPECT_EQ(Fields(*parser.records[0]), (FieldMap{{4, data}}));
}

// ---- integrity ----

FieldMap RandomFields(std::mt19937& random)
{
    FieldMap fields;
    // Up to six fields, but a repeated tag overwrites and a skipped one adds nothing, so fewer may
    // result, even none.
    int count = static_cast<int>(random() % 6) + 1;
    for (int i = 0; i < count; ++i) {
        uint8_t tag = static_cast<uint8_t>(random() % 255);
        // The writer refuses this tag, and the caller expects each record to encode.
        if (tag == 0x8F)
            continue;
        Bytes data(random() % 24);
        for (auto& b : data) {
            // Plenty of marker values so that escapes are exercised.
            b = random() % 3 == 0 ? static_cast<uint8_t>(0x8D + random() % 3) : static_cast<uint8_t>(random());
        }
        fields[tag] = data;
    }
    return fields;
}

TEST(R5Integrity, RandomRecordsRoundTripAndEverySingleBitFlipIsRejected)
{
    // A fixed seed gives the same records on each run, so a failing sample number can be
    // reproduced.
    std::mt19937 random(20240611);
    struct Sample {
        uint16_t type, flags;
        FieldMap fields;
    };
    std::vector<Sample> samples = {{1, 0, SearchFields(0x0123456789ABCDEFull)}, {1, 0, {{6, {0x8D, 0x8F}}}}};
    for (int i = 0; i < 150; ++i) {
        // The braces make the three parts draw from the generator from left to right, which keeps
        // the sequence the same across compilers.
        samples.push_back({static_cast<uint16_t>(random()), static_cast<uint16_t>(random() % 2), RandomFields(random)});
    }
    CollectingParser writer;
    int flips = 0;
    for (size_t s = 0; s < samples.size(); ++s) {
        SCOPED_TRACE(s);
        const Sample& sample = samples[s];
        Bytes sent = writer.Encode(sample.type, sample.flags, sample.fields);
        ASSERT_FALSE(sent.empty());
        {
            CollectingParser parser;
            parser.Feed(sent);
            ASSERT_EQ(parser.records.size(), 1u);
            EXPECT_EQ(parser.records[0]->GetRecordType(), sample.type);
            EXPECT_EQ(Fields(*parser.records[0]), sample.fields);
        }
        // Covers the sent bytes, markers and escapes included. A flip may thus destroy the start
        // or end, or create a marker in the middle, besides damaging data that the checksum
        // covers.
        for (size_t bit = 0; bit < sent.size() * 8; ++bit) {
            Bytes flipped = sent;
            flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
            // A new parser for each flip, since a damaged record may leave an open one behind that
            // would affect the next try.
            CollectingParser parser;
            parser.Feed(flipped);
            ASSERT_EQ(parser.calls, 0) << "bit " << bit << " of " << ToHex(sent);
            ++flips;
        }
    }
    // Guards against loops that ran over nothing. Even 152 records of the smallest size give 152 *
    // 11 * 8 = 13376 flips, so the bound holds whatever sizes were drawn.
    EXPECT_GT(flips, 10000);
}

}  // namespace
}  // namespace ravelo::test
