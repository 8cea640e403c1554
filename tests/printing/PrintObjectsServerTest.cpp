// Starting grids, lap charts and pictures of print templates against a real RaveloServer on a
// fresh data folder: a console's workspace loads a template made by pmt.py through the file
// module, binds it to the race (competitors with start positions, the grid texts in the run's
// parameters, laps from a stand-in of module 3) and writes its PDF, read with poppler-utils. A
// crafted picture name leaves every file outside "Print" and "pictures" as it was.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "Libraries/Printing/Lapchart.h"
#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Picture.h"
#include "Libraries/Printing/PrintingLanguageTexts.h"
#include "Libraries/Printing/StartingGrid.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/TableProperties.h"
#include "Libraries/Printing/TableRunPage.h"
#include "Libraries/Printing/Workspace.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/Languages.h"
#include "framework/views/DMMessages.h"
#include "tests/printing/PmtTool.h"
#include "tests/printing/PrintServerFixture.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/printing/PrintTestSupport.h"
#include "tests/server/DecoderStandIn.h"
#include "tests/server/RecordHex.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/FileServerFixture.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr int kCompetitors = 20;

// The console module: the race set-up commands with 20 named competitors, and
//   "competitors <n>"   named competitors after the 20 up to number n
//   "held"              "held <n>": the race's competitors the client holds
//   "positions <n>"     start positions 1..n for numbers 1..n (the others none), grid comments
//                       and the run's grid header and footer
//   "gridtexts"         "gridtexts <header>|<footer>" of the race as the client has them (they
//                       come back from the server apart from the competitors' positions)
//   "setting <k> <v>"   a system setting, through module 5
//   "settings"          "settings <odd rows> <even rows> <alphanumeric>" as the client has them
//   "flag <type> <s>"   the race director's flag of the type (1 green, 2 yellow) s seconds after
//                       the green flag
//   "load <name>"       the workspace loads the template (notes "loaded <ok>")
//   "results"           "results laps <n>": the most laps of the race's results
//   "bind"              the template's objects open the race
//   "pages"             "pages grid <n> chart <n> screens <n> laps <rows> flagged <laps>"
//   "fit <columns>"     the lap chart sized for that many lap columns beside its names
//   "rows <n>"          the lap chart made just high enough for n competitor rows
//   "pdf <path>"        the PDF of every screen (notes "pdf <ok>")
//   "print <path>"      the same printed on the PDF printer, as the print dialog prints
//   "save"              the template saved again from the designer
//   "competitortable"   a table whose properties choose "lgView_Competitors" with the race's run
//                       chosen in the tree (notes "competitor table <view> <UniqueID>")
//   "tablerows"         "table rows <n>" of that table's view (-1 while it waits)
class ObjectsConsole : public FileRaceModule, public CPrintDocumentCallback {
public:
    void OnDocumentLoaded(CPrintDocument* document) override
    {
        std::unique_ptr<CPrintDocument> owned(document);
        Note("loaded " + std::to_string(m_workspace->LoadTemplate(*document, true) ? 1 : 0));
    }

private:
    template <typename T>
    T* First() const
    {
        for (const auto& object : m_workspace->GetObjects())
            if (auto* found = dynamic_cast<T*>(object.get()))
                return found;
        return nullptr;
    }

