#include "sdk/objects/RecordFields.h"

#include <cstring>
#include <string>

#include "sdk/appliance/TransponderText.h"

namespace quelto {

namespace {

template <typename T>
T Load(const void* base, uint32_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
    return value;
}

template <typename T>
void Store(void* base, uint32_t offset, T value)
{
    std::memcpy(static_cast<uint8_t*>(base) + offset, &value, sizeof value);
}

void WriteField(CParameters& parameters, const void* base, const SRecordField& field)
{
    switch (field.type) {
    case EFieldType::UInt32:
        parameters.SetUInt(field.key, Load<uint32_t>(base, field.offset));
        break;
    case EFieldType::Int32:
        parameters.SetInt(field.key, Load<int32_t>(base, field.offset));
        break;
    case EFieldType::UInt16:
        parameters.SetInt(field.key, static_cast<int32_t>(Load<uint16_t>(base, field.offset)));
        break;
    case EFieldType::UInt8:
        parameters.SetInt(field.key, static_cast<int32_t>(Load<uint8_t>(base, field.offset)));
        break;
    case EFieldType::Int64:
        parameters.SetInt64(field.key, Load<int64_t>(base, field.offset));
        break;
    case EFieldType::UInt64:
        parameters.SetInt64(field.key, static_cast<int64_t>(Load<uint64_t>(base, field.offset)));
        break;
    case EFieldType::Text: {
        const char* text = static_cast<const char*>(base) + field.offset;
        parameters.SetString(field.key, std::string(text, RecordTextLength(text, field.width)));
        break;
    }
    }
}

template <typename T, typename Read>
void ReadNumber(const CParameters& parameters, void* base, const SRecordField& field, Read read)
{
    T value = Load<T>(base, field.offset);
    if ((parameters.*read)(field.key, value))
        Store(base, field.offset, value);
}

void ReadField(const CParameters& parameters, void* base, const SRecordField& field)
{
    using UInt32Read = bool (CParameters::*)(const std::string&, uint32_t&) const;
    using UInt16Read = bool (CParameters::*)(const std::string&, uint16_t&) const;
    using UInt8Read = bool (CParameters::*)(const std::string&, uint8_t&) const;
    using Int32Read = bool (CParameters::*)(const std::string&, int32_t&) const;
    switch (field.type) {
    case EFieldType::UInt32:
        ReadNumber<uint32_t>(parameters, base, field, static_cast<UInt32Read>(&CParameters::GetUInt));
        break;
    case EFieldType::Int32:
        ReadNumber<int32_t>(parameters, base, field, static_cast<Int32Read>(&CParameters::GetInt));
        break;
    case EFieldType::UInt16:
        ReadNumber<uint16_t>(parameters, base, field, static_cast<UInt16Read>(&CParameters::GetUInt));
        break;
    case EFieldType::UInt8:
        ReadNumber<uint8_t>(parameters, base, field, static_cast<UInt8Read>(&CParameters::GetUInt));
        break;
    case EFieldType::Int64:
        ReadNumber<int64_t>(parameters, base, field, &CParameters::GetInt64);
        break;
    case EFieldType::UInt64: {
        int64_t value = 0;
        if (parameters.GetInt64(field.key, value))
            Store(base, field.offset, static_cast<uint64_t>(value));
        break;
    }
    case EFieldType::Text: {
        std::string text;
        if (parameters.GetString(field.key, text))
            CopyRecordText(static_cast<char*>(base) + field.offset, field.width, text.data(), text.size());
        break;
    }
    }
}

}  // namespace

void WriteRecordFields(CParameters& parameters, const void* base, std::span<const SRecordField> fields)
{
    const uint64_t mask = parameters.GetFieldMask();
    for (const SRecordField& field : fields)
        if (field.mask == kAlwaysWritten || (field.mask & mask) != 0)
            WriteField(parameters, base, field);
}

void ReadRecordFields(const CParameters& parameters, void* base, std::span<const SRecordField> fields)
{
    for (const SRecordField& field : fields)
        if (field.read)
            ReadField(parameters, base, field);
}

void CopyRecordText(char* member, size_t width, const char* text, size_t length)
{
    if (width == 0)
        return;
    size_t kept = 0;
    while (kept < length && kept + 1 < width && text[kept] != '\0')
        ++kept;
    std::memcpy(member, text, kept);
    std::memset(member + kept, 0, width - kept);
}

size_t RecordTextLength(const char* member, size_t width) { return width == 0 ? 0 : strnlen(member, width - 1); }

void TerminateRecordTexts(void* base, std::span<const SRecordField> fields)
{
    for (const SRecordField& field : fields)
        if (field.type == EFieldType::Text && field.width != 0)
            static_cast<char*>(base)[field.offset + field.width - 1] = '\0';
}

void ToLegacyLayout(const void* block, uint8_t* legacy, std::span<const SLegacyField> fields)
{
    const auto* from = static_cast<const uint8_t*>(block);
    for (const SLegacyField& field : fields) {
        if (field.text)
            CopyRecordText(reinterpret_cast<char*>(legacy + field.legacyOffset), field.width,
                           reinterpret_cast<const char*>(from + field.offset), field.width);
        else
            std::memcpy(legacy + field.legacyOffset, from + field.offset, field.width);
    }
}

void FromLegacyLayout(const uint8_t* legacy, void* block, std::span<const SLegacyField> fields)
{
    auto* to = static_cast<uint8_t*>(block);
    for (const SLegacyField& field : fields) {
        if (field.text)
            CopyRecordText(reinterpret_cast<char*>(to + field.offset), field.width,
                           reinterpret_cast<const char*>(legacy + field.legacyOffset), field.width);
        else
            std::memcpy(to + field.offset, legacy + field.legacyOffset, field.width);
    }
}

bool ReadTransponderId(const CParameters& parameters, const char* key, uint32_t type, uint32_t& out)
{
    std::string text;
    if (!parameters.GetString(key, text) || text.empty())
        return false;
    out = StringToTransponder(text.c_str(), type);
    return true;
}

}  // namespace quelto
