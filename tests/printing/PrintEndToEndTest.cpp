// A race of 200 competitors run by RaveloTrackSim on a real RaveloServer with a fresh data folder
// (the default templates installed by its start), printed as the operator does it: the print
// template dialog for the race offers "RaceReduced.pmt", Save as PDF writes it through the
// preview; the PDF holds the competitors in the order of the server's results view, "Page k/n"
// on every A4 page. A landscape template gives landscape pages; a printer nobody has is reported.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDate>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Libraries/Printing/DesignerPreviewDlg.h"
#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/PrintPreview.h"
#include "Libraries/Printing/PrintTemplateDialog.h"
#include "Libraries/Printing/PrintingLanguageTexts.h"
#include "Libraries/Printing/TemplateReportEngine.h"
#include "Libraries/Printing/Workspace.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLButton.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/WFComm.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"
#include "platform/Overrides.h"
#include "platform/SystemClock.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/printing/PrintTestSupport.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kConsoleModule = 0x38;
constexpr int kCompetitors = 200;

// The test's own dispatch of the kernel's notifications, which a nested modal loop runs as
// RaveloConsole's window events do.
std::function<void()> g_dispatch;

class Watcher : public CTTViewObserver {
public:
    void OnViewUpdate(int, CTTView&) override {}
};

