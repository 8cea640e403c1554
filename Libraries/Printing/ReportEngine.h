#pragma once
// The report engine's calls that the advanced-printing data provider makes: the engine itself
// exists for no Linux system, so this is the interface the provider and the print manager
// talk to; tests record the calls through it.
//
// Threads: whichever thread drives the engine job (the window thread, or the print thread of
// a designer preview); an engine serves one job per thread.

#include <cstdint>
#include <string>

namespace ravelo {

// Result codes of the engine's data-provider interface.
using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// Field and variable types.
constexpr int32_t LL_NUMERIC_INTEGER = 0x08000002;
constexpr int32_t LL_NUMERIC = 0x08000000;
constexpr int32_t LL_TEXT = 0x10000000;

class CReportEngine {
public:
    virtual ~CReportEngine() = default;
    virtual int32_t LlDbAddTableExW(int32_t job, const std::u16string& table, const std::u16string& displayName,
                                    int32_t options) = 0;
    virtual int32_t LlDefineVariableExtW(int32_t job, const std::u16string& name, const std::u16string& contents,
                                         int32_t type, const void* reserved) = 0;
    virtual int32_t LlDefineFieldExtW(int32_t job, const std::u16string& name, const std::u16string& contents,
                                      int32_t type, const void* reserved) = 0;
};

}  // namespace ravelo
