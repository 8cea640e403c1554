// Writes the print templates the server installs for a new data folder: the race, qualifying,
// lap-time and customisable ones, each a title text and a result table that makes as many
// pages as its rows need, the timing page's scheduled print-out, the standing at the lead lap
// its job names, the lap charts and the starting grids. Run by the build; the folder to write into is the one argument.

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

const std::vector<SColumn> kGridListColumns = {{"lgHeader_Start_Pos", "Grid", 50, 2},
                                               {"lgHeader_No", "No", 50, 2},
                                               {"lgHeader_Name", "Name", 230, 0},
                                               {"lgHeader_Class", "Class", 80, 0},
                                               {"lgHeader_Starting_Grid_Comment", "Comment", 160, 0}};
const std::vector<SColumn> kNoColumns;

struct STemplate {
    const char* name;
    const char* title;
    bool landscape;
    const std::vector<SColumn>* columns;
    bool reduced;
    const char* view = "lgView_Results";
    int32_t objectType = 1;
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
    // The lap charts of the print dialog and the prints of the starting-grid editor; the grid of
    // numbers alone is the reduced one.
    {"Lapchart.pmt", "Lap chart", false, &kNoColumns, false, "", 6},
    {"LapChartLandscape.pmt", "Lap chart", true, &kNoColumns, false, "", 6},
    {"StartingGrid.PMT", "Starting grid", false, &kNoColumns, false, "", 9},
    {"StartingGridLandscape.PMT", "Starting grid", true, &kNoColumns, false, "", 9},
    {"StartingGridReduced.PMT", "Starting grid", false, &kNoColumns, true, "", 9},
    {"StartingGridList.PMT", "Starting grid", false, &kGridListColumns, false, "lgView_Competitors"},
};

std::vector<uint8_t> MakeTemplate(const STemplate& t)
{
    SDefaultTemplate defaults{t.title, t.landscape, *t.columns, t.reduced};
    defaults.viewName = t.view;
    defaults.objectType = t.objectType;
    defaults.compact = t.objectType == 9 && t.reduced;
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
