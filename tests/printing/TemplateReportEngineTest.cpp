// The console's report engine on a data provider over a copy of a results view: the designer
// shows the rows on a new project's pages in the provider's order and saves the project, a
// preview driven from another thread reaches its control on the window thread, an abort ends
// the print, and what the engine does not offer says so.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/PrintViewConnection.h"
#include "Libraries/Printing/TemplateReportEngine.h"
#include "Libraries/Printing/Workspace.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "tests/support/Files.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// A results view of count rows, positions in reverse of the numbers.
std::shared_ptr<const SPrintDataCopy> Results(int count)
{
    auto data = std::make_shared<SPrintDataCopy>();
    SPrintViewCopy view;
    view.name = "lgView_Results";
    view.columns = {{"lgHeader_Pos", 1}, {"lgHeader_No", 3}, {"lgHeader_Name", 3}};
    for (int k = 1; k <= count; ++k)
        view.rows.push_back({std::to_string(k), std::to_string(1000 - k), "Driver " + std::to_string(k)});
    view.templateRow = {"", "", ""};
    data->tables.push_back(std::move(view));
    return data;
}

std::vector<std::string> Numbers(const CReportSurface& surface)
{
    std::vector<std::string> numbers;
    for (const auto& view : surface.GetViews())
        for (const CTTViewRow* row : view->GetOrderedRows())
            if (const CTTViewCell* cell = view->GetCell(*row, "lgHeader_No"))
                numbers.emplace_back(cell->GetText());
    return numbers;
}

class TemplateReportEngineTest : public ::testing::Test {
protected:
    void SetUp() override { QtTestApp(); }

    // A job on the provider, the results table declared.
    int32_t OpenJob(PrintViewConnection& provider)
    {
        const int32_t job = engine.LlJobOpen(-1);
        provider.SetJob(job);
        engine.LlSetOption(job, LL_OPTION_ILLDATAPROVIDER, reinterpret_cast<intptr_t>(&provider));
        engine.LlDefineVariableStart(job);
        engine.LlDbAddTableExW(job, u"LLStaticTable", u"", 0);
        engine.LlDbAddTableExW(job, u"Results", u"", 0);
        return job;
    }

    CTemplateReportEngine engine;
};

TEST_F(TemplateReportEngineTest, TheDesignerShowsTheRowsOnTheNewProjectsPagesAndSavesIt)
{
    TempFolder folder("reportengine");
    const std::string project = folder.Path() + "/AdvancedPrinting/quelto-results.lst";
    PrintViewConnection provider(&engine, Results(100));
    const int32_t job = OpenJob(provider);
    int pages = 0;
    std::vector<std::string> numbers;
    WhenOpen<CReportDesigner>([&](CReportDesigner* designer) {
        pages = designer->GetSurface()->GetPageCount();
        numbers = Numbers(*designer->GetSurface());
        EXPECT_TRUE(designer->GetSurface()->GetWindow()->IsPrintoutEditing());
        EXPECT_EQ(designer->windowTitle(), "Designer");
        SaveScreenshot(*designer, "printing_report_designer_unit");
        designer->findChild<QPushButton*>("Save")->click();
        designer->findChild<QPushButton*>("Close")->click();
    });
    EXPECT_EQ(engine.LlDefineLayoutW(job, nullptr, u"Designer", LL_PROJECT_LIST,
                                     QString::fromStdString(project).toStdU16String()),
              0);
    ASSERT_EQ(numbers.size(), 100u);
    EXPECT_EQ(numbers.front(), "999");
    EXPECT_EQ(numbers.back(), "900");
    // 100 rows do not fit one page.
    EXPECT_GE(pages, 2);
    // The saved project opens again as a template, with the same pages on the same rows.
    ASSERT_FALSE(ReadWholeFile(project).empty());
    int reopened = 0;
    WhenOpen<CReportDesigner>([&](CReportDesigner* designer) {
        reopened = designer->GetSurface()->GetPageCount();
        designer->reject();
    });
    engine.LlDefineLayoutW(job, nullptr, u"Designer", LL_PROJECT_LIST,
                           QString::fromStdString(project).toStdU16String());
    EXPECT_EQ(reopened, pages);
    engine.LlJobClose(job);
    EXPECT_EQ(engine.GetJobCount(), 0u);
}

TEST_F(TemplateReportEngineTest, APreviewPrintedOnAnotherThreadReachesItsControlAndAnAbortEndsIt)
{
    TempFolder folder("reportpreview");
    const std::u16string project = QString::fromStdString(folder.Path() + "/preview.lst").toStdU16String();
    CReportSurface control;
    PrintViewConnection provider(&engine, Results(60));
    int32_t first = 0;
    int32_t again = 0;
    int32_t last = 0;
    std::thread printer([&] {
        const int32_t job = OpenJob(provider);
        engine.LlAssociatePreviewControl(job, &control, 1);
        engine.LlPrintWithBoxStartW(job, LL_PROJECT_LIST, project, 0x800, 0xff, nullptr, u"Printing...");
        first = engine.LlPrint(job);
        again = engine.LlPrint(job);
        last = engine.LlPrintGetOption(job, LL_PRNOPT_LASTPAGE);
        engine.LlPrintEnd(job, 0);
        engine.LlJobClose(job);
    });
    printer.join();
    // The whole report in one call: no call to repeat.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(control.GetShownCount(), 0);  // laid out on the window thread only
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.GetShownCount() == 1; }, 5000));
    EXPECT_EQ(Numbers(control).size(), 60u);
    EXPECT_GE(control.GetPageCount(), 2);

    PrintViewConnection second(&engine, Results(5));
    const int32_t job = OpenJob(second);
    engine.LlPrintWithBoxStartW(job, LL_PROJECT_LIST, project, 0x800, 0xff, nullptr, u"Printing...");
    engine.LlPrintAbort(job);
    EXPECT_EQ(engine.LlPrint(job), LL_ERR_USER_ABORTED);
    engine.LlJobClose(job);
}

TEST_F(TemplateReportEngineTest, CallsWithoutACounterpartAnswerNotOffered)
{
    PrintViewConnection provider(&engine, Results(1));
    const int32_t job = OpenJob(provider);
    struct SCase {
        const char* what;
        std::function<int32_t()> call;
    };
    const SCase cases[] = {
        {"a print to a printer", [&] { return engine.LlPrintWithBoxStartW(job, 2, u"x.lst", 0, 0xff, nullptr, u""); }},
        {"a print not started", [&] { return engine.LlPrint(job); }},
        {"a print option", [&] { return engine.LlPrintSetOption(job, LL_PRNOPT_PARTIALPREVIEW, 1); }},
        {"a page option other than the page tests", [&] { return engine.LlPrintGetOption(job, 3); }},
        {"a job never opened", [&] { return engine.LlSetOption(job + 100, LL_OPTION_CALLBACKPARAMETER, 0); }},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.call(), LL_ERR_NOT_OFFERED) << c.what;
    engine.LlJobClose(job);
}

}  // namespace
}  // namespace ravelo::test
