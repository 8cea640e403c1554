#pragma once
// What the data manager tests share: a log writer that keeps what it is given, the sqlite3
// program on a store file, little-endian byte building for hand-made records, and a data manager
// bound to a stand-in container on a temporary shared folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/data/BaseChampionship.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRange.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TTLogWriter.h"
#include "server/DataManager.h"
#include "tests/server/RecordHex.h"
#include "tests/support/BoundModule.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {

struct SLogLine {
    std::string label;
    std::string text;
    uint8_t priority;
    uint32_t code;
};

class RecordingLog : public CTTLogWriter {
public:
    void WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t code) override
    {
        lines.push_back({label, text, priority, code});
    }
    std::vector<SLogLine> With(const std::string& label) const
    {
        std::vector<SLogLine> found;
        for (const SLogLine& line : lines)
            if (line.label == label)
                found.push_back(line);
        return found;
    }
    std::vector<SLogLine> lines;
};

// The output of a command line (its standard error discarded).
inline std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            output.append(chunk, n);
        ::pclose(pipe);
    }
    return output;
}

// sqlite3 on the file with one statement; the rows, one a line.
inline std::string Sqlite(const std::string& database, const std::string& statement)
{
    // A lock the server holds for a moment is waited for.
    return RunCommand("sqlite3 -batch -noheader -cmd '.timeout 5000' '" + database + "' \"" + statement + "\"");
}

