// The XML result pages and the XML view export on a result-manager client fed by a scripted
// module 5, set up as the XML export dialog sets them up; every file is judged by xmllint.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/Online/ExportFileWriter.h"
#include "Libraries/Online/RDSServerTable.h"
#include "Libraries/Online/XMLViewExport.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"
#include "tests/feeds/ScriptedResultManager.h"
#include "tests/support/BoundModule.h"
#include "tests/support/Files.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

// Defines four views with rows, opens the page exporters and the view exporter on a temporary
// folder, then changes rows and reads the files back from disk. A change travels from ChangeRows
// through the result-manager client to the exporters; no test calls a save, so what lies in the
// folder right after the change is what gets judged. Order matters in the fixture: views are
// defined before Connect, the run is fetched after it, and the exporters have their folder and are
// enabled before they get the run. The last test stands apart and checks the flag words without a
// client.
constexpr uint32_t kEventId = 0x80000001;
constexpr uint32_t kRunId = 0x40000001;
constexpr const char* kHostile = "A&B <\"x\">";
// The ampersand must be replaced before the other characters: done last, it would turn &lt; into
// &amp;lt; and the match would fail.
constexpr const char* kHostileEscaped = "A&amp;B &lt;&quot;x&quot;&gt;";

const std::vector<SViewColumn> kRunInfoColumns = {
    {"lgHeader_Run", kCellString}, {"lgHeader_Flag", kCellString}, {"lgHeader_FlagSpecial", kCellInteger}};
const std::vector<SViewColumn> kResultColumns = {{"lgHeader_Pos", kCellInteger},
                                                 {"lgHeader_Name", kCellString},
                                                 {"lgHeader_LastPitLap", kCellString},
                                                 {"lgHeader_CarAdditional0", kCellString}};
// The id column only orders the rows: the expected result elements carry date, text and time, but
// no id.
const std::vector<SViewColumn> kAnnouncementColumns = {{"lgHeader_UniqueID", kCellInteger},
                                                       {"lgHeader_Time", kCellString},
                                                       {"lgHeader_Text", kCellString},
                                                       {"lgHeader_Date", kCellString}};
const std::vector<SViewColumn> kScheduleColumns = {{"lgHeader_Name", kCellString}};

// The row id is fixed at 1, so each change made with this helper hits the same row. The flag
// travels as text: "Flag 4" with special 0 comes out as "red", in line with FlagWord(0, 4, true).
SViewRow RunInfoRow(const std::string& run, const std::string& flag, int64_t special)
{
    return {1, {{"lgHeader_Run", run}, {"lgHeader_Flag", flag}, {"lgHeader_FlagSpecial", special}}};
}

class XmlExport : public ::testing::Test {
protected:
    XmlExport()
    {
        // Collects what the module sends; the test of failed writes counts its log items from
        // here.
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        m_rm = std::make_unique<CScriptedResultManager>(*m_comm, m_sent);
        // The quotes in the run name differ from the plain "Heat" of the run in the data set, so
        // the label in "current.xml" shows that the name is taken from this row.
        m_rm->DefineView("lgView_RunInfo", kRunInfoColumns, {RunInfoRow("Heat \"1\"", "Flag 1", 0)});
        // Out of position order, so that the sort shows.
        m_rm->DefineView("lgView_Results", kResultColumns,
                         {{7, {{"lgHeader_Pos", int64_t{2}}, {"lgHeader_Name", std::string("Second")}}},
                          {8,
                           {{"lgHeader_Pos", int64_t{1}},
                            {"lgHeader_Name", std::string(kHostile)},
                            {"lgHeader_LastPitLap", std::string("4")},
                            {"lgHeader_CarAdditional0", std::string("extra")}}}});
        // Id 3 is listed before id 2, so a page that kept the order of arrival would put "later"
        // before "first".
        m_rm->DefineView("lgView_Announcements", kAnnouncementColumns,
                         {{3,
                           {{"lgHeader_UniqueID", int64_t{3}},
                            {"lgHeader_Time", std::string("10:00")},
                            {"lgHeader_Text", std::string("later")},
                            {"lgHeader_Date", std::string("d")}}},
                          {2,
                           {{"lgHeader_UniqueID", int64_t{2}},
                            {"lgHeader_Time", std::string("09:00")},
                            {"lgHeader_Text", std::string("first")},
                            {"lgHeader_Date", std::string("d")}}}});
        m_rm->DefineView("lgView_EventSchedule", kScheduleColumns, {{1, {{"lgHeader_Name", std::string("Heat")}}}});
        SDataSet set;
        set.events = {{kEventId, "Event", "E"}};
        set.runs = {{kRunId, kEventId, "Heat", "H", 2, CBaseRun::kFlagAlwaysSet | CBaseRun::kFlagActive}};
        // This value ends up in the user attribute of the page's root element, where its quote has
        // to appear as &quot;.
        set.parameters.SetString("QueltoU", "o\"brien");
        m_rm->Connect(set);
        // The run exists in the client only after Connect has delivered the data set. The pointer
        // stays null if it did not arrive, which is why tests assert it before they use the
        // exporters.
        m_run = m_comm->GetRun(kRunId);
    }

