#pragma once
// Private temporary folders for tests, below $TMPDIR (or /tmp), removed with their object.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace ravelo::test {

// $TMPDIR, or /tmp when it is not set.
inline std::string TempRoot()
{
    const char* root = std::getenv("TMPDIR");
    std::string path = root != nullptr && *root != '\0' ? root : "/tmp";
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

class TempFolder {
public:
    // A new folder "ravelo-<what>-XXXXXX" below TempRoot(); throws when none can be made, so
    // that a test never works in (or removes) a folder it does not own.
    explicit TempFolder(const std::string& what = "test")
    {
        std::string pattern = TempRoot() + "/ravelo-" + what + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder " + pattern + ": " + std::strerror(errno));
        m_path = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        if (m_keep)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    // Without a trailing separator.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Leaves the folder in place, for looking into after a failure.
    void Keep() { m_keep = true; }

private:
    std::string m_path;
    bool m_keep = false;
};

}  // namespace ravelo::test
