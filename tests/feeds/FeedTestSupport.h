#pragma once
// Support for the feed tests: a module that owns output streams, keeps its
// settings in a CZTLSettings and records its log lines from any thread, and
// a fixture with a private data folder and a package.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FeedPeers.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/ZTLSettings.h"
#include "platform/Overrides.h"
#include "server/feeds/OutputStream.h"
#include "tests/support/BoundModule.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {

struct SLogLine {
    std::string label;
    std::string text;
    uint8_t priority;
};

// Module 32 as a test sees it: settings in a CZTLSettings (saved to a file
// on request), every log line recorded whatever its priority and thread.
class CFeedTestModule : public OwnerModule {
public:
    CFeedTestModule() : m_container(std::make_unique<CModuleContainer>(32, 1, 1, nullptr, nullptr))
    {
        SetContainer(m_container.get());
        SetModuleId(32);
        KernelGetSetting = [this](const std::string& key, std::string& value, const std::string& defaultValue) {
            std::lock_guard<std::mutex> lock(m_settingsLock);
            return m_settings.Get(key, value, defaultValue);
        };
        KernelSetSetting = [this](const std::string& key, const std::string& value) {
            std::lock_guard<std::mutex> lock(m_settingsLock);
            return m_settings.Set(key, value);
        };
    }

    void WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        m_log.push_back({label, text, priority});
    }

    std::vector<SLogLine> Log() const
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        return m_log;
    }
    // Lines of the label whose text holds part.
    size_t CountLog(const std::string& label, const std::string& part = {}) const
    {
        size_t n = 0;
        for (const SLogLine& line : Log())
            if (line.label == label && line.text.find(part) != std::string::npos)
                ++n;
        return n;
    }
    bool WaitForLog(const std::string& label, const std::string& part = {}, size_t count = 1)
    {
        return WaitUntil([&] { return CountLog(label, part) >= count; });
    }
    void ClearLog()
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        m_log.clear();
    }

    void Set(const std::string& key, const std::string& value) { KernelSetSetting(key, value); }
    // "" when not stored.
    std::string Stored(const std::string& key)
    {
        std::string value;
        KernelGetSetting(key, value, "");
        return value;
    }
    bool IsStored(const std::string& key)
    {
        std::string value;
        return KernelGetSetting(key, value, "");
    }
    int SaveSettings(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        return m_settings.Save(path);
    }

private:
    std::unique_ptr<CModuleContainer> m_container;
    std::mutex m_settingsLock;
    CZTLSettings m_settings;
    mutable std::mutex m_logLock;
    std::vector<SLogLine> m_log;
};

// Waits until the stream's server holds count clients, then lets them in as
// a feed's tick does (CheckConnections): a test that sends straight through
// the stream plays the feed. A test that drives a feed leaves this to it.
inline void AdmitClients(COutputStream& stream, size_t count)
{
    ASSERT_TRUE(WaitUntil([&] { return stream.GetServer().GetClientCount() == count; }))
        << stream.GetServer().GetClientCount() << " clients";
    stream.BeginJoin();
    stream.EndJoin();
}

// A private data folder and a package for the version texts.
class FeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        std::filesystem::create_directories(m_folder.File("data"));
        ::setenv(platform::kEnvDataDir, m_folder.File("data").c_str(), 1);
        m_package = std::make_unique<CProductPackage>();
        g_pPackage = m_package.get();
    }
    void TearDown() override
    {
        g_pPackage = nullptr;
        ::unsetenv(platform::kEnvDataDir);
    }

    TempFolder m_folder;
    std::unique_ptr<CProductPackage> m_package;
};

}  // namespace ravelo::test
