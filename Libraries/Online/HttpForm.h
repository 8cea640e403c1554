#pragma once
// The ordered form fields of one HTTP transfer: URL-encoded pairs, or with raw set one JSON body
// (names and values one after the other, unencoded).
//
// Values are escaped with the form's own set: letters, digits and "_.-*" stay, every other byte
// (the blank and bytes from 0x80 included) becomes "%XX" with upper-case digits. Names are never
// escaped. Any thread, one at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

class CHttpForm {
public:
    static constexpr int kMaxFields = 10000;

    CHttpForm() = default;
    virtual ~CHttpForm() = default;

    // 1 when added; 0 for a null name or value or when the form holds kMaxFields fields.
    virtual int AddField(const char* name, const std::string& value);
    virtual int AddField(const char* name, int32_t value);
    virtual int AddField(const char* name, const char* value);

    // The size of the encoded form with its terminating zero (1 for an empty form).
    size_t GetEncodedLength() const;
    // Writes the encoded form and a zero into buffer. A name that does not fit skips its field;
    // an escape that does not fit leaves the empty text. GetEncodedLength bytes always suffice.
    void Encode(char* buffer, size_t size) const;
    // The encoded form as a text (without the zero).
    std::string Encode() const;
    // Empties the fields; raw stays.
    void Clear() { m_fields.clear(); }

    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    int32_t m_raw = 0;

private:
    struct SField {
        std::string name;
        std::string value;
    };
    std::vector<SField> m_fields;
};

// Whether the form's escape leaves the byte as it is.
bool IsFormSafeByte(unsigned char byte);

}  // namespace ravelo
