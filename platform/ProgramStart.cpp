#include "platform/ProgramStart.h"

#include <cerrno>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ravelo::platform {

Expected<void> StartDetachedProgram(const std::string& program, const std::string& parameters,
                                    const std::string& folder)
{
    std::vector<std::string> arguments;
    if (!parameters.empty())
        arguments.push_back(parameters);
    return StartDetachedProgram(program, arguments, folder);
}

Expected<void> StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string& folder)
{
    struct stat st;
    if (::stat(program.c_str(), &st) != 0)
        return Unexpected(errno, "no program file " + program);
    if (!S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0)
        return Unexpected(EACCES, program + " is not an executable file");
    // Everything the children need is made before the fork: after it only async-signal-safe
    // calls are allowed in a process with threads.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return Unexpected(errno, "no process for " + program);
    if (child == 0) {
        // The grandchild runs the program; the child ends at once, so that nobody has to wait
        // for the program and it leaves no zombie behind.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 127 : 0);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Unexpected(EAGAIN, "no process for " + program);
    return {};
}

}  // namespace ravelo::platform