    void Run(const std::string& line) override
    {
        std::istringstream in(line);
        std::string verb;
        std::string argument;
        in >> verb >> argument;
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(kCompetitors, true)) ||
            (line == "green" && GiveGreenFlag()))
            return;
        if (!m_window) {
            m_window = std::make_unique<CMainWnd>(m_comm.get());
            m_workspace = m_window->CreateWorkspace(this, &m_files);
        }
        if (verb == "competitors" && !argument.empty()) {
            AddNumberedCompetitors(std::stoi(argument), true, kCompetitors + 1);
        } else if (verb == "held" && Race() != nullptr) {
            int held = 0;
            for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(Race()->m_id); c != nullptr;
                 c = m_comm->GetNextCompetitor(Race()->m_id))
                ++held;
            Note("held " + std::to_string(held));
        } else if (verb == "positions" && RaceRun() != nullptr) {
            const int n = std::stoi(argument);
            const uint32_t race = Race()->m_id;
            std::vector<CBaseCompetitor*> competitors;
            for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(race); c != nullptr;
                 c = m_comm->GetNextCompetitor(race))
                competitors.push_back(c);
            for (CBaseCompetitor* c : competitors) {
                const int number = std::stoi(c->m_number);
                CModifyCompetitor* changed = RaceRun()->ModifyCompetitor(c->m_id);
                changed->m_startPosition = static_cast<uint16_t>(number <= n ? number : 0);
                changed->m_gridComment = "Comment" + c->m_number;
            }
            RaceRun()->Commit(11, 0);
            CModifyRun* run = Data().ModifyRun(Race());
            run->m_parameters.SetString("StartingGridHeader", "Gridheader");
            run->m_parameters.SetString("StartingGridFooter", "Gridfooter");
            Data().Commit(12, 0);
        } else if (verb == "setting") {
            std::string value;
            in >> value;
            m_comm->SetInt64Parameter(argument, std::stoll(value));
        } else if (verb == "flag" && RaceRun() != nullptr) {
            std::string seconds;
            in >> seconds;
            CModifyPassing* flag = RaceRun()->NewPassing();
            flag->m_bits = CBasePassing::kKindFlag;
            flag->m_passingBits = static_cast<uint8_t>(std::stoi(argument));
            flag->m_calculatedBits = static_cast<uint8_t>(std::stoi(argument));
            flag->m_timelineId = kTimelineStartFinish;
            flag->SetTime(kGreenFlagTime + std::stoll(seconds) * 1'000'000);
            RaceRun()->Commit(8, 0);
        } else if (verb == "results" && Race() != nullptr) {
            if (m_results == nullptr) {
                m_results = m_comm->GetView("lgView_Results", false, CParameters("UniqueID", Race()->m_id), 0);
                m_follower.AttachView(m_results);
            }
            int laps = 0;
            for (const CTTViewRow* row : m_results->GetOrderedRows())
                if (const CTTViewCell* cell = m_results->GetCell(*row, "lgHeader_Laps"))
                    laps = std::max(laps, std::atoi(cell->GetText()));
            Note("results laps " + std::to_string(laps));
        } else if (verb == "gridtexts" && Race() != nullptr) {
            std::string header;
            std::string footer;
            Race()->GetParameter("StartingGridHeader", header);
            Race()->GetParameter("StartingGridFooter", footer);
            Note("gridtexts " + header + "|" + footer);
        } else if (verb == "settings") {
            std::string line;
            for (const char* key : {"OddRows", "EvenRows", "AlphaNumeric"})
                line += " " + std::to_string(m_comm->GetInt64Parameter(key));
            Note("settings" + line);
        } else if (verb == "load") {
            auto* document = new CPrintDocument();
            document->Init(&m_files, m_comm.get(), this);
            document->Load(argument);
        } else if (verb == "bind" && Race() != nullptr) {
            m_workspace->GetParameters().SetUInt("UniqueID", Race()->m_id);
            m_workspace->ApplyParameters();
            m_window->UpdateScreens();
        } else if (verb == "pages") {
            m_window->UpdateScreens();
            CStartingGrid* grid = First<CStartingGrid>();
            CLapchart* chart = First<CLapchart>();
            const CTTView* view = chart != nullptr ? chart->GetView() : nullptr;
            // Laps whose flag cell marks a flag period: the flags come to the view apart from
            // the passings, in a later update.
            int flagged = 0;
            if (view != nullptr)
                for (const CTTViewRow* row : view->GetOrderedRows()) {
                    const CTTViewCell* cell = row->GetCellCount() > 0 ? row->GetCell(0) : nullptr;
                    flagged += cell != nullptr && cell->GetAttribute() == CLapchart::kFlagPeriod ? 1 : 0;
                }
            Note("pages grid " + std::to_string(grid != nullptr ? grid->PageCount() : -1) + " chart " +
                 std::to_string(chart != nullptr ? chart->PageCount() : -1) + " screens " +
                 std::to_string(m_workspace->GetScreenCount()) + " laps " +
                 std::to_string(view != nullptr && !view->IsWaiting() ? view->GetRowCount() : -1) + " flagged " +
                 std::to_string(flagged));
        } else if (verb == "fit") {
            CLapchart* chart = First<CLapchart>();
            // Drawn once on the screen, the chart knows its names' width.
            QImage screen(1200, 1200, QImage::Format_RGB32);
            QPainter painter(&screen);
            CDC dc(&painter);
            chart->Draw(&dc, false, 1);
            const int width =
                (std::stoi(argument) + 3) * chart->m_columnWidth - chart->m_columnWidth + chart->m_nameWidth - 8;
            chart->SetRect(chart->GetX(), chart->GetY(), width, chart->GetHeight());
            m_window->UpdateScreens();
        } else if (verb == "rows") {
            CLapchart* chart = First<CLapchart>();
            // A row drawn ends above the bounds' bottom less one; the bounds lie 4 units out.
            const int height = (std::stoi(argument) + 2) * chart->m_rowHeight + 5;
            chart->SetRect(chart->GetX(), chart->GetY(), chart->GetWidth(), height);
            m_window->UpdateScreens();
        } else if (verb == "pdf") {
            Note("pdf " + std::to_string(m_workspace->WritePdf(argument) ? 1 : 0));
        } else if (verb == "print") {
            // The print dialog's way: a printer at its own resolution, here the PDF printer.
            const EnvironmentGuard printer("RAVELO_PDF_PRINTER", "PDF Printer=" + argument);
            Note("pdf " + std::to_string(m_workspace->Print("PDF Printer", SPrinterSettings{}) ? 1 : 0));
        } else if (verb == "save") {
            m_window->SetModified(true);
            m_workspace->SaveTemplate(m_workspace->GetTemplateName());
        } else if (verb == "competitortable" && Race() != nullptr) {
            auto table = std::make_unique<CTable>(this, m_comm.get(), m_window.get(), CDrawObject::kTable,
                                                  CDrawObject::kTemplateOrigin);
            m_competitorTable = table.get();
            m_workspace->AddObject(std::move(table));
            CTableProperties dialog(m_comm.get(), m_competitorTable, m_window.get());
            dialog.Create();
            CTableRunPage& page = *dialog.GetRunPage();
            auto* tree = page.GetDlgItem<CRMTreeCtrl>(CTableRunPage::kRunTree);
            tree->SelectItem(tree->FindItem(Race()->m_id));
            auto* views = page.GetDlgItem<CUTF8ComboBox>(CTableRunPage::kViewList);
            views->setCurrentIndex(views->findText(QStringLiteral("lgView_Competitors")));
            dialog.OnOK();
            uint32_t id = 0;
            m_competitorTable->GetViewParameters().GetUInt("UniqueID", id);
            Note("competitor table " + m_competitorTable->m_viewName + " " + std::to_string(id) + " event " +
                 std::to_string(Race()->m_eventId));
        } else if (verb == "tablerows" && m_competitorTable != nullptr) {
            const CTTView* view = m_competitorTable->GetView();
            Note("table rows " + std::to_string(view != nullptr && !view->IsWaiting() ? view->GetRowCount() : -1));
        }
        Note("done " + line);
    }

    struct SFollower : CTTViewObserver {
        void OnViewUpdate(int, CTTView&) override {}
    };
    std::unique_ptr<CMainWnd> m_window;
    CWorkspace* m_workspace = nullptr;
    SFollower m_follower;
    CTTView* m_results = nullptr;
    CTable* m_competitorTable = nullptr;
};

