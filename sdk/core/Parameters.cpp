#include "sdk/core/Parameters.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>

#include <yajl/yajl_gen.h>
#include <yajl/yajl_parse.h>

#include "sdk/core/SdkLog.h"
#include "sdk/core/TextHelpers.h"

namespace quelto {

namespace {

enum class EScan { Blank, NoNumber, Number };

// What sscanf's "%d" or "%u" make of a text: blank (nothing converted, end of input), no number
// (the first non-blank character is none), or the leading number (saturated to 64 bits).
EScan ScanLeading(const std::string& text, bool isUnsigned, uint64_t& bits)
{
    const char* p = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '\0')
        return EScan::Blank;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return EScan::NoNumber;
    if (isUnsigned)
        bits = std::strtoull(p, nullptr, 10);
    else
        bits = static_cast<uint64_t>(std::strtoll(p, nullptr, 10));
    return EScan::Number;
}

}  // namespace

CParameters::CParameters(const char* name, uint64_t fieldMask) : m_name(name), m_fieldMask(fieldMask) {}

CParameters::CParameters(const CParameters& other) { *this = other; }

CParameters& CParameters::operator=(const CParameters& other)
{
    if (&other == this)
        return *this;
    Reset(other.m_name, other.m_fieldMask);
    m_texts = other.m_texts;
    for (const auto& [key, blob] : other.m_blobs)
        m_blobs[key] = std::make_unique<Blob>(*blob);
    return *this;
}

CParameters::~CParameters() { Reset(); }

void CParameters::Reset(const char* name, uint64_t fieldMask)
{
    m_texts.clear();
    m_blobs.clear();
    m_cursorValid = false;
    m_name = name == nullptr ? "" : name;
    m_fieldMask = fieldMask;
}

void CParameters::SetInt(const std::string& key, int32_t value) { m_texts[key] = std::to_string(value); }
void CParameters::SetInt(const std::string& key, bool value) { m_texts[key] = value ? "1" : "0"; }
void CParameters::SetInt(const std::string& key, int16_t value) { m_texts[key] = std::to_string(value); }
void CParameters::SetInt(const std::string& key, uint16_t value) { m_texts[key] = std::to_string(value); }
void CParameters::SetUInt(const std::string& key, uint32_t value) { m_texts[key] = std::to_string(value); }
void CParameters::SetInt64(const std::string& key, int64_t value) { m_texts[key] = std::to_string(value); }

void CParameters::SetString(const std::string& key, const char* text)
{
    if (text != nullptr)
        m_texts[key] = text;
}

void CParameters::SetFormat(const std::string& key, const char* format, ...)
{
    char text[64];
    va_list args;
    va_start(args, format);
    FormatBounded(text, sizeof text, format, args);
    va_end(args);
    m_texts[key] = text;
}

void CParameters::SetBlob(const std::string& key, std::unique_ptr<Blob> blob)
{
    if (blob)
        m_blobs[key] = std::move(blob);
}

void CParameters::SetUserData(const CParameters& other)
{
    CTTBuffer buffer;
    CParameters copy(other);
    copy.Serialize(buffer, false);
    SetBlob("userdata", std::make_unique<Blob>(buffer.GetBody(), buffer.GetBody() + buffer.GetBodyLength()));
}

bool CParameters::GetInt(const std::string& key, int32_t& out) const
{
    const auto found = m_texts.find(key);
    if (found == m_texts.end() || found->second == kNull)
        return false;
    uint64_t bits = 0;
    const EScan scan = ScanLeading(found->second, false, bits);
    if (scan == EScan::Number)
        out = static_cast<int32_t>(bits);
    return scan != EScan::Blank;
}

bool CParameters::GetInt(const std::string& key, bool& out) const
{
    int32_t value = out ? 1 : 0;
    if (!GetInt(key, value))
        return false;
    out = value != 0;
    return true;
}

bool CParameters::GetUInt(const std::string& key, uint32_t& out) const
{
    const auto found = m_texts.find(key);
    if (found == m_texts.end() || found->second == kNull)
        return false;
    uint64_t bits = 0;
    const EScan scan = ScanLeading(found->second, true, bits);
    if (scan == EScan::Number)
        out = static_cast<uint32_t>(bits);
    return scan != EScan::Blank;
}

