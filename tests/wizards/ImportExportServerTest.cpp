// Competitor export and import through a real RaveloServer on the loopback: a race's competitors
// (names with commas, quotes and accents) written to CSV and TXT, checked byte for byte and read
// by Python's csv module, imported into a new group, and read back by a second console process
// (this program run again as one); a second import of the same file changes nobody and adds
// nobody. Import templates saved through the server's file module land in "Templates" with their
// bytes; bad names are refused; a listing ignores subfolders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/Wizards/ExportCompetitor.h"
#include "Libraries/Wizards/ImportCompetitor.h"
#include "Libraries/Wizards/ImportHVTBDialog.h"
#include "Libraries/Wizards/ImportTemplate.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "platform/MessageBox.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kConsoleModule = 0x38;
constexpr const char* kGroup = "Imported";
// The second console: this program with these variables runs only the reader below.
constexpr const char* kReaderPortVariable = "RAVELO_TEST_READER_PORT";

std::string Joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : separator) + parts[i];
    return out;
}

// "c <number>|<class>|<first>|<last>|<registration>|<driver registration>|<transponders>|<additional
// texts>|<main>": what an import must carry over.
std::string Line(const CBaseCompetitor& c)
{
    std::vector<std::string> transponders;
    for (int i = 0; i < c.GetTransponderCount(); ++i)
        transponders.push_back(std::to_string(c.GetTransponder(i)));
    std::vector<std::string> additional;
    for (int i = 0; i < CBaseCompetitor::kAdditionalFields; ++i)
        additional.push_back(c.GetAdditionalField(i));
    return "c " + Joined({c.m_number, c.m_class, c.m_firstName, c.m_lastName, c.m_registration, c.m_driverRegistration,
                          Joined(transponders, ","), Joined(additional, "/"),
                          std::to_string(GetTransponderNumber(c.GetMainTransponder()))},
                         "|");
}