CBaseModule* MakeConsole() { return new ObjectsConsole(); }

Json::Value Grid(int showRowNumbers)
{
    Json::Value grid = GridRecord(110, 150, 600, 200);
    grid["showRowNumbers"] = showRowNumbers;
    return grid;
}

Json::Value Lapchart()
{
    Json::Value chart = ObjectRecord(6, "lapchart", 110, 150, 600, 600);
    chart["reserved1"] = -1;
    chart["reserved2"] = -1;
    chart["runId"] = -1;
    return chart;
}

Json::Value Picture(const std::string& name, const std::string& bytes)
{
    Json::Value picture = ObjectRecord(2, "picture", 110, 30, 200, 60);
    picture["fileName"] = name;
    picture["naturalSize"] = 0;
    picture["keepAspect"] = 0;
    picture["reserved"] = 1;
    picture["data"] = Hex(bytes);
    return picture;
}

double Centre(const SPdfWord& word) { return (word.xMin + word.xMax) / 2; }

// A printed lap chart's lap numbers: the top-most row of numbers below its "Laps" header (the
// page's date above the chart has numbers too), left to right.
std::vector<SPdfWord> LapNumbers(const std::string& pdf, int page)
{
    const std::vector<SPdfWord> words = PdfWords(pdf, page);
    double below = -1;
    for (const SPdfWord& word : words)
        if (word.text == "Laps")
            below = word.yMax - 2;
    std::vector<SPdfWord> digits;
    for (const SPdfWord& word : words)
        if (word.text.find_first_not_of("0123456789") == std::string::npos && word.yMin > below)
            digits.push_back(word);
    double top = 1e9;
    for (const SPdfWord& word : digits)
        top = std::min(top, word.yMin);
    std::vector<SPdfWord> numbers;
    for (const SPdfWord& word : digits)
        if (word.yMin < top + 2)
            numbers.push_back(word);
    std::sort(numbers.begin(), numbers.end(), [](const SPdfWord& a, const SPdfWord& b) { return a.xMin < b.xMin; });
    return numbers;
}

