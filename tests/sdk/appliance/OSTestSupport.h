/*
 * Builds messages that look as if module 2 had sent them, and turns what a client reports about
 * them into short lines of text. A test composes a body from Le32 words and raw bytes, wraps it
 * with OSMessage or takes OSGreeting, and hands the released pointer to the client's OnMessage.
 * The client then calls its observer, and OSRecorder appends one line per call, so order, change
 * kind and request id can be compared as one string. The record contents are left out of the lines
 * and have to be read through the client's getters.
 */
#pragma once
// What the tests of the operating-system manager's client share: messages as module 2 sends them,
// an observer that writes down every report, and the goldens of os_manager.py.

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/appliance/OSComm.h"
#include "sdk/core/AvailableService.h"
#include "tests/sdk/support/ScriptJson.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Command.h"

namespace ravelo::test {

// The source address of these messages. A client that has handled a greeting takes it as its
// connection id and addresses what it sends to module 2 there.
inline constexpr uint32_t kOSContext = 7;

// A message of id from module 2 with body (bytes), version and request id.
inline std::unique_ptr<quelto::CMessage> OSMessage(uint32_t id, const std::string& body = {},
                                                   uint32_t version = 0x1000001, uint32_t requestId = 0)
{
    // The message is owned here only until the caller releases it into OnMessage, which takes a
    // raw pointer.
    auto message = std::make_unique<quelto::CMessage>(id, 0, 0, version);
    message->SetSource(quelto::kOSManagerModule, kOSContext);
    message->SetRequestId(requestId);
    message->WriteBlock(body.data(), body.size());
    // Must follow the write, so that the client reads the body from its first byte.
    message->Rewind();
    return message;
}

// Copies the value's own bytes, which gives the little-endian form on a little-endian host: 5
// becomes 05 00 00 00.
inline std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The greeting: text, word, flag; the context as connection id.
inline std::unique_ptr<quelto::CMessage> OSGreeting()
{
    // Eleven bytes: the length 2, the two letters, the word 5 and a single flag byte. The text has
    // no terminator; its length alone ends it.
    return OSMessage(0x20001, Le32(2) + "os" + Le32(5) + std::string(1, '\1'));
}

// Every report as one line: "<slot> <kind> <request id> <list size or record address kind>".
class OSRecorder : public quelto::COSCommObserver {
public:
    // In order of arrival. Nothing here empties it, so a test clears it between steps.
    std::vector<std::string> events;

    // Each line ends in a semicolon, the last one too: a lone greeting gives "ready;", and no
    // report at all gives an empty string.
    std::string Joined() const
    {
        std::string all;
        for (const std::string& e : events)
            all += e + ";";
        return all;
    }
    void Add(const std::string& e) { events.push_back(e); }
    static std::string N(uint32_t v) { return std::to_string(v); }
    // Tells a report that brings a record from one that says it is gone; the content is not looked
    // at.
    static const char* Held(const void* p) { return p == nullptr ? "null" : "rec"; }

