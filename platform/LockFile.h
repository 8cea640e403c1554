#pragma once

#include <chrono>
#include <string>

namespace ravelo::platform {

// A lock file of a named object (platform/NamedObjects.h) held with flock. The kernel drops the lock
// when its holder closes the file, ends or is killed, so a crash never leaves a stale lock; the file
// itself may stay behind and means nothing on its own.
//
// flock belongs to the open file: two CLockFile objects of one name conflict with each other even in
// one process, but one object shared by threads does not guard them against each other.
class CLockFile {
public:
    enum class Mode { Shared, Exclusive };

    CLockFile() = default;
    ~CLockFile();
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;
    CLockFile(CLockFile&& other) noexcept;
    CLockFile& operator=(CLockFile&& other) noexcept;

    // Opens (creating) the lock file of an object name; false with error set on failure.
    bool Open(const std::string& objectName, std::string& error);
    // Opens (creating) a lock file at a path of its own, beside the file it guards, for the
    // programs that share that file whatever runtime folder each has.
    bool OpenPath(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Takes the lock, trying until the timeout has passed (zero: one try). Taking the other mode
    // while one is held converts the lock, which is not atomic.
    bool Lock(Mode mode, std::chrono::microseconds timeout);
    void Unlock();

    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

// True when some open CLockFile holds a lock on the object name (a probe that briefly locks).
bool IsLockHeld(const std::string& objectName);

}  // namespace ravelo::platform
