#pragma once
// Files that hold secrets (credentials, a package for the service): created or truncated readable
// and writable by their owner only, whatever the umask, and kept so when they already existed.

#include <string>
#include <string_view>

#include "platform/Expected.h"

namespace ravelo::platform {

[[nodiscard]] Expected<void> WriteOwnerOnlyFile(const std::string& path, std::string_view bytes);

}  // namespace ravelo::platform
