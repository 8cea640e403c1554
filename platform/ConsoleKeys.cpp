/*
 * Each call holds a CRawKeys guard while it polls or reads one byte, so the terminal's saved
 * settings are back in place when the call returns.
 */
#include "platform/ConsoleKeys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ravelo::platform {

namespace {

// The terminal in raw key mode for the guard's life; IsTerminal false when there is none.
class CRawKeys {
public:
    CRawKeys()
    {
        if (::isatty(STDIN_FILENO) != 1 || ::tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios raw = m_saved;
        // ISIG is left as it was, so Ctrl+C can still interrupt a waiting read.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        m_active = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    ~CRawKeys()
    {
        if (m_active)
            ::tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
    }
    CRawKeys(const CRawKeys&) = delete;
    CRawKeys& operator=(const CRawKeys&) = delete;

    bool IsTerminal() const { return m_active; }

private:
    termios m_saved{};
    bool m_active = false;
};

}  // namespace

int ConsoleKeyWaiting()
{
    CRawKeys keys;
    if (!keys.IsTerminal())
        return 0;
    pollfd entry{STDIN_FILENO, POLLIN, 0};
    // The zero timeout makes poll return at once; a hang-up without POLLIN counts as no key.
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0 ? 1 : 0;
}

int ConsoleReadKey()
{
    CRawKeys keys;
    if (!keys.IsTerminal())
        return -1;
    unsigned char key = 0;
    // The unsigned byte keeps 0xFF as 255, distinct from -1.
    return ::read(STDIN_FILENO, &key, 1) == 1 ? key : -1;
}

}  // namespace ravelo::platform
