// The printed standings saved as PDF, read back with poppler-utils: two championships in one job
// in the order added, the page numbers, a dropped result struck through (seen in the pixels), the
// event legend in two halves, the footer rows; the round columns of each layout code and the
// drop column in the tables the job lays out; a failed print told.

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>

#include "Libraries/ResultPage/dialogs/StandingsPrintJob.h"
#include "platform/MessageBox.h"
#include "tests/resultpage/ChampionshipSeason.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/Command.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace ravelo::Championship {
namespace {

class StandingsPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::QtTestApp();
        test::UseEnglishTexts();
    }

    test::TempFolder m_folder;
};

// One result per round; each record's points by round, in the order of the numbers.
CChampionship Printed(const std::string& name, const std::vector<std::vector<double>>& points, int validcount)
{
    static const char* const kNumbers[] = {"1", "2", "3"};
    std::vector<std::vector<SRecord>> rounds(points.front().size());
    for (size_t r = 0; r < rounds.size(); ++r)
        for (size_t n = 0; n < points.size() && n < std::size(kNumbers); ++n)
            rounds[r].push_back({kNumbers[n], kNumbers[n], {{points[n][r], kNumbers[n]}}});
    CChampionship c = Season(rounds);
    c.name = name;
    c.season = "2026";
    c.validmethod = validcount > 0 ? CChampionship::kValidRuns : CChampionship::kValidAll;
    c.validcount = validcount;
    int k = 0;
    for (CRound* round = c.GetFirstRound(); round != nullptr; round = c.GetNextRound()) {
        ++k;
        round->name = "Race" + std::to_string(k);
        round->date = "0" + std::to_string(k) + ".06.";
        round->GetResult(0)->shortname = "F";
        for (CCompetitor* record = round->GetFirstCompetitor(); record != nullptr;
             record = round->GetNextCompetitor()) {
            record->firstname = record->no == "1" ? "Åsa" : "Jörg";
            record->lastname = record->no == "1" ? "Lindqvist-Öberg" : "Brandt";
        }
    }
    c.Calculate();
    return c;
}

std::string Pdf(const std::string& tool, const std::string& arguments)
{
    std::string output;
    test::RunCommand(tool + " " + arguments + " 2>&1", output);
    return output;
}

TEST_F(StandingsPrintTest, TwoChampionshipsInOneDocumentWithStruckDropsLegendHalvesAndFooters)
{
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils missing";
    // Number 1's 11 and 2 are dropped (the best three results count).
    CChampionship spring = Printed("Spring Cup", {{20, 20, 20, 11, 2}, {18, 16, 15, 17, 19}}, 3);
    spring.footer3 = "Stewards: K. Berg";
    CChampionship autumn = Printed("Autumn Trophy", {{5, 7}, {9, 3}}, 0);
    CStandingsPrintJob job;
    job.SetClient(nullptr);
    job.AddChampionship(&spring);
    job.AddChampionship(&autumn);
    job.m_bPdf = 1;
    const std::string path = m_folder.Path() + "/standings.pdf";
    test::WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();
    });
    job.Run();
    ASSERT_TRUE(std::filesystem::exists(path));

    const std::string text = Pdf("pdftotext", "-layout '" + path + "' -");
    const size_t first = text.find("Championship Standings of Spring Cup");
    const size_t second = text.find("Championship Standings of Autumn Trophy");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second) << "in the order added";
    EXPECT_NE(text.find(" Page 1/1"), std::string::npos) << text;
    EXPECT_EQ(text.find("lgLabel_"), std::string::npos) << "every text translated";
    EXPECT_NE(text.find("Printed: "), std::string::npos);
    // Five rounds: rounds 1 and 4, 2 and 5, then 3 alone.
    std::vector<std::string> legend;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string joined;
        for (std::string word; words >> word;)
            joined += (joined.empty() ? "" : " ") + word;
        if (joined.rfind("#", 0) == 0 && joined.find("Race") != std::string::npos)
            legend.push_back(joined);
    }
    EXPECT_EQ(legend, (std::vector<std::string>{"#1 01.06. Race1 #4 04.06. Race4", "#2 02.06. Race2 #5 05.06. Race5",
                                                "#3 03.06. Race3", "#1 01.06. Race1 #2 02.06. Race2"}))
        << text;
    EXPECT_NE(text.find("Stewards: K. Berg"), std::string::npos);
    EXPECT_NE(text.find("Event Legend"), std::string::npos);

    // The dropped 11 is struck through; the kept 17s (result and round total) are not.
    std::string struck;
    test::RunCommand(std::string(PYTHON_PATH) + " " + STRUCK_PATH + " '" + path + "' 1 11 17", struck);
    double best11 = 0;
    double best17 = 0;
    std::istringstream ratios(struck);
    for (std::string word; ratios >> word;) {
        double ratio = 0;
        ratios >> ratio;
        (word == "11" ? best11 : best17) = std::max(word == "11" ? best11 : best17, ratio);
    }
    EXPECT_GT(best11, 0.85) << struck;
    EXPECT_GT(best17, 0.0) << struck;
    EXPECT_LT(best17, 0.7) << struck;

    const std::string screenshot = test::ScreenshotFolder() + "/championship_standings_print";
    Pdf("pdftoppm", "-png -r 110 -f 1 -l 1 -singlefile '" + path + "' '" + screenshot + "'");
    EXPECT_TRUE(std::filesystem::exists(screenshot + ".png"));
}

