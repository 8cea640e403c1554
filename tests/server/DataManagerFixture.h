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

#include "framework/data/BaseField.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TTLogWriter.h"
#include "server/DataManager.h"
#include "tests/support/BoundModule.h"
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
    return RunCommand("sqlite3 -batch -noheader '" + database + "' \"" + statement + "\"");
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

// The bytes of a buffer or message.
inline std::string BytesOf(const CTTBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// A full data set (message 3) as far as this data manager fills it: the captions of the four
// field lists in kind order, and whether every later list follows empty up to the exact end.
struct SFullDataSet {
    std::vector<std::vector<std::string>> captions;
    bool restEmpty = false;
};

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
    // Tracks, events, runs, merges, translations, championships, notifications, and the
    // settings' texts and blocks.
    bool empty = true;
    for (int i = 0; i < 9; ++i) {
        uint32_t count = 1;
        buffer.Read(count);
        empty = empty && count == 0;
    }
    set.restEmpty = empty && !buffer.IsReadFailed() && buffer.GetRemaining() == 0;
    return set;
}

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
