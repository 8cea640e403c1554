#pragma once

#include <cstdint>
#include <vector>

#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/R5Field.h"

namespace ravelo {

class CR5Parser;

// A decoded or to-be-written R5 record: header values and the fields by tag.
// The record owns its fields.
class CR5Record {
public:
    CR5Record() = default;
    virtual ~CR5Record();

    CR5Record(const CR5Record&) = delete;
    CR5Record& operator=(const CR5Record&) = delete;

    // The field with that tag, created empty when missing; rewound for writing.
    CR5Field* AddField(uint8_t tag);
    // The field with that tag rewound for reading, or null.
    CR5Field* GetField(uint8_t tag);
    // Walk in ascending tag order, each field rewound; null after the last.
    // The walk uses the record's one cursor.
    CR5Field* FirstField();
    CR5Field* NextField();

    uint8_t GetVersion() const { return m_version; }
    uint16_t GetLength() const { return m_length; }
    uint16_t GetFlags() const { return m_flags; }
    uint16_t GetRecordType() const { return m_type; }
    int GetFieldCount() const { return m_fields.GetCount(); }

private:
    friend class CR5Parser;

    // Places a field read from the wire; an earlier field with its tag goes.
    void ReplaceField(CR5Field* field);

    uint8_t m_version = 0;
    uint16_t m_length = 0;
    uint16_t m_flags = 0;
    uint16_t m_type = 0;
    std::vector<uint8_t> m_raw;  // only while encoding or decoding
    CObjectMap<uint8_t, CR5Field> m_fields;
};

}  // namespace ravelo
