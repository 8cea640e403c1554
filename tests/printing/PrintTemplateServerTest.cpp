// Print templates through the file module of a real RaveloServer on a fresh data folder: a
// console's workspace loads "Print\A4\Race.pmt" with its header and footer templates (the v18
// file names them as "C:\Data\Documents\A4\..."), saves all three, and leaves the data folder
// alone for a template whose linked name leads out of the print folder. Its table shows the
// race's results view of 45 competitors, whose crossings come from a stand-in of module 3, over
// two pages and a continuation.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/PrintViewConnection.h"
#include "Libraries/Printing/PrintingLanguageTexts.h"
#include "Libraries/Printing/RaveloPrintViewObserver.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Workspace.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/WFComm.h"
#include "framework/views/DMMessages.h"
#include "framework/views/TTView.h"
#include "tests/printing/PmtTool.h"
#include "tests/printing/PrintServerFixture.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/server/DecoderStandIn.h"
#include "tests/server/RecordHex.h"
#include "tests/support/FileServerFixture.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr int kCompetitors = 45;
// The merge flag that asks the server for a recalculation.
constexpr uint8_t kRecalculateMerge = 0x02;

// The console module: the race set-up commands with 45 competitors, "load <name>" (a workspace of its own window loads the
// template; notes "loaded <ok> pending <n>"), "bind" (the tables open their view of the race),
// "state" ("state pending <n> origins <list> header <name> screens <n>"), "rows" (what the first
// table and its continuation show, by position text: "rows <count> page <p> master <texts>
// cont <texts>" per page), "reverse", "save" and "sync <name>" (a fetch that comes back after
// the stores sent before it; notes "synced <name>").
class TemplateConsole : public FileRaceModule, public CPrintDocumentCallback {
public:
    void OnDocumentLoaded(CPrintDocument* document) override
    {
        std::unique_ptr<CPrintDocument> owned(document);
        if (m_sync.count(document) != 0) {
            m_sync.erase(document);
            Note("synced " + document->GetName());
            return;
        }
        const bool ok = m_workspace->LoadTemplate(*document, true);
        Note("loaded " + std::to_string(ok ? 1 : 0) + " pending " + std::to_string(m_workspace->GetPendingLoads()));
    }

private:
    void Run(const std::string& line) override
    {
        std::istringstream in(line);
        std::string verb;
        std::string name;
        in >> verb >> name;
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(kCompetitors)) || (line == "green" && GiveGreenFlag()))
            return;
        if (verb == "load") {
            if (!m_window) {
                m_window = std::make_unique<CMainWnd>(m_comm.get());
                m_workspace = m_window->CreateWorkspace(this, &m_files);
            }
            auto* document = new CPrintDocument();
            document->Init(&m_files, m_comm.get(), this);
            document->Load(name);
        } else if (verb == "sync") {
            auto* document = new CPrintDocument();
            document->Init(&m_files, m_comm.get(), this);
            m_sync.insert(document);
            document->Load(name);
        } else if (verb == "bind" && Race() != nullptr) {
            m_workspace->GetParameters().SetUInt("UniqueID", Race()->m_id);
            m_workspace->ApplyParameters();
        } else if (verb == "state") {
            std::set<uint32_t> origins;
            for (const auto& object : m_workspace->GetObjects())
                origins.insert(object->GetOrigin());
            std::string list;
            for (uint32_t origin : origins)
                list += (list.empty() ? "" : ",") + std::to_string(origin);
            Note("state pending " + std::to_string(m_workspace->GetPendingLoads()) + " origins " + list + " header " +
                 m_workspace->GetHeaderName() + " screens " + std::to_string(m_workspace->GetScreenCount()));
        } else if (verb == "rows") {
            Note(Rows());
        } else if (verb == "reverse") {
            CTable* master = Master();
            master->m_reversedOrder = 1;
            master->SyncContinuations();
        } else if (verb == "save") {
            m_workspace->SaveTemplate(m_workspace->GetTemplateName());
        } else if (verb == "observe" && Race() != nullptr) {
            m_observer = std::make_unique<RaveloPrintViewObserver>(m_comm.get(), Race()->m_id);
            m_fired = 0;
            ++m_observers;
        } else if (verb == "merge" && Race() != nullptr && Event() != nullptr) {
            // A race merge of the race, which the server calculates.
            char race[16];
            std::snprintf(race, sizeof race, "%08X", Race()->m_id);
            CModifyMerge* merge = Data().NewMerge(nullptr);
            merge->m_name = "Cup";
            merge->m_eventId = Event()->m_id;
            merge->m_kind = CBaseMerge::kKindRace;
            merge->m_parameters.SetString("XML", std::string("<MERGE><RESULTS id=\"") + race +
                                                     "\"/><COLLECTOR duplicate=\"no\" method=\"sum\"/></MERGE>");
            Data().Commit(9, 0);
        } else if (verb == "observemerge") {
            CBaseMerge* merge = m_comm->GetFirstMerge();
            while (merge != nullptr && merge->m_name != "Cup")
                merge = m_comm->GetNextMerge();
            if (merge == nullptr) {
                Note("no merge yet");
            } else {
                // The console asks the server to calculate it, as the merge dialog does.
                Data().ModifyMerge(merge)->m_flags |= kRecalculateMerge;
                Data().Commit(10, 0);
                m_observer = std::make_unique<RaveloPrintViewObserver>(m_comm.get(), merge->m_id);
                m_fired = 0;
                ++m_observers;
                m_observer->SetReadyCallback([this](RaveloPrintViewObserver&) {
                    ++m_fired;
                    Note("ready merge " + std::to_string(m_fired));
                });
            }
        } else if (verb == "complete") {
            bool waiting = m_observer->GetAllViews().empty();
            for (const CTTView* view : m_observer->GetAllViews())
                waiting = waiting || view->IsWaiting();
            Note(std::string(waiting ? "waiting" : "complete") + " fired " + std::to_string(m_fired));
        } else if (verb == "arm") {
            m_observer->SetReadyCallback([this](RaveloPrintViewObserver&) {
                ++m_fired;
                Note("ready " + std::to_string(m_observers) + "." + std::to_string(m_fired));
            });
        } else if (verb == "closeresults") {
            // As the server's closing of a view does.
            for (CTTView* view : m_observer->GetAllViews())
                if (view->GetName() == "lgView_Results")
                    m_comm->DeleteView(view->GetId());
        } else if (verb == "reset") {
            m_comm->ResetAfterDataLoss();
        } else if (verb == "provide") {
            Note(Provided());
        }
        Note("done " + line);
    }

    CTable* Master() const
    {
        for (const auto& object : m_workspace->GetObjects())
            if (auto* table = dynamic_cast<CTable*>(object.get()); table != nullptr && !table->IsGenerated())
                return table;
        return nullptr;
    }

    static std::string Shown(const CTable& table, int page)
    {
        const CTTView* view = table.ShownView();
        std::string texts;
        for (int r = 0; r < table.m_rowsPerPage; ++r) {
            const int i = table.RowForCell(r, page);
            if (i < 0)
                continue;
            const CTTViewCell* cell = view->GetCell(*view->GetOrderedRows()[static_cast<size_t>(i)], "lgHeader_Pos");
            texts += (texts.empty() ? "" : ",") + std::string(cell != nullptr ? cell->GetText() : "?");
        }
        return texts;
    }

    std::string Rows() const
    {
        CTable* master = Master();
        if (master == nullptr || master->GetView() == nullptr || master->GetContinuations().size() != 1)
            return "rows none";
        std::string line = "rows " + std::to_string(master->GetView()->GetRowCount()) + " pages " +
                           std::to_string(master->PageCount()) + " screens " +
                           std::to_string(m_workspace->GetScreenCount());
        for (int page = 1; page <= 2; ++page)
            line += " page " + std::to_string(page) + " master " + Shown(*master, page) + " cont " +
                    Shown(*master->GetContinuations()[0], page);
        return line;
    }

    // What the report engine is given: the declared tables and variables, and the first two
    // rows of the Results table as its node defines them.
    std::string Provided()
    {
        struct Engine : CReportEngine {
            int32_t LlDbAddTableExW(int32_t, const std::u16string& table, const std::u16string&, int32_t) override
            {
                tables += WideStringToUtf8(table) + ",";
                return 0;
            }
            int32_t LlDefineVariableExtW(int32_t, const std::u16string& name, const std::u16string&, int32_t,
                                         const void*) override
            {
                variables += WideStringToUtf8(name) == "RunInfoLaps" || WideStringToUtf8(name) == "RunsName" ? 1 : 0;
                return 0;
            }
            int32_t LlDefineFieldExtW(int32_t, const std::u16string& name, const std::u16string& contents, int32_t,
                                      const void*) override
            {
                if (WideStringToUtf8(name) == "Results.Pos")
                    positions += WideStringToUtf8(contents) + ",";
                return 0;
            }
            std::string tables;
            std::string positions;
            int variables = 0;
        } engine;
        m_observer->DefineData(engine, 1, true);
        auto* root = new PrintViewConnection(&engine, m_observer.get());
        PrintViewConnection* node = nullptr;
        std::string line = "provided kind " + std::to_string(m_observer->GetReportKind()) + " tables " + engine.tables +
                           " variables " + std::to_string(engine.variables);
        if (root->OpenTable(u"Results", &node) == S_OK) {
            int32_t rows = 0;
            node->GetRowCount(&rows);
            for (int k = 0; k < 2 && node->MoveNext() == S_OK; ++k)
                node->DefineRow(1, nullptr);
            line += " rows " + std::to_string(rows) + " positions " + engine.positions;
            node->Release();
        }
        PrintViewConnection* merge = nullptr;
        if (root->OpenTable(u"MergeResults", &merge) == S_OK) {
            int32_t rows = 0;
            merge->GetRowCount(&rows);
            line += " merge rows " + std::to_string(rows);
            merge->Release();
        } else {
            line += " no merge";
        }
        root->Release();
        return line;
    }

    std::unique_ptr<RaveloPrintViewObserver> m_observer;
    int m_fired = 0;
    int m_observers = 0;
    std::unique_ptr<CMainWnd> m_window;
    CWorkspace* m_workspace = nullptr;
    std::set<CPrintDocument*> m_sync;
};

