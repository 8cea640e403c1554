// The competitor import's reader on real files made with printf and iconv (code pages, UTF-8 with
// and without its mark, UTF-16LE), its detection rules and its refusals, and the creation of
// competitors on a result-manager client fed by hand, the change sets read back from the wire.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Libraries/Wizards/ExportCompetitor.h"
#include "Libraries/Wizards/ImportCompetitor.h"
#include "bench/ConsoleDataFeed.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/R5Parser.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "platform/MessageBox.h"
#include "tests/support/BoundModule.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"
#include "tests/wizards/SentCompetitors.h"

namespace ravelo::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows RowsOf(const CImportCompetitor& import)
{
    Rows rows;
    for (const auto& row : import.Rows())
        rows.push_back(row->fields);
    return rows;
}

class ImportReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string&, uint32_t) {
            shown.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override { platform::SetMessageBoxHandler(nullptr); }
    // The file made by the shell command (its output redirected into the file).
    std::string Make(const std::string& name, const std::string& command)
    {
        const std::string path = folder.Path() + "/" + name;
        std::string output;
        EXPECT_EQ(RunCommand("F='" + path + "'; { " + command + "; } > \"$F\"", output), 0) << command;
        return path;
    }

    TempFolder folder{"import"};
    std::vector<std::string> shown;
};

// One header and one competitor with accents, in each encoding the reader takes: the same rows
// come out of every file, the header recognised.
TEST_F(ImportReaderTest, EveryEncodingGivesTheSameRows)
{
    const std::string lines =
        "printf 'No;FirstName;LastName\\r\\n7;Zo\\303\\253;M\\303\\274ller-\\342\\202\\254\\r\\n'";
    const struct {
        const char* name;
        std::string command;
        uint8_t source;
    } cases[] = {
        {"cp1252.csv", lines + " | iconv -f UTF-8 -t CP1252", CImportCompetitor::kSourceAnsiFile},
        {"utf8.csv", lines, CImportCompetitor::kSourceUnicodeFile},
        {"utf8bom.csv", "printf '\\357\\273\\277'; " + lines, CImportCompetitor::kSourceUnicodeFile},
        // The export's CSV carries the mark: a file source reads it as UTF-8 too.
        {"utf8bom-ansi.csv", "printf '\\357\\273\\277'; " + lines, CImportCompetitor::kSourceAnsiFile},
        {"utf16bom.csv", "printf '\\377\\376'; " + lines + " | iconv -f UTF-8 -t UTF-16LE",
         CImportCompetitor::kSourceUnicodeFile},
        {"utf16.csv", lines + " | iconv -f UTF-8 -t UTF-16LE", CImportCompetitor::kSourceUnicodeFile},
    };
    const Rows expected = {{"No", "FirstName", "LastName"}, {"7", "Zo\xC3\xAB", "M\xC3\xBCller-\xE2\x82\xAC"}};
    for (const auto& c : cases) {
        CImportCompetitor import;
        import.m_source = c.source;
        import.m_codePage = 1252;
        EXPECT_TRUE(import.ReadCompetitorFile(Make(c.name, c.command))) << c.name;
        EXPECT_EQ(RowsOf(import), expected) << c.name;
        EXPECT_EQ(import.m_hasHeader, 1) << c.name;
        EXPECT_EQ(import.GetColumn("LastName"), 2) << c.name;
    }
    EXPECT_EQ(shown, std::vector<std::string>{});
}