class PrintObjectsServerTest : public PrintServerFixture {
protected:
    void SetUp() override
    {
        print = environment.DataFolder() + "Print/A4/";
        std::filesystem::create_directories(print);
        Start(&MakeConsole);
    }
    // Asks again until the console's answer holds the text.
    bool Until(const std::string& command, const std::string& text)
    {
        return WaitUntil(
            [&] {
                TheJournal().Clear();
                console->Command(command);
                return console->kernel.WaitFor("done " + command) && JournalText().find(text) != std::string::npos;
            },
            kProgramWait);
    }
    // A template of version 22 holding the objects and no screens of its own.
    void WriteTemplate(const std::string& name, const Json::Value& objects)
    {
        const std::string golden = environment.root + "/golden.pmt";
        Tool("golden 22 '" + golden + "'");
        Json::Value t = ParseJson(Tool("dump template 0 '" + golden + "'"));
        t.removeMember("_rest");
        t["header"] = "";
        t["footer"] = "";
        t["objects"] = objects;
        t["screens"] = Json::arrayValue;
        WriteWholeFile(environment.root + "/t.json", CompactJson(t));
        Tool("make template 0 \"$(cat '" + environment.root + "/t.json')\" '" + print + name + "'");
    }
    std::string Pdf(const std::string& name) const { return environment.root + "/" + name; }

    std::string print;
};

// The table's run page with the race's run chosen in its tree and "lgView_Competitors" opens the
// competitor list of the run's event, which the server answers (the race's competitors are its
// run's: the event lists none).
TEST_F(PrintObjectsServerTest, ACompetitorTableOpensTheListOfTheChosenRunsEvent)
{
    ASSERT_TRUE(Step("competitortable", "done competitortable")) << JournalText();
    const std::string text = JournalText();
    const size_t at = text.find("competitor table lgView_Competitors ");
    ASSERT_NE(at, std::string::npos) << text;
    std::istringstream note(text.substr(at + std::string("competitor table lgView_Competitors ").size()));
    std::string id;
    std::string word;
    std::string event;
    note >> id >> word >> event;
    EXPECT_EQ(id, event) << "the event of the chosen run";
    EXPECT_TRUE(Until("tablerows", "table rows 0")) << JournalText();
}

TEST_F(PrintObjectsServerTest, AGridOf20PositionsWith8APagePrintsThreePagesWithTheFooterOnTheLast)
{
    Json::Value objects = Json::arrayValue;
    objects.append(Grid(1));
    WriteTemplate("Grid.pmt", objects);
    ASSERT_TRUE(Step("positions 20", "done positions 20"));
    ASSERT_TRUE(Until("gridtexts", "gridtexts Gridheader|Gridfooter")) << JournalText();
    ASSERT_TRUE(Step("load Print\\A4\\Grid.pmt", "loaded 1")) << JournalText();
    ASSERT_TRUE(Step("bind", "done bind"));
    ASSERT_TRUE(Until("pages", "pages grid 3 chart -1 screens 3")) << JournalText();
    const std::string pdf = Pdf("grid.pdf");
    ASSERT_TRUE(Step("pdf " + pdf, "pdf 1")) << JournalText();
    std::string info;
    RunCommand("pdfinfo '" + pdf + "'", info);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;

    const std::string first = PageText(pdf, 1);
    for (const char* text : {"Gridheader", "POLE POSITION", "1 Driver 1", "Comment1", "8 Driver 8"})
        EXPECT_NE(first.find(text), std::string::npos) << text << "\n" << first;
    EXPECT_EQ(first.find("Driver 9"), std::string::npos) << first;
    EXPECT_EQ(first.find("Gridfooter"), std::string::npos);
    const std::string last = PageText(pdf, 3);
    for (int k = 17; k <= 20; ++k)
        EXPECT_NE(last.find(std::to_string(k) + " Driver " + std::to_string(k)), std::string::npos) << k << last;
    EXPECT_EQ(last.find("Driver 16"), std::string::npos) << last;
    EXPECT_NE(last.find("Gridfooter"), std::string::npos) << last;
    EXPECT_EQ(last.find("Gridheader"), std::string::npos);
    EXPECT_EQ(last.find("POLE POSITION"), std::string::npos);

    // The grid editor's print, as the server installed it: staggered rows, 20 boxes a page.
    ASSERT_TRUE(Step("load Print\\A4\\StartingGrid.PMT", "loaded 1")) << JournalText();
    ASSERT_TRUE(Step("bind", "done bind"));
    ASSERT_TRUE(Until("pages", "pages grid 1 chart -1 screens 1")) << JournalText();
    const std::string editor = Pdf("editor.pdf");
    ASSERT_TRUE(Step("pdf " + editor, "pdf 1")) << JournalText();
    const std::string page = PageText(editor, 1);
    for (const char* text : {"Starting grid", "Gridheader", "1 Driver 1", "20 Driver 20", "Gridfooter"})
        EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
}