CBaseModule* MakeConsole() { return new TemplateConsole(); }

std::string Positions(int from, int to, int step = 1)
{
    std::string texts;
    for (int n = from; step > 0 ? n <= to : n >= to; n += step)
        texts += (texts.empty() ? "" : ",") + std::to_string(n);
    return texts;
}

class PrintTemplateServerTest : public PrintServerFixture {
protected:
    void SetUp() override
    {
        print = environment.DataFolder() + "Print/A4/";
        std::filesystem::create_directories(print);
        // The template: a table of 20 rows with one continuation and a text, at v18 with the
        // linked names of an old installation; header and footer hold a text each.
        const std::string golden = print + "golden.pmt";
        Tool("golden 18 '" + golden + "'");
        Tool("set '" + golden + "' '" + print + "Race.pmt' 'header=\"C:\\\\Data\\\\Documents\\\\A4\\\\Header.pmt\"' " +
             "'footer=\"C:\\\\Data\\\\Documents\\\\A4\\\\Footer.pmt\"' objects/0/rowsPerPage=20");
        for (const char* linked : {"Header", "Footer"})
            Tool("set '" + golden + "' '" + print + linked + ".pmt' 'header=\"\"' 'footer=\"\"' del:objects/0 " +
                 "'screens=[]' 'objects/0/text=\"" + linked + " text\"'");
        Tool("golden 22 '" + golden + "'");
        Tool("set '" + golden + "' '" + print +
             "Hostile.pmt' 'header=\"C:\\\\x\\\\Print\\\\..\\\\Config\\\\Server.pmt\"' " +
             "'footer=\"Print\\\\..\\\\Config\\\\Server.xml\"'");
        std::filesystem::remove(golden);
        std::filesystem::create_directories(environment.DataFolder() + "Config");
        WriteWholeFile(environment.DataFolder() + "Config/Server.pmt", "keep");
        // Module 3 is played by a stand-in (its Server.xml), as a decoder manager sends crossings.
        Start(&MakeConsole);
    }
    // The Print and Config folders, file by file.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> all;
        for (const char* folder : {"Print", "Config"})
            for (const auto& [name, content] : Snapshot(environment.DataFolder() + folder))
                all[std::string(folder) + "/" + name] = content;
        return all;
    }

    std::string print;
};