    void OnReady() override { Add("ready"); }
    void OnReset() override { Add("reset"); }
    // The port is printed in decimal, so 0x50 on the wire shows as 80.
    void OnServiceAdded(quelto::CAvailableService& s) override { Add("service+ " + s.m_name + " " + N(s.m_port)); }
    void OnServiceRemoved(quelto::CAvailableService& s) override { Add("service- " + s.m_name); }
    void OnStateWordsReceived(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override
    {
        Add("words " + N(a) + " " + N(b) + " " + N(c) + " " + N(d));
    }
    void OnStateWordsCleared() override { Add("words cleared"); }
    void OnModuleNotice() override { Add("notice"); }
    // The last number is the size of the list handed over, not of the container: one backup added
    // to two held ones gives "backups 1 <request> 1". The kinds seen in the tests are 0 for a full
    // list, 1 added, 2 changed, 3 deleted and 4 cleared.
    void OnBackupsChanged(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::COSBackup>& l) override
    {
        Add("backups " + N(k) + " " + N(r) + " " + N(l.GetCount()));
    }
    void OnCoreDumpsChanged(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::COSCoreDump>& l) override
    {
        Add("coredumps " + N(k) + " " + N(r) + " " + N(l.GetCount()));
    }
    void OnFirmwaresChanged(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::COSFirmware>& l) override
    {
        Add("firmwares " + N(k) + " " + N(r) + " " + N(l.GetCount()));
    }
    // This callback has no request id, so its line has one number only.
    void OnApplianceStatusChanged(uint32_t k, quelto::COSApplianceStatus* p) override
    {
        Add("appliance " + N(k) + " " + Held(p));
    }
    void OnBackupStatusChanged(uint32_t k, quelto::COSBackupStatus* p) override
    {
        Add("backupstatus " + N(k) + " " + Held(p));
    }
    void OnFirmwareStatusChanged(uint32_t k, quelto::COSFirmwareStatus* p) override
    {
        Add("firmwarestatus " + N(k) + " " + Held(p));
    }
    // Only the request id: "directory 0" means request 0, not an empty directory.
    void OnDirectoryUsageReceived(uint32_t r) override { Add("directory " + N(r)); }
    void OnHostInfoReceived(uint32_t k, uint32_t r, quelto::COSHostInfo*) override { Add("host " + N(k) + " " + N(r)); }
    void OnNetworkReceived(uint32_t k, uint32_t r, quelto::COSNetwork*) override
    {
        Add("network " + N(k) + " " + N(r));
    }
    void OnOpenVPNReceived(uint32_t k, uint32_t r, quelto::COSOpenVPN*) override { Add("vpn " + N(k) + " " + N(r)); }
    void OnOpenVPNStatusReceived(uint32_t k, uint32_t r, quelto::COSOpenVPNStatus*) override
    {
        Add("vpnstate " + N(k) + " " + N(r));
    }
    // Has its own word, so that a record of the second VPN reported in the first one's slot shows
    // up as a different line.
    void OnSecondOpenVPNReceived(uint32_t k, uint32_t r, quelto::COSOpenVPN*) override
    {
        Add("vpn2 " + N(k) + " " + N(r));
    }
    void OnSecondOpenVPNStatusReceived(uint32_t k, uint32_t r, quelto::COSOpenVPNStatus*) override
    {
        Add("vpnstate2 " + N(k) + " " + N(r));
    }
    void OnArbitrationReceived(uint32_t k, uint32_t r, quelto::OSArbitration*) override
    {
        Add("arbitration " + N(k) + " " + N(r));
    }
    void OnHardwareReceived(uint32_t k, uint32_t r, quelto::OSHardware*) override
    {
        Add("hardware " + N(k) + " " + N(r));
    }
    // Kind, request id and presence together: a cleared setting reads "timesync 4 0 null".
    void OnTimeSyncChanged(uint32_t k, uint32_t r, quelto::COSTimeSync* p) override
    {
        Add("timesync " + N(k) + " " + N(r) + " " + Held(p));
    }
    void OnInfoReceived(uint32_t r, quelto::COSInfo*) override { Add("info " + N(r)); }
    void OnLeapSecondsChanged(uint32_t k, quelto::COSLeapSecondsInfo* p) override
    {
        Add("leap " + N(k) + " " + Held(p));
    }
    void OnTimeSyncInfoChanged(uint32_t k, quelto::COSTimeSyncInfo* p) override
    {
        Add("syncinfo " + N(k) + " " + Held(p));
    }
    void OnGPSInfoChanged(uint32_t k, quelto::COSGPSInfo* p) override { Add("gps " + N(k) + " " + Held(p)); }
    void OnNTPInfoChanged(uint32_t k, quelto::COSNTPInfo* p) override { Add("ntp " + N(k) + " " + Held(p)); }
};

// The goldens of the OS manager's records (records.py os; null on failure).
inline Json::Value OSGoldens() { return ScriptJson("records.py", "os"); }

}  // namespace ravelo::test
