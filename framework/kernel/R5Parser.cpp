/*
 * Cuts an incoming byte stream into R5 records, checks and decodes them, and builds outgoing
 * records in the same format. Feed appends to m_pending, ExtractRecords finds a start and end
 * byte, Unescape and Decode turn the bytes between into a CR5Record, and OnRecord announces it for
 * PopRecord to collect. Writing goes from BeginRecord through the caller adding fields to
 * FinishRecord, with one record open at a time. Length and CRC describe the unescaped bytes, so
 * reading unescapes first and writing escapes last.
 */
#include "framework/kernel/R5Parser.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/kernel/LittleEndian.h"

namespace ravelo {

namespace {

// Includes the start byte: start at 0, version 1, length 2, CRC 4, flags 6, type 8, so the first
// tag or the end byte is at index 10.
constexpr size_t kHeaderSize = 10;
constexpr size_t kMaxRecordSize = 0xFFFF;  // the length field is 16 bits
// Moves the markers 0x8D, 0x8E and 0x8F to 0xAD, 0xAE and 0xAF, so an escaped record shows no
// start or end byte inside.
constexpr uint8_t kEscapeOffset = 0x20;
// Keep a drained input buffer from holding on to a large block.
constexpr size_t kKeepCapacity = 64 * 1024;

// Takes and returns the running value, so Decode can checksum a record in pieces.
uint16_t UpdateCrc16(const uint16_t* table, uint16_t crc, const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        crc = static_cast<uint16_t>(((crc << 8) & 0xFFFF) ^ table[crc >> 8] ^ bytes[i]);
    }
    return crc;
}

bool IsMarker(uint8_t byte)
{
    return byte == CR5Parser::kEscapeByte || byte == CR5Parser::kStartByte || byte == CR5Parser::kEndByte;
}

// Undoes the escaping between the start and the end byte in place. False when
// an escape byte stands right before the end byte: the end byte would be
// consumed as the escaped value and the record would have no end.
bool Unescape(std::vector<uint8_t>& raw)
{
    // Needs a non-empty buffer; ExtractRecords passes at least the start and end bytes.
    const size_t last = raw.size() - 1;  // the end byte
    size_t out = 1;
    for (size_t in = 1; in < last; ++in) {
        uint8_t byte = raw[in];
        if (byte == CR5Parser::kEscapeByte) {
            if (++in == last) {
                return false;
            }
            byte = static_cast<uint8_t>(raw[in] - kEscapeOffset);
        }
        // out never gets ahead of in, so no unread byte is overwritten. The bytes 8D AE become the
        // single byte 8E.
        raw[out++] = byte;
    }
    raw[out++] = raw[last];
    raw.resize(out);
    return true;
}

void PutLittle16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value)
{
    PutLittleEndian<uint16_t>(bytes.data() + offset, value);
}

uint16_t GetLittle16(const std::vector<uint8_t>& bytes, size_t offset)
{
    return GetLittleEndian<uint16_t>(bytes.data() + offset);
}

}  // namespace

void InitCrc16Table(uint16_t* table)
{
    for (uint32_t i = 0; i < 256; ++i) {
        // The index starts in the high byte and is shifted out over eight steps: for 1, 0x0100
        // reaches 0x8000 after seven, and the eighth gives 0x1021.
        uint32_t a = i << 8;
        for (int bit = 0; bit < 8; ++bit) {
            a = (a & 0x8000) != 0 ? (a << 1) ^ 0x1021 : a << 1;
            a &= 0xFFFF;
        }
        table[i] = static_cast<uint16_t>(a);
    }
}

uint16_t ComputeCrc16(const uint16_t* table, const void* bytes, size_t count)
{
    if (count == 0) {
        return 0xFFFF;
    }
    return UpdateCrc16(table, 0xFFFF, static_cast<const uint8_t*>(bytes), count);
}

uint16_t ComputeCrc16String(const uint16_t* table, const char* text)
{
    uint16_t crc = 0xFFFF;
    if (text == nullptr) {
        return crc;
    }
    for (; *text != '\0'; ++text) {
        // Sign-extended: a character from 0x80 up enters as 0xFF00 | c.
        uint16_t c = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(*text)));
        crc = static_cast<uint16_t>(((crc << 8) & 0xFFFF) ^ table[crc >> 8] ^ c);
    }
    return crc;
}

CR5Parser::CR5Parser() { InitCrc16Table(m_crcTable); }

// Deletes records nobody popped and one begun but not finished, so a pointer from BeginRecord must
// not outlive the parser.
CR5Parser::~CR5Parser()
{
    for (CR5Record* record : m_records) {
        delete record;
    }
    delete m_writing;
}

