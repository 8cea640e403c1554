#pragma once
// The process's package, languages and passing time resolution set for the life of an object;
// what was there before comes back afterwards.

#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"

namespace ravelo::test {

template <class T, T*& Global>
class GlobalGuard {
public:
    explicit GlobalGuard(T* value) : m_old(Global) { Global = value; }
    GlobalGuard(const GlobalGuard&) = delete;
    GlobalGuard& operator=(const GlobalGuard&) = delete;
    ~GlobalGuard() { Global = m_old; }

private:
    T* m_old;
};

// g_pPackage
using PackageGuard = GlobalGuard<CPackage, g_pPackage>;
// g_pLanguages
using LanguagesGuard = GlobalGuard<CLanguages, g_pLanguages>;

// TimeResolution (passing times are cut to a multiple of it, 100 ms by default).
class TimeResolutionGuard {
public:
    explicit TimeResolutionGuard(int64_t resolution) : m_old(TimeResolution.load())
    {
        TimeResolution.store(resolution);
    }
    TimeResolutionGuard(const TimeResolutionGuard&) = delete;
    TimeResolutionGuard& operator=(const TimeResolutionGuard&) = delete;
    ~TimeResolutionGuard() { TimeResolution.store(m_old); }

private:
    int64_t m_old;
};

}  // namespace ravelo::test
