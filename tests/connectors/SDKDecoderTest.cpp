// The appliance's records as decoders and status of module 3, in process: the status record from
// device, loop and their status, the log texts of status changes, decoders from devices without a
// loop, timelines with two loops, the supervision's gates, the stored password's address, and the
// protected password.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/kernel/Message.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMMessages.h"
#include "platform/DataProtection.h"
#include "server/connectors/DecoderRecords.h"
#include "server/connectors/KORConnector.h"
#include "tests/connectors/RecordingKOROwner.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// The id is wider than 32 bits on purpose: 0x100000007 has 7 in its low half, and that 7 is what a
// decoder without a loop shows as its m_id further down. The loop id 3 matches LoopStatus and
// ConnectedDecoder, so device, loop and status describe one decoder.
kor_device Device(uint32_t statusflags, uint8_t syncmethod = 1)
{
    kor_device d{};
    d.id = 0x100000007ULL;
    d.loopid = 3;
    d.type = 51;
    d.statusflags = statusflags;
    d.syncmethod = syncmethod;
    return d;
}

// kinds packs one 3-bit kind per slot, slot 0 lowest; 2 | (1 << 3) = 10 becomes flags 40 after the
// shift. The list gives the noise bytes from slot 0 on and must not be longer than the noise
// array, because the copy loop has no bound of its own.
kor_loopstatus LoopStatus(uint32_t kinds, std::initializer_list<uint8_t> noise)
{
    kor_loopstatus s{};
    s.loopid = 3;
    s.flags = kinds << 2;  // the slots start at flag bit 2
    // Slots that the list leaves out hold 255 and not 0, since a 0 byte would read as a level of 0
    // dB.
    std::memset(s.noise, 255, sizeof s.noise);
    int i = 0;
    for (uint8_t n : noise)
        s.noise[i++] = n;
    return s;
}