// The console: the race set-up commands, "results" (the race's results view opened), "order"
// ("order <rows> <numbers in view order>"), "usage <mode>" (the transponder usage setting, which
// the server sends back), "mode" (notes "mode <setting>"),
// "dialog [<radio> [<screenshot>]]" (the print template dialog for the race, run modally, the
// radio clicked; notes "dialog <run mode> <template>", "driverid <label, radios shown>",
// "sections <section labels shown>" and "chosen <template>") and "job <template> <printer>" (a
// job straight to the preview: as PDF without a printer name).
class PrintConsole : public FileRaceModule {
public:
    CPrintPreview* Preview()
    {
        if (!m_preview) {
            m_preview = std::make_unique<CPrintPreview>();
            m_preview->Create(this, &m_files, m_comm.get());
        }
        return m_preview.get();
    }

private:
    CParameters RaceParameters()
    {
        CParameters parameters;
        parameters.SetUInt("UniqueID", Race()->m_id);
        return parameters;
    }
    void Run(const std::string& line) override
    {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(kCompetitors, true)) ||
            (line == "green" && GiveGreenFlag()))
            return;
        if (verb == "results") {
            m_results = m_comm->GetView("lgView_Results", false, RaceParameters(), 0);
            m_watcher.AttachView(m_results);
        } else if (verb == "order") {
            Note(OrderNote(*m_results));
        } else if (verb == "usage") {
            int mode = 0;
            in >> mode;
            SetTransponderUsageMode(m_comm.get(), mode);
        } else if (verb == "mode") {
            Note("mode " + std::to_string(GetTransponderUsageMode(m_comm.get())));
        } else if (verb == "dialog") {
            int choice = 0;
            std::string shot;
            std::string button;
            in >> choice >> shot >> button;
            if (shot == "-")
                shot.clear();
            WhenOpen<CPrintTemplateDialog>([this, choice, shot, button](CPrintTemplateDialog* dialog) {
                Note("dialog " + std::to_string(dialog->IsRunMode() ? 1 : 0) + " " + dialog->GetTemplateName());
                std::string shown = "driverid";
                for (int id : {CPrintTemplateDialog::kDriverIdLabel, CPrintTemplateDialog::kDriverLaptimes,
                               CPrintTemplateDialog::kDriverResult})
                    shown += dialog->GetDlgItem(id)->isVisible() ? " 1" : " 0";
                Note(shown);
                std::string sections = "sections";
                for (const auto& section : CPrintTemplateDialog::kSectionLabels)
                    sections += dialog->GetDlgItem(section.id)->isVisible() ? " 1" : " 0";
                Note(sections);
                if (choice != 0) {
                    QWidget* radio = dialog->GetDlgItem(choice);
                    // On its indicator: the cell is wider than the caption.
                    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
                    Note("chosen " + dialog->GetTemplateName());
                }
                if (!shot.empty())
                    SaveScreenshot(*dialog, shot);
                QTest::mouseClick(dialog->GetDlgItem(button == "ok" ? IDOK : CPrintTemplateDialog::kSaveAsPdf),
                                  Qt::LeftButton);
            });
            CPrintTemplateDialog dialog(Preview());
            dialog.Setup(m_comm.get(), &m_files, "", RaceParameters(), nullptr);
            dialog.DoModal();
        } else if (verb == "designer") {
            // The advanced report of the race: the project chosen in the engine's file dialog,
            // a preview asked for in the designer and waited for, then Save and Close.
            std::string project;
            in >> project;
            WhenOpen<QFileDialog>([project](QFileDialog* dialog) { ChooseFile(dialog, project); });
            WhenOpen<CReportDesigner>([this](CReportDesigner* designer) { OnDesigner(designer); });
            QTimer dispatch;
            QObject::connect(&dispatch, &QTimer::timeout, [] { g_dispatch(); });
            dispatch.start(5);
            CDesignerPreviewDlg dialog(m_comm.get(), RaceParameters(), m_engine);
            Note("designer end " + std::to_string(dialog.DoModal()) + " " + std::to_string(m_engine.GetJobCount()));
        } else if (verb == "job") {
            std::string name;
            std::string printer;
            in >> name >> printer;
            PrintJob job;
            job.templateName = name;
            job.parameters = RaceParameters();
            job.saveAsPdf = printer.empty() ? 1 : 0;
            job.printerName = printer;
            job.pdfFileName = "landscape";
            Preview()->PrintWithTemplate(job, false);
        }
        Note("done " + line);
    }

    // Notes the pages of both sides and the numbers the preview shows, in its rows' order.
    void OnDesigner(CReportDesigner* designer)
    {
        designer->findChild<QPushButton*>("Preview")->click();
        if (!QTest::qWaitFor([&] { return designer->GetPreview()->GetShownCount() > 0; }, 20000))
            Note("designer no preview");
        CReportSurface* preview = designer->GetPreview();
        std::string numbers;
        for (const auto& view : preview->GetViews())
            if (view->GetName() == "lgView_Results")
                for (const CTTViewRow* row : view->GetOrderedRows())
                    if (const CTTViewCell* number = view->GetCell(*row, "lgHeader_No"))
                        numbers += std::string(number->GetText()) + ",";
        Note("designer pages " + std::to_string(designer->GetSurface()->GetPageCount()) + " " +
             std::to_string(preview->GetPageCount()) + " " + numbers);
        SaveScreenshot(*designer, "printing_report_designer");
        // The last page of the preview: the page buttons stop there.
        for (int k = 0; k < preview->GetPageCount(); ++k)
            designer->findChild<QPushButton*>("NextPage")->click();
        Note("designer last page " + std::to_string(preview->GetWorkspace()->GetCurrentScreen() ==
                                                            preview->GetWorkspace()->GetScreens().back().get()
                                                        ? 1
                                                        : 0));
        SaveScreenshot(*designer, "printing_report_designer_last_page");
        designer->findChild<QPushButton*>("Save")->click();
        designer->findChild<QPushButton*>("Close")->click();
        Note("designer preview file " +
             std::to_string(
                 std::filesystem::exists(QString::fromStdU16String(designer->GetPreviewFile()).toStdString()) ? 1 : 0));
    }

    std::unique_ptr<CPrintPreview> m_preview;
    CTemplateReportEngine m_engine;
    CTTView* m_results = nullptr;
    Watcher m_watcher;
};

CBaseModule* MakeConsole() { return new PrintConsole(); }

// The competitor numbers of a page's table lines: position, then number.
std::vector<std::string> NumbersOnPage(const std::string& text)
{
    std::vector<std::string> numbers;
    std::istringstream lines(text);
    const std::regex row("^\\s*([0-9]+)\\s+([0-9]+)\\b");
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, row))
            numbers.push_back(match[2].str());
    }
    return numbers;
}

class PrintEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        RegisterLanguageTable(PrintingLanguageTable());
        RegisterLanguageTable(ControlsLanguageTable());
        // The framework's texts translate the result columns' captions, as in RaveloConsole.
        RegisterFrameworkLanguageTables();
        // The console's clock as its time service would set it: the printed date is today's.
        SetCurrentTimeSourceForTests(
            [] { return platform::UtcMicroseconds() - platform::LocalZoneBiasMicroseconds(); });
        m_languages.Init("/nonexistent/");
        m_profile = AppProfile().GetPath();
        AppProfile().SetPath(environment.root + "/Ravelo.ini");
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            shown.push_back(caption + ": " + text);
            return IDOK;
        });
        ASSERT_EQ(StartServerListening(environment, server, "server", {}, {{"RAVELO_DEBUG_LOG", ""}}),
                  ServerStart::kListening)
            << server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
        console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole, 1);
        ASSERT_TRUE(SetUpRace(*console, environment.kernelPort)) << JournalText();
        ASSERT_TRUE(console->kernel.WaitFor("files ready")) << JournalText();
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler(nullptr);
        SetCurrentTimeSourceForTests(nullptr);
        AppProfile().SetPath(m_profile);
        console.reset();
        if (server) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        }
    }
    bool Step(const std::string& command, const std::string& note) { return console->Step(command, note); }
    // Runs the console's modules and the window thread's events until done.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 60s)
    {
        return console->kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            timeout);
    }
    std::string Noted(const std::string& prefix)
    {
        for (const std::string& entry : TheJournal().Entries())
            if (entry.rfind(prefix, 0) == 0)
                return entry;
        return {};
    }
    // Runs the race of 200 with RaveloTrackSim; expected gets the numbers in the order of the
    // server's results once they have settled.
    void RunRace(std::vector<std::string>& expected)
    {
        ASSERT_TRUE(Step("results", "done results"));
        ASSERT_TRUE(Step("green", "done green"));
        ChildProgram host(environment, TRACK_SIM_HOST, "host",
                          {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--fake-clock", "--seed",
                           "11", "--competitors", std::to_string(kCompetitors), "--laps", "3", "--factor", "20"});
        ASSERT_EQ(host.WaitExit(180s), 0) << host.Out() << host.Err();

        // The server's order once the finished race's results have settled: every competitor has a
        // position, and the order stays the same for half a second.
        const std::string order = SettledOrder(*console, kCompetitors, 500ms,
                                               [this](const std::function<bool()>& done) { return Pump(done); });
        ASSERT_FALSE(order.empty()) << JournalText();
        expected.clear();
        {
            std::istringstream list(order.substr(order.rfind(' ') + 1));
            for (std::string number; std::getline(list, number, ',');)
                expected.push_back(number);
        }
        ASSERT_EQ(expected.size(), static_cast<size_t>(kCompetitors));
    }
    // The PDF asked for next is written to the path.
    void AnswerPdf(const std::string& path)
    {
        WhenOpen<QFileDialog>([path](QFileDialog* dialog) { ChooseFile(dialog, path); });
    }

    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
    std::string m_profile;
    ServerEnvironment environment;
    std::vector<std::string> shown;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<SClientConsole> console;
};

