#pragma once
// The N6 link manager on the test thread: its sends are recorded, what its connector hands over is
// kept for the test to deliver, and requests of a console module are built here.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/Message.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMMessages.h"
#include "server/connectors/N6LinkConnector.h"
#include "server/connectors/N6LinkManager.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {

constexpr uint32_t kServerKernel = 1;
constexpr uint16_t kConsole = 0x38;
constexpr uint32_t kConsoleKernel = 9;
constexpr int64_t kConsoleComputer = 0x0000AA0000BB00CCll;

class BoundN6LinkManager : public ::testing::Test {
protected:
    BoundN6LinkManager()
    {
        m_sent.Bind(m_manager, DECODER_MANAGER_MODULE, kServerKernel, kTestComputer);
        m_manager.ThreadSendMessage = [this](CMessage* m) {
            m->Rewind();
            m_handed.emplace_back(m);
            return true;
        };
    }

    // A request of the console module (or of another module) to module 3; the reply or null.
    std::unique_ptr<CMessage> Request(uint16_t type, const std::function<void(CMessage&)>& fill = {},
                                      uint16_t module = kConsole)
    {
        CMessage request(type, DECODER_MANAGER_MODULE, kServerKernel, kTestComputer);
        request.SetSource(module, kConsoleKernel, kConsoleComputer);
        if (fill)
            fill(request);
        request.Rewind();
        std::unique_ptr<CMessage> reply(m_manager.HandleMessage(&request));
        if (reply != nullptr)
            reply->Rewind();
        return reply;
    }
    void Subscribe(uint16_t module = kConsole)
    {
        Request(
            DM_REGISTER, [](CMessage& m) { m.Write(DM_CLIENT_PROTOCOL); }, module);
    }
    // A message as the connector hands it over now, not yet delivered.
    std::unique_ptr<CMessage> Handover(uint16_t type, const std::function<void(CMessage&)>& fill)
    {
        std::unique_ptr<CMessage> message(m_manager.Connector().NewHandover(type));
        fill(*message);
        message->Rewind();
        return message;
    }
    void Deliver(CMessage& message)
    {
        std::unique_ptr<CMessage> reply(m_manager.HandleMessage(&message));
        EXPECT_EQ(reply, nullptr);
    }
    void FromLink(uint16_t type, const std::function<void(CMessage&)>& fill) { Deliver(*Handover(type, fill)); }
    // What the connector handed over so far, delivered in order.
    void DeliverHanded()
    {
        std::vector<std::unique_ptr<CMessage>> handed = std::move(m_handed);
        m_handed.clear();
        for (const std::unique_ptr<CMessage>& m : handed)
            delete m_manager.HandleMessage(m.get());
    }
    // The payload of 8207 with these lines, and of 8204.
    static std::function<void(CMessage&)> LinesOf(const std::vector<std::pair<uint32_t, std::string>>& lines)
    {
        return [lines](CMessage& m) {
            m.Write(static_cast<uint32_t>(lines.size()));
            for (const auto& [id, name] : lines)
                m.Write(id).WriteText(name).WriteText("timeline");
        };
    }
    static std::function<void(CMessage&)> GeotriggerOf(uint32_t line, uint32_t transponder, uint64_t time)
    {
        return [=](CMessage& m) { m.Write(line).Write(transponder).WriteText("Line").Write(time); };
    }
    void Configure(const std::vector<std::pair<uint32_t, std::string>>& lines)
    {
        FromLink(N6_LINK_CONFIGURATION, LinesOf(lines));
    }
    void Geotrigger(uint32_t line, uint32_t transponder, uint64_t time)
    {
        FromLink(N6_LINK_GEOTRIGGER, GeotriggerOf(line, transponder, time));
    }
    // Request 66 as the decoder-manager client writes it: the decoder on a timeline.
    void Assign(uint32_t line, uint32_t timeline)
    {
        CDMDecoder settings(line);
        settings.m_timelineId = timeline;
        Request(DM_DECODER_MODIFY, [&](CMessage& m) { settings.WriteSettings(m); });
    }

    // The broadcasts that reached the console module, as (type, payload) in order.
    std::vector<CMessage*> Broadcasts(uint16_t type = 0) const
    {
        std::vector<CMessage*> out;
        for (CMessage* m : m_sent.Messages())
            if (m->GetDestModule() == kConsole && (type == 0 || m->GetType() == type))
                out.push_back(m);
        return out;
    }
    std::vector<uint16_t> BroadcastTypes() const
    {
        std::vector<uint16_t> types;
        for (CMessage* m : Broadcasts())
            types.push_back(m->GetType());
        return types;
    }
    static CDMDecoder ReadDecoder(CMessage& m)
    {
        uint32_t id = 0;
        m.Read(id);
        CDMDecoder decoder(id);
        EXPECT_TRUE(decoder.ReadFullForm(m));
        return decoder;
    }
    static std::vector<uint8_t> Payload(const CMessage& m)
    {
        return std::vector<uint8_t>(m.GetData(), m.GetData() + m.GetLength());
    }

    TestEnvironment m_env{CPackage::kProgramServer};
    SentMessages m_sent;
    std::vector<std::unique_ptr<CMessage>> m_handed;  // outlives the manager, whose end hands over 6
    N6LinkManager m_manager;
};

}  // namespace ravelo::test
