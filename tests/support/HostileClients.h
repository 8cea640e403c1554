#pragma once
// Hostile peers of a server on loopback (tests/support/hostile_clients.py) in a child process, and
// what the kernel reports of a process's memory and threads. The peers print one line when their
// connections are in place ("READY ...") or when they measured something ("RESULT ..."), and keep
// everything open until the object goes (their standard input closes).

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "tests/support/Sanitizers.h"
#include "tests/support/ScriptPeer.h"

namespace ravelo::test {

class HostileClients : public ScriptPeer {
public:
    // python3 hostile_clients.py mode args...
    HostileClients(const std::string& mode, const std::vector<std::string>& arguments)
        : ScriptPeer(Arguments(mode, arguments))
    {
    }

private:
    static std::vector<std::string> Arguments(const std::string& mode, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> args = {"/usr/bin/env", "python3",
                                         std::string(RAVELO_SOURCE_DIR) + "/tests/support/hostile_clients.py", mode};
        args.insert(args.end(), arguments.begin(), arguments.end());
        return args;
    }
};

// A field of /proc/<pid>/status in its own unit (kB for the memory fields); -1 when missing.
inline int64_t ProcessStatus(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    }
    return -1;
}

// The MiB that a limit of mib lets the server's resident set grow by: the shadow memory of the
// sanitizer build on top (its allocator also keeps freed chunks of a grown buffer a while), and
// room for the threads, buffers and code that any run touches.
inline int64_t Allowance(int64_t mib) { return kAddressSanitizer ? mib + mib / 2 + 200 : mib + 64; }

// What a program whose memory a test measures gets in its environment: memory the sanitizer
// keeps back after a free would count as held by it.
inline std::map<std::string, std::string> MeasuredMemoryEnvironment()
{
    std::map<std::string, std::string> extra;
    if (kAddressSanitizer) {
        const char* options = std::getenv("ASAN_OPTIONS");
        extra["ASAN_OPTIONS"] = std::string(options != nullptr ? options : "") + ":quarantine_size_mb=8";
    }
    return extra;
}

// Resident memory now and at its highest, in MiB.
inline int64_t ResidentMiB(pid_t pid) { return ProcessStatus(pid, "VmRSS") / 1024; }
inline int64_t PeakResidentMiB(pid_t pid) { return ProcessStatus(pid, "VmHWM") / 1024; }

}  // namespace ravelo::test
