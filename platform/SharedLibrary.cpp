/*
 * Wraps dlopen, dlsym and dlclose around one handle, where null means closed, so Close may run
 * twice and Symbol needs no open library.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace ravelo::platform {

bool CSharedLibrary::Open(const std::string& file)
{
    Close();
    m_handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void CSharedLibrary::Close()
{
    if (m_handle != nullptr)
        ::dlclose(m_handle);
    m_handle = nullptr;
}

void* CSharedLibrary::Symbol(const char* name) const { return m_handle != nullptr ? ::dlsym(m_handle, name) : nullptr; }

}  // namespace ravelo::platform
