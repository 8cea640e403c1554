// The print preview's job rules: the template's folder from the paper code, the copies kept
// below 100, no view binding for a filtered job, the wait for linked templates ended after 100
// rounds, jobs queued behind one another, output at once into a PDF, paging and zoom.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QFileDialog>
#include <QTest>

#include "Libraries/Printing/InfoDialog.h"
#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/PrintPreview.h"
#include "Libraries/Printing/UTF8EditListCtrl.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLButton.h"
#include "platform/MessageBox.h"
#include "platform/Overrides.h"
#include "tests/printing/PrintTemplateSupport.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/LanguageFiles.h"

namespace ravelo::test {
namespace {

// The golden template of pmt.py with changes (a Python expression on t) and without linked templates.
std::vector<uint8_t> Variant(TemplateBench& bench, const std::string& change)
{
    const std::string json = bench.Path("variant.json");
    std::string out;
    // The change is pasted into a Python program inside a double-quoted shell argument, so it may
    // use single quotes but no double quotes, dollar signs or backticks. Several statements can be
    // joined with semicolons. 2>&1 brings a Python traceback into out, which is then shown when
    // the exit code is not 0.
    EXPECT_EQ(RunCommand("cd '" + std::string(RAVELO_SOURCE_DIR) +
                             "/tests/printing' && python3 -c \"import json, pmt; t = pmt.golden_template(22); "
                             "t['header'] = ''; t['footer'] = ''; " +
                             change + "; open('" + json + "', 'w').write(json.dumps(t))\" 2>&1",
                         out),
              0)
        << out;
    return bench.Make(ReadWholeFile(json));
}

// A preview dialog on the bench's connection, with its message boxes collected. Nothing loads by
// itself: a test hands over a job with PrintWithTemplate and then plays the file module by calling
// Arrive. That order matters, because Arrive names the document after the request that is open at
// that moment.
class Preview {
public:
    explicit Preview(TemplateBench& bench) : dialog(nullptr, nullptr, &bench.Comm(), nullptr)
    {
        dialog.Create();
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            shown.push_back(caption + ": " + text);
            return IDOK;
        });
    }
    // The handler writes into shown, which is destroyed before dialog, so it has to go first. A
    // message box raised while the dialog is torn down would otherwise reach a dead vector.
    ~Preview() { platform::SetMessageBoxHandler(nullptr); }
    // The file module's answer to the request.
    void Arrive(const std::vector<uint8_t>& bytes)
    {
        // release() gives up the ownership here and passes a raw pointer to the dialog.
        dialog.OnDocumentLoaded(DocumentOf(bytes, dialog.GetRequestedName()).release());
    }
    CPrintPreviewDialog dialog;
    std::vector<std::string> shown;
};

// The default paper 9 leads to the folder Print\A4, paper 1 to Print\Letter.
PrintJob JobOf(uint16_t paper = 9)
{
    PrintJob job;
    job.templateName = "Race.pmt";
    job.printerSettings.paper = paper;
    return job;
}