// The tables of one championship as texts: per table its rows, each "width:text|..." of the cells.
std::vector<std::string> Tables(CStandingsPrintJob& job, CChampionship& c)
{
    QFont font;
    CZTLPrintout printout(&font);
    job.AddTables(printout, c);
    std::vector<std::string> tables;
    for (const auto& table : printout.GetTables()) {
        std::string rows;
        for (size_t r = 0; r < table->m_rows.size(); ++r) {
            const auto& row = table->m_rows[r];
            rows += std::to_string(row->m_nHeight) + "[";
            for (size_t k = 0; k < row->m_cells.size(); ++k) {
                const auto& cell = row->m_cells[k];
                const int width = k < table->m_columns.size() ? table->m_columns[k]->m_nWidth : -1;
                rows += (k ? "|" : "") + std::to_string(width) + ":" + cell->m_strText +
                        (cell->m_pFont != nullptr && cell->m_pFont->strikeOut() ? "~" : "");
            }
            rows += "]";
        }
        tables.push_back(rows);
    }
    return tables;
}

TEST_F(StandingsPrintTest, LayoutCodesChooseTheRoundColumnsAndTheDropColumnWidensTheFirstCell)
{
    // Two results in one round; number 2 misses it, so prints "x".
    CChampionship c = Season(
        {{{"1", "1", {{10, "1"}, {4, "3"}}}}, {{"1", "2", {{6, "2"}, {8, "1"}}}, {"2", "1", {{9, "1"}, {9, "1"}}}}});
    c.validmethod = CChampionship::kValidRuns;
    c.validcount = 3;
    for (CRound* round = c.GetFirstRound(); round != nullptr; round = c.GetNextRound())
        for (int k = 0; k < round->GetResultCount(); ++k)
            round->GetResult(k)->shortname = "H" + std::to_string(k + 1);
    c.Calculate();
    CStandingsPrintJob job;
    job.SetClient(nullptr);
    const struct {
        int layout;
        const char* numbers;
        const char* second;  // number 2's row from the 20-wide cell on
    } cases[] = {
        {1, "11[350:|24:#1|24:#2]", "20:|24:x|24:18"},
        {2, "11[350:|32:#1|32:#2]", "20:|16:x|16:x|16:9|16:9"},
        {3, "11[350:|56:#1|56:#2]", "20:|16:x|16:x|24:x|16:9|16:9|24:18"},
        {-1, "11[350:|0:#1|0:#2]", "20:"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.layout);
        job.m_nLayout = k.layout;
        const std::vector<std::string> tables = Tables(job, c);
        ASSERT_EQ(tables.size(), 7u) << "title, heading, numbers, standings, spacer, legend, spacer: no footers";
        EXPECT_EQ(tables[2], k.numbers);
        const std::string& standings = tables[3];
        const size_t second = standings.rfind("14[");
        const std::string row = standings.substr(second);
        EXPECT_NE(row.find(std::string("|") + k.second + "]"), std::string::npos) << row;
    }
    // Number 1's 4 (place 3) is dropped: struck in the result columns.
    job.m_nLayout = 2;
    EXPECT_NE(Tables(job, c)[3].find("16:4~"), std::string::npos) << Tables(job, c)[3];

    // Without drops the first number cell is 320 wide and no Drop column; footer1 and footer3.
    c.validmethod = CChampionship::kValidAll;
    c.footer3 = "three";
    c.Calculate();
    const std::vector<std::string> tables = Tables(job, c);
    ASSERT_EQ(tables.size(), 8u);
    EXPECT_EQ(tables[2].rfind("11[320:|", 0), 0u) << tables[2];
    EXPECT_EQ(tables[3].find("Drop"), std::string::npos) << tables[3];
    EXPECT_EQ(tables[6], "12[10:|400:]14[10:|400:three]");
    EXPECT_EQ(tables[7], "20[50:]");
    EXPECT_EQ(tables[4], "20[]");
}

// A printer that cannot start the document: the operator is told.
TEST_F(StandingsPrintTest, APrintThatFailsIsTold)
{
    CChampionship spring = Printed("Spring Cup", {{20, 20}}, 0);
    CStandingsPrintJob job;
    job.SetClient(nullptr);
    job.AddChampionship(&spring);
    std::vector<std::string> boxes;
    platform::SetMessageBoxHandler([&boxes](const std::string& text, const std::string&, uint32_t) {
        boxes.push_back(text);
        return IDOK;
    });
    test::WhenOpen<QPrintDialog>([&](QPrintDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))
            ->setText(QString::fromStdString(m_folder.Path() + "/no such folder/standings.pdf"));
        dialog->accept();
    });
    job.Run();
    platform::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"lgMsgWarning_StartDocError"});
}

}  // namespace
}  // namespace ravelo::Championship
