#pragma once
// The frame of the edit handles: a new object (both keys unset, unless the kind says otherwise)
// whose block the public handle (Face) points at, so that a caller fills in the public struct.
//
// Threads: none; handles live in their container's pending changes on the thread that pumps the
// SDK object.

#include <cstdint>

#include "sdk/objects/HMRecordExtras.h"

namespace quelto {

template <class Object, class Face>
class CHMModifyHandle : public Face {
public:
    explicit CHMModifyHandle(uint32_t systemSetupId = kUnsetId, uint32_t id = kUnsetId) : m_object(systemSetupId, id)
    {
        this->m_block = &m_object.m_block;
    }
    CHMModifyHandle(const CHMModifyHandle&) = delete;
    CHMModifyHandle& operator=(const CHMModifyHandle&) = delete;

    // Opens the handle on an existing object: what the kind's CopyFrom takes (never the type
    // name); nothing when source is the embedded object.
    CHMModifyHandle& operator=(const Object& source)
    {
        if (&source != &m_object)
            m_object.CopyFrom(source);
        return *this;
    }

    Object& GetObject() { return m_object; }
    const Object& GetObject() const { return m_object; }

private:
    Object m_object;
};

}  // namespace quelto
