/*
 * Reads overrides from the environment at each call and falls back to the caller's value when the
 * text is not a whole number.
 */
#include "platform/Overrides.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace ravelo::platform {

std::optional<std::string> EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

namespace {

// The override as a whole unsigned number; nothing when unset or not one.
std::optional<uint32_t> NumberOverride(const char* name)
{
    const auto text = EnvironmentValue(name);
    if (!text)
        return std::nullopt;
    uint32_t value = 0;
    // from_chars takes no leading blank or sign, and the end check refuses a rest as in "12a";
    // 4294967296 fails as out of range.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

}  // namespace

uint32_t PeriodOverride(const char* name, uint32_t fallback, uint32_t minimum)
{
    const std::optional<uint32_t> value = NumberOverride(name);
    // A small override is raised, so 50 with a minimum of 100 gives 100; the fallback is returned
    // as it is.
    return value ? std::max(*value, minimum) : fallback;
}

uint16_t PortOverride(const char* name, uint16_t fallback, uint16_t minimum)
{
    const std::optional<uint32_t> value = NumberOverride(name);
    // Compared before narrowing, since 70000 would otherwise become port 4464.
    return value && *value >= minimum && *value <= 65535 ? static_cast<uint16_t>(*value) : fallback;
}

}  // namespace ravelo::platform
