#pragma once
// Another program run through the shell, with what it printed.

#include <cstdio>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace ravelo::test {

// Runs the shell command; its exit code (-1 when it did not run or ended by a signal), and in
// output what it printed on stdout (add 2>&1 to the command for both streams).
inline int RunCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How many lines of a program's output start with prefix.
inline size_t CountLines(const std::string& output, const std::string& prefix)
{
    std::istringstream in(output);
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.starts_with(prefix) ? 1 : 0;
    return n;
}

}  // namespace ravelo::test
