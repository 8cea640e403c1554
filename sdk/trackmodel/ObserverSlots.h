#pragma once
// A client's table of up to N observers, each of which knows the client it is registered with
// (its m_comm), so that either may go first: a leaving observer unregisters itself, a leaving
// client detaches those still registered.
//
// Threads: the thread that pumps the SDK object.

#include <algorithm>
#include <array>
#include <cstddef>

namespace quelto {

template <class Observer, class Client, size_t N>
class CObserverSlots {
public:
    CObserverSlots() = default;
    CObserverSlots(const CObserverSlots&) = delete;
    CObserverSlots& operator=(const CObserverSlots&) = delete;
    ~CObserverSlots()
    {
        for (Observer*& observer : m_slots) {
            if (observer != nullptr)
                observer->m_comm = nullptr;
            observer = nullptr;
        }
    }

    // False when registered already or every slot is taken.
    bool Add(Client& client, Observer* observer)
    {
        if (observer == nullptr || std::find(m_slots.begin(), m_slots.end(), observer) != m_slots.end())
            return false;
        const auto free = std::find(m_slots.begin(), m_slots.end(), nullptr);
        if (free == m_slots.end())
            return false;
        *free = observer;
        observer->m_comm = &client;
        return true;
    }
    bool Remove(Observer* observer)
    {
        const auto found = std::find(m_slots.begin(), m_slots.end(), observer);
        if (observer == nullptr || found == m_slots.end())
            return false;
        *found = nullptr;
        observer->m_comm = nullptr;
        return true;
    }
    // In slot order, skipping empty slots.
    template <class Call>
    void Tell(Call call)
    {
        for (Observer* observer : m_slots)
            if (observer != nullptr)
                call(*observer);
    }

private:
    std::array<Observer*, N> m_slots{};
};

}  // namespace quelto
