#pragma once
// Walking the calling thread's stack, naming the functions of its frames, and
// reading memory that may not be readable. Built for use inside a fatal
// signal handler: no locks, nothing allocated except the demangled name of a
// C++ function.

#include <cstddef>
#include <cstdint>

namespace ravelo::platform {

// Longest function name kept, in bytes.
inline constexpr size_t kMaxFunctionName = 254;

struct SStackFrame {
    uintptr_t address = 0;                     // the frame's instruction address
    char function[kMaxFunctionName + 1] = {};  // demangled name; "" when unknown
};

// Creates the program's symbol state once per process (later calls return
// the first result). False when the symbols cannot be reached; the frames
// are then listed without names.
bool PrepareStackWalk();

// Unwinds the calling thread from here and lists the frames above the failing
// location: every frame up to and including the first one whose instruction
// address is failingAddress is left out (when none has it, all are listed).
// Writes at most capacity frames with their names and returns the count.
size_t CollectFrames(SStackFrame* frames, size_t capacity, uintptr_t failingAddress);

// The demangled name of the function that holds address (a return address
// is looked up one byte earlier, inside its call), cut to size - 1 bytes;
// false and "" when no symbol covers it.
bool FunctionNameAt(uintptr_t address, bool returnAddress, char* buffer, size_t size);

// Reads memory that may be unmapped or protected without faulting: the bytes
// go through a pipe, whose write the kernel refuses for unreadable memory.
// One reader serves one thread at a time.
class CMemoryReader {
public:
    CMemoryReader() = default;
    ~CMemoryReader();
    CMemoryReader(const CMemoryReader&) = delete;
    CMemoryReader& operator=(const CMemoryReader&) = delete;

    // Creates the pipe; true when it is there.
    bool Open();
    // Copies up to size bytes from address into buffer, stopping at the first
    // page that cannot be read. Returns the number of bytes copied.
    size_t Read(uintptr_t address, void* buffer, size_t size);

private:
    int m_read = -1;
    int m_write = -1;
};

}  // namespace ravelo::platform
