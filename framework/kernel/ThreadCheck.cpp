/*
 * Ties an object to the first thread that passes Check and aborts the program when another thread
 * calls Check later. IsOwner only asks and never binds, so it is also true while there is no
 * owner.
 */
#include "framework/kernel/ThreadCheck.h"

#ifdef RAVELO_CHECKS

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace ravelo {

bool CThreadCheck::IsOwner() const
{
    const std::thread::id owner = m_owner.load();
    return owner == std::thread::id() || owner == std::this_thread::get_id();
}

void CThreadCheck::Check(const char* function, const char* file, int line) const
{
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id owner = m_owner.load();
    if (owner == self)
        return;
    // Two threads that both find no owner: one binds, the other fails.
    if (owner == std::thread::id() && m_owner.compare_exchange_strong(owner, self))
        return;
    // A failed exchange has loaded the winning thread's id into owner, so the message names the
    // thread that bound first, not an empty id.
    Fail(function, file, line, owner);
}

void CThreadCheck::Fail(const char* function, const char* file, int line, std::thread::id owner)
{
    std::ostringstream text;
    text << "RAVELO_CHECK_THREAD: " << function << " called on thread " << std::this_thread::get_id()
         << ", which does not own it (owner: thread " << owner << "), at " << file << ":" << line << "\n";
    const std::string message = text.str();
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace ravelo

#endif
