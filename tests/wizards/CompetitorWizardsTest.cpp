// The competitor import and export wizards offscreen, on a result-manager client fed module 5's
// messages by hand, driven as an operator drives them; every page leaves a screenshot.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "Libraries/Wizards/ExportCompetitorDialog.h"
#include "Libraries/Wizards/ImportCompetitorDialog.h"
#include "Libraries/Wizards/ImportCompetitorFormatPage.h"
#include "Libraries/Wizards/ImportHVTBDialog.h"
#include "Libraries/Wizards/ImportTemplate.h"
#include "bench/ConsoleDataFeed.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "platform/MessageBox.h"
#include "tests/data/StoreTestObjects.h"
#include "tests/support/BoundModule.h"
#include "tests/support/Files.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/DecoderClientModule.h"
#include "tests/wizards/OffscreenWizard.h"
#include "tests/wizards/SentCompetitors.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kTarget = 0x40000000;
constexpr uint32_t kSource = 0x40000001;

// A list whose rows stand for competitors by key, as the registration page's list does.
class KeyedList : public CZTLListCtrl {
public:
    explicit KeyedList(std::vector<uint32_t> keys) : m_keys(std::move(keys))
    {
        InsertColumnUTF8(0, "No", LVCFMT_LEFT, 60, 0);
        for (size_t i = 0; i < m_keys.size(); ++i)
            InsertItemUTF8(static_cast<int>(i), std::to_string(m_keys[i]).c_str(), -1);
    }
    int GetRowKey(int row) const override { return static_cast<int>(m_keys.at(static_cast<size_t>(row))); }

private:
    std::vector<uint32_t> m_keys;
};

class CompetitorWizardsTest : public ::testing::Test {
protected:
    CompetitorWizardsTest()
    {
        QtTestApp();
        UseWizardTexts();
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        bench::LoadFullSet(*m_comm, 2);
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string&, uint32_t) {
            shown.push_back(text);
            return IDOK;
        });
    }
    ~CompetitorWizardsTest() override
    {
        platform::SetMessageBoxHandler(nullptr);
        CDialogLib::PopupMenuHandler() = m_menuHandler;
    }

    // The run's list as module 5 answers its subscription.
    void Hold(uint32_t run, const std::vector<std::string>& numbers)
    {
        bench::Deliver(*m_comm, RUN_SUBSCRIBE, [&](CMessage& m) {
            m.Write(run).Write(static_cast<uint32_t>(numbers.size()));
            for (size_t k = 0; k < numbers.size(); ++k) {
                CBaseCompetitor c;
                c.m_id = static_cast<uint32_t>(k);
                c.m_number = numbers[k];
                c.m_firstName = "First" + numbers[k];
                c.m_lastName = "Last" + numbers[k];
                c.m_class = "MX";
                c.m_registration = "R" + numbers[k];
                c.Serialize(m, false);
            }
            m.Write(uint32_t{0});
        });
    }

    // The competitors sent as added (+) or changed (~): "<how><number> <last name>".
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        for (const SSentCompetitor& s : SentCompetitors(m_sent))
            out.push_back(s.how + s.competitor.m_number + " " + s.competitor.m_lastName);
        return out;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> lines)
    {
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    static void Open(CZTLWizardDialog& wizard) { OpenWizard(wizard); }
    static void Next(CZTLWizardDialog& wizard) { PressNext(wizard); }
    static void Shot(CZTLWizardDialog& wizard, const std::string& name) { WizardShot(wizard, name); }

    TestEnvironment m_env;
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
    std::vector<std::string> shown;
    TempFolder m_folder{"wizards"};
    std::function<unsigned(CZTLMenu&)> m_menuHandler = CDialogLib::PopupMenuHandler();
};

