/*
 * Both stream operators hand the buffer to the object's own Serialize, whose flag picks the
 * direction.
 */
#include "framework/kernel/TTObject.h"

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CTTBuffer& operator>>(CTTBuffer& buffer, CTTObject& object)
{
    object.Serialize(buffer, true);
    return buffer;
}

CTTBuffer& operator<<(CTTBuffer& buffer, CTTObject& object)
{
    // False writes the object out; true above reads it in.
    object.Serialize(buffer, false);
    return buffer;
}

}  // namespace ravelo
