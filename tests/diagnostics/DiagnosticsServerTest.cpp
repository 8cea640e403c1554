// The diagnostics page on a race of RaveloTrackSim on a real RaveloServer, in a console of this
// process: the run's passings and competitors listed, passings invalidated in the page and read
// back invalid by a console of another computer, the passing export read by Python's csv module
// (and a file that cannot be written said so), the analysis windows beside a reference worked out
// from "Passings.data", a range added, edited and deleted through the page's dialogs once the run
// has stopped (the range menu refuses while it runs), and the console's diagnostics module, whose
// page is built again with no run once its link has dropped and returned.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/DecoderPage/diagnostics/AnalyzeDialog.h"
#include "Libraries/DecoderPage/diagnostics/CompetitorListCtrl.h"
#include "Libraries/DecoderPage/diagnostics/DMCompetitorDialog.h"
#include "Libraries/DecoderPage/diagnostics/DMRunDialog.h"
#include "Libraries/DecoderPage/diagnostics/DataPage.h"
#include "Libraries/DecoderPage/diagnostics/DiagnosticCells.h"
#include "Libraries/DecoderPage/diagnostics/OutOfSequenceDialog.h"
#include "Libraries/DecoderPage/diagnostics/PassingListCtrl.h"
#include "Libraries/DecoderPage/diagnostics/RangeDialog.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "console/shell/ConsoleModules.h"
#include "console/shell/FrameLibraryChildWnd.h"
#include "console/shell/FrameLibraryDialog.h"
#include "console/widgets/RMRunComboBox.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/kernel/Languages.h"
#include "platform/MessageBox.h"
#include "tests/support/Command.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kConsoleModule = 0x38;
constexpr int kCompetitors = 4;

std::string DecodedPassing(const CBasePassing& p);

// The race set-up of RaceSetupModule, "timelines", "competitors" (numbers 1 to 4, named),
// "green"; "log timelines" (the track's timelines 0x1F and 0x21); "passings" asks for the race's
// passings and notes, once they are loaded, "invalid <ids>" of those invalid and "decoded
// <passings>" of those from a decoder (DecodedPassing); "delete 1" deletes competitor number 1 and
// notes "done delete 1" (nothing while the race's competitors are not held); "race" notes
// "race <preamble> ranges <count> drivers <number>:<first name>...".
class DiagnosticsConsole : public RaceSetupModule, private CPassingsObserver {
public:
    static DiagnosticsConsole*& First()
    {
        static DiagnosticsConsole* first = nullptr;
        return first;
    }
    DiagnosticsConsole()
    {
        if (First() == nullptr)
            First() = this;
    }
    ~DiagnosticsConsole() override
    {
        if (First() == this)
            First() = nullptr;
    }
    CRMComm* Comm() const { return m_comm.get(); }
    using RaceSetupModule::RaceRun;

private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(kCompetitors, true)) ||
            (line == "green" && GiveGreenFlag()))
            return;
        if (line == "log timelines" && Track() != nullptr) {
            // The timelines the decoder table below names.
            for (const uint32_t id : {0x1Fu, 0x21u}) {
                CModifyTimeline* timeline = Track()->NewTimeline();
                timeline->m_id = id;
                timeline->m_name = "Loop " + std::to_string(id);
            }
            Data().Commit(2, 0);
        }
        if (line == "delete 1") {
            CBaseCompetitorContainer* held = FollowCompetitors() ? RaceRun()->GetCompetitorContainer() : nullptr;
            const CBaseCompetitor* first = held != nullptr ? held->FindByNumber("1", nullptr) : nullptr;
            if (first == nullptr)
                return;
            RaceRun()->DeleteCompetitor(first->m_id);
            RaceRun()->Commit(9, 0);
        }
        if (line == "race" && FollowCompetitors()) {
            std::string race = "race " + RaceRun()->GetShortName() + " ranges " +
                               std::to_string(RaceRun()->GetRangeCount()) + " drivers";
            if (CBaseCompetitorContainer* held = RaceRun()->GetCompetitorContainer())
                for (CBaseCompetitor* c = held->GetFirst(); c != nullptr; c = held->GetNext())
                    race += " " + c->GetNumber() + ":" + c->GetFirstName();
            Note(race);
            return;
        }
        if (line == "passings" && RaceRun() != nullptr) {
            RaceRun()->CPassingsSubject::AddObserver(this);
            RaceRun()->RequestPassings();
            return;
        }
        Note("done " + line);
    }
    void Update(int action, CObjectVector<CBasePassing>*, int, int) override
    {
        if (action != 0 || RaceRun() == nullptr)
            return;
        std::string ids;
        std::string decoded;
        for (CBasePassing* p = RaceRun()->GetFirstPassing(); p != nullptr; p = RaceRun()->GetNextPassing()) {
            if ((p->m_bits & CBasePassing::kBitInvalid) != 0)
                ids += " " + std::to_string(p->m_id);
            if (p->m_decoderId != 0)
                decoded += " " + DecodedPassing(*p);
        }
        Note("invalid" + ids);
        Note("decoded" + decoded);
    }
};

