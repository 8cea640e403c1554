#pragma once

#include <cstdint>
#include <string>

namespace ravelo::platform {

uint32_t CurrentProcessId();

// The kernel's id of the calling thread, as debug lines show it.
uint32_t CurrentThreadId();

// Name of the user the process runs as (password database, else $USER or $LOGNAME); empty when
// none can be read.
std::string CurrentUserName();

// The user's home folder without a trailing '/' ($HOME, else the password database); empty when unknown.
std::string HomeFolder();

}  // namespace ravelo::platform
