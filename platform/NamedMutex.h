#pragma once

#include <string>

#include "platform/LockFile.h"

namespace ravelo::platform {

// A named mutex that exists while some process holds it, kept as a flock'ed lock file
// (platform/LockFile.h): a program that crashes or is killed leaves no stale mutex behind.
class CNamedMutex {
public:
    // Creates or opens the mutex. Not owned: held together with every other holder (the program
    // mutex that each program keeps for its life). Owned: held by this process alone, but only when
    // no other process holds it. existed tells whether another process held it already; false only
    // when the lock file cannot be opened (error set).
    bool Create(const std::string& name, bool owned, bool& existed, std::string& error);
    void Close();

    // Whether this object holds the mutex (an owned Create that found it existing does not).
    bool IsHeld() const { return m_held; }

    // True when some process holds the mutex of that name.
    static bool Exists(const std::string& name);

private:
    CLockFile m_file;
    bool m_held = false;
};

}  // namespace ravelo::platform
