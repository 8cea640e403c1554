#pragma once

#include <string>

namespace ravelo::platform {

// Names the calling thread as ps, top and /proc/<pid>/task/<tid>/comm show it; the kernel keeps
// the first 15 bytes.
void SetCurrentThreadName(const std::string& name);

}  // namespace ravelo::platform