TEST_F(PrintObjectsServerTest, TheSystemsGridSettingsCentreOddRowsLabelByPlaceAndOnePositionMakesNoPages)
{
    // Odd rows of one, even rows of two, places as letters: the template's grid takes them.
    for (const auto& [key, value] : {std::pair{"OddRows", 1}, std::pair{"EvenRows", 2}, std::pair{"AlphaNumeric", 1}})
        ASSERT_TRUE(Step("setting " + std::string(key) + " " + std::to_string(value),
                         "done setting " + std::string(key) + " " + std::to_string(value)));
    Json::Value objects = Json::arrayValue;
    objects.append(Grid(0));
    WriteTemplate("Grid.pmt", objects);
    ASSERT_TRUE(Step("positions 6", "done positions 6"));
    ASSERT_TRUE(Until("settings", "settings 1 2 1")) << JournalText();
    ASSERT_TRUE(Step("load Print\\A4\\Grid.pmt", "loaded 1")) << JournalText();
    ASSERT_TRUE(Step("bind", "done bind"));
    // (1 + 2) x ((200 - 35) / 30 / 2) = 6 a page: one page for six positions.
    ASSERT_TRUE(Until("pages", "pages grid 1 ")) << JournalText();
    const std::string pdf = Pdf("letters.pdf");
    ASSERT_TRUE(Step("pdf " + pdf, "pdf 1"));
    // Rows of one and two, labelled by place: A, A B, A, A B.
    std::vector<SPdfWord> letters;
    for (const SPdfWord& word : PdfWords(pdf, 1))
        if (word.text == "A" || word.text == "B")
            letters.push_back(word);
    std::sort(letters.begin(), letters.end(),
              [](const SPdfWord& a, const SPdfWord& b) { return std::tie(a.yMin, a.xMin) < std::tie(b.yMin, b.xMin); });
    std::string read;
    for (const SPdfWord& word : letters)
        read += word.text;
    ASSERT_EQ(read, "AABAAB") << PageText(pdf, 1);
    // The odd row's box is half a column in: centred between the two boxes of the even row.
    EXPECT_NEAR(Centre(letters[0]) - Centre(letters[1]), Centre(letters[2]) - Centre(letters[0]), 3.0);
    EXPECT_GT(Centre(letters[2]), Centre(letters[1]) + 50);
    EXPECT_NEAR(Centre(letters[3]), Centre(letters[0]), 1.0);

    // One start position alone asks for no pages of its own.
    ASSERT_TRUE(Step("positions 1", "done positions 1"));
    ASSERT_TRUE(Until("pages", "pages grid 0 ")) << JournalText();
}

TEST_F(PrintObjectsServerTest, ALapChartOf60LapsWithRoomFor20LapColumnsSpreadsOverThreePagesInLapOrder)
{
    Json::Value objects = Json::arrayValue;
    objects.append(Lapchart());
    WriteTemplate("Lapchart.pmt", objects);
    // Without a run the chart says so.
    ASSERT_TRUE(Step("load Print\\A4\\Lapchart.pmt", "loaded 1")) << JournalText();
    const std::string none = Pdf("none.pdf");
    ASSERT_TRUE(Step("pdf " + none, "pdf 1"));
    std::string message;
    for (const SPdfWord& word : PdfWords(none, 1))
        message += (message.empty() ? "" : " ") + word.text;
    // Black under white: the words come twice.
    EXPECT_EQ(message, "No No run run selected selected") << PageText(none, 1);

    // Three competitors crossing at the start and on 60 laps, each a minute apart: the chart's 60
    // lap columns count from the first crossing after the start.
    ASSERT_TRUE(Step("green", "done green"));
    std::vector<std::pair<uint32_t, int64_t>> crossings;
    for (int lap = 0; lap <= 60; ++lap)
        for (int k = 1; k <= 3; ++k)
            crossings.emplace_back(kFirstTransponder - 1 + static_cast<uint32_t>(k),
                                   kGreenFlagTime + (lap + 1) * 60'000'000ll + k * 100'000);
    ASSERT_TRUE(decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + records::DecoderPassingsHex(crossings)));
    ASSERT_TRUE(Until("results", "results laps 60")) << JournalText();
    ASSERT_TRUE(Step("bind", "done bind"));
    ASSERT_TRUE(Until("pages", " laps 62")) << JournalText();
    ASSERT_TRUE(Step("fit 20", "done fit 20"));
    ASSERT_TRUE(Until("pages", "pages grid -1 chart 3 screens 3 laps 62")) << JournalText();
    const std::string pdf = Pdf("lapchart.pdf");
    ASSERT_TRUE(Step("pdf " + pdf, "pdf 1"));
    // Each page shows its 20 laps in order across, after the names.
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const std::string text = PageText(pdf, page);
        EXPECT_NE(text.find("Driver 1"), std::string::npos) << text;
        std::vector<std::string> numbers;
        for (const SPdfWord& word : LapNumbers(pdf, page))
            numbers.push_back(word.text);
        std::vector<std::string> laps;
        for (int lap = (page - 1) * 20 + 1; lap <= page * 20; ++lap)
            laps.push_back(std::to_string(lap));
        EXPECT_EQ(numbers, laps) << text;
    }
}

