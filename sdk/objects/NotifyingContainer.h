#pragma once
// A table that tells its owner's slot of its kind (Slot, a member of Owner) of every change and
// hands its whole list to a newly registered observer once its full list is there.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>

namespace quelto {

template <class Base, class Owner, auto Slot>
class CNotifyingContainer : public Base {
public:
    CNotifyingContainer(Owner& owner, uint32_t baseId, const char* typeName) : Base(baseId, typeName), m_owner(owner) {}
    void NotifyChanges(uint32_t kind, uint32_t requestId) override
    {
        (m_owner.*Slot)(kind, requestId, this->ReportedList(kind));
    }
    void ReplayTo(Owner& observer)
    {
        Base::ReplayTo([&](const auto& list) { (observer.*Slot)(0, 0, list); });
    }

protected:
    Owner& m_owner;
};

}  // namespace quelto
