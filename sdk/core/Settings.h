#pragma once

#include <cstdint>
#include <map>

#include "sdk/core/TTBuffer.h"

namespace quelto {

// Numbered settings (u32 key, i64 value) that device records carry. Threads: none.
class CSettings {
public:
    static constexpr int64_t kAbsent = INT64_MAX;

    CSettings() = default;
    virtual ~CSettings() { Clear(); }

    // The value, or INT64_MAX when the key is absent.
    int64_t Get(uint32_t key) const;
    void Set(uint32_t key, int64_t value) { m_values[key] = value; }
    void Clear();
    void Serialize(CTTBuffer& buffer, bool read);

    const char* GetName() const { return m_name; }
    uint64_t GetFieldMask() const { return m_fieldMask; }
    const std::map<uint32_t, int64_t>& Values() const { return m_values; }

private:
    const char* m_name = "";
    uint64_t m_fieldMask = ~uint64_t{0};
    std::map<uint32_t, int64_t> m_values;
};

CTTBuffer& ReadSettings(CTTBuffer& buffer, CSettings& settings);
CTTBuffer& WriteSettings(CTTBuffer& buffer, CSettings& settings);

}  // namespace quelto
