// DNS-SD browsing: the service form the discovery thread posts, the thread without its library,
// and (in the DNS-SD rig, tests/sdk/dnssd/dnssd_rig.sh) a service that avahi-publish-service
// announces and withdraws.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>

#include "sdk/core/Clocks.h"
#include "sdk/core/LogItem.h"
#include "sdk/core/MDNSLayer.h"
#include "tests/support/SpawnProgram.h"
#include "tests/support/TestPorts.h"

using namespace quelto;

namespace {

// What the owner queue receives, kept in order.
class OwnerMessages {
public:
    explicit OwnerMessages(CZTLMessageQueue& queue) : m_queue(queue) {}

    // The first message since the last one taken that passes the test, within the time.
    template <typename Test>
    CMessage* Wait(Test test, int64_t timeoutMicroseconds = 20000000)
    {
        // The deadline is fixed once before the loop, so a stream of messages that fail the test
        // cannot stretch the wait.
        const int64_t deadline = MonotonicMicroseconds() + timeoutMicroseconds;
        for (;;) {
            // m_next moves past a message whether or not it passes, so a skipped one is not
            // offered to a later call. Callers must wait in the order of arrival, and a chain of
            // waits checks that order too.
            while (m_next < m_seen.size()) {
                CMessage* m = m_seen[m_next++].get();
                // The test reads from the message, so it is rewound before the test and again
                // after a match; the caller then reads from the start of the body.
                m->Rewind();
                if (test(*m)) {
                    m->Rewind();
                    return m;
                }
            }
            // The clock is looked at after the stored messages, so even a timeout of 0 goes
            // through those already popped.
            if (MonotonicMicroseconds() >= deadline)
                return nullptr;
            // A single Pop is given at most 100 ms, less near the deadline. The popped message
            // belongs to m_seen; the growing vector moves pointers and not messages, so a returned
            // CMessage* stays valid while this object lives.
            if (CMessage* popped = m_queue.Pop(true, std::min(deadline, MonotonicMicroseconds() + 100000)))
                m_seen.emplace_back(popped);
        }
    }
    CMessage* WaitId(uint32_t id, int64_t timeoutMicroseconds = 20000000)
    {
        return Wait([&](CMessage& m) { return m.GetId() == id; }, timeoutMicroseconds);
    }
    // A log item with this label whose text starts so.
    CMessage* WaitLog(const std::string& label, const std::string& start)
    {
        return Wait([&](CMessage& m) {
            if (m.GetId() != CLogItem::kMessageId)
                return false;
            // The item's ID comes first in the body and the constructor takes it, so it is read by
            // hand before Serialize reads the rest.
            uint32_t id = 0;
            m.Read(id);
            CLogItem item(id);
            item.Serialize(m, true);
            return item.GetLabel() == label && item.GetMessage().rfind(start, 0) == 0;
        });
    }
    // Counts what has been popped so far, skipped messages included. It pops nothing itself, so
    // messages still in the queue are not in the number.
    int Count(uint32_t id) const
    {
        int n = 0;
        for (const auto& m : m_seen)
            n += m->GetId() == id ? 1 : 0;
        return n;
    }

private:
    CZTLMessageQueue& m_queue;
    std::vector<std::unique_ptr<CMessage>> m_seen;
    size_t m_next = 0;
};

// Rewinding on both sides lets a wait's test and its caller decode the same message one after the
// other.
CAvailableService ServiceOf(CMessage& m)
{
    CAvailableService service;
    m.Rewind();
    service.Serialize(m, true);
    m.Rewind();
    return service;
}

}  // namespace

