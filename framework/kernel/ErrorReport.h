#pragma once
// The XML error report of a failing thread: what failed, the computer, the
// processor state and the stack. It goes to the kernel as ADD_LOG_ERROR (the
// server's log keeps it) and into "<shared data>\Log\ExtraErrorLog-<date>-<n>.xml".
//
// Two kinds of failure reach it:
//   fatal signals   InstallErrorReport catches them on an alternate stack; the
//                   report is written from fixed buffers and the process then
//                   ends with the signal.
//   C++ exceptions  a guard (module container, console loop) that catches one
//                   calls WriteExceptionReport in its catch block and goes on.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <ucontext.h>

#include "platform/CrashHandler.h"
#include "platform/StackWalk.h"

namespace ravelo {

class CTTBuffer;
class CZTLMessageQueue;

namespace dbg {

// Raised by the stack walker when it cannot walk at all.
class stack_error : public std::exception {
public:
    explicit stack_error(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

}  // namespace dbg

// A text in storage of fixed size: what does not fit is dropped, nothing is
// allocated, so the fatal-signal path can build its report with it. The text
// is always zero-terminated.
//
// Threads: the failing thread's own.
class CReportText {
public:
    CReportText(char* storage, size_t capacity);

    CReportText& Append(const char* text);
    CReportText& Append(const char* text, size_t length);
    CReportText& AppendRepeated(char c, size_t count);
    CReportText& AppendDecimal(uint64_t value);
    // At least digits hexadecimal digits, without "0x".
    CReportText& AppendHex(uint64_t value, int digits, bool upperCase);
    // '<' '&' '>' '\'' '"' as entities; bytes that XML cannot carry (control
    // characters, broken UTF-8) as '?'.
    CReportText& AppendXml(const char* text);
    CReportText& AppendXml(const char* text, size_t length);

    const char* Data() const { return m_data; }
    size_t Length() const { return m_length; }
    std::string_view View() const { return {m_data, m_length}; }
    bool IsTruncated() const { return m_truncated; }
    void Clear();

private:
    char* m_data;
    size_t m_capacity;  // without the terminating zero
    size_t m_length = 0;
    bool m_truncated = false;
};

// Stack dump: at most this many 32-bit words from the stack pointer up.
inline constexpr size_t kStackDumpWords = 3072;
// Frames listed at most, also when the caller sets no limit.
inline constexpr int kMaxReportFrames = 256;

// "an Access Violation" and the other descriptions of exception codes;
// "an Unknown exception type" for any other code.
const char* ExceptionDescription(uint32_t code);

// Builds the four sections, puts them into a new ADD_LOG_ERROR message
// (message, system, stack and registers section, each a u32 length and its
// bytes), writes the report file from it when writeFile is set, posts the
// message to target (deletes it without one) and returns 1: the guarded code
// runs its own handler next.
int WriteErrorReport(const platform::SExceptionInfo& info, CZTLMessageQueue* target, bool writeFile);

// The report of a C++ exception caught by a guard; call it from the catch
// block. Registers and frames are the caller's; std::bad_alloc is "a No
// Memory", any other exception a C++ exception. Returns 1.
int WriteExceptionReport(std::exception_ptr exception, CZTLMessageQueue* target, bool writeFile);

// The system section.
void AppendSystemInfo(CReportText& text);
// The stack dump from stackPointer up: four words a line, as hexadecimal and
// as characters. It ends where the stack's memory ends (or after
// kStackDumpWords words); when not even the first word can be read, the dump
// says "Exception encountered during stack dump.".
void AppendStackDump(CReportText& text, uintptr_t stackPointer);
// The frames above the failing location of context (which is not listed),
// innermost first; frameLimit 0 = no limit but kMaxReportFrames. Throws
// dbg::stack_error without a context.
void WalkStack(std::vector<platform::SStackFrame>& frames, const ucontext_t* context, int frameLimit);
// Writes the report file from the payload of an ADD_LOG_ERROR message, under
// the first free number 0 to 9 of the current second. False when nothing was
// written: no data folder, all ten names taken, or the file cannot be made.
bool SaveErrorReport(const CTTBuffer& buffer);

// Installs the fatal-signal report for the process and takes the texts and
// folders it needs from g_pPackage (call it once the package exists; calling
// again takes them anew). False when the handlers cannot be installed.
bool InstallErrorReport();
// Takes the handlers away again.
void RemoveErrorReport();
// The queue (the kernel's) that also receives the report of a fatal signal
// before the process ends; null = none.
void SetErrorReportTarget(CZTLMessageQueue* target);
// Sets the target to none when it is target; another one set since stays.
void ReleaseErrorReportTarget(CZTLMessageQueue* target);
// A report has gone as far as this program takes it: stored by the logging
// service, sent to the log server, or dropped for want of either. The report
// of a fatal signal waits for this (a few seconds at most) before the process
// ends.
void NoteErrorReportPassedOn();

}  // namespace ravelo
