#pragma once
// A copy of the texts of a run's or merge's views for one engine job: the print thread of a
// designer preview reads only this copy, taken on the window thread, while the window thread
// goes on changing the views themselves.
//
// Threads: made on the window thread (it reads the views); afterwards immutable, read by any.

#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

class CReportEngine;
class CTTView;
class RaveloPrintViewObserver;

struct SPrintViewCopy {
    struct SColumn {
        std::string key;
        int type = 0;
    };
    std::string name;
    std::vector<SColumn> columns;
    // Cell texts of the ordered rows, one per column.
    std::vector<std::vector<std::string>> rows;
    // The texts of the view's template row (what a view without rows offers).
    std::vector<std::string> templateRow;

    static SPrintViewCopy Of(const CTTView& view);
};

struct SPrintDataCopy {
    std::vector<SPrintViewCopy> tables;
    std::vector<SPrintViewCopy> variables;

    static SPrintDataCopy Of(const RaveloPrintViewObserver& observer);
    // Declares "LLStaticTable" and the tables (with tables), and defines the variables from
    // the first row of each variable view.
    void Define(CReportEngine& engine, int32_t job, bool withTables) const;
};

}  // namespace ravelo
