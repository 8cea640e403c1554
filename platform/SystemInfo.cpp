#include "platform/SystemInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace ravelo::platform {

namespace {

// Reads a small file of /proc into buffer, zero-terminated; the length or -1.
ssize_t ReadProcFile(const char* path, char* buffer, size_t size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t used = 0;
    while (used + 1 < size) {
        const ssize_t n = ::read(fd, buffer + used, size - 1 - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    buffer[used] = '\0';
    return static_cast<ssize_t>(used);
}

// The number after "key:" in a /proc/meminfo text, in kB; false when absent.
bool MemInfoValue(const char* text, const char* key, uint64_t& value)
{
    const size_t keyLength = std::strlen(key);
    for (const char* line = text; *line != '\0';) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            const char* p = line + keyLength + 1;
            while (*p == ' ' || *p == '\t')
                ++p;
            if (*p < '0' || *p > '9')
                return false;
            uint64_t v = 0;
            while (*p >= '0' && *p <= '9')
                v = v * 10 + static_cast<uint64_t>(*p++ - '0');
            value = v;
            return true;
        }
        const char* next = std::strchr(line, '\n');
        if (next == nullptr)
            break;
        line = next + 1;
    }
    return false;
}

uint64_t FirstNumber(const char* text)
{
    uint64_t v = 0;
    while (*text >= '0' && *text <= '9')
        v = v * 10 + static_cast<uint64_t>(*text++ - '0');
    return v;
}

uint64_t AddressSpaceSize()
{
#if defined(__x86_64__) || defined(__aarch64__)
    // The user half of a 48-bit address space.
    uint64_t size = (uint64_t{1} << 47) - static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
#else
    uint64_t size = uint64_t{3} << 30;
#endif
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < size)
        size = limit.rlim_cur;
    return size;
}

}  // namespace

uint32_t ProcessorCount()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<uint32_t>(count) : 1;
}

uint32_t ProcessorTypeCode()
{
#if defined(__x86_64__)
    return 8664;
#elif defined(__i386__)
    return 586;
#else
    return 0;
#endif
}

bool ReadMemoryStatus(SMemoryStatus& status)
{
    status = SMemoryStatus{};
    const uint64_t pageSize = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));

    char text[8192];
    uint64_t total = 0, available = 0, commitLimit = 0, committed = 0;
    bool haveCommit = false;
    if (ReadProcFile("/proc/meminfo", text, sizeof text) > 0 && MemInfoValue(text, "MemTotal", total) &&
        MemInfoValue(text, "MemAvailable", available)) {
        haveCommit = MemInfoValue(text, "CommitLimit", commitLimit) && MemInfoValue(text, "Committed_AS", committed);
        status.physical = total * 1024;
        status.physicalFree = available * 1024;
    } else {
        struct sysinfo info {};
        if (::sysinfo(&info) != 0)
            return false;
        status.physical = static_cast<uint64_t>(info.totalram) * info.mem_unit;
        status.physicalFree = static_cast<uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
    }
    if (status.physicalFree > status.physical)
        status.physicalFree = status.physical;
    if (status.physical != 0)
        status.load = static_cast<uint32_t>((status.physical - status.physicalFree) * 100 / status.physical);

    if (haveCommit) {
        status.pagingFile = commitLimit * 1024;
        status.pagingFileFree = commitLimit > committed ? (commitLimit - committed) * 1024 : 0;
    } else {
        struct sysinfo info {};
        if (::sysinfo(&info) == 0) {
            status.pagingFile = status.physical + static_cast<uint64_t>(info.totalswap) * info.mem_unit;
            status.pagingFileFree = status.physicalFree + static_cast<uint64_t>(info.freeswap) * info.mem_unit;
        }
    }

    status.totalVirtual = AddressSpaceSize();
    uint64_t used = 0;
    if (ReadProcFile("/proc/self/statm", text, sizeof text) > 0)
        used = FirstNumber(text) * pageSize;
    status.totalVirtualFree = status.totalVirtual > used ? status.totalVirtual - used : 0;
    return true;
}

bool ProgramFilePath(char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return false;
    buffer[0] = '\0';
    const ssize_t n = ::readlink("/proc/self/exe", buffer, size);
    if (n <= 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = '\0';
        return false;
    }
    buffer[n] = '\0';
    return true;
}

bool ReadProcessorTimes(SProcessorTimes& times)
{
    times = SProcessorTimes{};
    char text[4096];
    if (ReadProcFile("/proc/stat", text, sizeof text) <= 0 || std::strncmp(text, "cpu ", 4) != 0)
        return false;
    // user nice system idle iowait irq softirq steal
    unsigned long long v[8] = {};
    if (std::sscanf(text + 4, "%llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                    &v[6], &v[7]) < 4)
        return false;
    times.idle = v[3] + v[4];
    times.user = v[0] + v[1];
    times.kernel = v[2] + v[5] + v[6] + v[7] + times.idle;
    return true;
}

bool ReadKernelRelease(char* name, size_t nameSize, char* release, size_t releaseSize)
{
    struct utsname parts {};
    if (::uname(&parts) != 0 || nameSize == 0 || releaseSize == 0)
        return false;
    std::snprintf(name, nameSize, "%s", parts.sysname);
    std::snprintf(release, releaseSize, "%s", parts.release);
    return true;
}

bool ReadMachineName(char* machine, size_t size)
{
    struct utsname parts {};
    if (::uname(&parts) != 0 || size == 0)
        return false;
    std::snprintf(machine, size, "%s", parts.machine);
    return true;
}

}  // namespace ravelo::platform
