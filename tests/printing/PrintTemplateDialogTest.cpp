// The print template dialog's rules: the sort type and lap-section template names, the PDF name,
// the template folder's listing, the copies limit, the selection and the black header setting.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "Libraries/Printing/PrintTemplateDialog.h"
#include "console/controls/Profile.h"
#include "tests/printing/PrintTestSupport.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Checks the print template dialog at two levels. Its static naming rules are called directly with
// tables of inputs and results, with no dialog built. Everything else runs on a shown dialog
// inside the Dialog helper, which first points the application's profile at a temporary folder.
// Those tests reach the controls by id, send mouse clicks and key presses, and read the controls,
// the profile or the handed-over print job to see the outcome. The profile is state of the whole
// program, so the helper puts its old path back when a test ends.
TEST(PrintTemplateDialogTest, SortTypesLapSectionTemplatesAndPdfNames)
{
    // By class adds 2 to the type: QualifyReduced goes from 1 to 3, RaceReduced from 0 to 2. The
    // lower-case "qualify.pmt" gets 0, like a race template.
    const struct {
        const char* name;
        bool byClass;
        int sortType;
    } sorts[] = {{"QualifyReduced.pmt", false, 1},
                 {"QualifyReduced.pmt", true, 3},
                 {"RaceReduced.pmt", false, 0},
                 {"RaceReduced.pmt", true, 2},
                 {"qualify.pmt", false, 0}};
    for (const auto& c : sorts)
        EXPECT_EQ(CPrintTemplateDialog::SortTypeOf(c.name, c.byClass), c.sortType) << c.name << " " << c.byClass;

    // Sections 1 to 9 have a template of their own; 0 and 10, just outside that range, fall back
    // to the plain one.
    const struct {
        int sections;
        const char* name;
    } laps[] = {{0, "Laptimes.pmt"},
                {1, "Laptimes_sec1.pmt"},
                {4, "Laptimes_sec4.pmt"},
                {9, "Laptimes_sec9.pmt"},
                {10, "Laptimes.pmt"}};
    for (const auto& c : laps)
        EXPECT_EQ(CPrintTemplateDialog::LaptimesTemplate(c.sections), c.name) << c.sections;

    // The ".pmt" ending goes in either case, and a name without it stays whole. The characters / :
    // * ? each become one space and are not merged, so "B: C" keeps two spaces and "Run*1?" ends
    // in one.
    const struct {
        std::string event;
        std::string run;
        std::string templateName;
        std::string pdf;
    } pdfs[] = {{"Spring Meeting", "Final", "RaceReduced.pmt", "Spring Meeting - Final - RaceReduced"},
                {"Cup", "Heat 1", "Race.PMT", "Cup - Heat 1 - Race"},
                {"Cup", "Heat 1", "NoEnding", "Cup - Heat 1 - NoEnding"},
                {"A/B: C", "Run*1?", "Race.pmt", "A B  C - Run 1  - Race"}};
    for (const auto& c : pdfs)
        EXPECT_EQ(CPrintTemplateDialog::PdfFileName(c.event, c.run, c.templateName), c.pdf) << c.pdf;
    // A name longer than the 511 characters of the buffer is cut on a character's boundary.
    std::string event;
    // 300 characters of two bytes make 600 bytes, so the cut falls inside the event name.
    for (int k = 0; k < 300; ++k)
        event += "\xC3\xA9";
    const std::string cut = CPrintTemplateDialog::PdfFileName(event, "Final", "Race.pmt");
    EXPECT_LE(cut.size(), 511u);
    // 511 is odd, so a cut at the bare limit would leave half a character; an even length means
    // whole ones only.
    EXPECT_EQ(cut.size() % 2, 0u);
}

class Dialog {
public:
    explicit Dialog(const CParameters& parameters, const std::string& templateName = "Results.pmt")
        : m_folder("ptd"), dialog(nullptr)
    {
        // Must be read before the next line replaces it, or the destructor would restore the
        // temporary path.
        m_profile = AppProfile().GetPath();
        AppProfile().SetPath(m_folder.Path() + "/Config/Ravelo.ini");
        dialog.Setup(nullptr, nullptr, templateName, parameters, nullptr);
        dialog.Create();
        dialog.show();
    }
    ~Dialog() { AppProfile().SetPath(m_profile); }
    // Clears first, since typed digits would otherwise join the number already there. Key events
    // make the field's own input limits act as they do for an operator.
    void Copies(const char* text)
    {
        auto* edit = dialog.GetDlgItem<QLineEdit>(CPrintTemplateDialog::kCopies);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void Preview() { QTest::mouseClick(dialog.GetDlgItem(CPrintTemplateDialog::kPreview), Qt::LeftButton); }

private:
    // Members are destroyed in reverse order, so the texts and the folder, declared before the
    // dialog, outlive it.
    PrintingTexts m_texts;
    TempFolder m_folder;
    std::string m_profile;

public:
    CPrintTemplateDialog dialog;
};

// The copies are one number with up-down arrows beside it, which step that number in 0 to 99.
TEST(PrintTemplateDialogTest, TheCopiesAreOneNumberThatTheArrowsStep)
{
    CParameters parameters;
    parameters.SetUInt("UniqueID", 77);
    Dialog d(parameters);
    // The search covers nested children too, so a spin box anywhere in the dialog would be found.
    EXPECT_TRUE(d.dialog.findChildren<QSpinBox*>().isEmpty()) << "a second number field";
    auto* edit = d.dialog.GetDlgItem<QLineEdit>(CPrintTemplateDialog::kCopies);
    const auto arrows = d.dialog.GetDlgItem(CPrintTemplateDialog::kCopiesSpin)->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // Told apart by the arrow they show, so the order in which the buttons were created does not
    // matter.
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "2");
    // At either end the number stays put and does not wrap: 99 up is still 99, 0 down is still 0.
    d.Copies("99");
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "99");
    d.Copies("0");
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "0");
    SaveScreenshot(d.dialog, "PrintTemplateDialog_copies");
}

