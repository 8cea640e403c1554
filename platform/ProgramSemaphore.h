#pragma once

#include <string>

#include "platform/LockFile.h"

namespace ravelo::platform {

// The marker that a program of one type runs: a lock file held exclusively with flock while the
// program lives (platform/LockFile.h), so a crashed or killed program never leaves it set.
class CProgramSemaphore {
public:
    // Creates the marker. existed: another process holds it already; this object then holds
    // nothing. false only when the lock file cannot be opened (error set).
    bool Create(const std::string& name, bool& existed, std::string& error);
    void Close();
    bool IsHeld() const { return m_file.IsOpen(); }

    // True when some process holds the marker of that name.
    static bool Exists(const std::string& name);

private:
    CLockFile m_file;
};

}  // namespace ravelo::platform
