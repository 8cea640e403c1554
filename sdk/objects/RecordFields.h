#pragma once
// The named-field form of the data objects, driven by tables: each key of a kind names a member of
// a block (its offset and type), the field-mask bit under which it is written, and whether the
// named reader takes it. Values are decimal texts: unsigned 32-bit words "%u", signed words and
// every 8- and 16-bit member (unsigned ones zero-extended) "%d", 64-bit words signed 64-bit
// decimal; texts up to their terminator. Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <span>

#include "sdk/core/Parameters.h"

namespace quelto {

enum class EFieldType : uint8_t { UInt32, Int32, UInt16, UInt8, Int64, UInt64, Text };

// The mask of a key that is written whatever the parameter set's field mask.
inline constexpr uint64_t kAlwaysWritten = ~uint64_t{0};

struct SRecordField {
    const char* key;
    uint32_t offset;
    EFieldType type;
    uint32_t width;  // bytes of a text member (terminator included), 0 otherwise
    uint64_t mask;   // 0: never written; kAlwaysWritten: whatever the set's mask
    bool read;
};

constexpr SRecordField RecordField(const char* key, size_t offset, EFieldType type, size_t size, uint64_t mask,
                                   bool read)
{
    return {key, static_cast<uint32_t>(offset), type, type == EFieldType::Text ? static_cast<uint32_t>(size) : 0, mask,
            read};
}

// A row for a member of a block struct, keyed by the member's name; and one for element index of
// an array member, under its own key.
#define QUELTO_FIELD(Block, member, type, mask, read)                                                                \
    ::quelto::RecordField(#member, offsetof(Block, member), ::quelto::EFieldType::type, sizeof(Block::member), mask, \
                          read)
#define QUELTO_ELEMENT(key, Block, member, index, type, mask, read)                          \
    ::quelto::RecordField(key, offsetof(Block, member) + (index) * sizeof(Block::member[0]), \
                          ::quelto::EFieldType::type, 0, mask, read)

// Writes, in table order, each field whose bit is in the parameter set's field mask.
void WriteRecordFields(CParameters& parameters, const void* base, std::span<const SRecordField> fields);
// Takes each readable field whose key holds a value: a number that does not parse, an absent key or
// "(NULL)" leave the member as it was; a text is cut to its width minus one.
void ReadRecordFields(const CParameters& parameters, void* base, std::span<const SRecordField> fields);

// Stores text (length bytes, or up to its terminator when shorter) into a text member of width
// bytes: at most width - 1 characters, the rest zero.
void CopyRecordText(char* member, size_t width, const char* text, size_t length);
// The length of a text member that may lack its terminator: at most width - 1.
size_t RecordTextLength(const char* member, size_t width);
// Ends every text member of the table at its width minus one, for a block read byte for byte.
void TerminateRecordTexts(void* base, std::span<const SRecordField> fields);

// A transponder id under key that may come as its printed code ("HT-01234") or as a number: a
// non-empty text is converted for the transponder type; false (out unchanged) otherwise.
bool ReadTransponderId(const CParameters& parameters, const char* key, uint32_t type, uint32_t& out);

// A member of a block at its place in an older fixed layout: words are copied as they are, texts up
// to their terminator (at most width - 1 characters).
struct SLegacyField {
    uint16_t legacyOffset;
    uint16_t offset;
    uint16_t width;
    bool text;
};

void ToLegacyLayout(const void* block, uint8_t* legacy, std::span<const SLegacyField> fields);
void FromLegacyLayout(const uint8_t* legacy, void* block, std::span<const SLegacyField> fields);

#define QUELTO_LEGACY_WORD(legacyOffset, Block, member) \
    ::quelto::SLegacyField { legacyOffset, offsetof(Block, member), sizeof(Block::member), false }
#define QUELTO_LEGACY_TEXT(legacyOffset, Block, member) \
    ::quelto::SLegacyField { legacyOffset, offsetof(Block, member), sizeof(Block::member), true }

// Little-endian values at byte offsets of the older fixed layouts, whose members need not be aligned.
template <typename T>
void StoreLittle(uint8_t* block, size_t offset, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        block[offset + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

template <typename T>
T LoadLittle(const uint8_t* block, size_t offset)
{
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<uint64_t>(block[offset + i]) << (8 * i);
    return static_cast<T>(value);
}

}  // namespace quelto
