#pragma once
// Opening a web address in the user's browser: the desktop's opener ("xdg-open", found on PATH)
// is started with the address as its one argument (no shell), and not waited for.

#include <string>

#include "platform/Expected.h"

namespace ravelo::platform {

Expected<void> OpenInBrowser(const std::string& url);

}  // namespace ravelo::platform