CBaseModule* MakeConsole() { return new DiagnosticsConsole(); }

// "transponder/timeline/decoder/hits/strength/passing bits/RTC/UTC" of a passing.
std::string DecodedPassing(const CBasePassing& p)
{
    char text[160];
    std::snprintf(text, sizeof text, "%u/0x%X/%u/%u/%u/%u/%lld/%lld", p.m_transponder, p.m_timelineId, p.m_decoderId,
                  p.m_hits, p.m_strength, p.m_passingBits, static_cast<long long>(p.m_rtcTime),
                  static_cast<long long>(p.m_utcTime));
    return text;
}

// A console kernel of another computer, as a second operator's console.
struct SOtherConsole {
    SOtherConsole() : kernel(CPackage::kProgramConsole, FastLink(), kTestComputer + 1)
    {
        ModuleDescriptor d;
        d.moduleId = kConsoleModule;
        std::snprintf(d.name, sizeof d.name, "Main");
        d.threadFlag = 1;
        d.factory = &MakeConsole;
        kernel.Kernel().AddModule(d);
        kernel.Kernel().StartModule(kConsoleModule, true);
        kernel.Host().RunUntil([&] { return kernel.Host().initialized.size() == 2; });
    }
    void Command(const std::string& text)
    {
        auto* command = new CMessage(kCommand, kConsoleModule, 0, 0);
        command->WriteText(text);
        PostFromTest(kernel.Kernel(), command);
    }
    LocalKernel kernel;
};

// The console's diagnostics module in a console kernel of another computer (under another id:
// the test kernel's probe holds 0x108); its page container builds the page once the module's
// client is subscribed.
struct SDiagnosticsModuleConsole {
    SDiagnosticsModuleConsole() : kernel(CPackage::kProgramConsole, FastLink(), kTestComputer + 2)
    {
        ModuleDescriptor d = CDiagnostics::GetDescriptor();
        d.moduleId = 0x120;
        d.factory = []() -> CBaseModule* { return Made() = new CDiagnostics(); };
        kernel.Kernel().AddModule(d);
        kernel.Kernel().StartModule(d.moduleId, true);
        kernel.Host().RunUntil([&] { return kernel.Host().initialized.size() == 2; });
    }
    ~SDiagnosticsModuleConsole() { Made() = nullptr; }
    // The module the kernel made and owns.
    static CDiagnostics*& Made()
    {
        static CDiagnostics* made = nullptr;
        return made;
    }
    // The container's one page, or null while it has none.
    CDataPage* Page() const
    {
        if (Made() == nullptr || Made()->GetChildWnd() == nullptr || Made()->GetChildWnd()->GetContainer() == nullptr)
            return nullptr;
        auto& pages = Made()->GetChildWnd()->GetContainer()->GetPages();
        return pages.GetCount() == 1 ? dynamic_cast<CDataPage*>(pages.GetAt(0)) : nullptr;
    }
    // The run of that id in the module's data store, or null.
    CRun* Run(uint32_t id) const
    {
        return Made() != nullptr ? dynamic_cast<CRun*>(Made()->GetRMComm()->GetData()->GetRun(id)) : nullptr;
    }
    bool Pump(const std::function<bool()>& done)
    {
        return kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            kProgramWait);
    }
    LocalKernel kernel;
};

class DiagnosticsServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        RegisterDiagnosticsPage();
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t type) {
            m_shown.push_back(caption + ": " + text);
            return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
        });
        ASSERT_EQ(StartServerListening(m_environment, m_server, "server"), ServerStart::kListening) << m_server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(m_environment.kernelPort); }, kProgramWait)) << m_server->Err();
        m_console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole, 1);
        std::filesystem::create_directories(m_console->kernel.Env().DataFolder() + "/Config");
        AppProfile().SetPath(m_console->kernel.Env().DataFolder() + "/Config/Ravelo.ini");
        ASSERT_TRUE(SetUpRace(*m_console, m_environment.kernelPort)) << JournalText();
        m_console->Command("green");
        ASSERT_TRUE(m_console->kernel.WaitFor("done green")) << JournalText();
    }
    void TearDown() override
    {
        m_page.reset();
        m_frame.reset();
        platform::SetMessageBoxHandler({});
        AppProfile().SetPath("");
        m_console.reset();
        if (m_server) {
            EXPECT_TRUE(m_server->Signal(SIGTERM));
            EXPECT_EQ(m_server->WaitExit(kProgramWait), 0) << m_server->Err();
        }
    }
    static std::string JournalText()
    {
        std::string all;
        for (const std::string& entry : TheJournal().Entries())
            all += entry + "\n";
        return all;
    }
    // Serves the console's kernel and the windows until done holds.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = kProgramWait)
    {
        return m_console->kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            timeout);
    }
    // The command of the page, whose dialog the answer handles once it is open, while the
    // console's kernel keeps being served.
    template <typename D>
    void RunModal(int command, std::function<void(D*)> answer)
    {
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [this] { m_console->kernel.Host().Drain(); });
        pump.start(5);
        WhenOpen<D>(std::move(answer));
        m_page->OnCommand(command);
    }
    CRun* Race() const { return DiagnosticsConsole::First()->RaceRun(); }
    // The page on the race, its passings loaded: the flag and every passing the host sent.
    void OpenPage(size_t passings)
    {
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(1400, 800);
        m_page = std::make_unique<CDataPage>(DiagnosticsConsole::First()->Comm());
        m_page->CreatePage(m_frame.get());
        m_page->setGeometry(m_frame->rect());
        m_page->AttachData();
        m_page->SelectEvent(Race()->GetEvent());
        m_page->SelectRun(Race());
        // A reload of the store meanwhile takes the run from the page: chosen again once it is
        // back, as the operator would.
        ASSERT_TRUE(Pump([&] {
            if (m_page->GetCurrentRun() == nullptr && Race() != nullptr)
                m_page->SelectRun(Race());
            return m_page->GetPassingList()->GetItemCount() == static_cast<int>(passings);
        })) << m_page->GetPassingList()->GetItemCount()
            << " of " << passings;
        m_frame->show();
    }
    // Races the competitors with the host; the passings it sent.
    size_t Race(int laps)
    {
        ChildProgram host(
            m_environment, TRACK_SIM_HOST, "host",
            {"--server", "127.0.0.1:" + std::to_string(m_environment.kernelPort), "--fake-clock", "--seed", "5",
             "--competitors", std::to_string(kCompetitors), "--laps", std::to_string(laps), "--factor", "20"},
            {{"RAVELO_COMPUTER_ID", "0x00001234567890DE"}});
        EXPECT_EQ(host.WaitExit(120s), 0) << host.Out() << host.Err();
        const size_t sent = CountLines(host.Out(), "passing ");
        const std::string file = m_environment.DataFolder() + "Data/Passings.data";
        // A 4-byte header, then one 60-byte record per passing: the flag first.
        EXPECT_TRUE(WaitUntil(
            [&] {
                std::error_code ignored;
                return std::filesystem::file_size(file, ignored) == 4 + 60 * (1 + sent);
            },
            kProgramWait));
        return sent;
    }
    // A console of another computer that links now asks for the race's passings until it notes
    // the entry.
    void ReadBackByAnotherConsole(const std::string& entry)
    {
        SOtherConsole reader;
        reader.kernel.Kernel().OpenConnection(Loopback(), m_environment.kernelPort);
        ASSERT_TRUE(reader.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait)) << JournalText();
        EXPECT_TRUE(WaitUntil(
            [&] {
                reader.Command("passings");
                return reader.kernel.WaitFor(entry, 2s);
            },
            kProgramWait))
            << JournalText();
    }
    // A console of another computer that links now notes what it holds of the race
    // (DiagnosticsConsole's "race") until that is the entry.
    void ReadRaceByAnotherConsole(const std::string& entry)
    {
        SOtherConsole reader;
        reader.kernel.Kernel().OpenConnection(Loopback(), m_environment.kernelPort);
        ASSERT_TRUE(reader.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait)) << JournalText();
        EXPECT_TRUE(WaitUntil(
            [&] {
                reader.Command("race");
                return reader.kernel.WaitFor(entry, 2s);
            },
            kProgramWait))
            << JournalText();
    }
    // What the page's passing list shows, a row a line, the cells joined by "|".
    std::vector<std::string> ShownRows() const
    {
        std::vector<std::string> rows;
        CPassingListCtrl& list = *m_page->GetPassingList();
        std::string header;
        for (int c = 0; c < list.GetColumnCount(); ++c)
            header += (c > 0 ? "|" : "") + list.GetColumnHeading(c).toStdString();
        rows.push_back(header);
        for (int r = 0; r < list.GetItemCount(); ++r) {
            std::string line;
            for (int c = 0; c < list.GetColumnCount(); ++c)
                line += (c > 0 ? "|" : "") + list.GetItemTextUTF8(r, c);
            rows.push_back(line);
        }
        return rows;
    }

    ServerEnvironment m_environment;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<SClientConsole> m_console;
    std::unique_ptr<QWidget> m_frame;
    std::unique_ptr<CDataPage> m_page;
    std::vector<std::string> m_shown;
};

