#pragma once
// A server module that is a result-manager client, on the test thread: bound to a stand-in
// container that records what it sends, with settings in memory, and fed module 5's messages as
// the kernel hands them over (the golden data set, view names, view layouts and rows).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/DataMessages.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ZTLSettings.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTView.h"
#include "tests/data/GoldenFile.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {

class ResultClientHost {
public:
    static constexpr uint32_t kOwnKernel = 77;
    static constexpr uint32_t kManagerKernel = 5100;
    static constexpr int64_t kManagerComputer = 0x0000AA0000BB00CCll;
    static constexpr uint32_t kConsoleKernel = 900;
    static constexpr int64_t kConsoleComputer = 0x0000000000C0FFEEll;
    static constexpr uint32_t kActiveRun = 0x40000006;  // active in the golden data set
    static constexpr uint32_t kOtherRun = 0x40000005;

    explicit ResultClientHost(uint16_t moduleId) : m_moduleId(moduleId) {}

    // The host must outlive the module: its client still sends while it goes.
    void Bind(CBaseModule& module)
    {
        m_module = &module;
        m_sent.Bind(module, m_moduleId, kOwnKernel, kTestComputer);
        module.KernelGetSetting = [this](const std::string& key, std::string& value, const std::string& fallback) {
            return m_settings.Get(key, value, fallback);
        };
        module.KernelSetSetting = [this](const std::string& key, const std::string& value) {
            return m_settings.Set(key, value);
        };
    }

    // A message to the module from module 5, or from a console's module.
    std::unique_ptr<CMessage> From(uint16_t type, uint16_t source, const std::function<void(CMessage&)>& fill = {})
    {
        auto m = std::make_unique<CMessage>(type, m_moduleId, kOwnKernel, kTestComputer);
        if (source == RESULT_MANAGER_MODULE)
            m->SetSource(source, kManagerKernel, kManagerComputer);
        else
            m->SetSource(source, kConsoleKernel, kConsoleComputer);
        if (fill)
            fill(*m);
        m->Rewind();
        return m;
    }
    // The module's reply, if any.
    std::unique_ptr<CMessage> Handle(uint16_t type, uint16_t source, const std::function<void(CMessage&)>& fill = {})
    {
        return std::unique_ptr<CMessage>(m_module->HandleMessage(From(type, source, fill).get()));
    }
    void FromManager(uint16_t type, const std::function<void(CMessage&)>& fill = {})
    {
        EXPECT_EQ(Handle(type, RESULT_MANAGER_MODULE, fill), nullptr);
    }
    // The result manager appears, answers the subscription, sends the golden data set and the
    // view names.
    void Connect(const std::vector<std::string>& viewNames)
    {
        m_module->OnModuleChanged(RESULT_MANAGER_MODULE, kManagerKernel, kManagerComputer, 1);
        FromManager(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("rm-host"); });
        FromManager(DATA_FULL_SET, [](CMessage& m) {
            const std::vector<uint8_t> bytes = ReadGolden("dataset.bin");
            m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        });
        FromManager(RM_VIEW_NAMES, [&](CMessage& m) {
            m.Write(static_cast<uint32_t>(viewNames.size()));
            for (const std::string& name : viewNames)
                m.WriteText(name);
        });
    }
    void Disconnect() { m_module->OnModuleChanged(RESULT_MANAGER_MODULE, kManagerKernel, kManagerComputer, 0); }
    void SendLayout(const CTTView& view, const CViewWriter& writer)
    {
        const std::vector<uint8_t> layout = writer.Layout();
        FromManager(RM_VIEW_SUBSCRIBE, [&](CMessage& m) {
            m.Write(view.GetId()).WriteRaw(layout.data(), static_cast<uint32_t>(layout.size()));
        });
    }
    void SendRows(uint16_t type, const CTTView& view, const CViewWriter& writer, const std::vector<SRowDef>& rows)
    {
        const std::vector<uint8_t> bytes = writer.Rows({}, rows);
        FromManager(type, [&](CMessage& m) {
            m.Write(view.GetId()).WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        });
    }
    // Messages of the type the module sent to that module, in order.
    std::vector<const CMessage*> SentTo(uint16_t module, uint16_t type) const
    {
        std::vector<const CMessage*> found;
        for (const CMessage* m : m_sent.Messages())
            if (m->GetType() == type && m->GetDestModule() == module)
                found.push_back(m);
        return found;
    }
    std::string Setting(const std::string& key)
    {
        std::string value;
        m_settings.Get(key, value, "");
        return value;
    }

    CZTLSettings m_settings;
    SentMessages m_sent;

private:
    CBaseModule* m_module = nullptr;
    uint16_t m_moduleId;
};

}  // namespace ravelo::test
