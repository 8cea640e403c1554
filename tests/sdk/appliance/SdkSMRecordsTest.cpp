// The service manager's records: defaults and named forms of services, service devices and users,
// appliance users and subscriptions; their binary forms' sizes, a write read back, and a record
// that does not fit its message.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "sdk/appliance/ApplianceUser.h"
#include "sdk/appliance/Country.h"
#include "sdk/appliance/KORService.h"
#include "sdk/core/Message.h"
#include "sdk/core/Parameters.h"
#include "tests/sdk/support/WireScript.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Command.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

std::map<std::string, std::string> Named(CTTObject& object, uint64_t mask)
{
    CParameters parameters("", mask);
    object.SerializeParameters(parameters, false);
    std::map<std::string, std::string> keys = parameters.Texts();
    for (const auto& [key, blob] : parameters.Blobs())
        keys[key] = "<blob>";
    return keys;
}

std::string Written(CTTObject& object)
{
    CMessage out(0, 0, 0, 0x1000000);
    object.Serialize(out, false);
    return BodyBytes(out);
}

// Writes source, reads it back into target as the batch reader does (the two key words taken
// first) and gives whether the body was used up exactly.
bool RoundTrip(CTTObject& source, CTTObject& target)
{
    CMessage message(0, 0, 0, 0x1000000);
    source.Serialize(message, false);
    message.Rewind();
    uint32_t setup = 0;
    uint32_t id = 0;
    message.Read(setup).Read(id);
    target.Serialize(message, true);
    return !message.IsReadFailed() && setup == 0xFFFFFFFF && Written(source) == Written(target);
}

// The record as the test appliance's service manager packs it.
std::string SmPacked(const std::string& kind, const std::string& json)
{
    std::string output;
    const std::string line =
        "python3 " + std::string(RAVELO_SOURCE_DIR) + "/tests/sdk/appliance/sm.py pack " + kind + " '" + json + "'";
    EXPECT_EQ(RunCommand(line, output), 0) << line;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return FromHex(output);
}

}  // namespace

TEST(SdkSMRecords, WrittenRecordsMatchTheAppliancesPacking)
{
    CKORService service(3);
    service.m_block.latitude = -12;
    service.m_block.connectionport = 443;
    std::strcpy(service.m_block.customerid, "C-9");
    service.m_userData.SetString("rack", "2");
    CKORServiceDevice device(4);
    device.m_block.deviceid = -2;
    device.m_block.korserviceid = 3;
    CKORServiceUser serviceUser(5);
    serviceUser.m_block.level = 40;
    std::strcpy(serviceUser.m_block.imagehash, "abc");
    CApplianceUser user(6);
    user.m_block.level = 20;
    std::strcpy(user.m_block.nickname, "nick");
    user.m_allowedip = 0x0100007F;
    CSubscription subscription(7);
    std::strcpy(subscription.m_block.appid, "app");
    subscription.m_devicename = "tab";
    subscription.m_data = {0xDE, 0xAD};
    CCountry country(0xFFFFFFFF, 528);
    std::strcpy(country.m_block.iso, "NL");
    std::strcpy(country.m_block.iso3, "NLD");

    struct SCase {
        const char* kind;
        const char* json;
        CTTObject& record;
    };
    const SCase cases[] = {
        {"service", R"({"id": 3, "latitude": -12, "connectionport": 443, "customerid": "C-9",
            "userdata": {"rack": "2"}})",
         service},
        {"device", R"({"id": 4, "deviceid": -2, "korserviceid": 3})", device},
        {"serviceuser", R"({"id": 5, "level": 40, "imagehash": "abc"})", serviceUser},
        {"user", R"({"id": 6, "level": 20, "nickname": "nick", "allowedip": 16777343})", user},
        {"subscription", R"({"id": 7, "appid": "app", "devicename": "tab", "data": "dead"})", subscription},
        {"country", R"({"numcode": 528, "iso": "NL", "iso3": "NLD"})", country},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Hex(Written(c.record)), Hex(SmPacked(c.kind, c.json)));
    }
}