TEST_F(PrintTemplateServerTest, ATemplateComesWithItsHeaderAndFooterAndIsSavedToAllThree)
{
    ASSERT_TRUE(Step("load Print\\A4\\Race.pmt", "loaded 1 pending 2")) << JournalText();
    // "Documents" became "Print" and the names start one character before it.
    ASSERT_TRUE(WaitUntil(
        [&] {
            console->Command("state");
            return console->kernel.WaitFor("state pending 0 origins 0,1,2 header \\Print\\A4\\Header.pmt screens 2",
                                           500ms);
        },
        kProgramWait))
        << JournalText();

    // The table on the race's results view: 20 rows a page, the continuation the next 20.
    ASSERT_TRUE(Step("green", "done green"));
    // Every competitor's first crossing from module 3, in number order.
    const std::vector<std::pair<uint32_t, int64_t>> crossings = FirstCrossings(kCompetitors, false);
    ASSERT_TRUE(decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + records::DecoderPassingsHex(crossings)));
    ASSERT_TRUE(Step("bind", "done bind"));
    const std::string rows = "rows 45 pages 2 screens 2 page 1 master " + Positions(1, 20) + " cont " +
                             Positions(21, 40) + " page 2 master " + Positions(41, 45) + " cont ";
    ASSERT_TRUE(WaitUntil(
        [&] {
            console->Command("rows");
            return console->kernel.WaitFor(rows, 500ms);
        },
        kProgramWait))
        << JournalText();
    const std::string reversed = "rows 45 pages 2 screens 2 page 1 master " + Positions(45, 26, -1) + " cont " +
                                 Positions(25, 6, -1) + " page 2 master " + Positions(5, 1, -1) + " cont ";
    ASSERT_TRUE(Step("reverse", "done reverse"));
    ASSERT_TRUE(Step("rows", reversed)) << JournalText();

    // Saved: the three files at v22, the header and footer with their own text only.
    ASSERT_TRUE(Step("save", "done save"));
    ASSERT_TRUE(Step("sync Print\\A4\\Race.pmt", "synced Print\\A4\\Race.pmt")) << JournalText();
    const Json::Value race = ParseJson(Tool("dump template 0 '" + print + "Race.pmt'"));
    EXPECT_EQ(race["version"].asInt(), 22);
    EXPECT_EQ(race["header"].asString(), "\\Print\\A4\\Header.pmt");
    EXPECT_EQ(race["footer"].asString(), "\\Print\\A4\\Footer.pmt");
    // The table (its continuation is no object of its own) and the text of the template.
    ASSERT_EQ(race["objects"].size(), 2u);
    EXPECT_EQ(race["objects"][0]["reversedOrder"].asInt(), 1);
    EXPECT_EQ(race["objects"][0]["continuations"].size(), 1u);
    EXPECT_EQ(race["screens"].size(), 2u);
    for (const char* linked : {"Header", "Footer"}) {
        const Json::Value file = ParseJson(Tool("dump template 0 '" + print + linked + ".pmt'"));
        EXPECT_EQ(file["version"].asInt(), 22);
        EXPECT_EQ(file["header"].asString(), "");
        // Its own text alone, with the template's screens.
        ASSERT_EQ(file["objects"].size(), 1u);
        EXPECT_EQ(file["objects"][0]["text"].asString(), std::string(linked) + " text");
        EXPECT_EQ(file["screens"].size(), 2u);
    }
    // Every request and store was taken, none refused.
    EXPECT_EQ(environment.DayLogCount("filerefused"), 0u) << environment.DayLog();
}