// From a Unicode file whose first line names only some columns: the column page shows with those
// chosen and the others at none; the selection page lists every row, unticks one by a click and
// sorts by a header click; Next creates the ticked rows and the result page counts them.
TEST_F(CompetitorWizardsTest, ImportFromAFileThroughEveryPage)
{
    const std::string path = m_folder.Path() + "/club.csv";
    WriteWholeFile(path, "No;Remark;LastName;Class\r\n12;x;Zeta;MX\r\n3;y;Alpha;MX\r\n7;z;Mid;MX\r\n");
    CImportCompetitorDialog wizard(nullptr, nullptr, m_comm.get(), nullptr, kTarget);
    Open(wizard);
    Hold(kTarget, {});
    auto* general = wizard.GetGeneralPage();
    ASSERT_EQ(wizard.GetCurrentPage(), general);
    EXPECT_TRUE(general->GetDlgItem<QRadioButton>(CImportCompetitorGeneralPage::kDatabaseId)->isChecked());
    Shot(wizard, "import_competitor_general");
    general->GetDlgItem<QRadioButton>(CImportCompetitorGeneralPage::kUnicodeId)->setChecked(true);
    Next(wizard);
    ASSERT_EQ(wizard.GetCurrentPage(), wizard.GetFilePage());
    Next(wizard);
    EXPECT_EQ(shown, std::vector<std::string>{"Please select a file."});
    wizard.GetFilePage()->SetPath(path);
    Shot(wizard, "import_competitor_file");
    Next(wizard);

    CImportCompetitorFormatPage* format = wizard.GetFormatPage();
    ASSERT_EQ(wizard.GetCurrentPage(), format);
    EXPECT_EQ(format->Combo(0)->currentIndex(), 1);  // No: field 1
    EXPECT_EQ(format->Combo(2)->currentIndex(), 3);  // LastName: field 3
    EXPECT_EQ(format->Combo(1)->currentIndex(), 0);  // FirstName: none
    EXPECT_EQ(format->Combo(1)->itemText(0).toStdString(), "None");
    EXPECT_EQ(wizard.GetImport().m_hasHeader, 0);
    format->GetDlgItem<QCheckBox>(CImportCompetitorFormatPage::kSkipFirstRowId)->click();
    EXPECT_EQ(wizard.GetImport().m_hasHeader, 1);
    format->Combo(3)->setCurrentIndex(4);  // Class: field 4
    Shot(wizard, "import_competitor_format");
    Next(wizard);

    CImportCompetitorCreatePage* create = wizard.GetCreatePage();
    ASSERT_EQ(wizard.GetCurrentPage(), create);
    CImportRowsListCtrl* list = create->List();
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemTextUTF8(1, 2), "Zeta");
    EXPECT_EQ(list->GetItemTextUTF8(1, 3), "MX");
    // Sorting by No keeps the header row first: 3, 7, 12.
    Q_EMIT list->findChild<QHeaderView*>()->sectionClicked(0);
    EXPECT_EQ(list->GetItemTextUTF8(1, 0), "3");
    EXPECT_EQ(list->GetItemTextUTF8(3, 0), "12");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(2).center());
    EXPECT_EQ(wizard.GetImport().Rows()[2]->import, 0);
    Shot(wizard, "import_competitor_create");
    Next(wizard);

    ASSERT_EQ(wizard.GetCurrentPage(), wizard.GetFinishPage());
    EXPECT_EQ(Sorted(Sent()), (std::vector<std::string>{"+12 Zeta", "+3 Alpha"}));
    EXPECT_EQ(
        wizard.GetFinishPage()->GetDlgItem<CUTF8Static>(CImportCompetitorFinishPage::kAddedId)->text().toStdString(),
        "2 competitors added, 0 changed.");
    Shot(wizard, "import_competitor_finish");
    EXPECT_FALSE(wizard.GetDlgItem<QPushButton>(CZTLWizardDialog::ID_BACK)->isEnabled());
    wizard.close();
}