TEST(SdkSMRecords, NewRecordsWriteTheirDefaults)
{
    CKORService service(7);
    service.m_userData.SetString("note", "x");
    using Keys = std::map<std::string, std::string>;
    EXPECT_EQ(Named(service, 0x3FFF), (Keys{{"id", "7"},
                                            {"connectionip", "16777343"},
                                            {"controllerid", "4294967295"},
                                            {"countryid", "528"},
                                            {"latitude", "0"},
                                            {"longitude", "0"},
                                            {"dataplan", "5120"},
                                            {"connectionport", "30709"},
                                            {"flags", "0"},
                                            {"name", "localhost"},
                                            {"description", "This n6-server"},
                                            {"customerid", ""},
                                            {"imagehash", ""},
                                            {"userdata", "<blob>"}}));
    CKORServiceDevice device(3);
    EXPECT_EQ(Named(device, ~0ull), (Keys{{"id", "3"},
                                          {"utcbegintime", "0"},
                                          {"utcendtime", "9223372036854775807"},
                                          {"deviceid", "0"},
                                          {"korserviceid", "0"},
                                          {"flags", "0"}}));
    CKORServiceUser serviceUser(4);
    EXPECT_EQ(Named(serviceUser, 0x20 | 0x40), (Keys{{"level", "0"}, {"flags", "0"}}));

    CApplianceUser user(9);
    EXPECT_EQ(user.m_block.level, 0);
    EXPECT_EQ(Named(user, 0x600 | 0x800), (Keys{{"id", "9"},
                                                {"lastlogintime", "9223372036854775807"},
                                                {"maxconnections", "1"},
                                                {"allowedip", "4294967295"}}));
    CSubscription subscription(5);
    EXPECT_EQ(Named(subscription, 0x5), (Keys{{"id", "5"}, {"userid", "4294967295"}, {"korserviceid", "4294967295"}}));
}

TEST(SdkSMRecords, UserSecretsAreWrittenOnlyWhenSetAndAsked)
{
    CApplianceUser user(2);
    using Keys = std::map<std::string, std::string>;
    EXPECT_EQ(Named(user, 0), (Keys{{"id", "2"}}));
    EXPECT_EQ(Named(user, 0x2000), (Keys{{"id", "2"}, {"utcmodifytime", "0"}, {"userdata", "<blob>"}}));
    std::strcpy(user.m_block.password, "secret");
    std::strcpy(user.m_httphash, "abc123");
    const Keys withSecrets = Named(user, 0x2000);
    EXPECT_EQ(withSecrets.at("password"), "secret");
    EXPECT_EQ(withSecrets.at("httphash"), "abc123");
    EXPECT_EQ(Named(user, 0x1FFF).count("password"), 0u);
}

TEST(SdkSMRecords, NamedReadingCutsNarrowsAndLeavesUnreadKeys)
{
    CParameters in;
    in.SetString("name", std::string(40, 'n'));
    in.SetUInt("connectionport", 70000);
    in.SetString("nickname", std::string(30, 'k'));
    in.SetUInt("userid", 77);
    in.SetUInt("korserviceid", 12);
    in.SetUInt("level", 3);
    in.SetString("description", std::string(60, 'd'));

    CKORService service(1);
    service.SerializeParameters(in, true);
    EXPECT_EQ(std::string(service.m_block.name), std::string(31, 'n'));
    EXPECT_EQ(service.m_block.connectionport, 4464);
    EXPECT_EQ(std::string(service.m_block.description), std::string(60, 'd'));

    CKORServiceUser serviceUser(1);
    serviceUser.m_block.level = 8;
    CParameters noLevel;
    noLevel.SetUInt("userid", 77);
    serviceUser.SerializeParameters(noLevel, true);
    EXPECT_EQ(serviceUser.m_block.level, 8);
    EXPECT_EQ(serviceUser.m_block.userid, 77u);
    serviceUser.SerializeParameters(in, true);
    EXPECT_EQ(serviceUser.m_block.level, 3);
    EXPECT_EQ(std::string(serviceUser.m_block.description), std::string(39, 'd'));

    CApplianceUser user(1);
    user.SerializeParameters(in, true);
    EXPECT_EQ(std::string(user.m_block.nickname), std::string(23, 'k'));

    CSubscription subscription(1);
    subscription.SerializeParameters(in, true);
    EXPECT_EQ(subscription.m_block.userid, 0xFFFFFFFFu);
    EXPECT_EQ(subscription.m_block.korserviceid, 12u);
}

