#pragma once
// A result-manager client on the bench thread, fed module 5's messages: the golden data set, the
// results view's name and a run's competitors; what the client sends is dropped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapView.h"
#include "framework/views/RMMessages.h"
#include "tests/data/GoldenFile.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {

class CResultClient {
public:
    CResultClient()
    {
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        m_comm->OnModuleChanged(RESULT_MANAGER_MODULE, 5100, 0x0000AA0000BB00CCll, 1);
        Deliver(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("rm-host"); });
        Deliver(DATA_FULL_SET, [](CMessage& m) {
            const std::vector<uint8_t> bytes = ReadGolden("dataset.bin");
            m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        });
        Deliver(RM_VIEW_NAMES, [](CMessage& m) { m.Write(uint32_t{1}).WriteText("lgView_Results"); });
    }
    template <class F>
    void Deliver(uint16_t type, F&& fill)
    {
        CMessage m(type, 0x38, 77, kTestComputer);
        m.SetSource(RESULT_MANAGER_MODULE, 5100, 0x0000AA0000BB00CCll);
        fill(m);
        m.Rewind();
        m_comm->OnMessage(m);
        m_sent.Clear();
    }
    // Competitors 1 to count of the run: number and registration i, "Driver i", transponder 1000 + i.
    void Competitors(uint32_t run, int count)
    {
        Deliver(RUN_SUBSCRIBE, [run, count](CMessage& m) {
            m.Write(run).Write(static_cast<uint32_t>(count));
            for (int i = 1; i <= count; ++i) {
                CBaseCompetitor c;
                c.m_id = static_cast<uint32_t>(i);
                c.m_number = c.m_registration = std::to_string(i);
                c.m_firstName = "Driver";
                c.m_lastName = std::to_string(i);
                c.m_transponders.push_back(1000u + static_cast<uint32_t>(i));
                c.Serialize(m, false);
            }
            m.Write(uint32_t{0});
        });
    }
    CRMComm& Comm() { return *m_comm; }

private:
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
};

// Keeps a lap view open without doing anything with it: the baselines' lap view alone.
class CNoLapObserver : public CRMLapViewObserver {
public:
    void OnLapViewLoaded(CRMLapView&) override {}
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnLapViewCleared(CRMLapView&) override {}
};

}  // namespace ravelo::test