// The lap chart's template: one of the test's own, or "Lapchart.pmt" as a new data folder gets it
// (the chart over the page under its title, the run's name and the date).
struct SLapChartTemplate {
    const char* name;
    bool own;
    const char* output;  // "pdf" written at one unit a point, "print" on a printer
};

void PrintTo(const SLapChartTemplate& t, std::ostream* out) { *out << t.name; }

class PrintedLapChartTest : public PrintObjectsServerTest, public ::testing::WithParamInterface<SLapChartTemplate> {};

// A race with a yellow period from 210 s to 330 s after the green flag: three competitors cross
// at the start and then every minute, 3 overtaking 1 on lap 2. The printed chart lists them in
// their start order, counts laps 1 to 8 from the first crossing after the start, marks laps 4
// and 5 (crossed under yellow) in the lap-number row, and shows each lap's crossing order.
TEST_P(PrintedLapChartTest, MarksTheYellowLapsAndCountsFromTheFirstCrossingAfterTheStart)
{
    if (GetParam().own) {
        Json::Value objects = Json::arrayValue;
        objects.append(Lapchart());
        WriteTemplate("Lapchart.pmt", objects);
    } else {
        ASSERT_TRUE(std::filesystem::exists(print + "Lapchart.pmt")) << "no default template installed";
    }
    ASSERT_TRUE(Step("green", "done green"));
    ASSERT_TRUE(Step("flag 2 210", "done flag 2 210"));
    ASSERT_TRUE(Step("flag 1 330", "done flag 1 330"));
    std::vector<std::pair<uint32_t, int64_t>> crossings;
    for (int lap = 0; lap <= 8; ++lap)
        for (int k = 1; k <= 3; ++k) {
            // From lap 2 on, 3 crosses before 1.
            const int order = lap >= 2 && k == 3 ? 0 : lap >= 2 && k == 1 ? 3 : k;
            crossings.emplace_back(kFirstTransponder - 1 + static_cast<uint32_t>(k),
                                   kGreenFlagTime + 2'000'000ll + lap * 60'000'000ll + order * 100'000);
        }
    ASSERT_TRUE(decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + records::DecoderPassingsHex(crossings)));
    ASSERT_TRUE(Until("results", "results laps 8")) << JournalText();
    ASSERT_TRUE(Step("load Print\\A4\\Lapchart.pmt", "loaded 1")) << JournalText();
    ASSERT_TRUE(Step("bind", "done bind"));
    ASSERT_TRUE(Until("pages", "pages grid -1 chart 1 screens 1 laps 10 flagged 2")) << JournalText();
    const std::string pdf = Pdf("yellow.pdf");
    ASSERT_TRUE(Step(std::string(GetParam().output) + " " + pdf, "pdf 1"));

    const std::vector<SPdfWord> laps = LapNumbers(pdf, 1);
    std::vector<std::string> numbers;
    for (const SPdfWord& word : laps)
        numbers.push_back(word.text);
    ASSERT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"})) << PageText(pdf, 1);
    const std::string text = PageText(pdf, 1);
    for (const char* name : {"Laps", "1 Driver 1 (1)", "2 Driver 2 (2)", "3 Driver 3 (3)"})
        EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
    EXPECT_EQ(text.find("lgLabel"), std::string::npos) << "headed by its keys\n" << text;
    // Each lap column lists its crossers top down: lap 1 in start order, lap 2 with 3 ahead.
    const auto column = [&](const SPdfWord& lap) {
        std::vector<SPdfWord> cells;
        for (const SPdfWord& word : PdfWords(pdf, 1))
            if (word.yMin > lap.yMax && std::abs(Centre(word) - Centre(lap)) < 4)
                cells.push_back(word);
        std::sort(cells.begin(), cells.end(), [](const SPdfWord& a, const SPdfWord& b) { return a.yMin < b.yMin; });
        std::string order;
        for (const SPdfWord& cell : cells)
            order += cell.text;
        return order;
    };
    EXPECT_EQ(column(laps[0]), "123");
    EXPECT_EQ(column(laps[1]), "321");

    // The page as an operator sees it, kept among the screenshots; yellow behind laps 4 and 5 only.
    const std::string png = ScreenshotFolder() + "/docs-lap-chart-print" +
                            (GetParam().own ? std::string() : "-" + std::string(GetParam().name));
    constexpr int kDpi = 100;
    std::string output;
    ASSERT_EQ(RunCommand("pdftoppm -png -r " + std::to_string(kDpi) + " -f 1 -l 1 -singlefile '" + pdf + "' '" + png +
                             "' 2>&1",
                         output),
              0)
        << output;
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    const auto yellowBehind = [&](const SPdfWord& word) {
        const double scale = kDpi / 72.0;
        const QRect box(static_cast<int>(word.xMin * scale) - 3, static_cast<int>(word.yMin * scale) - 2,
                        static_cast<int>((word.xMax - word.xMin) * scale) + 6,
                        static_cast<int>((word.yMax - word.yMin) * scale) + 4);
        int yellow = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = page.pixelColor(x, y);
                yellow += c.red() > 220 && c.green() > 220 && c.blue() < 80 ? 1 : 0;
            }
        return yellow > 4;
    };
    for (const SPdfWord& lap : laps)
        EXPECT_EQ(yellowBehind(lap), lap.text == "4" || lap.text == "5") << "lap " << lap.text;
}

