#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/core/TTBuffer.h"

namespace quelto {

// Named key/value set: texts under text keys (numbers as their decimal text, "(NULL)" for a null
// value) and owned blobs under text keys, both ordered byte-wise by key. The named-field form of
// every data object, and the form the C interface turns into and out of JSON.
//
// Threads: none; a set belongs to whoever holds it.
class CParameters {
public:
    static constexpr const char* kNull = "(NULL)";
    static constexpr uint64_t kAllFields = ~uint64_t{0};
    using Blob = std::vector<uint8_t>;

    explicit CParameters(const char* name = "", uint64_t fieldMask = kAllFields);
    CParameters(const CParameters& other);
    CParameters& operator=(const CParameters& other);
    CParameters(CParameters&& other) noexcept = default;
    CParameters& operator=(CParameters&& other) noexcept = default;
    virtual ~CParameters();

    void Reset(const char* name = "", uint64_t fieldMask = kAllFields);
    const char* GetName() const { return m_name; }
    uint64_t GetFieldMask() const { return m_fieldMask; }

    void SetInt(const std::string& key, int32_t value);
    void SetInt(const std::string& key, bool value);
    void SetInt(const std::string& key, int16_t value);
    void SetInt(const std::string& key, uint16_t value);
    void SetUInt(const std::string& key, uint32_t value);
    void SetInt64(const std::string& key, int64_t value);
    // A null text stores nothing.
    void SetString(const std::string& key, const char* text);
    void SetString(const std::string& key, const std::string& text) { m_texts[key] = text; }
    // At most 63 characters; a longer result stores the empty text.
    void SetFormat(const std::string& key, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Takes the blob; a null blob stores nothing.
    void SetBlob(const std::string& key, std::unique_ptr<Blob> blob);
    // The other set's binary form as the blob "userdata".
    void SetUserData(const CParameters& other);

    bool GetInt(const std::string& key, int32_t& out) const;
    bool GetInt(const std::string& key, bool& out) const;
    bool GetUInt(const std::string& key, uint32_t& out) const;
    bool GetUInt(const std::string& key, uint16_t& out) const;
    bool GetUInt(const std::string& key, uint8_t& out) const;
    bool GetInt64(const std::string& key, int64_t& out) const;
    bool GetString(const std::string& key, std::string& out) const;
    std::string GetValue(const std::string& key) const;
    // Owned by the set; a text entry in Base64 is decoded into the blob (and the text removed).
    Blob* GetBlob(const std::string& key);
    bool Exists(const std::string& key) const { return m_texts.count(key) != 0; }
    bool HasValue(const std::string& key) const;
    bool Remove(const std::string& key) { return m_texts.erase(key) != 0; }
    // Text keys in order; the empty text when there is no (further) key.
    std::string FirstKey();
    std::string NextKey();

    void Serialize(CTTBuffer& buffer, bool read);
    bool ToJSON(std::string& out) const;
    bool FromJSON(const std::string& text);

    const std::map<std::string, std::string>& Texts() const { return m_texts; }
    const std::map<std::string, std::unique_ptr<Blob>>& Blobs() const { return m_blobs; }

private:
    // Parser callbacks of FromJSON.
    friend struct SParametersJsonEvents;

    const char* m_name = "";
    uint64_t m_fieldMask = kAllFields;
    std::map<std::string, std::string> m_texts;
    std::map<std::string, std::unique_ptr<Blob>> m_blobs;
    std::string m_cursor;
    bool m_cursorValid = false;
    char m_jsonKey[32] = {};
};

CTTBuffer& ReadParameters(CTTBuffer& buffer, CParameters& parameters);
CTTBuffer& WriteParameters(CTTBuffer& buffer, CParameters& parameters);

}  // namespace quelto