// A file whose two rows carry one registration no competitor holds: the wizard adds one competitor,
// the later row's, and its result page counts the second row as a change.
TEST_F(CompetitorWizardsTest, TwoRowsOfOneNewRegistrationAddOneCompetitor)
{
    const std::string path = m_folder.Path() + "/twice.csv";
    WriteWholeFile(path, "No;LastName;CarRegistration\r\n4;Early;NEW-4\r\n5;Late;NEW-4\r\n");
    CImportCompetitorDialog wizard(nullptr, nullptr, m_comm.get(), nullptr, kTarget);
    Open(wizard);
    Hold(kTarget, {"1"});
    wizard.GetGeneralPage()->GetDlgItem<QRadioButton>(CImportCompetitorGeneralPage::kUnicodeId)->setChecked(true);
    Next(wizard);
    wizard.GetFilePage()->SetPath(path);
    Next(wizard);
    // Every field named by the header: the column page is passed over.
    ASSERT_EQ(wizard.GetCurrentPage(), wizard.GetCreatePage());
    EXPECT_EQ(wizard.GetImport().m_hasHeader, 1);
    Next(wizard);
    ASSERT_EQ(wizard.GetCurrentPage(), wizard.GetFinishPage());
    EXPECT_EQ(Sent(), std::vector<std::string>{"+5 Late"});
    EXPECT_EQ(
        wizard.GetFinishPage()->GetDlgItem<CUTF8Static>(CImportCompetitorFinishPage::kAddedId)->text().toStdString(),
        "1 competitors added, 1 changed.");
    Shot(wizard, "import_competitor_finish_one_registration");
    wizard.close();
}

// Copying from another run: the file page is passed over, the page moves on by itself once the
// run's competitors are in, and the column page is passed over as the map is complete.
TEST_F(CompetitorWizardsTest, CopyFromARunMovesOnWhenItsCompetitorsArrive)
{
    CImportCompetitorDialog wizard(nullptr, nullptr, m_comm.get(), nullptr, kTarget);
    Open(wizard);
    Hold(kTarget, {"5"});
    wizard.GetGeneralPage()->GetDlgItem<QRadioButton>(CImportCompetitorGeneralPage::kGroupRunId)->setChecked(true);
    Next(wizard);
    CImportCompetitorGroupRunPage* page = wizard.GetGroupRunPage();
    ASSERT_EQ(wizard.GetCurrentPage(), page);
    Next(wizard);
    EXPECT_EQ(shown, std::vector<std::string>{"Please select the group or run the competitors come from."});
    auto* tree = page->GetDlgItem<CRMTreeCtrl>(CImportCompetitorGroupRunPage::kTreeId);
    tree->RebuildWithSelection(m_comm->GetRun(kSource)->m_eventId, true);
    tree->SelectRun(kSource);
    ASSERT_EQ(tree->GetSelectedRunId(), kSource);
    Shot(wizard, "import_competitor_group_run");
    Next(wizard);
    EXPECT_EQ(wizard.GetCurrentPage(), page);
    Hold(kSource, {"5", "6"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.GetCurrentPage() == wizard.GetCreatePage(); }, 10000));
    EXPECT_EQ(wizard.GetCreatePage()->List()->GetItemCount(), 2);
    Next(wizard);
    EXPECT_EQ(Sorted(Sent()), (std::vector<std::string>{"+6 Last6", "~5 Last5"}));
    wizard.close();
}

