/*
 * Maps a named mutex onto a lock file: an exclusive try tells whether anyone else holds it, and
 * the kind of mutex decides which lock is kept.
 */
#include "platform/NamedMutex.h"

namespace ravelo::platform {

bool CNamedMutex::Create(const std::string& name, bool owned, bool& existed, std::string& error)
{
    Close();
    existed = false;
    if (!m_file.Open(name, error))
        return false;
    // Shared holders block an exclusive lock too, so this one try detects both kinds of holder.
    const bool alone = m_file.Lock(CLockFile::Mode::Exclusive, std::chrono::microseconds(0));
    existed = !alone;
    if (owned) {
        m_held = alone;
        if (!alone)
            m_file.Close();
        return true;
    }
    // Held shared so that the other programs can hold it as well.
    m_held =
        m_file.Lock(CLockFile::Mode::Shared, alone ? std::chrono::microseconds(0) : std::chrono::microseconds(100000));
    return true;
}

void CNamedMutex::Close()
{
    m_file.Close();
    m_held = false;
}

bool CNamedMutex::Exists(const std::string& name) { return IsLockHeld(name); }

}  // namespace ravelo::platform
