// The decoder manager's records against the forms make_golden_decoders.py
// writes from the record tables: read, and written back where the client
// writes the form; their defaults, texts and the status history.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMPort.h"
#include "framework/views/DMRecords.h"
#include "framework/views/DecoderLanguageTexts.h"
#include "tests/data/GoldenFile.h"

namespace ravelo::test {
namespace {

using ravelo::test::BufferBytes;
using ravelo::test::FillBuffer;
using ravelo::test::ReadGolden;

// The tests load a golden file into a buffer, let a record read it, check field by field, and for
// the forms the client also writes, compare the record's output with the file byte for byte.
// GoldenDecoder supplies the filled decoder that several tests start from, and this helper
// collects what a record's writer puts into an empty buffer. The golden values mostly differ from
// field to field, so two swapped fields show up as a wrong number. Further tests cover defaults,
// display texts, the bounded status history, change copies and the language tables.
std::vector<uint8_t> Written(const std::function<void(CTTBuffer&)>& write)
{
    CTTBuffer buffer(64);
    write(buffer);
    return BufferBytes(buffer);
}

uint32_t Ip(const char* dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

// Uses EXPECT and not ASSERT because a fatal assertion can't be used in a function that returns a
// value. After a failed read the caller still gets a decoder, one that holds its defaults, and the
// tests using it report further mismatches.
CDMDecoder GoldenDecoder()
{
    CDMDecoder d(0x00123456);
    CTTBuffer buffer(256);
    FillBuffer(buffer, ReadGolden("dm_decoder_full.bin"));
    EXPECT_TRUE(d.ReadFullForm(buffer));
    // Nothing may be left over: a field missing from the reader, or read too narrow, would leave
    // bytes here even if the earlier fields look right.
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    return d;
}

TEST(DMRecordsTest, DecoderFullFormReadAndSettingsFormWritten)
{
    const CDMDecoder d = GoldenDecoder();
    EXPECT_EQ(d.m_displayId, 0x00123456u);
    EXPECT_EQ(d.m_portId, 7u);
    EXPECT_EQ(d.m_secondDeviceId, 0x00A1B2C3u);
    EXPECT_EQ(d.m_value4, 0x44444444u);
    EXPECT_EQ(d.m_description, "Start/Finish \u00e9");
    EXPECT_EQ(d.m_value6, 6u);
    EXPECT_EQ(d.m_timelineId, 0x0101u);
    EXPECT_EQ(d.m_secondTimelineId, 0x0A02u);
    EXPECT_EQ(d.m_connected, 1u);
    EXPECT_EQ(d.m_enabled, 1u);
    EXPECT_EQ(d.m_value11, 11u);
    EXPECT_EQ(d.m_value12, 12);
    EXPECT_EQ(d.m_decoderType, 23u);
    EXPECT_EQ(d.m_name, "RZ-Pro");
    EXPECT_EQ(d.m_notConfigured, 2);
    EXPECT_EQ(d.m_version, "4.2.1");
    EXPECT_EQ(d.m_firmwareDate, "2024-05-01");
    EXPECT_EQ(d.m_firmwareTime, "12:34:56");
    EXPECT_EQ(d.m_value19, 19u);
    // Lies outside the 32-bit range and is negative, so the field has to be read as a signed
    // 64-bit value.
    EXPECT_EQ(d.m_value20, -20'000'000'000);
    EXPECT_EQ(d.m_value21, 21);
    EXPECT_EQ(d.m_features, 0x8009u);
    EXPECT_EQ(d.m_gateTime, 250u);
    EXPECT_EQ(d.m_squelch, 0x1234);
    EXPECT_EQ(d.m_input1HoldOff, 41u);
    EXPECT_EQ(d.m_input2HoldOff, 42u);
    EXPECT_EQ(d.m_input3HoldOff, 5003u);
    EXPECT_EQ(d.m_value28, 28u);
    EXPECT_EQ(d.m_value29, 29);
    EXPECT_EQ(d.m_value30, 30);
    EXPECT_EQ(d.m_value31, 31);
    EXPECT_EQ(d.m_ipAddress, Ip("192.168.1.23"));
    EXPECT_EQ(d.m_subnetMask, Ip("255.255.255.0"));
    EXPECT_EQ(d.m_gateway, Ip("192.168.1.1"));
    EXPECT_EQ(d.m_dnsServer, Ip("8.8.4.4"));
    EXPECT_EQ(d.m_loopTriggerChoice, 36);
    EXPECT_EQ(d.m_value37, 37);
    EXPECT_EQ(d.m_value38, 38);
    EXPECT_EQ(d.m_photocell1Function, 39u);
    EXPECT_EQ(d.m_photocell2Function, 40u);
    EXPECT_EQ(d.m_externalStartFunction, 41u);
    EXPECT_EQ(d.m_value42, 42u);
    EXPECT_EQ(d.m_deviceId, 0xFF123456u);

    // The settings form picks its 22 values out of the same decoder.
    EXPECT_EQ(Written([&](CTTBuffer& b) { d.WriteSettings(b); }), ReadGolden("dm_decoder_settings.bin"));
}

TEST(DMRecordsTest, DecoderTextsFromItsAddresses)
{
    const CDMDecoder d = GoldenDecoder();
    EXPECT_EQ(d.GetMacAddressText(), "02-7A-3C-12-34-56");  // the top byte of the id does not show
    // The last three groups are the low three bytes of the second device id: 0x00A1B2C3 gives
    // A1-B2-C3 behind the fixed 02-7A-3C.
    EXPECT_EQ(d.GetSecondMacAddressText(), "02-7A-3C-A1-B2-C3");
    EXPECT_EQ(d.GetIpAddressText(), "192.168.1.23");
    EXPECT_EQ(d.GetSubnetMaskText(), "255.255.255.0");
    EXPECT_EQ(d.GetGatewayText(), "192.168.1.1");
    EXPECT_EQ(d.GetDnsServerText(), "8.8.4.4");
}

// One case: a feature mask and the exact text it must give, separators included.
struct SFeatures {
    uint32_t bits;
    const char* text;
};

class DecoderFeatureTextTest : public ::testing::TestWithParam<SFeatures> {};

// Bit 0 gives gps, bit 1 gprs, bits 2 and 3 modem and flash, and bit 15 dev, joined by a comma and
// a space. Bits 4 to 14 have no word, so 0x7FF0 gives an empty text without stray separators.
TEST_P(DecoderFeatureTextTest, WordsInTheirOrder)
{
    CDMDecoder d;
    d.m_features = GetParam().bits;
    EXPECT_EQ(d.GetFeatureText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Bits, DecoderFeatureTextTest,
                         ::testing::Values(SFeatures{0, ""}, SFeatures{0x8001, "gps, dev"},
                                           SFeatures{0x000C, "modem, flash"},
                                           SFeatures{0x800F, "gps, gprs, modem, flash, dev"}, SFeatures{0x7FF0, ""}));

TEST(DMRecordsTest, NewDecoderAndNewPortHoldTheirDefaults)
{
    const CDMDecoder d(5);
    EXPECT_EQ(d.m_id, 5u);
    EXPECT_EQ(d.m_portId, 0u);
    // All bits set marks an id that is not known yet; zero would be taken for a value.
    EXPECT_EQ(d.m_secondDeviceId, 0xFFFFFFFFu);
    EXPECT_EQ(d.m_value4, 0xFFFFFFFFu);
    EXPECT_EQ(d.m_secondTimelineId, 0xFFFFFFFFu);
    EXPECT_EQ(d.m_name, "Unknown");
    EXPECT_EQ(d.m_gateTime, 240u);
    EXPECT_EQ(d.m_input1HoldOff, 40u);
    EXPECT_EQ(d.m_input2HoldOff, 40u);
    EXPECT_EQ(d.m_input3HoldOff, 5000u);
    EXPECT_EQ(d.m_value30, 1);
    EXPECT_EQ(d.m_photocell1Function, 1u);
    EXPECT_EQ(d.m_externalStartFunction, 2u);
    EXPECT_EQ(d.m_value42, 3u);
    EXPECT_EQ(d.m_deviceId, 0xFFFFFFFFu);
    EXPECT_EQ(d.m_sync.m_sync[2], kDMNoTime);
    EXPECT_EQ(d.m_sync.m_method, 1);
    EXPECT_EQ(d.GetLatestStatus(), nullptr);
    // Without a status report there is no latest status, and GPS then counts as fine. A decoder
    // that has not reported yet must not show a GPS fault.
    EXPECT_TRUE(d.IsGpsOk());

    const CDMPort p;
    EXPECT_EQ(p.m_type, CDMPort::kTypeSerial);
    EXPECT_EQ(p.m_serialPort, 1);
    EXPECT_EQ(p.m_baudRate, 9600u);
    EXPECT_EQ(p.m_dataBits, 8);
    EXPECT_EQ(p.m_parity, 0);
    EXPECT_EQ(p.m_stopBits, 0);
    EXPECT_EQ(p.m_tcpPort, 5400u);
    EXPECT_EQ(p.m_active, 0u);
    EXPECT_EQ(p.m_value3, 1u);
}

TEST(DMRecordsTest, SyncBlockRead)
{
    CDMDecoder d;
    CTTBuffer buffer(64);
    FillBuffer(buffer, ReadGolden("dm_sync_block.bin"));
    ASSERT_TRUE(d.ReadSyncBlock(buffer));
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    // The four sync values are signed and wider than 32 bits: the second is negative, and the
    // fourth, 4'000'000'004, is above the largest signed 32-bit number.
    EXPECT_EQ(d.m_sync.m_sync[0], 1'000'001);
    EXPECT_EQ(d.m_sync.m_sync[1], -2'000'002);
    EXPECT_EQ(d.m_sync.m_sync[2], 3'003);
    EXPECT_EQ(d.m_sync.m_sync[3], 4'000'000'004);
    EXPECT_EQ(d.m_sync.m_method, 2);
    EXPECT_EQ(d.m_sync.m_rtcSyncTime, 1'700'000'000'000'001);
    EXPECT_EQ(d.m_sync.m_utcSyncTime, 1'700'000'000'000'002);
}

TEST(DMRecordsTest, StatusReadAndWrittenBack)
{
    CDMStatus s;
    // The defaults are checked before the read and differ from the golden values (2 against 5, 200
    // against 215), so the checks after it prove that the form was taken over.
    EXPECT_EQ(s.m_value5, 2);
    EXPECT_EQ(s.m_temperature, 200);
    CTTBuffer buffer(64);
    FillBuffer(buffer, ReadGolden("dm_status.bin"));
    ASSERT_TRUE(s.Read(buffer));
    EXPECT_EQ(s.m_decoderId, 0x00123456u);
    EXPECT_EQ(s.m_noise, 0x0102);
    EXPECT_EQ(s.m_syncState1, 3);
    EXPECT_EQ(s.m_syncState2, 4);
    EXPECT_EQ(s.m_value5, 5);
    EXPECT_EQ(s.m_temperature, 215);
    EXPECT_EQ(s.m_powerFlags, CDMStatus::kPowerAc | CDMStatus::kPowerCharging);
    EXPECT_EQ(s.m_voltage, 126);
    EXPECT_EQ(s.m_satellites, 9);
    EXPECT_EQ(s.m_value10, 10);
    EXPECT_EQ(s.m_value11, 0x0B0B0B0Bu);
    EXPECT_EQ(s.m_flags, 0x0Eu);
    EXPECT_EQ(Written([&](CTTBuffer& b) { s.Write(b); }), ReadGolden("dm_status.bin"));
}

// ReadBody starts behind the port id, which the caller has to read first to know which port the
// body belongs to. WriteFullForm puts the id back in front, so its output matches the whole file
// and not just the body.
TEST(DMRecordsTest, PortReadAfterItsIdAndWrittenBackWhole)
{
    CTTBuffer buffer(128);
    FillBuffer(buffer, ReadGolden("dm_port.bin"));
    uint32_t id = 0;
    buffer.Read(id);
    CDMPort p(id);
    ASSERT_TRUE(p.ReadBody(buffer));
    EXPECT_EQ(p.m_id, 7u);
    EXPECT_EQ(p.m_type, CDMPort::kTypeTcp);
    EXPECT_EQ(p.m_active, 1u);
    EXPECT_EQ(p.m_value3, 3u);
    EXPECT_EQ(p.m_serialPort, 4);
    EXPECT_EQ(p.m_baudRate, 115200u);
    EXPECT_EQ(p.m_dataBits, 7);
    EXPECT_EQ(p.m_parity, 2);
    EXPECT_EQ(p.m_stopBits, 1);
    EXPECT_EQ(p.m_host, "192.168.1.23");
    EXPECT_EQ(p.m_tcpPort, 5409u);
    EXPECT_EQ(p.m_text2, "text two");
    EXPECT_EQ(p.m_text3, "dr\u00fcck");
    EXPECT_EQ(p.m_value13, 13u);
    EXPECT_EQ(p.m_value14, 14u);
    EXPECT_EQ(Written([&](CTTBuffer& b) { p.WriteFullForm(b); }), ReadGolden("dm_port.bin"));
    // A change copy takes every field.
    EXPECT_EQ(Written([&](CTTBuffer& b) { CModifyPort(p).WriteFullForm(b); }), ReadGolden("dm_port.bin"));
}

// The body carries no name: the box keeps the one given to its constructor, and both key and text
// are built from it.
TEST(DMRecordsTest, PingBoxBodyKeyAndText)
{
    CDMPingBox box("Loop 1");
    EXPECT_EQ(box.m_timeA, kDMNoTime);
    EXPECT_EQ(box.m_temperature, 20);
    CTTBuffer buffer(64);
    FillBuffer(buffer, ReadGolden("dm_pingbox_body.bin"));
    ASSERT_TRUE(box.ReadBody(buffer));
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    EXPECT_EQ(box.m_decoderId, 0x00123456u);
    // One below the no-time mark, so an ordinary time right beside the mark has to come through
    // unchanged.
    EXPECT_EQ(box.m_timeA, kDMNoTime - 1);
    EXPECT_EQ(box.m_timeB, 2'000'000);
    EXPECT_EQ(box.m_timeC, -3'000'000);
    EXPECT_EQ(box.m_value5, 5);
    EXPECT_EQ(box.m_strength, 0x0FA0);
    EXPECT_EQ(box.m_temperature, 235);
    EXPECT_EQ(box.m_value8, 8);
    EXPECT_EQ(box.m_value9, 0x09090909u);
    EXPECT_EQ(box.m_value10, 10);
    EXPECT_EQ(box.m_flag, 1);
    // The key is the name followed directly by the decoder's MAC text, with no separator: "Loop 1"
    // and "02-7A-3C-12-34-56".
    EXPECT_EQ(box.GetKey(), "Loop 102-7A-3C-12-34-56");
    // The temperature is in tenths and loses its last digit without rounding: 235 shows as 23, not
    // 24. The strength 0x0FA0 shows as decimal 4000.
    EXPECT_EQ(box.GetText(), "Loop trigger: Loop 1\tStrength: 4000\tTemperature: 23");

    // A name of 400 characters makes the text too long; it is cut to exactly kMaxText.
    box.m_name = std::string(400, 'n');
    EXPECT_EQ(box.GetText().size(), CDMPingBox::kMaxText);
}

// One Serialize does both directions, reading with true and writing with false. It is called here
// without a result, so a short read has to be looked up in the buffer's IsReadFailed.
TEST(DMRecordsTest, LoopTriggerReadAndWrittenBack)
{
    CDMLoopTrigger t;
    EXPECT_EQ(t.m_timelineId, 0xFFFFFFFFu);
    CTTBuffer buffer(64);
    FillBuffer(buffer, ReadGolden("dm_loop_trigger.bin"));
    t.Serialize(buffer, true);
    ASSERT_FALSE(buffer.IsReadFailed());
    EXPECT_EQ(t.m_utcTime, 1'700'000'123'456'789);
    EXPECT_EQ(t.m_secondTime, -42);
    EXPECT_EQ(t.m_id, 901u);
    EXPECT_EQ(t.m_systemSetupId, 902u);
    EXPECT_EQ(t.m_triggerId, 903u);
    EXPECT_EQ(t.m_loopId, 904u);
    EXPECT_DOUBLE_EQ(t.m_strength, 12.34);
    EXPECT_DOUBLE_EQ(t.m_temperature, -5.5);
    EXPECT_EQ(t.m_flags, 0xBEEF);
    EXPECT_EQ(t.m_timelineId, 0x0A01u);
    EXPECT_EQ(Written([&](CTTBuffer& b) { t.Serialize(b, false); }), ReadGolden("dm_loop_trigger.bin"));
}

// The id comes from the constructor and is not part of the body, so reading the body must leave
// all 64 bits of it alone.
TEST(DMRecordsTest, ApplianceBodyRead)
{
    CKORAppliance a(0x0123456789ABCDEFull);
    EXPECT_EQ(a.m_state, 255);
    CTTBuffer buffer(64);
    FillBuffer(buffer, ReadGolden("dm_appliance_body.bin"));
    ASSERT_TRUE(a.ReadBody(buffer));
    EXPECT_EQ(a.m_id, 0x0123456789ABCDEFull);
    EXPECT_EQ(a.m_name, "Appliance \u00c5");
    EXPECT_EQ(a.m_value, 0x00C0FFEEu);
    EXPECT_EQ(a.m_state, 3);
}

// A record cut anywhere is refused and keeps what it held.
TEST(DMRecordsTest, CutFormsLeaveTheRecordAsItWas)
{
    const std::vector<uint8_t> full = ReadGolden("dm_decoder_full.bin");
    // The cuts are an empty form, one ending inside the first 4-byte value, one in the middle and
    // one lacking just the last byte. The last shows that fields already read must not reach the
    // record before the whole form has been read.
    for (size_t cut : {size_t{0}, size_t{3}, full.size() / 2, full.size() - 1}) {
        CDMDecoder d(1);
        d.AddStatus(CDMStatus());
        d.m_description = "kept";
        CTTBuffer buffer(256);
        buffer.WriteRaw(full.data(), static_cast<uint32_t>(cut));
        buffer.Rewind();
        EXPECT_FALSE(d.ReadFullForm(buffer)) << cut;
        EXPECT_EQ(d.m_description, "kept") << cut;
        EXPECT_EQ(d.m_name, "Unknown") << cut;
        // The default status added above must survive too: a refused form may not clear the
        // history.
        EXPECT_EQ(d.GetStatusHistory().size(), 1u) << cut;
    }
    const std::vector<uint8_t> port = ReadGolden("dm_port.bin");
    CDMPort p(7);
    p.m_host = "kept";
    CTTBuffer buffer(128);
    // Skips the 4-byte id, which ReadBody does not expect, and drops the final byte: 4 + 1 makes
    // the 5 taken off the size.
    buffer.WriteRaw(port.data() + 4, static_cast<uint32_t>(port.size() - 5));
    buffer.Rewind();
    EXPECT_FALSE(p.ReadBody(buffer));
    EXPECT_EQ(p.m_host, "kept");
    EXPECT_EQ(p.m_tcpPort, 5400u);
}

// Adds one report more than the history holds. Report 1, the oldest, falls out, leaving 2 at the
// front and 201 at the back; m_value11 serves as the serial number.
TEST(DMRecordsTest, StatusHistoryKeepsTheNewest200)
{
    CDMDecoder d(1);
    for (uint32_t n = 1; n <= 201; ++n) {
        CDMStatus s;
        s.m_decoderId = 1;
        s.m_value11 = n;
        d.AddStatus(s);
    }
    ASSERT_EQ(d.GetStatusHistory().size(), 200u);
    EXPECT_EQ(d.GetStatusHistory().front().m_value11, 2u);
    EXPECT_EQ(d.GetStatusHistory().back().m_value11, 201u);
    ASSERT_NE(d.GetLatestStatus(), nullptr);
    EXPECT_EQ(d.GetLatestStatus()->m_value11, 201u);
    EXPECT_FALSE(d.IsGpsOk());  // the latest report's flags lack bit 1

    // A full form that says "not connected" empties the history.
    std::vector<uint8_t> full = ReadGolden("dm_decoder_full.bin");
    // Offset of the connected field: four 4-byte values, a 4-byte text length, the text in bytes,
    // and three more 4-byte values. The é takes two bytes in UTF-8, so the text has 15 and the
    // offset is 16 + 4 + 15 + 12 = 47. It must follow any change to the golden description or to
    // the fields before it.
    const size_t connectedAt = 4 * 4 + 4 + std::string("Start/Finish \u00e9").size() + 3 * 4;
    // The field holds 1 with its low byte first, so clearing this one byte makes the whole value
    // 0.
    full[connectedAt] = 0;
    CTTBuffer buffer(256);
    FillBuffer(buffer, full);
    ASSERT_TRUE(d.ReadFullForm(buffer));
    EXPECT_EQ(d.m_connected, 0u);
    EXPECT_TRUE(d.GetStatusHistory().empty());
    EXPECT_EQ(d.GetLatestStatus(), nullptr);
    // With the history gone the missing GPS bit no longer counts, and the answer returns to that
    // of a decoder without reports.
    EXPECT_TRUE(d.IsGpsOk());
}

// The change copy takes every field the settings form carries (description
// and value 6 too) and the decoder's identity and state, but not what the
// manager keeps for itself.
TEST(DMRecordsTest, ChangeCopyOfADecoder)
{
    CDMDecoder d = GoldenDecoder();
    CTTBuffer sync(64);
    FillBuffer(sync, ReadGolden("dm_sync_block.bin"));
    ASSERT_TRUE(d.ReadSyncBlock(sync));
    // Gives the source a history, so that the empty history of the copy at the end means it was
    // left behind.
    d.AddStatus(CDMStatus());

    const CModifyDecoder copy(d);
    EXPECT_EQ(Written([&](CTTBuffer& b) { copy.WriteSettings(b); }), ReadGolden("dm_decoder_settings.bin"));
    EXPECT_EQ(copy.m_description, d.m_description);
    EXPECT_EQ(copy.m_value6, 6u);
    EXPECT_EQ(copy.m_displayId, d.m_displayId);
    EXPECT_EQ(copy.m_portId, 7u);
    EXPECT_EQ(copy.m_name, "RZ-Pro");
    EXPECT_EQ(copy.m_decoderType, 23u);
    EXPECT_EQ(copy.m_features, 0x8009u);
    EXPECT_EQ(copy.m_sync.m_sync[1], -2'000'002);
    EXPECT_EQ(copy.m_sync.m_sync[2], 3'003);
    EXPECT_EQ(copy.m_sync.m_sync[3], 4'000'000'004);

    // Supplies the expected defaults for the fields the copy must not take. The source differs
    // from them, for example in its sync method (2 against 1) and device id (0xFF123456 against
    // 0xFFFFFFFF). Of the sync values, index 0 stays behind while 1 to 3 are copied.
    const CDMDecoder fresh;
    EXPECT_EQ(copy.m_value12, fresh.m_value12);
    EXPECT_EQ(copy.m_notConfigured, fresh.m_notConfigured);
    EXPECT_EQ(copy.m_value38, fresh.m_value38);
    EXPECT_EQ(copy.m_deviceId, fresh.m_deviceId);
    EXPECT_EQ(copy.m_sync.m_method, fresh.m_sync.m_method);
    EXPECT_EQ(copy.m_sync.m_sync[0], fresh.m_sync.m_sync[0]);
    EXPECT_EQ(copy.m_sync.m_rtcSyncTime, fresh.m_sync.m_rtcSyncTime);
    EXPECT_EQ(copy.m_sync.m_utcSyncTime, fresh.m_sync.m_utcSyncTime);
    EXPECT_TRUE(copy.GetStatusHistory().empty());
}

// One case: a timeline code and the language key whose text it must give.
struct STimelineText {
    uint32_t code;
    const char* key;  // null: no text
};

class TimelineTypeTextTest : public ::testing::TestWithParam<STimelineText> {};

// Checks both overloads, the one returning a string and the one filling a UTF-16 buffer, against
// the same expected text.
TEST_P(TimelineTypeTextTest, LabelOfTheCode)
{
    const STimelineText& c = GetParam();
    const std::string expected = c.key == nullptr ? std::string() : TranslateDecoderText(c.key);
    EXPECT_EQ(GetTimelineTypeText(c.code), expected);
    // Starts with an x so that a code without a text must still write a terminator; if the buffer
    // were left alone, "x" would remain instead of an empty string.
    char16_t wide[64] = {u'x'};
    GetTimelineTypeText(c.code, wide, 64);
    // Widens the expected text byte by byte, which is right for ASCII texts only.
    EXPECT_EQ(std::u16string(wide), std::u16string(expected.begin(), expected.end()));
}

// The high byte selects the kind and the low byte the number within it: 0x0A03 is intermediate 3,
// 0x0B02 intermediate speed 2. 0x0103 and 0x0B04 have a known high byte but a number without a
// text.
INSTANTIATE_TEST_SUITE_P(Codes, TimelineTypeTextTest,
                         ::testing::Values(STimelineText{0x0101, "lgLabel_TimelineStartFinish"},
                                           STimelineText{0x0102, "lgLabel_TimelineStartFinishSpeed"},
                                           STimelineText{0x0401, "lgLabel_TimelinePitStartFinish"},
                                           STimelineText{0x0501, "lgLabel_TimelinePitIn"},
                                           STimelineText{0x0601, "lgLabel_TimelinePitOut"},
                                           STimelineText{0x0A03, "lgLabel_TimelineIntermediate3"},
                                           STimelineText{0x0B02, "lgLabel_TimelineIntermediateSpeed2"},
                                           STimelineText{0x0103, nullptr}, STimelineText{0x0B04, nullptr},
                                           STimelineText{0, nullptr}));

TEST(DMRecordsTest, TimelineTextsInEnglishAndCutToTheBuffer)
{
    EXPECT_EQ(GetTimelineTypeText(0x0101), "Start/Finish");
    char16_t wide[6];
    // The size counts the terminator, so 6 units leave room for the five letters of "Start".
    GetTimelineTypeText(0x0101, wide, 6);
    EXPECT_EQ(std::u16string(wide), u"Start");
    char16_t untouched = u'x';
    // With size 0 there is no room even for a terminator, and nothing may be written.
    GetTimelineTypeText(0x0101, &untouched, 0);
    EXPECT_EQ(untouched, u'x');
}

TEST(DMRecordsTest, LanguageTableRegisteredBesideTheOthersWithoutARepeatedKey)
{
    EXPECT_TRUE(RegisterLanguageTable(DataLanguageTable()));
    EXPECT_TRUE(RegisterLanguageTable(DecoderLanguageTable()));
    std::vector<std::string> repeated;
    for (const DuplicateLanguageKey& d : FindDuplicateLanguageKeys(GetLanguageTables()))
        repeated.push_back(d.key + " in " + d.firstTable + " and " + d.secondTable);
    // Compares the lists instead of checking for empty, so a failure prints each repeated key with
    // its two tables.
    EXPECT_EQ(repeated, std::vector<std::string>{});
    // Registered, the texts come from the registered tables.
    EXPECT_EQ(TranslateDecoderText("lgLabel_Strength"), "Strength");
    // An unknown key comes back as itself, which keeps a missing text visible on screen.
    EXPECT_EQ(TranslateDecoderText("lgLabel_NoSuchKey"), "lgLabel_NoSuchKey");
}

}  // namespace
}  // namespace ravelo::test
