// The operating-system manager's records: every block against the goldens of os_manager.py (its
// value after construction, a sample read and written), the hardware layouts by version, the
// network record's change flag and named form, and the file-transfer records with their rate.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "sdk/appliance/OSFileTransfer.h"
#include "sdk/core/Parameters.h"
#include "tests/sdk/appliance/OSTestSupport.h"
#include "tests/sdk/support/RecordingConnection.h"
#include "tests/sdk/support/WireScript.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

struct SMade {
    std::unique_ptr<CTTObject> object;
    std::function<std::string()> block;
};

template <class T, class... A>
SMade Make(A... args)
{
    auto object = std::make_unique<T>(args...);
    T* raw = object.get();
    return {std::move(object),
            [raw] { return std::string(reinterpret_cast<const char*>(&raw->m_block), sizeof raw->m_block); }};
}

SMade MakeRecord(const std::string& name, uint32_t key)
{
    static const std::map<std::string, std::function<SMade(uint32_t)>> kinds = {
        {"COSDirectoryUsage", [](uint32_t k) { return Make<COSDirectoryUsage>(k); }},
        {"OSArbitration", [](uint32_t) { return Make<OSArbitration>(); }},
        {"COSInfo", [](uint32_t) { return Make<COSInfo>(); }},
        {"COSOpenVPNStatus", [](uint32_t) { return Make<COSOpenVPNStatus>(); }},
        {"OSHardware", [](uint32_t) { return Make<OSHardware>(); }},
        {"COSCoreDump", [](uint32_t k) { return Make<COSCoreDump>(0xFFFFFFFFu, k); }},
        {"COSBackup", [](uint32_t k) { return Make<COSBackup>(0xFFFFFFFFu, k); }},
        {"COSFirmware", [](uint32_t k) { return Make<COSFirmware>(0xFFFFFFFFu, k); }},
        {"COSBackupStatus", [](uint32_t) { return Make<COSBackupStatus>(); }},
        {"COSFirmwareStatus", [](uint32_t) { return Make<COSFirmwareStatus>(); }},
        {"COSLeapSecondsInfo", [](uint32_t) { return Make<COSLeapSecondsInfo>(); }},
        {"COSTimeSync", [](uint32_t) { return Make<COSTimeSync>(); }},
        {"COSTimeSyncInfo", [](uint32_t) { return Make<COSTimeSyncInfo>(); }},
        {"COSGPSInfo", [](uint32_t) { return Make<COSGPSInfo>(); }},
        {"COSNTPInfo", [](uint32_t) { return Make<COSNTPInfo>(); }},
        {"COSApplianceStatus", [](uint32_t) { return Make<COSApplianceStatus>(); }},
        {"COSNetwork", [](uint32_t) { return Make<COSNetwork>(); }},
        {"COSHostInfo", [](uint32_t) { return Make<COSHostInfo>(); }},
        {"COSOpenVPN", [](uint32_t) { return Make<COSOpenVPN>(); }},
    };
    const auto found = kinds.find(name);
    return found == kinds.end() ? SMade{} : found->second(key);
}

std::string Written(CTTObject& object, uint32_t version = 0x1000001)
{
    CMessage out(0, 0, 0, version);
    object.Serialize(out, false);
    return BodyBytes(out);
}

}  // namespace

