// The small dialogs of the print engine: the progress window, the header and footer names of a
// workspace (folders kept aside, both linked templates asked for again on OK), the editing hint
// the user can switch off, and the file name made usable as one.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "Libraries/Printing/FileNameDialog.h"
#include "Libraries/Printing/InfoDialog.h"
#include "Libraries/Printing/ManagerDialog.h"
#include "Libraries/Printing/OwnFontDialog.h"
#include "Libraries/Printing/PrintingDialog.h"
#include "console/controls/Profile.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/TextConversion.h"
#include "platform/MessageBox.h"
#include "tests/printing/PrintTemplateSupport.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

// Counts the workspace's objects of one origin, which tells those of the linked header or footer
// from the template's own.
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
    // The guard is set before OnInitDialog so that the title compared below comes from this
    // package. Being declared after the package, it is also released before the package is
    // destroyed.
    PackageGuard guard(&package);
    CPrintingDialog& dialog = *bench.Workspace().GetPrintingDialog();
    ASSERT_FALSE(dialog.isVisible()) << "made hidden with the workspace";
    dialog.OnInitDialog();
    dialog.show();
    // Setting the range also puts the bar back to 0. The second call further down checks this from
    // a bar standing at 4.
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
    // The name asked for is the folder kept aside plus whatever the edit holds, so "Other.pmt"
    // becomes "\Print\A4\Other.pmt" and an empty edit leaves "\Print\A4\".
    const Case cases[] = {
        {"unchanged", nullptr, "\\Print\\A4\\Header.pmt"},
        {"another file in the same folder", "Other.pmt", "\\Print\\A4\\Other.pmt"},
        {"emptied: the folder alone is asked for", "", "\\Print\\A4\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bench for each case keeps names, loaded objects and the count of pending loads
        // from carrying over.
        TemplateBench bench;
        CWorkspace& workspace = bench.Workspace();
        ASSERT_TRUE(bench.Load(bench.Golden(22)));
        const std::string footer = workspace.GetFooterName();
        // The header's objects as they arrive from the file module.
        std::unique_ptr<CPrintDocument> document = DocumentOf(bench.Golden(22), workspace.GetHeaderName());
        ASSERT_TRUE(workspace.LoadTemplate(*document, false));
        // Header objects have to be there first, or the count of 0 after OK would prove nothing.
        ASSERT_GT(ObjectsOf(workspace, CDrawObject::kHeaderOrigin), 0u);
        const int pending = workspace.GetPendingLoads();
        // Cleared here so that the modified flag found after OK can only have been set by the
        // dialog.
        bench.Window().SetModified(false);

        workspace.EditHeaderFooter();
        CManagerDialog& dialog = *workspace.GetManagerDialog();
        ASSERT_TRUE(dialog.isVisible());
        // The edit shows the bare file name; the folder is held by the dialog and joined on again
        // at OK.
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
        // Two more loads, one for the header and one for the footer, are requested even in the
        // case where neither name was changed. The objects of both are gone until those loads
        // arrive.
        EXPECT_EQ(workspace.GetPendingLoads(), pending + 2);
    }
}

TEST(PrintDialogsTest, ANameWithoutFolderIsShownWholeAndCancelChangesNothing)
{
    TemplateBench bench;
    CWorkspace& workspace = bench.Workspace();
    // One name without a folder and one with: the split is at the last backslash, so
    // "Print\Letter\Foot.pmt" gives the folder "Print\Letter\" and the name "Foot.pmt", while
    // "Head.pmt" leaves the folder empty.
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
    // Cancel must not ask for the templates again, and nothing was pending before.
    EXPECT_EQ(workspace.GetPendingLoads(), 0);
}

TEST(PrintDialogsTest, TheEditingHintStaysAwayOnceSwitchedOffUntilTheProfileSaysOtherwise)
{
    PrintingTexts texts;
    TempFolder folder("hint");
    // The setting goes to a profile inside the temporary folder, so the test neither depends on
    // the user's own settings nor changes them.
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
        // The default of -1 tells a stored 0 from an entry that was never written.
        EXPECT_EQ(AppProfile().GetProfileInt(section, "ShowInfoNextTime", -1), 0);
    }
    {
        CInfoDialog dialog;
        bool shown = false;
        // The timer fires only if DoModal runs an event loop. It then records that the dialog was
        // visible and closes it, so a failure ends the test instead of hanging it. With the dialog
        // as context, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.isVisible();
            dialog.OnCancel();
        });
        // A hint that is switched off answers as if OK had been clicked, so a caller cannot take
        // it for a cancel.
        EXPECT_EQ(dialog.DoModal(), IDOK) << "closed at once through OK";
        EXPECT_FALSE(shown);
        EXPECT_EQ(AppProfile().GetProfileInt(section, "ShowInfoNextTime", -1), 0);
    }
    // Changing the stored value is enough to bring the hint back; the next dialog object reads it
    // again.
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
        // The box was left checked, so OK stores 1 and the hint will be shown the next time too.
        EXPECT_EQ(AppProfile().GetProfileInt(section, "ShowInfoNextTime", -1), 1);
    }
    AppProfile().SetPath("");
}