void CR5Parser::Feed(const void* bytes, size_t count, uint32_t user)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (data == nullptr) {
        count = 0;
    }
    // Bytes fed from inside OnRecord wait until the bytes being decoded are
    // done, so that every record comes in stream order with its own call's
    // user value.
    if (m_feeding) {
        // Copied, because the caller's buffer need not last until the running call gets to it.
        m_deferred.emplace_back(std::vector<uint8_t>(data, data + count), user);
        return;
    }
    // A guard object, so the flag is cleared and taken bytes are removed even when OnRecord
    // throws; a flag left set would defer every later Feed.
    struct Feeding {
        CR5Parser& parser;
        explicit Feeding(CR5Parser& p) : parser(p) { parser.m_feeding = true; }
        ~Feeding()
        {
            parser.m_feeding = false;
            parser.CompactPending();
        }
    } feeding(*this);

    m_pending.insert(m_pending.end(), data, data + count);
    ExtractRecords(user);
    // OnRecord may add to this queue while it is drained, so emptiness is tested anew each round.
    while (!m_deferred.empty()) {
        auto [more, moreUser] = std::move(m_deferred.front());
        m_deferred.pop_front();
        CompactPending();
        m_pending.insert(m_pending.end(), more.begin(), more.end());
        ExtractRecords(moreUser);
    }
}

// Works with indexes into m_pending, which stay valid across OnRecord because a nested Feed does
// not touch that buffer.
void CR5Parser::ExtractRecords(uint32_t user)
{
    while (m_consumed < m_pending.size()) {
        auto begin = m_pending.begin();
        // Bytes ahead of a start byte belong to no record and are skipped; without a start byte
        // the whole buffer counts as taken.
        if (m_pending[m_consumed] != kStartByte) {
            auto start = std::find(begin + static_cast<std::ptrdiff_t>(m_consumed), m_pending.end(), kStartByte);
            m_consumed = static_cast<size_t>(start - begin);
            m_scanned = 0;
            if (start == m_pending.end()) {
                break;
            }
        }
        // Resumes where the last search ended: a start byte plus 100 bytes without an end leaves
        // m_scanned at 100, so the next search begins at offset 101 from the start byte's 0.
        size_t from = m_consumed + 1 + m_scanned;
        // A record never holds an unescaped start byte, so one before the end
        // byte begins the next record: the open one is noise and is dropped.
        auto end = std::find_if(begin + static_cast<std::ptrdiff_t>(from), m_pending.end(),
                                [](uint8_t byte) { return byte == kEndByte || byte == kStartByte; });
        if (end == m_pending.end()) {
            m_scanned = m_pending.size() - m_consumed - 1;
            break;
        }
        size_t stop = static_cast<size_t>(end - begin);
        if (*end == kStartByte) {
            m_consumed = stop;
            m_scanned = 0;
            continue;
        }

        std::unique_ptr<CR5Record> record(new CR5Record);
        record->m_raw.assign(begin + static_cast<std::ptrdiff_t>(m_consumed), end + 1);
        // Advanced before decoding and OnRecord, so a bad record is passed over and a good one is
        // not taken twice.
        m_consumed = stop + 1;
        m_scanned = 0;

        bool good = Unescape(record->m_raw) && Decode(*record);
        std::vector<uint8_t>().swap(record->m_raw);
        if (good) {
            m_records.push_back(record.release());
            OnRecord(user);
        }
    }
}

// m_scanned counts from the start byte at m_consumed, so it stays right when the front is cut off.
void CR5Parser::CompactPending()
{
    if (m_consumed == 0) {
        return;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_consumed));
    m_consumed = 0;
    if (m_pending.empty() && m_pending.capacity() > kKeepCapacity) {
        std::vector<uint8_t>().swap(m_pending);
    }
}