    // The dialog's objects, in its order, enabled on the folder.
    void OpenExport(const std::string& folder)
    {
        // The order counts: SelectRun takes index 0 as the run information and index 1 as the
        // results. It also makes the run-information page the first to get the run.
        for (const char* name : {"lgView_RunInfo", "lgView_Results", "lgView_EventSchedule", "lgView_Announcements"}) {
            m_pages.push_back(std::make_unique<CRDSServerTable>(m_comm.get(), name));
            m_pages.back()->SetFolder(folder);
            m_pages.back()->Enable(true);
        }
        const char* names[] = {"lgView_Results", "lgView_EventSchedule", "lgView_RunInfo", "lgView_Announcements"};
        m_views = std::make_unique<CXMLViewExport>(m_comm.get());
        m_views->SetViewNames(4, names);
        m_views->SetFolder(folder);
        m_views->Enable(true);
        SelectRun();
    }
    // Links the results to the run-information page before any run is set, since "current.xml"
    // takes its result rows through that link. The files are expected on disk once Pump returns.
    void SelectRun()
    {
        m_pages[0]->SetLinkedTable(m_pages[1].get());
        for (auto& page : m_pages)
            page->SetRun(m_run);
        m_views->SetRun(m_run);
        m_rm->Pump();
    }
    // Switches the exporters without touching their folder, link or run, so that a test can go on
    // with the next change after enabling them again.
    void Enable(bool on)
    {
        for (auto& page : m_pages)
            page->Enable(on);
        m_views->Enable(on);
    }
    std::string Read(const std::string& name) const { return ReadWholeFile(m_folder.File(name)); }
    // Goes over whatever lies in the folder, so a temporary file left by a writer fails on its
    // extension. An empty folder passes, so a caller has to check separately that the files it
    // expects exist.
    void ExpectAllParse() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
            std::string messages;
            EXPECT_TRUE(XmllintAccepts(entry.path().string(), messages)) << entry.path() << ": " << messages;
            EXPECT_EQ(entry.path().extension(), ".xml") << "a file left beside the pages: " << entry.path();
        }
    }

    // Members are destroyed from the last to the first: the exporters hold the raw m_comm pointer
    // and go first, then the client objects, and the module they were built on at the end.
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
    std::unique_ptr<CScriptedResultManager> m_rm;
    CBaseRun* m_run = nullptr;
    TempFolder m_folder{"xmlexport"};
    std::vector<std::unique_ptr<CRDSServerTable>> m_pages;
    std::unique_ptr<CXMLViewExport> m_views;
};