TEST(PrintDialogsTest, TheTemplateFileNameComesBackUsableAsAFileName)
{
    PrintingTexts texts;
    // 509 bytes plus one two-byte character make 511, the limit. The second one would need bytes
    // 512 and 513 and is dropped whole, so the result stays valid UTF-8.
    const std::string longName = std::string(509, 'a') + "\xC3\xA9\xC3\xA9";  // 513 bytes
    // Characters a file name cannot hold, and brackets and braces, become spaces one for one;
    // after that a leading space becomes an underscore. So ":Race" turns into " Race" and then
    // "_Race", while the five spaces at the end of the Sprint name stay.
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
        // One picture is enough: later cases try again only while none has been saved.
        if (!screenshot)
            screenshot = !SaveScreenshot(dialog, "printing_file_name_dialog").empty();
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(IDOK), Qt::LeftButton);
        EXPECT_EQ(dialog.GetFileName(), c.expected);
        // OK closes the dialog for an empty name as well, so a caller has to expect one.
        EXPECT_EQ(dialog.result(), IDOK);
    }
    EXPECT_TRUE(screenshot);
}

TEST(PrintDialogsTest, ScriptNamesGiveTheirCharacterSetsAndUnknownOnesTheDefault)
{
    // The numbers are the Windows character set values. A name that is not known, or an empty one,
    // gives 1, the default set, and not 0, which is the Western one.
    const struct {
        const char* script;
        int charset;
    } cases[] = {{"Western", 0}, {"ansi", 0},     {"Default", 1},   {"SHIFT JIS", 128},      {"Chinese Big5", 136},
                 {"Greek", 161}, {"Hebrew", 177}, {"Russian", 204}, {"Eastern Europe", 238}, {"OEM/DOS", 255},
                 {"OEM", 255},   {"Klingon", 1},  {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(COwnFontDialog::CharsetOfScript(c.script), c.charset);
    }
}

// A face that exists only in bold: DejaVu Sans Bold under another family name of the same length.
QString AddBoldOnlyFace()
{
    // Without this font on the machine the result is an empty name, which the calling test turns
    // into a failure.
    std::string bytes = ReadWholeFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    if (bytes.empty())
        return {};
    // The name table holds the family both as bytes and as UTF-16 (big-endian).
    const auto wide = [](const std::string& text) {
        // Putting a zero byte before each character gives big-endian UTF-16 for ASCII text, which
        // is enough for the two names used here.
        std::string out;
        for (char c : text)
            out += std::string(1, '\0') + c;
        return out;
    };
    // Both names have 11 characters, so the bytes are replaced in place and the offsets and
    // lengths stored in the font file still fit.
    ReplaceAll(bytes, "DejaVu Sans", "Ravelo Bold");
    ReplaceAll(bytes, wide("DejaVu Sans"), wide("Ravelo Bold"));
    // Qt returns -1 for data it cannot load; the family list is then empty, and so is the name
    // returned.
    const int id = QFontDatabase::addApplicationFontFromData(QByteArray(bytes.data(), qsizetype(bytes.size())));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.front();
}

TEST(PrintDialogsTest, TheOwnFontDialogOffersRegularFacesAndRedrawsItsSampleOnceChangesPause)
{
    PrintingTexts texts;
    const QString boldOnly = AddBoldOnlyFace();
    ASSERT_FALSE(boldOnly.isEmpty());
    ASSERT_FALSE(COwnFontDialog::HasRegularFace(boldOnly));

    LOGFONTW given;
    given.lfFaceName = u"DejaVu Sans";
    given.lfHeight = -13;
    COwnFontDialog dialog(&given, 0, nullptr, nullptr);
    dialog.m_title = "Own font";
    dialog.Initialise();
    dialog.show();
    auto* faces = dialog.findChild<QComboBox*>(QString::number(COwnFontDialog::kFaceList));
    auto* sizes = dialog.findChild<QComboBox*>(QString::number(COwnFontDialog::kSizeList));
    ASSERT_NE(faces, nullptr);
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Own font");
    EXPECT_EQ(faces->currentText(), "DejaVu Sans");
    // findText gives -1 for a text that is not in the list.
    EXPECT_LT(faces->findText(boldOnly), 0) << "a face without a regular weight is not offered";
    EXPECT_GE(faces->findText(QStringLiteral("Liberation Serif")), 0);
    // Shown at once, then again when the first 50 ms are over.
    EXPECT_EQ(dialog.GetSampleUpdates(), 1);
    // The sample is redrawn from a timer, which fires only while events are processed, so the wait
    // has to pump them itself.
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return dialog.GetSampleUpdates() == 2;
    }));

    // A size typed and a face chosen in quick succession: one update, with both.
    sizes->setCurrentText(QStringLiteral("1"));
    sizes->setCurrentText(QStringLiteral("16"));
    faces->setCurrentText(QStringLiteral("Liberation Serif"));
    // No events have run since the three changes, so the count cannot have moved yet. The changes
    // must end up in a single redraw.
    EXPECT_EQ(dialog.GetSampleUpdates(), 2);
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return dialog.GetSampleUpdates() == 3;
    }));
    // Waits well beyond the delay with events running, so a redraw left over from one of the
    // earlier changes would show up as a fourth.
    QTest::qWait(3 * COwnFontDialog::kSampleDelayMs);
    EXPECT_EQ(dialog.GetSampleUpdates(), 3);
    const LOGFONTW& sample = dialog.GetSampleFont();
    EXPECT_EQ(sample.lfFaceName, u"Liberation Serif");
    // A negative height means the character height in pixels: 16 points at 96 dpi are 16 * 96 / 72
    // = 21.33, so -21.
    EXPECT_EQ(sample.lfHeight, -std::lround(16 * dialog.logicalDpiY() / 72.0));
    EXPECT_EQ(sample.lfWeight, 400);
    EXPECT_EQ(sample.lfCharSet, 0) << "Western";
    LOGFONTW chosen;
    dialog.GetCurrentFont(&chosen);
    EXPECT_EQ(chosen, sample);
    EXPECT_FALSE(SaveScreenshot(dialog, "printing_own_font_dialog").empty());
}

