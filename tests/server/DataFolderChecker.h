/*
 * Runs the checker script on one folder through a shell and turns its printed output into an exit
 * status and a list of lines. A test then looks for an exact line or for lines by their start, and
 * can show the whole output when an expectation fails.
 */
#pragma once
// The independent data-folder checker (check_data_folder.py) run on a folder, its lines kept.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "DataManagerFixture.h"

namespace ravelo::test {

inline std::string Checker() { return std::string(PYTHON_PATH) + " " + CHECKER_PATH; }

struct SChecked {
    // Stays -1 when the output holds no marker line.
    int exit = -1;
    std::vector<std::string> lines;
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> Starting(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        return all;
    }
};

inline SChecked Check(const std::string& folder, bool dump = false)
{
    SChecked checked;
    const std::string marker = "EXIT:";
    const std::string output =
        RunCommand(Checker() + " '" + folder + "'" + (dump ? " --dump" : "") + "; echo " + marker + "$?");
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(marker, 0) == 0)
            checked.exit = std::stoi(line.substr(marker.size()));
        else
            checked.lines.push_back(line);
    }
    return checked;
}

}  // namespace ravelo::test