bool CParameters::GetUInt(const std::string& key, uint16_t& out) const
{
    uint32_t value = out;
    if (!GetUInt(key, value))
        return false;
    out = static_cast<uint16_t>(value);
    return true;
}

bool CParameters::GetUInt(const std::string& key, uint8_t& out) const
{
    uint32_t value = out;
    if (!GetUInt(key, value))
        return false;
    out = static_cast<uint8_t>(value);
    return true;
}

bool CParameters::GetInt64(const std::string& key, int64_t& out) const
{
    const auto found = m_texts.find(key);
    if (found == m_texts.end() || found->second == kNull)
        return false;
    out = std::strtoll(found->second.c_str(), nullptr, 10);
    return true;
}

bool CParameters::GetString(const std::string& key, std::string& out) const
{
    const auto found = m_texts.find(key);
    if (found != m_texts.end()) {
        if (found->second == kNull)
            return false;
        out = found->second;
        return true;
    }
    const auto blob = m_blobs.find(key);
    if (blob == m_blobs.end() || blob->second->empty())
        return false;
    out.append(reinterpret_cast<const char*>(blob->second->data()), blob->second->size());
    return true;
}

std::string CParameters::GetValue(const std::string& key) const
{
    const auto found = m_texts.find(key);
    return found == m_texts.end() ? std::string() : found->second;
}

CParameters::Blob* CParameters::GetBlob(const std::string& key)
{
    const auto blob = m_blobs.find(key);
    if (blob != m_blobs.end())
        return blob->second.get();
    const auto text = m_texts.find(key);
    if (text == m_texts.end())
        return nullptr;
    auto decoded = std::make_unique<Blob>();
    if (Base64Decode(text->second, *decoded) < 0)
        return nullptr;
    m_texts.erase(text);
    Blob* result = decoded.get();
    m_blobs[key] = std::move(decoded);
    return result;
}

bool CParameters::HasValue(const std::string& key) const
{
    const auto found = m_texts.find(key);
    if (found != m_texts.end())
        return found->second != kNull;
    return m_blobs.count(key) != 0;
}

std::string CParameters::FirstKey()
{
    m_cursorValid = !m_texts.empty();
    m_cursor = m_cursorValid ? m_texts.begin()->first : std::string();
    return m_cursor;
}

std::string CParameters::NextKey()
{
    if (!m_cursorValid)
        return {};
    const auto next = m_texts.upper_bound(m_cursor);
    m_cursorValid = next != m_texts.end();
    m_cursor = m_cursorValid ? next->first : std::string();
    return m_cursor;
}

void CParameters::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(static_cast<uint32_t>(m_texts.size()));
        for (const auto& [key, value] : m_texts)
            buffer.Write(key).Write(value);
        buffer.Write(static_cast<uint32_t>(m_blobs.size()));
        for (const auto& [key, blob] : m_blobs)
            buffer.Write(key).Write(*blob);
        return;
    }
    Reset();
    int32_t count = 0;
    buffer.Read(count);
    // A count from outside is only a bound: the reads stop at the first one that runs out of bytes.
    for (int32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        std::string key;
        std::string value;
        buffer.Read(key).Read(value);
        if (!buffer.IsReadFailed() && !value.empty())
            m_texts[key] = std::move(value);
    }
    count = 0;
    buffer.Read(count);
    for (int32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        std::string key;
        auto blob = std::make_unique<Blob>();
        buffer.Read(key).Read(*blob);
        if (!buffer.IsReadFailed() && !blob->empty())
            m_blobs[key] = std::move(blob);
    }
}

