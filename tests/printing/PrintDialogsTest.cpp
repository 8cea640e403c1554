// The small dialogs of the print engine: the progress window, the header and footer names of a
// workspace (folders kept aside, both linked templates asked for again on OK), the editing hint
// the user can switch off, and the file name made usable as one.

#include <string>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "Libraries/Printing/FileNameDialog.h"
#include "Libraries/Printing/InfoDialog.h"
#include "Libraries/Printing/ManagerDialog.h"
#include "Libraries/Printing/PrintingDialog.h"
#include "console/controls/Profile.h"
#include "framework/kernel/ProductPackage.h"
#include "tests/printing/PrintTemplateSupport.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

size_t ObjectsOf(CWorkspace& workspace, uint32_t origin)
{
    size_t count = 0;
    for (const auto& object : workspace.GetObjects())
        count += object->GetOrigin() == origin ? 1 : 0;
    return count;
}

std::string EditText(CZTLDialog& dialog, int id) { return GetControlText(dialog.GetDlgItem(id)).toStdString(); }

TEST(PrintDialogsTest, TheProgressWindowShowsTheProductAndFollowsTheRun)
{
    TemplateBench bench;
    CProductPackage package;
    ASSERT_FALSE(package.GetProductName().empty());
    PackageGuard guard(&package);
    CPrintingDialog& dialog = *bench.Workspace().GetPrintingDialog();
    ASSERT_FALSE(dialog.isVisible()) << "made hidden with the workspace";
    dialog.OnInitDialog();
    dialog.show();
    dialog.SetProgressRange(6);
    auto* bar = dialog.GetDlgItem<QProgressBar>(CPrintingDialog::kProgress);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 6);
    EXPECT_EQ(bar->value(), 0);
    dialog.SetProgress(4);
    EXPECT_EQ(bar->value(), 4);
    EXPECT_EQ(EditText(dialog, CPrintingDialog::kTitle), package.GetProductName());
    EXPECT_EQ(EditText(dialog, CPrintingDialog::kLabel), TranslateKey("lgLabel_Printing"));
    EXPECT_FALSE(SaveScreenshot(dialog, "printing_progress_dialog").empty());
    // A new range starts from 0 again.
    dialog.SetProgressRange(2);
    EXPECT_EQ(bar->value(), 0);
}

TEST(PrintDialogsTest, HeaderAndFooterNamesKeepTheirFoldersAndReloadBothTemplatesOnOk)
{
    struct Case {
        const char* what;
        const char* header;  // typed into the header edit; null leaves it as shown
        const char* expectedHeader;
    };
    const Case cases[] = {
        {"unchanged", nullptr, "\\Print\\A4\\Header.pmt"},
        {"another file in the same folder", "Other.pmt", "\\Print\\A4\\Other.pmt"},
        {"emptied: the folder alone is asked for", "", "\\Print\\A4\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemplateBench bench;
        CWorkspace& workspace = bench.Workspace();
        ASSERT_TRUE(bench.Load(bench.Golden(22)));
        const std::string footer = workspace.GetFooterName();
        // The header's objects as they arrive from the file module.
        std::unique_ptr<CPrintDocument> document = DocumentOf(bench.Golden(22), workspace.GetHeaderName());
        ASSERT_TRUE(workspace.LoadTemplate(*document, false));
        ASSERT_GT(ObjectsOf(workspace, CDrawObject::kHeaderOrigin), 0u);
        const int pending = workspace.GetPendingLoads();
        bench.Window().SetModified(false);

        workspace.EditHeaderFooter();
        CManagerDialog& dialog = *workspace.GetManagerDialog();
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(EditText(dialog, CManagerDialog::kHeaderEdit), "Header.pmt");
        EXPECT_EQ(dialog.GetHeaderFolder(), "\\Print\\A4\\");
        if (c.header != nullptr)
            SetControlText(dialog.GetDlgItem(CManagerDialog::kHeaderEdit), QString::fromUtf8(c.header));
        if (c.header == nullptr) {
            EXPECT_FALSE(SaveScreenshot(dialog, "printing_header_footer_dialog").empty());
        }
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(IDOK), Qt::LeftButton);

        EXPECT_FALSE(dialog.isVisible()) << "hidden, not ended";
        EXPECT_EQ(workspace.GetHeaderName(), c.expectedHeader);
        EXPECT_EQ(workspace.GetFooterName(), footer);
        EXPECT_TRUE(bench.Window().IsModified());
        EXPECT_EQ(ObjectsOf(workspace, CDrawObject::kHeaderOrigin), 0u);
        EXPECT_EQ(ObjectsOf(workspace, CDrawObject::kFooterOrigin), 0u);
        EXPECT_EQ(workspace.GetPendingLoads(), pending + 2);
    }
}