// A template made from the combo boxes leaves out the columns set to none; a name the list
// refuses is told; loading a template sets a column it lacks to none.
TEST_F(CompetitorWizardsTest, TemplatesFromTheColumnPage)
{
    const std::string path = m_folder.Path() + "/t.csv";
    WriteWholeFile(path, "No;Remark;LastName\r\n1;a;B\r\n");
    CImportCompetitorDialog wizard(nullptr, nullptr, m_comm.get(), nullptr, kTarget);
    Open(wizard);
    wizard.GetGeneralPage()->GetDlgItem<QRadioButton>(CImportCompetitorGeneralPage::kUnicodeId)->setChecked(true);
    Next(wizard);
    wizard.GetFilePage()->SetPath(path);
    Next(wizard);
    CImportCompetitorFormatPage* format = wizard.GetFormatPage();
    ASSERT_EQ(wizard.GetCurrentPage(), format);
    format->Combo(0)->setCurrentIndex(0);
    for (const char* name : {"Club", "../x"}) {
        WhenOpen<CImportCompetitorSaveDialog>([name](CImportCompetitorSaveDialog* dialog) {
            dialog->GetDlgItem<QLineEdit>(CImportCompetitorSaveDialog::kNameId)->setText(name);
            dialog->OnOK();
        });
        CDialogLib::PopupMenuHandler() = [](CZTLMenu&) { return CImportCompetitorFormatPage::kNewCommand; };
        format->OnTemplateButton();
    }
    EXPECT_EQ(shown, std::vector<std::string>{"A template name may not be empty, hold a slash or a backslash, or be "
                                              "\".\" or \"..\"."});
    CImportTemplate* club = format->GetTemplates()->First();
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(club->Serialize(), "Club\r\nLastName;2\r\n");
    format->Combo(0)->setCurrentIndex(1);
    format->Combo(2)->setCurrentIndex(0);
    CDialogLib::PopupMenuHandler() = [](CZTLMenu&) { return CImportCompetitorFormatPage::kLoadCommand; };
    format->OnTemplateButton();
    EXPECT_EQ(format->Combo(0)->currentIndex(), 0);
    EXPECT_EQ(format->Combo(2)->currentIndex(), 3);
    WhenOpen<CImportCompetitorSaveDialog>([](CImportCompetitorSaveDialog* dialog) {
        QCoreApplication::processEvents();
        EXPECT_FALSE(SaveScreenshot(*dialog, "import_competitor_save_template").empty());
        dialog->OnCancel();
    });
    CDialogLib::PopupMenuHandler() = [](CZTLMenu&) { return CImportCompetitorFormatPage::kNewCommand; };
    format->OnTemplateButton();
    wizard.close();
}

// The export wizard from a list with one selected row: the list's rows are preset and the
// selected-rows choice stays open; the selected row alone is written; from the database the
// third choice shows and the first reads as the visible competitors.
TEST_F(CompetitorWizardsTest, ExportThroughItsPages)
{
    KeyedList list({0, 1, 2});
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    const std::string path = m_folder.Path() + "/out.txt";
    CExportCompetitorDialog wizard(m_comm.get(), kTarget, &list);
    Open(wizard);
    Hold(kTarget, {"1", "2", "3"});
    Next(wizard);
    EXPECT_EQ(shown, std::vector<std::string>{"Please select a file."});
    wizard.GetGeneralPage()->SetPath(path);
    Shot(wizard, "export_competitor_general");
    Next(wizard);
    CExportCompetitorCreatePage* create = wizard.GetCreatePage();
    ASSERT_EQ(wizard.GetCurrentPage(), create);
    EXPECT_TRUE(create->GetDlgItem<QRadioButton>(CExportCompetitorCreatePage::kAllId)->isChecked());
    EXPECT_TRUE(create->GetDlgItem<QRadioButton>(CExportCompetitorCreatePage::kSelectedId)->isEnabled());
    EXPECT_FALSE(create->GetDlgItem<QRadioButton>(CExportCompetitorCreatePage::kDatabaseId)->isVisible());
    Shot(wizard, "export_competitor_create");
    create->GetDlgItem<QRadioButton>(CExportCompetitorCreatePage::kSelectedId)->setChecked(true);
    Next(wizard);
    ASSERT_EQ(wizard.GetCurrentPage(), wizard.GetFinishPage());
    const std::string text = ReadWholeFile(path);
    EXPECT_EQ(text.find("\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"2\"\t\"MX\"\t\"First2\"\t\"Last2\"\t\"R2\""), std::string::npos) << text;
    Shot(wizard, "export_competitor_finish");
    wizard.close();

    KeyedList none({0, 1});
    CExportCompetitorDialog database(m_comm.get(), CExportCompetitor::kDatabaseOwner, &none);
    Open(database);
    database.GetGeneralPage()->SetPath(path);
    Next(database);
    CExportCompetitorCreatePage* page = database.GetCreatePage();
    EXPECT_TRUE(page->GetDlgItem<QRadioButton>(CExportCompetitorCreatePage::kDatabaseId)->isVisible());
    EXPECT_FALSE(page->GetDlgItem<QRadioButton>(CExportCompetitorCreatePage::kSelectedId)->isEnabled());
    EXPECT_EQ(page->GetDlgItem<QRadioButton>(CExportCompetitorCreatePage::kAllId)->text().toStdString(),
              "The visible competitors");
    Shot(database, "export_competitor_create_database");
    database.close();
}

