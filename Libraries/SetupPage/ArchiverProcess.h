#pragma once
// The outside archiver as a child process: started from an argument vector (no shell) in a
// folder of the caller's choice, without a terminal, and polled without waiting so that window
// timers can watch it.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace ravelo {

class CArchiverProcess {
public:
    CArchiverProcess() = default;
    CArchiverProcess(const CArchiverProcess&) = delete;
    CArchiverProcess& operator=(const CArchiverProcess&) = delete;
    // A process still running is stopped and reaped: nothing is left behind as a zombie.
    ~CArchiverProcess();

    // Starts arguments[0] in folder; its output goes to outputFile (replaced) when given, else
    // nowhere. False when it cannot be started.
    bool Start(const std::vector<std::string>& arguments, const std::string& folder,
               const std::string& outputFile = {});
    // The exit code once it has ended (-1 when a signal ended it); none while it runs.
    std::optional<int> Poll();
    bool Running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

}  // namespace ravelo
