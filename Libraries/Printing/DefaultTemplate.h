#pragma once
// A print template of a title and one result table that makes as many pages as its rows need,
// or a starting grid or lap chart over the page: what the build writes as the default templates
// of a new data folder, and what a new report project starts from.

#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

struct SDefaultColumn {
    std::string key;
    std::string caption;
    int width = 100;
    int32_t align = 0;  // 0 left, 1 centre, 2 right
};

struct SDefaultTemplate {
    std::string title;
    bool landscape = false;
    std::vector<SDefaultColumn> columns;
    bool reduced = false;
    std::string viewName = "lgView_Results";
    // The active run's name under the title and the date beside it.
    bool runAndDate = true;
    // Type code of the page's object: a table (1), a lap chart (6) or a starting grid (9).
    int32_t objectType = 1;
    // A grid of the competitors' numbers alone.
    bool compact = false;
};

// The template's bytes as a ".pmt" file holds them.
std::vector<uint8_t> MakeDefaultTemplate(const SDefaultTemplate& t);

}  // namespace ravelo
