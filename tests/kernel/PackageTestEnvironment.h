#pragma once
// Support for the package tests: a private runtime and data folder and object prefix per test, so
// tests running side by side (and real programs) never share locks or the time base.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Overrides.h"
#include "platform/SharedTimeBase.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {

// A fresh temporary folder with runtime, data and home folders below it, set as overrides.
class PackageEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<TempFolder>("package-test");
        m_root = m_folder->Path();
        m_prefix = "t" + std::to_string(::getpid()) + "-";
        m_env.Set(platform::kEnvRuntimeDir, m_root + "/run");
        m_env.Set(platform::kEnvDataDir, m_root + "/data");
        m_env.Set(platform::kEnvObjectPrefix, m_prefix);
        m_env.Set("HOME", m_root + "/home");
        m_env.Unset("XDG_DATA_HOME");
        m_env.Unset("XDG_CONFIG_HOME");
        m_env.Unset("XDG_DOCUMENTS_DIR");
        for (const char* name :
             {platform::kEnvComputerId, platform::kEnvIpv4, platform::kEnvKernelPortBase, platform::kEnvTimePortBase})
            m_env.Unset(name);
        std::filesystem::create_directories(m_root + "/home");
    }
    void TearDown() override
    {
        for (const std::string& name : m_sharedMemory)
            platform::CSharedTimeBase::Remove(name);
        m_folder.reset();
    }

    // Shared memory objects made under the test prefix, removed at the end.
    void RemoveLater(const std::string& memoryName) { m_sharedMemory.push_back(memoryName); }

    std::unique_ptr<TempFolder> m_folder;
    std::string m_root;
    std::string m_prefix;
    EnvironmentGuard m_env;
    std::vector<std::string> m_sharedMemory;
};

}  // namespace ravelo::test