TEST_F(XmlExport, PagesAndViewFilesAreWellFormedAndEscaped)
{
    // Without the tool the test fails here, so a machine lacking xmllint cannot report the files
    // as checked.
    ASSERT_TRUE(HaveXmllint());
    ASSERT_NE(m_run, nullptr);
    OpenExport(m_folder.Path());
    const std::vector<std::string> files = {"current.xml",
                                            "schedule.xml",
                                            "announcements.xml",
                                            "lgView_Results.xml",
                                            "lgView_EventSchedule.xml",
                                            "lgView_RunInfo.xml",
                                            "lgView_Announcements.xml"};
    for (const std::string& name : files)
        EXPECT_TRUE(std::filesystem::exists(m_folder.File(name))) << name;
    // Four pages give three files: the results page writes none of its own, and its rows reach the
    // disk inside "current.xml".
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("results.xml")));
    ExpectAllParse();

    const std::string announcements = Read("announcements.xml");
    // A search backwards from position 0 can only match at the very start, so a result of 0 means
    // that the file begins with this text.
    EXPECT_EQ(announcements.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?><resultspage user=\"o&quot;brien\" "
                                  "view=\"lgView_Announcements\"><results><columns date=\"Date\"",
                                  0),
              0u)
        << announcements;
    // Attributes in name order, rows by id.
    EXPECT_NE(announcements.find("<result date=\"d\" text=\"first\" time=\"09:00\" /><result date=\"d\" "
                                 "text=\"later\" time=\"10:00\" /></results></resultspage>"),
              std::string::npos)
        << announcements;

    // The run information was written before the results had data: labels, no table.
    const std::string first = Read("current.xml");
    EXPECT_NE(first.find("<label type=\"eventname\"></label><label type=\"flag\">green</label>"), std::string::npos)
        << first;
    EXPECT_NE(first.find("<label type=\"runname\">Heat &quot;1&quot;</label>"), std::string::npos) << first;
    EXPECT_EQ(first.find("<results>"), std::string::npos) << first;

    const std::string viewFile = Read("lgView_Results.xml");
    EXPECT_EQ(viewFile.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?><table><columns lgHeader_Pos=", 0), 0u);
    // The hostile name has position 1 and was sent second, "Second" has position 2 and was sent
    // first. If the hostile name were missing, find would give npos, which is less than nothing,
    // and the check would fail too.
    EXPECT_LT(viewFile.find(kHostileEscaped), viewFile.find("Second")) << viewFile;

    // A results change alone leaves "current.xml" alone; the next run-information change carries it.
    m_rm->ChangeRows("lgView_Results", {{7, {{"lgHeader_Pos", int64_t{2}}, {"lgHeader_Name", std::string("Third")}}}});
    EXPECT_EQ(Read("current.xml"), first);
    EXPECT_NE(Read("lgView_Results.xml").find("Third"), std::string::npos);
    m_rm->ChangeRows("lgView_RunInfo", {RunInfoRow("Heat", "Flag 4", 0)});
    const std::string current = Read("current.xml");
    EXPECT_NE(current.find("<label type=\"flag\">red</label>"), std::string::npos) << current;
    EXPECT_NE(current.find("lastpitlap=\"Last Pit Lap\""), std::string::npos);
    // The number in the attribute is one higher than in the column: lgHeader_CarAdditional0
    // becomes additional1. The view has no further such column, so additional2 is written empty
    // and not left out.
    EXPECT_NE(current.find("<result additional1=\"extra\" additional2=\"\""), std::string::npos) << current;
    EXPECT_NE(current.find("fullname=\"" + std::string(kHostileEscaped) + "\""), std::string::npos) << current;
    // The columns element calls this lastpitlap, while a result row carries the value as
    // lastpitstop. Whoever reads the page depends on both spellings.
    EXPECT_NE(current.find("lastpitstop=\"4\""), std::string::npos) << current;
    // Only row 7 was in the change, yet row 8 has to be here still, ahead of it: rows are merged
    // by id, and those not sent keep their values.
    EXPECT_LT(current.find(kHostileEscaped), current.find("fullname=\"Third\""));
    ExpectAllParse();
}

// Texts stored in an older code page and control characters: every file still passes xmllint.
TEST_F(XmlExport, TextsNotInUtf8AndControlCharactersGiveFilesXmllintAccepts)
{
    ASSERT_TRUE(HaveXmllint());
    ASSERT_NE(m_run, nullptr);
    OpenExport(m_folder.Path());
    // The byte FC alone is not valid UTF-8, and 1A is a character XML 1.0 does not allow even as a
    // character reference. The tab is allowed, but needs care inside an attribute.
    m_rm->ChangeRows("lgView_Results", {{7,
                                         {{"lgHeader_Pos", int64_t{2}},
                                          {"lgHeader_Name", std::string("M\xFCller")},
                                          {"lgHeader_CarAdditional0", std::string("Team\x1A\tB")}}}});
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "e" of "er" would be read as part of the escape.
    m_rm->ChangeRows("lgView_RunInfo", {RunInfoRow("Gro\xDF"
                                                   "er Preis",
                                                   "Flag 4", 0)});
    ExpectAllParse();
    const std::string viewFile = Read("lgView_Results.xml");
    // The single bad byte becomes one U+FFFD, which is EF BF BD in UTF-8; the letters around it
    // stay.
    EXPECT_NE(viewFile.find("M\xEF\xBF\xBDller"), std::string::npos) << viewFile;
    // The 1A is dropped and the tab is written as &#9;, because an XML parser turns a raw tab in
    // an attribute value into a space.
    EXPECT_NE(viewFile.find("Team&#9;B"), std::string::npos) << viewFile;
}

TEST_F(XmlExport, DisabledExportKeepsEarlierFiles)
{
    OpenExport(m_folder.Path());
    const std::string current = Read("current.xml");
    const std::string view = Read("lgView_RunInfo.xml");
    Enable(false);
    m_rm->ChangeRows("lgView_RunInfo", {RunInfoRow("Other", "Flag 2", 0)});
    EXPECT_EQ(Read("current.xml"), current);
    EXPECT_EQ(Read("lgView_RunInfo.xml"), view);
    Enable(true);
    // The same row is sent again because the change made while disabled was not written. The test
    // relies on this new change, not on Enable, to bring the files up to date.
    m_rm->ChangeRows("lgView_RunInfo", {RunInfoRow("Other", "Flag 2", 0)});
    EXPECT_NE(Read("current.xml").find("<label type=\"flag\">yellow</label>"), std::string::npos);
    EXPECT_NE(Read("lgView_RunInfo.xml").find("Other"), std::string::npos);
}