// The first line decides the delimiter and the quote; quoted fields keep their delimiters and read
// a doubled quote as one, also where the first line quotes nothing; blank and delimiter-only
// lines add no row; a header is only a line of nothing but column names, in any case. One
// object reads them all, so a file without header after one with clears the flag.
TEST_F(ImportReaderTest, DelimitersQuotesAndHeaders)
{
    const struct {
        const char* text;
        Rows rows;
        int header;
        std::map<std::string, int> columns;
    } cases[] = {
        {"No;FirstName;LastName\n1;A;B\n",
         {{"No", "FirstName", "LastName"}, {"1", "A", "B"}},
         1,
         {{"No", 0}, {"FirstName", 1}, {"LastName", 2}}},
        {"a,b;c,d;e\n", {{"a", "b;c", "d;e"}}, 0, {}},
        {"no\tfirstname\tLASTNAME\r\n",
         {{"no", "firstname", "LASTNAME"}},
         1,
         {{"No", 0}, {"FirstName", 1}, {"LastName", 2}}},
        {"x;y;\r\n ; ;\r\n\r\nz;w; \r\n", {{"x", "y", ""}, {"z", "w", ""}}, 0, {}},
        {"\"No\",\"LastName\"\r\n\"1\",\"Smith, John\",\r\n\"2\",\"O\"\"Neil\",\r\n",
         {{"No", "LastName"}, {"1", "Smith, John", ""}, {"2", "O\"Neil", ""}},
         1,
         {{"No", 0}, {"LastName", 1}}},
        {"No,LastName\n3, \"Doe, \"\"J\"\"\" ,x\n",
         {{"No", "LastName"}, {"3", "Doe, \"J\"", "x"}},
         1,
         {{"No", 0}, {"LastName", 1}}},
        {"'No';'LastName'\n'4';'it''s; ok'\n",
         {{"No", "LastName"}, {"4", "it's; ok"}},
         1,
         {{"No", 0}, {"LastName", 1}}},
        {"\"No\",\"Remark\"\n\"5\",\"two\nlines\"\n", {{"No", "Remark"}, {"5", "two\nlines"}}, 0, {{"No", 0}}},
        {"No;Foo;Class\n", {{"No", "Foo", "Class"}}, 0, {{"No", 0}, {"Class", 2}}},
        // Carriage returns alone end rows as line feeds do; inside quotes they stay.
        {"No;FirstName;LastName\r1;A;B\r2;\"C\rD\";E\r",
         {{"No", "FirstName", "LastName"}, {"1", "A", "B"}, {"2", "C\rD", "E"}},
         1,
         {{"No", 0}, {"FirstName", 1}, {"LastName", 2}}},
    };
    CImportCompetitor import;
    import.m_source = CImportCompetitor::kSourceUnicodeFile;
    for (const auto& c : cases) {
        EXPECT_TRUE(import.ReadCompetitorText(c.text)) << c.text;
        EXPECT_EQ(RowsOf(import), c.rows) << c.text;
        EXPECT_EQ(import.m_hasHeader, c.header) << c.text;
        EXPECT_EQ(import.m_columnsAssigned, c.header) << c.text;
        EXPECT_EQ(import.GetColumnMap(), c.columns) << c.text;
    }
    EXPECT_EQ(shown, std::vector<std::string>{});
}