// Little-endian bytes of hand-made records.
class Bytes {
public:
    Bytes& U8(uint8_t v)
    {
        m_bytes.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& U16(uint16_t v) { return Little(v, 2); }
    Bytes& U32(uint32_t v) { return Little(v, 4); }
    Bytes& U64(uint64_t v) { return Little(v, 8); }
    Bytes& Text(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        m_bytes += text;
        return *this;
    }
    const std::string& Get() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    Bytes& Little(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    std::string m_bytes;
};

// An object's buffer form, and a 32-bit value, as the hex payload of a client program's step.
using records::FormHex;
using records::U32Hex;

// A field record of "FieldInfo.data" in the layout of the version.
inline Bytes& FieldRecord(Bytes& bytes, const std::string& caption, const std::string& key,
                          uint32_t version = 0x050D0000)
{
    bytes.U32(0).Text(caption);
    if (version >= 0x01000000)
        bytes.Text(key).U32(50);
    bytes.U8(100).U8(0).U32(0);
    if (version > 0x03000192)
        bytes.U8(0);
    return bytes.U32(0);
}

// A whole "FieldInfo.data" with n fields "F<i>" of the version.
inline std::string FieldFile(uint32_t version, int n)
{
    Bytes bytes;
    bytes.U32(version).U32(static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i)
        FieldRecord(bytes, "F" + std::to_string(i), "lgKey" + std::to_string(i), version);
    return bytes.Get();
}

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// A buffer holding the bytes, its read position at the start.
inline std::unique_ptr<CTTBuffer> BufferOf(const std::string& bytes)
{
    auto buffer = std::make_unique<CTTBuffer>(16);
    buffer->WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    buffer->SetPosition(0);
    return buffer;
}

// A full data set (message 3): the captions of the four field lists in kind order, the tracks
// (with their children), events, runs (with the number of their ranges) and merges as "<id hex>
// <name>", the translations, championships, notifications and settings, and whether the later
// lists are empty.
struct SFullDataSet {
    std::vector<std::vector<std::string>> captions;
    std::vector<std::string> tracks;
    std::vector<std::string> events;
    std::vector<std::string> merges;
    std::vector<std::string> runs;
    std::vector<uint32_t> runRanges;
    // "<run id> <begin>-<end> ..." per run, the id in hex.
    std::vector<std::string> ranges;
    uint32_t timelines = 0;
    uint32_t sections = 0;
    uint32_t trackRecords = 0;
    // "<transponder> <text>", "<id> <name>", "<id> <flags> <text>".
    std::vector<std::string> translations;
    std::vector<std::string> championships;
    std::vector<std::string> notifications;
    CParameters settings;
    // No translations, championships or notifications, and nothing after the settings.
    bool restEmpty = false;
};

inline std::string IdAndName(uint32_t id, const std::string& name)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X ", static_cast<unsigned>(id));
    return text + name;
}

inline SFullDataSet ReadFullDataSet(const std::string& bytes)
{
    SFullDataSet set;
    CTTBuffer buffer(16);
    buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    buffer.SetPosition(0);
    for (int kind = 0; kind < 4; ++kind) {
        uint32_t count = 0;
        buffer.Read(count);
        std::vector<std::string> captions;
        for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
            CBaseField field;
            field.Serialize(buffer, true);
            captions.push_back(field.m_firstText);
        }
        set.captions.push_back(captions);
    }
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        CBaseTrack track;
        buffer.Read(track.m_id);
        track.Serialize(buffer, true);
        set.tracks.push_back(IdAndName(track.m_id, track.m_name));
        uint32_t children = 0;
        buffer.Read(children);
        set.timelines += children;
        for (uint32_t k = 0; k < children && !buffer.IsReadFailed(); ++k) {
            CBaseTimeline timeline;
            buffer.Read(timeline.m_id);
            timeline.Serialize(buffer, true);
        }
        buffer.Read(children);
        set.sections += children;
        for (uint32_t k = 0; k < children && !buffer.IsReadFailed(); ++k) {
            CBaseSection section;
            buffer.Read(section.m_uniqueId);
            section.Serialize(buffer, true);
        }
        buffer.Read(children);
        set.trackRecords += children;
        for (uint32_t k = 0; k < children && !buffer.IsReadFailed(); ++k) {
            CBaseTrackRecord record;
            buffer.Read(record.m_id);
            record.Serialize(buffer, true);
        }
    }
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        CBaseEvent event;
        buffer.Read(event.m_id);
        event.Serialize(buffer, true);
        set.events.push_back(IdAndName(event.m_id, event.m_name));
    }
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        CBaseRun run;
        buffer.Read(run.m_id);
        run.Serialize(buffer, true);
        set.runs.push_back(IdAndName(run.m_id, run.m_name));
        uint32_t ranges = 0;
        buffer.Read(ranges);
        set.runRanges.push_back(ranges);
        std::string text = IdAndName(run.m_id, "");
        text.pop_back();
        for (uint32_t k = 0; k < ranges && !buffer.IsReadFailed(); ++k) {
            CBaseRange range;
            range.Serialize(buffer, true);
            text += " " + std::to_string(range.m_begin) + "-" + std::to_string(range.m_end);
        }
        set.ranges.push_back(text);
    }
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        CBaseMerge merge;
        buffer.Read(merge.m_id);
        merge.Serialize(buffer, true);
        set.merges.push_back(IdAndName(merge.m_id, merge.m_name));
    }
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        CBaseTxTranslation translation;
        buffer.Read(translation.m_id);
        translation.Serialize(buffer, true);
        set.translations.push_back(std::to_string(translation.m_id) + " " + translation.m_text);
    }
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        CBaseChampionship championship;
        buffer.Read(championship.m_id);
        championship.Serialize(buffer, true);
        set.championships.push_back(std::to_string(championship.m_id) + " " + championship.m_secondText);
    }
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        CBaseNotification notification;
        buffer.Read(notification.m_id);
        notification.Serialize(buffer, true);
        set.notifications.push_back(std::to_string(notification.m_id) + " " + std::to_string(notification.m_flags) +
                                    " " + notification.m_text);
    }
    set.settings.Serialize(buffer, true);
    set.restEmpty = set.translations.empty() && set.championships.empty() && set.notifications.empty() &&
                    !buffer.IsReadFailed() && buffer.GetRemaining() == 0;
    return set;
}

