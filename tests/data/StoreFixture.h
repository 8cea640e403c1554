#pragma once
// A data store on the test thread: its typed loader with the test entities,
// a logging callback, observers on every subject, and an owner module whose
// sends are recorded (and noted in the store log as "sent <type> ctx <lo>
// <hi>"). Messages of the followed module are built here and handed to the
// loader as the owner module would.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GoldenFile.h"
#include "StoreTestObjects.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {

constexpr int64_t kRemoteComputer = 0x0000AA0000BB00CCll;
constexpr uint32_t kModuleKernel = 1200;
constexpr uint16_t kOwnerModule = 0x38;

// "<type>@<module>:<kernel>:<computer in hex>".
inline std::string Address(const CMessage& m)
{
    char text[96];
    std::snprintf(text, sizeof text, "%u@%u:%u:%llx", static_cast<unsigned>(m.GetType()),
                  static_cast<unsigned>(m.GetDestModule()), static_cast<unsigned>(m.GetDestKernel()),
                  static_cast<unsigned long long>(m.GetDestComputer()));
    return text;
}

// A case name as gtest takes it: letters and digits, the rest "_".
inline std::string CaseName(std::string name)
{
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

inline std::vector<uint8_t> Payload(const CMessage& m) { return {m.GetData(), m.GetData() + m.GetLength()}; }

// TLoader: the typed loader of the store (the test entities by default).
template <class TLoader = TestDataComm>
class StoreFixtureOf : public ::testing::Test {
protected:
    StoreFixtureOf()
    {
        StoreLog().clear();
        m_sent.Bind(m_module, kOwnerModule, 77, kTestComputer);
        auto record = m_module.KernelSendMessage;
        m_module.KernelSendMessage = [record](CMessage* m) {
            if (m->GetDestModule() != 0)
                Note("sent " + std::to_string(m->GetType()) + " ctx " + std::to_string(ContextLow(*m)) + " " +
                     std::to_string(ContextHigh(*m)));
            return record(m);
        };
    }

    CData& Data() { return *m_loader.GetData(); }

    // A message of the followed module (module 4 at kModuleKernel on the
    // remote computer unless told otherwise).
    static std::unique_ptr<CMessage> From(uint16_t type, const std::function<void(CMessage&)>& fill, int lo = 0,
                                          int hi = 0, uint32_t kernel = kModuleKernel,
                                          int64_t computer = kRemoteComputer)
    {
        auto m = std::make_unique<CMessage>(type, kOwnerModule, 77, kTestComputer);
        m->SetSource(4, kernel, computer);
        m->SetContext(
            static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) | static_cast<uint32_t>(lo)));
        if (fill)
            fill(*m);
        m->Rewind();
        return m;
    }

    void Deliver(uint16_t type, const std::function<void(CMessage&)>& fill = {}, int lo = 0, int hi = 0)
    {
        Deliver(*From(type, fill, lo, hi));
    }
    void Deliver(CMessage& message) { m_loader.OnMessage(message); }
    void DeliverBytes(uint16_t type, const std::vector<uint8_t>& bytes, int lo = 0, int hi = 0)
    {
        Deliver(
            type, [&](CMessage& m) { m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size())); }, lo, hi);
    }

    // Follows module 4 on the remote computer; the subscription is accepted.
    void Follow()
    {
        Data().Open(4, CData::kDataManagerValue, 1);
        Data().OnModuleChanged(4, kModuleKernel, kRemoteComputer, 1);
        Deliver(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("data-host"); });
    }
    // Follows and loads the golden full data set; log and sends cleared.
    void Load()
    {
        Follow();
        DeliverBytes(DATA_FULL_SET, ravelo::test::ReadGolden("dataset.bin"));
        Clear();
    }
    void Clear()
    {
        StoreLog().clear();
        m_sent.Clear();
    }
    // What the owner module sent, kernel requests included.
    std::vector<std::string> SentAddresses() const
    {
        std::vector<std::string> out;
        for (const CMessage* m : m_sent.Messages())
            out.push_back(Address(*m));
        return out;
    }

    TestEnvironment m_env;  // the package: this computer is kTestComputer
    OwnerModule m_module;
    SentMessages m_sent;
    LoggingCallback m_callback;
    TLoader m_loader{&m_module, &m_callback};
    StoreObservers m_observers{*m_loader.GetData()};
};

using StoreFixture = StoreFixtureOf<>;

}  // namespace ravelo::test