TEST(SDKDecoderStatus, RecordFromDeviceLoopAndStatus)
{
    // Kinds per 3-bit slot: slot 0 kind 2, slot 1 kind 1.
    const uint32_t kind2Then1 = 2 | (1 << 3);
    // Inputs first, then the expected record: level, GPS, NTP and clock states, temperature and
    // error bits. For the states 2 is good, 1 is lost or differing, and 0 is the worse state or,
    // for GPS and NTP, also the one the sync method does not use.
    struct SCase {
        const char* name;
        uint32_t deviceFlags;
        uint8_t method;
        kor_loopstatus loopStatus;
        uint8_t temperature;
        uint16_t level;
        uint8_t gps, ntp, clock, shownTemperature;
        uint32_t errors;
    };
    // Noise bytes are half decibels below zero. With kind 1 in slot 1 its byte 10 wins over slot
    // 0: -5 dB gives -14.29 + 289, cut to 274. Byte 250 is -125 dB and would be negative, so it
    // ends at 0. A temperature byte of 127 shows as 200, the value of the initial record, while 0
    // stays a real temperature.
    const SCase cases[] = {
        // No level of kind 1, -20 dB of kind 2: -57.14 + 289, truncated.
        {"kind 2 only", 3, 1, LoopStatus(2 | (7 << 3), {40, 10}), 25, 231, 2, 0, 2, 25, 0},
        {"kind 1 first", 3, 1, LoopStatus(kind2Then1, {40, 10}), 25, 274, 2, 0, 2, 25, 0},
        {"no level at all", 3, 1, LoopStatus(7, {40}), 127, 0, 2, 0, 2, 200, 0},
        {"far below zero", 3, 1, LoopStatus(1, {250}), 0, 0, 2, 0, 2, 0, 0},
        {"gps lost", 3 | (1 << 11), 1, LoopStatus(0, {}), 20, 0, 1, 0, 2, 20, 0},
        {"gps lost long", 3 | (1 << 11) | (1 << 12), 1, LoopStatus(0, {}), 20, 0, 0, 0, 2, 20, 0},
        {"not synced", 2, 1, LoopStatus(0, {}), 20, 0, 0, 0, 2, 20, 2},
        {"ntp lost", 3 | (1 << 13), 2, LoopStatus(0, {}), 20, 0, 0, 1, 2, 20, 0},
        {"clock difference", 3 | (1 << 18), 1, LoopStatus(0, {}), 20, 0, 2, 0, 1, 20, 0},
        {"clock drift wins", 3 | (1 << 16) | (1 << 18), 1, LoopStatus(0, {}), 20, 0, 2, 0, 0, 20, 0},
        {"temperature error", 3 | (1 << 9), 1, LoopStatus(0, {}), 20, 0, 2, 0, 2, 20, 4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const kor_device device = Device(c.deviceFlags, c.method);
        kor_devicestatus ds{};
        ds.temperature = c.temperature;
        // 9 / 4 is 2 with a remainder, so the satellite check also shows that the low two bits are
        // dropped.
        ds.gps = 9;
        ds.voltage = 121;
        // No loop is passed here: the decoder id and all states must come from the device and the
        // two status records alone.
        const CDMStatus s = BuildDecoderStatus(&device, nullptr, &ds, &c.loopStatus);
        // The id is the loop's 3, not the 7 in the low half of the device id.
        EXPECT_EQ(s.m_decoderId, 3u);
        EXPECT_EQ(s.m_noise, c.level);
        EXPECT_EQ(s.m_syncState1, c.gps);
        EXPECT_EQ(s.m_syncState2, c.ntp);
        EXPECT_EQ(s.m_value5, c.clock);
        EXPECT_EQ(s.m_temperature, c.shownTemperature);
        EXPECT_EQ(s.m_flags, c.errors);
        EXPECT_EQ(s.m_satellites, 2);  // the byte after the temperature, divided by 4
        EXPECT_EQ(s.m_voltage, 121);
    }
    // The loop's noise bit; nothing known at all gives the initial record.
    kor_loop loop{};
    loop.statusflags = 1 << 7;
    // With only a loop given, its bit 7 must still reach the record, as error bit 8; the null
    // device and status records add nothing.
    EXPECT_EQ(BuildDecoderStatus(nullptr, &loop, nullptr, nullptr).m_flags, 8u);
    const CDMStatus empty = BuildDecoderStatus(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(empty.m_value5, 2);
    EXPECT_EQ(empty.m_temperature, 200);
    EXPECT_EQ(empty.m_flags, 0u);
}

// Gives a decoder that is set up and connected but has not seen a status record, so the next
// UpdateStatus is its first. The decoder logs through the owner, which must outlive it.
CSDKDecoder ConnectedDecoder(RecordingKOROwner& owner, uint8_t method)
{
    CSDKDecoder d(&owner);
    kor_loop loop{};
    // Same id as the loopid of Device(), so that the loop belongs to the device.
    loop.id = 3;
    loop.statusflags = 1;
    std::strcpy(loop.name, "L3");
    std::strcpy(loop.description, "Finish");
    d.InitFromAppliance(Device(3, method), &loop);
    d.SetConnected(1);
    // Drops whatever the setup and the connect logged, and also entries left from an earlier
    // decoder on the same owner; tests can then index the log from 0.
    owner.logged.clear();
    return d;
}

TEST(SDKDecoderStatus, ChangesAreLoggedOncePerCheck)
{
    RecordingKOROwner owner;
    CSDKDecoder gps = ConnectedDecoder(owner, 1);
    // Apart from the GPS state the record keeps its initial values, which count as good: the clock
    // is reported OK and the error bits off.
    CDMStatus ok;
    ok.m_syncState1 = 2;
    // The first record reports every check once: GPS, clock and the three error bits.
    gps.UpdateStatus(ok);
    ASSERT_EQ(owner.logged.size(), 5u);
    EXPECT_EQ(owner.logged[0].text, "GPS signal OK for decoder 'Finish' (L3)");
    EXPECT_EQ(owner.logged[1].text, "Clock OK for decoder 'Finish' (L3)");
    EXPECT_EQ(owner.logged[2].text, "Synchronization error off for decoder 'Finish' (L3)");
    EXPECT_EQ(owner.logged[2].key, "erroroff");
    owner.logged.clear();
    // The same record again has no change in it, so nothing may be logged.
    gps.UpdateStatus(ok);
    EXPECT_TRUE(owner.logged.empty());
    // A copy with one field changed: exactly one line must follow, and any second line would mean
    // that an unchanged check was reported again.
    CDMStatus lost = ok;
    lost.m_syncState1 = 1;
    gps.UpdateStatus(lost);
    ASSERT_EQ(owner.logged.size(), 1u);
    EXPECT_EQ(owner.logged[0].key, "decodererror");
    EXPECT_EQ(owner.logged[0].text, "GPS signal lost by decoder 'Finish' (L3)");
    EXPECT_EQ(owner.logged[0].priority, 50);

    // An NTP decoder says nothing of GPS; a decoder that is not connected says nothing at all.
    CSDKDecoder ntp = ConnectedDecoder(owner, 2);
    // Uses up the reports of the first record, so that the next update differs in the GPS state
    // alone.
    ntp.UpdateStatus(ok);
    owner.logged.clear();
    ntp.UpdateStatus(lost);
    EXPECT_TRUE(owner.logged.empty());
    ntp.SetConnected(0);
    // Disconnecting may log by itself; cleared here so that the check below sees only what
    // UpdateStatus does.
    owner.logged.clear();
    CDMStatus hot = ok;
    // Bit 4 is the temperature error of the table above, a change that does not depend on the sync
    // method, so only the missing connection can keep it silent.
    hot.m_flags = 4;
    ntp.UpdateStatus(hot);
    EXPECT_TRUE(owner.logged.empty());
}

TEST(SDKDecoder, DeviceWithoutLoopAndItsSettings)
{
    RecordingKOROwner owner;
    CSDKDecoder d(&owner);
    kor_device device = Device(3);
    // All bits set stands for a device that is on no loop, which goes with the null loop passed to
    // InitFromAppliance.
    device.loopid = 0xFFFFFFFF;
    d.InitFromAppliance(device, nullptr);
    EXPECT_EQ(d.m_id, 7u);
    EXPECT_EQ(d.m_description, " ");
    // The prefix T: comes from the recording owner's Translate, which proves that the name is a
    // translated text and not one from the appliance.
    EXPECT_EQ(d.m_name, "T:lgobsLabel_NotConfigured_Decoder");
    EXPECT_EQ(d.m_notConfigured, CSDKDecoder::kFromDevice);
    EXPECT_EQ(d.m_enabled, 1u);
    EXPECT_EQ(d.m_portId, kDMNone);
    for (uint32_t type : {49u, 51u, 52u, 55u})
        EXPECT_TRUE(IsDecoderDeviceType(type)) << type;
    for (uint32_t type : {0u, 48u, 50u, 53u})
        EXPECT_FALSE(IsDecoderDeviceType(type)) << type;

    // The settings record of 66 is clamped; a short one changes nothing.
    CDMDecoder settings(7);
    // Of the four values set here only the timeline is in range. Gate time 5 is raised to 100,
    // squelch 900 is cut to 200 and the hold-off 500000 to 120000.
    settings.m_timelineId = 4;
    settings.m_gateTime = 5;
    settings.m_squelch = 900;
    settings.m_input3HoldOff = 500000;
    CTTBuffer b(256);
    settings.WriteSettings(b);
    b.Rewind();
    uint32_t id = 0;
    // WriteSettings puts the decoder id in front, and ReadSettings expects the buffer behind it.
    // Without this read every field would be taken from the wrong place.
    b.Read(id);
    ASSERT_TRUE(d.ReadSettings(b));
    EXPECT_EQ(d.m_timelineId, 4u);
    EXPECT_EQ(d.m_gateTime, 100u);
    EXPECT_EQ(d.m_squelch, 200);
    EXPECT_EQ(d.m_input3HoldOff, 120000u);
    EXPECT_EQ(d.m_secondTimelineId, 0xFFFFu);
    CTTBuffer shortRecord(8);
    // The buffer ends after one 32-bit value, too little for a settings record. ReadSettings must
    // return false and leave timeline 4 from the good record in place.
    shortRecord.Write(static_cast<uint32_t>(9));
    shortRecord.Rewind();
    EXPECT_FALSE(d.ReadSettings(shortRecord));
    EXPECT_EQ(d.m_timelineId, 4u);
}

// The server's zone name: the zone database's name of TZ, else the Etc zone of its offset, whose
// sign is west-positive (UTC+1 is "Etc/GMT-1").
TEST(KORConnector, TimeZoneNameFromTheProcessZone)
{
    struct SCase {
        const char* tz;
        const char* name;
    };
    // A leading colon and the path of the zone database are cut off to get the name. POSIX rules
    // such as CET-1 name no zone and go by their offset, and a path that leads out of the database
    // falls back to the Etc zone too, here with offset 0.
    const SCase cases[] = {
        {"Europe/Berlin", "Europe/Berlin"},
        {":Asia/Tokyo", "Asia/Tokyo"},
        {"/usr/share/zoneinfo/America/New_York", "America/New_York"},
        {"UTC0", "Etc/GMT+0"},
        {"CET-1", "Etc/GMT-1"},
        {"EST5", "Etc/GMT+5"},
        {"XYZ-14", "Etc/GMT-14"},
        {"../../etc/passwd", "Etc/GMT+0"},
    };
    const char* saved = std::getenv("TZ");
    // Copied because the pointer from getenv may no longer be valid after the setenv calls in the
    // loop.
    const std::string before = saved != nullptr ? saved : "";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.tz);
        ::setenv("TZ", c.tz, 1);
        RecordingKOROwner owner;
        CKORConnector connector(&owner);
        // The loop itself does not call tzset, so the changed TZ has to be taken up within this
        // call.
        connector.ApplyTimeZone();
        EXPECT_EQ(connector.GetTimeZoneName(), c.name);
    }
    // Only the null check uses the old pointer, the value comes from the copy. An unset TZ and an
    // empty one mean different zones, hence the two branches; the tzset after them brings the C
    // library back in line for later tests.
    if (saved != nullptr)
        ::setenv("TZ", before.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    // Whole hours of the bias, cut towards zero.
    EXPECT_EQ(CKORConnector::EtcZoneName(-3600000000LL), "Etc/GMT-1");
    // The bias is in microseconds: 18000000000 is 5 hours. The next value is -5.5 hours and gives
    // -5, where rounding down would give -6.
    EXPECT_EQ(CKORConnector::EtcZoneName(18000000000LL), "Etc/GMT+5");
    EXPECT_EQ(CKORConnector::EtcZoneName(-19800000000LL), "Etc/GMT-5");
}

// Three connected decoders share timeline 1, so a report per decoder or per pair would show up as
// more than one broadcast or log entry.
TEST(KORConnector, TwoLoopsOnOneTimelineAreReportedOnce)
{
    RecordingKOROwner owner;
    CKORConnector connector(&owner);
    for (uint32_t id : {1u, 2u, 3u}) {
        auto d = std::make_unique<CSDKDecoder>(&owner);
        d->m_id = id;
        d->m_timelineId = 1;
        d->m_connected = 1;
        // The connector takes ownership; d is empty after the move.
        connector.AddDecoderForTest(std::move(d));
    }
    connector.CheckTimelineLoops();
    EXPECT_EQ(owner.broadcast, std::vector<uint16_t>{DM_OPERATOR_MESSAGE});
    ASSERT_EQ(owner.logged.size(), 1u);
    EXPECT_EQ(owner.logged[0].key, "multipleloops");
    EXPECT_EQ(owner.logged[0].priority, 10);
}

TEST(KORConnector, SupervisionWaitsTwoSecondsAfterASetupChange)
{
    RecordingKOROwner owner;
    CKORConnector connector(&owner);
    uint32_t now = 0xFFFFF000;  // the tick difference is unsigned across the wrap
    // Captured by reference, so the connector reads the test's own clock and no real time passes.
    connector.SetTickSource([&] { return now; });
    struct SStep {
        bool connected;
        uint32_t sinceChange;
        size_t logged;
    };
    // Without a connection even 5000 ms log nothing. With one, the gate opens at exactly 2000 ms:
    // 1999 is still silent. The last step logs again on the same connector, so one report does not
    // silence the later ones.
    const SStep steps[] = {{false, 5000, 0}, {true, 0, 0}, {true, 1999, 0}, {true, 2000, 1}, {true, 30000, 1}};
    for (const SStep& s : steps) {
        SCOPED_TRACE(s.sinceChange);
        owner.logged.clear();
        connector.SetConnectedForTest(s.connected, now - s.sinceChange);
        connector.Supervise();
        // ASSERT and not EXPECT, because the entry at index 0 is read next and must exist.
        ASSERT_EQ(owner.logged.size(), s.logged);
        if (s.logged != 0) {
            EXPECT_EQ(owner.logged[0].key, "timesyncerror");
            EXPECT_EQ(owner.logged[0].priority, 10);
        }
    }
    EXPECT_TRUE(owner.broadcast.empty());
}

// Two things the connector does only inside their bounds: loops on the appliance are deleted only
// once its setup has settled (two seconds after a change, as the rest of the supervision), and a
// stored password goes only to the address it was stored for.
TEST(KORConnector, StaleLoopsWaitForTheSettledSetupAndTheStoredPasswordStaysWithItsAddress)
{
    constexpr uint32_t kNow = 0x00001000;  // the ticks wrap below it
    // Runs one supervision pass on a fresh connector with one unconnected loop and returns how
    // many are left. Both ages count back from kNow; 4096 - 25000 goes below zero and wraps, so
    // only unsigned differences give the right age.
    const auto loopsAfterTick = [](uint32_t sinceChange, uint32_t sinceAsked) {
        RecordingKOROwner owner;
        CKORConnector connector(&owner);
        connector.SetTickSource([] { return kNow; });
        connector.AddUnconnectedLoopForTest(1000, kNow - sinceAsked);
        connector.SetConnectedForTest(true, kNow - sinceChange);
        connector.Supervise();
        return "loops " + std::to_string(connector.GetUnconnectedLoopCount());
    };
    // The stored password is filled in only when the request's own is empty and host, address and
    // user all match the stored ones. Otherwise the request stays as it is, which for an empty
    // password leaves it empty.
    const auto passingOn = [](const char* host, const char* address, const char* user, const char* password) {
        SConnectRequest request;
        request.hostName = host;
        request.hostAddress = address;
        request.userName = user;
        request.password = password;
        request.KeepStoredPassword("appliance", "10.0.0.5", "operator", "Stored-Pw1");
        return "password " + request.password;
    };
    struct SCase {
        const char* name;
        std::function<std::string()> run;
        const char* expected;
    };
    // Both gates have to be open for a loop to go. The setup gate includes its limit, 2000 ms
    // being enough, while a loop's age has to exceed 20 s: at exactly 20000 it stays, even with
    // the setup long settled.
    const SCase cases[] = {
        {"loop past 20 s, setup changed just now", [&] { return loopsAfterTick(0, 25000); }, "loops 1"},
        {"loop past 20 s, setup changed 1999 ms ago", [&] { return loopsAfterTick(1999, 25000); }, "loops 1"},
        {"loop past 20 s, setup settled", [&] { return loopsAfterTick(2000, 25000); }, "loops 0"},
        {"loop of 20 s, setup settled", [&] { return loopsAfterTick(30000, 20000); }, "loops 1"},
        {"empty password, same host, address and user",
         [&] { return passingOn("appliance", "10.0.0.5", "operator", ""); }, "password Stored-Pw1"},
        {"empty password, same name and user at another address",
         [&] { return passingOn("appliance", "10.0.0.6", "operator", ""); }, "password "},
        {"empty password, same address as another user",
         [&] { return passingOn("appliance", "10.0.0.5", "guest", ""); }, "password "},
        {"a typed password", [&] { return passingOn("appliance", "10.0.0.5", "operator", "Typed"); }, "password Typed"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(DataProtection, PasswordsAreSealedUnderTheInstallKey)
{
    TempFolder folder("protect");
    const std::string key = folder.File("k.key");
    // The key file does not exist yet; sealing the first text creates it, which the stat below
    // relies on.
    const std::string sealed = platform::ProtectText(key, "s3cret");
    ASSERT_EQ(sealed.rfind("enc:", 0), 0u);
    EXPECT_EQ(sealed.find("s3cret"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(key.c_str(), &info), 0);
    // The mask removes the file type bits that st_mode also carries. What is left must be read and
    // write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(platform::UnprotectText(key, sealed), "s3cret");
    EXPECT_NE(platform::ProtectText(key, "s3cret"), sealed);  // a fresh nonce each time
    // An empty password opens to an empty text, which differs from the nullopt of a value that
    // cannot be opened.
    EXPECT_EQ(platform::UnprotectText(key, platform::ProtectText(key, "")), "");
    // An older plain value is read as it is; a damaged or foreign one opens to nothing.
    EXPECT_EQ(platform::UnprotectText(key, "plain"), "plain");
    std::string damaged = sealed;
    // Index 8 lies behind the four characters of the prefix, in the sealed part. Choosing between
    // A and B makes sure that the character really changes, whatever the nonce made of it.
    damaged[8] = damaged[8] == 'A' ? 'B' : 'A';
    EXPECT_EQ(platform::UnprotectText(key, damaged), std::nullopt);
    EXPECT_EQ(platform::UnprotectText(key, "enc:%%%%"), std::nullopt);
    // The right value under another key file must fail as well and must not be returned as if it
    // were plain text.
    EXPECT_EQ(platform::UnprotectText(folder.File("other.key"), sealed), std::nullopt);
}

TEST(KORConnector, ConnectionListReadsWellFormedTextsOnlyAndWritesInIdOrder)
{
    using List = std::map<std::string, CKORConnector::SConnectionEntry>;
    struct SCase {
        const char* text;
        size_t entries;
        const char* written;
    };
    // A text that breaks off loses even its complete first entry, and entries under another root
    // do not count. In the last case the entry without an id is skipped while its neighbours stay,
    // and b before a comes out as a before b because the list is a map ordered by id.
    const SCase cases[] = {
        {"", 0, "<connections></connections>"},
        {"<connections><ravelo id=\"b\" first=\"5\" last=\"9\"/>", 0, "<connections></connections>"},
        {"not xml at all", 0, "<connections></connections>"},
        {"<other><ravelo id=\"a\" first=\"1\" last=\"2\"/></other>", 0, "<connections></connections>"},
        {"<connections><ravelo id=\"b\" first=\"5\" last=\"9\"/><ravelo first=\"1\" last=\"1\"/>"
         "<ravelo id=\"a\" first=\"7\" last=\"8\"/></connections>",
         2,
         "<connections><ravelo id=\"a\" first=\"7\" last=\"8\"/><ravelo id=\"b\" first=\"5\" "
         "last=\"9\"/></connections>"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        const List list = CKORConnector::ReadConnectionList(c.text);
        EXPECT_EQ(list.size(), c.entries);
        EXPECT_EQ(CKORConnector::WriteConnectionList(list), c.written);
    }
    // Another server's id is the appliance's text: one with markup characters or one of a few
    // hundred bytes is written back so that the list still reads, with every entry.
    const std::string longId(300, '7');
    for (const std::string& id : {std::string("a\"/><x y=\"&<"), longId}) {
        SCOPED_TRACE(id.size());
        // The entry b is there to show damage beyond the odd id: badly escaped markup or a cut
        // text would lose or change it too.
        const List list{{id, {3, 4}}, {"b", {5, 6}}};
        const List read = CKORConnector::ReadConnectionList(CKORConnector::WriteConnectionList(list));
        // Stops here if an entry is gone, since at() would throw on a missing id.
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read.at(id).first, 3u);
        EXPECT_EQ(read.at(id).last, 4u);
    }
}

TEST(KORConnector, ASlaveIsLoggedAndOnlyTheMasterSetsTheZone)
{
    RecordingKOROwner owner;
    CKORConnector connector(&owner);
    // Called while the connector has not yet been made master or slave: this already counts as not
    // being the master and gives the first log entry.
    connector.SetApplianceTimeZone();
    connector.MakeSlave();
    EXPECT_EQ(connector.GetMasterState(), 2);
    // The second attempt comes after MakeSlave, so its entry is the third one, and the order of
    // the three calls fixes the indexes below.
    connector.SetApplianceTimeZone();
    ASSERT_EQ(owner.logged.size(), 3u);
    EXPECT_EQ(owner.logged[0].text, "This Ravelo is not the master");
    EXPECT_EQ(owner.logged[1].key, "masterslave");
    EXPECT_EQ(owner.logged[1].text, "This Ravelo is a slave");
    EXPECT_EQ(owner.logged[1].priority, 100);
    EXPECT_EQ(owner.logged[2].key, "settimezone");
}

TEST(KORConnector, EventSportsBecomeApplianceCodes)
{
    // Several sports share a code, such as 2 and 999 with 4 or 8 and 12 with 9, so a code cannot
    // be turned back into a sport. Sport 0 gives -1, no code at all, while 0 is a real code that 1
    // and 998 map to.
    const std::pair<uint32_t, int32_t> cases[] = {{0, -1}, {2, 4},  {999, 4}, {4, 1},   {6, 8},   {7, 6},   {8, 9},
                                                  {12, 9}, {10, 7}, {11, 5},  {996, 2}, {997, 3}, {998, 0}, {1, 0}};
    for (const auto& [sport, code] : cases)
        EXPECT_EQ(CKORConnector::SportCode(sport), code) << sport;
    EXPECT_EQ(CKORConnector::GetSportName(0), "Car Racing");
    EXPECT_EQ(CKORConnector::GetSportName(9), "Running");
    // A number without a name comes back as its digits and not as an empty text.
    EXPECT_EQ(CKORConnector::GetSportName(12), "12");
    RecordingKOROwner owner;
    CKORConnector connector(&owner);
    // Sport 0 has no appliance code, so the call ends with this one log entry.
    connector.SetSport(0);
    ASSERT_EQ(owner.logged.size(), 1u);
    EXPECT_EQ(owner.logged[0].text, "No sport to set");
}

}  // namespace
}  // namespace ravelo::test
