#pragma once
// A result-manager client on the test thread: its owner module records what
// it sends, observers note their notifications as lines, and messages of
// module 5 are built here and handed to the client as its owner does.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "tests/data/GoldenFile.h"
#include "tests/data/StoreTestObjects.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {

using Lines = std::vector<std::string>;

constexpr int64_t kManagerComputer = 0x0000AA0000BB00CCll;  // a computer other than this one
constexpr uint32_t kManagerKernel = 5100;
constexpr uint16_t kOwner = 0x38;
constexpr uint32_t kActiveRun = 0x40000006;  // active in the golden data set
constexpr uint32_t kOtherRun = 0x40000005;

// Notes every notification as a line.
class NotingObserver : public CRMCommObserver {
public:
    explicit NotingObserver(Lines& log, std::string name = "") : m_log(log), m_name(std::move(name)) {}
    void OnSubscribed() override { Note("Subscribed"); }
    void OnReset() override
    {
        Note("Reset");
        if (onReset)
            onReset();
    }
    void OnReady() override { Note("Ready"); }
    void OnActiveRunChanged(CBaseRun* run) override
    {
        Note("ActiveRun " + (run != nullptr ? HexId(run->m_id) : std::string("null")));
    }
    void OnDataEvent8() override { Note("DataEvent8"); }
    void OnBackupCreated() override { Note("BackupCreated"); }
    void OnRestoreResult(uint32_t code) override { Note("RestoreResult " + std::to_string(code)); }
    void OnRunImported(uint32_t id) override { Note("RunImported " + HexId(id)); }
    void OnRunExported(uint32_t id, const std::string& xml) override { Note("RunExported " + HexId(id) + " " + xml); }

    void Note(const std::string& line) { m_log.push_back(m_name.empty() ? line : m_name + " " + line); }

    std::function<void()> onReset;

private:
    Lines& m_log;
    std::string m_name;
};

class RMCommFixture : public ::testing::Test {
protected:
    RMCommFixture()
    {
        m_sent.Bind(m_module, kOwner, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        m_observer.AttachComm(m_comm.get());
    }

    CRMComm& Comm() { return *m_comm; }

    // A message of module 5 at the followed address.
    static std::unique_ptr<CMessage> From(uint16_t type, const std::function<void(CMessage&)>& fill = {})
    {
        auto m = std::make_unique<CMessage>(type, kOwner, 77, kTestComputer);
        m->SetSource(RESULT_MANAGER_MODULE, kManagerKernel, kManagerComputer);
        if (fill)
            fill(*m);
        m->Rewind();
        return m;
    }
    void Deliver(uint16_t type, const std::function<void(CMessage&)>& fill = {})
    {
        m_comm->OnMessage(*From(type, fill));
    }

    // Module 5 comes up and accepts the subscription.
    void Follow()
    {
        m_comm->OnModuleChanged(RESULT_MANAGER_MODULE, kManagerKernel, kManagerComputer, 1);
        Deliver(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("rm-host"); });
    }
    // Follows, reads the golden full data set and the view names; sends and
    // log cleared.
    void Load()
    {
        Follow();
        Deliver(DATA_FULL_SET, [](CMessage& m) {
            const std::vector<uint8_t> bytes = ReadGolden("dataset.bin");
            m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        });
        Deliver(RM_VIEW_NAMES, [](CMessage& m) { m.Write(uint32_t{1}).WriteText("lgView_Results"); });
        Clear();
    }
    void SetSetting(const std::string& name, const std::string& value)
    {
        Deliver(SETTING_ADD, [&](CMessage& m) { m.WriteText(name).WriteText(value); });
    }
    void Clear()
    {
        m_sent.Clear();
        m_log.clear();
    }

    // What the owner sent to modules (not to its kernel), as types.
    std::vector<uint16_t> Types() const
    {
        std::vector<uint16_t> out;
        for (const CMessage* m : m_sent.Messages())
            out.push_back(m->GetType());
        return out;
    }
    std::vector<const CMessage*> Sent(uint16_t type) const
    {
        std::vector<const CMessage*> out;
        for (const CMessage* m : m_sent.Messages())
            if (m->GetType() == type)
                out.push_back(m);
        return out;
    }
    // The settings the client sent (273), as "name=value".
    Lines SentSettings() const
    {
        Lines out;
        for (const CMessage* m : Sent(SETTING_ADD)) {
            CMessage copy(SETTING_ADD, 0, 0, 0);
            copy.WriteRaw(m->GetData(), m->GetLength());
            copy.Rewind();
            std::string name;
            std::string value;
            copy.ReadText(name).ReadText(value);
            out.push_back(name + "=" + value);
        }
        return out;
    }
    static std::vector<uint8_t> Payload(const CMessage& m) { return {m.GetData(), m.GetData() + m.GetLength()}; }

    TestEnvironment m_env;  // the package: this computer is kTestComputer
    OwnerModule m_module;
    SentMessages m_sent;
    Lines m_log;
    std::unique_ptr<CRMComm> m_comm;
    NotingObserver m_observer{m_log};  // destroyed before the client: it detaches itself
};

}  // namespace ravelo::test
