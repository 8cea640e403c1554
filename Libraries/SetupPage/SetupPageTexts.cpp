#include "Libraries/SetupPage/SetupPageTexts.h"

#include <string_view>

#include "framework/data/DataLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kTexts[] = {
    {"lgobsLabel_ReorderStatus_Unknown", "Cannot reorder timelines"},
    {"lgobsLabel_ReorderStatus_TrackLapCountersCount", "Incorrect number of track lap counters"},
    {"lgobsLabel_ReorderStatus_NoFirstAfterPitOut", "Timeline with property FirstAfterPitOut is missing."},
    {"lgobsLabel_ReorderStatus_FirstAfterPitOutCount", "Too many timelines with property FirstAfterPitOut."},
    {"lgobsLabel_ReorderStatus_NoLastBeforePitIn", "Timeline with property LastBeforePitIn is missing."},
    {"lgobsLabel_ReorderStatus_LastBeforePitInCount", "Too many timelines with property LastBeforePitIn."},
    {"lgobsLabel_ReorderStatus_DoubleAllocation",
     "Timeline cannot have both the property LastBeforePitIn and FirstAfterPitOut"},
    {"lgobsLabel_ReorderStatus_PitsLapCountersCount", "Incorrect number of pit lap counters"},
    {"lgobsLabel_ReorderStatus_PitsPitInCount", "Incorrect number of PitIns"},
    {"lgobsLabel_ReorderStatus_PitsFirst", "The first timeline in the pits must be PitIn or PitLapCounter"},
    {"lgobsLabel_ReorderStatus_PitsPitOutCount", "Incorrect number of PitOuts"},
    {"lgobsLabel_ReorderStatus_PitsLast", "The last timeline in the pits must be PitOut or PitLapCounter"},
    {"lgobsLabel_ReorderStatus_PitsOrder", "Incorrect pit timelines order"},
};

}  // namespace

LanguageTable SetupPageLanguageTable() { return MakeLanguageTable("setuppage", kTexts); }

std::string SetupPageText(const char* key)
{
    std::string text = TranslateDataText(key);
    if (text != key)
        return text;
    for (const LanguageText& pair : kTexts)
        if (std::string_view(pair.key) == key)
            return pair.text;
    return text;
}

}  // namespace ravelo
