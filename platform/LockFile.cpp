/*
 * Turns an object name or a path into an open descriptor and locks it by polling flock without
 * blocking, which is what makes a timeout possible. The descriptor carries the state: -1 means
 * closed, and a move leaves -1 behind so that only one object closes it. Opening first drops the
 * file and lock held before, so a failed open leaves the object closed.
 */
#include "platform/LockFile.h"

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/NamedObjects.h"

namespace ravelo::platform {

CLockFile::~CLockFile() { Close(); }

CLockFile::CLockFile(CLockFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

CLockFile& CLockFile::operator=(CLockFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

bool CLockFile::Open(const std::string& objectName, std::string& error)
{
    Close();
    std::string path;
    if (!LockFilePath(objectName, path, error))
        return false;
    return OpenPath(path, error);
}

bool CLockFile::OpenPath(const std::string& path, std::string& error)
{
    Close();
    // O_CLOEXEC keeps a program started with exec from inheriting the descriptor and with it the
    // lock; O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void CLockFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);  // also drops the lock
        m_fd = -1;
    }
    m_path.clear();
}

bool CLockFile::Lock(Mode mode, std::chrono::microseconds timeout)
{
    if (m_fd < 0)
        return false;
    const int op = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (::flock(m_fd, op) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // The last sleep is cut to the time left: with a timeout of 1200 microseconds the tries
        // come at about 0, 500, 1000 and 1200.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(std::chrono::microseconds(500), deadline - now));
    }
}

void CLockFile::Unlock()
{
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
}

bool IsLockHeld(const std::string& objectName)
{
    CLockFile probe;
    std::string error;
    // Opening creates the lock file if it is missing, so even a probe can leave one behind.
    if (!probe.Open(objectName, error))
        return false;
    return !probe.Lock(CLockFile::Mode::Exclusive, std::chrono::microseconds(0));
}

}  // namespace ravelo::platform
