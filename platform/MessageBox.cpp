/*
 * Answers a message box through the installed handler or, without one, by printing it and picking
 * the default button from its type. One mutex guards both the handler and the stderr output, so
 * lines of different threads do not mix.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace ravelo::platform {

namespace {

std::mutex& BoxMutex()
{
    static std::mutex mutex;
    return mutex;
}

MessageBoxHandler& BoxHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

int DefaultMessageBoxButton(uint32_t type)
{
    // clang-format off
    static const int kButtons[7][3] = {
        {IDOK, IDOK, IDOK},
        {IDOK, IDCANCEL, IDCANCEL},
        {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, IDNO},
        {IDRETRY, IDCANCEL, IDCANCEL},
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
    };
    // clang-format on
    uint32_t set = type & 0x0F;
    // Two-button rows repeat their last button, so every index from 0 to 2 is valid. Type 0x104
    // gives set 4 and index 1, which is IDNO; index 3 falls back to the first button.
    uint32_t index = (type >> 8) & 0x03;
    if (set > 6)
        set = 0;
    if (index > 2)
        index = 0;
    return kButtons[set][index];
}

int ShowMessageBox(void* owner, const std::string& text, const std::string& caption, uint32_t type)
{
    // A copy, so that the handler stays alive during the call even if another thread replaces it.
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(BoxMutex());
        handler = BoxHandler();
    }
    // Outside the lock: a box with a window runs its own loop, in which another box may open.
    if (handler)
        return handler(text, caption, type);
    std::lock_guard<std::mutex> lock(BoxMutex());
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return DefaultMessageBoxButton(type);
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(BoxMutex());
    BoxHandler() = std::move(handler);
}

}  // namespace ravelo::platform