TEST_F(DiagnosticsServerTest, TheRaceIsListedExportedAndInvalidatedForEveryConsole)
{
    const size_t sent = Race(2);
    ASSERT_GT(sent, 0u);
    OpenPage(1 + sent);
    EXPECT_EQ(m_page->GetCompetitorList()->GetItemCount(), kCompetitors);
    EXPECT_EQ(m_page->GetCompetitorList()->GetItemTextUTF8(0, 2), "Driver 1");
    CPassingListCtrl& list = *m_page->GetPassingList();
    EXPECT_EQ(list.GetItemTextUTF8(0, 2), "Green Flag");
    EXPECT_EQ(m_page->GetDlgItem<QLabel>(CDataPage::kRunLabel)->text().toStdString(),
              "Run (ID : 0x" + QString::number(Race()->m_id, 16).toStdString() + ")");
    SaveScreenshot(*m_frame, "diagnostics_page");

    // The analysis and out-of-sequence windows agree with a reference worked out from the
    // server's "Passings.data".
    std::string reference;
    ASSERT_EQ(RunCommand("python3 '" + std::string(REFERENCE_PATH) + "' '" + CHECKER_PATH + "' '" +
                             m_environment.DataFolder() + "'",
                         reference),
              0)
        << reference;
    std::string sequence = "sequence";
    for (const COutOfSequenceRow& row : m_page->GetSequenceDialog().GetCheck().GetRows())
        sequence += " " + std::to_string(row.m_passing.m_id);
    std::string analysis = "analysis";
    for (const auto& row : m_page->GetAnalyzeDialog().GetAnalysis().GetRows())
        for (const auto& [timeline, passing] : row->m_passings)
            analysis += " " + std::to_string(row->m_transponder) + ":" + std::to_string(timeline) + "=" +
                        std::to_string(passing->m_strength);
    EXPECT_EQ(reference, sequence + "\n" + analysis + "\n");
    EXPECT_NE(analysis, "analysis");

    // The export, read by Python's csv module, is the list as shown.
    const std::string csv = m_environment.root + "/outside/Passings.csv";
    ASSERT_TRUE(m_page->ExportPassings(csv));
    std::string read;
    ASSERT_EQ(RunCommand("python3 -c \"import csv,sys\nfor row in csv.reader(open(sys.argv[1], encoding='utf-8-sig', "
                         "newline='')): print('|'.join(row))\" '" +
                             csv + "'",
                         read),
              0)
        << read;
    std::vector<std::string> rows;
    std::istringstream lines(read);
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    EXPECT_EQ(rows, ShownRows());
    m_shown.clear();
    EXPECT_FALSE(m_page->ExportPassings(m_environment.root + "/missing/folder/Passings.csv"));
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_NE(m_shown[0].find("could not be written"), std::string::npos) << m_shown[0];

    // Rows 1 and 2 (transponder passings) invalidated as one change; the page shows them so once
    // the server answers, and a console of another computer reads them back invalid.
    const uint32_t first = list.GetRows()[1]->m_id;
    const uint32_t second = list.GetRows()[2]->m_id;
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    list.OnCommand(kInvalidatePassings);
    ASSERT_TRUE(Pump([&] {
        return (list.GetRows()[1]->m_bits & CBasePassing::kBitInvalid) != 0 &&
               (list.GetRows()[2]->m_bits & CBasePassing::kBitInvalid) != 0;
    }));
    EXPECT_EQ(GetPassingCellColors(*list.GetRows()[1], nullptr, 3).text, RGB(255, 0, 0));
    SaveScreenshot(*m_frame, "diagnostics_page_invalid");

    ReadBackByAnotherConsole("invalid " + std::to_string(first) + " " + std::to_string(second));
}

