#pragma once
// A competitor file as the export writes it without drivers: the header of the 17 columns, then
// rows numbered from 1 with accented names ("Zo\xEB", "M\xFCller" in CP1252), CR LF line ends.

#include <string>

namespace ravelo::bench {

inline std::string CompetitorFileText(int rows)
{
    std::string t =
        "No;Class;FirstName;LastName;CarRegistration;DriverRegistration;Transponder1;Transponder2;"
        "Additional1;Additional2;Additional3;Additional4;Additional5;Additional6;Additional7;"
        "Additional8;SelectedMainTransponder\r\n";
    for (int k = 1; k <= rows; ++k) {
        const std::string n = std::to_string(k);
        t += n + ";MX;Zo\xEB" + ";M\xFCller " + n + ";R" + n + ";D" + n + ";" + std::to_string(100000 + k) +
             ";;Club;;;;;;;;" + std::to_string(100000 + k) + "\r\n";
    }
    return t;
}

}  // namespace ravelo::bench
