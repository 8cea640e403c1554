#pragma once
// What the result-screen benchmarks share: a live results table of 40 rows and six columns (its
// element, the view's columns and each row's texts).

#include <string>
#include <vector>

#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {

constexpr int kRows = 40;
constexpr int kColumns = 6;
constexpr int kWidths[kColumns] = {60, 60, 300, 80, 180, 180};
constexpr const char* kKeys[kColumns] = {"lgHeader_Pos",  "lgHeader_No",     "lgHeader_Name",
                                         "lgHeader_Laps", "lgHeader_LastTm", "lgHeader_BestTm"};

inline const CViewWriter& ResultsWriter()
{
    static const CViewWriter writer({{kKeys[0], kCellDWord, "Pos"},
                                     {kKeys[1], kCellString, "No"},
                                     {kKeys[2], kCellString, "Name"},
                                     {kKeys[3], kCellDWord, "Laps"},
                                     {kKeys[4], kCellString, "Last"},
                                     {kKeys[5], kCellString, "Best"}});
    return writer;
}

// Row i with its laps and a last lap time that changes with last.
inline std::vector<std::string> RowTexts(int i, int laps, int last)
{
    return {std::to_string(i),
            std::to_string(100 + i),
            "Competitor Name " + std::to_string(i),
            std::to_string(laps),
            "1:0" + std::to_string(last % 10) + ".123",
            "1:0" + std::to_string((i + 3) % 10) + ".456"};
}

// A table 960 x 1000 at x, in the theme's colours "board", "even", "odd" and "ink" and its font
// "cells".
inline std::string TableElement(int x)
{
    std::string text = "<table xpos=\"" + std::to_string(x) +
                       "\" ypos=\"0\" width=\"960\" height=\"1000\" view=\"lgView_RaceResults\" "
                       "sort_column=\"lgHeader_Pos\" sort_ascending=\"1\" bg_color=\"board\" even_bg_color=\"even\" "
                       "odd_bg_color=\"odd\" even_color=\"ink\" odd_color=\"ink\" header_bg_color=\"#800000\" "
                       "header_color=\"#ffffff\" font=\"cells\" headerfont=\"cells\" fixed_rowheight=\"24\" "
                       "has_fixed_rowheight=\"1\" fixed_header_rowheight=\"30\" has_fixed_header_rowheight=\"1\">";
    for (int c = 0; c < kColumns; ++c)
        text += "<column column=\"" + std::string(kKeys[c]) + "\" width=\"" + std::to_string(kWidths[c]) +
                "\" alignment=\"" + (c == 2 ? "left;vcenter" : "right;vcenter") + "\"/>";
    return text + "</table>";
}

}  // namespace ravelo::test
