#pragma once
// Standby refused while the server runs: a logind "sleep" inhibitor lock in "block" mode, taken
// over the system bus and held until this object goes.
//
// Threads: the program's first thread.

#include <string>

#include <QDBusUnixFileDescriptor>

#include "platform/Expected.h"

namespace ravelo {

class CSleepInhibitor {
public:
    // who: the program's name; why: the text shown to the user who asks for standby.
    [[nodiscard]] Expected<bool> Take(const std::string& who, const std::string& why);
    bool IsHeld() const { return m_lock.isValid(); }

private:
    QDBusUnixFileDescriptor m_lock;
};

}  // namespace ravelo
