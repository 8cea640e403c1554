#pragma once
// What the app feed's program tests share: the computers of the server and the simulator host,
// and the texts of the journal and of the Python client's output, line by line.
//
// Thread: the test thread.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/KernelTestHost.h"

namespace ravelo::test {

inline const std::map<std::string, std::string> kServerComputer = {{"RAVELO_COMPUTER_ID", "0x0000123456789ABC"}};
inline const std::map<std::string, std::string> kHostComputer = {{"RAVELO_COMPUTER_ID", "0x00001234567890DE"}};

inline std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

inline std::string JournalText() { return Joined(TheJournal().Entries()); }

inline std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix))
            lines.push_back(line);
    return lines;
}

}  // namespace ravelo::test