TEST_F(DiagnosticsServerTest, ARangeIsAddedEditedAndDeletedOnceTheRunHasStopped)
{
    const size_t sent = Race(1);
    OpenPage(1 + sent);
    CZTLListCtrl& ranges = *m_page->GetRangeList();
    ASSERT_EQ(ranges.GetItemCount(), 1);
    EXPECT_EQ(ranges.GetItemTextUTF8(0, 1), "Unknown");
    EXPECT_EQ(ranges.GetItemTextUTF8(0, 2), "-");

    // While the run runs the menu is refused, whichever item was meant.
    CZTLMenu refused;
    EXPECT_FALSE(m_page->BuildRangeMenu(refused, 0));
    EXPECT_EQ(m_shown, std::vector<std::string>{"Delete Range: This cannot be changed while the run is running."});
    m_console->Command("stop");
    ASSERT_TRUE(m_console->kernel.WaitFor("run 2 Race active 0 ctx 6 0")) << JournalText();
    ASSERT_TRUE(Pump([&] { return ranges.GetItemTextUTF8(0, 1) != "Unknown"; }));
    EXPECT_EQ(ranges.GetItemTextUTF8(0, 2),
              std::to_string(std::stoll(ranges.GetItemTextUTF8(0, 1)) - std::stoll(ranges.GetItemTextUTF8(0, 0)) + 1));
    CZTLMenu menu;
    ASSERT_TRUE(m_page->BuildRangeMenu(menu, -1));
    ASSERT_EQ(menu.GetMenuItemCount(), 3);

    RunModal<CRangeDialog>(CDataPage::kAddRange, [](CRangeDialog* dialog) {
        QTest::keyClicks(dialog->GetDlgItem<QLineEdit>(CRangeDialog::kStart), "900000");
        QTest::keyClicks(dialog->GetDlgItem<QLineEdit>(CRangeDialog::kStop), "900009");
        SaveScreenshot(*dialog, "diagnostics_page_range_dialog");
        dialog->OnOK();
    });
    ASSERT_TRUE(Pump([&] { return ranges.GetItemCount() == 2; })) << JournalText();
    EXPECT_EQ(ranges.GetItemTextUTF8(1, 0), "900000");
    EXPECT_EQ(ranges.GetItemTextUTF8(1, 2), "10");

    ranges.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    RunModal<CRangeDialog>(CDataPage::kEditRange, [](CRangeDialog* dialog) {
        dialog->GetDlgItem<QLineEdit>(CRangeDialog::kStop)->setText("-1");
        dialog->OnOK();
    });
    ASSERT_TRUE(Pump([&] { return ranges.GetItemTextUTF8(1, 1) == "Unknown"; })) << JournalText();
    EXPECT_EQ(ranges.GetItemTextUTF8(1, 2), "-");
    // The run's passings follow its ranges: the page asked for them again and holds them all.
    EXPECT_TRUE(Pump([&] { return m_page->GetPassingList()->GetItemCount() == static_cast<int>(1 + sent); }));

    m_shown.clear();
    m_page->OnCommand(CDataPage::kDeleteRange);
    EXPECT_EQ(m_shown, std::vector<std::string>{"Delete Range: Are you sure you want to delete the selected range?"});
    ASSERT_TRUE(Pump([&] { return ranges.GetItemCount() == 1; })) << JournalText();
    EXPECT_NE(ranges.GetItemTextUTF8(0, 0), "900000");
    SaveScreenshot(*m_frame, "diagnostics_page_ranges");
}

// The console's data store reloaded (the server's reset of its clients, or the followed server's
// going): the current run and its passings are deleted under the open page, which forgets them and
// is painted empty; the run, back from the server, is chosen again.
TEST_F(DiagnosticsServerTest, AReloadOfTheStoreForgetsTheRunItDeleted)
{
    const size_t sent = Race(1);
    OpenPage(1 + sent);
    const uint32_t race = Race()->m_id;
    DiagnosticsConsole::First()->Comm()->GetData()->Reset(true);
    EXPECT_EQ(m_page->GetCurrentRun(), nullptr);
    for (CZTLListCtrl* list :
         {static_cast<CZTLListCtrl*>(m_page->GetPassingList()), static_cast<CZTLListCtrl*>(m_page->GetCompetitorList()),
          m_page->GetRangeList(), m_page->GetAnnouncementList()}) {
        EXPECT_EQ(list->GetItemCount(), 0);
        EXPECT_FALSE(list->isEnabled());
    }
    m_frame->repaint();
    SaveScreenshot(*m_frame, "diagnostics_page_after_reload");
    ASSERT_TRUE(Pump([&] { return Race() != nullptr && Race()->m_id == race; })) << JournalText();
    m_page->SelectRun(Race());
    EXPECT_TRUE(Pump([&] { return m_page->GetPassingList()->GetItemCount() == static_cast<int>(1 + sent); }))
        << m_page->GetPassingList()->GetItemCount() << " of " << 1 + sent;
    SaveScreenshot(*m_frame, "diagnostics_page_chosen_after_reload");
}