TEST_F(PrintEndToEndTest, ARaceOf200IsPrintedAsPdfInTheResultsOrderOnA4Pages)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils missing";
    ASSERT_TRUE(std::filesystem::exists(environment.DataFolder() + "Print/A4/RaceReduced.pmt"));
    std::vector<std::string> expected;
    ASSERT_NO_FATAL_FAILURE(RunRace(expected));
    // The operator prints a stopped race: no run is active any more.
    console->Command("stop");
    ASSERT_TRUE(console->kernel.WaitFor("run 2 Race active 0 ctx 6 0")) << JournalText();

    // The print template dialog for the race: RaceReduced.pmt chosen, Save as PDF.
    TempFolder out("e2epdf");
    const std::string pdf = out.Path() + "/race.pdf";
    AnswerPdf(out.Path() + "/race");
    TheJournal().Clear();
    console->Command("dialog");
    ASSERT_TRUE(Pump([&] { return std::filesystem::exists(pdf); })) << JournalText();
    EXPECT_EQ(Noted("dialog "), "dialog 1 RaceReduced.pmt");
    const std::string info = PdfInfo(pdf);
    const int pages = PagesOf(info);
    EXPECT_EQ(PageSizeOf(info), "595 x 842") << info;
    ASSERT_GE(pages, 2) << info;
    std::vector<std::string> printed;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const std::string text = PageText(pdf, page);
        EXPECT_NE(text.find("Page " + std::to_string(page) + "/" + std::to_string(pages)), std::string::npos) << text;
        // The heading: the title, the race's name on a line of its own, today's date; translated
        // column captions.
        EXPECT_NE(text.find("Race results"), std::string::npos);
        EXPECT_TRUE(std::regex_search(text, std::regex("(^|\\n)\\s*Race\\s*(\\n|$)"))) << text;
        EXPECT_EQ(text.find("No current run"), std::string::npos) << text;
        EXPECT_EQ(text.find("lgHeader_"), std::string::npos) << text;
        EXPECT_NE(text.find(QDate::currentDate().toString("yyyy").toStdString()), std::string::npos);
        for (const std::string& number : NumbersOnPage(text))
            printed.push_back(number);
    }
    EXPECT_EQ(printed, expected);
    // Every page renders; the first is kept for the record.
    std::string rendered;
    ASSERT_EQ(RunCommand("pdftoppm -r 60 -png '" + pdf + "' '" + out.Path() + "/page' 2>&1", rendered), 0) << rendered;
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out.Path()))
        pictures += entry.path().extension() == ".png" ? 1 : 0;
    EXPECT_EQ(pictures, pages);
    RenderPdf(pdf, 60).save(QString::fromStdString(ScreenshotFolder() + "/printing_race_pdf_page1.png"));
    EXPECT_TRUE(shown.empty()) << shown.front();

    // A landscape template: its pages lie across.
    const std::string landscape = out.Path() + "/landscape.pdf";
    AnswerPdf(out.Path() + "/landscape");
    ASSERT_TRUE(Step("job RaceLandscape.pmt", "done job RaceLandscape.pmt"));
    ASSERT_TRUE(Pump([&] { return std::filesystem::exists(landscape); })) << JournalText();
    EXPECT_EQ(PageSizeOf(PdfInfo(landscape)), "842 x 595");

    // OK prints on the printer the dialog lists and has chosen, here the only one, the PDF printer.
    const std::string onPrinter = out.Path() + "/printed.pdf";
    {
        EnvironmentGuard printer(platform::kEnvPdfPrinter, "Race Printer=" + onPrinter);
        console->Command("dialog 0 - ok");
        ASSERT_TRUE(Pump([&] {
            return std::filesystem::exists(onPrinter) && std::filesystem::file_size(onPrinter) > 0;
        })) << JournalText();
    }
    const std::string first = PageText(onPrinter, 1);
    EXPECT_TRUE(std::regex_search(first, std::regex("(^|\\n)\\s*Race\\s*(\\n|$)"))) << first;
    EXPECT_EQ(first.find("No current run"), std::string::npos) << first;

    // A printer nobody has.
    ASSERT_TRUE(Step("job RaceReduced.pmt NoSuchPrinter", "done job RaceReduced.pmt NoSuchPrinter"));
    ASSERT_TRUE(Pump([&] {
        return std::any_of(shown.begin(), shown.end(), [](const std::string& s) {
            return s.find("The printer was not found.") != std::string::npos;
        });
    })) << JournalText();

    // A template the server does not have, handed over together with one it has: the refusal is
    // shown and the second job is still written.
    std::filesystem::remove(landscape);
    const size_t before = shown.size();
    AnswerPdf(out.Path() + "/landscape");
    ASSERT_TRUE(Step("job NoSuchTemplate.pmt", "done job NoSuchTemplate.pmt"));
    ASSERT_TRUE(Step("job RaceLandscape.pmt", "done job RaceLandscape.pmt"));
    ASSERT_TRUE(Pump([&] { return std::filesystem::exists(landscape); })) << JournalText();
    EXPECT_EQ(PageSizeOf(PdfInfo(landscape)), "842 x 595");
    EXPECT_EQ(shown.size(), before + 1);
}

