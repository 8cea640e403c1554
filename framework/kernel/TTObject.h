#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ravelo {

class CParameters;
class CTTBuffer;

// Root of the serialisable objects. One operation per form serves both
// directions: a true read flag means reading into the object.
class CTTObject {
public:
    CTTObject() = default;
    // The name is a literal: a pointer instead of a text of its own, since a run holds millions of
    // passings.
    explicit CTTObject(const char* typeName) : m_typeName(typeName) {}
    virtual ~CTTObject() = default;

    // Row form: read takes every field present in row; write puts one entry
    // per field, including the key field only when bit 0 of flags is set.
    virtual void SerializeRow(CParameters& row, bool read, uint32_t flags) = 0;
    // Buffer form: read from the buffer's position, or append.
    virtual void Serialize(CTTBuffer& buffer, bool read) = 0;

    std::string_view GetTypeName() const { return m_typeName; }

protected:
    void SetTypeName(const char* typeName) { m_typeName = typeName; }

    const char* m_typeName = "";
};

// buffer >> object reads the object; buffer << object appends it.
CTTBuffer& operator>>(CTTBuffer& buffer, CTTObject& object);
CTTBuffer& operator<<(CTTBuffer& buffer, CTTObject& object);

}  // namespace ravelo
