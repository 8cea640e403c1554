#pragma once
// A module client's fixed table of observers: registration takes the first empty entry, a full
// table refuses, broadcasts go in table order and skip empty entries. The observers are not owned.
//
// Threads: none; the owning client's thread.

#include <array>
#include <cstddef>

namespace quelto {

template <class Observer, size_t N>
class CObserverTable {
public:
    // False for null, for an observer already held and when every entry is taken.
    bool Add(Observer* observer)
    {
        if (observer == nullptr)
            return false;
        Observer** free = nullptr;
        for (Observer*& slot : m_slots) {
            if (slot == observer)
                return false;
            if (slot == nullptr && free == nullptr)
                free = &slot;
        }
        if (free == nullptr)
            return false;
        *free = observer;
        return true;
    }

    // False when the observer is not held.
    bool Remove(const Observer* observer)
    {
        for (Observer*& slot : m_slots) {
            if (observer != nullptr && slot == observer) {
                slot = nullptr;
                return true;
            }
        }
        return false;
    }

    // An observer may leave the table during its call: each entry is read when its turn comes.
    template <class F>
    void ForEach(F&& call) const
    {
        for (size_t i = 0; i < N; ++i)
            if (Observer* observer = m_slots[i])
                call(*observer);
    }

    // Empties the table, handing each held observer to forget first.
    template <class F>
    void Clear(F&& forget)
    {
        for (Observer*& slot : m_slots) {
            if (slot != nullptr)
                forget(*slot);
            slot = nullptr;
        }
    }

private:
    std::array<Observer*, N> m_slots{};
};

}  // namespace quelto
