/*
 * Formats debug texts in a stack buffer and sends each to one sink: a capture, stderr or the
 * platform's debugger output. The quiet switch is an atomic tested before any formatting, while
 * one mutex guards the choice of sink and the writing, so texts of different threads do not mix.
 * DebugPrintCapture installs itself as the capture and stores each text under its own lock, taken
 * inside the sink lock.
 */
#include "framework/kernel/DebugPrint.h"

#include <locale.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/DebugOutput.h"

namespace ravelo {

namespace {

std::atomic<bool> g_quiet{false};
std::atomic<bool> g_console{false};
std::atomic<bool> g_capturing{false};

// A function-local static is built on first use, so a print from another file's static initialiser
// finds a ready mutex.
std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& Capture()
{
    static std::function<void(const std::string&)> capture;
    return capture;
}

locale_t CLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

int DebugPrint(const char* format, ...)
{
    if (g_quiet.load() || format == nullptr)
        return 0;
    char text[2048];
    va_list args;
    va_start(args, format);
    locale_t c = CLocale();
    // uselocale changes the calling thread only. Without it 1.5 could come out as 1,5 under a
    // locale with a decimal comma.
    locale_t previous = c != static_cast<locale_t>(0) ? uselocale(c) : static_cast<locale_t>(0);
    int n = std::vsnprintf(text, sizeof text, format, args);
    if (previous != static_cast<locale_t>(0))
        uselocale(previous);
    va_end(args);
    if (n < 0)
        return 0;
    // vsnprintf returns the length it wanted, so the text is taken up to its terminator: 3000
    // bytes become 2047.
    std::string message(text);

    std::lock_guard<std::mutex> lock(SinkMutex());
    if (Capture()) {
        Capture()(message);
        return 0;
    }
    if (g_console.load()) {
        size_t written = std::fwrite(message.data(), 1, message.size(), stderr);
        std::fflush(stderr);
        return written == message.size() ? static_cast<int>(written) : -1;
    }
    platform::WriteDebugOutput(message);
    return 0;
}

bool IsDebugPrintWritten()
{
    return !g_quiet.load() && (g_capturing.load() || g_console.load() || platform::HasDebugOutput());
}

void SetDebugPrintQuiet(bool quiet) { g_quiet.store(quiet); }
bool IsDebugPrintQuiet() { return g_quiet.load(); }
void SetDebugPrintConsole(bool console) { g_console.store(console); }
bool IsDebugPrintConsole() { return g_console.load(); }

void SetDebugPrintCapture(std::function<void(const std::string&)> capture)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    g_capturing.store(static_cast<bool>(capture));
    Capture() = std::move(capture);
}

DebugPrintCapture::DebugPrintCapture()
{
    SetDebugPrintCapture([this](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(text);
    });
}

// Takes the sink lock, so no callback can still be using the members when they are destroyed.
DebugPrintCapture::~DebugPrintCapture() { SetDebugPrintCapture(nullptr); }

std::vector<std::string> DebugPrintCapture::Texts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

std::string DebugPrintCapture::Joined() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string all;
    for (const std::string& text : texts_)
        all += text;
    return all;
}

bool DebugPrintCapture::Contains(const std::string& part) const { return Joined().find(part) != std::string::npos; }

void DebugPrintCapture::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.clear();
}

}  // namespace ravelo