// A decoder log and its decoder table, both written by Python, chosen through the file dialogs of
// command 34004: the passings of the decoders in the table join the running race on the server, as
// a console of another computer reads them back. The log's lines: the documented example, one
// split across the first two 4,096-byte pieces (its decoder listed twice in the table, its time
// followed by another value), one of a decoder not in the table, one without "event", then lines
// that do not read: a 40-character value, a decoder that is no number, a date that is none, and a
// last line that no line end closes. A log that cannot be opened is said and not made; without a
// running run nothing is read.
TEST_F(DiagnosticsServerTest, ADecoderLogsPassingsJoinTheRunningRace)
{
    m_console->Command("log timelines");
    ASSERT_TRUE(m_console->kernel.WaitFor("done log timelines")) << JournalText();
    OpenPage(1);
    const std::string folder = m_environment.root + "/logs";
    std::filesystem::create_directories(folder);
    const std::string log = folder + "/YRD Messages Received 2013.txt";
    const std::string table = folder + "/DecoderTimeline 1.txt";
    const std::string writer = folder + "/write_logs.py";
    std::ofstream(writer) << R"(
import sys
log, table = sys.argv[1], sys.argv[2]
def line(text, date='2013/05/04'):
    return (date + ' 10:11:12 Rx msg: ' + text + '\r\n').encode()
out = line('event=passing, decoder=7, transponder=1234, hits=20, strength=95, time=36672.123')
split = line('event=passing, decoder=9, transponder=2222, hits=3, strength=40, time=40000.5, extra=1')
filler = line('status=ok')
while len(out) + len(filler) < 4096 - len(split) // 2:
    out += filler
assert len(out) < 4096 < len(out) + len(split)
out += split
out += line('event=passing, decoder=8, transponder=3333, hits=1, strength=1, time=100')
out += line('status=passing, decoder=7, transponder=4444, hits=1, strength=1, time=100')
out += line('event=passing, decoder=7, transponder=' + '1' * 40 + ', hits=1, strength=1, time=100')
out += line('event=passing, decoder=seven, transponder=5555, hits=1, strength=1, time=100')
out += line('event=passing, decoder=7, transponder=6666, hits=1, strength=1, time=100', date='2013-05-04')
out += line('event=passing, decoder=7, transponder=7777, hits=1, strength=1, time=366')[:-2]
open(log, 'wb').write(out)
open(table, 'wb').write(b'Loop A\t7\t0x1F\r\nLoop B\t9\t0x20\r\n\r\nLoop X\tnine\t0x22\r\nLoop B again\t9\t21\r\n')
)";
    std::string output;
    ASSERT_EQ(RunCommand("python3 '" + writer + "' '" + log + "' '" + table + "' 2>&1", output), 0) << output;

    CPassingListCtrl& list = *m_page->GetPassingList();
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [this] { m_console->kernel.Host().Drain(); });
    pump.start(5);
    // The log's dialog lists the log (its name has blanks) and nothing else of the folder.
    int listed = -1;
    WhenOpen<QFileDialog>([&](QFileDialog* files) {
        files->setDirectory(QString::fromStdString(folder));
        auto* view = files->findChild<QListView*>("listView");
        (void)QTest::qWaitFor(
            [&] {
                listed = view->model()->rowCount(view->rootIndex());
                return listed > 0;
            },
            5000);
        SaveScreenshot(*files, "diagnostics_decoder_log_dialog");
        WhenOpen<QFileDialog>([&](QFileDialog* second) { ChooseFile(second, table); });
        ChooseFile(files, log);
    });
    const SDecoderLogResult read = list.ImportDecoderLog();
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(read.passings, 2);
    EXPECT_EQ(read.skipped, 4);
    EXPECT_EQ(m_shown, std::vector<std::string>{"Import decoder log: Lines that could not be read were left out: 4 "
                                                "of the decoder log and 1 of the decoder table."});

    // 2013-05-04 00:00 UTC plus the time value.
    constexpr int64_t kDay = 1367625600LL * 1000000;
    const std::string expected = "decoded 1234/0x1F/7/20/95/2/" + std::to_string(kDay + 36672123000) + "/" +
                                 std::to_string(kDay + 36672123000) + " 2222/0x21/9/3/40/2/" +
                                 std::to_string(kDay + 40000500000) + "/" + std::to_string(kDay + 40000500000);
    ASSERT_TRUE(Pump([&] { return list.GetItemCount() == 3; })) << list.GetItemCount();
    EXPECT_EQ("decoded " + DecodedPassing(*list.GetRows()[1]) + " " + DecodedPassing(*list.GetRows()[2]), expected);
    SaveScreenshot(*m_frame, "diagnostics_page_decoder_log");
    ReadBackByAnotherConsole(expected);

    // A cancelled dialog reads nothing; a log gone before it is read is said, and not made again.
    WhenOpen<QFileDialog>([](QFileDialog* files) { files->reject(); });
    EXPECT_FALSE(list.ImportDecoderLog().opened);
    m_shown.clear();
    WhenOpen<QFileDialog>([&](QFileDialog* files) {
        WhenOpen<QFileDialog>([&](QFileDialog* second) {
            std::filesystem::remove(log);
            ChooseFile(second, table);
        });
        ChooseFile(files, log);
    });
    EXPECT_FALSE(list.ImportDecoderLog().opened);
    EXPECT_EQ(m_shown, std::vector<std::string>{"Import decoder log: This file could not be opened:\n" + log});
    EXPECT_FALSE(std::filesystem::exists(log));

    // Once the race has stopped no run takes passings: the import says so before any dialog.
    m_console->Command("stop");
    ASSERT_TRUE(m_console->kernel.WaitFor("run 2 Race active 0 ctx 6 0")) << JournalText();
    m_shown.clear();
    EXPECT_FALSE(list.ImportDecoderLog().opened);
    EXPECT_EQ(m_shown, std::vector<std::string>{"Import decoder log: The passings of a decoder log go into the running "
                                                "run: start a run first."});
    // The stop closed the run's range: the list empties and shows the passings again once the
    // server has sent them anew.
    EXPECT_TRUE(Pump([&] { return list.GetItemCount() == 3; })) << list.GetItemCount();
}

