// A template's screens on paper: one PDF page per screen at the page setup's size with the canvas
// mapping, copies on a printer in screen order, the file asked for and its folder kept, and the
// failures reported (a printer nobody has, a PDF that cannot be written leaves no file).

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinter>

#include "Libraries/Printing/PrintingDialog.h"
#include "console/controls/Profile.h"
#include "platform/MessageBox.h"
#include "tests/printing/PrintTemplateSupport.h"
#include "tests/support/Command.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// Loads a two-screen template into a workspace, sends it to a PDF, a printer or the save dialog,
// and reads the written file back to check pages, sizes and labels. Messages collects the message
// boxes as "caption: text" and answers them with OK, so that no box waits for a user. The handler
// is shared and points to the Messages object, so only one may live at a time, and its destructor
// takes the handler away again.
struct Messages {
    Messages()
    {
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            shown.push_back(caption + ": " + text);
            return IDOK;
        });
    }
    ~Messages() { platform::SetMessageBoxHandler(nullptr); }
    std::vector<std::string> shown;
};

TEST(PrintOutputTest, EveryScreenBecomesAPdfPageOfThePageSetupsSize)
{
    const struct {
        const char* what;
        int16_t orientation;
        const char* size;
    } cases[] = {{"portrait A4", SPrinterSettings::kPortrait, "595 x 842"},
                 {"landscape A4", SPrinterSettings::kLandscape, "842 x 595"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemplateBench bench;
        Messages messages;
        ASSERT_TRUE(bench.Load(bench.Golden(22)));
        // Both cases use paper 9, so only the orientation can turn 595 x 842 into 842 x 595.
        bench.Workspace().GetPageSetup().SetOrientationAndPaper(c.orientation, 9);
        ASSERT_EQ(bench.Workspace().GetScreenCount(), 2);
        const std::string path = bench.Path("out.pdf");
        ASSERT_TRUE(bench.Workspace().WritePdf(path));
        const std::string info = PdfInfo(path);
        EXPECT_EQ(PagesOf(info), 2) << info;
        EXPECT_EQ(PageSizeOf(info), c.size) << info;
        EXPECT_FALSE(bench.Workspace().GetPrintingDialog()->isVisible());
        EXPECT_TRUE(messages.shown.empty());
        // The portrait template's page numbers lie below a landscape page.
        if (c.orientation == SPrinterSettings::kPortrait) {
            EXPECT_EQ(PageLabels(path, 2), (std::vector<std::string>{"1/2", "2/2"}));
            RenderPdf(path, 60).save(QString::fromStdString(ScreenshotFolder() + "/printing_output_pdf.png"));
        }
    }
}

TEST(PrintOutputTest, APdfThatCannotBeWrittenIsReportedAndLeavesNoFile)
{
    TemplateBench bench;
    Messages messages;
    ASSERT_TRUE(bench.Load(bench.Golden(22)));
    // The test never creates the folder "missing", which is what makes the write fail.
    const std::string path = bench.Path("missing/out.pdf");
    EXPECT_FALSE(bench.Workspace().WritePdf(path));
    ASSERT_EQ(messages.shown.size(), 1u);
    // rfind with position 0 matches only at the start, so this asks for the caption "error"
    // without fixing the text after it.
    EXPECT_EQ(messages.shown[0].rfind("error: ", 0), 0u) << messages.shown[0];
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(bench.Workspace().GetPrintingDialog()->isVisible());
}

TEST(PrintOutputTest, CopiesPrintTheScreensInOrderAndAnUnknownPrinterIsReported)
{
    TemplateBench bench;
    Messages messages;
    ASSERT_TRUE(bench.Load(bench.Golden(22)));
    // Copies multiply the screens: 3 copies of 2 screens give the 6 pages expected below.
    bench.Workspace().m_copies = 3;
    const std::string path = bench.Path("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    // With the PDF format the QPrinter writes to a file, so no installed printer is needed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    ASSERT_TRUE(bench.Workspace().Print(printer));
    EXPECT_EQ(PagesOf(PdfInfo(path)), 6);
    EXPECT_EQ(PageLabels(path, 6), (std::vector<std::string>{"1/2", "2/2", "1/2", "2/2", "1/2", "2/2"}));
    EXPECT_TRUE(messages.shown.empty());

    EXPECT_FALSE(bench.Workspace().Print("No Such Printer 4711", SPrinterSettings()));
    // The caption is empty, hence the leading colon. Comparing the whole list also shows that the
    // message came exactly once.
    EXPECT_EQ(messages.shown, (std::vector<std::string>{": " + TranslateKey("lgMsgWarning_Printer_Not_Found")}));
    EXPECT_FALSE(bench.Workspace().GetPrintingDialog()->isVisible());
}

TEST(PrintOutputTest, SaveAsPdfAsksForTheFileAddsTheEndingAndKeepsTheFolder)
{
    // The profile is shared by the tests of the process, so its path is remembered here and put
    // back on the last line.
    const std::string profile = AppProfile().GetPath();
    const struct {
        const char* chosen;
        // The ending is added only to a name that holds no ".pdf": "Results" gets it, "Heat.pdf.1"
        // stays as it is.
        const char* written;
    } cases[] = {{"Results", "Results.pdf"}, {"Final.pdf", "Final.pdf"}, {"Heat.pdf.1", "Heat.pdf.1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // A folder of its own: the file dialog reads a folder it was in before behind the test's back.
        TemplateBench bench;
        Messages messages;
        AppProfile().SetPath(bench.Path("Config/Ravelo.ini"));
        ASSERT_TRUE(bench.Load(bench.Golden(22)));
        QString offered;
        // Has to be set up before SaveAsPdf, which returns only after the dialog has been
        // answered.
        WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
            offered = dialog->selectedFiles().value(0);
            ChooseFile(dialog, bench.Path(c.chosen));
        });
        ASSERT_TRUE(bench.Workspace().SaveAsPdf("Race"));
        EXPECT_TRUE(offered.endsWith(QStringLiteral("/Race"))) << offered.toStdString();
        const std::string info = PdfInfo(bench.Path(c.written));
        EXPECT_EQ(PagesOf(info), 2) << info;
        EXPECT_FALSE(std::filesystem::exists(bench.Path(c.written) + ".pdf")) << "a name holding .pdf keeps it";
        std::vector<unsigned char> stored;
        ASSERT_TRUE(AppProfile().GetProfileBinary("Modules\\Printmanager\\SaveAsPDF", "LastPDFPath", stored));
        const std::u16string folder = QString::fromStdString(bench.Path("")).toStdU16String();
        // The folder is stored as UTF-16 without a terminator, two bytes a unit: 20 units take 40
        // bytes.
        ASSERT_EQ(stored.size(), folder.size() * 2);
        // The low byte of a unit comes first.
        EXPECT_EQ(stored[0], folder[0] & 0xFF);

        // The next dialog opens in the folder kept, on the job's template name.
        PrintJob job;
        job.templateName = "RaceReduced";
        bench.Workspace().SetPrintJob(job);
        WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
            offered = dialog->selectedFiles().value(0);
            static_cast<QDialog*>(dialog)->reject();
        });
        // An empty name falls back to the job's template name, and a cancelled dialog gives false.
        EXPECT_FALSE(bench.Workspace().SaveAsPdf(""));
        EXPECT_EQ(offered.toStdString(), bench.Path("RaceReduced"));
    }
    AppProfile().SetPath(profile);
}

}  // namespace
}  // namespace ravelo::test
