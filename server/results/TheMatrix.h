#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Expected.h"

namespace ravelo {

// The result-calculation action table: for the status word of a lap row, what the lap counts
// for (bit 1 a lap, 2 valid for best lap, 4 timed, 8 a pit stop). 360 words indexed by flag
// type (bits 16-18 of the status word), flag special (bits 19-21), calculation mode, validity
// class (bits 0-1, 3 read as 1) and pit bit (bit 11). The file "Config/ResultCalculation.config"
// in the shared data folder holds the words as little-endian u16 in index order, no header.
//
// Lives on the result manager's thread; no lock.
class CTheMatrix {
public:
    static constexpr int kWordCount = 360;
    static constexpr int kFileBytes = kWordCount * 2;
    static constexpr const char* kFileName = "Config/ResultCalculation.config";
    static constexpr uint16_t kCountsLap = 1;
    static constexpr uint16_t kValidForBest = 2;
    static constexpr uint16_t kTimed = 4;
    static constexpr uint16_t kCountsPitStop = 8;
    static constexpr uint32_t kNoPreviousRow = 0xFFFFFFFF;

    // Mode 0, set-best-in-pit off, every word 0 until Load.
    CTheMatrix() = default;
    virtual ~CTheMatrix() = default;

    // The built-in words: green and yellow under the normal, white and finish specials give 7, 0
    // and 5 for the validity classes 0, 1 and 2; everything else 0.
    static std::array<uint16_t, kWordCount> Defaults();
    // The word index of a status word; kWordCount for a flag type above 4 or a special above 3.
    int IndexOf(uint32_t status) const;

    // Defaults, then the file's words over them (a short file covers only its first words), then
    // the whole table written back to the file (created when missing, not truncated). A failed
    // write-back is the error, with the path; the table in memory serves either way.
    [[nodiscard]] Expected<void> Load(const std::string& sharedFolder);

    // The action word of status word a, given the status word b of the competitor's previous
    // lap row (kNoPreviousRow when there is none). A pit bit on either row or a previous row
    // under the warm-up flag takes away "valid for best lap" (the pit part unless
    // set-best-in-pit is on). A status word outside the table gives 0.
    uint16_t GetAction(uint32_t a, uint32_t b) const;

    uint16_t GetWord(int index) const { return m_words[static_cast<size_t>(index)]; }
    const std::array<uint16_t, kWordCount>& GetWords() const { return m_words; }
    void SetBestInPit(int on) { m_bestInPit = on; }
    int GetBestInPit() const { return m_bestInPit; }
    static std::string PathIn(const std::string& sharedFolder);

private:
    std::array<uint16_t, kWordCount> m_words{};
    uint8_t m_mode = 0;  // nothing changes it: the calculation uses mode 0
    int m_bestInPit = 0;
};

}  // namespace ravelo
