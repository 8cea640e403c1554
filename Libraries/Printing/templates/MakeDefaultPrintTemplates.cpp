// Writes the print templates the server installs for a new data folder: the race, qualifying,
// lap-time and customisable ones, each a title text and a result table that makes as many
// pages as its rows need, and the timing page's scheduled print-out, the standing at the lead lap
// its job names. Run by the build; the folder to write into is the one argument.

#include <cstdio>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "Libraries/Printing/DefaultTemplate.h"
#include "framework/kernel/FileHelpers.h"

namespace ravelo {
namespace {

using SColumn = SDefaultColumn;

const std::vector<SColumn> kRaceColumns = {{"lgHeader_Pos", "Pos", 40, 2},        {"lgHeader_No", "No", 50, 2},
                                           {"lgHeader_Name", "Name", 230, 0},     {"lgHeader_Laps", "Laps", 50, 2},
                                           {"lgHeader_TotalTm", "Total", 110, 2}, {"lgHeader_Diff", "Diff", 100, 2}};
const std::vector<SColumn> kQualifyColumns = {{"lgHeader_Pos", "Pos", 40, 2},       {"lgHeader_No", "No", 50, 2},
                                              {"lgHeader_Name", "Name", 230, 0},    {"lgHeader_BestTm", "Best", 110, 2},
                                              {"lgHeader_In_Lap", "In lap", 60, 2}, {"lgHeader_Laps", "Laps", 50, 2}};

struct STemplate {
    const char* name;
    const char* title;
    bool landscape;
    const std::vector<SColumn>* columns;
    bool reduced;
    const char* view = "lgView_Results";
};

const STemplate kTemplates[] = {
    {"Race.pmt", "Race results", false, &kRaceColumns, false},
    {"RaceReduced.pmt", "Race results", false, &kRaceColumns, true},
    {"RaceFull.pmt", "Official race report", false, &kRaceColumns, false},
    {"RaceLandscape.pmt", "Race results", true, &kRaceColumns, false},
    {"QualifyFull.pmt", "Qualifying results", false, &kQualifyColumns, false},
    {"QualifyReduced.pmt", "Qualifying results", false, &kQualifyColumns, true},
    {"QualifyLandscape.pmt", "Qualifying results", true, &kQualifyColumns, false},
    {"QualifyReducedEx.pmt", "Driver result", false, &kQualifyColumns, true},
    {"Customized1.pmt", "Results", false, &kRaceColumns, false},
    {"Customized2.pmt", "Results", false, &kQualifyColumns, false},
    {"Laptimes.pmt", "Lap times", false, &kQualifyColumns, false},
    {"LaptimesReduced.pmt", "Lap times", false, &kQualifyColumns, true},
    {"LaptimesEx.pmt", "Lap times by driver", false, &kQualifyColumns, false},
    // The job's "LeadLap" parameter reaches the view when the table opens it.
    {"HourlyResults.pmt", "Results by lead lap", false, &kRaceColumns, true, "lgView_ResultsOfLap"},
};

std::vector<uint8_t> MakeTemplate(const STemplate& t)
{
    SDefaultTemplate defaults{t.title, t.landscape, *t.columns, t.reduced};
    defaults.viewName = t.view;
    return MakeDefaultTemplate(defaults);
}

}  // namespace
}  // namespace ravelo

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::string folder = std::string(argv[1]) + "/";
    for (const ravelo::STemplate& t : ravelo::kTemplates) {
        const std::vector<uint8_t> bytes = ravelo::MakeTemplate(t);
        const std::string text(bytes.begin(), bytes.end());
        if (bytes.empty() || ravelo::WriteFileAtomically(folder + t.name, text, 0644) != 0) {
            std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), t.name);
            return 1;
        }
    }
    return 0;
}
