#include "sdk/core/StreamTimeouts.h"

#include <cstdlib>
#include <mutex>
#include <sstream>

namespace quelto {

namespace {

struct SHeld {
    std::mutex lock;  // guards values and read
    SStreamTimeouts values;
    bool read = false;
};

SHeld& Held()
{
    static SHeld held;
    return held;
}

}  // namespace

SStreamTimeouts ParseStreamTimeouts(const std::string& text, SStreamTimeouts base)
{
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t equals = item.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = item.substr(0, equals);
        char* end = nullptr;
        const long long ms = std::strtoll(item.c_str() + equals + 1, &end, 10);
        if (end == item.c_str() + equals + 1 || *end != '\0' || ms <= 0 || ms > 86400000)
            continue;
        const int64_t us = static_cast<int64_t>(ms) * 1000;
        if (name == "hello")
            base.hello = us;
        else if (name == "login")
            base.login = us;
        else if (name == "silence")
            base.silence = us;
        else if (name == "verify")
            base.verify = us;
        else if (name == "reconnect")
            base.reconnect = us;
    }
    return base;
}

SStreamTimeouts GetStreamTimeouts()
{
    SHeld& held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    if (!held.read) {
        held.read = true;
        if (const char* text = std::getenv("QUELTO_STREAM_TIMEOUTS"))
            held.values = ParseStreamTimeouts(text, held.values);
    }
    return held.values;
}

void SetStreamTimeouts(const SStreamTimeouts& timeouts)
{
    SHeld& held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    held.read = true;
    held.values = timeouts;
}

}  // namespace quelto
