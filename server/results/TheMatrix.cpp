/*
 * Looks up a 16-bit action word for a status word in a table that is kept as a file under the
 * shared folder. Load fills the table from the defaults, lays the file's words over them and
 * writes the whole table back. GetAction finds the word through IndexOf and then masks it by pit
 * and flag state. The mode is read at each lookup, so changing it selects other words without a
 * reload.
 */
#include "server/results/TheMatrix.h"

#include <cerrno>
#include <cstring>

#include "framework/kernel/FileHelpers.h"
#include "platform/Folders.h"

namespace ravelo {

namespace {

constexpr int kModes = 3;
constexpr int kClasses = 3;
constexpr int kSpecials = 4;
constexpr int kFlagTypes = 5;
constexpr int kBlockWords = kModes * kClasses * 2;  // one flag type and special
constexpr uint16_t kPattern[kClasses] = {7, 0, 5};  // normal, deleted, not counting normally

constexpr uint32_t kPitBit = 1u << 11;

// Both fields are three bits wide, so they can hold values beyond the table; IndexOf has to reject
// those.
uint32_t FlagType(uint32_t status) { return (status >> 16) & 7; }
uint32_t FlagSpecial(uint32_t status) { return (status >> 19) & 7; }

std::string ErrorText(int code) { return std::strerror(code); }

}  // namespace

std::array<uint16_t, CTheMatrix::kWordCount> CTheMatrix::Defaults()
{
    std::array<uint16_t, kWordCount> words{};
    for (int type : {1, 2}) {
        for (int special = 0; special < 3; ++special) {
            const int block = (type * kSpecials + special) * kBlockWords;
            // Neighbouring words differ only in the pit bit, so i / 2 within each six is the
            // validity: i = 3 gives 1, deleted, pattern 0. Blocks not visited here stay 0.
            for (int i = 0; i < kBlockWords; ++i)
                words[static_cast<size_t>(block + i)] = kPattern[(i % 6) / 2];
        }
    }
    return words;
}

std::string CTheMatrix::PathIn(const std::string& sharedFolder) { return platform::JoinPath(sharedFolder, kFileName); }

int CTheMatrix::IndexOf(uint32_t status) const
{
    const uint32_t type = FlagType(status);
    const uint32_t special = FlagSpecial(status);
    if (type >= kFlagTypes || special >= kSpecials)
        return kWordCount;
    uint32_t validity = status & 3;
    if (validity == 3)
        validity = 1;
    const uint32_t pit = (status & kPitBit) != 0 ? 1 : 0;
    // Status 0x110801 is type 1, special 2, validity 1 with the pit bit; in mode 0 that is 1 + 2 +
    // 0 + 36 + 72 = 111. The strides must match the block layout in Defaults.
    return static_cast<int>(pit + 2 * validity + 6 * m_mode + 18 * special + 72 * type);
}

Expected<void> CTheMatrix::Load(const std::string& sharedFolder)
{
    m_words = Defaults();
    const std::string path = PathIn(sharedFolder);
    uint8_t bytes[kFileBytes] = {};
    int handle = kInvalidFile;
    if (OpenFileForRead(handle, path) == 0) {
        const int64_t got = ReadFromFile(handle, bytes, sizeof bytes);
        // Low byte first; an odd last byte is dropped, so 5 bytes replace two words.
        CloseFile(handle);
        // A short file replaces only the words it covers whole.
        for (int64_t i = 0; i + 1 < got; i += 2)
            m_words[static_cast<size_t>(i / 2)] = static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    for (int i = 0; i < kWordCount; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(m_words[static_cast<size_t>(i)] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(m_words[static_cast<size_t>(i)] >> 8);
    }
    std::string error;
    // From here on a failure is reported, but m_words already holds the merged table.
    if (!platform::CreateFolderLevels(platform::JoinPath(platform::JoinPath(sharedFolder, "Config"), ""), error))
        return Unexpected("cannot make the folder of " + path + ": " + error);
    const int opened = OpenFileForWrite(handle, path, false);
    if (opened != 0)
        return Unexpected(opened, "cannot open " + path + " for writing: " + ErrorText(opened));
    const bool written = WriteToFile(handle, bytes, sizeof bytes) == kFileBytes;
    const int flushed = FlushFile(handle);
    // Closed even after a failed write or flush, so the handle is released before the results are
    // judged.
    const int closed = CloseFile(handle);
    if (!written || flushed != 0 || closed != 0)
        return Unexpected("cannot write " + path);
    return {};
}

uint16_t CTheMatrix::GetAction(uint32_t a, uint32_t b) const
{
    const int index = IndexOf(a);
    if (index >= kWordCount)
        return 0;
    uint16_t word = m_words[static_cast<size_t>(index)];
    // The pit bit of either status is enough here, while a alone picks the word.
    if (((a | b) & kPitBit) != 0 && m_bestInPit == 0)
        word &= static_cast<uint16_t>(~kValidForBest);
    if (FlagType(b) == 0)
        word &= static_cast<uint16_t>(~kValidForBest);
    return word;
}

}  // namespace ravelo
