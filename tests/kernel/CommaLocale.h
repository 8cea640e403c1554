#pragma once
// Puts the process into a locale whose decimal separator is ',' for as long
// as the object lives: the C library's LC_NUMERIC (an installed German or
// French locale, else a minimal one built with localedef in a temporary
// folder) and the C++ global locale (a comma numpunct facet). Active() is
// false when the C library could not be switched; tests then skip.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <string>

#include <unistd.h>

namespace ravelo::test {

class CommaLocale {
public:
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
            if (TrySet(name))
                break;
        }
        if (!m_active)
            BuildOwn();
        std::locale::global(std::locale(std::locale::classic(), new Punct));
    }

    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        std::locale::global(std::locale::classic());
        if (!m_folder.empty()) {
            unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return m_active; }

private:
    struct Punct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    bool TrySet(const char* name)
    {
        if (std::setlocale(LC_NUMERIC, name) == nullptr)
            return false;
        char text[16];
        std::snprintf(text, sizeof text, "%g", 2.5);
        m_active = std::string(text) == "2,5";
        if (!m_active)
            std::setlocale(LC_NUMERIC, "C");
        return m_active;
    }

    void BuildOwn()
    {
        char folder[] = "/tmp/ravelo-comma-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        m_folder = folder;
        std::ofstream(m_folder + "/comma.src") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                                   "grouping 3;3\nEND LC_NUMERIC\n";
        std::string command = "localedef -c -i '" + m_folder + "/comma.src' '" + m_folder + "/comma' >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1)
            return;
        setenv("LOCPATH", m_folder.c_str(), 1);
        TrySet("comma");
    }

    bool m_active = false;
    std::string m_folder;
};

}  // namespace ravelo::test
