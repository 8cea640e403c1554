// 200 generated seasons (seeded; sort, tie rule, duplicate rule, valid method and count, zero for
// disqualified rows, tie orders, names in other letter cases, missing rows and places varied),
// each written as a document, read back and written again, calculated and exported. An
// independent Python model (tests/resultpage/championship_model.py) reads the documents and
// must find the exported positions, totals, drops, gaps and round points; xmllint takes the
// documents and the exports.

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/ResultPage/championship/Championship.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/support/Command.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::Championship {
namespace {

constexpr int kSeasons = 200;

struct SPerson {
    std::string no;
    std::string classname;
    std::string firstname;
    std::string lastname;
    std::string driverregistration;
};

class CSeasonMaker {
public:
    explicit CSeasonMaker(uint32_t seed) : m_random(seed) {}

    CChampionship Make()
    {
        CChampionship c(nullptr, nullptr, 1, -1);
        c.name = "Season " + std::to_string(Pick(1000));
        c.season = "2026";
        c.sort = Pick(2);
        c.tie = Pick(7);
        c.duplicate = Pick(4);
        c.validmethod = Pick(3);
        c.validcount = Pick(5);
        c.dqaszero = Pick(2) == 1;
        // Few point values make many ties; halves keep every sum exact.
        const bool fewPoints = Pick(2) == 0;
        const bool tieOrders = Pick(3) == 0;
        std::vector<SPerson> people;
        const int size = 2 + Pick(9);
        for (int p = 0; p < size; ++p)
            people.push_back({std::to_string(1 + Pick(size)), Pick(2) ? "A" : "B", "Fi" + std::to_string(Pick(6)),
                              "La" + std::to_string(Pick(4)), Pick(3) ? "D" + std::to_string(Pick(size)) : ""});
        const int rounds = 1 + Pick(5);
        for (int r = 0; r < rounds; ++r) {
            CRound* round = c.AddRound();
            round->name = "Round " + std::to_string(r + 1);
            const int results = 1 + Pick(3);
            for (int k = 0; k < results; ++k) {
                CResult* result = round->AddResult();
                result->id = r * 10 + k;
                result->name = "Heat " + std::to_string(k + 1);
                result->shortname = "H" + std::to_string(k + 1);
            }
            for (const SPerson& person : people) {
                if (Pick(10) < 3)
                    continue;
                CCompetitor* record = round->AddCompetitor();
                record->no = person.no;
                record->classname = Pick(8) == 0 ? "a" : (Pick(12) == 0 ? "C" : person.classname);
                record->firstname = Pick(6) == 0 ? Upper(person.firstname) : person.firstname;
                record->lastname = person.lastname;
                record->driverregistration = person.driverregistration;
                record->position = Place();
                record->tiesolver = tieOrders && Pick(3) != 0 ? 1 + Pick(3) : 0;
                for (int k = 0; k < results; ++k) {
                    if (Pick(8) == 0)
                        continue;
                    CResultRow* row = record->GetOrAddResultRow(r * 10 + k);
                    row->points = fewPoints ? 5.0 * Pick(3) : 0.5 * Pick(51);
                    row->position = Place();
                    row->qualified = Pick(10) == 0 ? 0 : 1;
                }
                if (Pick(10) == 0)
                    record->GetOrAddResultRow(99)->points = 7;  // no result of the round has that id
            }
        }
        return c;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    std::string Place()
    {
        const int p = Pick(20);
        return p == 0 ? "" : (p == 1 ? "DNF" : std::to_string(1 + Pick(8)));
    }
    static std::string Upper(std::string text)
    {
        for (char& ch : text)
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
        return text;
    }

    std::mt19937 m_random;
};

std::string Written(const CChampionship& c)
{
    CXmlDocument document;
    c.WriteXml(document);
    return document.GetDocumentText();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(ChampionshipSeasonsTest, AnIndependentModelFindsTheExportedStandingsOfGeneratedSeasons)
{
    test::TempFolder folder;
    CSeasonMaker maker(20260519);
    std::string documents;
    for (int k = 0; k < kSeasons; ++k) {
        const std::string base = folder.Path() + "/season" + std::to_string(k);
        const std::string text = Written(maker.Make());
        WriteFile(base + ".xml", text);
        CChampionship read(nullptr, nullptr, 1, -1);
        CXmlDocument document;
        document.SetDocumentUtf8(text);
        read.ReadXml(document);
        WriteFile(base + ".again.xml", Written(read));
        read.Calculate();
        const std::string exported = read.GetStandingsXml();
        WriteFile(base + ".export.xml", "<export>" + exported.substr(exported.find("?>") + 2) + "</export>");
        documents += " '" + base + ".xml' '" + base + ".export.xml'";
    }
    std::string verdict;
    EXPECT_EQ(test::RunCommand(std::string(PYTHON_PATH) + " " + MODEL_PATH + " '" + folder.Path() + "' " +
                                   std::to_string(kSeasons) + " 2>&1",
                               verdict),
              0)
        << verdict;
    EXPECT_EQ(verdict, "seasons 200 ok 200\n");

    if (!test::HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    std::string messages;
    EXPECT_EQ(test::RunXmllint("--noout" + documents, messages), 0) << messages;
    EXPECT_EQ(messages, "");
}

}  // namespace
}  // namespace ravelo::Championship
