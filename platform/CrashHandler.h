#pragma once
// Fatal signals of the process (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT):
// the handler runs on an alternate stack, so that a thread whose own stack
// has overflowed is still reported, hands the failure to one callback and
// then ends the process with the same signal.

#include <cstdint>

#include <ucontext.h>

namespace ravelo::platform {

// Exception codes of the failures, as the error report names them.
inline constexpr uint32_t kCodeAccessViolation = 0xC0000005;
inline constexpr uint32_t kCodeInPageError = 0xC0000006;
inline constexpr uint32_t kCodeNoMemory = 0xC0000017;
inline constexpr uint32_t kCodeIllegalInstruction = 0xC000001D;
inline constexpr uint32_t kCodeDatatypeMisalignment = 0x80000002;
inline constexpr uint32_t kCodeBreakpoint = 0x80000003;
inline constexpr uint32_t kCodeArrayBoundsExceeded = 0xC000008C;
inline constexpr uint32_t kCodeFloatDivideByZero = 0xC000008E;
inline constexpr uint32_t kCodeFloatInexactResult = 0xC000008F;
inline constexpr uint32_t kCodeFloatInvalidOperation = 0xC0000090;
inline constexpr uint32_t kCodeFloatOverflow = 0xC0000091;
inline constexpr uint32_t kCodeFloatUnderflow = 0xC0000093;
inline constexpr uint32_t kCodeIntegerDivideByZero = 0xC0000094;
inline constexpr uint32_t kCodeIntegerOverflow = 0xC0000095;
inline constexpr uint32_t kCodePrivilegedInstruction = 0xC0000096;
inline constexpr uint32_t kCodeStackOverflow = 0xC00000FD;
inline constexpr uint32_t kCodeCppException = 0xE06D7363;
// abort(): the process ended itself; the report calls it an unknown type.
inline constexpr uint32_t kCodeAbort = 0x40000015;

// A failure as the error report sees it.
struct SExceptionInfo {
    uint32_t code = 0;
    int signal = 0;                       // 0: not a signal
    uintptr_t faultAddress = 0;           // the address a memory fault touched
    const ucontext_t* context = nullptr;  // the failing thread's registers
};

using FatalSignalCallback = void (*)(const SExceptionInfo& failure);

// The code of a signal from its number, its si_code, the address it touched
// and the failing thread's stack pointer. A memory fault just below the stack
// pointer is a stack overflow.
uint32_t ExceptionCodeOfSignal(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer);

// Installs the handler for the fatal signals and gives the calling thread its
// alternate stack. The callback runs once, on the first failing thread (a
// second failing thread waits for the end); when it has not returned within
// watchdogSeconds, the process ends anyway. Calling again replaces the
// callback. False when a handler cannot be installed.
bool InstallCrashHandler(FatalSignalCallback callback, unsigned watchdogSeconds = 20);

// Puts the previous handlers back.
void RemoveCrashHandler();

// Gives the calling thread an alternate signal stack for the rest of its life
// (threads do not inherit one); true when it has one. Every long-lived thread
// calls it once at its start.
bool EnableAlternateSignalStack();

// The caller's registers as far as a function can see them: the general
// registers at the call, instruction pointer = returnAddress, stack pointer =
// callerStack (the caller's stack pointer after the call returns).
void CaptureCallerContext(ucontext_t& context, uintptr_t returnAddress, uintptr_t callerStack);

// Instruction pointer, stack pointer and code segment of a context; 0 when
// the processor is not known.
uintptr_t ContextInstruction(const ucontext_t& context);
uintptr_t ContextStack(const ucontext_t& context);
uint32_t ContextCodeSegment(const ucontext_t& context);

}  // namespace ravelo::platform
