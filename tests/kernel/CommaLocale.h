#pragma once
// Puts the process into a locale whose decimal separator is ',' for as long
// as the object lives. CommaCLocale switches the C library's LC_NUMERIC (an
// installed German or French locale, else a minimal one built with localedef
// in a temporary folder); CommaLocale switches that and the C++ global locale
// (a comma numpunct facet). Active() is false when the C library could not be
// switched; tests then skip.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <memory>
#include <string>

#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {

// Numbers the continental way: 1.234,5.
struct CommaNumpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class CommaCLocale {
public:
    CommaCLocale() : m_oldNumeric(std::setlocale(LC_NUMERIC, nullptr))
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
            if (TrySet(name))
                return;
        }
        BuildOwn();
    }
    ~CommaCLocale() { std::setlocale(LC_NUMERIC, m_oldNumeric.c_str()); }
    CommaCLocale(const CommaCLocale&) = delete;
    CommaCLocale& operator=(const CommaCLocale&) = delete;

    bool Active() const { return m_active; }

private:
    bool TrySet(const char* name)
    {
        if (std::setlocale(LC_NUMERIC, name) == nullptr)
            return false;
        char text[16];
        std::snprintf(text, sizeof text, "%g", 2.5);
        m_active = std::string(text) == "2,5";
        if (!m_active)
            std::setlocale(LC_NUMERIC, m_oldNumeric.c_str());
        return m_active;
    }

    void BuildOwn()
    {
        m_folder = std::make_unique<TempFolder>("comma");
        std::ofstream(m_folder->File("comma.src")) << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                                      "grouping 3;3\nEND LC_NUMERIC\n";
        const std::string command =
            "localedef -c -i '" + m_folder->File("comma.src") + "' '" + m_folder->File("comma") + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1)
            return;
        m_env.Set("LOCPATH", m_folder->Path());
        TrySet("comma");
    }

    std::string m_oldNumeric;
    std::unique_ptr<TempFolder> m_folder;
    EnvironmentGuard m_env;
    bool m_active = false;
};

class CommaLocale {
public:
    CommaLocale() : m_oldGlobal(std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct))) {}
    ~CommaLocale() { std::locale::global(m_oldGlobal); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return m_c.Active(); }

private:
    CommaCLocale m_c;
    std::locale m_oldGlobal;
};

}  // namespace ravelo::test