bool CR5Parser::Decode(CR5Record& record) const
{
    const std::vector<uint8_t>& raw = record.m_raw;
    const size_t size = raw.size();
    // A record without fields has 11 bytes, the smallest accepted. The end byte checked here also
    // stops the field loop below.
    if (size <= kHeaderSize || raw.back() != kEndByte) {
        return false;
    }
    if (GetLittle16(raw, 2) != size) {
        return false;
    }
    // The CRC is computed with its own two bytes taken as zero, as FinishRecord does, hence the
    // three pieces.
    static const uint8_t kZeroCrc[2] = {0, 0};
    uint16_t crc = UpdateCrc16(m_crcTable, 0xFFFF, raw.data(), 4);
    crc = UpdateCrc16(m_crcTable, crc, kZeroCrc, 2);
    crc = UpdateCrc16(m_crcTable, crc, raw.data() + 6, size - 6);
    if (crc != GetLittle16(raw, 4)) {
        return false;
    }

    record.m_version = raw[1];
    record.m_length = static_cast<uint16_t>(size);
    record.m_flags = GetLittle16(raw, 6);
    record.m_type = GetLittle16(raw, 8);

    // Every tag, length and data byte must lie before the end byte.
    const size_t endIndex = size - 1;
    const size_t lengthBytes = (record.m_flags & kFlagLongLengths) != 0 ? 4 : 1;
    size_t pos = kHeaderSize;
    while (raw[pos] != kEndByte) {
        uint8_t tag = raw[pos++];
        // pos is at most endIndex here, since the byte at endIndex ends the loop, so the unsigned
        // subtraction cannot wrap.
        if (endIndex - pos < lengthBytes) {
            return false;
        }
        size_t length = 0;
        for (size_t i = 0; i < lengthBytes; ++i) {
            // Low byte first: 2C 01 00 00 gives 300.
            length |= static_cast<size_t>(raw[pos + i]) << (8 * i);
        }
        pos += lengthBytes;
        // Compared with what is left rather than by adding to pos, so a huge 4-byte length cannot
        // overflow the sum.
        if (length > endIndex - pos) {
            return false;
        }
        auto* field = new CR5Field(tag);
        field->SetLength(static_cast<uint32_t>(length));
        if (length > 0) {
            std::memcpy(field->GetData(), raw.data() + pos, length);
        }
        field->Rewind();
        // When a tag occurs twice, the later field wins.
        record.ReplaceField(field);
        pos += length;
    }
    // An escaped 0x8F where a tag belongs stops the list early: the fields
    // must end at the end byte itself.
    return pos == endIndex;
}

CR5Record* CR5Parser::PopRecord()
{
    if (m_records.empty()) {
        return nullptr;
    }
    CR5Record* record = m_records.front();
    m_records.pop_front();
    return record;
}

CR5Record* CR5Parser::BeginRecord(uint16_t type, uint16_t flags)
{
    if (m_writing != nullptr) {
        return nullptr;
    }
    m_writing = new CR5Record;
    m_writing->m_version = 0;
    m_writing->m_flags = flags;
    m_writing->m_type = type;
    // Length and CRC stay zero until FinishRecord fills them in.
    m_writing->m_raw = {kStartByte,
                        0,
                        0,
                        0,
                        0,
                        0,
                        static_cast<uint8_t>(flags & 0xFF),
                        static_cast<uint8_t>(flags >> 8),
                        static_cast<uint8_t>(type & 0xFF),
                        static_cast<uint8_t>(type >> 8)};
    return m_writing;
}

std::vector<uint8_t> CR5Parser::FinishRecord()
{
    if (m_writing == nullptr) {
        return {};
    }
    // Ownership moves here first, so a refused record is deleted too and BeginRecord works again
    // afterwards.
    std::unique_ptr<CR5Record> record(m_writing);
    m_writing = nullptr;

    std::vector<uint8_t> raw = std::move(record->m_raw);
    const bool longLengths = (record->m_flags & kFlagLongLengths) != 0;
    CObjectMap<uint8_t, CR5Field>::Position position;
    for (CR5Field* field = record->m_fields.GetFirst(position); field != nullptr;
         field = record->m_fields.GetNext(position)) {
        // A 0x8F tag would end the field list early; an over-long field would
        // get a length byte that a reader misframes. Refuse both.
        uint32_t length = field->GetLength();
        // The 5 allows for the tag and the longest length prefix.
        if (field->GetTag() == kEndByte || (!longLengths && length > 0xFF) ||
            raw.size() + 5 + length > kMaxRecordSize) {
            return {};
        }
        raw.push_back(field->GetTag());
        for (int i = 0; i < (longLengths ? 4 : 1); ++i) {
            raw.push_back(static_cast<uint8_t>(length >> (8 * i)));
        }
        raw.insert(raw.end(), field->GetData(), field->GetData() + length);
    }
    raw.push_back(kEndByte);
    // The fields may have filled exactly 65535 bytes, which the end byte takes past the limit.
    if (raw.size() > kMaxRecordSize) {
        return {};
    }
    // The length goes in first because the CRC covers it; the CRC bytes are still zero at that
    // point, as Decode expects.
    PutLittle16(raw, 2, static_cast<uint16_t>(raw.size()));
    PutLittle16(raw, 4, ComputeCrc16(m_crcTable, raw.data(), raw.size()));

    std::vector<uint8_t> sent;
    sent.reserve(raw.size() + 16);
    sent.push_back(raw.front());
    // Header bytes are escaped as well: type 0x008E sends its low byte as 8D AE, while the length
    // field still counts it as one.
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        if (IsMarker(raw[i])) {
            sent.push_back(kEscapeByte);
            sent.push_back(static_cast<uint8_t>(raw[i] + kEscapeOffset));
        } else {
            sent.push_back(raw[i]);
        }
    }
    sent.push_back(raw.back());
    return sent;
}

}  // namespace ravelo