TEST(PrintTemplateDialogTest, CopiesUpTo99AndTheSelectionOfTheCallerGoToTheJob)
{
    struct Case {
        const char* what;
        const char* filter;
        const char* copies;
        bool handed;
        int jobCopies;
        bool filterKept;
    };
    // The third digit of "100" is not taken, which leaves 10. With an empty field no job is handed
    // over, so that case's last two values go unused.
    const Case cases[] = {
        {"99 copies", "", "99", true, 99, false},
        {"100 typed keeps two digits", "", "100", true, 10, false},
        {"3 copies of a selection", "7,9", "3", true, 3, true},
        {"no number", "", "", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CParameters parameters;
        parameters.SetUInt("UniqueID", 77);
        // Left unset when empty, because the job is later asked whether the parameter exists at
        // all.
        if (*c.filter != '\0')
            parameters.SetString("FilterCompetitors", c.filter);
        Dialog d(parameters);
        // No run of that id: the caller's template, All and Selection from the parameters.
        EXPECT_FALSE(d.dialog.IsRunMode());
        EXPECT_TRUE(d.dialog.GetDlgItem(CPrintTemplateDialog::kRaceReduced)->isHidden());
        for (const auto& section : CPrintTemplateDialog::kSectionLabels)
            EXPECT_TRUE(d.dialog.GetDlgItem(section.id)->isHidden()) << section.key;
        const bool filtered = *c.filter != '\0';
        EXPECT_EQ(d.dialog.GetDlgItem<QRadioButton>(CPrintTemplateDialog::kSelection)->isChecked(), filtered);
        EXPECT_EQ(d.dialog.GetDlgItem(CPrintTemplateDialog::kSelection)->isEnabled(), filtered);
        d.Copies(c.copies);
        d.Preview();
        // An assertion that stops the test, since the job read below exists only if one was handed
        // over.
        ASSERT_EQ(d.dialog.GetHandedJobs(), c.handed ? 1 : 0);
        // A refused job leaves the dialog open.
        EXPECT_EQ(d.dialog.isVisible(), !c.handed);
        if (!c.handed)
            continue;
        const PrintJob& job = d.dialog.GetLastJob();
        EXPECT_EQ(job.templateName, "Results.pmt");
        EXPECT_EQ(job.copies, c.jobCopies);
        EXPECT_EQ(job.parameters.HasValue("FilterCompetitors"), c.filterKept);
        EXPECT_EQ(job.saveAsPdf, 0);
        EXPECT_TRUE(job.pdfFileName.empty());
    }
}

TEST(PrintTemplateDialogTest, TheListingOffersTemplateFilesOfTheFolderOnly)
{
    // The braces matter: with round brackets this line would declare a function.
    Dialog d{CParameters()};
    EXPECT_EQ(d.dialog.GetListedFolder(), "Print\\A4");
    auto entry = [](const char* name, uint32_t depth, uint32_t folder) {
        SFileEntry e;
        e.name = name;
        e.depth = depth;
        e.isFolder = folder;
        return e;
    };
    // Dropped are the folder "Backups.pmt", "Inner.pmt" one level down and "Notes.txt". The
    // ending's case does not matter, and "Race.pmt.bak" passes though ".pmt" is not its end.
    const std::vector<SFileEntry> entries = {entry("Race.pmt", 0, 0),          entry("Race.pmt.bak", 0, 0),
                                             entry("Old.PMT", 0, 0),           entry("Backups.pmt", 0, 1),
                                             entry("Inner.pmt", 1, 0),         entry("Notes.txt", 0, 0),
                                             entry("QualifyReduced.pmt", 0, 0)};
    // Without a file module no request is outstanding (-1).
    d.dialog.OnFileList(0xFFFFFFFF, entries);
    auto* list = d.dialog.GetDlgItem<QComboBox>(CPrintTemplateDialog::kTemplateList);
    std::vector<std::string> offered;
    for (int k = 0; k < list->count(); ++k)
        offered.push_back(list->itemText(k).toStdString());
    // The order is that of the answer, unsorted, which puts QualifyReduced.pmt at index 3 for the
    // choice below.
    EXPECT_EQ(offered, (std::vector<std::string>{"Race.pmt", "Race.pmt.bak", "Old.PMT", "QualifyReduced.pmt"}));
    // Load Template hands over the name chosen there, shown.
    list->setCurrentIndex(3);
    d.dialog.grab().save(QString::fromStdString(ScreenshotFolder() + "/printing_template_dialog.png"));
    QTest::mouseClick(d.dialog.GetDlgItem(CPrintTemplateDialog::kLoadTemplate), Qt::LeftButton);
    ASSERT_EQ(d.dialog.GetHandedJobs(), 1);
    EXPECT_EQ(d.dialog.GetLastJob().templateName, "QualifyReduced.pmt");
}

TEST(PrintTemplateDialogTest, TheBlackHeaderBoxIsKeptInTheProfileAtOnce)
{
    Dialog d{CParameters()};
    auto* box = d.dialog.GetDlgItem<QCheckBox>(CPrintTemplateDialog::kBlackHeader);
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    // Read before Preview, so the click alone must have stored it. The default of 1 means a
    // missing entry cannot pass for the expected 0.
    EXPECT_EQ(AppProfile().GetProfileInt("Modules\\PrintPrev\\BlackHeader", "BlackHeader", 1), 0);
    d.Preview();
    EXPECT_EQ(d.dialog.GetLastJob().blackHeader, 0);
}

}  // namespace
}  // namespace ravelo::test
