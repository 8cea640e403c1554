/*
 * Sends texts to a descriptor chosen on first use. Both public functions pass through the same
 * call_once on one shared DebugChannel, so whichever runs first settles the choice, and later
 * changes to the environment have no effect. Nothing here closes the descriptor, which stays in
 * use until the process ends.
 */
#include "platform/DebugOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace ravelo::platform {

namespace {

struct DebugChannel {
    std::once_flag chosen;
    int fd = -1;  // -1: texts are dropped
};

DebugChannel& Channel()
{
    static DebugChannel channel;
    return channel;
}

void ChooseChannel(DebugChannel& channel)
{
    const char* file = std::getenv("RAVELO_DEBUG_LOG");
    // An empty value counts as not set.
    if (file != nullptr && file[0] != '\0') {
        channel.fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        return;
    }
    const char* mode = std::getenv("RAVELO_DEBUG");
    if (mode != nullptr && std::strcmp(mode, "stderr") == 0)
        channel.fd = STDERR_FILENO;
}

}  // namespace

bool HasDebugOutput()
{
    DebugChannel& channel = Channel();
    std::call_once(channel.chosen, ChooseChannel, channel);
    return channel.fd >= 0;
}

void WriteDebugOutput(const std::string& text)
{
    DebugChannel& channel = Channel();
    std::call_once(channel.chosen, ChooseChannel, channel);
    if (channel.fd < 0 || text.empty())
        return;
    // O_APPEND and a single write keep texts of different threads and
    // processes from interleaving.
    const char* data = text.data();
    size_t left = text.size();
    // A write may take only part of the text, so the loop sends the rest; an interrupted call is
    // repeated, and another error drops what is left.
    while (left > 0) {
        ssize_t n = ::write(channel.fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace ravelo::platform
