#pragma once
// The printed standings: one job that lays out the standings of one or more championships, one
// after another, as the tables of a console print-out (units of 1/83 inch) and prints them or
// saves them as a PDF file. The championships' standings must have been calculated.
//
// Threads: the console's window thread (it runs inside the print dialog's button handler).

#include <cstdint>
#include <vector>

#include <QFont>

#include "console/controls/ZTLPrintout.h"

namespace ravelo {
class CRMComm;
}

namespace ravelo::Championship {

class CChampionship;

class CStandingsPrintJob {
public:
    // 1 round totals, 2 result columns, 3 both (one more than the view modes); others neither.
    enum ELayout { kLayoutTotals = 1, kLayoutResults = 2, kLayoutBoth = 3 };

    // Keeps the client (the printing does not use it) and makes the four fonts from the default
    // GUI font.
    void SetClient(CRMComm* comm);
    void AddChampionship(CChampionship* championship) { m_championships.push_back(championship); }
    // Lays out every championship, then prints (after the printer dialog; nothing when it is
    // cancelled) or saves as PDF (after the file dialog).
    void Run();
    // The tables of one championship, appended to the print-out.
    void AddTables(CZTLPrintout& printout, CChampionship& championship);

    int32_t m_nLayout = kLayoutBoth;
    int32_t m_bLandscape = 1;
    int32_t m_bPdf = 0;

private:
    int RoundWidth(int results) const;

    CRMComm* m_pComm = nullptr;                   // not owned
    std::vector<CChampionship*> m_championships;  // not owned
    QFont m_regular;
    QFont m_struck;
    QFont m_bold;
    QFont m_largeBold;
    // The cell lines.
    CZTLPrintoutBorder m_heading;
    CZTLPrintoutBorder m_header;
    CZTLPrintoutBorder m_row;
    CZTLPrintoutBorder m_closing;
};

}  // namespace ravelo::Championship
