#pragma once
// What the data files need to know of a file beyond its bytes. Windows' read-only attribute
// is the owner's write bit here.

#include <cstdint>
#include <string>

#include "platform/Expected.h"

namespace ravelo::platform {

struct SFileFacts {
    bool isFile = false;       // a regular file (after following links)
    bool readOnly = false;     // the owner may not write it
    int64_t size = 0;          // bytes
    int64_t modifyTimeNs = 0;  // last change of the content, ns since 1970-01-01 UTC
};

// Facts of the file at path; fails (errno ENOENT) when nothing is there.
Expected<SFileFacts> GetFileFacts(const std::string& path);

// Gives the owner the write bit again; the other bits stay.
Expected<void> ClearReadOnly(const std::string& path);

// Takes the owner's write bit away (and those of group and others).
Expected<void> SetReadOnly(const std::string& path);

}  // namespace ravelo::platform
