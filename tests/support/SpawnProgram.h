#pragma once
// Starts another program as a child process with an environment of the test's making.

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace ravelo::test {

// The environment of this process by name.
inline std::map<std::string, std::string> CurrentEnvironment()
{
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const char* equals = std::strchr(*e, '=');
        if (equals != nullptr)
            variables[std::string(static_cast<const char*>(*e), equals)] = equals + 1;
    }
    return variables;
}

// Starts args[0] with these arguments (args[0] included) and exactly this environment; redirect
// adds the child's descriptors (stdin, stdout, stderr). The child's pid, -1 when it did not start.
inline pid_t SpawnProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                          const std::function<void(posix_spawn_file_actions_t&)>& redirect)
{
    if (args.empty())
        return -1;
    std::vector<std::string> argText = args;
    std::vector<char*> argv;
    for (std::string& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (const auto& [name, value] : env)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (redirect)
        redirect(actions);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace ravelo::test
