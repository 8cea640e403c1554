#pragma once
// Support for the package tests: a private runtime and data folder and object prefix per test, so
// tests running side by side (and real programs) never share locks or the time base, and child
// processes that hold something until they are killed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Overrides.h"
#include "platform/SharedTimeBase.h"

namespace ravelo::test {

// Sets environment variables for the life of the object and restores them afterwards.
class EnvironmentGuard {
public:
    ~EnvironmentGuard()
    {
        for (const auto& [name, old] : m_saved) {
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::string& value)
    {
        Save(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name)
    {
        Save(name);
        ::unsetenv(name.c_str());
    }

private:
    void Save(const std::string& name)
    {
        if (m_saved.count(name) != 0)
            return;
        const char* old = std::getenv(name.c_str());
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

// A fresh temporary folder with runtime, data and home folders below it, set as overrides.
class PackageEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ravelo-package-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_prefix = "t" + std::to_string(::getpid()) + "-";
        m_env.Set(platform::kEnvRuntimeDir, m_root + "/run");
        m_env.Set(platform::kEnvDataDir, m_root + "/data");
        m_env.Set(platform::kEnvObjectPrefix, m_prefix);
        m_env.Set("HOME", m_root + "/home");
        m_env.Unset("XDG_DATA_HOME");
        m_env.Unset("XDG_CONFIG_HOME");
        m_env.Unset("XDG_DOCUMENTS_DIR");
        for (const char* name : {platform::kEnvComputerId, platform::kEnvIpv4, platform::kEnvKernelPortBase,
                                 platform::kEnvTimePortBase})
            m_env.Unset(name);
        std::filesystem::create_directories(m_root + "/home");
    }
    void TearDown() override
    {
        for (const std::string& name : m_sharedMemory)
            platform::CSharedTimeBase::Remove(name);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // Shared memory objects made under the test prefix, removed at the end.
    void RemoveLater(const std::string& memoryName) { m_sharedMemory.push_back(memoryName); }

    std::string m_root;
    std::string m_prefix;
    EnvironmentGuard m_env;
    std::vector<std::string> m_sharedMemory;
};

// A forked child that runs body, reports its byte on a pipe and then waits to be killed.
class ChildProcess {
public:
    // body returns the byte the child reports ('+' for success); the child then stays alive until
    // killed, or leaves at once when stay is false.
    explicit ChildProcess(const std::function<char()>& body, bool stay = true)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const char result = body();
            [[maybe_unused]] ssize_t written = ::write(fds[1], &result, 1);
            if (stay)
                for (;;)
                    ::pause();
            ::_exit(0);
        }
        ::close(fds[1]);
        m_pipe = fds[0];
    }
    ~ChildProcess()
    {
        Kill();
        if (m_pipe >= 0)
            ::close(m_pipe);
    }

    // The child's byte, or 0 when none came within five seconds.
    char WaitReport()
    {
        pollfd p{m_pipe, POLLIN, 0};
        char byte = 0;
        if (m_pipe >= 0 && ::poll(&p, 1, 5000) == 1 && ::read(m_pipe, &byte, 1) == 1)
            return byte;
        return 0;
    }
    void Kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    void Wait()
    {
        if (m_pid > 0) {
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    bool Started() const { return m_pid > 0 && m_pipe >= 0; }

private:
    pid_t m_pid = -1;
    int m_pipe = -1;
};

}  // namespace ravelo::test