// Each row runs one job up to the arrival of its template, then compares the requested path, the
// copies and the view of the template's own table.
TEST(PrintPreviewTest, TheJobChoosesTheFolderTheCopiesAndTheBinding)
{
    TemplateBench bench;
    CTTView* source = bench.View("lgView_Competitors");
    struct Case {
        const char* what;
        uint16_t paper;
        int extra;
        int copies;
        bool filtered;
        const char* requested;
        int keptCopies;
        bool bound;
    };
    // Copies from 100 upwards fall back to 1 and are not cut to 99: 99 stays 99, while 100 and 150
    // become 1. An extra folder replaces the paper's folder altogether.
    const Case cases[] = {
        {"A4", 9, 0, 3, false, "Print\\A4\\Race.pmt", 3, true},
        {"Letter", 1, 0, 99, false, "Print\\Letter\\Race.pmt", 99, true},
        {"Legal goes to Letter", 5, 0, 100, false, "Print\\Letter\\Race.pmt", 1, true},
        {"extra folder", 9, 1, 150, false, "Print Extra\\Race.pmt", 1, true},
        {"filtered", 9, 0, 1, true, "Print\\A4\\Race.pmt", 1, false},
    };
    // The table must name the view of the list the job comes from, otherwise there would be
    // nothing to bind in the unfiltered rows.
    const std::vector<uint8_t> bytes = Variant(bench, "t['objects'][0]['viewName'] = 'lgView_Competitors'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preview preview(bench);
        PrintJob job = JobOf(c.paper);
        job.extraFolder = c.extra;
        job.copies = c.copies;
        // Set in the filtered row too, so there the missing binding can only come from the filter
        // parameter.
        job.resultSource = source->GetId();
        if (c.filtered)
            job.parameters.SetString("FilterCompetitors", "12");
        preview.dialog.PrintWithTemplate(job, true);
        EXPECT_EQ(preview.dialog.GetRequestedName(), c.requested);
        preview.Arrive(bytes);
        CWorkspace& workspace = *preview.dialog.GetWorkspace();
        EXPECT_EQ(workspace.m_copies, c.keptCopies);
        // Only the template's own tables count; the generated ones are left out.
        std::vector<CTable*> masters;
        for (const auto& object : workspace.GetObjects())
            if (auto* table = dynamic_cast<CTable*>(object.get()); table != nullptr && !table->IsGenerated())
                masters.push_back(table);
        ASSERT_FALSE(masters.empty());
        // One comparison serves both outcomes: the table has the source view exactly when the row
        // says so.
        EXPECT_EQ(masters.front()->GetView() == source, c.bound);
        EXPECT_TRUE(preview.dialog.IsWaiting());
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(preview.shown.empty()) << preview.shown.front();
    }
}

// The list the print was started from closes its view while the template loads: the tables are
// not bound to the view that has gone.
TEST(PrintPreviewTest, ASourceViewGoneDuringTheLoadIsNotBound)
{
    TemplateBench bench;
    // The id is taken now because the view itself will be deleted before the check.
    const uint32_t gone = bench.View("lgView_Competitors")->GetId();
    const std::vector<uint8_t> bytes = Variant(bench, "t['objects'][0]['viewName'] = 'lgView_Competitors'");
    Preview preview(bench);
    PrintJob job = JobOf(9);
    job.resultSource = gone;
    preview.dialog.PrintWithTemplate(job, true);
    // The view must go between the request and the arrival: the job already carries its id, but
    // the tables do not exist yet.
    bench.Comm().DeleteView(gone);
    preview.Arrive(bytes);
    for (const auto& object : preview.dialog.GetWorkspace()->GetObjects()) {
        const auto* table = dynamic_cast<CTable*>(object.get());
        // A table without a view is a valid result; only a binding to the deleted id fails.
        if (table != nullptr && table->GetView() != nullptr) {
            EXPECT_NE(table->GetView()->GetId(), gone);
        }
    }
    EXPECT_TRUE(preview.shown.empty()) << preview.shown.front();
}

