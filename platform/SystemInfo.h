#pragma once
// Processors, memory and the program file, read with plain system calls into
// caller-supplied storage: nothing here allocates or takes a lock, so the
// crash handler can use it while the failing process is in any state.

#include <cstddef>
#include <cstdint>

namespace ravelo::platform {

// Memory figures in bytes, load in percent. The "paging file" is the commit
// limit of the system (memory plus swap, as the kernel accounts it); the
// "virtual" figures are the process's address space.
struct SMemoryStatus {
    uint32_t load = 0;
    uint64_t physical = 0;
    uint64_t physicalFree = 0;
    uint64_t pagingFile = 0;
    uint64_t pagingFileFree = 0;
    uint64_t totalVirtual = 0;
    uint64_t totalVirtualFree = 0;
};

// Processors online (at least 1).
uint32_t ProcessorCount();

// The processor type code programs of this product report: 8664 for x86-64,
// 586 for 32-bit x86, 0 for anything else.
uint32_t ProcessorTypeCode();

// False when the system's memory figures cannot be read (status then zero).
bool ReadMemoryStatus(SMemoryStatus& status);

// The system's processor times since boot in clock ticks, all processors together: idle (with
// I/O wait), kernel (system, interrupts and idle, as the load computation expects) and user (with
// nice). False (all zero) when /proc/stat cannot be read.
struct SProcessorTimes {
    uint64_t idle = 0;
    uint64_t kernel = 0;
    uint64_t user = 0;
};
bool ReadProcessorTimes(SProcessorTimes& times);

// The kernel's name and release as uname gives them ("Linux", "6.1.0-18-amd64"); false when unknown.
bool ReadKernelRelease(char* name, size_t nameSize, char* release, size_t releaseSize);

// The machine's hardware name as uname gives it ("x86_64", "aarch64"); false when unknown.
bool ReadMachineName(char* machine, size_t size);

// Full path of the running program file, zero-terminated; false (and "")
// when it cannot be read or does not fit.
bool ProgramFilePath(char* buffer, size_t size);

}  // namespace ravelo::platform