INSTANTIATE_TEST_SUITE_P(Templates, PrintedLapChartTest,
                         ::testing::Values(SLapChartTemplate{"Own", true, "pdf"},
                                           SLapChartTemplate{"Installed", false, "pdf"},
                                           SLapChartTemplate{"InstalledPrinted", false, "print"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lap charts printed straight after binding, as "Print" and "Save as PDF" do without a preview:
// every lap and every competitor lands on a page, each once, however many pages that takes.
struct SLongLapChart {
    const char* name;
    int competitors;
    int laps;
    int rows;  // competitor rows the chart is made high enough for; 0: as the template has it
    const char* output;
};

void PrintTo(const SLongLapChart& t, std::ostream* out) { *out << t.name; }

class LongLapChartTest : public PrintObjectsServerTest, public ::testing::WithParamInterface<SLongLapChart> {};

TEST_P(LongLapChartTest, PrintsEveryLapAndEveryCompetitorOnAsManyPagesAsItTakes)
{
    const SLongLapChart& t = GetParam();
    ASSERT_TRUE(std::filesystem::exists(print + "Lapchart.pmt")) << "no default template installed";
    if (t.competitors > kCompetitors) {
        const std::string more = "competitors " + std::to_string(t.competitors);
        ASSERT_TRUE(Step(more, "done " + more));
        ASSERT_TRUE(Until("held", "held " + std::to_string(t.competitors))) << JournalText();
    }
    ASSERT_TRUE(Step("green", "done green"));
    std::vector<std::pair<uint32_t, int64_t>> crossings;
    for (int lap = 0; lap <= t.laps; ++lap)
        for (int k = 1; k <= t.competitors; ++k)
            crossings.emplace_back(kFirstTransponder - 1 + static_cast<uint32_t>(k),
                                   kGreenFlagTime + 2'000'000ll + lap * 60'000'000ll + k * 100'000);
    ASSERT_TRUE(decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + records::DecoderPassingsHex(crossings)));
    ASSERT_TRUE(Until("results", "results laps " + std::to_string(t.laps))) << JournalText();
    ASSERT_TRUE(Step("load Print\\A4\\Lapchart.pmt", "loaded 1")) << JournalText();
    ASSERT_TRUE(Step("bind", "done bind"));
    ASSERT_TRUE(Until("pages", " laps " + std::to_string(t.laps + 2))) << JournalText();
    if (t.rows > 0) {
        ASSERT_TRUE(Step("rows " + std::to_string(t.rows), "done rows " + std::to_string(t.rows)));
    }
    const std::string pdf = Pdf(std::string(t.name) + ".pdf");
    ASSERT_TRUE(Step(std::string(t.output) + " " + pdf, "pdf 1")) << JournalText();

    const int pages = PagesOf(PdfInfo(pdf));
    std::map<int, int> laps;
    std::map<int, int> names;
    const std::regex name("(^|\\s)([0-9]+) Driver ([0-9]+) \\(([0-9]+)\\)");
    for (int page = 1; page <= pages; ++page) {
        for (const SPdfWord& word : LapNumbers(pdf, page))
            ++laps[std::stoi(word.text)];
        const std::string text = PageText(pdf, page);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
            ++names[std::stoi((*it)[3].str())];
    }
    // The laps go across, the competitors down: each lap is shown once per row of pages. On the
    // template's own height the rows a page holds are the template's: the first lap's count of
    // rows of pages stands for all.
    const int rowsOfPages = t.rows > 0 ? (t.competitors + t.rows - 1) / t.rows : std::max(1, laps[1]);
    if (t.competitors > kCompetitors) {
        EXPECT_GT(rowsOfPages, 1) << "all " << t.competitors << " competitors on one page's height";
    }
    std::map<int, int> expectedLaps;
    for (int lap = 1; lap <= t.laps; ++lap)
        expectedLaps[lap] = rowsOfPages;
    EXPECT_EQ(laps, expectedLaps);
    std::map<int, int> expectedNames;
    for (int k = 1; k <= t.competitors; ++k)
        expectedNames[k] = pages / rowsOfPages;
    EXPECT_EQ(names, expectedNames) << PageText(pdf, pages);
    // A later page, to be looked at: the second of the long race, the last of the large field.
    const char* shot = t.laps == 58 ? "58_laps" : t.competitors > kCompetitors ? "60_competitors" : nullptr;
    if (shot != nullptr && std::string(t.output) == "pdf") {
        std::string output;
        const std::string page = std::to_string(t.laps == 58 ? 2 : pages);
        const std::string png = ScreenshotFolder() + "/printing_lap_chart_" + shot + "_page" + page;
        EXPECT_EQ(RunCommand("pdftoppm -png -r 60 -f " + page + " -l " + page + " -singlefile '" + pdf + "' '" + png +
                                 "' 2>&1",
                             output),
                  0)
            << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongLapChartTest,
                         ::testing::Values(SLongLapChart{"Laps26", 10, 26, 0, "pdf"},
                                           SLongLapChart{"Laps29Printed", 10, 29, 0, "print"},
                                           SLongLapChart{"Laps52Printed", 10, 52, 0, "print"},
                                           SLongLapChart{"Laps58", 10, 58, 0, "pdf"},
                                           SLongLapChart{"Competitors20In7Rows", 20, 5, 7, "pdf"},
                                           SLongLapChart{"Competitors20In7RowsPrinted", 20, 5, 7, "print"},
                                           SLongLapChart{"Competitors60", 60, 5, 0, "pdf"},
                                           SLongLapChart{"Competitors60Printed", 60, 5, 0, "print"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintObjectsServerTest, ACraftedPictureNameWritesOnlyIntoPicturesAndOnlyWhenSavedFromTheDesigner)
{
    // A real JPEG under a name that leads into the Config folder, and bytes that do not decode.
    const std::string jpeg = environment.root + "/made.jpg";
    std::string output;
    ASSERT_EQ(RunCommand("convert -size 16x16 xc:green '" + jpeg + "' 2>&1", output), 0) << output;
    Json::Value objects = Json::arrayValue;
    objects.append(Picture("..\\..\\Config\\Server.xml", ReadWholeFile(jpeg)));
    objects.append(Picture("Broken.jpg", "not a picture"));
    objects.append(Picture("Kept.jpg", ReadWholeFile(jpeg)));
    WriteTemplate("Pictures.pmt", objects);
    std::filesystem::create_directories(environment.DataFolder() + "pictures");
    WriteWholeFile(environment.DataFolder() + "pictures/Kept.jpg", "the operator's own");
    const auto outside = [&] {
        std::map<std::string, std::string> files = Snapshot(environment.DataFolder());
        std::erase_if(files, [](const auto& entry) {
            return entry.first.rfind("Print/", 0) == 0 || entry.first.rfind("pictures/", 0) == 0 ||
                   entry.first.rfind("Log/", 0) == 0 || entry.first.rfind("Database", 0) == 0;
        });
        return files;
    };
    const std::map<std::string, std::string> before = outside();
    ASSERT_FALSE(before.empty());

    ASSERT_TRUE(Step("load Print\\A4\\Pictures.pmt", "loaded 1")) << JournalText();
    // Loading sends nothing.
    ASSERT_TRUE(Step("load Print\\A4\\Pictures.pmt", "loaded 1")) << JournalText();
    EXPECT_EQ(Snapshot(environment.DataFolder() + "pictures").size(), 1u);
    ASSERT_TRUE(Step("save", "done save"));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(environment.DataFolder() + "pictures/Server.xml"); },
                          kProgramWait));
    // The template is read back as its own again to be sure every store was handled.
    ASSERT_TRUE(Step("load Print\\A4\\Pictures.pmt", "loaded 1")) << JournalText();
    EXPECT_EQ(ReadWholeFile(environment.DataFolder() + "pictures/Server.xml"), ReadWholeFile(jpeg));
    EXPECT_EQ(ReadWholeFile(environment.DataFolder() + "pictures/Kept.jpg"), "the operator's own");
    EXPECT_FALSE(std::filesystem::exists(environment.DataFolder() + "pictures/Broken.jpg"));
    EXPECT_EQ(outside(), before);
    // Saved, the picture keeps its plain name.
    const Json::Value saved = ParseJson(Tool("dump template 0 '" + print + "Pictures.pmt'"));
    ASSERT_EQ(saved["objects"].size(), 3u);
    EXPECT_EQ(saved["objects"][0]["fileName"].asString(), "Server.xml");
    EXPECT_EQ(saved["objects"][1]["data"].asString(), Hex("not a picture"));
}

}  // namespace
}  // namespace ravelo::test
