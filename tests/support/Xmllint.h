#pragma once
// xmllint as the independent judge of the XML files the system writes.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>

namespace ravelo::test {

inline bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// Runs "xmllint <arguments>"; its exit code (-1 when it did not run or ended by a signal), and in
// output what it printed on either stream.
inline int RunXmllint(const std::string& arguments, std::string& output)
{
    const std::string command = "xmllint " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    output.clear();
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    const int status = ::pclose(pipe);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// xmllint's verdict on a file; messages holds what it said.
inline bool XmllintAccepts(const std::string& path, std::string& messages)
{
    return RunXmllint("--noout '" + path + "'", messages) == 0;
}

}  // namespace ravelo::test
