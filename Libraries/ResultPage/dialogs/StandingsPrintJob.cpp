/*
 * Lays out championship standings as a series of print-out tables and sends them to the printer or
 * to a PDF. SetClient makes the fonts and has to run first; AddChampionship collects the
 * championships, and Run sets the cell lines, calls AddTables for each championship and outputs
 * the result. The tables line up only because their column widths agree, so a width changed in one
 * has to be changed in the others. Fonts and borders are passed on as pointers to the job's
 * members, so the job has to outlive the print-out, which is local to Run.
 */
#include "Libraries/ResultPage/dialogs/StandingsPrintJob.h"

#include <string>

#include <QApplication>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipLanguageTexts.h"
#include "framework/kernel/TimeTexts.h"

namespace ravelo::Championship {

namespace {

constexpr uint8_t kLeft = 0;
constexpr uint8_t kRight = 1;
constexpr uint8_t kCentre = 2;

std::string Numbered(int number) { return "#" + std::to_string(number); }

}  // namespace

void CStandingsPrintJob::SetClient(CRMComm* comm)
{
    m_pComm = comm;
    const QFont base = QApplication::font();
    // The other three fonts are copied in a chain from this one, so size and family have to be set
    // before the copies are made.
    m_regular = base;
    m_regular.setPixelSize(8);
    m_struck = m_regular;
    m_struck.setStrikeOut(true);
    m_bold = m_regular;
    m_bold.setWeight(QFont::Bold);
    m_largeBold = m_bold;
    m_largeBold.setPixelSize(14);
}

// Width of one round's block, equal to the sum of its columns in the standings table: 16 for each
// result and 24 for the total. With three results, kLayoutBoth gives 16 * 3 + 24 = 72,
// kLayoutResults 48 and kLayoutTotals 24. A layout code outside the three gives 0.
int CStandingsPrintJob::RoundWidth(int results) const
{
    int width = 0;
    if (m_nLayout == kLayoutResults || m_nLayout == kLayoutBoth)
        width += 16 * results;
    if (m_nLayout == kLayoutTotals || m_nLayout == kLayoutBoth)
        width += 24;
    return width;
}

void CStandingsPrintJob::Run()
{
    // Each border takes four pairs of line width and colour. m_closing differs from m_row only in
    // the third pair, the black line that ends a round's block. The borders are set here, so
    // AddTables depends on Run having done this.
    m_heading.Init(0, 0, 2, RGB(0, 0, 0), 0, 0, 2, RGB(0, 0, 0));
    m_header.Init(0, 0, 0, 0, 0, 0, 1, RGB(0, 0, 0));
    m_row.Init(0, 0, 0, 0, 0, 0, 1, RGB(192, 192, 192));
    m_closing.Init(0, 0, 0, 0, 1, RGB(0, 0, 0), 1, RGB(192, 192, 192));
    CZTLPrintout printout(&m_regular);
    if (m_bPdf == 0) {
        // Cancelling returns before any table is laid out. The PDF branch shows no printer dialog,
        // so it sets the orientation directly.
        if (!printout.ShowPrintDialog(false, m_bLandscape != 0))
            return;
    } else {
        printout.SetLandscape(m_bLandscape != 0);
    }
    for (CChampionship* championship : m_championships)
        AddTables(printout, *championship);
    if (m_bPdf != 0)
        printout.SaveAsPdf();
    else
        printout.Print();
}

void CStandingsPrintJob::AddTables(CZTLPrintout& printout, CChampionship& championship)
{
    const bool results = m_nLayout == kLayoutResults || m_nLayout == kLayoutBoth;
    const bool totals = m_nLayout == kLayoutTotals || m_nLayout == kLayoutBoth;
    // The Drop column exists only when not every result counts. This flag has to guard the width
    // of the numbers table, the heading and the cell alike, or the cells shift against their
    // headings.
    const bool dropColumn = championship.validmethod != CChampionship::kValidAll;
    // The rounds are collected once because the headings, each standings row and the legend all go
    // through them, and the legend needs them by index.
    std::vector<CRound*> rounds;
    for (CRound* round = championship.GetFirstRound(); round != nullptr; round = championship.GetNextRound())
        rounds.push_back(round);

    CZTLPrintoutTable* title = printout.AddTable();
    title->AddRow(18, &m_regular);
    title->AddColumn(TranslateWithText("lgTitle_Championship_Standings_of", championship.name), 300, kLeft, &m_regular,
                     nullptr);
    char now[128];
    title->AddColumn(Translate("lgLabel_Printed") + " " + FormatCurrentTime(now, sizeof now, "%x %X", true), 150, kLeft,
                     &m_regular, nullptr);

    CZTLPrintoutTable* heading = printout.AddTable();
    heading->AddRow(17, &m_largeBold);
    heading->AddColumn("", 20, kLeft, &m_largeBold, &m_heading);
    heading->AddColumn(championship.name, 550, kLeft, &m_largeBold, &m_heading);
    CZTLPrintoutRow* season = heading->AddRow(14, &m_bold);
    // An empty cell fills the 20 unit margin column, so the season comes under the championship's
    // name.
    season->AddCell("", nullptr);
    season->AddCell("    " + championship.season, nullptr);

    CZTLPrintoutTable* numbers = printout.AddTable();
    numbers->AddRow(11, &m_bold);
    // The blank column spans everything left of the first round in the standings table: 30 + 30 +
    // 5 + 130 + 35 + 35 + 35 + 20 = 320, and 30 more with the Drop column. That puts "#1" above
    // the first round's columns.
    numbers->AddColumn("", dropColumn ? 350 : 320, kRight, &m_bold, &m_header);
    for (size_t r = 0; r < rounds.size(); ++r)
        numbers->AddColumn(Numbered(static_cast<int>(r + 1)), RoundWidth(rounds[r]->GetResultCount()), kCentre, &m_bold,
                           &m_header);

    CZTLPrintoutTable* standings = printout.AddTable();
    standings->AddRow(11, &m_bold);
    standings->AddColumn(Translate("lgHeader_Pos"), 30, kRight, &m_bold, &m_header);
    standings->AddColumn(Translate("lgHeader_No"), 30, kRight, &m_regular, &m_header);
    standings->AddColumn("", 5, kRight, &m_regular, &m_header);
    standings->AddColumn(Translate("lgHeader_Name"), 130, kLeft, &m_regular, &m_header);
    standings->AddColumn(Translate("lgHeader_Total"), 35, kRight, &m_bold, &m_header);
    if (dropColumn)
        standings->AddColumn(Translate("lgHeader_Drop"), 30, kRight, &m_bold, &m_header);
    standings->AddColumn(Translate("lgHeader_Diff"), 35, kRight, &m_regular, &m_header);
    standings->AddColumn(Translate("lgHeader_Gap"), 35, kRight, &m_regular, &m_header);
    // A narrow spacer column. Its cells use m_closing, so the black line also separates the
    // competitor's columns from the first round.
    standings->AddColumn("", 20, kRight, &m_regular, &m_header);
    for (CRound* round : rounds) {
        if (results)
            for (const auto& result : round->Results().Items())
                standings->AddColumn(result->shortname, 16, kRight, &m_regular, &m_header);
        if (totals)
            standings->AddColumn(Translate("lgHeader_Total"), 24, kRight, &m_bold, &m_header);
    }
    for (CStandingsEntry* entry = championship.GetFirstStanding(); entry != nullptr;
         entry = championship.GetNextStanding()) {
        // Cells go in from left to right in the order of the columns above, so a column added
        // there needs its cell at the same place here.
        CZTLPrintoutRow* row = standings->AddRow(14, nullptr);
        row->AddCell(std::to_string(entry->position), &m_row);
        row->AddCell(entry->GetNo(), &m_row);
        row->AddCell("", &m_row);
        row->AddCell(entry->GetFullName(), &m_row);
        row->AddCell(PointsText(entry->GetNetPoints(true)), &m_row);
        if (dropColumn)
            row->AddCell(PointsText(entry->dropped), &m_row);
        row->AddCell(PointsText(entry->gapToLeader), &m_row);
        row->AddCell(PointsText(entry->gapToPrevious), &m_row);
        row->AddCell("", &m_closing);
        for (CRound* round : rounds) {
            // Null when the entry has no points group for this round. The round's cells are still
            // added, with "x", to keep the later rounds in their columns.
            const CPointsGroup* group = entry->GetGroupForRound(round);
            if (results) {
                const auto& items = round->Results().Items();
                for (size_t k = 0; k < items.size(); ++k) {
                    const CPointsItem* item = group != nullptr ? group->FindItemForResult(items[k].get()) : nullptr;
                    // Just one cell per round draws the closing line: the last result here, or the
                    // total when totals are printed. With kLayoutBoth the last result is therefore
                    // an ordinary cell.
                    const bool closes = m_nLayout == kLayoutResults && k + 1 == items.size();
                    std::string text = "x";
                    // Points are printed only for a position above 0; otherwise the position text
                    // takes their place.
                    if (item != nullptr)
                        text = item->GetPosition() > 0 ? PointsText(item->GetPoints(false)) : item->GetPositionText();
                    CZTLPrintoutCell* cell = row->AddCell(text, closes ? &m_closing : &m_row);
                    // An item that does not count keeps its text but is struck through. The same
                    // goes for a round total below.
                    if (item != nullptr && item->valid == 0)
                        cell->m_pFont = &m_struck;
                }
            }
            if (totals) {
                CZTLPrintoutCell* cell = row->AddCell(group != nullptr ? PointsText(group->total) : "x", &m_closing);
                if (group != nullptr && group->valid == 0)
                    cell->m_pFont = &m_struck;
            }
        }
    }

    // A table with a single blank row, used as space before the legend.
    printout.AddTable()->AddRow(20, nullptr);

    CZTLPrintoutTable* legend = printout.AddTable();
    legend->AddRow(12, &m_bold);
    // The legend has two groups of five columns side by side, and just the first carries the
    // caption.
    for (int group = 0; group < 2; ++group) {
        legend->AddColumn("", 30, kRight, &m_bold, group == 0 ? nullptr : &m_header);
        legend->AddColumn("", 30, kRight, &m_bold, &m_header);
        legend->AddColumn("", 70, kRight, &m_bold, &m_header);
        legend->AddColumn("", 10, kLeft, &m_regular, &m_header);
        legend->AddColumn(group == 0 ? Translate("lgLabel_Event_Legend") : std::string(), 180, kLeft, &m_regular,
                          &m_header);
    }
    const std::vector<std::string> labels = RoundLabels(std::vector<const CRound*>(rounds.begin(), rounds.end()));
    // Rounded up, so the left group takes the extra round. Five rounds give half = 3 and the rows
    // #1 and #4, #2 and #5, then #3 alone. Without rounds it is 0 and only the heading row
    // remains.
    const size_t half = (rounds.size() + 1) / 2;
    for (size_t i = 0; i < half; ++i) {
        CZTLPrintoutRow* row = legend->AddRow(14, nullptr);
        for (size_t at : {i, i + half}) {
            // With an odd number of rounds the last right-hand index is past the end. Blank cells
            // are added then, and rounds and labels are not indexed.
            const bool there = at < rounds.size();
            row->AddCell("", nullptr);
            row->AddCell(there ? Numbered(static_cast<int>(at + 1)) : std::string(), nullptr);
            row->AddCell(there ? rounds[at]->date : std::string(), nullptr);
            row->AddCell("", nullptr);
            row->AddCell(there ? labels[at] : std::string(), nullptr);
        }
    }

    if (!championship.footer1.empty() || !championship.footer2.empty() || !championship.footer3.empty()) {
        CZTLPrintoutTable* footers = printout.AddTable();
        footers->AddRow(12, &m_regular);
        footers->AddColumn("", 10, kRight, &m_regular, nullptr);
        // The first footer is the text of the column itself, so it stands in the first row even
        // when it is empty. The other two get a row only when they have text.
        footers->AddColumn(championship.footer1, 400, kLeft, &m_regular, nullptr);
        for (const std::string* footer : {&championship.footer2, &championship.footer3}) {
            if (footer->empty())
                continue;
            CZTLPrintoutRow* row = footers->AddRow(14, nullptr);
            row->AddCell("", nullptr);
            row->AddCell(*footer, nullptr);
        }
    }

    CZTLPrintoutTable* trailing = printout.AddTable();
    trailing->AddRow(20, nullptr);
    trailing->AddColumn("", 50, kLeft, nullptr, nullptr);
}

}  // namespace ravelo::Championship
