#include "platform/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <ctime>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ravelo::platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
// Room for the report: unwinding, symbol lookup and demangling run here.
constexpr size_t kAlternateStackSize = 256 * 1024;

struct sigaction g_previous[kSignalCount];
bool g_installed = false;
std::atomic<FatalSignalCallback> g_callback{nullptr};
std::atomic<unsigned> g_watchdogSeconds{20};
// The thread that reports (its kernel thread id), and what it reports.
std::atomic<pid_t> g_reporter{0};
std::atomic<int> g_fatalSignal{0};

pid_t ThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// The way out of a fatal signal allocates nothing. AddressSanitizer's hook before a call that
// does not return reads the thread's stack bounds through calloc: when the signal interrupted
// its allocator, that deadlocks the process, the watchdog's way out included. The three
// functions of that way out are left uninstrumented.
//
// Ends the process with sig: default action, sent to this thread, unblocked.
[[noreturn]] __attribute__((no_sanitize_address)) void EndWithSignal(int sig)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    ::syscall(SYS_tgkill, ::getpid(), ThreadId(), sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    // Only when the signal could not end the process.
    ::_exit(128 + sig);
}

__attribute__((no_sanitize_address)) void OnWatchdog(int)
{
    const int sig = g_fatalSignal.load();
    EndWithSignal(sig != 0 ? sig : SIGABRT);
}

void ArmWatchdog()
{
    const unsigned seconds = g_watchdogSeconds.load();
    if (seconds == 0)
        return;
    struct sigaction alarmAction {};
    alarmAction.sa_handler = OnWatchdog;
    sigemptyset(&alarmAction.sa_mask);
    ::sigaction(SIGALRM, &alarmAction, nullptr);
    ::alarm(seconds);
}

__attribute__((no_sanitize_address)) void OnFatalSignal(int sig, siginfo_t* info, void* rawContext)
{
    const pid_t self = ThreadId();
    pid_t reporter = 0;
    if (!g_reporter.compare_exchange_strong(reporter, self)) {
        if (reporter == self)
            EndWithSignal(sig);  // a failure inside the report itself
        // Another thread reports and then ends the process.
        for (;;) {
            timespec pause{0, 100 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    g_fatalSignal.store(sig);
    ArmWatchdog();

    const auto* context = static_cast<const ucontext_t*>(rawContext);
    SExceptionInfo failure;
    failure.signal = sig;
    failure.faultAddress = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    failure.context = context;
    failure.code = ExceptionCodeOfSignal(sig, info != nullptr ? info->si_code : 0, failure.faultAddress,
                                         context != nullptr ? ContextStack(*context) : 0);
    const int savedErrno = errno;
    if (FatalSignalCallback callback = g_callback.load())
        callback(failure);
    errno = savedErrno;
    EndWithSignal(sig);
}

struct AlternateStack {
    void* mapping = nullptr;
    size_t size = 0;
    ~AlternateStack()
    {
        if (mapping == nullptr)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(mapping, size);
    }
};

thread_local AlternateStack t_alternateStack;

}  // namespace

uint32_t ExceptionCodeOfSignal(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer)
{
    switch (signal) {
    case SIGSEGV: {
        // Pushes and calls fault just below the stack pointer, a new frame's
        // first store a little above it once the pointer has moved down.
        constexpr uintptr_t kBelow = 1024 * 1024;
        constexpr uintptr_t kAbove = 64 * 1024;
        if (stackPointer != 0 && faultAddress + kBelow >= stackPointer && faultAddress < stackPointer + kAbove)
            return kCodeStackOverflow;
        return kCodeAccessViolation;
    }
    case SIGBUS:
        return signalCode == BUS_ADRALN ? kCodeDatatypeMisalignment : kCodeInPageError;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return kCodeIntegerDivideByZero;
        case FPE_INTOVF:
            return kCodeIntegerOverflow;
        case FPE_FLTDIV:
            return kCodeFloatDivideByZero;
        case FPE_FLTOVF:
            return kCodeFloatOverflow;
        case FPE_FLTUND:
            return kCodeFloatUnderflow;
        case FPE_FLTRES:
            return kCodeFloatInexactResult;
        case FPE_FLTSUB:
            return kCodeArrayBoundsExceeded;
        default:
            return kCodeFloatInvalidOperation;
        }
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kCodePrivilegedInstruction
                                                                    : kCodeIllegalInstruction;
    case SIGTRAP:
        return kCodeBreakpoint;
    case SIGABRT:
        return kCodeAbort;
    default:
        return 0;
    }
}

bool InstallCrashHandler(FatalSignalCallback callback, unsigned watchdogSeconds)
{
    g_callback.store(callback);
    g_watchdogSeconds.store(watchdogSeconds);
    EnableAlternateSignalStack();
    if (g_installed)
        return true;

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // A second fatal signal during the report ends the process at once.
    for (int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (size_t i = 0; i < kSignalCount; ++i) {
        if (::sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            while (i-- > 0)
                ::sigaction(kSignals[i], &g_previous[i], nullptr);
            return false;
        }
    }
    g_installed = true;
    return true;
}

void RemoveCrashHandler()
{
    if (!g_installed)
        return;
    for (size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
    g_callback.store(nullptr);
}

bool EnableAlternateSignalStack()
{
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return true;  // this thread has one already (ours or its owner's)

    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t size = kAlternateStackSize + page;
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return false;
    // A guard page below, so that an overflow of the handler itself faults.
    ::mprotect(mapping, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + page;
    stack.ss_size = kAlternateStackSize;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(mapping, size);
        return false;
    }
    t_alternateStack.mapping = mapping;
    t_alternateStack.size = size;
    return true;
}

void CaptureCallerContext(ucontext_t& context, uintptr_t returnAddress, uintptr_t callerStack)
{
    ::getcontext(&context);
#if defined(__x86_64__)
    uint64_t flags = 0;
    uint16_t cs = 0, ss = 0;
    asm volatile("pushfq\n\tpopq %0" : "=r"(flags));
    asm volatile("movw %%cs, %0" : "=r"(cs));
    asm volatile("movw %%ss, %0" : "=r"(ss));
    context.uc_mcontext.gregs[REG_EFL] = static_cast<greg_t>(flags);
    context.uc_mcontext.gregs[REG_CSGSFS] = static_cast<greg_t>(uint64_t{cs} | (uint64_t{ss} << 48));
    context.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(returnAddress);
    context.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(callerStack);
#elif defined(__aarch64__)
    context.uc_mcontext.pc = returnAddress;
    context.uc_mcontext.sp = callerStack;
#else
    (void)returnAddress;
    (void)callerStack;
#endif
}

uintptr_t ContextInstruction(const ucontext_t& context)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context.uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

uintptr_t ContextStack(const ucontext_t& context)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context.uc_mcontext.sp);
#else
    (void)context;
    return 0;
#endif
}

uint32_t ContextCodeSegment(const ucontext_t& context)
{
#if defined(__x86_64__)
    return static_cast<uint32_t>(static_cast<uint64_t>(context.uc_mcontext.gregs[REG_CSGSFS]) & 0xFFFF);
#else
    (void)context;
    return 0;
#endif
}

}  // namespace ravelo::platform
