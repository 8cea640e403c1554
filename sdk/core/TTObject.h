#pragma once

#include "sdk/core/TTBuffer.h"

namespace quelto {

class CParameters;

// Root of the SDK's data objects: a type name and the two forms an object writes itself in.
class CTTObject {
public:
    CTTObject() = default;
    virtual ~CTTObject() = default;

    // read true fills the object from the buffer at the cursor; false appends it.
    virtual void Serialize(CTTBuffer& buffer, bool read) = 0;
    // The same with named fields; nothing by default.
    virtual void SerializeParameters(CParameters& parameters, bool read) {}

    const char* GetTypeName() const { return m_typeName; }

protected:
    const char* m_typeName = "ttobject";  // a constant text, not owned
};

inline CTTBuffer& ReadObject(CTTBuffer& buffer, CTTObject& object)
{
    object.Serialize(buffer, true);
    return buffer;
}

inline CTTBuffer& WriteObject(CTTBuffer& buffer, CTTObject& object)
{
    object.Serialize(buffer, false);
    return buffer;
}

inline CParameters& ReadObjectParameters(CParameters& parameters, CTTObject& object)
{
    object.SerializeParameters(parameters, true);
    return parameters;
}

inline CParameters& WriteObjectParameters(CParameters& parameters, CTTObject& object)
{
    object.SerializeParameters(parameters, false);
    return parameters;
}

}  // namespace quelto
