/*
 * Runs one child at a time and reaps it with waitpid. m_pid carries the state: above zero a child
 * is unreaped and Start refuses another; Poll resets it to -1, so an exit code is handed out once.
 */
#include "Libraries/SetupPage/ArchiverProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace ravelo {

CArchiverProcess::~CArchiverProcess()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // Waits until the child is reaped, so no zombie remains; a signal merely repeats the wait.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool CArchiverProcess::Start(const std::vector<std::string>& arguments, const std::string& folder,
                             const std::string& outputFile)
{
    if (m_pid > 0 || arguments.empty())
        return false;
    // argv needs writable characters, and its pointers lead into these copies, so texts must stay
    // unchanged until the spawn.
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.empty() ? "/dev/null" : outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The console reads SIGTERM and SIGINT from a descriptor, blocked: a child that kept that mask
    // could not be stopped.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    // The program is taken as a path, without a PATH search. Errors come back as the result, not
    // in errno.
    int result = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return false;
    m_pid = pid;
    return true;
}

std::optional<int> CArchiverProcess::Poll()
{
    if (m_pid <= 0)
        return std::nullopt;
    int status = 0;
    pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
    // With WNOHANG, 0 means the child is still running.
    if (ended == 0 || (ended < 0 && errno == EINTR))
        return std::nullopt;
    m_pid = -1;
    // -1 stands for a failed wait and, below, for a child ended by a signal.
    if (ended < 0)
        return -1;
    // A child that could not run its program (folder or file missing after the spawn) exits 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ravelo
