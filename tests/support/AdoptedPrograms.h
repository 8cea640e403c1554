#pragma once
// Programs that a test's child started detached: with the test as child subreaper
// (prctl(PR_SET_CHILD_SUBREAPER)), they come back to it as orphans and are found and ended here.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/WaitUntil.h"

namespace ravelo::test {

// The processes whose parent is this test: programs started detached by a console come back to
// it, because the test adopts orphans (a child subreaper).
inline std::vector<pid_t> AdoptedPrograms(const std::string& name)
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        int parent = 0;
        char state = 0;
        std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent);
        if (comm == name.substr(0, 15) && parent == ::getpid() && state != 'Z')
            found.push_back(std::stoi(pid));
    }
    return found;
}

// Ends adopted programs of the name with SIGTERM; their exit codes (-1: killed or not ended).
inline std::vector<int> EndAdopted(const std::string& name)
{
    std::vector<int> codes;
    for (pid_t pid : AdoptedPrograms(name)) {
        ::kill(pid, SIGTERM);
        int status = 0;
        const bool ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(30));
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        codes.push_back(ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return codes;
}

}  // namespace ravelo::test
