#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace ravelo {

class CParameters;
class CTTBuffer;

// Root of the serialisable objects. One operation per form serves both
// directions: a true read flag means reading into the object.
class CTTObject {
public:
    CTTObject() = default;
    explicit CTTObject(std::string typeName) : m_typeName(std::move(typeName)) {}
    virtual ~CTTObject() = default;

    // Row form: read takes every field present in row; write puts one entry
    // per field, including the key field only when bit 0 of flags is set.
    virtual void SerializeRow(CParameters& row, bool read, uint32_t flags) = 0;
    // Buffer form: read from the buffer's position, or append.
    virtual void Serialize(CTTBuffer& buffer, bool read) = 0;

    const std::string& GetTypeName() const { return m_typeName; }

protected:
    void SetTypeName(std::string typeName) { m_typeName = std::move(typeName); }

    std::string m_typeName;
};

// buffer >> object reads the object; buffer << object appends it.
CTTBuffer& operator>>(CTTBuffer& buffer, CTTObject& object);
CTTBuffer& operator<<(CTTBuffer& buffer, CTTObject& object);

}  // namespace ravelo