// The competitor dialog open on a competitor another console deletes meanwhile, and the run and
// range dialogs open on the page's run while the console's store reloads (its runs freed): OK ends
// each without a change, and the race as another console then reads it is as it was.
TEST_F(DiagnosticsServerTest, ADialogWhoseObjectWentMeanwhileEndsWithoutAChange)
{
    OpenPage(1);
    const uint32_t race = Race()->m_id;
    const std::string held = "race " + Race()->GetShortName() + " ranges 1 drivers";
    ReadRaceByAnotherConsole(held + " 1:Driver 2:Driver 3:Driver 4:Driver");
    CCompetitorListCtrl& competitors = *m_page->GetCompetitorList();
    ASSERT_TRUE(Pump([&] { return competitors.GetItemCount() == kCompetitors; }));
    competitors.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    bool ended = false;
    {
        SOtherConsole other;
        other.kernel.Kernel().OpenConnection(Loopback(), m_environment.kernelPort);
        ASSERT_TRUE(other.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait)) << JournalText();
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [this] { m_console->kernel.Host().Drain(); });
        pump.start(5);
        WhenOpen<CDMCompetitorDialog>([&](CDMCompetitorDialog* dialog) {
            EXPECT_EQ(dialog->GetDlgItem<QLineEdit>(10573)->text(), "1");
            EXPECT_TRUE(WaitUntil(
                [&] {
                    other.Command("delete 1");
                    return other.kernel.WaitFor("done delete 1", 2s);
                },
                kProgramWait));
            EXPECT_TRUE(Pump([&] { return competitors.GetItemCount() == kCompetitors - 1; }));
            dialog->GetDlgItem<QLineEdit>(10602)->setText("Changed");
            dialog->OnOK();
            ended = !dialog->isVisible();
        });
        competitors.OnCommand(kEditCompetitor);
    }
    EXPECT_TRUE(ended);

    // The store reloads under the run dialog, then under a range dialog adding and one editing.
    struct SCase {
        int command;
        int control;
        const char* text;
    };
    const SCase cases[] = {{CDataPage::kRunProperties, CDMRunDialog::kPreamble, "ZZ"},
                           {CDataPage::kAddRange, CRangeDialog::kStop, "900009"},
                           {CDataPage::kEditRange, CRangeDialog::kStop, "5"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(Pump([&] {
            if (m_page->GetCurrentRun() == nullptr && Race() != nullptr)
                m_page->SelectRun(Race());
            return m_page->GetCurrentRun() != nullptr && m_page->GetRangeList()->GetItemCount() == 1;
        }));
        m_page->GetRangeList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        ended = false;
        RunModal<CZTLDialog>(c.command, [&](CZTLDialog* dialog) {
            DiagnosticsConsole::First()->Comm()->GetData()->Reset(true);
            EXPECT_EQ(DiagnosticsConsole::First()->Comm()->GetData()->GetRun(race), nullptr);
            dialog->GetDlgItem<QLineEdit>(c.control)->setText(c.text);
            dialog->OnOK();
            ended = !dialog->isVisible();
        });
        EXPECT_TRUE(ended);
    }
    ReadRaceByAnotherConsole(held + " 2:Driver 3:Driver 4:Driver");
}