// The driver-id reports are offered for a race only while the event's transponders are used as
// driver ids; the driver result chosen prints its own template.
TEST_F(PrintEndToEndTest, DriverIdReportsAreOfferedOnlyForDriverIdUsageAndPrintTheirTemplate)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils missing";
    ASSERT_TRUE(std::filesystem::exists(environment.DataFolder() + "Print/A4/QualifyReducedEx.pmt"));
    TempFolder out("e2edriver");
    const std::string automatic = out.Path() + "/automatic.pdf";
    AnswerPdf(out.Path() + "/automatic");
    TheJournal().Clear();
    console->Command("dialog");
    ASSERT_TRUE(Pump([&] { return std::filesystem::exists(automatic); })) << JournalText();
    EXPECT_EQ(Noted("driverid"), "driverid 0 0 0");
    // The other kinds keep their labels; the driver-id label follows the usage.
    EXPECT_EQ(Noted("sections"), "sections 1 1 1 1 0");

    ASSERT_TRUE(Step("usage 2", "done usage 2"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            console->Command("mode");
            return console->kernel.WaitFor("mode 2", 1s);
        },
        kProgramWait))
        << JournalText();
    const std::string driver = out.Path() + "/driver.pdf";
    AnswerPdf(out.Path() + "/driver");
    TheJournal().Clear();
    console->Command("dialog " + std::to_string(CPrintTemplateDialog::kDriverResult) + " printing_driver_id_reports");
    ASSERT_TRUE(Pump([&] { return std::filesystem::exists(driver); })) << JournalText();
    EXPECT_EQ(Noted("dialog "), "dialog 1 RaceReduced.pmt");
    EXPECT_EQ(Noted("driverid"), "driverid 1 1 1");
    EXPECT_EQ(Noted("sections"), "sections 1 1 1 1 1");
    EXPECT_EQ(Noted("chosen "), "chosen QualifyReducedEx.pmt");
    EXPECT_NE(PageText(driver, 1).find("Driver result"), std::string::npos) << PageText(driver, 1);
    EXPECT_TRUE(shown.empty()) << shown.front();
}

// The advanced report of the race through the console's report engine: the designer shows the
// results on the new project's pages, its preview is printed on the print manager's thread from
// a copy of the views and shows the competitors in the server's order, Save writes the project,
// which the next design opens without asking.
TEST_F(PrintEndToEndTest, TheAdvancedReportOfARaceIsDesignedAndPreviewedInTheResultsOrder)
{
    std::vector<std::string> expected;
    ASSERT_NO_FATAL_FAILURE(RunRace(expected));
    TempFolder out("e2ereport");
    const std::string project = out.Path() + "/quelto-results.lst";
    g_dispatch = [this] { console->kernel.Host().Drain(); };
    TheJournal().Clear();
    console->Command("designer " + project);
    ASSERT_TRUE(Pump([&] { return !Noted("designer end ").empty(); })) << JournalText();
    // Closed as by OK, every engine job closed.
    EXPECT_EQ(Noted("designer end "), "designer end 1 0");
    const std::string pages = Noted("designer pages ");
    std::istringstream words(pages.substr(std::string("designer pages ").size()));
    int designed = 0;
    int previewed = 0;
    std::string numbers;
    words >> designed >> previewed >> numbers;
    // The rows need several pages.
    EXPECT_GE(designed, 2) << pages;
    EXPECT_EQ(previewed, designed) << pages;
    std::vector<std::string> shownNumbers;
    std::istringstream list(numbers);
    for (std::string number; std::getline(list, number, ',');)
        shownNumbers.push_back(number);
    EXPECT_EQ(shownNumbers, expected);
    EXPECT_EQ(Noted("designer preview file "), "designer preview file 0");
    EXPECT_EQ(Noted("designer last page "), "designer last page 1");
    // The saved project is a template of the results table.
    ASSERT_TRUE(std::filesystem::exists(project));
    CWorkspace workspace(nullptr, nullptr, nullptr, nullptr);
    CPrintDocument document;
    const std::string bytes = ReadWholeFile(project);
    document.GetBuffer().WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(workspace.LoadTemplate(document, true));
    EXPECT_TRUE(shown.empty()) << shown.front();
}

}  // namespace
}  // namespace ravelo::test