TEST(SdkOSRecords, EveryBlockMatchesTheGoldens)
{
    const Json::Value goldens = OSGoldens();
    ASSERT_TRUE(goldens.isObject()) << "os_manager.py goldens gave nothing";
    ASSERT_EQ(goldens["records"].size(), 19u);
    for (const Json::Value& g : goldens["records"]) {
        const std::string name = g["class"].asString();
        SCOPED_TRACE(name);
        SMade made = MakeRecord(name, g["key"].asUInt());
        ASSERT_NE(made.object, nullptr);
        EXPECT_STREQ(made.object->GetTypeName(), g["type"].asCString());
        EXPECT_EQ(made.block().size(), g["size"].asUInt());
        EXPECT_EQ(Hex(made.block()), g["default"].asString());
        // The read form: the block (the list items' key words are the batch reader's), then texts.
        std::string input = FromHex(g["sample"].asString());
        for (const Json::Value& t : g["texts"])
            input += Le32(static_cast<uint32_t>(t.asString().size())) + t.asString();
        auto message = OSMessage(0, input);
        made.object->Serialize(*message, true);
        EXPECT_FALSE(message->IsReadFailed());
        EXPECT_TRUE(message->AtEnd());
        EXPECT_EQ(Hex(made.block()), g["sample"].asString());
        EXPECT_EQ(Hex(Written(*made.object)), g["written"].asString());
        if (g.isMember("written_legacy")) {
            EXPECT_EQ(Hex(Written(*made.object, 0x1000000)), g["written_legacy"].asString());
        }
    }
}

TEST(SdkOSRecords, ListItemsMatchTheGoldens)
{
    const Json::Value goldens = OSGoldens();
    ASSERT_EQ(goldens["lists"].size(), 3u);
    for (const Json::Value& g : goldens["lists"]) {
        SCOPED_TRACE(g["kind"].asString());
        COSComm comm(nullptr);
        comm.OnMessage(OSMessage(g["id"].asUInt(), FromHex(g["body"].asString())).release());
        for (const Json::Value& item : g["items"]) {
            const uint32_t id = item["id"].asUInt();
            std::string block;
            std::vector<std::string> texts;
            if (auto* dump = comm.GetCoreDumpContainer().Find(id))
                block.assign(reinterpret_cast<const char*>(&dump->m_block), sizeof dump->m_block);
            if (auto* backup = comm.GetBackupContainer().Find(id))
                block.assign(reinterpret_cast<const char*>(&backup->m_block), sizeof backup->m_block);
            if (auto* firmware = comm.GetFirmwareContainer().Find(id)) {
                block.assign(reinterpret_cast<const char*>(&firmware->m_block), sizeof firmware->m_block);
                texts = {firmware->m_text1, firmware->m_text2};
            }
            EXPECT_EQ(Hex(block), item["block"].asString()) << id;
            std::vector<std::string> expected;
            for (const Json::Value& t : item["texts"])
                expected.push_back(t.asString());
            EXPECT_EQ(texts, expected);
        }
    }
}

TEST(SdkOSRecords, WrittenSizesOfTheKeyedForms)
{
    COSDirectoryUsage usage(3);
    const std::string bytes = Written(usage);
    ASSERT_EQ(bytes.size(), 276u);
    EXPECT_EQ(bytes.substr(0, 8), Le32(3) + Le32(3));
    COSDirectoryUsage back(99);
    auto message = OSMessage(0, bytes.substr(4));
    back.Serialize(*message, true);
    EXPECT_EQ(back.m_block.key, 3u);
    EXPECT_EQ(std::memcmp(&back.m_block, &usage.m_block, sizeof usage.m_block), 0);

    COSFirmware firmware(0xFFFFFFFF, 5);
    EXPECT_EQ(Written(firmware).size(), 8u + 56u + 4u + 4u);
}

TEST(SdkOSRecords, HardwareCarriesOneByteUpToTheFirstVersion)
{
    struct SCase {
        uint32_t version;
        uint64_t before;
        std::string slot;
        uint64_t after;
        std::string written;
    };
    const SCase cases[] = {
        {0x1000000, 0x0105, "0709000000000000", 0x0107, "0500000000000000"},
        {0x1000000, 0x1234, "5600000000000000", 0x1256, "3400000000000000"},
        {0x1000001, 0x0105, "0709000000000000", 0x0907, "0501000000000000"},
        {0x1000001, 0x1234, "efcdab8967452301", 0x0123456789ABCDEF, "3412000000000000"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.slot);
        OSHardware hardware;
        hardware.m_block = c.before;
        EXPECT_EQ(Hex(Written(hardware, c.version)), c.written);
        auto message = OSMessage(0x2006D, FromHex(c.slot), c.version);
        hardware.Serialize(*message, true);
        EXPECT_EQ(hardware.m_block, c.after);
    }
}

