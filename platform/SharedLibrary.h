#pragma once
// A shared library loaded by file name at run time, and its entry points by name.

#include <string>

namespace ravelo::platform {

// Threads: Open and Close by one thread; Symbol from any thread while open.
class CSharedLibrary {
public:
    CSharedLibrary() = default;
    ~CSharedLibrary() { Close(); }
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // False (and not open) when the file cannot be loaded; a library open before is closed first.
    bool Open(const std::string& file);
    void Close();
    // Forgets the library without unloading it: it stays until the process ends.
    void Keep() { m_handle = nullptr; }
    bool IsOpen() const { return m_handle != nullptr; }
    // Null when closed or when the library has no such entry point.
    void* Symbol(const char* name) const;

private:
    void* m_handle = nullptr;
};

}  // namespace ravelo::platform
