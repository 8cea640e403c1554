/*
 * Drives a decoder-manager client without a running manager: incoming messages are built in memory
 * and passed straight to OnMessage, and what the client sends is collected from its owner module
 * in m_sent. Register takes the client through binding and the manager's reply; after that a test
 * feeds it with Deliver and reads the outcome as plain text from Log, Routes, Types and Payloads.
 * Notes and sent messages pile up until Clear, so a test clears them just before the step it
 * checks. Binding has to come first, because the client ignores messages from a module 3 other
 * than the bound one.
 */
#pragma once
// A decoder-manager client on the test thread: its owner module records what
// it sends, an observer notes every notification as a line, and messages of
// module 3 are built here and handed to the client as its owner does.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BasePassing.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "tests/data/GoldenFile.h"
#include "tests/data/StoreTestObjects.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {

constexpr int64_t kElsewhere = 0x0000AA0000BB00CCll;  // a computer other than this one
constexpr uint32_t kManagerKernel = 4100;
constexpr uint16_t kOwner = 0x38;

inline std::string Hex(const uint8_t* data, uint32_t n) { return HexBytes(data, n); }
inline std::string Hex(const std::vector<uint8_t>& bytes)
{
    return HexBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

inline std::vector<uint8_t> Golden(const std::string& name) { return ravelo::test::ReadGolden(name); }

// The golden full form with another port and timelines.
inline std::vector<uint8_t> FullForm(uint32_t port, uint32_t timeline, uint32_t second)
{
    std::vector<uint8_t> full = Golden("dm_decoder_full.bin");
    // The text counts in bytes: with a UTF-8 execution character set the last letter takes two, so
    // the text has 15 and the offset is 16 + 4 + 15 + 4 = 39. It must be the very text stored in
    // the golden file, since another length would shift all that follows it.
    const size_t timelineAt = 4 * 4 + 4 + std::strlen("Start/Finish \u00e9") + 4;
    // The port is the second 32-bit word of the form, and the two timelines lie side by side at 39
    // and 43. memcpy writes the host's byte order, which agrees with the little-endian wire form
    // on a little-endian host.
    std::memcpy(&full[4], &port, 4);
    std::memcpy(&full[timelineAt], &timeline, 4);
    std::memcpy(&full[timelineAt + 4], &second, 4);
    return full;
}

// An owner that does nothing by itself: incoming messages get no answer, and SendToClients deletes
// the message because it receives ownership with the raw pointer.
class DMOwnerModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage*) override { return nullptr; }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
};