// The console: the race set-up, with "competitors" the three of the round trip; "export <path>"
// (the race's list, every row); "group" (the group kImported below the event); "target" (a new
// import for the group, as a new wizard has); "held" (notes "held 0|1"); "import <path>" (notes
// "import <read> <added> <changed>"); "hvtb <path>" (the federation import of the pairing file,
// answered as an operator does); "ended" (notes "ended 0|1"); "pairs <key>" (notes "group <name>"
// and "pair <run> laps <n> finish <method> type <type>" of the group of that key, whose runs'
// competitors it then holds); "skaters <key>" (notes "skater <run> <fields>"); "begin <run>" (the
// pair run becomes active); "touch <text>" (the group's description, context 10); "list <run|group>" (notes "c ..." per competitor, then
// "listed"); "templates" (a new template list, its folder requested); "save <name>" (a template
// assigning LastName 2 and No 0; notes "refused" for a name it refuses); "pending" (notes
// "pending <n>"); "names" (notes "names <name>=<path>;...").
class ImportConsole : public FileRaceModule {
private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()))
            return;
        if (line == "competitors" && FollowCompetitors()) {
            AddCompetitors();
            return;
        }
        const std::string verb = line.substr(0, line.find(' '));
        const std::string argument = line.size() > verb.size() ? line.substr(verb.size() + 1) : std::string();
        if (verb == "export") {
            CExportCompetitor writer;
            writer.m_pComm = m_comm.get();
            writer.m_owner = Race()->m_id;
            writer.m_fileName = argument;
            for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(Race()->m_id); c != nullptr;
                 c = m_comm->GetNextCompetitor(Race()->m_id))
                writer.m_rowKeys.push_back(c->m_id);
            const Expected<void> written = writer.WriteCompetitorFile(true, false);
            Note(written ? "exported" : "export failed " + written.error().text);
        } else if (verb == "group" && Event() != nullptr) {
            CModifyEvent* group = Data().NewEvent(nullptr);
            group->m_name = kGroup;
            group->m_parentId = Event()->m_id;
            group->m_trackId = Event()->m_trackId;
            Data().Commit(9, 0);
        } else if (verb == "target" && Group() != nullptr) {
            m_import = std::make_unique<CImportCompetitor>();
            m_import->m_targetOwner = Group()->m_id;
            m_import->SetContext(m_comm.get(), nullptr);
        } else if (verb == "hvtb" && Event() != nullptr) {
            m_hvtb = std::make_unique<CImportHVTBDialog>(m_comm.get(), Event()->m_id);
            m_hvtb->Create();
            m_hvtb->SetPath(argument);
            m_hvtb->OnOK();
        } else if (verb == "ended" && m_hvtb) {
            Note(std::string("ended ") + (m_hvtb->IsDone() ? "1" : "0"));
        } else if (verb == "pairs" && Event() != nullptr) {
            // Event() walks the events itself: its id is taken before the walk.
            const uint32_t parent = Event()->m_id;
            m_holders.clear();
            for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
                if (e->m_parentId == parent && e->m_description == argument && !e->IsDeleted())
                    Note("group " + e->m_name);
            for (CBaseRun* r = Data().GetFirstRun(); r != nullptr; r = Data().GetNextRun()) {
                const CBaseEvent* e = Data().GetEvent(r->m_eventId);
                if (e == nullptr || e->m_description != argument)
                    continue;
                Note("pair " + r->m_name + " laps " + std::to_string(r->m_raceDistance) + " finish " +
                     std::to_string(r->m_finishMethod) + " type " + std::to_string(r->m_type));
                m_holders.push_back(std::make_unique<CompetitorsJournal>());
                m_holders.back()->AttachSubject(r);
            }
        } else if (verb == "skaters") {
            for (CBaseRun* r = Data().GetFirstRun(); r != nullptr; r = Data().GetNextRun()) {
                const CBaseEvent* e = Data().GetEvent(r->m_eventId);
                if (e == nullptr || e->m_description != argument)
                    continue;
                for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(r->m_id); c != nullptr;
                     c = m_comm->GetNextCompetitor(r->m_id))
                    Note("skater " + r->m_name + " " +
                         Joined({c->m_number, c->m_firstName, c->m_lastName, c->m_registration,
                                 std::to_string(c->GetTransponder(0)), std::to_string(c->GetTransponder(1)),
                                 c->GetAdditionalField(0)},
                                "|"));
            }
        } else if (verb == "begin" && Event() != nullptr) {
            const uint32_t parent = Event()->m_id;
            for (CBaseRun* r = Data().GetFirstRun(); r != nullptr; r = Data().GetNextRun())
                if (r->m_name == argument && Data().GetEvent(r->m_eventId) != nullptr &&
                    Data().GetEvent(r->m_eventId)->m_parentId == parent) {
                    Data().ModifyRun(r)->m_flags |= CBaseRun::kFlagActive;
                    Data().Commit(11, 0);
                }
        } else if (verb == "touch" && Group() != nullptr) {
            // Sent after what came before on the link: its answer comes after theirs.
            Data().ModifyEvent(Group())->m_description = argument;
            Data().Commit(10, 0);
        } else if (verb == "held" && m_import) {
            Note(std::string("held ") + (m_import->IsTargetHeld() ? "1" : "0"));
        } else if (verb == "import" && m_import) {
            m_import->m_source = CImportCompetitor::kSourceAnsiFile;
            const bool read = m_import->ReadCompetitorFile(argument) && m_import->CreateCompetitors();
            Note("import " + std::to_string(read) + " " + std::to_string(m_import->m_createdCount) + " " +
                 std::to_string(m_import->m_updatedCount));
        } else if (verb == "list") {
            const uint32_t owner = argument == "run" ? Race()->m_id : Group()->m_id;
            for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(owner); c != nullptr;
                 c = m_comm->GetNextCompetitor(owner))
                Note(Line(*c));
            Note("listed");
        } else if (verb == "templates") {
            m_templates = std::make_unique<CImportTemplateList>(&m_files, m_comm.get());
            m_templates->RequestTemplates();
        } else if (verb == "save" && m_templates) {
            CImportTemplate* item = m_templates->AddTemplate(argument);
            if (item == nullptr) {
                Note("refused");
            } else {
                item->SetColumn("LastName", 2);
                item->SetColumn("No", 0);
                item->SetColumn("Class", -1);
                Note(m_templates->SaveTemplate(*item) ? "saving" : "not sent");
            }
        } else if (verb == "pending" && m_templates) {
            Note("pending " + std::to_string(m_templates->GetPendingCount()));
        } else if (verb == "names" && m_templates) {
            std::string names = "names ";
            for (CImportTemplate* t = m_templates->First(); t != nullptr; t = m_templates->Next())
                names += t->GetName() + "=" + t->GetPath() + ";";
            Note(names);
        }
        Note("done " + line);
    }

    void AddCompetitors()
    {
        struct SSpec {
            const char* number;
            const char* className;
            const char* first;
            const char* last;
            std::vector<uint32_t> transponders;
            std::vector<std::string> additional;
        };
        const SSpec specs[] = {
            {"1", "MX", "John", "Smith, Jr.", {1001}, {"a\"b"}},
            {"2", "MX", "Zo\xC3\xAB", "O\"Neil", {1002, 2002}, {}},
            {"3",
             "Open",
             "Ren\xC3\xA9"
             "e",
             "M\xC3\xBCller",
             {},
             {"x,y", "z;w"}},
        };
        for (const SSpec& s : specs) {
            CModifyCompetitor* c = RaceRun()->NewCompetitor();
            c->m_number = s.number;
            c->m_class = s.className;
            c->m_firstName = s.first;
            c->m_lastName = s.last;
            c->UpdateName();
            c->m_registration = std::string("R") + s.number;
            c->m_driverRegistration = std::string("DR") + s.number;
            c->m_transponders = s.transponders;
            c->m_additional = s.additional;
        }
        RaceRun()->Commit(7, 0);
    }

    CBaseEvent* Group()
    {
        for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
            if (e->m_name == kGroup && !e->IsDeleted())
                return e;
        return nullptr;
    }

    std::unique_ptr<CImportCompetitor> m_import;
    std::unique_ptr<CImportTemplateList> m_templates;
    std::unique_ptr<CImportHVTBDialog> m_hvtb;
    std::vector<std::unique_ptr<CompetitorsJournal>> m_holders;
};

