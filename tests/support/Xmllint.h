#pragma once
// xmllint as the independent judge of the XML files the system writes.

#include <cstdlib>
#include <string>

#include "tests/support/Command.h"

namespace ravelo::test {

inline bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// Runs "xmllint <arguments>"; its exit code (-1 when it did not run or ended by a signal), and in
// output what it printed on either stream.
inline int RunXmllint(const std::string& arguments, std::string& output)
{
    return RunCommand("xmllint " + arguments + " 2>&1", output);
}

// xmllint's verdict on a file; messages holds what it said.
inline bool XmllintAccepts(const std::string& path, std::string& messages)
{
    return RunXmllint("--noout '" + path + "'", messages) == 0;
}

}  // namespace ravelo::test
