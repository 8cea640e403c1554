#pragma once
// R5 records: a start byte 0x8E, a ten-byte header (version, length, CRC-16,
// flags, type), tagged fields and an end byte 0x8F, with 0x8D escaping the
// three marker values inside. Also the CRC-16 routines the records use.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "framework/kernel/R5Record.h"

namespace ravelo {

// Polynomial 0x1021, most significant bit first, not reflected.
void InitCrc16Table(uint16_t* table);
// Start 0xFFFF; each byte enters at the low end after the table step
// (not CRC-16/CCITT-FALSE). No final XOR.
uint16_t ComputeCrc16(const uint16_t* table, const void* bytes, size_t count);
// The same over a zero-terminated text, each character sign-extended to
// 16 bits first (so characters from 0x80 up differ from ComputeCrc16).
uint16_t ComputeCrc16String(const uint16_t* table, const char* text);

// Turns a byte stream into checked records and writes records one at a time.
// Used by one thread. OnRecord runs inside Feed; it may write records, and
// bytes it feeds are decoded after the bytes of the running call.
class CR5Parser {
public:
    static constexpr uint8_t kStartByte = 0x8E;
    static constexpr uint8_t kEndByte = 0x8F;
    static constexpr uint8_t kEscapeByte = 0x8D;
    static constexpr uint16_t kFlagLongLengths = 0x0001;  // 4-byte field lengths

    CR5Parser();
    virtual ~CR5Parser();

    CR5Parser(const CR5Parser&) = delete;
    CR5Parser& operator=(const CR5Parser&) = delete;

    // Appends the bytes and decodes every complete record; each good one is
    // queued and announced with OnRecord (user value passed through). Bad
    // records are dropped silently; an incomplete one waits for more bytes.
    void Feed(const void* bytes, size_t count, uint32_t user);
    // The oldest decoded record (the caller owns it), or null.
    CR5Record* PopRecord();

    // The record to fill, or null while another is being written.
    CR5Record* BeginRecord(uint16_t type, uint16_t flags);
    // The framed, escaped bytes of the record begun; the record is deleted.
    // Empty when none was begun or the record cannot be framed (a field tagged
    // 0x8F, a field over 255 bytes without kFlagLongLengths, a record over
    // 65535 bytes).
    std::vector<uint8_t> FinishRecord();

    const uint16_t* GetCrcTable() const { return m_crcTable; }

protected:
    // Called after Feed queued records; drain them with PopRecord.
    virtual void OnRecord(uint32_t user) = 0;

private:
    void ExtractRecords(uint32_t user);
    bool Decode(CR5Record& record) const;
    void CompactPending();

    uint16_t m_crcTable[256];
    std::vector<uint8_t> m_pending;
    size_t m_consumed = 0;  // bytes at the front of m_pending already taken
    size_t m_scanned = 0;   // bytes after the start byte known to hold no end byte
    bool m_feeding = false;
    std::deque<std::pair<std::vector<uint8_t>, uint32_t>> m_deferred;  // fed from inside OnRecord
    std::deque<CR5Record*> m_records;
    CR5Record* m_writing = nullptr;
};

}  // namespace ravelo
