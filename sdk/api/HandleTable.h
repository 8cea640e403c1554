#pragma once
// The handles the C interface hands out: opaque numbers, never addresses. Each names one live
// object of one kind until that object is released; a number is never given twice, so a stale,
// foreign or made-up handle finds nothing instead of freed memory.
//
// Threads: any. One mutex guards the table; a look-up only finds, the caller's thread (the one
// that pumps the owning SDK object) is the only one that releases what it found.

#include <cstdint>

namespace quelto {

enum class EHandleKind : uint8_t { SDK, APPLIANCE, EVENT_DATA, RESEND };

class CHandleTable {
public:
    // A new number for the object (never 0).
    static uintptr_t Add(EHandleKind kind, void* object);
    // The number finds nothing from then on; 0 and unknown numbers do nothing.
    static void Remove(uintptr_t handle);
    // The object the number names when it is of that kind, else null.
    static void* Find(uintptr_t handle, EHandleKind kind);

    template <class Object, class Handle>
    static Object* Find(Handle* handle, EHandleKind kind)
    {
        return static_cast<Object*>(Find(reinterpret_cast<uintptr_t>(handle), kind));
    }
};

}  // namespace quelto
