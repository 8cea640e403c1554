/*
 * Reads and writes a group of hits in binary form and walks its list with one shared cursor. A
 * read builds a new list aside and swaps it in, which destroys the old hits and any pointers that
 * First or Next gave out.
 */
#include "sdk/objects/HitGroup.h"

#include <algorithm>
#include <iterator>

namespace quelto {

CHitGroup::CHitGroup(uint32_t id) : m_id(id) { m_typeName = "hitgroup"; }

void CHitGroup::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_id).Write(m_words[0]).Write(m_words[1]).Write(m_values[0]).Write(m_values[1]);
        buffer.Write(m_shorts[0]).Write(m_shorts[1]).Write(static_cast<uint32_t>(m_hits.size()));
        for (const auto& hit : m_hits)
            buffer.Write(hit->m_first).Write(hit->m_second).Write(hit->m_word).Write(hit->m_last);
        return;
    }
    uint32_t words[2] = {};
    int64_t values[2] = {};
    uint16_t shorts[2] = {};
    uint32_t count = 0;
    buffer.Read(words[0]).Read(words[1]).Read(values[0]).Read(values[1]).Read(shorts[0]).Read(shorts[1]).Read(count);
    if (buffer.IsReadFailed())
        return;
    // Widening to 64 bits keeps the product from wrapping: 429496730 hits of 10 bytes would come
    // to 4 in 32 bits and pass the check. It also bounds the reserve below.
    if (uint64_t{count} * CHit::kWireSize > buffer.GetRemaining()) {
        // Skipping one byte more than is left puts the buffer into its failed state.
        buffer.Skip(buffer.GetRemaining() + 1);
        return;
    }
    std::vector<std::unique_ptr<CHit>> hits;
    hits.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto hit = std::make_unique<CHit>();
        buffer.Read(hit->m_first).Read(hit->m_second).Read(hit->m_word).Read(hit->m_last);
        hits.push_back(std::move(hit));
    }
    std::copy(std::begin(words), std::end(words), m_words);
    std::copy(std::begin(values), std::end(values), m_values);
    std::copy(std::begin(shorts), std::end(shorts), m_shorts);
    m_hits = std::move(hits);
    m_cursor = 0;
}

CHit* CHitGroup::First()
{
    m_cursor = 0;
    return m_hits.empty() ? nullptr : m_hits[0].get();
}

CHit* CHitGroup::Next()
{
    // With 3 hits, First gives hit 0 and Next gives 1, 2, then null, staying null until First is
    // called. Next without First starts at hit 1.
    if (m_cursor + 1 >= m_hits.size()) {
        m_cursor = m_hits.size();
        return nullptr;
    }
    return m_hits[++m_cursor].get();
}

}  // namespace quelto
