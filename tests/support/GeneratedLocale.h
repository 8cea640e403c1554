#pragma once
// A user locale that the machine need not have installed: generated with localedef from
// Debian's locale sources (package "locales") into a folder of the test, for LOCPATH.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ravelo::test {

// Generates "<name>.UTF-8" (such as "de_DE") below folder; folder when the locale is there,
// empty when localedef or the sources are missing. localedef may warn and still write it.
inline std::string GenerateLocale(const std::string& folder, const std::string& name)
{
    const std::string target = folder + "/" + name + ".UTF-8";
    const std::string command = "localedef -i '" + name + "' -f UTF-8 '" + target + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    std::error_code ignored;
    return std::filesystem::exists(target + "/LC_TIME", ignored) ? folder : std::string();
}

}  // namespace ravelo::test
