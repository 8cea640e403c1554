#include "sdk/objects/ObjectJson.h"

#include <cstring>
#include <string>

#include "sdk/core/Parameters.h"

namespace quelto {

bool ObjectToJson(CTTObject& object, uint64_t mask, char* buffer, size_t length, bool* cut)
{
    if (buffer == nullptr || length == 0)
        return false;
    CParameters parameters(object.GetTypeName(), mask);
    object.SerializeParameters(parameters, false);
    std::string text;
    if (!parameters.ToJSON(text))
        return false;
    std::memset(buffer, 0, length);
    std::memcpy(buffer, text.data(), text.size() < length ? text.size() : length - 1);
    if (cut != nullptr)
        *cut = text.size() >= length;
    return true;
}

bool ObjectFromJson(CTTObject& object, const char* text, size_t length)
{
    if (text == nullptr)
        return false;
    CParameters parameters;
    if (!parameters.FromJSON(std::string(text, length)))
        return false;
    object.SerializeParameters(parameters, true);
    return true;
}

}  // namespace quelto
