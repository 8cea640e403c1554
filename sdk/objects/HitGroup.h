#pragma once
// The hits that belong together as one group ("hitgroup"), each a CHit the group owns. The SDK
// carries their values without reading meaning into them.
//
// Threads: none; groups live in their containers on the thread that pumps the SDK object.

#include <cstdint>
#include <memory>
#include <vector>

#include "sdk/core/TTObject.h"

namespace quelto {

class CHit {
public:
    static constexpr uint32_t kWireSize = 10;

    virtual ~CHit() = default;

    uint16_t m_first = 0;
    uint16_t m_second = 0;
    uint32_t m_word = 0;
    uint16_t m_last = 0;
};

class CHitGroup final : public CTTObject {
public:
    explicit CHitGroup(uint32_t id);

    // u32 id, u32, u32, i64, i64, u16, u16, u32 count, then 10 bytes a hit. Reading starts after
    // the id and replaces the hits; a count that the bytes left cannot hold, or any cut, refuses
    // the record whole (the group as it was, the message failed).
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t GetId() const { return m_id; }
    size_t GetCount() const { return m_hits.size(); }
    // The list's one cursor: null for an empty list or past the end.
    CHit* First();
    CHit* Next();

    int64_t m_values[2] = {0, INT64_MAX};
    uint32_t m_words[2] = {};
    uint16_t m_shorts[2] = {};

private:
    uint32_t m_id;
    std::vector<std::unique_ptr<CHit>> m_hits;
    size_t m_cursor = 0;
};

}  // namespace quelto