TEST(SdkDnssdTest, ServiceKeysComeFromTheParenthesesOfTheName)
{
    // The hexadecimal digits between the first pair of parentheses are the key: "A (1) B (2)"
    // gives 1. No parentheses, an open one without its end or a non-hexadecimal text give 0, and
    // sixteen digits fill all 64 bits.
    const std::pair<const char*, uint64_t> cases[] = {
        {"Timer (0012AB34CD56)", 0x0012AB34CD56},   {"Timer", 0},       {"Timer (", 0}, {"Timer (zz)", 0},
        {"(ffffffffffffffff)", 0xFFFFFFFFFFFFFFFF}, {"A (1) B (2)", 1},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(CAvailableService::KeyOfName(name), key) << name;
}

TEST(SdkDnssdTest, TheServiceFormReadsBackAndStopsAtACutEntry)
{
    CAvailableService service("Timer (0012AB34CD56)", "_quelto-eds._tcp.", "local.");
    service.m_host = "timer.local";
    service.m_address = 0x0A00A8C0;
    service.m_port = 5000;
    service.m_txt = {{"typ", "1"}, {"ver", "000A00060042000400020008"}};
    CTTBuffer form;
    service.Serialize(form, false);
    form.Rewind();
    uint32_t low = 0;
    uint32_t high = 0;
    // The 64-bit key travels as two 32-bit words, low word first: 0x0012AB34CD56 becomes
    // 0xAB34CD56 and 0x0012. The test never sets m_key; the constructor took it from the name.
    form.Read(low).Read(high);
    EXPECT_EQ(low, 0xAB34CD56u);
    EXPECT_EQ(high, 0x0012u);
    form.Rewind();
    CAvailableService back;
    back.Serialize(form, true);
    EXPECT_EQ(back.m_key, 0x0012AB34CD56u);
    EXPECT_EQ(back.m_name, service.m_name);
    EXPECT_EQ(back.m_type, service.m_type);
    EXPECT_EQ(back.m_domain, "local.");
    EXPECT_EQ(back.m_host, "timer.local");
    EXPECT_EQ(back.m_address, 0x0A00A8C0u);
    EXPECT_EQ(back.m_port, 5000);
    EXPECT_EQ(back.m_txt, service.m_txt);
    EXPECT_TRUE(form.AtEnd());

    // A count of a million entries with one and a half there: the whole one is kept.
    CTTBuffer cut;
    // Written by hand in the order Serialize reads: key low and high, name, type, domain, host,
    // address, port, entry count. Then come "a" with its value "1" and a lone "b", whose missing
    // value keeps it out of the map.
    cut.Write(uint32_t{1}).Write(uint32_t{0}).Write("n").Write("t").Write("d").Write("h").Write(uint32_t{1});
    cut.Write(uint16_t{2}).Write(uint32_t{1000000}).Write("a").Write("1").Write("b");
    cut.Rewind();
    CAvailableService partial;
    partial.Serialize(cut, true);
    EXPECT_EQ(partial.m_txt, (std::map<std::string, std::string>{{"a", "1"}}));
    EXPECT_EQ(CAvailableService().m_address, 0x0100007Fu);
    EXPECT_EQ(CAvailableService().m_domain, "local");
}

TEST(SdkDnssdTest, TextsAndRecordsFromTheNetworkAreCopiedBounded)
{
    ASSERT_TRUE(dnssd::IsLoaded()) << "libdns_sd.so.1 (libavahi-compat-libdnssd1) is not installed";
    // Names: up to the longest domain name of dns_sd.h.
    const std::string longName(3000, 'n');
    EXPECT_EQ(CMDNSThread::Text(longName.c_str()).size(), CMDNSThread::kMaxTextLength);
    EXPECT_EQ(CMDNSThread::Text("Timer (1)"), "Timer (1)");
    EXPECT_EQ(CMDNSThread::Text(nullptr), "");

    CZTLMessageQueue owner;
    CMDNSThread thread(&owner);
    CMDNSClient client(thread, "Timer (1)", "_quelto-eds._tcp.", "local.");
    // A TXT record longer than the 2048-byte buffer: the items in its first 2047 bytes are read,
    // a long key is left out and a value keeps its own length.
    std::string record;
    // A TXT item is one length byte and its text, so a text must stay below 256 bytes. The longest
    // built here has 206: "k", four digits, "=" and 200 letters.
    auto item = [&](const std::string& text) {
        record += static_cast<char>(text.size());
        record += text;
    };
    item("ver=000A00060042000400020008");
    item("averyveryverylongkey=1");
    item("sts=release");
    // The three items above take 29, 23 and 12 bytes, so the first filler starts at 64 and is
    // named "k64". The size is read before the item is appended, which makes the name its own
    // offset.
    while (record.size() < 2100)
        item("k" + std::to_string(record.size()) + "=" + std::string(200, 'v'));
    client.ReadTxtRecord(static_cast<uint16_t>(record.size()), record.data());
    EXPECT_EQ(client.m_txt["ver"], "000A00060042000400020008");
    EXPECT_EQ(client.m_txt["sts"], "release");
    EXPECT_EQ(client.m_txt.count("averyveryverylongkey"), 0u);
    for (const auto& [key, value] : client.m_txt) {
        EXPECT_LE(key.size(), 15u);
        if (key[0] != 'k')
            continue;
        // "k<offset>": the item and its length byte lie within the first 2047 bytes.
        const size_t offset = std::stoul(key.substr(1));
        // The filler at 1714 ends at 1714 + 1 + 5 + 1 + 200 = 1921 and may be present; the next
        // one, at 1921, would end at 2128 and may not.
        EXPECT_LE(offset + 1 + key.size() + 1 + value.size(), 2047u) << key;
    }
    // Keys absent from a later record stay; a present one is overwritten.
    const std::string later = std::string("\x05typ=1\x08sts=beta", 15);
    // Two items make the 15 bytes: 1 + 5 for "typ=1" and 1 + 8 for "sts=beta".
    client.ReadTxtRecord(static_cast<uint16_t>(later.size()), later.data());
    EXPECT_EQ(client.m_txt["typ"], "1");
    EXPECT_EQ(client.m_txt["sts"], "beta");
    EXPECT_EQ(client.m_txt["ver"], "000A00060042000400020008");

    // An address record of fewer than four bytes changes nothing and posts nothing.
    const uint8_t shortAddress[2] = {10, 0};
    thread.OnQueryReply(client, kDNSServiceFlagsAdd, 1, sizeof shortAddress, shortAddress);
    EXPECT_EQ(client.m_address, 0x0100007Fu);
    const uint8_t address[4] = {192, 168, 0, 10};
    thread.OnQueryReply(client, kDNSServiceFlagsAdd, 1, sizeof address, address);
    EXPECT_EQ(client.m_address, 0x0A00A8C0u);
    // Without the add flag the record is ignored.
    const uint8_t other[4] = {10, 0, 0, 1};
    thread.OnQueryReply(client, 0, 1, sizeof other, other);
    EXPECT_EQ(client.m_address, 0x0A00A8C0u);
}

TEST(SdkDnssdTest, WithoutItsLibraryTheThreadStartsAndFindsNothing)
{
    // Load works on state shared by the whole process, so the real library is loaded again at the
    // end for the tests that follow.
    ASSERT_FALSE(dnssd::Load("libdns_sd-missing.so.1"));
    CZTLMessageQueue owner;
    OwnerMessages messages(owner);
    {
        CMDNSLayer layer;
        layer.Start(&owner, "", 0, CParameters());
        layer.Browse(CMDNSLayer::kApplianceServiceType, CMDNSLayer::kDomain);
        layer.Browse(CMDNSLayer::kSdkServiceType, CMDNSLayer::kDomain);
        // The waits below also fix the sequence, as each continues behind the last match: 0x200
        // first, then for each service type its start line followed by its error line.
        EXPECT_NE(messages.WaitId(0x200), nullptr);
        EXPECT_NE(messages.WaitLog("mdnsstartbrowse", "Starting to browse for '_quelto-eds._tcp.local.'"), nullptr);
        EXPECT_NE(messages.WaitLog("mdnserror", "DNSServiceBrowse call failed -65537"), nullptr);
        EXPECT_NE(messages.WaitLog("mdnsstartbrowse", "Starting to browse for '_quelto-sdk._tcp.local.'"), nullptr);
        EXPECT_NE(messages.WaitLog("mdnserror", "DNSServiceBrowse call failed -65537"), nullptr);
        // A request is answered at once, not after the 2-second wait.
        const int64_t asked = MonotonicMicroseconds();
        layer.Browse("_other._tcp.", CMDNSLayer::kDomain);
        EXPECT_NE(messages.WaitLog("mdnsstartbrowse", "Starting to browse for '_other._tcp.local.'"), nullptr);
        EXPECT_LT(MonotonicMicroseconds() - asked, 1000000);
        const int64_t stopping = MonotonicMicroseconds();
        layer.Stop();
        EXPECT_LT(MonotonicMicroseconds() - stopping, 1000000);
    }
    // The start is announced once however many types are browsed. 0x204 and 0x205, the found and
    // removed messages of the rig test below, must not have come.
    EXPECT_EQ(messages.Count(0x200), 1);
    EXPECT_EQ(messages.Count(0x204), 0);
    EXPECT_EQ(messages.Count(0x205), 0);
    dnssd::Load(dnssd::kLibraryFile);
}

TEST(SdkDnssdRigTest, APublishedApplianceIsFoundWithItsRecordsAndRemoved)
{
    if (std::getenv("QUELTO_DNSSD_RIG") == nullptr)
        GTEST_SKIP() << "runs inside the DNS-SD rig (ctest -R SdkDnssdRig, as root)";
    ASSERT_TRUE(dnssd::IsLoaded()) << "libdns_sd.so.1 (libavahi-compat-libdnssd1) is not installed";
    CZTLMessageQueue owner;
    OwnerMessages messages(owner);
    CMDNSLayer layer;
    layer.Start(&owner, "", 0, CParameters());
    layer.Browse(CMDNSLayer::kApplianceServiceType, CMDNSLayer::kDomain);
    ASSERT_NE(messages.WaitId(0x200), nullptr);

    const uint16_t port = 40123;
    const pid_t publisher =
        ravelo::test::SpawnProgram({"/usr/bin/avahi-publish-service", "Timer (0012AB34CD56)", "_quelto-eds._tcp",
                                    std::to_string(port), "ver=000A00060042000400020008", "typ=1"},
                                   ravelo::test::CurrentEnvironment(), {});
    // This must hold before the kill below: a process ID of 0 or -1 would send the signal to the
    // whole process group or to every process it may reach.
    ASSERT_GT(publisher, 0);
    // Posted once per address or TXT record that arrives: the one that has them all.
    CMessage* found = messages.Wait([&](CMessage& m) {
        if (m.GetId() != 0x204)
            return false;
        const CAvailableService s = ServiceOf(m);
        return s.m_port == port && s.m_txt.count("ver") != 0 && s.m_address == 0x0100007F;
    });
    ASSERT_NE(found, nullptr);
    const CAvailableService service = ServiceOf(*found);
    EXPECT_EQ(service.m_key, 0x0012AB34CD56u);
    EXPECT_EQ(service.m_name, "Timer (0012AB34CD56)");
    EXPECT_EQ(service.m_type, "_quelto-eds._tcp.");
    EXPECT_EQ(service.m_txt, (std::map<std::string, std::string>{{"typ", "1"}, {"ver", "000A00060042000400020008"}}));
    EXPECT_NE(service.m_host.find(".local"), std::string::npos) << service.m_host;

    ::kill(publisher, SIGTERM);
    ::waitpid(publisher, nullptr, 0);
    // The publisher's end withdraws the service. The removal message carries the service form
    // again, so the owner can tell by the key which one has gone.
    CMessage* removed = messages.WaitId(0x205);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(ServiceOf(*removed).m_key, 0x0012AB34CD56u);
}