// The console's diagnostics module on the race: a run chosen in its page, then the link drops (the
// server ends) and returns (a server on the same data folder and ports): the page the console
// builds again has no run selected and empty lists until the operator chooses.
TEST_F(DiagnosticsServerTest, AfterTheLinkDropsAndReturnsNoRunIsSelected)
{
    const size_t sent = Race(1);
    const uint32_t race = Race()->m_id;
    RegisterLanguageTable(ConsoleLanguageTable());
    SDiagnosticsModuleConsole console;
    console.kernel.Kernel().OpenConnection(Loopback(), m_environment.kernelPort);
    ASSERT_TRUE(console.Pump([&] { return console.Page() != nullptr && console.Run(race) != nullptr; }));
    // Once the console has handed the page its event, the operator picks the race in the run box.
    CDataPage* page = console.Page();
    auto* runBox = page->GetDlgItem<CRMRunComboBox>(CDataPage::kRunBox);
    ASSERT_TRUE(console.Pump([&] { return runBox->findData(race) >= 0; }));
    runBox->setCurrentIndex(runBox->findData(race));
    page->OnRunBoxChanged();
    ASSERT_TRUE(console.Pump([&] { return page->GetPassingList()->GetItemCount() == static_cast<int>(1 + sent); }))
        << page->GetPassingList()->GetItemCount() << " of " << 1 + sent;
    EXPECT_EQ(page->GetCurrentRun(), console.Run(race));
    // The header names the console by its preset's title, not by its frame's window name.
    CLanguages languages;
    languages.Init(console.kernel.Env().Package().GetFolder(CPackage::kFolderProgram));
    LanguagesGuard languagesGuard{&languages};
    CFrameLibraryDialog* container = SDiagnosticsModuleConsole::Made()->GetChildWnd()->GetContainer();
    container->resize(1300, 700);
    ASSERT_TRUE(console.Pump([&] {
        return !container->GetHeaderTexts().empty() && container->GetHeaderTexts().front() == "Diagnostics";
    })) << (container->GetHeaderTexts().empty() ? std::string("no header lines") : container->GetHeaderTexts().front());
    SaveScreenshot(*container, "diagnostics_console_header");

    ASSERT_TRUE(m_server->Signal(SIGTERM));
    ASSERT_EQ(m_server->WaitExit(kProgramWait), 0) << m_server->Err();
    ASSERT_TRUE(console.Pump([&] { return !SDiagnosticsModuleConsole::Made()->GetChildWnd()->HasPages(); }));
    ASSERT_EQ(StartServerListening(m_environment, m_server, "server-again"), ServerStart::kListening)
        << m_server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(m_environment.kernelPort); }, kProgramWait)) << m_server->Err();
    console.kernel.Kernel().OpenConnection(Loopback(), m_environment.kernelPort);
    // One page again, however often the subscription is answered.
    ASSERT_TRUE(console.Pump([&] { return console.Page() != nullptr && console.Run(race) != nullptr; }))
        << SDiagnosticsModuleConsole::Made()->GetChildWnd()->GetContainer()->GetPages().GetCount() << " pages";
    page = console.Page();
    EXPECT_EQ(page->GetCurrentRun(), nullptr);
    EXPECT_EQ(page->GetPassingList()->GetItemCount(), 0);
    EXPECT_EQ(page->GetCompetitorList()->GetItemCount(), 0);
    EXPECT_EQ(page->GetRangeList()->GetItemCount(), 0);
    EXPECT_FALSE(page->GetPassingList()->isEnabled());
}

}  // namespace
}  // namespace ravelo::test