// The id and transponder of a record of the bytes of "Passings.data" (a 4-byte header, then one
// 60-byte record per passing); the record must be in the bytes.
struct SStoredPassing {
    uint32_t id = 0;
    uint32_t transponder = 0;
};
inline SStoredPassing StoredPassing(const std::string& file, size_t index)
{
    CTTBuffer record(60);
    record.WriteRaw(file.data() + 4 + 60 * index, 60);
    record.SetPosition(0);
    SStoredPassing stored;
    uint8_t bits = 0;
    uint32_t unused = 0;
    record.Read(stored.id).Read(bits).Read(unused).Read(unused).Read(unused).Read(stored.transponder);
    return stored;
}

// "<id> <transponder> <competitor> <driver>" of each passing of a 112, 113 or 114 payload.
inline std::vector<std::string> PassingsOf(const std::string& payload)
{
    CTTBuffer buffer(16);
    buffer.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
    buffer.SetPosition(0);
    uint32_t runId = 0;
    uint32_t count = 0;
    buffer.Read(runId).Read(count);
    std::vector<std::string> found;
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        CBasePassing passing;
        buffer.Read(passing.m_id);
        passing.Serialize(buffer, true);
        found.push_back(std::to_string(passing.m_id) + " " + std::to_string(passing.GetTransponder()) + " " +
                        std::to_string(static_cast<int32_t>(passing.m_competitorId)) + " " +
                        std::to_string(passing.m_driver));
    }
    return found;
}

// What a data manager on a fresh folder holds in its lists.
inline const std::vector<std::string> kFreshTracks = {"00000000 Def@ult Track Properties"};
inline const std::vector<std::string> kFreshEvents = {"80000000 Competitor Database"};
inline const std::vector<std::string> kFreshRuns = {"40000000 Def@ult Run Properties"};

// A data manager on its own shared folder, bound to a stand-in container that records what it
// sends. Start() runs its start as the container would.
class DataManagerHarness {
public:
    static constexpr uint32_t kKernel = 4242;
    static constexpr int64_t kComputer = 0x0000A1B2C3D4E5F6ll;

    DataManagerHarness() { Make(); }
    ~DataManagerHarness()
    {
        manager.reset();
        if (::testing::Test::HasFailure()) {
            folder.Keep();
            std::fprintf(stderr, "kept for inspection: %s\n", folder.Path().c_str());
        }
    }
    DataManagerHarness(const DataManagerHarness&) = delete;
    DataManagerHarness& operator=(const DataManagerHarness&) = delete;

    void Make()
    {
        manager.reset();
        manager = std::make_unique<CDataManager>(Shared());
        sent.Clear();
        sent.Bind(*manager, CDataManager::kModuleId, kKernel, kComputer);
    }
    // A fresh module on the same folder, as after a restart.
    void Restart()
    {
        Make();
        Start();
    }
    void Start() { manager->OnInitialize(); }

    // The shared data folder, with its trailing separator.
    std::string Shared() const { return folder.Path() + "/"; }
    std::string Data() const { return Shared() + "Data/"; }
    std::string Backup() const { return Data() + "Backup/"; }

    // A request from a client module, the payload given.
    static std::unique_ptr<CMessage> Request(uint16_t type, uint16_t fromModule, const std::string& payload = {})
    {
        auto msg = std::make_unique<CMessage>(type, CDataManager::kModuleId, kKernel, kComputer);
        msg->SetSource(fromModule, 77, 0x00000000001234ll);
        msg->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        msg->Rewind();
        return msg;
    }
    // Handles the request; the reply (may be null).
    std::unique_ptr<CMessage> Handle(CMessage& request)
    {
        return std::unique_ptr<CMessage>(manager->HandleMessage(&request));
    }
    // The texts logged under the category, in order.
    std::vector<std::string> Logged(const std::string& label) const
    {
        std::vector<std::string> texts;
        for (const CLogItem& item : sent.LogItems())
            if (item.GetLabel() == label)
                texts.push_back(item.GetMessage());
        return texts;
    }
    void Subscribe(uint16_t fromModule)
    {
        auto request = Request(DATA_SUBSCRIBE, fromModule, Bytes().U32(1).U32(CDataManager::kProtocol).Get());
        Handle(*request);
    }

    TempFolder folder{"dm"};
    SentMessages sent;
    std::unique_ptr<CDataManager> manager;
};

}  // namespace ravelo::test
