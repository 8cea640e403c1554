#include "platform/StackWalk.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unwind.h>

#if RAVELO_HAVE_LIBBACKTRACE
#include <backtrace.h>
#endif

namespace ravelo::platform {

namespace {

#if RAVELO_HAVE_LIBBACKTRACE
std::atomic<backtrace_state*> g_state{nullptr};
std::once_flag g_stateOnce;

void IgnoreError(void*, const char*, int) {}

backtrace_state* State()
{
    backtrace_state* state = g_state.load(std::memory_order_acquire);
    if (state == nullptr) {
        // Not prepared: a fatal signal came first. libbacktrace takes its
        // memory with mmap, so creating the state here is still safe.
        state = backtrace_create_state(nullptr, 1, IgnoreError, nullptr);
        backtrace_state* expected = nullptr;
        if (!g_state.compare_exchange_strong(expected, state))
            state = expected;  // another thread won; the loser's few bytes stay mapped
    }
    return state;
}

struct NameLookup {
    char* buffer;
    size_t size;
    bool found;
};

void CopyCut(const char* text, char* buffer, size_t size)
{
    size_t n = std::strlen(text);
    if (n >= size)
        n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// Innermost function first when the address lies in inlined code.
int OnPcInfo(void* data, uintptr_t, const char*, int, const char* function)
{
    auto* lookup = static_cast<NameLookup*>(data);
    if (function == nullptr || *function == '\0')
        return 0;
    CopyCut(function, lookup->buffer, lookup->size);
    lookup->found = true;
    return 1;
}

void OnSymInfo(void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t)
{
    auto* lookup = static_cast<NameLookup*>(data);
    if (symbol == nullptr || *symbol == '\0')
        return;
    CopyCut(symbol, lookup->buffer, lookup->size);
    lookup->found = true;
}
#endif

// Mangled names are demangled in place (cut to size); others stay as they are.
void Demangle(char* name, size_t size)
{
    if (name[0] != '_' || name[1] != 'Z')
        return;
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status == 0 && plain != nullptr) {
        size_t n = std::strlen(plain);
        if (n >= size)
            n = size - 1;
        std::memcpy(name, plain, n);
        name[n] = '\0';
    }
    std::free(plain);
}

struct RawFrame {
    uintptr_t address;
    bool returnAddress;
};

struct UnwindList {
    RawFrame* frames;
    size_t capacity;
    size_t count;
};

_Unwind_Reason_Code OnFrame(_Unwind_Context* context, void* data)
{
    auto* list = static_cast<UnwindList*>(data);
    int beforeInstruction = 0;
    const uintptr_t address = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (address == 0)
        return _URC_END_OF_STACK;
    if (list->count == list->capacity)
        return _URC_END_OF_STACK;
    list->frames[list->count++] = RawFrame{address, beforeInstruction == 0};
    return _URC_NO_REASON;
}

}  // namespace

bool PrepareStackWalk()
{
#if RAVELO_HAVE_LIBBACKTRACE
    std::call_once(g_stateOnce, [] { State(); });
    return g_state.load() != nullptr;
#else
    return false;
#endif
}

bool FunctionNameAt(uintptr_t address, bool returnAddress, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return false;
    buffer[0] = '\0';
#if RAVELO_HAVE_LIBBACKTRACE
    backtrace_state* state = State();
    if (state == nullptr || address == 0)
        return false;
    const uintptr_t lookupAddress = returnAddress ? address - 1 : address;
    // Room for the mangled form, which is longer than the kept name.
    char raw[1024];
    NameLookup lookup{raw, sizeof raw, false};
    backtrace_pcinfo(state, lookupAddress, OnPcInfo, IgnoreError, &lookup);
    if (!lookup.found)
        backtrace_syminfo(state, lookupAddress, OnSymInfo, IgnoreError, &lookup);
    if (!lookup.found)
        return false;
    Demangle(raw, sizeof raw);
    CopyCut(raw, buffer, size);
    return true;
#else
    (void)address;
    (void)returnAddress;
    return false;
#endif
}

size_t CollectFrames(SStackFrame* frames, size_t capacity, uintptr_t failingAddress)
{
    // Frames below the failing location (the handler and the report) come
    // first; keep room for them beside the listed ones.
    constexpr size_t kRawCapacity = 512;
    RawFrame raw[kRawCapacity];
    UnwindList list{raw, kRawCapacity, 0};
    _Unwind_Backtrace(OnFrame, &list);

    // The failing location itself is listed first: a crash report whose
    // frames leave out the function that failed hides what matters most.
    size_t first = 0;
    for (size_t i = 0; i < list.count; ++i) {
        if (raw[i].address == failingAddress) {
            first = i;
            break;
        }
    }
    size_t count = 0;
    for (size_t i = first; i < list.count && count < capacity; ++i, ++count) {
        frames[count].address = raw[i].address;
        FunctionNameAt(raw[i].address, raw[i].returnAddress, frames[count].function, sizeof frames[count].function);
    }
    return count;
}

CMemoryReader::~CMemoryReader()
{
    if (m_read >= 0)
        ::close(m_read);
    if (m_write >= 0)
        ::close(m_write);
}

bool CMemoryReader::Open()
{
    if (m_read >= 0)
        return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_read = fds[0];
    m_write = fds[1];
    return true;
}

size_t CMemoryReader::Read(uintptr_t address, void* buffer, size_t size)
{
    if (m_read < 0 || buffer == nullptr)
        return 0;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const uintptr_t from = address + done;
        size_t chunk = page - from % page;
        if (chunk > size - done)
            chunk = size - done;
        // The raw call: a sanitizer's checked write would itself complain
        // about reading foreign stack memory.
        const long written = ::syscall(SYS_write, m_write, reinterpret_cast<const void*>(from), chunk);
        if (written <= 0)
            break;
        size_t got = 0;
        while (got < static_cast<size_t>(written)) {
            const ssize_t n = ::read(m_read, out + done + got, static_cast<size_t>(written) - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return done + got;
            got += static_cast<size_t>(n);
        }
        done += got;
        if (static_cast<size_t>(written) < chunk)
            break;
    }
    return done;
}

}  // namespace ravelo::platform