TEST(PrintDialogsTest, TheOwnFontDialogsSizeLimitsNarrowTheListAndRefuseOtherSizes)
{
    PrintingTexts texts;
    std::vector<std::string> shown;
    // Collects the messages instead of opening a box that would wait for a click. The handler
    // refers to shown, so it is taken out again at the end of the test.
    platform::SetMessageBoxHandler([&shown](const std::string& text, const std::string&, uint32_t) {
        shown.push_back(text);
        return IDOK;
    });
    LOGFONTW given;
    given.lfFaceName = u"DejaVu Sans";
    COwnFontDialog dialog(&given, 0, nullptr, nullptr);
    // The limits are set before Initialise, so the size list is already narrowed when it is first
    // read.
    dialog.SetSizeLimits(6, 14);
    dialog.Initialise();
    dialog.open();
    auto* sizes = dialog.findChild<QComboBox*>(QString::number(COwnFontDialog::kSizeList));
    ASSERT_NE(sizes, nullptr);
    std::vector<int> listed;
    for (int k = 0; k < sizes->count(); ++k)
        listed.push_back(sizes->itemText(k).toInt());
    // The list holds the usual sizes within the limits, so 13 is missing. It does not restrict
    // what may be typed: 6 is not listed and is still accepted below.
    EXPECT_EQ(listed, (std::vector<int>{8, 9, 10, 11, 12, 14}));
    // Both limits count as allowed, 6 being accepted and 5 refused. An empty size passes without a
    // message, but text that is not a number is refused.
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"16", false}, {"5", false}, {"", true}, {"abc", false}, {"6", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        shown.clear();
        // Opened again for each case because an accepted size closes the dialog, while a refused
        // one leaves it open.
        dialog.open();
        sizes->setCurrentText(QString::fromLatin1(c.typed));
        dialog.accept();
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(shown.size(), c.accepted ? 0u : 1u);
        // A failed EXPECT does not end the test, so the list is checked for being empty before its
        // first entry is read.
        if (!c.accepted && !shown.empty()) {
            EXPECT_EQ(shown[0], "Size must be between 6 and 14 points.");
        }
    }
    platform::SetMessageBoxHandler(nullptr);
}

}  // namespace
}  // namespace ravelo::test