TEST(PrintPreviewTest, AHeaderThatNeverArrivesEndsTheWaitAfter100RoundsAndTheShownPreviewIgnoresAJob)
{
    TemplateBench bench;
    Preview preview(bench);
    preview.dialog.PrintWithTemplate(JobOf(), true);
    // The golden template links a header and a footer that no file module will send.
    preview.Arrive(bench.Golden(22));
    ASSERT_TRUE(preview.dialog.GetWorkspace()->HasPendingLoads());
    // The counter starts at the full number of rounds and runs down to 0 while the linked
    // templates are missing.
    EXPECT_EQ(preview.dialog.GetWaitCounter(), CPrintPreviewDialog::kWaitRounds);
    // qWaitFor keeps the event loop running, which the countdown needs. The 20 seconds are only an
    // upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.dialog.isVisible(); }, 20000));
    EXPECT_EQ(preview.dialog.GetWaitCounter(), 0);
    // Showing the preview is not an output, so nothing has been counted.
    EXPECT_EQ(preview.dialog.GetOutputCount(), 0);
    EXPECT_EQ(GetControlText(preview.dialog.GetDlgItem(CPrintPreviewDialog::kPageLabel)).toStdString(), "Screen 1/2");

    // Paging and zoom.
    QWidget* next = preview.dialog.GetDlgItem(CPrintPreviewDialog::kNext);
    QWidget* previous = preview.dialog.GetDlgItem(CPrintPreviewDialog::kPrevious);
    EXPECT_FALSE(previous->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(GetControlText(preview.dialog.GetDlgItem(CPrintPreviewDialog::kPageLabel)).toStdString(), "Screen 2/2");
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    for (int k = 0; k < 4; ++k)
        preview.dialog.OnCommand(CPrintPreviewDialog::kZoomOut);
    // Zooming out raises the value. At 2.0 the button is switched off, and one step in takes 0.25
    // away, which gives 1.75.
    EXPECT_DOUBLE_EQ(preview.dialog.GetDesigner()->GetZoom(), 2.0);
    EXPECT_FALSE(preview.dialog.GetDlgItem(CPrintPreviewDialog::kZoomOut)->isEnabled());
    preview.dialog.OnCommand(CPrintPreviewDialog::kZoomIn);
    EXPECT_DOUBLE_EQ(preview.dialog.GetDesigner()->GetZoom(), 1.75);
    // Back to screen 1, so that the edit mode below opens the first screen's table.
    preview.dialog.OnCommand(CPrintPreviewDialog::kPrevious);

    // The edit toggle: zoom back to 1, tools usable, the designer edits the printout, and the
    // screen's first table opens in its list, with the hint.
    bool informed = false;
    // Registered before the toggle, because the hint opens while the command runs and has to be
    // closed for the test to go on.
    WhenOpen<CInfoDialog>([&informed](CInfoDialog* info) {
        informed = true;
        info->OnOK();
    });
    preview.dialog.OnCommand(CPrintPreviewDialog::kEditToggle);
    EXPECT_DOUBLE_EQ(preview.dialog.GetDesigner()->GetZoom(), 1.0);
    EXPECT_TRUE(preview.dialog.GetDesigner()->IsPrintoutEditing());
    EXPECT_TRUE(preview.dialog.GetDlgItem(CPrintPreviewDialog::kToolText)->isEnabled());
    EXPECT_FALSE(preview.dialog.GetDlgItem(CPrintPreviewDialog::kZoomIn)->isEnabled());
    EXPECT_TRUE(informed);
    // The pointer is used again after the edit mode is switched off; the table stays in the
    // workspace, only its list is hidden.
    CTable* edited = preview.dialog.GetDesigner()->GetInPlaceEditTable();
    ASSERT_NE(edited, nullptr);
    EXPECT_FALSE(edited->IsGenerated());
    EXPECT_TRUE(edited->GetListControl()->isVisible());
    preview.dialog.grab().save(QString::fromStdString(ScreenshotFolder() + "/printing_preview_dialog.png"));
    // Switched off, the list's arrangement goes back into the table.
    preview.dialog.OnCommand(CPrintPreviewDialog::kEditToggle);
    EXPECT_EQ(preview.dialog.GetDesigner()->GetInPlaceEditTable(), nullptr);
    EXPECT_FALSE(edited->GetListControl()->isVisible());
    EXPECT_EQ(edited->GetColumns().size(), 3u) << "a list without a view copies nothing back";

    // A second job while it shows waits for the preview to close.
    PrintJob other = JobOf(1);
    other.templateName = "Other.pmt";
    preview.dialog.PrintWithTemplate(other, true);
    // The waiting job must not touch the request of the one being shown.
    EXPECT_EQ(preview.dialog.GetRequestedName(), "Print\\A4\\Race.pmt");
    EXPECT_EQ(preview.dialog.GetQueuedCount(), 1);

    // Closing raises the question about saving, which the handler answers with OK.
    preview.dialog.OnCommand(IDCANCEL);
    EXPECT_FALSE(preview.dialog.isVisible());
    EXPECT_FALSE(preview.dialog.GetDesigner()->IsPrintoutEditing());
    // Opening a table's list marked the template changed: closing asks once.
    EXPECT_EQ(preview.shown, (std::vector<std::string>{": The template has been changed. Save the changes?"}));
    // The queued job starts from the event loop after the close, not inside the command, so the
    // test has to wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.dialog.GetQueuedCount() == 0; }, 5000));
    EXPECT_EQ(preview.dialog.GetRequestedName(), "Print\\Letter\\Other.pmt");
}

TEST(PrintPreviewTest, AJobWithoutPreviewIsWrittenAsPdfOrPrintedOnceItsDataIsThere)
{
    // The checks read pages, text and fonts with the poppler tools, so without them the test is
    // skipped and does not fail.
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils missing";
    TemplateBench bench;
    const std::string profile = AppProfile().GetPath();
    AppProfile().SetPath(bench.Path("Config/Ravelo.ini"));
    // The tests' printer: what is printed on "Test Printer" goes into printed.pdf.
    EnvironmentGuard printer(platform::kEnvPdfPrinter, "Test Printer=" + bench.Path("printed.pdf"));
    // A Japanese console: the same folder holds a language of id 1041.
    ProgramFolder program;
    program.Write("japanese.lang", MakeLanguageFile(1, CPrintPreviewDialog::kJapaneseLanguage, "Japanese", {}));
    // Copies count only on a printer. The PDF job asks for 3 but gets the 2 screens once, while
    // printing gives 3 x 2 = 6 pages.
    const struct {
        const char* name;
        int saveAsPdf;
        int copies;
        const char* file;
        std::vector<std::string> labels;
        bool japanese;
        const char* face;
    } cases[] = {
        {"saved as a PDF once", 1, 3, "job.pdf", {"1/2", "2/2"}, false, "Liberation"},
        {"printed three times", 0, 3, "printed.pdf", {"1/2", "2/2", "1/2", "2/2", "1/2", "2/2"}, false, "Liberation"},
        // Without an own font the objects go onto the default face, Tahoma (DejaVu Sans here).
        {"a Japanese console's PDF", 1, 1, "job.pdf", {"1/2", "2/2"}, true, "DejaVu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first and the last case both write job.pdf, so an old file would let the check for
        // existence pass without any output.
        std::filesystem::remove(bench.Path(c.file));
        CLanguages languages;
        languages.Init(program.Path());
        ASSERT_EQ(languages.SelectLanguage(CPrintPreviewDialog::kJapaneseLanguage), true);
        // Declared after languages and before the preview, so the preview goes first, then the
        // guard, and the languages it points to last.
        std::optional<LanguagesGuard> japanese;
        if (c.japanese)
            japanese.emplace(&languages);
        Preview preview(bench);
        PrintJob job = JobOf();
        job.saveAsPdf = c.saveAsPdf;
        job.pdfFileName = "job";
        // Set in each case, also for a PDF: saveAsPdf alone decides where the output goes.
        job.printerName = "Test Printer";
        job.copies = c.copies;
        preview.dialog.PrintWithTemplate(job, false);
        // Has to stand ready before Arrive, since the arrival is what sets off the output and with
        // it the file dialog.
        WhenOpen<QFileDialog>([&](QFileDialog* dialog) { ChooseFile(dialog, bench.Path("job")); });
        // No view to wait for: the table is left out, the page numbers stay.
        preview.Arrive(Variant(bench, "t['objects'] = [o for o in t['objects'] if o['kind'] != 'table']"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview.dialog.GetOutputCount() == 1; }, 5000));
        EXPECT_FALSE(preview.dialog.isVisible());
        const std::string path = bench.Path(c.file);
        ASSERT_TRUE(std::filesystem::exists(path));
        // The expected labels also give the page count, one label a page.
        EXPECT_EQ(PagesOf(PdfInfo(path)), static_cast<int>(c.labels.size()));
        EXPECT_EQ(PageLabels(path, static_cast<int>(c.labels.size())), c.labels);
        EXPECT_NE(PageText(path, 1).find("Race results"), std::string::npos);
        std::string fonts;
        RunCommand("pdffonts '" + path + "' 2>&1", fonts);
        EXPECT_NE(fonts.find(c.face), std::string::npos) << fonts;
        // Checking that the other family is missing shows that no text on the pages fell back to
        // it.
        EXPECT_EQ(fonts.find(c.japanese ? "Liberation" : "DejaVu"), std::string::npos) << fonts;
        // The template is cleared after the output.
        EXPECT_TRUE(preview.dialog.GetWorkspace()->GetObjects().empty());
        EXPECT_TRUE(preview.shown.empty());
    }
    AppProfile().SetPath(profile);
}

// Two jobs handed over at once, before the first one's template has arrived: each is written in
// turn, with its own template into its own file.
TEST(PrintPreviewTest, JobsHandedOverTogetherAreWrittenInTurnEachWithItsOwnTemplateAndFile)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils missing";
    TemplateBench bench;
    const std::string profile = AppProfile().GetPath();
    AppProfile().SetPath(bench.Path("Config/Ravelo.ini"));
    Preview preview(bench);
    const struct {
        const char* templateName;
        const char* file;
        const char* title;
    } jobs[] = {{"Race.pmt", "first", "First results"}, {"Other.pmt", "second", "Second results"}};
    // Both jobs are handed over before a template arrives, so the second has to queue behind the
    // first.
    for (const auto& j : jobs) {
        PrintJob job = JobOf();
        job.templateName = j.templateName;
        job.saveAsPdf = 1;
        job.pdfFileName = j.file;
        preview.dialog.PrintWithTemplate(job, false);
    }
    EXPECT_EQ(preview.dialog.GetRequestedName(), "Print\\A4\\Race.pmt");
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(jobs[k].file);
        // Arrive takes the name from the open request, so the second template may only be sent
        // once the request has moved on to Other.pmt. For the first job the condition holds at
        // once.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return preview.dialog.GetRequestedName() == std::string("Print\\A4\\") + jobs[k].templateName; },
            5000));
        const std::string path = bench.Path(jobs[k].file);
        WhenOpen<QFileDialog>([&](QFileDialog* dialog) { ChooseFile(dialog, path); });
        // The tables are removed before the title is set, so objects[0] is the first object that
        // remains.
        preview.Arrive(Variant(bench,
                               "t['objects'] = [o for o in t['objects'] if o['kind'] != 'table']; "
                               "t['objects'][0]['text'] = '" +
                                   std::string(jobs[k].title) + "'"));
        // The count runs on over both jobs: 1 after the first, 2 after the second.
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview.dialog.GetOutputCount() == k + 1; }, 5000));
    }
    for (const auto& j : jobs) {
        SCOPED_TRACE(j.file);
        const std::string path = bench.Path(std::string(j.file) + ".pdf");
        ASSERT_TRUE(std::filesystem::exists(path));
        const std::string text = PageText(path, 1);
        EXPECT_NE(text.find(j.title), std::string::npos) << text;
        // This compares pointers, not texts, which works because j is itself an element of jobs.
        // Each file must lack the other job's title, so a mixed-up template is noticed.
        EXPECT_EQ(text.find(j.title == jobs[0].title ? jobs[1].title : jobs[0].title), std::string::npos) << text;
    }
    EXPECT_EQ(preview.dialog.GetQueuedCount(), 0);
    EXPECT_TRUE(preview.shown.empty()) << preview.shown.front();
    AppProfile().SetPath(profile);
}

}  // namespace
}  // namespace ravelo::test
