#pragma once
// Objects of one type that keep their addresses while more are added, in chunks: a list that
// grows one object at a time (a row's laps, its section results) allocates once per chunk
// instead of once per object. The first chunk is small, so a store that stays short costs little.
//
// No lock: the owner's thread.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace ravelo {

template <typename T, size_t kChunk>
class CStableStore {
    static constexpr size_t kFirstChunk = 4;
    static_assert(kChunk > kFirstChunk, "later chunks are larger than the first");

public:
    CStableStore() = default;
    ~CStableStore() { Clear(); }
    CStableStore(const CStableStore&) = delete;
    CStableStore& operator=(const CStableStore&) = delete;

    template <typename... Args>
    T* Emplace(Args&&... args)
    {
        const auto [chunk, at] = Place(m_size);
        if (chunk == m_chunks.size()) {
            // Left unset: every object is built on its slot before it is read.
            m_chunks.push_back(std::make_unique_for_overwrite<Slot[]>(chunk == 0 ? kFirstChunk : kChunk));
        }
        T* object = ::new (static_cast<void*>(m_chunks[chunk][at].bytes)) T(std::forward<Args>(args)...);
        ++m_size;
        return object;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t index) const
    {
        const auto [chunk, at] = Place(index);
        return *std::launder(reinterpret_cast<T*>(m_chunks[chunk][at].bytes));
    }
    T& front() const { return (*this)[0]; }
    T& back() const { return (*this)[m_size - 1]; }

    // Destroys the objects, newest first, and frees the chunks.
    void Clear()
    {
        DestroyAll();
        m_chunks.clear();
    }
    // Destroys the objects, newest first, and keeps the chunks they filled for the next fill: a
    // list filled again and again allocates and frees nothing. Chunks the last fill left unused go.
    void ClearKeepingRoom()
    {
        const size_t used = m_size == 0 ? 0 : Place(m_size - 1).first + 1;
        DestroyAll();
        m_chunks.resize(used);
    }
    // How many objects the chunks held have room for.
    size_t capacity() const { return m_chunks.empty() ? 0 : kFirstChunk + (m_chunks.size() - 1) * kChunk; }

private:
    void DestroyAll()
    {
        while (m_size > 0)
            (*this)[--m_size].~T();
    }
    struct Slot {
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    static std::pair<size_t, size_t> Place(size_t index)
    {
        if (index < kFirstChunk)
            return {0, index};
        index -= kFirstChunk;
        return {index / kChunk + 1, index % kChunk};
    }

    std::vector<std::unique_ptr<Slot[]>> m_chunks;
    size_t m_size = 0;
};

}  // namespace ravelo