// Files the reader refuses, each with its message and without rows: a single column, an empty
// file (silently), a missing one, cut UTF-16, invalid UTF-8, a program, 200 MB, 10,000 columns.
TEST_F(ImportReaderTest, BadFilesAreRefusedWithAMessage)
{
    const struct {
        const char* name;
        std::string command;
        uint8_t source;
        const char* message;
    } cases[] = {
        {"single.csv", "printf 'Name\\r\\nSmith\\r\\n'", CImportCompetitor::kSourceAnsiFile,
         "lgMsgGenaral_Invalid_File_Format"},
        {"empty.csv", "true", CImportCompetitor::kSourceUnicodeFile, nullptr},
        {"cut16.csv", "printf '\\377\\376'; printf 'No;Name\\r\\n' | iconv -f UTF-8 -t UTF-16LE; printf 'x'",
         CImportCompetitor::kSourceUnicodeFile, "lgMsgGeneral_Import_Not_Text"},
        {"bad8.csv", "printf 'No;Name\\r\\n1;\\303\\050x\\r\\n'", CImportCompetitor::kSourceUnicodeFile,
         "lgMsgGeneral_Import_Not_Text"},
        {"program.csv", "head -c 65536 /bin/sh", CImportCompetitor::kSourceAnsiFile, "lgMsgGeneral_Import_Not_Text"},
        {"program16.csv", "head -c 65536 /bin/sh", CImportCompetitor::kSourceUnicodeFile,
         "lgMsgGeneral_Import_Not_Text"},
        {"huge.csv", "printf 'No;Name\\r\\n'; truncate -s 200M \"$F\"", CImportCompetitor::kSourceAnsiFile,
         "lgMsgGeneral_Import_File_Too_Large"},
        {"wide.csv", "printf 'No'; printf ';c%d' $(seq 10000); printf '\\r\\n'", CImportCompetitor::kSourceAnsiFile,
         "lgMsgGeneral_Import_Too_Many_Columns"},
    };
    for (const auto& c : cases) {
        shown.clear();
        CImportCompetitor import;
        import.m_source = c.source;
        EXPECT_FALSE(import.ReadCompetitorFile(Make(c.name, c.command))) << c.name;
        EXPECT_TRUE(import.Rows().empty()) << c.name;
        EXPECT_EQ(shown, c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.name;
    }
    shown.clear();
    CImportCompetitor import;
    EXPECT_FALSE(import.ReadCompetitorFile(folder.Path() + "/missing.csv"));
    EXPECT_EQ(shown, std::vector<std::string>{"lgMsgGenaral_Unable_to_Open_File"});
}

// "No" sorts by the number its digits make, other columns ignore case; the header stays first;
// descending reverses; an unmapped column changes nothing.
TEST_F(ImportReaderTest, SortingKeepsTheHeaderFirst)
{
    CImportCompetitor import;
    import.m_source = CImportCompetitor::kSourceUnicodeFile;
    ASSERT_TRUE(import.ReadCompetitorText("No;LastName\n100;beta\n7;Alpha\n12a;gamma\n"));
    auto column = [&](int index) {
        std::vector<std::string> out;
        for (const auto& row : import.Rows())
            out.push_back(row->GetField(index));
        return out;
    };
    import.SortRows("No", true);
    EXPECT_EQ(column(0), (std::vector<std::string>{"No", "7", "12a", "100"}));
    import.SortRows("No", false);
    EXPECT_EQ(column(0), (std::vector<std::string>{"No", "100", "12a", "7"}));
    import.SortRows("LastName", true);
    EXPECT_EQ(column(1), (std::vector<std::string>{"LastName", "Alpha", "beta", "gamma"}));
    import.SortRows("Class", true);
    EXPECT_EQ(column(1), (std::vector<std::string>{"LastName", "Alpha", "beta", "gamma"}));
}

// --- Creation and the writer on a client fed by hand -------------------------------------------

constexpr uint32_t kTarget = 0x40000000;

struct SExisting {
    uint32_t id;
    std::string number;
    std::string className;
    std::string registration;
    std::string comment;
};

class ImportCreationTest : public ::testing::Test {
protected:
    ImportCreationTest()
    {
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        bench::LoadFullSet(*m_comm, 2);
        m_import.m_targetOwner = kTarget;
        m_import.SetContext(m_comm.get(), nullptr);
    }

    // The target's list as module 5 answers the subscription the import sent.
    void Hold(const std::vector<SExisting>& competitors)
    {
        bench::Deliver(*m_comm, RUN_SUBSCRIBE, [&](CMessage& m) {
            m.Write(kTarget).Write(static_cast<uint32_t>(competitors.size()));
            for (const SExisting& s : competitors) {
                CBaseCompetitor c;
                c.m_id = s.id;
                c.m_number = s.number;
                c.m_class = s.className;
                c.m_registration = s.registration;
                c.m_comment = s.comment;
                c.m_transponders = {5000 + s.id};
                c.m_additional = {"old1", "old2"};
                c.Serialize(m, false);
            }
            m.Write(uint32_t{0});
        });
        ASSERT_TRUE(m_import.IsTargetHeld());
    }

    void Translation(uint32_t transponder, const std::string& text)
    {
        bench::Deliver(*m_comm, TXTRANSLATION_ADD, [&](CMessage& m) {
            CBaseTxTranslation t;
            t.m_id = transponder;
            t.m_text = text;
            t.Serialize(m, false);
        });
    }

    std::vector<SSentCompetitor> Sent()
    {
        std::vector<SSentCompetitor> sent = SentCompetitors(m_sent);
        for (const SSentCompetitor& s : sent)
            EXPECT_EQ(s.owner, kTarget);
        return sent;
    }

    TestEnvironment m_env;
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
    CImportCompetitor m_import;
};

std::string Hex(uint16_t value) { return FormatText("%x", static_cast<unsigned>(value)); }

uint16_t Crc(const std::string& text)
{
    uint16_t table[256];
    InitCrc16Table(table);
    return ComputeCrc16String(table, text.c_str());
}

// A row with a registration updates that competitor (every imported field replaced, the others
// kept); a row found by class and number keeps the competitor's registration; rows found by
// nothing are added with a generated registration (the hash of number and class, then a random
// part) that no competitor holds and no other row got; an empty driver registration becomes "D"
// and the car registration; an unticked row sends nothing; repeated transponders count once; a
// translation's text gives its transponder.
TEST_F(ImportCreationTest, RowsMatchByRegistrationThenClassAndNumber)
{
    Hold({{1, "11", "MX1", "R-11", "kept"}, {2, "12", "MX2", "R-12", ""}, {3, "13", "MX2", "", ""}});
    Translation(77777, "TX7");
    m_import.m_source = CImportCompetitor::kSourceUnicodeFile;
    ASSERT_TRUE(m_import.ReadCompetitorText(
        "No;Class;FirstName;LastName;CarRegistration;DriverRegistration;Transponder1;Transponder2;Additional1\n"
        "21;MX1;Ann;Lee; R-11 ;;4001;4001;new\n"
        "12;MX2;Bob;Ray;;DR;tx7;;\n"
        "13;MX2;Cy;Day;;;;;\n"
        "40;MX2;Dee;Fox;;;;;\n"
        "40;MX2;Eve;Fox;;;;;\n"
        "50;MX3;Ned;Not;;;;;\n"));
    ASSERT_EQ(m_import.m_hasHeader, 1);
    m_import.Rows()[6]->import = 0;
    ASSERT_TRUE(m_import.CreateCompetitors());
    EXPECT_EQ(m_import.m_updatedCount, 3);
    EXPECT_EQ(m_import.m_createdCount, 2);
    const std::vector<SSentCompetitor> sent = Sent();
    ASSERT_EQ(sent.size(), 5u);
    std::map<std::string, SSentCompetitor> byNumber;
    for (const SSentCompetitor& s : sent)
        byNumber.emplace(s.competitor.m_firstName, s);

    const CBaseCompetitor& ann = byNumber.at("Ann").competitor;
    EXPECT_EQ(byNumber.at("Ann").how, '~');
    EXPECT_EQ(ann.m_id, 1u);
    EXPECT_EQ(ann.m_number, "21");
    EXPECT_EQ(ann.m_registration, "R-11");
    EXPECT_EQ(ann.m_driverRegistration, "DR-11");
    EXPECT_EQ(ann.m_comment, "kept");
    EXPECT_EQ(ann.m_transponders, std::vector<uint32_t>{4001});
    EXPECT_EQ(ann.GetAdditionalField(0), "new");
    EXPECT_EQ(ann.GetAdditionalField(1), "");

    const CBaseCompetitor& bob = byNumber.at("Bob").competitor;
    EXPECT_EQ(byNumber.at("Bob").how, '~');
    EXPECT_EQ(bob.m_id, 2u);
    EXPECT_EQ(bob.m_registration, "R-12");
    EXPECT_EQ(bob.m_driverRegistration, "DR");
    EXPECT_EQ(bob.m_transponders, std::vector<uint32_t>{77777});

    // Found by class and number, but without a registration of its own: one is made.
    const CBaseCompetitor& cy = byNumber.at("Cy").competitor;
    EXPECT_EQ(byNumber.at("Cy").how, '~');
    EXPECT_EQ(cy.m_registration.rfind(Hex(Crc("13MX2")), 0), 0u) << cy.m_registration;

    const CBaseCompetitor& dee = byNumber.at("Dee").competitor;
    const CBaseCompetitor& eve = byNumber.at("Eve").competitor;
    EXPECT_EQ(byNumber.at("Dee").how, '+');
    EXPECT_EQ(byNumber.at("Eve").how, '+');
    EXPECT_EQ(dee.m_registration.rfind(Hex(Crc("40MX2")), 0), 0u) << dee.m_registration;
    EXPECT_EQ(eve.m_registration.rfind(Hex(Crc("40MX2")), 0), 0u) << eve.m_registration;
    EXPECT_NE(dee.m_registration, eve.m_registration);
    EXPECT_EQ(dee.m_driverRegistration, "D" + dee.m_registration);
    EXPECT_EQ(m_import.Rows()[4]->registration, dee.m_registration);
    EXPECT_EQ(m_import.Rows()[6]->registration, "");
}

// Two rows of one file with a registration no competitor holds make one competitor: the first adds
// it, the later one finds it and changes it as it changes a stored one; another new registration
// still adds its own.
TEST_F(ImportCreationTest, RowsOfOneNewRegistrationMakeOneCompetitor)
{
    Hold({{1, "11", "MX1", "R-11", ""}});
    m_import.m_source = CImportCompetitor::kSourceUnicodeFile;
    ASSERT_TRUE(
        m_import.ReadCompetitorText("No;Class;FirstName;LastName;CarRegistration;Transponder1\n"
                                    "7;MX1;Ann;One;NEW-1;4007\n"
                                    "8;MX2;Ben;Two; NEW-1 ;\n"
                                    "9;MX1;Cy;Three;NEW-2;4009\n"));
    ASSERT_TRUE(m_import.CreateCompetitors());
    EXPECT_EQ(m_import.m_createdCount, 2);
    EXPECT_EQ(m_import.m_updatedCount, 1);
    const std::vector<SSentCompetitor> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    std::map<std::string, CBaseCompetitor> byRegistration;
    for (const SSentCompetitor& s : sent) {
        EXPECT_EQ(s.how, '+') << s.competitor.m_registration;
        byRegistration.emplace(s.competitor.m_registration, s.competitor);
    }
    ASSERT_EQ(byRegistration.count("NEW-1"), 1u);
    const CBaseCompetitor& ben = byRegistration.at("NEW-1");
    EXPECT_EQ(ben.m_number, "8");
    EXPECT_EQ(ben.m_class, "MX2");
    EXPECT_EQ(ben.m_firstName, "Ben");
    EXPECT_EQ(ben.m_transponders, std::vector<uint32_t>{});
    EXPECT_EQ(ben.m_driverRegistration, "DNEW-1");
    ASSERT_EQ(byRegistration.count("NEW-2"), 1u);
    EXPECT_EQ(byRegistration.at("NEW-2").m_firstName, "Cy");
    EXPECT_EQ(m_import.Rows()[1]->registration, "NEW-1");
    EXPECT_EQ(m_import.Rows()[2]->registration, "NEW-1");
}

// A header alone goes through and adds nobody; an empty column map is refused.
TEST_F(ImportCreationTest, HeaderOnlyAddsNobodyAndAnEmptyMapRefuses)
{
    Hold({});
    CImportCompetitor empty;
    empty.m_targetOwner = kTarget;
    empty.SetContext(m_comm.get(), nullptr);
    EXPECT_FALSE(empty.CreateCompetitors());
    m_import.m_source = CImportCompetitor::kSourceUnicodeFile;
    ASSERT_TRUE(m_import.ReadCompetitorText("No;LastName\r\n"));
    EXPECT_TRUE(m_import.CreateCompetitors());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(m_import.m_createdCount + m_import.m_updatedCount, 0);
}

// The writer's layout, 17 columns outside driver mode: a quoted header without trailing
// delimiter, quoted texts with doubled quotes, transponders bare, a trailing delimiter on every
// data line; and the reader takes the text back to the same fields.
TEST_F(ImportCreationTest, TheWrittenTextReadsBackToTheSameFields)
{
    CBaseCompetitor c;
    c.m_number = "7";
    c.m_class = "MX";
    c.m_firstName = "Jo \"Speedy\"";
    c.m_lastName = "Smith, Jr.";
    c.m_registration = "R7";
    c.m_driverRegistration = "D7";
    c.m_transponders = {1234};
    c.m_additional = {"a;b"};
    const std::string text = CExportCompetitor::CompetitorFileText({&c}, false, ',');
    EXPECT_EQ(
        text,
        "\"No\",\"Class\",\"FirstName\",\"LastName\",\"CarRegistration\",\"DriverRegistration\",\"Transponder1\","
        "\"Transponder2\",\"Additional1\",\"Additional2\",\"Additional3\",\"Additional4\",\"Additional5\","
        "\"Additional6\",\"Additional7\",\"Additional8\",\"SelectedMainTransponder\"\r\n"
        "\"7\",\"MX\",\"Jo \"\"Speedy\"\"\",\"Smith, Jr.\",\"R7\",\"D7\",1234,,\"a;b\",\"\",\"\",\"\",\"\",\"\",\"\","
        "\"\",1234,\r\n");
    CImportCompetitor import;
    import.m_source = CImportCompetitor::kSourceAnsiFile;
    ASSERT_TRUE(import.ReadCompetitorText(text));
    EXPECT_EQ(import.m_hasHeader, 1);
    ASSERT_EQ(import.Rows().size(), 2u);
    EXPECT_EQ(import.Rows()[1]->fields,
              (std::vector<std::string>{"7", "MX", "Jo \"Speedy\"", "Smith, Jr.", "R7", "D7", "1234", "", "a;b", "", "",
                                        "", "", "", "", "", "1234", ""}));
}

}  // namespace
}  // namespace ravelo::test