bool CParameters::ToJSON(std::string& out) const
{
    yajl_gen gen = yajl_gen_alloc(nullptr);
    if (gen == nullptr)
        return false;
    auto put = [&](const std::string& text) {
        return yajl_gen_string(gen, reinterpret_cast<const unsigned char*>(text.data()), text.size()) ==
               yajl_gen_status_ok;
    };
    bool ok = yajl_gen_map_open(gen) == yajl_gen_status_ok;
    for (const auto& [key, value] : m_texts)
        ok = ok && put(key) && put(value);
    for (const auto& [key, blob] : m_blobs) {
        if (blob->empty())
            continue;
        std::string encoded;
        Base64Encode(blob->data(), blob->size(), encoded);
        ok = ok && put(key) && put(encoded);
    }
    ok = ok && yajl_gen_map_close(gen) == yajl_gen_status_ok;
    const unsigned char* text = nullptr;
    size_t length = 0;
    ok = ok && yajl_gen_get_buf(gen, &text, &length) == yajl_gen_status_ok;
    if (ok)
        out.append(reinterpret_cast<const char*>(text), length);
    yajl_gen_free(gen);
    return ok;
}

// One parse: the set it fills and, since the last '{', each kept key with the key it came from,
// so that two long keys cut to one are refused instead of merged.
struct SParametersJsonParse {
    CParameters& set;
    std::map<std::string, std::string> keys;
};

struct SParametersJsonEvents {
    static SParametersJsonParse& Parse(void* context) { return *static_cast<SParametersJsonParse*>(context); }
    static CParameters& Set(void* context) { return Parse(context).set; }
    static void Store(void* context, const char* text, size_t length)
    {
        CParameters& p = Set(context);
        p.m_texts[p.m_jsonKey] = std::string(text, length);
    }
    static int Null(void* context)
    {
        Store(context, CParameters::kNull, std::strlen(CParameters::kNull));
        return 1;
    }
    static int Boolean(void*, int) { return 1; }
    static int Number(void* context, const char* text, size_t length)
    {
        Store(context, text, length);
        return 1;
    }
    static int String(void* context, const unsigned char* text, size_t length)
    {
        Store(context, reinterpret_cast<const char*>(text), length);
        return 1;
    }
    static int StartMap(void* context)
    {
        Set(context).Reset();
        Parse(context).keys.clear();
        return 1;
    }
    // A key beyond the room is cut at the last whole UTF-8 character that fits; one that would
    // then equal a key from another name ends the parse.
    static int MapKey(void* context, const unsigned char* key, size_t length)
    {
        CParameters& p = Set(context);
        size_t kept = length < sizeof p.m_jsonKey - 1 ? length : sizeof p.m_jsonKey - 1;
        if (kept < length)
            while (kept > 0 && (key[kept] & 0xC0) == 0x80)
                --kept;
        std::memcpy(p.m_jsonKey, key, kept);
        p.m_jsonKey[kept] = '\0';
        const std::string whole(reinterpret_cast<const char*>(key), length);
        const auto [entry, added] = Parse(context).keys.emplace(p.m_jsonKey, whole);
        return added || entry->second == whole ? 1 : 0;
    }
    static int Ignore(void*) { return 1; }
};

bool CParameters::FromJSON(const std::string& text)
{
    static const yajl_callbacks callbacks = {
        SParametersJsonEvents::Null,
        SParametersJsonEvents::Boolean,
        nullptr,
        nullptr,
        SParametersJsonEvents::Number,
        SParametersJsonEvents::String,
        SParametersJsonEvents::StartMap,
        SParametersJsonEvents::MapKey,
        SParametersJsonEvents::Ignore,
        SParametersJsonEvents::Ignore,
        SParametersJsonEvents::Ignore,
    };
    m_jsonKey[0] = '\0';
    SParametersJsonParse parse{*this, {}};
    yajl_handle parser = yajl_alloc(&callbacks, nullptr, &parse);
    if (parser == nullptr)
        return false;
    yajl_config(parser, yajl_allow_comments, 1);
    yajl_config(parser, yajl_allow_trailing_garbage, 1);
    const bool parsed =
        yajl_parse(parser, reinterpret_cast<const unsigned char*>(text.data()), text.size()) == yajl_status_ok;
    const bool completed = parsed && yajl_complete_parse(parser) == yajl_status_ok;
    yajl_free(parser);
    return completed;
}

CTTBuffer& ReadParameters(CTTBuffer& buffer, CParameters& parameters)
{
    parameters.Serialize(buffer, true);
    return buffer;
}

CTTBuffer& WriteParameters(CTTBuffer& buffer, CParameters& parameters)
{
    parameters.Serialize(buffer, false);
    return buffer;
}

}  // namespace quelto
