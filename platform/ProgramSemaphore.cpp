#include "platform/ProgramSemaphore.h"

namespace ravelo::platform {

bool CProgramSemaphore::Create(const std::string& name, bool& existed, std::string& error)
{
    Close();
    existed = false;
    if (!m_file.Open(name, error))
        return false;
    if (!m_file.Lock(CLockFile::Mode::Exclusive, std::chrono::microseconds(0))) {
        existed = true;
        m_file.Close();
    }
    return true;
}

void CProgramSemaphore::Close() { m_file.Close(); }

bool CProgramSemaphore::Exists(const std::string& name) { return IsLockHeld(name); }

}  // namespace ravelo::platform
