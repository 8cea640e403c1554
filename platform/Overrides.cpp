#include "platform/Overrides.h"

#include <cstdlib>

namespace ravelo::platform {

std::optional<std::string> EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

}  // namespace ravelo::platform