TEST(PrintDialogsTest, ANameWithoutFolderIsShownWholeAndCancelChangesNothing)
{
    TemplateBench bench;
    CWorkspace& workspace = bench.Workspace();
    workspace.SetLinkedNames("Head.pmt", "Print\\Letter\\Foot.pmt");
    workspace.EditHeaderFooter();
    CManagerDialog& dialog = *workspace.GetManagerDialog();
    EXPECT_EQ(EditText(dialog, CManagerDialog::kHeaderEdit), "Head.pmt");
    EXPECT_EQ(dialog.GetHeaderFolder(), "");
    EXPECT_EQ(EditText(dialog, CManagerDialog::kFooterEdit), "Foot.pmt");
    EXPECT_EQ(dialog.GetFooterFolder(), "Print\\Letter\\");
    SetControlText(dialog.GetDlgItem(CManagerDialog::kFooterEdit), QStringLiteral("Changed.pmt"));
    QTest::mouseClick(dialog.GetDlgItem<QPushButton>(IDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(workspace.GetFooterName(), "Print\\Letter\\Foot.pmt");
    EXPECT_EQ(workspace.GetPendingLoads(), 0);
}

TEST(PrintDialogsTest, TheEditingHintStaysAwayOnceSwitchedOffUntilTheProfileSaysOtherwise)
{
    PrintingTexts texts;
    TempFolder folder("hint");
    AppProfile().SetPath(folder.Path() + "/Config/Ravelo.ini");
    const char* section = "Modules\\PrintPrev\\Dialog";
    {
        CInfoDialog dialog;
        dialog.Create();
        auto* box = dialog.GetDlgItem<QCheckBox>(CInfoDialog::kShowAgain);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked()) << "shown by default";
        dialog.show();
        EXPECT_FALSE(SaveScreenshot(dialog, "printing_editing_hint_dialog").empty());
        box->setChecked(false);
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(IDOK), Qt::LeftButton);
        EXPECT_EQ(AppProfile().GetProfileInt(section, "ShowInfoNextTime", -1), 0);
    }
    {
        CInfoDialog dialog;
        bool shown = false;
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.isVisible();
            dialog.OnCancel();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << "closed at once through OK";
        EXPECT_FALSE(shown);
        EXPECT_EQ(AppProfile().GetProfileInt(section, "ShowInfoNextTime", -1), 0);
    }
    AppProfile().WriteProfileInt(section, "ShowInfoNextTime", 1);
    {
        CInfoDialog dialog;
        bool shown = false;
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.isVisible();
            QTest::mouseClick(dialog.GetDlgItem<QPushButton>(IDOK), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(shown);
        EXPECT_EQ(AppProfile().GetProfileInt(section, "ShowInfoNextTime", -1), 1);
    }
    AppProfile().SetPath("");
}

TEST(PrintDialogsTest, TheTemplateFileNameComesBackUsableAsAFileName)
{
    PrintingTexts texts;
    const std::string longName = std::string(509, 'a') + "\xC3\xA9\xC3\xA9";  // 513 bytes
    const struct {
        std::string typed, expected;
    } cases[] = {
        {"Race results", "Race results"},
        {"a:b?c", "a b c"},
        {" Race", "_Race"},
        {":Race", "_Race"},
        {"\"Sprint\"|*<>", "_Sprint     "},
        {"a/b\\c[d]{e}", "a b c d  e "},
        {"", ""},
        // Cut at 511 bytes, before a character that would not fit whole.
        {longName, std::string(509, 'a') + "\xC3\xA9"},
    };
    bool screenshot = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CFileNameDialog dialog;
        dialog.Create();
        dialog.show();
        auto* edit = dialog.GetDlgItem<QLineEdit>(CFileNameDialog::kNameEdit);
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(c.typed));
        if (!screenshot)
            screenshot = !SaveScreenshot(dialog, "printing_file_name_dialog").empty();
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(IDOK), Qt::LeftButton);
        EXPECT_EQ(dialog.GetFileName(), c.expected);
        EXPECT_EQ(dialog.result(), IDOK);
    }
    EXPECT_TRUE(screenshot);
}

}  // namespace
}  // namespace ravelo::test