// From the N6 server through the scripted module 3 of another program: the source page asks for
// the list over the link, and once module 3's answer is in the wizard reaches the column page by
// itself with the short list's columns chosen.
TEST_F(CompetitorWizardsTest, TheN6ListMovesTheWizardToTheColumnPage)
{
    SClientConsole console(0x38, &MakeDecoderClient, 1);
    const std::unique_ptr<PeerProcess> started = StartScriptedModule3(console);
    ASSERT_NE(started, nullptr);
    PeerProcess& manager = *started;
    // The kernel's messages and the wizard's queued calls both served while waiting.
    const auto serve = [&](const std::function<bool()>& done) {
        return console.kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            kProgramWait);
    };
    const auto got = [&](uint32_t type) {
        return serve([&] {
            return !manager.TakeThrough("3 got " + std::to_string(type) + " ", std::chrono::milliseconds(20)).empty();
        });
    };
    ASSERT_TRUE(got(DM_REGISTER));
    CDMComm* decoders = DecoderClientModule::Comm();
    ASSERT_TRUE(serve([&] { return decoders->IsRegistered(); }));
    CImportCompetitorDialog wizard(nullptr, nullptr, m_comm.get(), decoders, kTarget);
    Open(wizard);
    wizard.GetGeneralPage()->GetDlgItem<QRadioButton>(CImportCompetitorGeneralPage::kN6Id)->setChecked(true);
    Next(wizard);
    EXPECT_EQ(wizard.GetCurrentPage(), wizard.GetGeneralPage());
    ASSERT_TRUE(got(DM_APPLIANCE_COMPETITORS_REQUEST));
    CTTBuffer answer(1024);
    answer.Write(uint32_t{2});
    for (const char* number : {"7", "8"}) {
        answer.Write(int32_t{4000});
        for (int text = 1; text <= 19; ++text)
            answer.WriteText(text == 1 ? std::string(number) : "t" + std::to_string(text));
    }
    manager.Send("3 send " + std::to_string(DM_APPLIANCE_COMPETITORS) + " " +
                 HexBytes(answer.GetData(), answer.GetLength()));
    ASSERT_TRUE(serve([&] { return wizard.GetCurrentPage() == wizard.GetFormatPage(); }));
    CImportCompetitorFormatPage* format = wizard.GetFormatPage();
    // The first sixteen of the short list, each on its own field.
    for (int i = 0; i < 16; ++i) {
        const auto& names = CImportCompetitor::ShortColumnNames();
        const int position = static_cast<int>(
            std::find(names.begin(), names.end(), ImportPageColumns()[static_cast<size_t>(i)]) - names.begin());
        EXPECT_EQ(format->Combo(i)->currentIndex(), position + 1) << ImportPageColumns()[static_cast<size_t>(i)];
    }
    EXPECT_EQ(wizard.GetImport().Rows().size(), 2u);
    Shot(wizard, "import_competitor_format_n6");
    wizard.close();
}

// The federation import's dialog as it opens: the file field filled by Browse only, the start day
// and time.
TEST_F(CompetitorWizardsTest, FederationImportDialog)
{
    CImportHVTBDialog dialog(m_comm.get(), m_comm->GetRun(kTarget)->m_eventId);
    (void)dialog.Create();
    dialog.show();
    EXPECT_FALSE(dialog.GetDlgItem<QLineEdit>(CImportHVTBDialog::kFileId)->isEnabled());
    dialog.SetPath("/data/C1500M_A1");
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveScreenshot(dialog, "import_hvtb_dialog").empty());
}

}  // namespace
}  // namespace ravelo::test
