/*
 * Finds the English or translated text for a key, trying the sources from the most to the least
 * specific. SimulatorLanguageTable offers the simulator's own texts for registration, while
 * SimulatorText also reads them directly and so works before that registration.
 */
#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"

#include <iterator>
#include <string_view>

#include "console/controls/ControlsLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kTexts[] = {
    {"lgLabel_Simulator_Options", "Track Simulator options"},
    {"lgLabel_Simulator_Options_Extra", "Specify the simulation settings"},
    {"lgTitle_Simulator_Settings", "Simulator settings"},
    {"lgLabel_Race_Parameters", "Race parameters"},
    {"lgLabel_No_Competitors", "Number of competitors"},
    {"lgLabel_No_Of_Laps", "Number of laps"},
    {"lgLabel_Retire_Percentage", "Retire percentage"},
    {"lgLabel_Average_Pitstops", "Average pit stops"},
    {"lgLabel_Track_Type", "Track type"},
    {"lgButton_Oval", "Oval"},
    {"lgButton_Road", "Road"},
    {"lgButton_Multiloop", "Multiloop"},
    {"lgobsTitle_Competitor_Speeds_Dialog", "Competitor speeds"},
    {"lgobsLabel_Speed_Settings", "Speed settings"},
    {"lgLabel_Speed", "Speed"},
    {"lgobsButton_Set_Speed", "Set speed"},
    {"lgobsButton_Set_Speed_For_All", "Set speed for all"},
    {"lgobsButton_Teleport_To_Pits", "Teleport to pits"},
    {"lgobsButton_Allow_Random_Speed_Changes", "Allow random speed changes"},
    {"lgobsTitle_Competitor_Timelines_Dialog", "Competitor timelines"},
    {"lgobsLabel_Competitors_List", "Competitors"},
    {"lgobsHeader_CompetitorId", "Competitor"},
    {"lgobsLabel_Timelines_List", "Timelines"},
    {"lgobsHeader_Skip", "Skip"},
    {"lgobsHeader_Timeline", "Timeline"},
    {"lgLabel_Track_Simulator", "Track Simulator"},
    {"lgText_StopTheRace", "Stop the race?"},
    {"lgLabel_SpeedFactor", "Speed factor"},
};

// Texts of other libraries' tables, for where those are not registered (the simulator's tests).
constexpr LanguageText kBorrowed[] = {
    {"lgButton_UsePhotoCells", "Use photocells"},
    {"lgLabel_Number", "Number"},
    {"lgLabel_Options", "Options"},
    {"lgButton_Close", "Close"},
    {"lgButton_OK", "OK"},
    {"lgButton_Cancel", "Cancel"},
};

}  // namespace

// The table refers to kTexts, whose static storage keeps it valid for the whole run.
LanguageTable SimulatorLanguageTable() { return {"simulator", kTexts, std::size(kTexts)}; }

std::string SimulatorText(const char* key)
{
    std::string text = TranslateKey(key);
    // TranslateKey handing back the key itself counts as not found, so the search goes on to the
    // built-in texts.
    if (text != key)
        return text;
    if (const char* builtIn = FindBuiltInLanguageText(key))
        return builtIn;
    for (const LanguageText& pair : kTexts)
        if (std::string_view(pair.key) == key)
            return pair.text;
    for (const LanguageText& pair : kBorrowed)
        if (std::string_view(pair.key) == key)
            return pair.text;
    // Here text still equals the key, so an unknown key shows up as itself instead of as a blank.
    // For example, "lgHeader_Laps" is in neither array above and appears literally unless one of
    // the first two lookups finds it.
    return text;
}

}  // namespace ravelo