CBaseModule* MakeConsole() { return new ImportConsole(); }

std::vector<std::string> Noted(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& entry : TheJournal().Entries())
        if (entry.rfind(prefix, 0) == 0)
            found.push_back(entry);
    return found;
}

// The second console's part: linked to the server named by the variable, it prints the group's
// competitors ("c ..." lines, sorted) and then "listed".
TEST(ReaderConsole, PrintsTheGroupsCompetitors)
{
    const char* port = std::getenv(kReaderPortVariable);
    if (port == nullptr)
        GTEST_SKIP() << "run by ImportExportServerTest as its second console";
    SClientConsole reader(kConsoleModule, &MakeConsole, 1);
    reader.kernel.Kernel().OpenConnection(Loopback(), static_cast<uint16_t>(std::atoi(port)));
    ASSERT_TRUE(reader.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait));
    reader.Command("target");
    ASSERT_TRUE(reader.kernel.Host().RunUntil(
        [&] {
            TheJournal().Clear();
            reader.Command("held");
            return reader.kernel.WaitFor("held 1", 1s);
        },
        kProgramWait));
    TheJournal().Clear();
    reader.Command("list group");
    ASSERT_TRUE(reader.kernel.WaitFor("listed"));
    std::vector<std::string> lines = Noted("c ");
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    std::printf("listed\n");
}

class ImportExportServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string&, uint32_t type) {
            shown.push_back(text);
            return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
        });
        ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
        console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole, 1);
        ASSERT_TRUE(SetUpRace(*console, environment.kernelPort)) << JournalText();
        ASSERT_TRUE(console->kernel.WaitFor("files ready")) << JournalText();
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler(nullptr);
        console.reset();
        if (server) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        }
    }
    // The command's notes once "done <command>" came.
    std::vector<std::string> Step(const std::string& command, const std::string& prefix)
    {
        TheJournal().Clear();
        console->Command(command);
        EXPECT_TRUE(console->kernel.WaitFor("done " + command, kProgramWait)) << command;
        return Noted(prefix);
    }
    // Repeats the command until it notes the text.
    bool Until(const std::string& command, const std::string& note)
    {
        return console->kernel.Host().RunUntil(
            [&] {
                TheJournal().Clear();
                console->Command(command);
                return console->kernel.WaitFor(note, 1s);
            },
            kProgramWait);
    }
    std::vector<std::string> Sorted(std::vector<std::string> lines)
    {
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // The group's competitors as the second console process prints them.
    std::vector<std::string> SecondConsole()
    {
        ChildProgram reader(environment, std::filesystem::read_symlink("/proc/self/exe").string(), "reader",
                            {"--gtest_filter=ReaderConsole.*"},
                            {{kReaderPortVariable, std::to_string(environment.kernelPort)}});
        EXPECT_EQ(reader.WaitExit(kProgramWait), 0) << reader.Out() << reader.Err();
        std::vector<std::string> lines;
        std::istringstream out(reader.Out());
        for (std::string line; std::getline(out, line);)
            if (line.rfind("c ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<SClientConsole> console;
    std::vector<std::string> shown;
};

const char* const kHeader =
    "\"No\"%\"Class\"%\"FirstName\"%\"LastName\"%\"CarRegistration\"%\"DriverRegistration\"%\"Transponder1\"%"
    "\"Transponder2\"%\"Additional1\"%\"Additional2\"%\"Additional3\"%\"Additional4\"%\"Additional5\"%"
    "\"Additional6\"%\"Additional7\"%\"Additional8\"%\"SelectedMainTransponder\"\r\n";
const char* const kLines[] = {
    "\"1\"%\"MX\"%\"John\"%\"Smith, Jr.\"%\"R1\"%\"DR1\"%1001%%\"a\"\"b\"%\"\"%\"\"%\"\"%\"\"%\"\"%\"\"%\"\"%1001%\r\n",
    "\"2\"%\"MX\"%\"Zo\xC3\xAB\"%\"O\"\"Neil\"%\"R2\"%\"DR2\"%1002%2002%\"\"%\"\"%\"\"%\"\"%\"\"%\"\"%\"\"%\"\"%1002%"
    "\r\n",
    "\"3\"%\"Open\"%\"Ren\xC3\xA9"
    "e\"%\"M\xC3\xBCller\"%\"R3\"%\"DR3\"%%%\"x,y\"%\"z;w\"%\"\"%\"\"%\"\"%\"\"%\"\"%\"\"%%\r\n",
};

std::string WithDelimiter(const char* layout, char delimiter)
{
    std::string text = layout;
    std::replace(text.begin(), text.end(), '%', delimiter);
    return text;
}

// Both files byte for byte (the mark only on the CSV, tabs in the TXT, the header without and
// every data line with a trailing delimiter), read as Python reads CSV, imported into a new group
// in the console's own file source: the second console sees the race's competitors; a second
// import of the same file adds nobody and changes nothing.
TEST_F(ImportExportServerTest, ExportedFilesReadBackIntoAGroup)
{
    const std::vector<std::string> race = Sorted(Step("list run", "c "));
    ASSERT_EQ(race.size(), 3u) << JournalText();
    const std::string folder = environment.root + "/documents/";
    for (const auto& [file, delimiter, mark] :
         {std::tuple{"competitors.csv", ',', true}, std::tuple{"competitors.txt", '\t', false}}) {
        ASSERT_EQ(Step("export " + folder + file, "export"), std::vector<std::string>{"exported"});
        std::string expected = (mark ? "\xEF\xBB\xBF" : "") + WithDelimiter(kHeader, delimiter);
        for (const char* line : kLines)
            expected += WithDelimiter(line, delimiter);
        EXPECT_EQ(ReadWholeFile(folder + file), expected) << file;

        std::string output;
        ASSERT_EQ(RunCommand(std::string(PYTHON_PATH) + " " + READER_PATH + " " + folder + file + " " +
                                 (delimiter == ',' ? "comma" : "tab") + " 2>&1",
                             output),
                  0)
            << output;
        std::string rows = Joined(CImportCompetitor::ShortColumnNames(), "|") + "\n" +
                           "1|MX|John|Smith, Jr.|R1|DR1|1001||a\"b||||||||1001|\n" +
                           "2|MX|Zo\xC3\xAB|O\"Neil|R2|DR2|1002|2002|||||||||1002|\n" +
                           "3|Open|Ren\xC3\xA9"
                           "e|M\xC3\xBCller|R3|DR3|||x,y|z;w||||||||\n";
        EXPECT_EQ(output, rows) << file;
    }

    console->Command("group");
    ASSERT_TRUE(console->kernel.WaitFor("event 1 Imported ctx 9 0", kProgramWait)) << JournalText();
    for (const char* file : {"competitors.csv", "competitors.txt"}) {
        Step("target", "");
        ASSERT_TRUE(Until("held", "held 1"));
        const bool first = std::string(file) == "competitors.csv";
        EXPECT_EQ(Step(std::string("import ") + folder + file, "import "),
                  std::vector<std::string>{first ? "import 1 3 0" : "import 1 0 3"})
            << file;
        // Once the server has answered a change sent after the import, a console that links now
        // reads what the import sent.
        TheJournal().Clear();
        console->Command(std::string("touch ") + file);
        ASSERT_TRUE(console->kernel.WaitFor("event 2 Imported ctx 10 0", kProgramWait)) << JournalText();
        EXPECT_EQ(Sorted(Step("list group", "c ")), race) << file;
        EXPECT_EQ(SecondConsole(), race) << file;
    }
    EXPECT_EQ(shown, std::vector<std::string>{});
}

// A bad file brings a message and sends nothing: the group stays empty for a second console.
TEST_F(ImportExportServerTest, ABadFileChangesNothing)
{
    console->Command("group");
    ASSERT_TRUE(console->kernel.WaitFor("event 1 Imported ctx 9 0", kProgramWait)) << JournalText();
    const std::string path = environment.root + "/documents/bad.csv";
    WriteWholeFile(path, std::string("No;LastName\r\n1;Smith\0\x01\x02", 23));
    Step("target", "");
    ASSERT_TRUE(Until("held", "held 1"));
    EXPECT_EQ(Step("import " + path, "import "), std::vector<std::string>{"import 0 0 0"});
    EXPECT_EQ(shown, std::vector<std::string>{"lgMsgGeneral_Import_Not_Text"});
    EXPECT_EQ(SecondConsole(), std::vector<std::string>{});
}

// A template saved through the file module has exactly its name line and its columns in byte
// order; empty names and names with a separator are refused; a new list reads every plain file
// of the folder (a file's first line is its name) and nothing of a subfolder.
TEST_F(ImportExportServerTest, TemplatesLandInTheTemplatesFolder)
{
    Step("templates", "");
    EXPECT_EQ(Step("save Club", "saving"), std::vector<std::string>{"saving"});
    for (const char* bad : {"save ", "save ..\\x", "save a/b", "save .."})
        EXPECT_EQ(Step(bad, "refused"), std::vector<std::string>{"refused"}) << bad;
    ASSERT_TRUE(Until("pending", "pending 0"));
    const std::string templates = environment.DataFolder() + "Templates/";
    EXPECT_EQ(ReadWholeFile(templates + "Club.template"), "Club\r\nLastName;2\r\nNo;0\r\n");

    WriteWholeFile(templates + "other.template", "Shown Name\r\nNo;3\r\n");
    std::filesystem::create_directories(templates + "sub");
    WriteWholeFile(templates + "sub/inner.template", "Inner\r\nNo;1\r\n");
    Step("templates", "");
    ASSERT_TRUE(Until("pending", "pending 0"));
    EXPECT_EQ(
        Step("names", "names "),
        std::vector<std::string>{"names Club=Templates\\\\Club.template;Shown Name=Templates\\\\other.template;"});
}

// A fixed-column line of a pairing file: pair, start number, name, two texts, registration.
std::string PairingLine(const char* pair, const char* number, const char* name, const char* club, const char* reg)
{
    char line[128];
    std::snprintf(line, sizeof line, "%-3s   %-3s %-26s%-8s%-4s%-8s%-17s%-11s", pair, number, name, club, "SEN", reg,
                  "x", "y");
    return line;
}

std::string TransponderLine(const char* number, const char* first, const char* second)
{
    char line[64];
    std::snprintf(line, sizeof line, "%-13s%-8s  %-8s", number, first, second);
    return line;
}

// A three-pair 1500 m file (names in the file's code page, CP1252, keep every later field in its
// column): one group of the title, runs "001" to "003" with their skaters,
// transponders found by whole start numbers ("1" is not the "12" before it) and 4 laps; a second
// import finds the group and the runs and leaves one set of skaters; a pair run under way stops the
// import before it and keeps its skaters; a short line is told and nothing is made.
TEST_F(ImportExportServerTest, FederationPairingsBecomeAGroupWithPairRuns)
{
    const std::string folder = environment.root + "/documents/";
    std::string pairing = "HVTB 1500 m    Winter Cup\r\n";
    for (const std::string& line :
         {PairingLine("001", "1",
                      "J\xF6rg M\xFCller-L\xFC"
                      "denscheidt",
                      "Thialf", "R1234567"),
          PairingLine("001", "12", "Bo Jansen", "Thialf", "R12"),
          PairingLine("002", "2", "Cas B\xE4kker", "K\xE4rdinge", "R2"),
          PairingLine("002", "21", "Dirk", "Kardinge", "R21"), PairingLine("003", "3", "Eva Smit", "Thialf", "R3")})
        pairing += line + "\r\n";
    WriteWholeFile(folder + "C1500M_A1", pairing);
    std::string transponders = "Transponders\r\n";
    for (const std::string& line :
         {TransponderLine("12", "1012", "2012"), TransponderLine("1", "1001", "2001"), TransponderLine("2", "1002", ""),
          TransponderLine("21", "1021", "2021"), TransponderLine("3", "1003", "2003")})
        transponders += line + "\r\n";
    WriteWholeFile(folder + "A1500M_A1", transponders);
    const std::vector<std::string> skaters =
        Sorted({"skater 001 1|J\u00F6rg|M\u00FCller-L\u00FCdenscheidt|R1234567|1001|2001|Thialf",
                "skater 001 12|Bo|Jansen|R12|1012|2012|Thialf", "skater 002 2|Cas|B\u00E4kker|R2|1002|0|K\u00E4rdinge",
                "skater 002 21||Dirk|R21|1021|2021|Kardinge", "skater 003 3|Eva|Smit|R3|1003|2003|Thialf"});
    auto importAndRead = [&](const std::string& expectEnded) {
        Step("hvtb " + folder + "C1500M_A1", "");
        EXPECT_TRUE(Until("ended", expectEnded)) << JournalText();
        TheJournal().Clear();
        console->Command("touch mark");
        EXPECT_TRUE(console->kernel.WaitFor("event 2 Imported ctx 10 0", kProgramWait)) << JournalText();
    };
    console->Command("group");
    ASSERT_TRUE(console->kernel.WaitFor("event 1 Imported ctx 9 0", kProgramWait)) << JournalText();
    for (int pass = 0; pass < 2; ++pass) {
        importAndRead("ended 1");
        EXPECT_EQ(Step("pairs 0A1", "group "), std::vector<std::string>{"group Winter Cup"}) << pass;
        EXPECT_EQ(Sorted(Noted("pair ")),
                  (std::vector<std::string>{"pair 001 laps 4 finish 5 type 2", "pair 002 laps 4 finish 5 type 2",
                                            "pair 003 laps 4 finish 5 type 2"}))
            << pass;
        std::vector<std::string> read;
        EXPECT_TRUE(console->kernel.Host().RunUntil(
            [&] { return (read = Sorted(Step("skaters 0A1", "skater "))) == skaters; }, kProgramWait))
            << pass << " " << Joined(read, "\n");
    }

    Step("begin 002", "");
    ASSERT_TRUE(console->kernel.WaitFor("run 2 002 active 1 ctx 11 0", kProgramWait)) << JournalText();
    shown.clear();
    importAndRead("ended 1");
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.back(), "lgMsgGeneral_HVTB_Run_Started\n002");
    std::vector<std::string> read;
    EXPECT_TRUE(console->kernel.Host().RunUntil(
        [&] { return (read = Sorted(Step("skaters 0A1", "skater "))) == skaters; }, kProgramWait))
        << Joined(read, "\n");

    shown.clear();
    WriteWholeFile(folder + "C500M_B2", "HVTB 500 m     Short Cup\r\n001   7  Too short\r\n");
    Step("hvtb " + folder + "C500M_B2", "");
    EXPECT_EQ(shown, std::vector<std::string>{"lgMsgGeneral_HVTB_Short_Line\n2: 001   7  Too short"});
    EXPECT_EQ(Step("pairs 0B2", "group "), std::vector<std::string>{});
}

}  // namespace
}  // namespace ravelo::test
