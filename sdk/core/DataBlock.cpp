/*
 * Moves blocks between memory, the binary record and the parameter form, and derives their MD5
 * text. A binary record brings its hash text along, whereas SetData, a "data" parameter and the
 * legacy message lead to ComputeMD5. ReadBlockList takes each record's id before Serialize reads
 * the rest, so the two must change together.
 */
#include "sdk/core/DataBlock.h"

#include <cstring>

#include <openssl/evp.h>

#include "sdk/core/Parameters.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

namespace {

// A received text field: up to its first zero byte, at most 39 characters.
void ReadTextField(CTTBuffer& buffer, char (&field)[CDataBlock::kTextField])
{
    char raw[CDataBlock::kTextField];
    buffer.ReadBlock(raw, sizeof raw);
    std::memset(field, 0, sizeof field);
    // At most 39 of the 40 bytes are copied over a cleared field, so the field ends in a zero even
    // if the received one did not.
    std::memcpy(field, raw, strnlen(raw, sizeof raw - 1));
}

void SetTextField(char (&field)[CDataBlock::kTextField], const std::string& text)
{
    std::memset(field, 0, sizeof field);
    // A longer text is cut to 39 characters here, unlike in SetData.
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

}  // namespace

CDataBlock::CDataBlock(int32_t id) : m_id(id) { m_typeName = "datablock"; }

void CDataBlock::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        // Writing includes the id, but the reading half below starts at the time: the id went to
        // the constructor in ReadBlockList.
        buffer.Write(static_cast<uint32_t>(m_id)).Write(m_utcTime);
        buffer.WriteBlock(m_md5, sizeof m_md5).WriteBlock(m_name, sizeof m_name);
        buffer.Write(m_data);
        return;
    }
    buffer.Read(m_utcTime);
    ReadTextField(buffer, m_md5);
    ReadTextField(buffer, m_name);
    buffer.Read(m_data);
}

void CDataBlock::SerializeParameters(CParameters& parameters, bool read)
{
    if (!read) {
        // One bit per field, in the order below: a mask of 5 (1 + 4) writes only "id" and
        // "md5sum". Reading does not consult the mask.
        const uint64_t mask = parameters.GetFieldMask();
        if ((mask & 1) != 0)
            parameters.SetUInt("id", static_cast<uint32_t>(m_id));
        if ((mask & 2) != 0)
            parameters.SetInt64("utctime", m_utcTime);
        if ((mask & 4) != 0)
            parameters.SetString("md5sum", m_md5);
        if ((mask & 8) != 0)
            parameters.SetString("name", m_name);
        // Empty data is left out even when its bit is set.
        if ((mask & 16) != 0 && !m_data.empty())
            parameters.SetBlob("data", std::make_unique<CParameters::Blob>(m_data));
        return;
    }
    uint32_t id = 0;
    if (parameters.GetUInt("id", id))
        m_id = static_cast<int32_t>(id);
    parameters.GetInt64("utctime", m_utcTime);
    std::string text;
    if (parameters.GetString("md5sum", text))
        SetTextField(m_md5, text);
    if (parameters.GetString("name", text))
        SetTextField(m_name, text);
    // Comes after "md5sum" on purpose of order: when data is present its computed hash replaces
    // the text read above; without data that text stands.
    if (parameters.HasValue("data")) {
        const CParameters::Blob* blob = parameters.GetBlob("data");
        m_data = blob != nullptr ? *blob : CParameters::Blob();
        ComputeMD5();
    }
}

void CDataBlock::SetData(const char* name, const void* bytes, uint32_t length)
{
    FormatBoundedArgs(m_name, sizeof m_name, "%s", name != nullptr ? name : "");
    const auto* first = static_cast<const uint8_t*>(bytes);
    // A null pointer counts as no data, whatever the length says.
    if (length == 0 || first == nullptr)
        m_data.clear();
    else
        m_data.assign(first, first + length);
    ComputeMD5();
}

void CDataBlock::ComputeMD5()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Cleared first, so a failed digest leaves an empty text and the 32 digits are followed by
    // zeros.
    std::memset(m_md5, 0, sizeof m_md5);
    if (EVP_Digest(m_data.data(), m_data.size(), digest, &size, EVP_md5(), nullptr) != 1 || size != 16)
        return;
    static constexpr char kDigits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < size; ++i) {
        // The high half of each byte comes first: 0xA7 becomes "a7".
        m_md5[2 * i] = kDigits[digest[i] >> 4];
        m_md5[2 * i + 1] = kDigits[digest[i] & 15];
    }
}

void CLegacyDataBlock::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        CDataBlock::Serialize(buffer, false);
        return;
    }
    buffer.Skip(32);
    buffer.Read(m_data);
    ComputeMD5();
}

CDataBlockList ReadBlockList(CTTBuffer& buffer)
{
    CDataBlockList list;
    uint32_t count = 0;
    buffer.Read(count);
    // The failure check also bounds the loop when the count is larger than the number of records
    // that can be read.
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        uint32_t id = 0;
        buffer.Read(id);
        auto block = std::make_unique<CDataBlock>(static_cast<int32_t>(id));
        block->Serialize(buffer, true);
        if (buffer.IsReadFailed())
            break;
        list.push_back(std::move(block));
    }
    return list;
}

std::vector<CDataBlock*> BlockPointers(const CDataBlockList& list)
{
    // The pointers are borrowed. They stay good when the list itself is moved, since the blocks do
    // not change address.
    std::vector<CDataBlock*> pointers;
    pointers.reserve(list.size());
    for (const auto& block : list)
        pointers.push_back(block.get());
    return pointers;
}

}  // namespace quelto