TEST_F(XmlExport, FailedWritesAreLoggedOncePerRunOfFailures)
{
    // The folder is not created yet, so each write into it fails from the start.
    const std::string missing = m_folder.File("missing");
    OpenExport(missing);
    auto failures = [&] {
        int count = 0;
        for (const CLogItem& item : m_sent.LogItems())
            if (item.GetLabel() == CExportFileWriter::kLogKey && item.GetPriority() == 50)
                ++count;
        return count;
    };
    // Each of the three written pages and the view export has logged its first failure.
    const int opened = failures();
    // Failures are counted per writer and not per file: the view export misses four files here but
    // logs once.
    EXPECT_EQ(opened, 4);
    m_rm->ChangeRows("lgView_RunInfo", {RunInfoRow("Again", "Flag 1", 0)});
    // These writes fail as well, but no success came between, so they belong to the same run of
    // failures and stay silent.
    EXPECT_EQ(failures(), opened);
    std::filesystem::create_directory(missing);
    // One successful write ends the run of failures for the writers that take part in this change.
    m_rm->ChangeRows("lgView_RunInfo", {RunInfoRow("Written", "Flag 1", 0)});
    EXPECT_NE(ReadWholeFile(missing + "/current.xml").find("Written"), std::string::npos);
    std::filesystem::remove_all(missing);
    m_rm->ChangeRows("lgView_RunInfo", {RunInfoRow("Lost", "Flag 1", 0)});
    // From 4 to 6: a run-information change concerns "current.xml" and "lgView_RunInfo.xml" only.
    // The other two pages had no success in between and add nothing.
    EXPECT_EQ(failures(), opened + 2) << "a new run of failures is logged again, by the page and the view export";
}

// Another process reading the folder throughout never meets an empty or half-written file.
TEST_F(XmlExport, AReaderOfTheFolderAlwaysFindsWholeFiles)
{
    OpenExport(m_folder.Path());
    ScriptPeer reader(
        {"/usr/bin/python3", std::string(RAVELO_SOURCE_DIR) + "/tests/online/xml_folder_reader.py", m_folder.Path()});
    // The 7 agrees with the three pages and four view files, all of which exist before the changes
    // start.
    ASSERT_EQ(reader.WaitLine("ready", ScriptPeer::kAnswerTimeout), "ready 7");
    // Changes go on until the reader has read the files many times over, however slowly it runs.
    int64_t reads = 0;
    // The limit on changes only ends the loop if the reader makes no progress; normally the 2000
    // reads do.
    for (int change = 0; change < 100000 && reads < 2000; ++change) {
        // The length runs from 0 to 199 and starts over, so the files grow and shrink. A long file
        // overwritten in place by a short one would keep a tail and be noticed.
        std::string name(static_cast<size_t>(change % 200), 'n');
        m_rm->ChangeRows("lgView_RunInfo", {RunInfoRow(name, "Flag 1", 0)});
        m_rm->ChangeRows("lgView_Results", {{7, {{"lgHeader_Pos", int64_t{2}}, {"lgHeader_Name", name}}}});
        // Asking is a round trip to the other process, so it is done on every twentieth change
        // only. The six characters cut off are the length of "count " before the number.
        if (change % 20 == 0)
            reads = std::stoll(reader.Ask("count").substr(6));
    }
    EXPECT_GE(reads, 2000);
    const std::string verdict = reader.Ask("stop");
    EXPECT_NE(verdict.find(" bad=0 "), std::string::npos) << verdict;
}

TEST(RDSServerTableFlag, WordsOfTheFlagStates)
{
    // Special 2 gives "finish" whatever the flag, even 9. With special 0 or 1 the flag decides,
    // and an unknown one such as 7 gives "none". An inactive run gives "none" even where the same
    // numbers would otherwise mean "finish".
    struct SCase {
        int32_t special;
        int32_t flag;
        bool active;
        const char* word;
    } const cases[] = {
        {0, 0, true, "warmup"}, {1, 1, true, "green"},  {0, 2, true, "yellow"}, {1, 3, true, "yellow"},
        {0, 4, true, "red"},    {2, 1, true, "finish"}, {2, 9, true, "finish"}, {3, 1, true, "none"},
        {2, 1, false, "none"},  {0, 1, false, "none"},  {0, 7, true, "none"},   {5, 1, true, "none"},
    };
    for (const SCase& c : cases)
        EXPECT_STREQ(CRDSServerTable::FlagWord(c.special, c.flag, c.active), c.word)
            << c.special << " " << c.flag << " " << c.active;
}

}  // namespace
}  // namespace ravelo::test
