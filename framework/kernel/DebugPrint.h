#pragma once
// Debug output of the programs: service start and stop, shutdown progress,
// unhandled messages. Not the log, and not user-visible.
//
// Where a text goes, checked in this order:
//   quiet switch on     nowhere
//   a capture is set    to the capture only (tests)
//   console switch on   the standard error stream
//   otherwise           the debugger output (platform/DebugOutput.h): the file
//                       named by RAVELO_DEBUG_LOG, stderr when
//                       RAVELO_DEBUG=stderr, else nowhere
// Both switches start off; the hosting program sets them. All of it is
// thread-safe.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ravelo {

// Formats printf-style into at most 2047 bytes (numbers as in the C locale,
// whatever the process locale) and sends the text on. Returns 0, or with the
// console switch on the number of bytes written to stderr (-1 on failure).
int DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether a text printed now is written anywhere (a capture, stderr or the debugger output):
// callers skip the formatting of texts that would be dropped.
bool IsDebugPrintWritten();

void SetDebugPrintQuiet(bool quiet);
bool IsDebugPrintQuiet();
void SetDebugPrintConsole(bool console);
bool IsDebugPrintConsole();

// Hands every text, exactly as formatted, to capture instead of writing it;
// an empty function ends capturing. The capture runs under the debug output's
// lock: it must not call DebugPrint.
void SetDebugPrintCapture(std::function<void(const std::string&)> capture);

// Collects the debug texts for as long as it lives.
class DebugPrintCapture {
public:
    DebugPrintCapture();
    ~DebugPrintCapture();
    DebugPrintCapture(const DebugPrintCapture&) = delete;
    DebugPrintCapture& operator=(const DebugPrintCapture&) = delete;

    std::vector<std::string> Texts() const;
    std::string Joined() const;  // all texts one after the other
    bool Contains(const std::string& part) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

}  // namespace ravelo
