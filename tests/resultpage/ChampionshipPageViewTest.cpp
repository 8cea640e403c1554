// The standings page and the overview page in the console's embedded browser (Qt WebEngine), as an
// operator sees them: both load from their files, and each view is kept as a screenshot.

#include <string>

#include <gtest/gtest.h>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>

#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "framework/data/BaseChampionship.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/resultpage/ChampionshipSeason.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace ravelo::Championship {
namespace {

// Loads the file into a view of the size and keeps what it shows; false when it did not load.
bool Show(const std::string& path, const std::string& screenshot)
{
    QWebEngineView view;
    view.resize(1000, 420);
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(QUrl::fromLocalFile(QString::fromStdString(path)));
    view.show();
    if (!loaded.wait(60000) || !loaded.takeFirst().at(0).toBool())
        return false;
    // Painted once the header's dark red lines show.
    const bool painted = QTest::qWaitFor(
        [&] {
            const QImage image = view.grab().toImage();
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 4)
                    if (const QColor p = image.pixelColor(x, y); p.red() > 140 && p.green() < 40 && p.blue() < 40)
                        return true;
            return false;
        },
        30000);
    return painted && !test::SaveScreenshot(view, screenshot).empty();
}

TEST(ChampionshipPageViewTest, StandingsAndOverviewShowInTheBrowser)
{
    test::QtTestApp();
    test::UseEnglishTexts();
    test::TempFolder folder;
    // Three rounds of two heats; 1 and 2 tie on points with no rule between them, 3 missed round 2.
    CChampionship c = Season({
        {{"1", "1", {{25, "1"}, {18, "2"}}}, {"2", "2", {{18, "2"}, {25, "1"}}}, {"3", "3", {{15, "3"}, {0, "DNF"}}}},
        {{"1", "2", {{10, "4"}, {12, "3"}}}, {"2", "1", {{12, "3"}, {10, "4"}}}},
        {{"1", "3", {{8, "5"}, {6, "6"}}}, {"2", "3", {{8, "5"}, {6, "6"}}}, {"3", "1", {{25, "1"}, {25, "1"}}}},
    });
    c.name = "Nordic Karting Cup";
    c.season = "2026";
    c.viewmode = CChampionship::kViewRunEvent;
    c.validmethod = CChampionship::kValidRuns;
    c.validcount = 5;
    c.footer1 = "Organised by Ravelo Motor Club";
    const char* names[][2] = {{"Åsa", "Lindqvist-Öberg"}, {"Jörg", "Brandt"}, {"Mia", "Kowalczyk"}};
    int n = 0;
    for (CRound* round = c.GetFirstRound(); round != nullptr; round = c.GetNextRound()) {
        ++n;
        round->name = "Round " + std::to_string(n) + " at Ring " + std::to_string(n);
        round->date = "0" + std::to_string(n) + ".06.2026";
        for (int k = 0; k < round->GetResultCount(); ++k)
            round->GetResult(k)->shortname = "H" + std::to_string(k + 1);
        for (CCompetitor* r = round->GetFirstCompetitor(); r != nullptr; r = round->GetNextCompetitor()) {
            r->firstname = names[std::stoi(r->no) - 1][0];
            r->lastname = names[std::stoi(r->no) - 1][1];
        }
    }
    c.Calculate();
    const std::string standings = folder.Path() + "/standings.html";
    ASSERT_TRUE(c.WriteStandingsHtml(standings, true, true));
    EXPECT_TRUE(Show(standings, "championship_standings_page"));

    CChampionshipList list;
    uint32_t id = 1;
    for (const char* season : {"2026", "2025"}) {
        CChampionship made(nullptr, nullptr, 0, -1);
        made.name = std::string("Nordic Karting Cup ") + season;
        made.season = season;
        CXmlDocument document;
        made.WriteXml(document);
        CBaseChampionship entity;
        entity.m_id = id++;
        entity.m_definition = document.GetDocumentText();
        list.Update(1, &entity, 0, 0);
    }
    const std::string overview = folder.Path() + "/overview.html";
    ASSERT_TRUE(list.WriteListHtml(overview));
    EXPECT_TRUE(Show(overview, "championship_overview_page"));
}

}  // namespace
}  // namespace ravelo::Championship