TEST(SdkSMRecords, BinaryFormsHaveTheirSizesAndReadBack)
{
    struct SCase {
        const char* name;
        std::function<std::unique_ptr<CTTObject>()> make;
        size_t size;  // with empty user data, device name and data
    };
    const SCase cases[] = {
        {"service", [] { return std::make_unique<CKORService>(11); }, 416 + 8},
        {"service device", [] { return std::make_unique<CKORServiceDevice>(12); }, 48},
        {"service user", [] { return std::make_unique<CKORServiceUser>(13); }, 120},
        {"appliance user", [] { return std::make_unique<CApplianceUser>(14); }, 1394 + 8},
        {"subscription", [] { return std::make_unique<CSubscription>(15); }, 96},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = c.make();
        EXPECT_EQ(Written(*source).size(), c.size);
        auto target = c.make();
        EXPECT_TRUE(RoundTrip(*source, *target));
    }

    // Filled records survive a write and a read, the reserved bytes and user data included.
    CKORService service(21);
    service.m_block.reserved1[2] = 0x5A;
    service.m_block.reserved2[27] = 0xA5;
    service.m_block.latitude = -5;
    service.m_userData.SetString("k", "v");
    CKORService serviceCopy(0);
    EXPECT_TRUE(RoundTrip(service, serviceCopy));
    EXPECT_EQ(serviceCopy.m_block.id, 21u);
    char text[4] = "zz";
    EXPECT_TRUE(serviceCopy.GetUserData("k", text, sizeof text));
    EXPECT_STREQ(text, "v");
    EXPECT_FALSE(serviceCopy.GetUserData("absent", text, sizeof text));
    EXPECT_STREQ(text, "v");

    CApplianceUser user(22);
    std::strcpy(user.m_block.username, "anna");
    user.m_maxconnections = 0x0102;
    user.m_userData.SetString("seat", "3");
    CApplianceUser userCopy(0);
    EXPECT_TRUE(RoundTrip(user, userCopy));
    EXPECT_EQ(userCopy.m_maxconnections, 0x0102);
    EXPECT_STREQ(userCopy.m_block.username, "anna");

    CSubscription subscription(23);
    subscription.m_devicename = "phone";
    subscription.m_data = {1, 0, 2};
    CSubscription subscriptionCopy(0);
    EXPECT_TRUE(RoundTrip(subscription, subscriptionCopy));
    EXPECT_EQ(subscriptionCopy.m_data, subscription.m_data);
}

TEST(SdkSMRecords, ARecordLongerThanItsBodyLeavesTheObject)
{
    CApplianceUser user(1);
    std::strcpy(user.m_block.username, "kept");
    CMessage shortBody(0, 0, 0, 0x1000000);
    shortBody.WriteBlock(std::string(1000, 'x').data(), 1000);
    shortBody.Rewind();
    user.Serialize(shortBody, true);
    EXPECT_TRUE(shortBody.IsReadFailed());
    EXPECT_STREQ(user.m_block.username, "kept");

    CSubscription subscription(2);
    CMessage longLength(0, 0, 0, 0x1000000);
    longLength.WriteBlock(std::string(80, '\0').data(), 80);
    longLength.Write(uint32_t{0xFFFFFFF0});
    longLength.Rewind();
    subscription.Serialize(longLength, true);
    EXPECT_TRUE(longLength.IsReadFailed());
    EXPECT_EQ(subscription.m_block.id, 2u);
}

TEST(SdkSMRecords, ResetToDefaultsKeepsTheOtherFields)
{
    CKORService service(5);
    service.m_block.connectionport = 1;
    service.m_block.countryid = 276;
    service.m_block.flags = 9;
    std::strcpy(service.m_block.customerid, "c1");
    std::strcpy(service.m_block.name, "x");
    service.ResetToDefaults();
    EXPECT_EQ(service.m_block.connectionport, 30709);
    EXPECT_EQ(service.m_block.countryid, 528u);
    EXPECT_STREQ(service.m_block.name, "localhost");
    EXPECT_EQ(service.m_block.flags, 9u);
    EXPECT_STREQ(service.m_block.customerid, "c1");
    EXPECT_EQ(service.m_block.id, 5u);
}
