#pragma once
// Thread ownership, checked in test builds. A class whose functions belong to
// one thread holds a CThreadCheck and starts each such function with
// RAVELO_CHECK_THREAD(check). The check binds to the first thread that passes
// it, or to the owning thread when that thread starts (Bind); a call on any
// other thread prints the function, both threads and the place, and aborts.
//
// Compiled in only with RAVELO_CHECKS defined (the CMake option of the same
// name, on in the builds of scripts/test.sh). Without it the class is empty
// and the macro expands to nothing; hold it as
//   [[no_unique_address]] CThreadCheck m_kernelThread;
// so that it takes no room either.

#ifdef RAVELO_CHECKS
#include <atomic>
#include <thread>
#endif

namespace ravelo {

#ifdef RAVELO_CHECKS

class CThreadCheck {
public:
    // The calling thread owns from now on (a worker that starts, an owner
    // that takes over once the worker has ended).
    void Bind() { m_owner.store(std::this_thread::get_id()); }
    // The next check binds again.
    void Release() { m_owner.store(std::thread::id()); }
    // True on the owning thread, and on any thread while nobody owns.
    bool IsOwner() const;
    // Binds when nobody owns; aborts on any other thread than the owner.
    void Check(const char* function, const char* file, int line) const;

private:
    [[noreturn]] static void Fail(const char* function, const char* file, int line, std::thread::id owner);

    // Bound by the first check, also in a const function.
    mutable std::atomic<std::thread::id> m_owner{};
};

#define RAVELO_CHECK_THREAD(check) (check).Check(__PRETTY_FUNCTION__, __FILE__, __LINE__)

#else

class CThreadCheck {
public:
    void Bind() {}
    void Release() {}
    bool IsOwner() const { return true; }
};

#define RAVELO_CHECK_THREAD(check) ((void)0)

#endif

}  // namespace ravelo