// Every notification as one line: its name and what identifies its object.
class RecordingObserver : public CDMCommObserver {
public:
    void OnRegistrationRefused() override { Note("RegistrationRefused"); }
    void OnRegistered() override { Note("Registered"); }
    void OnReset() override { Note("Reset"); }
    void OnPortsLoaded() override { Note("PortsLoaded"); }
    void OnPortAdded(CDMPort* p) override { Note("PortAdded " + std::to_string(p->m_id)); }
    void OnPortChanged(CDMPort* p) override { Note("PortChanged " + std::to_string(p->m_id)); }
    void OnPortRemoved(CDMPort* p) override { Note("PortRemoved " + std::to_string(p->m_id)); }
    void OnDecodersLoaded() override { Note("DecodersLoaded"); }
    void OnDecoderAdded(CDMDecoder* d) override { Note("DecoderAdded " + std::to_string(d->m_id)); }
    void OnDecoderChanged(CDMDecoder* d) override { Note("DecoderChanged " + std::to_string(d->m_id)); }
    // The line carries the timeline held before the change, not the new one: a decoder 5 that
    // leaves 0x0101 is noted as "DecoderTimelineChanged 5 257".
    void OnDecoderTimelineChanged(CDMDecoder* d, uint32_t previous) override
    {
        Note("DecoderTimelineChanged " + std::to_string(d->m_id) + " " + std::to_string(previous));
    }
    void OnDecoderSecondTimelineChanged(CDMDecoder* d, uint32_t previous) override
    {
        Note("DecoderSecondTimelineChanged " + std::to_string(d->m_id) + " " + std::to_string(previous));
    }
    void OnDecoderSyncChanged(CDMDecoder* d) override { Note("DecoderSyncChanged " + std::to_string(d->m_id)); }
    void OnPingBoxesLoaded() override { Note("PingBoxesLoaded"); }
    void OnPingBoxAdded(CDMPingBox* b) override { Note("PingBoxAdded " + b->GetKey()); }
    void OnPingBoxChanged(CDMPingBox* b) override { Note("PingBoxChanged " + b->GetKey()); }
    void OnDecoderDisplayData(uint32_t value, const std::vector<char>& bytes) override
    {
        Note("DecoderDisplayData " + std::to_string(value) + " " + std::string(bytes.begin(), bytes.end()));
    }
    void OnPassings(CObjectVector<CBasePassing>* passings) override
    {
        std::string ids;
        // Each id brings its own leading space, so an empty list is noted as the bare word
        // "Passings".
        for (int i = 0; i < passings->GetCount(); ++i)
            ids += " " + std::to_string(passings->GetAt(static_cast<unsigned>(i))->m_id);
        Note("Passings" + ids);
    }
    void OnPassing(CBasePassing* p) override { Note("Passing " + std::to_string(p->m_id)); }
    void OnNotice90(CDMNotice90* n) override { Note("Notice90 " + std::to_string(n->m_head1)); }
    void OnNotice91(CDMNotice91* n) override { Note("Notice91 " + std::to_string(n->m_head)); }
    void OnDecoderStatus(CDMStatus* s) override { Note("DecoderStatus " + std::to_string(s->m_decoderId)); }
    void OnIncompatibleTransponders(std::vector<uint32_t> t) override
    {
        Note("IncompatibleTransponders " + std::to_string(t.size()));
    }
    void OnRestorePassings() override { Note("RestorePassings"); }
    void OnMessage84(uint32_t a, uint32_t b, uint32_t c) override
    {
        Note("Message84 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    void OnMessage274(uint8_t a, uint32_t b) override
    {
        Note("Message274 " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnMessage275(uint32_t a, int64_t b) override
    {
        Note("Message275 " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnOperatorMessage(const std::string& text) override { Note("OperatorMessage " + text); }
    void OnRestoreDone() override { Note("RestoreDone"); }
    void OnConnectionState(uint32_t state) override { Note("ConnectionState " + std::to_string(state)); }
    void OnConnectionSettings(const std::string& name, const std::string& host, const std::string& user,
                              const std::string& password, uint32_t connected, uint32_t inUse,
                              uint32_t connectValue) override
    {
        // The brackets keep an empty password visible as "[]", so a test can tell that none was
        // handed over.
        Note("ConnectionSettings " + name + " " + host + " " + user + " [" + password + "] " +
             std::to_string(connected) + " " + std::to_string(inUse) + " " + std::to_string(connectValue));
    }
    void OnIOEventSettings(uint32_t terminal, uint32_t enabled, const std::array<uint32_t, 8>& f) override
    {
        // Of the eight values the first and the last are noted; a read that begins or ends one
        // place off changes the line.
        Note("IOEventSettings " + std::to_string(terminal) + " " + std::to_string(enabled) + " " +
             std::to_string(f[0]) + " " + std::to_string(f[7]));
    }
    void OnAppliancesLoaded() override { Note("AppliancesLoaded"); }
    void OnApplianceAdded(CKORAppliance* a) override { Note("ApplianceAdded " + std::to_string(a->m_id)); }
    void OnApplianceChanged(CKORAppliance* a) override { Note("ApplianceChanged " + std::to_string(a->m_id)); }
    void OnApplianceRemoved(CKORAppliance* a) override { Note("ApplianceRemoved " + std::to_string(a->m_id)); }
    void OnApplianceCompetitors(std::vector<std::string> lines) override
    {
        // The log gets the number of lines only. The texts stay here until the next such
        // notification replaces them, and the fixture's Clear does not empty them.
        competitorLines = lines;
        Note("ApplianceCompetitors " + std::to_string(lines.size()));
    }
    void OnManagerValue(uint32_t value) override { Note("ManagerValue " + std::to_string(value)); }
    void OnTrackData(const std::vector<char>& bytes) override { Note("TrackData " + std::to_string(bytes.size())); }
    void OnLoopTrigger(CDMLoopTrigger* t) override { Note("LoopTrigger " + std::to_string(t->m_id)); }
    void OnTranslationsWritten(uint32_t value) override { Note("TranslationsWritten " + std::to_string(value)); }
    void OnManualEvent(int64_t time, uint32_t a, uint32_t b, uint32_t kind, bool x, bool y, bool z) override
    {
        // The three flags run together as digits, so true, false, true ends the line with "101".
        Note("ManualEvent " + std::to_string(time) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
             std::to_string(kind) + " " + std::to_string(x) + std::to_string(y) + std::to_string(z));
    }
    void OnIOTerminalsLoaded() override { Note("IOTerminalsLoaded"); }
    void OnIOTerminalAdded(CDMIOTerminal* t) override
    {
        Note("IOTerminalAdded " + std::to_string(t->m_id) + " " + t->m_name);
    }
    void OnIOTerminalChanged(CDMIOTerminal* t) override { Note("IOTerminalChanged " + std::to_string(t->m_id)); }
    void OnIOTerminalRemoved(CDMIOTerminal* t) override { Note("IOTerminalRemoved " + std::to_string(t->m_id)); }

    void Note(const std::string& line) { log.push_back(prefix + line); }

    // Stands before each noted line, so that the logs of several observers can be told apart; it
    // is empty unless a test sets it.
    std::string prefix;
    std::vector<std::string> log;
    std::vector<std::string> competitorLines;
};

// "<type>@<module>:<kernel>:<computer in hex>".
inline std::string Route(const CMessage& m)
{
    // The longest route has 5 + 5 + 10 decimal digits, 16 hex digits and three separators, 39
    // characters in all, so 96 bytes never cut it. Type 16 for the manager at kElsewhere gives
    // "16@3:4100:aa0000bb00cc".
    char text[96];
    std::snprintf(text, sizeof text, "%u@%u:%u:%llx", static_cast<unsigned>(m.GetType()),
                  static_cast<unsigned>(m.GetDestModule()), static_cast<unsigned>(m.GetDestKernel()),
                  static_cast<unsigned long long>(m.GetDestComputer()));
    return text;
}

class DMCommFixture : public ::testing::Test {
protected:
    DMCommFixture()
    {
        // The owner gets the same address that From writes as the destination of its messages:
        // module 0x38 in kernel 77 on this computer.
        m_sent.Bind(m_module, kOwner, 77, kTestComputer);
        m_observer.AttachComm(&m_comm);
    }

    // A message of module 3 at the bound address (or at the one given).
    std::unique_ptr<CMessage> From(uint16_t type, const std::function<void(CMessage&)>& fill = {},
                                   uint32_t kernel = kManagerKernel, int64_t computer = kElsewhere) const
    {
        auto m = std::make_unique<CMessage>(type, kOwner, 77, kTestComputer);
        m->SetSource(DECODER_MANAGER_MODULE, kernel, computer);
        // Messages without a payload pass no function, and calling an empty std::function would
        // throw.
        if (fill)
            fill(*m);
        // Writing leaves the position behind the last byte; the client has to start reading at the
        // first.
        m->Rewind();
        return m;
    }
    void Deliver(uint16_t type, const std::function<void(CMessage&)>& fill = {})
    {
        // The message is destroyed as soon as OnMessage returns, so a client that kept a pointer
        // into it would be left with a dangling one. Tests that need another sender call From
        // themselves.
        m_comm.OnMessage(*From(type, fill));
    }
    static void Bytes(CMessage& m, const std::vector<uint8_t>& bytes)
    {
        // No length goes in front, unlike WriteText, because the golden pieces are already in wire
        // form.
        m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    // Bound to module 3 on another computer and registered; sends and log cleared.
    void Register()
    {
        // The client takes the reply below only from the address it is bound to, so the module has
        // to be announced first.
        m_comm.OnModuleChanged(DECODER_MANAGER_MODULE, kManagerKernel, kElsewhere, 1);
        Deliver(DM_REGISTER, [](CMessage& m) { m.Write(uint32_t{9}); });
        Clear();
    }
    // Empties what was recorded but leaves the client's state alone: binding, registration and
    // mirror stay. Observers that a test attaches itself keep their logs.
    void Clear()
    {
        m_sent.Clear();
        m_observer.log.clear();
    }

    // What the owner sent, as routes.
    std::vector<std::string> Routes() const
    {
        std::vector<std::string> out;
        for (const CMessage* m : m_sent.Messages())
            out.push_back(Route(*m));
        return out;
    }
    std::vector<uint16_t> Types() const
    {
        std::vector<uint16_t> out;
        for (const CMessage* m : m_sent.Messages())
            out.push_back(m->GetType());
        return out;
    }
    std::vector<std::string> Payloads() const
    {
        std::vector<std::string> out;
        for (const CMessage* m : m_sent.Messages())
            out.push_back(Hex(m->GetData(), m->GetLength()));
        return out;
    }
    const std::vector<std::string>& Log() const { return m_observer.log; }

    // A decoder list (64) of decoders made from the golden full form with
    // their own ids, then the time base.
    static std::function<void(CMessage&)> DecoderList(const std::vector<uint32_t>& ids)
    {
        // The ids are copied into the function, which may therefore outlive the list passed in.
        return [ids](CMessage& m) {
            m.Write(static_cast<uint32_t>(ids.size()));
            for (uint32_t id : ids) {
                m.Write(id);
                // A record of the list is the id, the full form and the sync block; DM_DECODER_ADD
                // carries the first two only.
                Bytes(m, Golden("dm_decoder_full.bin"));
                Bytes(m, Golden("dm_sync_block.bin"));
            }
            // The time base follows the last record, so the client reaches it only after reading
            // as many records as the count says.
            m.Write(uint8_t{1}).Write(uint32_t{0x55}).Write(int32_t{7200}).WriteText("2 GMT");
        };
    }

    TestEnvironment m_env;  // the package: this computer is kTestComputer
    // The order of the members matters: the client gets the owner's address and so must be built
    // after it and end before it, and the observer is declared last so that it detaches from a
    // client that still exists.
    DMOwnerModule m_module;
    SentMessages m_sent;
    CDMComm m_comm{&m_module};
    RecordingObserver m_observer;
};

}  // namespace ravelo::test