TEST_F(PrintTemplateServerTest, TheServersStartInstallsTheDefaultTemplatesBesideTheOperatorsOwn)
{
    // The fixture's own Race.pmt was there first and stays; the others came with the server.
    for (const char* paper : {"A4", "Letter"})
        for (const char* name : {"RaceReduced.pmt", "QualifyReduced.pmt", "RaceLandscape.pmt", "Customized2.pmt"})
            EXPECT_TRUE(std::filesystem::exists(environment.DataFolder() + "Print/" + paper + "/" + name)) << name;
    EXPECT_EQ(ParseJson(Tool("dump template 0 '" + print + "Race.pmt'"))["version"].asInt(), 18);
    EXPECT_EQ(ParseJson(Tool("dump template 0 '" + print + "RaceLandscape.pmt'"))["landscape"].asInt(), 1);

    // The full race report (40 rows a page) on the race's results: 45 competitors make two pages.
    ASSERT_TRUE(Step("load Print\\A4\\RaceFull.pmt", "loaded 1 pending 0")) << JournalText();
    ASSERT_TRUE(Step("green", "done green"));
    const std::vector<std::pair<uint32_t, int64_t>> crossings = FirstCrossings(kCompetitors, false);
    ASSERT_TRUE(decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + records::DecoderPassingsHex(crossings)));
    ASSERT_TRUE(Step("bind", "done bind"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            console->Command("state");
            return console->kernel.WaitFor("state pending 0 origins 0 header  screens 2", 500ms);
        },
        kProgramWait))
        << JournalText();
}

