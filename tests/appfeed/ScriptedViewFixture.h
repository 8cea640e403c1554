#pragma once
// A result-manager client fed by a scripted module 5 (tests/feeds), with one view of it followed
// by a builder as the app feed follows it (BuildingObserver): the fixture of the builder tests.
//
// Thread: the test thread.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "framework/data/BaseSection.h"
#include "framework/data/Run.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "tests/appfeed/BuildingObserver.h"
#include "tests/feeds/ScriptedResultManager.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {

class ScriptedViewFixture : public ::testing::Test {
protected:
    ScriptedViewFixture()
    {
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        m_rm = std::make_unique<CScriptedResultManager>(*m_comm, m_sent);
    }
    ~ScriptedViewFixture() override
    {
        if (m_view != nullptr)
            m_observer->DetachView(m_view);
    }

    // The data set in; the view of the name with these columns and rows opened with the owner id
    // as its "UniqueID" and followed by the builder, bound to the run (the data's run runId).
    void OpenView(const std::string& name, std::vector<SViewColumn> columns, std::vector<SViewRow> rows,
                  BasePBView& builder, const SDataSet& set, uint32_t runId, uint32_t owner)
    {
        m_rm->DefineView(name, std::move(columns), std::move(rows));
        m_rm->Connect(set);
        m_run = dynamic_cast<CRun*>(m_comm->GetRun(runId));
        ASSERT_NE(m_run, nullptr);
        m_observer = std::make_unique<BuildingObserver>(builder, m_run);
        CParameters parameters;
        parameters.SetString("UniqueID", std::to_string(owner));
        m_view = m_comm->GetView(name, false, parameters, 0);
        ASSERT_NE(m_view, nullptr);
        m_observer->AttachView(m_view);
        m_rm->Pump();
        ASSERT_TRUE(builder.IsConnected());
    }
    // The builder's latest message.
    RaveloViews::View LastMessage() const
    {
        RaveloViews::View view;
        EXPECT_FALSE(m_observer->messages.empty());
        if (!m_observer->messages.empty()) {
            EXPECT_TRUE(view.ParseFromArray(m_observer->messages.back().data(),
                                            static_cast<int>(m_observer->messages.back().size())));
        }
        return view;
    }

    TestEnvironment m_env;
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
    std::unique_ptr<CScriptedResultManager> m_rm;
    std::unique_ptr<BuildingObserver> m_observer;
    CTTView* m_view = nullptr;
    CRun* m_run = nullptr;
};

}  // namespace ravelo::test
