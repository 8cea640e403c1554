#pragma once
// The diagnostics windows on the golden data set's active run, in a result-manager client of the
// test thread fed the data module's messages; the profile in a temporary data folder, message
// boxes noted as "<caption>: <text>" and answered OK.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/controls/Profile.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Run.h"
#include "platform/MessageBox.h"
#include "tests/support/QtTestApp.h"
#include "tests/views/RMCommFixture.h"

namespace ravelo::test {

class DiagnosticsRunFixture : public RMCommFixture {
protected:
    static constexpr uint32_t kRun = kActiveRun;

    void SetUp() override
    {
        QtTestApp();
        std::filesystem::create_directories(m_env.DataFolder() + "/Config");
        AppProfile().SetPath(m_env.ConfigFile("Ravelo.ini"));
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            m_boxes.push_back(caption + ": " + text);
            return IDOK;
        });
        Load();
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler({});
        AppProfile().SetPath("");
    }

    CRun& Run() { return *dynamic_cast<CRun*>(Comm().GetRun(kRun)); }
    // The run's passings, as the module answers the request for them.
    void RunPassings(const std::vector<CBasePassing>& passings)
    {
        Comm().RequestRunPassings(kRun);
        Deliver(PASSINGS, [&](CMessage& m) {
            m.Write(kRun).Write(static_cast<uint32_t>(passings.size()));
            for (CBasePassing p : passings)
                p.Serialize(m, false);
        });
        EXPECT_EQ(Run().GetPassingCount(), static_cast<int>(passings.size()));
    }

    std::vector<std::string> m_boxes;
};

}  // namespace ravelo::test