TEST_F(PrintTemplateServerTest, TheReportObserverFiresOnceAfterArmingAndOffersTheRunsTablesInPositionOrder)
{
    ASSERT_TRUE(Step("green", "done green"));
    // Crossings in reverse number order: position 1 is the last transponder.
    std::vector<std::pair<uint32_t, int64_t>> crossings = FirstCrossings(kCompetitors, true);
    ASSERT_TRUE(decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + records::DecoderPassingsHex(crossings)));
    // Armed while its views are on their way: it fires once they are all complete.
    ASSERT_TRUE(Step("observe", "done observe"));
    ASSERT_TRUE(Step("arm", "done arm"));
    ASSERT_TRUE(console->kernel.WaitFor("ready 1.1")) << JournalText();
    ASSERT_TRUE(WaitUntil(
        [&] {
            console->Command("provide");
            return console->kernel.WaitFor(
                "provided kind 1 tables LLStaticTable,EventSchedule,Announcements,Results,"
                "Competitors, variables 2 rows 45 positions 1,2, no merge",
                500ms);
        },
        kProgramWait))
        << JournalText();
    // More crossings change the results but fire nothing more.
    for (auto& crossing : crossings)
        crossing.second += 60'000'000;
    ASSERT_TRUE(decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + records::DecoderPassingsHex(crossings)));
    EXPECT_FALSE(console->kernel.WaitFor("ready 1.2", 500ms));

    // A second observer on views already complete: their notice comes before it is armed, and
    // arming afterwards starts nothing.
    ASSERT_TRUE(Step("observe", "done observe"));
    ASSERT_TRUE(Step("complete", "complete fired 0"));
    ASSERT_TRUE(Step("arm", "done arm"));
    EXPECT_FALSE(console->kernel.WaitFor("ready 2.1", 1s));

    // Views the client deletes are let go: one the server closes, then all at a lost link's reset.
    ASSERT_TRUE(Step("closeresults", "done closeresults"));
    ASSERT_TRUE(Step("provide",
                     "provided kind 1 tables LLStaticTable,EventSchedule,Announcements,Competitors, "
                     "variables 2 no merge"))
        << JournalText();
    ASSERT_TRUE(Step("reset", "done reset"));
    ASSERT_TRUE(Step("provide", "provided kind 1 tables LLStaticTable, variables 0 no merge")) << JournalText();
}

// A race merge of the race: the observer on the merge reports the merge's kind and offers its
// results as a table beside the merge list.
TEST_F(PrintTemplateServerTest, TheReportObserverOnARaceMergeOffersTheMergesResults)
{
    ASSERT_TRUE(Step("green", "done green"));
    const std::vector<std::pair<uint32_t, int64_t>> crossings = FirstCrossings(kCompetitors, true);
    ASSERT_TRUE(decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + records::DecoderPassingsHex(crossings)));
    ASSERT_TRUE(Step("merge", "done merge"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            TheJournal().Clear();
            console->Command("observemerge");
            if (!console->kernel.WaitFor("done observemerge", 500ms))
                return false;
            const auto& notes = TheJournal().Entries();
            return std::find(notes.begin(), notes.end(), "no merge yet") == notes.end();
        },
        kProgramWait))
        << JournalText();
    ASSERT_TRUE(console->kernel.WaitFor("ready merge 1")) << JournalText();
    ASSERT_TRUE(WaitUntil(
        [&] {
            console->Command("provide");
            return console->kernel.WaitFor(
                "provided kind 2 tables LLStaticTable,Announcements,MergeResults, variables 0 merge rows " +
                    std::to_string(kCompetitors),
                500ms);
        },
        kProgramWait))
        << JournalText();
}

TEST_F(PrintTemplateServerTest, ALinkedNameOutsideThePrintFolderIsNeitherRequestedNorWritten)
{
    const std::map<std::string, std::string> before = Files();
    ASSERT_TRUE(Step("load Print\\A4\\Hostile.pmt", "loaded 1 pending 0")) << JournalText();
    ASSERT_TRUE(Step("state", "state pending 0 origins 0 header  screens 2")) << JournalText();
    ASSERT_TRUE(Step("save", "done save"));
    ASSERT_TRUE(Step("sync Print\\A4\\Hostile.pmt", "synced Print\\A4\\Hostile.pmt")) << JournalText();
    std::map<std::string, std::string> after = Files();
    // The template itself is written again without the links; nothing else changed.
    EXPECT_NE(after["Print/A4/Hostile.pmt"], before.at("Print/A4/Hostile.pmt"));
    after["Print/A4/Hostile.pmt"] = before.at("Print/A4/Hostile.pmt");
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace ravelo::test