TEST(SdkOSRecords, NetworkSettingsChangeOnlyWithFlagsOrAddresses)
{
    struct SCase {
        const char* what;
        std::function<void(SNetworkBlock&)> change;
        bool changed;
    };
    const SCase cases[] = {
        {"the same block", [](SNetworkBlock&) {}, false},
        {"a proxy host", [](SNetworkBlock& b) { std::strcpy(b.proxyhostname, "proxy.example"); }, false},
        {"a proxy port and user", [](SNetworkBlock& b) { b.proxyport = 8080, std::strcpy(b.proxyusername, "u"); },
         false},
        {"DHCP off", [](SNetworkBlock& b) { b.flags = 0; }, true},
        {"an address", [](SNetworkBlock& b) { b.gateway = 0x0101A8C0; }, true},
        {"the DNS server", [](SNetworkBlock& b) { b.dnsserver = 0x08080808; }, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        COSNetwork network;
        SNetworkBlock block;
        block.ipaddress = 0x0A00000A;
        network.m_block = block;
        c.change(block);
        auto message = OSMessage(0x20033, std::string(reinterpret_cast<const char*>(&block), sizeof block));
        network.Serialize(*message, true);
        EXPECT_EQ(network.m_settingsChanged, c.changed);
    }
}

TEST(SdkOSRecords, NetworkNamedFormResolvesAndCuts)
{
    COSNetwork network;
    network.m_block.flags = 0x6;
    network.m_block.proxyport = 3128;
    CParameters in;
    in.SetString("dhcpactive", "1");
    in.SetString("ipaddress", "127.0.0.1");
    in.SetString("networkmask", "localhost");
    in.SetString("gateway", "no host");  // refused before any lookup
    in.SetString("proxyusername", std::string(40, 'u'));
    in.SetString("proxypassword", "pw-secret");
    network.SerializeParameters(in, true);
    EXPECT_EQ(network.m_block.flags, 1u);
    EXPECT_EQ(network.m_block.ipaddress, 0x0100007Fu);
    EXPECT_EQ(network.m_block.networkmask, 0x0100007Fu);
    EXPECT_EQ(network.m_block.gateway, 0u);
    EXPECT_EQ(network.m_block.dnsserver, 0u);    // absent: the empty text resolves to nothing
    EXPECT_EQ(network.m_block.proxyport, 3128);  // absent: kept
    EXPECT_EQ(std::string(network.m_block.proxyusername), std::string(31, 'u'));

    CParameters out;
    network.SerializeParameters(out, false);
    EXPECT_EQ(out.GetValue("dhcpactive"), "1");
    EXPECT_EQ(out.GetValue("ipaddress"), "127.0.0.1");
    EXPECT_EQ(out.GetValue("gateway"), "0.0.0.0");
    EXPECT_EQ(out.GetValue("proxyport"), "3128");
    EXPECT_EQ(out.GetValue("proxypassword"), "pw-secret");

    // The client reports the record without writing its password anywhere.
    COSComm comm(nullptr);
    const std::string lines = SdkLines([&] {
        comm.OnMessage(OSMessage(0x20032, std::string(reinterpret_cast<const char*>(&network.m_block), 152)).release());
        comm.OnMessage(OSMessage(0x20032, "cut").release());
    });
    EXPECT_NE(lines.find("is dropped"), std::string::npos);
    EXPECT_EQ(lines.find("pw-secret"), std::string::npos);
    ASSERT_NE(comm.GetNetwork(), nullptr);
    EXPECT_STREQ(comm.GetNetwork()->m_block.proxypassword, "pw-secret");
}

TEST(SdkOSRecords, RateWindowOverTheLastChunks)
{
    struct SCase {
        const char* what;
        std::vector<std::pair<int64_t, uint32_t>> samples;
        uint64_t left;
        uint32_t rate;
        int64_t remaining;
    };
    const SCase cases[] = {
        {"one sample", {{5000000, 1000}}, 4000, 0, -1},
        {"two samples 1 s apart", {{5000000, 1000}, {6000000, 1000}}, 4000, 2000, 2000000},
        {"nothing left", {{5000000, 1000}, {6000000, 1000}}, 0, 2000, 0},
        // 41 samples: the first has left the window, so the span is 39 s of 40 × 100 bytes.
        {"past the window", {}, 1000, 102, 9000000},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTransferRateWindow window;
        int64_t result = 0;
        if (c.samples.empty()) {
            for (int i = 0; i < 41; ++i)
                result = window.Update(100, 1000000 * (i + 1), c.left);
        }
        for (const auto& [time, bytes] : c.samples)
            result = window.Update(bytes, time, c.left);
        EXPECT_EQ(window.GetRate(), c.rate);
        EXPECT_EQ(result, c.remaining);
        EXPECT_EQ(window.GetRemainingTime(), c.remaining < 0 ? CTransferRateWindow::kUnknown : c.remaining);
    }
}

TEST(SdkOSRecords, DownloadLandsWholeOrNotAtAll)
{
    TempFolder folder("os-download");
    std::string data(1 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    WriteWholeFile(folder.File("source"), data);
    {
        COSFileDownload download(1, data.size(), folder.File("part"), folder.File("final"));
        ASSERT_TRUE(download.IsOpen());
        for (size_t at = 0; at < data.size(); at += 4096 * 3)
            ASSERT_TRUE(download.WriteChunk(reinterpret_cast<const uint8_t*>(data.data()) + at,
                                            static_cast<uint32_t>(std::min<size_t>(4096 * 3, data.size() - at))));
        const uint8_t extra = 0;
        EXPECT_FALSE(download.WriteChunk(&extra, 1));  // past the total
        EXPECT_EQ(download.m_transferred, data.size());
        EXPECT_TRUE(download.Close());
        EXPECT_FALSE(download.Close());
        EXPECT_FALSE(download.WriteChunk(&extra, 1));
    }
    std::string output;
    EXPECT_EQ(RunCommand("cmp " + folder.File("source") + " " + folder.File("final"), output), 0) << output;
    EXPECT_FALSE(std::ifstream(folder.File("part")).good());

    {
        COSFileDownload unfinished(2, 100, folder.File("part2"), folder.File("final2"));
        ASSERT_TRUE(unfinished.WriteChunk(reinterpret_cast<const uint8_t*>(data.data()), 60));
        EXPECT_FALSE(unfinished.WriteChunk(reinterpret_cast<const uint8_t*>(data.data()), 41));
        EXPECT_EQ(unfinished.m_transferred, 60u);
        EXPECT_TRUE(std::ifstream(folder.File("part2")).good());
    }
    EXPECT_FALSE(std::ifstream(folder.File("part2")).good());
    EXPECT_FALSE(std::ifstream(folder.File("final2")).good());
}

TEST(SdkOSRecords, UploadReadsWithinItsSize)
{
    TempFolder folder("os-upload");
    WriteWholeFile(folder.File("file"), std::string(100, 'x'));
    COSFileUpload upload(3, folder.File("file"), 100, 10);
    uint8_t buffer[16] = {};
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(upload.ReadChunk(buffer, 10));
    ASSERT_TRUE(upload.ReadChunk(buffer, 5));
    EXPECT_FALSE(upload.ReadChunk(buffer, 10));  // 5 left
    EXPECT_EQ(upload.m_transferred, 95u);
    ASSERT_TRUE(upload.ReadChunk(buffer, 5));
    EXPECT_EQ(upload.m_transferred, 100u);
    COSFileUpload missing(4, folder.File("none"), 10, 10);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.ReadChunk(buffer, 1));
}
